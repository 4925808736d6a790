// Building thumbnails for a folder of camera-sized photos that the benchmark
// writes itself (4000 x 3000, noisy content, quality 92): the builder's own
// work per file in a 100 x 100 box, that is the load at the scale chosen for
// the box (1/8 here), the shrink and the progressive JPEG of quality 85.
// With PICROVA_BENCH_WORK set, the photos go to $PICROVA_BENCH_WORK/thumbs,
// where bench/compare/thumbnail.sh puts vipsthumbnail and djpeg | cjpeg on
// the same files.
#include "imaging/format_registry.h"
#include "imaging/jpeg_image.h"
#include "imaging/thumb_cache_file.h"
#include "imaging/thumb_thread.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPhotos = 6;
constexpr int kBox = 100;

// Smooth bands under fine noise, as a sensor gives them; a flat picture
// would compress and decode unrealistically fast.
QImage CameraPicture(std::uint32_t seed)
{
  QImage image(4000, 3000, QImage::Format_RGB888);
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* p = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, p += 3) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      const int grain = int(seed & 0x1F) - 16;
      p[0] = std::uint8_t(std::clamp(96 + (x * 5 / 160) % 128 + grain, 0, 255));
      p[1] = std::uint8_t(std::clamp(64 + (y * 3 / 50) + grain, 0, 255));
      p[2] = std::uint8_t(std::clamp(160 - (x + y) / 80 + grain / 2, 0, 255));
    }
  }
  return image;
}

class TPhotoFolder {
public:
  TPhotoFolder()
  {
    const QByteArray work = qgetenv("PICROVA_BENCH_WORK");
    if (work.isEmpty()) {
      FTemp = std::make_unique<QTemporaryDir>();
      FFolder = FTemp->path();
    } else {
      FFolder = QFile::decodeName(work) + QStringLiteral("/thumbs");
      QDir().mkpath(FFolder);
    }
    if (!GlobalFileFormatList()) {
      InitializeReaderFileFormats();
      InitializeThumbnailFileFormats();
    }
    for (int i = 0; i < kPhotos; ++i) {
      const QString path = QStringLiteral("%1/photo_%2.jpg").arg(FFolder).arg(i);
      TJPEGImage jpeg;
      jpeg.Assign(CameraPicture(0x9E3779B9u + std::uint32_t(i) * 7919u));
      jpeg.SetCompressionQuality(92);
      jpeg.Compress();
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(jpeg.Data()) != jpeg.Data().size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
      }
      file.close();
      struct stat st{};
      ::stat(QFile::encodeName(path).constData(), &st);
      FList.AddFile(path, st.st_mtim, std::int64_t(st.st_size), tfbImage);
    }
  }
  const TBmpFileList& List() const { return FList; }

private:
  std::unique_ptr<QTemporaryDir> FTemp;
  QString FFolder;
  TBmpFileList FList;
};

const TPhotoFolder& Photos()
{
  static const TPhotoFolder folder;
  return folder;
}

// One builder over the whole folder, run in place; one iteration is the
// folder, the items are its photos.
void BM_ThumbnailBuildFolder(benchmark::State& state)
{
  const TBmpFileList& list = Photos().List();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    TThumbThread builder(1, list, kBox, kBox);
    builder.SetOnThumbReady([&](TThumbThread*, PBmpFileEntry, TJPGEntry* thumbnail) {
      bytes += thumbnail->StreamSize();
      if (thumbnail->RedCross())
        state.SkipWithError("a photo gave the placeholder");
    });
    builder.Execute();
  }
  state.SetItemsProcessed(state.iterations() * list.Count());
  state.counters["thumb_bytes"] =
    benchmark::Counter(double(bytes) / double(std::max<std::int64_t>(1, state.iterations() * list.Count())));
}
BENCHMARK(BM_ThumbnailBuildFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
