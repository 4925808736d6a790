// A new folder of camera photos (3000 x 2000, quality 90, 4:2:0, an EXIF
// block with a 2 KB maker note first; 1,000 different ones, or
// PICROVA_COLD_FOLDER_PHOTOS) opened without a cache file, until the last
// builder has ended and the cache file is written as closing writes it:
// in the program's main window, started on the folder as "picrova <folder>"
// starts, in the home the script hands over (BM_ColdFolderMainWindow); or
// as the main window's navigator opens a folder, in a grid of the main
// window's size standing alone (BM_ColdFolderOpen).
// BM_ColdFolderPhotos makes the folder (on every core, once per work
// folder). bench/compare/cold_folder.sh runs an open as a process of its
// own, its start counted, beside vipsthumbnail over the same files on every
// core.
#include "app/mainform.h"
#include "bench/bench_exif.h"
#include "bench/bench_photos.h"
#include "bench/bench_work.h"
#include "bench/folder_listing_bench.h"
#include "bench/main_window_bench.h"
#include "bench/widgets_bench.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/thumbs/thumb_thread.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kDefaultPhotos = 1000;
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kQuality = 90;
constexpr int kThumbSize = 100;
// A guard against a hang, not a wait.
constexpr int kOpenLimitMs = 30 * 60 * 1000;

int PhotoCount()
{
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("PICROVA_COLD_FOLDER_PHOTOS", &ok);
  return ok && count > 0 ? count : kDefaultPhotos;
}

QString Folder()
{
  return BenchWorkFolder() + QStringLiteral("/coldfolder/photos_%1/").arg(PhotoCount());
}

[[noreturn]] void Fail(const char* what, const QString& path)
{
  std::fprintf(stderr, "cold_folder: %s %s\n", what, qPrintable(path));
  std::abort();
}

void BM_ColdFolderPhotos(benchmark::State& state)
{
  const QString folder = Folder();
  const QString done = folder + QStringLiteral(".complete");
  const int count = PhotoCount();
  for (auto _ : state) {
    if (QFile::exists(done))
      continue;
    QDir().mkpath(folder);
    const QByteArray exif = CameraExif(2000, kWidth, kHeight);
    std::atomic<int> next{0};
    std::vector<std::thread> makers;
    for (int t = 0; t < std::max(1, QThread::idealThreadCount()); ++t)
      makers.emplace_back([&] {
        for (int i = next++; i < count; i = next++) {
          TJPEGImage jpeg;
          jpeg.SetCompressionQuality(kQuality);  // libjpeg's defaults: 4:2:0
          jpeg.Assign(NoisyPhoto(kWidth, kHeight, 0x51ED270Bu + std::uint32_t(i) * 2654435761u));
          jpeg.Compress();
          const QByteArray bytes = WithExifBlock(jpeg.Data(), exif);
          QFile file(QStringLiteral("%1DSC_%2.jpg").arg(folder).arg(i, 4, 10, QChar(u'0')));
          if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            Fail("cannot write", file.fileName());
        }
      });
    for (std::thread& maker : makers)
      maker.join();
    QFile(done).open(QIODevice::WriteOnly);
  }
  state.counters["photos"] = count;
}
BENCHMARK(BM_ColdFolderPhotos)->Iterations(1)->Unit(benchmark::kSecond);

// The folder once BM_ColdFolderPhotos has made it; empty, and the run
// skipped, before that or without widgets.
QString MadeFolder(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return {};
  EnsureBenchFileFormats();
  const QString folder = Folder();
  if (!QFile::exists(folder + QStringLiteral(".complete"))) {
    state.SkipWithError("no photos: run BM_ColdFolderPhotos first");
    return {};
  }
  return folder;
}

// The number of the grid's files that have their built thumbnail.
int BuiltThumbnails(TThumbWindowEx& AGrid)
{
  const std::lock_guard<QRecursiveMutex> lock(AGrid.GridLock());
  TBmpFileImageList& files = AGrid.FileList();
  int built = 0;
  for (int i = 0; i < files.Count(); ++i)
    if (files.Items(i)->JPGEntry && files.Items(i)->JPGEntry->HasData() &&
        !files.Items(i)->JPGEntry->RedCross())
      ++built;
  return built;
}

void BM_ColdFolderOpen(benchmark::State& state)
{
  const QString folder = MadeFolder(state);
  if (folder.isEmpty())
    return;
  const QString cacheFile = folder + QLatin1String(kThumbCacheFileName);
  double openMs = 0;
  int built = 0;
  for (auto _ : state) {
    QFile::remove(cacheFile);
    TWatchedGrid grid(kThumbSize);
    TBenchNavigation navigation(&grid);
    QElapsedTimer timer;
    timer.start();
    navigation.RefreshFolder(folder);
    if (grid.ThreadsRunning()) {
      QEventLoop loop;
      grid.SetOnCanClose([&](QObject*) { loop.quit(); });
      QTimer::singleShot(kOpenLimitMs, &loop, &QEventLoop::quit);
      loop.exec();
      grid.SetOnCanClose({});
    }
    built = BuiltThumbnails(grid);
    const std::lock_guard<QRecursiveMutex> lock(grid.GridLock());
    TBmpFileImageList& files = grid.FileList();
    if (!files.Buffer().SaveFolderFiles({}))
      state.SkipWithError("the cache file was not written");
    openMs = double(timer.nsecsElapsed()) / 1e6;
    files.Clear();
  }
  if (built != PhotoCount())
    state.SkipWithError("a thumbnail is missing");
  state.counters["open_ms"] = openMs;
  state.counters["photos"] = PhotoCount();
  state.counters["workers"] = ThumbBuilderWorkerCount();
}
BENCHMARK(BM_ColdFolderOpen)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ColdFolderMainWindow(benchmark::State& state)
{
  const QString folder = MadeFolder(state);
  if (folder.isEmpty())
    return;
  const QString cacheFile = folder + QLatin1String(kThumbCacheFileName);
  double windowMs = 0;
  double openMs = 0;
  int built = 0;
  for (auto _ : state) {
    QFile::remove(cacheFile);
    const TProgramTitle title;
    const TPrivateHome home;
    const TStartArguments arguments(folder);
    QElapsedTimer timer;
    timer.start();
    TMainForm form;
    form.show();
    auto* grid = form.findChild<TThumbGrid*>();
    if (!grid || !IdleUntil([&] { return form.State().FInitialized; }, kOpenLimitMs)) {
      state.SkipWithError("the main window did not start");
      return;
    }
    windowMs = double(timer.nsecsElapsed()) / 1e6;
    // The builders may end before the listing has filled the grid: done is
    // when none runs and every photo has its thumbnail.
    if (!IdleUntil([&] { return !grid->ThreadsRunning() && BuiltThumbnails(*grid) == PhotoCount(); },
                   kOpenLimitMs)) {
      state.SkipWithError("the window did not build every thumbnail");
      return;
    }
    built = BuiltThumbnails(*grid);
    const std::lock_guard<QRecursiveMutex> lock(grid->GridLock());
    if (!grid->FileList().Buffer().SaveFolderFiles({}))
      state.SkipWithError("the cache file was not written");
    openMs = double(timer.nsecsElapsed()) / 1e6;
  }
  state.counters["window_ms"] = windowMs;
  state.counters["open_ms"] = openMs;
  state.counters["photos"] = built;
  state.counters["workers"] = ThumbBuilderWorkerCount();
}
BENCHMARK(BM_ColdFolderMainWindow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
