// A new folder of camera photos (3000 x 2000, quality 90, 4:2:0, an EXIF
// block with a 2 KB maker note first; 1,000 different ones, or
// PICROVA_COLD_FOLDER_PHOTOS), opened as the main window's navigator opens a
// folder, in the grid at the main window's size: from RefreshFolder, without
// a cache file, until the last builder has ended, and the cache file written
// as closing writes it.
// BM_ColdFolderPhotos makes the folder (on every core, once per work
// folder); BM_ColdFolderOpen is one open. bench/compare/cold_folder.sh runs
// the open as a process of its own, its start counted, beside vipsthumbnail
// over the same files on every core.
#include "bench/bench_exif.h"
#include "bench/bench_photos.h"
#include "bench/bench_work.h"
#include "bench/folder_listing_bench.h"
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

void BM_ColdFolderOpen(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  EnsureBenchFileFormats();
  const QString folder = Folder();
  if (!QFile::exists(folder + QStringLiteral(".complete"))) {
    state.SkipWithError("no photos: run BM_ColdFolderPhotos first");
    return;
  }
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
    const std::lock_guard<QRecursiveMutex> lock(grid.GridLock());
    TBmpFileImageList& files = grid.FileList();
    for (int i = 0; i < files.Count(); ++i)
      if (files.Items(i)->JPGEntry && files.Items(i)->JPGEntry->HasData() &&
          !files.Items(i)->JPGEntry->RedCross())
        ++built;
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

}  // namespace
