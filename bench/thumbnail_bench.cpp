// Building thumbnails for a folder of camera-sized photos that the benchmark
// writes itself (4000 x 3000, noisy content, quality 92): the builder's own
// work per file in a 100 x 100 box, that is the load at the scale chosen for
// the box (1/8 here), the shrink and the progressive JPEG of quality 85.
// With PICROVA_BENCH_WORK set, the photos go to $PICROVA_BENCH_WORK/thumbs,
// where bench/compare/thumbnail.sh puts vipsthumbnail on the same files.
// Beside it the library's own way to an eighth: a bare libjpeg-turbo
// decode of the same files at 1/8, in this process, from reading the file
// to the last row (the builder decodes these files itself).
#include "bench/bench_photos.h"
#include "bench/bench_stats.h"
#include "imaging/readers/format_registry.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/thumbs/thumb_thread.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

// After <cstdio>: the library header needs FILE.
#include <jpeglib.h>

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

// One builder over the whole folder, run in place: the thumbnails' bytes,
// or -1 when a photo gave the placeholder.
std::int64_t BuildFolder(const TBmpFileList& AList)
{
  std::int64_t bytes = 0;
  bool crossed = false;
  TThumbThread builder(1, AList, kBox, kBox);
  builder.SetOnThumbReady([&](TThumbThread*, PBmpFileEntry, TJPGEntry* thumbnail) {
    bytes += thumbnail->StreamSize();
    crossed = crossed || thumbnail->RedCross();
  });
  builder.Execute();
  return crossed ? -1 : bytes;
}

// One iteration is the folder, the items are its photos.
void BM_ThumbnailBuildFolder(benchmark::State& state)
{
  const TBmpFileList& list = Photos().List();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::int64_t built = BuildFolder(list);
    if (built < 0) {
      state.SkipWithError("a photo gave the placeholder");
      return;
    }
    bytes += built;
  }
  state.SetItemsProcessed(state.iterations() * list.Count());
  state.counters["thumb_bytes"] =
    benchmark::Counter(double(bytes) / double(std::max<std::int64_t>(1, state.iterations() * list.Count())));
}
BENCHMARK(BM_ThumbnailBuildFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same files read and decoded at 1/8 into RGB rows with the library's
// own calls and nothing else; false when a photo cannot be read.
bool BareDecodeFolder(const TBmpFileList& AList, std::vector<unsigned char>& APixels)
{
  for (int i = 0; i < AList.Count(); ++i) {
    QFile file(AList.Items(i)->FileName);
    if (!file.open(QIODevice::ReadOnly))
      return false;
    const QByteArray bytes = file.readAll();
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_RGB;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t(info.output_width) * 3;
    APixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = APixels.data() + stride * info.output_scanline;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(APixels.data());
  }
  return true;
}

// One iteration is the folder.
void BM_ThumbnailBareDecodeFolder(benchmark::State& state)
{
  const TBmpFileList& list = Photos().List();
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    if (!BareDecodeFolder(list, pixels)) {
      state.SkipWithError("a photo cannot be read");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * list.Count());
}
BENCHMARK(BM_ThumbnailBareDecodeFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// This thread's processor time in nanoseconds: both sides run on it alone,
// so the waits of a shared machine count on neither.
double ThreadCpuNs()
{
  timespec now {};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The two above in pairs, a build of the folder beside its bare decode,
// which one goes first alternating, so that a shared machine's load falls
// on both alike; the time is
// the build's, the counter "ratio" the median of build over decode in this
// thread's processor time, "build_ms" and "bare_ms" the medians per photo.
void BM_ThumbnailBuildOverBareDecode(benchmark::State& state)
{
  const TBmpFileList& list = Photos().List();
  std::vector<unsigned char> pixels;
  std::vector<double> ratios;
  std::vector<double> builds;
  std::vector<double> bares;
  for (auto _ : state) {
    double bare = 0;
    double build = 0;
    bool readable = true;
    bool built = true;
    RunAlternated(
      ratios.size(),
      [&] {
        const double start = ThreadCpuNs();
        built = BuildFolder(list) >= 0;
        build = ThreadCpuNs() - start;
      },
      [&] {
        const double start = ThreadCpuNs();
        readable = BareDecodeFolder(list, pixels);
        bare = ThreadCpuNs() - start;
      });
    if (!readable) {
      state.SkipWithError("a photo cannot be read");
      return;
    }
    if (!built) {
      state.SkipWithError("a photo gave the placeholder");
      return;
    }
    state.SetIterationTime(build / 1e9);
    ratios.push_back(build / std::max(bare, 1.0));
    builds.push_back(build / 1e6 / list.Count());
    bares.push_back(bare / 1e6 / list.Count());
  }
  state.counters["ratio"] = MedianOf(std::move(ratios));
  state.counters["build_ms"] = MedianOf(std::move(builds));
  state.counters["bare_ms"] = MedianOf(std::move(bares));
}
BENCHMARK(BM_ThumbnailBuildOverBareDecode)
  ->Unit(benchmark::kMillisecond)
  ->UseManualTime()
  ->Iterations(15);

}  // namespace
