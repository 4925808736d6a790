#pragma once
// The folder benchmarks write their files into: bench/run.sh's scratch folder
// (PICROVA_BENCH_WORK), which the comparison scripts read afterwards, or a
// private temporary folder when the binary runs on its own.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline QString BenchWorkFolder()
{
  static QTemporaryDir fallback;
  const QByteArray work = qgetenv("PICROVA_BENCH_WORK");
  return work.isEmpty() ? fallback.path() : QFile::decodeName(work);
}
