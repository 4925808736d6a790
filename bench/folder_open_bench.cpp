// Opening a folder of camera-like photos (noisy content, 1600 x 1200,
// quality 92; 2,000 of them, or PICROVA_FOLDER_OPEN_PHOTOS) in the thumbnail
// grid at the grid's default size (100), until every file's thumbnail is in
// the grid's buffer. Cold: from the fill request, the folder without
// "picrovai.dat", so the builders make every thumbnail. Warm: from the
// folder request of the main window's navigator, the cache file written by a
// cold fill read and nothing built; each warm open is paired with the
// listing alone of the folder (its floor), and the counters are the medians.
// The photos go to $PICROVA_BENCH_WORK/folderopen/photos_<count>, where
// bench/compare/folder_open.sh puts vipsthumbnail on the same files.
#include "bench/bench_photos.h"
#include "bench/bench_work.h"
#include "bench/folder_listing_bench.h"
#include "bench/widgets_bench.h"
#include "imaging/readers/format_registry.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/ui/thumb_window_ex.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int kDefaultPhotos = 2000;
constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kThumbSize = 100;
// A guard against a hang, not a wait.
constexpr int kFillLimitMs = 30 * 60 * 1000;

int PhotoCount()
{
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("PICROVA_FOLDER_OPEN_PHOTOS", &ok);
  return ok && count > 0 ? count : kDefaultPhotos;
}

class TPhotoFolder {
public:
  TPhotoFolder()
  {
    const int count = PhotoCount();
    FFolder = BenchWorkFolder() + QStringLiteral("/folderopen/photos_%1").arg(count);
    const QString done = FFolder + QStringLiteral("/.complete");
    QDir().mkpath(FFolder);
    for (int i = 0; i < count; ++i) {
      const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(FFolder).arg(i, 4, 10, QChar(u'0'));
      if (!QFile::exists(done)) {
        WriteNoisyJpeg(path, NoisyPhoto(kWidth, kHeight, 0x9E3779B9u + std::uint32_t(i) * 7919u), 92);
      }
      struct stat st{};
      if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        std::abort();
      FList.AddFile(path, st.st_mtim, std::int64_t(st.st_size), tfbImage);
      FBytes += std::int64_t(st.st_size);
    }
    QFile(done).open(QIODevice::WriteOnly);
  }
  [[nodiscard]] const TBmpFileList& List() const { return FList; }
  [[nodiscard]] const QString& Folder() const { return FFolder; }
  [[nodiscard]] QString CacheFile() const { return FFolder + u'/' + QLatin1String(kThumbCacheFileName); }
  [[nodiscard]] std::int64_t Bytes() const { return FBytes; }

private:
  QString FFolder;
  TBmpFileList FList;
  std::int64_t FBytes = 0;
};

const TPhotoFolder& Photos()
{
  EnsureBenchFileFormats();
  static const TPhotoFolder folder;
  return folder;
}

// Fills the grid and serves the event loop until its last builder has
// ended; true when every file then has its thumbnail.
bool FillGrid(TThumbWindowEx& grid, const TBmpFileList& list)
{
  grid.ThreadCreateThumbNailsList(list, false, {});
  if (grid.ThreadsRunning()) {
    QEventLoop loop;
    grid.SetOnCanClose([&](QObject*) { loop.quit(); });
    QTimer::singleShot(kFillLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    grid.SetOnCanClose({});
  }
  const std::lock_guard<QRecursiveMutex> lock(grid.GridLock());
  TBmpFileImageList& files = grid.FileList();
  if (grid.ThreadsRunning() || files.Count() != list.Count())
    return false;
  for (int i = 0; i < files.Count(); ++i)
    if (!files.Items(i)->JPGEntry || !files.Items(i)->JPGEntry->HasData() ||
        files.Items(i)->JPGEntry->RedCross())
      return false;
  return true;
}

// Writes the grid's thumbnails to the folder's cache file, as closing does.
bool SaveCache(TThumbWindowEx& grid)
{
  const std::lock_guard<QRecursiveMutex> lock(grid.GridLock());
  const bool saved = grid.FileList().Buffer().SaveFolderFiles({});
  grid.FileList().Clear();
  return saved;
}

void Report(benchmark::State& state, const TPhotoFolder& photos)
{
  state.SetItemsProcessed(state.iterations() * photos.List().Count());
  state.counters["photos"] = double(photos.List().Count());
  state.counters["width"] = kWidth;
  state.counters["height"] = kHeight;
  state.counters["mean_file_bytes"] =
    double(photos.Bytes()) / double(std::max(1, photos.List().Count()));
}

// One timed fill of a new grid; `after` runs untimed on the filled grid.
template <typename After>
void TimedFill(benchmark::State& state, const TPhotoFolder& photos, After&& after)
{
  state.PauseTiming();
  {
    TThumbWindowEx grid;
    grid.SetThumbWidthHeight(kThumbSize, kThumbSize);
    state.ResumeTiming();
    const bool complete = FillGrid(grid, photos.List());
    state.PauseTiming();
    if (!complete)
      state.SkipWithError("a thumbnail is missing");
    after(grid);
  }
  state.ResumeTiming();
}

void BM_FolderOpenCold(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  const TPhotoFolder& photos = Photos();
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(photos.CacheFile());
    state.ResumeTiming();
    // The warm fill reads what the last cold one wrote.
    TimedFill(state, photos, [&](TThumbWindowEx& grid) {
      if (!SaveCache(grid))
        state.SkipWithError("the cache file was not written");
    });
  }
  Report(state, photos);
}
BENCHMARK(BM_FolderOpenCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FolderOpenWarm(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  const TPhotoFolder& photos = Photos();
  if (!QFile::exists(photos.CacheFile())) {
    TThumbWindowEx grid;
    grid.SetThumbWidthHeight(kThumbSize, kThumbSize);
    if (!FillGrid(grid, photos.List()) || !SaveCache(grid)) {
      state.SkipWithError("the cache file was not written");
      return;
    }
  }
  const int count = photos.List().Count();
  TWatchedGrid grid(kThumbSize);
  TimePairedOpens(state, grid, photos.Folder(), count, kFillLimitMs,
                  [&](TBenchNavigation& navigation) {
                    navigation.RefreshFolder(photos.Folder());
                    return WaitAllCached(grid, count, kFillLimitMs);
                  });
  Report(state, photos);
}
BENCHMARK(BM_FolderOpenWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
