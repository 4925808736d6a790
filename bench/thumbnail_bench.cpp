// Building thumbnails for a folder of camera-sized photos that the benchmark
// writes itself (4000 x 3000, noisy content, quality 92): the builder's own
// work per file in a 100 x 100 box, that is the load at the scale chosen for
// the box (1/8 here), the shrink and the progressive JPEG of quality 85.
// With PICROVA_BENCH_WORK set, the photos go to $PICROVA_BENCH_WORK/thumbs,
// where bench/compare/thumbnail.sh puts vipsthumbnail and djpeg | cjpeg on
// the same files.
#include "bench/bench_photos.h"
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
      WriteNoisyJpeg(path, NoisyPhoto(4000, 3000, 0x9E3779B9u + std::uint32_t(i) * 7919u), 92);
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
