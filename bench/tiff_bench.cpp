// Decoding a camera-sized TIFF: a 24 MP RGB page, LZW with the horizontal
// predictor, in strips of 16 rows, with photo-like content (smooth shading
// and sensor noise). The file is written once per run with libtiff; with
// PICROVA_BENCH_WORK set it goes to <work>/tiff/photo.tif, where
// bench/compare/tiff.sh runs the public tools on the very same file.
// Beside it, the refusal of two found TIFFs of a few hundred bytes that claim
// a 16384 x 16384 tile (one of a scheme without a decoder, one of JPEG), and
// of three whose one 16 x 16 page claims such a tile in a file padded with
// bytes of no page (LERC to 4 KiB, deflate to 270 KiB, JPEG to 530 KiB:
// enough for each scheme's bound of the whole file), opened through the
// program's loader as any image is: the time of one refusal and the peak
// memory it adds (bench_refusal.h).
#include "bench/bench_refusal.h"
#include "imaging/readers/format_registry.h"
#include "imaging/readers/graphic_loader.h"
#include "imaging/readers/tiff_graphic.h"
#include "tests/imaging/tiff_fixtures.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>

namespace {

constexpr std::uint32_t kWidth = 6000;
constexpr std::uint32_t kHeight = 4000;

[[noreturn]] void Die(const char* what)
{
  std::fprintf(stderr, "tiff_bench: %s\n", what);
  std::exit(1);
}

QByteArray PhotoTiff()
{
  tifftest::TTiffPage page{.width = kWidth,
                           .height = kHeight,
                           .samples = 3,
                           .photometric = PHOTOMETRIC_RGB,
                           .compression = COMPRESSION_LZW,
                           .rowsPerStrip = 16,
                           .predictor = PREDICTOR_HORIZONTAL};
  page.pixels.resize(std::size_t(kWidth) * kHeight * 3);
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> noise(-6, 6);
  std::uint8_t* p = page.pixels.data();
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        const double shade = 120 + 70 * std::sin(x / (310.0 + 40 * c)) * std::cos(y / 270.0);
        *p++ = std::uint8_t(std::clamp(int(shade) + noise(random), 0, 255));
      }
  return tifftest::WriteTiff(page);
}

const QByteArray& Photo()
{
  static const QByteArray photo = [] {
    const QByteArray work = qgetenv("PICROVA_BENCH_WORK");
    const QString path = QFile::decodeName(work) + "/tiff/photo.tif";
    if (!work.isEmpty() && QFile::exists(path)) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        Die("cannot read the photo");
      return file.readAll();
    }
    const QByteArray bytes = PhotoTiff();
    if (bytes.isEmpty())
      Die("libtiff wrote no photo");
    if (!work.isEmpty()) {
      QDir().mkpath(QFile::decodeName(work) + "/tiff");
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Die("cannot write the photo");
    }
    return bytes;
  }();
  return photo;
}

void BM_TiffDecodeLzwRgb24MP(benchmark::State& state)
{
  const QByteArray& photo = Photo();
  for (auto _ : state) {
    TTIFFGraphic tiff;
    tiff.LoadFromBytes(photo);
    if (tiff.Width() != int(kWidth) || tiff.Height() != int(kHeight))
      Die("the photo did not decode");
    benchmark::DoNotOptimize(tiff.Image().constBits());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_TiffDecodeLzwRgb24MP)->Unit(benchmark::kMillisecond)->MinTime(2.0);

const TFileFormatList& Formats()
{
  static const TFileFormatList* const formats = [] {
    static TFileFormatList list;
    RegisterReaderFileFormats(list);
    RegisterThumbnailFileFormats(list);
    return &list;
  }();
  return *formats;
}

// True when the program's loader refuses the file, as it must.
bool RefusedByTheLoader(const QString& path)
{
  int count = 0;
  try {
    LoadGraphicFromFile(Formats(), path, 0, count);
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

void HostileTiff(benchmark::State& state, const char* name)
{
  const QString path = QStringLiteral(PICROVA_TEST_DATA_DIR "/") + QLatin1String(name);
  BenchmarkRefusal(state, [&path] { return RefusedByTheLoader(path); },
                   double(QFileInfo(path).size()));
}

// Written once for the run, as a file the loader opens.
QString PaddedTiffFile(std::uint16_t compression, qsizetype size)
{
  static QTemporaryDir folder;
  const QString path =
    folder.filePath(QStringLiteral("padded-%1-%2.tif").arg(compression).arg(size));
  if (!QFile::exists(path)) {
    const QByteArray bytes = tifftest::PaddedHugeTile(compression, size);
    QFile file(path);
    if (bytes.size() != size || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size())
      Die("cannot write a padded TIFF");
  }
  return path;
}

void PaddedTiff(benchmark::State& state, std::uint16_t compression, qsizetype size)
{
  const QString path = PaddedTiffFile(compression, size);
  BenchmarkRefusal(state, [&path] { return RefusedByTheLoader(path); }, double(size));
}

BENCHMARK_CAPTURE(PaddedTiff, lerc_padded_to_4KiB, std::uint16_t(COMPRESSION_LERC), 4 * 1024)
  ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaddedTiff, deflate_padded_to_270KiB, std::uint16_t(COMPRESSION_ADOBE_DEFLATE),
                  270 * 1024)
  ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaddedTiff, jpeg_padded_to_530KiB, std::uint16_t(COMPRESSION_JPEG), 530 * 1024)
  ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(HostileTiff, tile_unknown_compression, "tiff-tile-unknown-compression.tif")
  ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HostileTiff, tile_jpeg_compression, "tiff-tile-jpeg-compression.tif")
  ->Unit(benchmark::kMicrosecond);

}  // namespace
