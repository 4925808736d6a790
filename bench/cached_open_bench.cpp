// Opening a folder whose thumbnails are all in its "picrovai.dat", as the
// main window does it (RefreshFolder of its navigator), until the first
// paint of the grid (1920 x 1080, 100-pixel thumbnails) in which every
// visible cell shows its thumbnail; beside the listing alone of the same
// folder (the same navigator without a grid), the floor of any open. Folders
// of 100, 1,000 and 10,000 small photos, each listing paired with an open so
// that the machine's load falls on both alike; the counters are the medians
// of the pairs. bench/compare/cached_open.sh prints them.
#include "bench/bench_photos.h"
#include "bench/bench_work.h"
#include "bench/folder_listing_bench.h"
#include "bench/widgets_bench.h"
#include "imaging/thumbs/bmp_file_list.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kThumbSize = 100;
constexpr int kPaintLimitMs = 60 * 1000;
// Thumbnails of a few different noisy pictures, so that painting decodes
// photo-like data.
constexpr int kPictures = 8;

[[noreturn]] void Fail(const char* what, const QString& path)
{
  std::fprintf(stderr, "cached_open: %s %s\n", what, qPrintable(path));
  std::abort();
}

// A folder of `count` small photo files (their content is never read: every
// one has its thumbnail in the cache file), and that cache file as closing
// the grid writes it: the names lower-cased, in name order, each thumbnail
// with the file's size and date. Made once per work folder.
QString CachedFolder(int count)
{
  const QString folder = BenchWorkFolder() + QStringLiteral("/cachedopen/photos_%1/").arg(count);
  const QString done = folder + QStringLiteral(".complete");
  if (QFile::exists(done))
    return folder;
  QDir().mkpath(folder);
  std::vector<QImage> pictures;
  for (int i = 0; i < kPictures; ++i)
    pictures.push_back(
      NoisyPhoto(kThumbSize, kThumbSize * 3 / 4, 0x2545F491u * std::uint32_t(i + 1)));
  auto cache = TJPGStreamer::CreateAsFileStream(folder + QLatin1String(kThumbCacheFileName),
                                                TJPGFileMode::jfmCreate);
  const QByteArray photo(2048, '\x5a');
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QChar(u'0'));
    QFile file(folder + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
      Fail("cannot write", file.fileName());
    file.close();
    struct stat st {};
    if (::stat(QFile::encodeName(file.fileName()).constData(), &st) != 0)
      Fail("cannot stat", file.fileName());
    auto entry = std::make_unique<TJPGEntry>(LowerCaseAZ(name), FileTimeToUtcDate(st.st_mtim),
                                             std::int64_t(st.st_size), 640, 480, false);
    entry->SetModified(false);
    if (!entry->SetBitmap(pictures[std::size_t(i % kPictures)]) || !cache->Add(std::move(entry)))
      Fail("cannot add a thumbnail to", folder);
  }
  if (!cache->UpdateFile())
    Fail("cannot write", folder);
  QFile(done).open(QIODevice::WriteOnly);
  return folder;
}

void BM_CachedOpenFirstPaint(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  EnsureBenchFileFormats();
  const int count = int(state.range(0));
  const QString folder = CachedFolder(count);
  TWatchedGrid grid(kThumbSize);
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
