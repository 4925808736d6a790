// The resampler shrinking a noisy 6000 x 4000 picture to a quarter of its
// size (1500 x 1000) with Lanczos3 and with Triangle. With PICROVA_BENCH_WORK
// set, the picture is also written there as resample/in.ppm, so a comparison
// can hand the very same pixels to vips and ImageMagick, and our shrinks
// are left beside it as ours_<filter>.png.
#include "imaging/bitmap/resampler.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdlib>
#include <random>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const TBitmap& Noisy()
{
  static const TBitmap bitmap = [] {
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(0, 255);
    for (int y = 0; y < kHeight; ++y) {
      uchar* line = image.scanLine(y);
      for (int i = 0; i < kWidth * 3; ++i)
        line[i] = uchar(noise(random));
    }
    if (const char* work = std::getenv("PICROVA_BENCH_WORK")) {
      const QString folder = QFile::decodeName(work) + QStringLiteral("/resample");
      QDir().mkpath(folder);
      QFile file(folder + QStringLiteral("/in.ppm"));
      if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray("P6\n") + QByteArray::number(kWidth) + ' ' +
                   QByteArray::number(kHeight) + "\n255\n");
        for (int y = 0; y < kHeight; ++y)
          file.write(reinterpret_cast<const char*>(image.constScanLine(y)), kWidth * 3);
      }
    }
    return TBitmap(image);
  }();
  return bitmap;
}

void BM_ResampleBitmap(benchmark::State& state, TResamplingFilter filter, const char* name)
{
  const TBitmap& source = Noisy();
  TBitmap target;
  for (auto _ : state) {
    ResampleBitmapInto(kWidth / 4, kHeight / 4, filter, 0, source, target);
    benchmark::DoNotOptimize(target.Image().constBits());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
  // The shrink itself, for a look beside the tools' results.
  if (const char* work = std::getenv("PICROVA_BENCH_WORK"))
    target.Image().save(QFile::decodeName(work) + QStringLiteral("/resample/ours_") +
                        QString::fromLatin1(name) +
                        QStringLiteral(".png"));
}

}  // namespace

BENCHMARK_CAPTURE(BM_ResampleBitmap, lanczos3, TResamplingFilter::sfLanczos3, "lanczos3")
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();
BENCHMARK_CAPTURE(BM_ResampleBitmap, triangle, TResamplingFilter::sfTriangle, "triangle")
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();
