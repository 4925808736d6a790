// Copying 1,000 files of 1 MB into a folder with ShellCopyFilesToFolder,
// beside cp of the same files into another folder, in the same run: the
// counters give both times and their ratio (below 1 means ours is faster).
// Ours writes each copy under a temporary name, flushes it to disk and
// renames it into place; cp does not flush, so the run also times cp
// followed by sync of the copies ("cp+sync"). Ours runs inside this process,
// so the tools' process start (the same command on one byte) is taken off
// their times.
#include "bench/bench_work.h"
#include "core/file_operations.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int kFiles = 1000;
constexpr qsizetype kFileBytes = qsizetype(1) << 20;

// The source files, written once per run.
const QStringList& SourceFiles()
{
  static const QStringList files = [] {
    const QString folder = BenchWorkFolder() + QStringLiteral("/copy-source");
    QDir().mkpath(folder);
    QStringList names;
    QByteArray bytes(kFileBytes, '\0');
    for (int i = 0; i < kFiles; ++i) {
      QRandomGenerator(static_cast<quint32>(i))
          .fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
      const QString name = folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
      QFile file(name);
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
      names << name;
    }
    return names;
  }();
  return files;
}

QString FreshFolder(const QString& name)
{
  const QString folder = BenchWorkFolder() + u'/' + name;
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  return folder;
}

double RunMs(const QString& program, const QStringList& arguments)
{
  QElapsedTimer timer;
  timer.start();
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(-1) || process.exitCode() != 0)
    std::abort();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A file of one byte, for the tools' start-up.
QString TinyFile()
{
  const QString name = BenchWorkFolder() + QStringLiteral("/copy-tiny.txt");
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write("x", 1) != 1)
    std::abort();
  return name;
}

void BM_ShellCopyFilesToFolder(benchmark::State& state)
{
  const QStringList& files = SourceFiles();
  const QString tiny = TinyFile();
  double ours = 0;
  double cp = 0;
  double cpSync = 0;
  for (auto _ : state) {
    const QString target = FreshFolder(QStringLiteral("copy-ours"));
    QElapsedTimer timer;
    timer.start();
    if (!ShellCopyFilesToFolder(nullptr, files, target))
      std::abort();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1e3);
    ours += ms;

    const QString started = FreshFolder(QStringLiteral("copy-start"));
    const double cpStart =
      RunMs(QStringLiteral("cp"), QStringList{QStringLiteral("--"), tiny, started});
    const double syncStart = RunMs(QStringLiteral("sync"), QStringList{QStringLiteral("--"), tiny});
    const QString theirs = FreshFolder(QStringLiteral("copy-cp"));
    cp += RunMs(QStringLiteral("cp"), QStringList{QStringLiteral("--")} + files + QStringList{theirs}) -
          cpStart;
    const QString synced = FreshFolder(QStringLiteral("copy-cp-sync"));
    QElapsedTimer both;
    both.start();
    RunMs(QStringLiteral("cp"), QStringList{QStringLiteral("--")} + files + QStringList{synced});
    QStringList copies;
    for (const QString& file : files)
      copies << synced + u'/' + QFileInfo(file).fileName();
    RunMs(QStringLiteral("sync"), QStringList{QStringLiteral("--")} + copies);
    cpSync += static_cast<double>(both.nsecsElapsed()) / 1e6 - cpStart - syncStart;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["cp_ms"] = cp / n;
  state.counters["cp_sync_ms"] = cpSync / n;
  state.counters["ours/cp"] = ours / cp;
  state.counters["ours/cp+sync"] = ours / cpSync;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK(BM_ShellCopyFilesToFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
