// TJP2Image decoding a photo-sized JP2 file (3000 x 2000, RGB, lossless,
// 512 x 512 tiles): smooth shading with sensor noise, encoded once with
// libopenjp2. With PICROVA_BENCH_WORK set, the file is also written there as
// jp2/photo.jp2, so a comparison can run opj_decompress on the same bytes.
#include "imaging/readers/jp2_image.h"
#include "tests/imaging/jp2_encoder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

const QByteArray& Photo()
{
  // Built on the first call and kept for the life of the process, so the slow encoding happens
  // before the timed loop. The fixed seed gives the same noise on each run with the same standard
  // library.
  static const QByteArray data = [] {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-4, 4);
    std::vector<jp2enc::TComponent> components(3);
    for (int c = 0; c < 3; ++c) {
      jp2enc::TComponent& component = components[std::size_t(c)];
      component.width = kWidth;
      component.height = kHeight;
      component.samples.reserve(std::size_t(kWidth) * kHeight);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          // The divisors 97, 120 and 143 give each component its own wave. The shading stays
          // within 70 of 128 and the noise adds at most 4, so samples lie in 54..202 and the clamp
          // is only a guard. At x = 0 the sine is 0, leaving 124..132.
          const int v = 128 + int(70 * std::sin(x / (97.0 + 23 * c)) * std::cos(y / 131.0)) +
                        noise(random);
          component.samples.push_back(std::clamp(v, 0, 255));
        }
    }
    jp2enc::TEncodeOptions options;
    // 3000 x 2000 is no multiple of 512: the grid is 6 by 4 tiles, the last column 440 wide and
    // the last row 464 high, so partial tiles are decoded too.
    options.tileWidth = 512;
    options.tileHeight = 512;
    const QByteArray encoded = jp2enc::EncodeLossless(components, options);
    if (const char* work = std::getenv("PICROVA_BENCH_WORK")) {
      const QString folder = QFile::decodeName(work) + QStringLiteral("/jp2");
      QDir().mkpath(folder);
      QFile file(folder + QStringLiteral("/photo.jp2"));
      if (file.open(QIODevice::WriteOnly))
        file.write(encoded);
    }
    return encoded;
  }();
  return data;
}

void BM_JP2Decode(benchmark::State& state)
{
  const QByteArray& data = Photo();
  if (data.isEmpty()) {
    state.SkipWithError("the encoder refused the picture");
    return;
  }
  for (auto _ : state) {
    TJP2Image picture;
    picture.LoadFromBytes(data);
    if (picture.Width() != kWidth) {
      state.SkipWithError("the picture did not decode");
      return;
    }
    benchmark::DoNotOptimize(picture.Image().constBits());
  }
  // The rate counts compressed file bytes, not the 18,000,000 samples they decode to.
  state.SetBytesProcessed(state.iterations() * data.size());
}

}  // namespace

BENCHMARK(BM_JP2Decode)->Unit(benchmark::kMillisecond)->UseRealTime();
