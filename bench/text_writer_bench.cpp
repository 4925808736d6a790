// The text writer and its line index: lines per second for 1,000,000 short
// lines under each flush policy (afmLine syncs text and index to disk after
// every line, so it stops after 10 s and reports what it managed), the index
// rebuild of a 1 GiB listing written by the writer, and reading one line by
// number at the first, the middle and the last line of that listing.
// bench/compare/text_writer.sh puts these beside wc -l and sed on the same
// file. PICROVA_TEXT_BENCH_MB sets the listing's size (1024 by default).
#include "bench/bench_work.h"
#include "printing/text_reader.h"
#include "printing/text_writer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kShortLines = 1000000;
constexpr qint64 kLineBudgetMs = 10000;

QString ListingPath()
{
  return BenchWorkFolder() + QStringLiteral("/text_listing.txt");
}

qint64 ListingTargetBytes()
{
  bool ok = false;
  const qint64 mb = qEnvironmentVariable("PICROVA_TEXT_BENCH_MB").toLongLong(&ok);
  return (ok && mb > 0 ? mb : 1024) * 1024 * 1024;
}

// A listing like the EXIF and rename listings, written once per work
// folder (the comparison's pairs start the program again and again); the
// writer's own ".lox" lies beside it, and a note with its line count marks
// it complete.
int EnsureListing()
{
  static int lines = [] {
    const QString path = ListingPath();
    QFile done(path + QStringLiteral(".complete"));
    if (done.open(QIODevice::ReadOnly)) {
      bool ok = false;
      const int count = done.readAll().trimmed().toInt(&ok);
      if (ok && count > 0 && QFileInfo(path).size() >= ListingTargetBytes())
        return count;
      done.close();
    }
    TTextWriterSources sources = DefaultTextWriterSources();
    TTextWriter writer(sources);
    writer.SetAutoHeader(false);
    if (!writer.CreateFile(path))
      std::abort();
    const qint64 target = ListingTargetBytes();
    qint64 written = 0;
    int count = 0;
    while (written < target) {
      const QString line = QStringLiteral("%1 IMG_%2.JPG ExposureTime=1/%3 s FNumber=f/%4.%5")
                               .arg(count, 9)
                               .arg(count % 10000, 4, 10, QLatin1Char('0'))
                               .arg(60 + count % 940)
                               .arg(1 + count % 16)
                               .arg(count % 10);
      writer.AddColorLine(count % 7 == 0 ? textcolor::kRed : 0, line);
      written += line.size() + 2;
      ++count;
    }
    writer.CloseFile();
    if (!done.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        done.write(QByteArray::number(count)) < 0)
      std::abort();
    return count;
  }();
  return lines;
}

void BM_TextWriterLines(benchmark::State& state)
{
  const auto mode = static_cast<TAutoFlushMode>(state.range(0));
  QStringList texts;
  for (int i = 0; i < 16; ++i)
    texts << QStringLiteral("Short line number %1").arg(i);
  const QString path = BenchWorkFolder() + QStringLiteral("/text_lines.txt");
  qint64 lines = 0;
  for (auto _ : state) {
    TTextWriter writer;
    writer.SetAutoHeader(false);
    writer.SetAutoFlush(mode);
    if (!writer.CreateFile(path))
      std::abort();
    QElapsedTimer clock;
    clock.start();
    int i = 0;
    for (; i < kShortLines; ++i) {
      writer.AddLine(texts[i & 15]);
      if (mode == TAutoFlushMode::afmLine && (i & 63) == 0 && clock.elapsed() > kLineBudgetMs)
        break;
    }
    writer.CloseFile();
    lines += i;
  }
  state.counters["lines"] = benchmark::Counter(double(lines), benchmark::Counter::kAvgIterations);
  state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
  QFile::remove(path);
  QFile::remove(IndexFileNameFor(path));
}
BENCHMARK(BM_TextWriterLines)
    ->ArgName("afm")
    ->Arg(int(TAutoFlushMode::afmNone))
    ->Arg(int(TAutoFlushMode::afmTime))
    ->Arg(int(TAutoFlushMode::afmLine))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TextIndexRebuild(benchmark::State& state)
{
  EnsureListing();
  const qint64 size = QFileInfo(ListingPath()).size();
  int lines = 0;
  for (auto _ : state) {
    TTextReader reader;
    if (!reader.OpenFile(ListingPath(), false))
      std::abort();
    lines = reader.LineCount();
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["lines"] = lines;
}
BENCHMARK(BM_TextIndexRebuild)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// 0: the first line, 1: the middle one, 2: the last one.
void BM_TextGetFirstLine(benchmark::State& state)
{
  const int count = EnsureListing();
  const int line = state.range(0) == 0 ? 1 : state.range(0) == 1 ? count / 2 : count;
  TTextReader reader;
  if (!reader.OpenFile(ListingPath(), true) || reader.StreamIdx()->TempFile())
    std::abort();  // the writer's index must be the one read
  TColor color = 0;
  QString text;
  for (auto _ : state) {
    if (!reader.GetFirstLine(line, color, text))
      std::abort();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["line"] = line;
}
BENCHMARK(BM_TextGetFirstLine)->ArgName("at")->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

}  // namespace
