// What a damaged cache file costs the open of its folder: a "picrovai.dat"
// whose directory counts 4.8 million records (about 10 MB, the most its
// stream can hold at deflate's best ratio), none of them a file of the
// folder. The folder request (RefreshFolder of the navigator, the grid on
// screen) until the grid is filled and its builder started, beside the same
// folder without a cache file, each open paired with one of the other, the
// first of a pair alternating, so that the machine's load falls on both
// alike; the counters are medians.
// bench/compare/crowded_cache.sh prints them.
#include "bench/bench_stats.h"
#include "bench/bench_work.h"
#include "bench/folder_listing_bench.h"
#include "bench/widgets_bench.h"
#include "tests/imaging/crowded_cache_fixture.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFiles = 100;
constexpr std::uint32_t kRecords = 4800000;
constexpr int kBuildLimitMs = 60 * 1000;

[[noreturn]] void Fail(const char* what, const QString& path)
{
  std::fprintf(stderr, "crowded_cache: %s %s\n", what, qPrintable(path));
  std::abort();
}

// A folder of small files that are no pictures (each builds the red cross
// at once), with the crowded cache file or without any. Made once per work
// folder.
QString Folder(bool crowded)
{
  const QString folder =
    BenchWorkFolder() + (crowded ? QStringLiteral("/crowdedcache/crowded/")
                                 : QStringLiteral("/crowdedcache/plain/"));
  const QString done = folder + QStringLiteral(".complete");
  if (QFile::exists(done))
    return folder;
  QDir().mkpath(folder);
  const QByteArray photo(2048, '\x5a');
  for (int i = 0; i < kFiles; ++i) {
    QFile file(folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QChar(u'0')));
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
      Fail("cannot write", file.fileName());
  }
  if (crowded) {
    QFile cache(folder + QLatin1String(kThumbCacheFileName));
    const QByteArray bytes = crowdedfix::CrowdedCacheFile(kRecords, "gone.jpg");
    if (!cache.open(QIODevice::WriteOnly) || cache.write(bytes) != bytes.size())
      Fail("cannot write", cache.fileName());
  }
  QFile(done).open(QIODevice::WriteOnly);
  return folder;
}

// Milliseconds of one open; then, untimed, the builder's end and the grid
// cleared (writing no cache file, so that the folders stay as made).
double TimedOpen(TWatchedGrid& AGrid, const QString& AFolder, bool& AComplete)
{
  TBenchNavigation navigation(&AGrid);
  QElapsedTimer clock;
  clock.start();
  navigation.RefreshFolder(AFolder);
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  ServeUntil([&] { return !AGrid.ThreadsRunning(); }, kBuildLimitMs);
  AComplete = !AGrid.ThreadsRunning() && navigation.Files().Count() == kFiles &&
              AGrid.FileList().Buffer().Streamer() &&
              AGrid.FileList().Buffer().Streamer()->Count() == kFiles;
  AGrid.Clear();
  return ms;
}

void BM_CrowdedCacheOpen(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  EnsureBenchFileFormats();
  const QString crowded = Folder(true);
  const QString plain = Folder(false);
  TWatchedGrid grid(100);
  grid.FileList().Buffer().SetThumbsSave(false);
  std::vector<double> opens;
  std::vector<double> plains;
  std::vector<double> ratios;
  for (auto _ : state) {
    bool complete = false;
    bool plainComplete = false;
    double open = 0;
    double without = 0;
    RunAlternated(
      opens.size(), [&] { open = TimedOpen(grid, crowded, complete); },
      [&] { without = TimedOpen(grid, plain, plainComplete); });
    state.SetIterationTime(open / 1e3);
    if (!complete || !plainComplete) {
      state.SkipWithError("an open did not build the folder's own files");
      break;
    }
    opens.push_back(open);
    plains.push_back(without);
    ratios.push_back(open / std::max(without, 1e-3));
  }
  state.counters["open_ms"] = MedianOf(opens);
  state.counters["plain_ms"] = MedianOf(plains);
  state.counters["ratio"] = MedianOf(ratios);
  state.counters["cache_bytes"] =
    double(QFileInfo(crowded + QLatin1String(kThumbCacheFileName)).size());
}
BENCHMARK(BM_CrowdedCacheOpen)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
