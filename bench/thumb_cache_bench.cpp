// The folder scan and the thumbnail cache file: ScanFolderFiles of flat
// folders of 10,000 and 100,000 files, merging a 10,000-entry cache file of
// thumbnail-sized entries into a buffer, and splitting such a buffer back
// into its folder's cache file (replaced the safe way, with its fsyncs).
// bench/compare/thumb_cache.sh puts these beside find and cp on the same
// folders and file.
#include "core/files/file_helpers.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "imaging/thumbs/folder_scan.h"
#include "imaging/jpeg/jpeg_image.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kCacheEntries = 10000;

QString WorkFolder()
{
  static QTemporaryDir fallback;
  const QByteArray work = qgetenv("PICROVA_BENCH_WORK");
  const QString root = (work.isEmpty() ? fallback.path() : QFile::decodeName(work)) +
                       QStringLiteral("/thumbcache/");
  QDir().mkpath(root);
  return root;
}

void UseJpegTable()
{
  static const bool once = [] {
    SetGraphicFilterSource([] { return QStringLiteral("All (*.jpg)|*.jpg|JPEG Image (*.jpg)|*.jpg"); });
    return true;
  }();
  (void)once;
}

// A flat folder of empty image files, made once per work folder.
QString FlatFolder(int files)
{
  const QString folder = WorkFolder() + QStringLiteral("scan_%1/").arg(files);
  const QString done = folder + QStringLiteral(".complete");
  if (!QFile::exists(done)) {
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
      const QByteArray name = QFile::encodeName(folder + QStringLiteral("img_%1.jpg").arg(i, 6, 10, QChar(u'0')));
      const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0)
        std::abort();
      ::close(fd);
    }
    QFile(done).open(QIODevice::WriteOnly);
  }
  return folder;
}

// A thumbnail of a photo-like picture (160 x 120, progressive, quality 85).
QByteArray ThumbnailBytes()
{
  QImage picture(160, 120, QImage::Format_RGB888);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * x + y) % 256, (x ^ y) * 5 % 256));
  TJPGEntry entry(QString(), 0, 0, 0, 0, false);
  if (!entry.SetBitmap(picture))
    std::abort();
  return entry.JPGData();
}

// A folder of kCacheEntries (empty) photo files whose cache file holds a
// thumbnail of each, written once. The files are there because a cache file
// naming far more files than its folder holds is refused as damaged.
QString CacheFolder(const QString& name)
{
  const QString folder = WorkFolder() + name + u'/';
  const QString cache = folder + QLatin1String(kThumbCacheFileName);
  if (!QFile::exists(cache)) {
    QDir().mkpath(folder);
    const QByteArray jpeg = ThumbnailBytes();
    auto file = TJPGStreamer::CreateAsFileStream(cache, TJPGFileMode::jfmCreate);
    for (int i = 0; i < kCacheEntries; ++i) {
      const QString photo = QStringLiteral("img_%1.jpg").arg(i, 5, 10, QChar(u'0'));
      if (!QFile(folder + photo).open(QIODevice::WriteOnly))
        std::abort();
      auto entry = std::make_unique<TJPGEntry>(photo, 44000.5 + i, 2000000 + i, 4000, 3000, false);
      QBuffer data;
      data.setData(QByteArray(4, '\0') + jpeg);
      qToLittleEndian<std::uint32_t>(std::uint32_t(jpeg.size()), data.buffer().data());
      data.open(QIODevice::ReadOnly);
      if (!entry->LoadFromStream(data) || !file->Add(std::move(entry)))
        std::abort();
    }
    if (!file->UpdateFile())
      std::abort();
  }
  return folder;
}

void BM_ScanFolderFiles(benchmark::State& state)
{
  UseJpegTable();
  const QString folder = FlatFolder(int(state.range(0)));
  TBmpFileList list;
  for (auto _ : state) {
    ScanFolderFiles(folder, ffImages, list, {}, false);
    benchmark::DoNotOptimize(list.Count());
  }
  if (list.Count() != state.range(0))
    state.SkipWithError("the scan missed files");
  state.counters["files"] = double(list.Count());
}
BENCHMARK(BM_ScanFolderFiles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbCacheMerge(benchmark::State& state)
{
  const QString folder = CacheFolder(QStringLiteral("merge"));
  const qint64 size = QFileInfo(folder + QLatin1String(kThumbCacheFileName)).size();
  int merged = 0;
  for (auto _ : state) {
    TJPGBuffer buffer(160, 160);
    buffer.OpenCreate(CreateTempFileName(QString(), QStringLiteral("picrova")));
    buffer.LoadFolderFiles({folder}, {});
    merged = buffer.Streamer() ? buffer.Streamer()->Count() : 0;
    buffer.CloseFileDelete();
  }
  if (merged != kCacheEntries)
    state.SkipWithError("the merge missed entries");
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["entries"] = merged;
  state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_ThumbCacheMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbCacheSplit(benchmark::State& state)
{
  const QString folder = CacheFolder(QStringLiteral("split"));
  const QString cache = folder + QLatin1String(kThumbCacheFileName);
  for (auto _ : state) {
    state.PauseTiming();
    TJPGBuffer buffer(160, 160);
    buffer.OpenCreate(CreateTempFileName(QString(), QStringLiteral("picrova")));
    buffer.LoadFolderFiles({folder}, {});
    // As if every thumbnail had been built now: the folder must be written.
    TJPGEntryList& directory = buffer.Streamer()->Directory();
    for (int i = 0; i < directory.Count(); ++i)
      directory[i]->SetModified(true);
    state.ResumeTiming();
    buffer.SaveFolderFiles({});
    state.PauseTiming();
    buffer.CloseFileDelete();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(cache).size());
  state.counters["file_bytes"] = double(QFileInfo(cache).size());
}
BENCHMARK(BM_ThumbCacheSplit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
