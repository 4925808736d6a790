// Opening a folder whose thumbnails are all in its "picrovai.dat", as the
// main window does it (RefreshFolder of its navigator), until the first
// paint of the grid (1920 x 1080, 100-pixel thumbnails) in which every
// visible cell shows its thumbnail; beside the listing alone of the same
// folder (the same navigator without a grid), the floor of any open. Folders
// of 100, 1,000 and 10,000 small photos, each listing paired with an open so
// that the machine's load falls on both alike; the counters are the medians
// of the pairs. bench/compare/cached_open.sh prints them.
#include "bench/cached_folder.h"
#include "bench/folder_listing_bench.h"
#include "bench/widgets_bench.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

namespace {

constexpr int kPaintLimitMs = 60 * 1000;

void BM_CachedOpenFirstPaint(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  EnsureBenchFileFormats();
  const int count = int(state.range(0));
  const QString folder = CachedFolder(count);
  TWatchedGrid grid(kCachedThumbSize);
  TimePairedOpens(state, grid, folder, count, kPaintLimitMs, [&](TBenchNavigation& navigation) {
    return OpenUntilFullPaint(grid, navigation, folder, kPaintLimitMs);
  });
  state.counters["images"] = count;
  state.counters["cells"] = grid.VisibleCells();
  state.counters["cache_bytes"] =
    double(QFileInfo(folder + QLatin1String(kThumbCacheFileName)).size());
}
BENCHMARK(BM_CachedOpenFirstPaint)
  ->Arg(100)
  ->Arg(1000)
  ->Arg(10000)
  ->Iterations(9)
  ->UseManualTime()
  ->Unit(benchmark::kMillisecond);

}  // namespace
