/*
 * Checks the bitmap resampler against a second, deliberately simple implementation of the same
 * rules. ReferenceWeights works out the integer weights of a line, ReferenceLine applies them to
 * one channel, and Reference runs rows and then columns over a whole image; SamePixels compares
 * the outcome with what ResampleBitmapInto produced from Noise images. Other tests use values
 * worked out by hand, for kernels, rounding, clamping and extreme shrinks, where a fixed number
 * says more than a comparison. The rest pin down the behaviour around the arithmetic: rejected
 * pixel formats, zero sizes, fields that survive, and calls from two threads.
 */
#include "imaging/bitmap/resampler.h"

#include "tests/support/test_env.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using F = TResamplingFilter;

// The radii table in KernelsAndRadii is indexed in parallel with this list, so a filter added or
// moved here needs the same change there, including the loop bound of 7.
constexpr F kAllFilters[] = {F::sfBox,    F::sfTriangle,  F::sfHermite,  F::sfBell,
                             F::sfSpline, F::sfLanczos3, F::sfMitchell};

// The fixed seed makes the same pixels on each run, so a failing comparison can be repeated. Only
// the pixel bytes are filled; the padding that QImage adds to align a scan line keeps whatever it
// held.
QImage Noise(int width, int height, QImage::Format format, quint32 seed)
{
  QImage image(width, height, format);
  QRandomGenerator random(seed);
  for (int y = 0; y < height; ++y) {
    uchar* line = image.scanLine(y);
    const int bytes = width * (image.depth() / 8);
    for (int i = 0; i < bytes; ++i)
      line[i] = uchar(random.bounded(256));
    // Format_RGB32 expects its unused fourth byte to be 255. Reference resamples that byte like a
    // colour channel, and a constant 255 comes out as 255 again, so the comparison holds there
    // too.
    if (format == QImage::Format_RGB32)
      for (int x = 0; x < width; ++x)
        line[x * 4 + 3] = 255;
  }
  return image;
}

// The resampler's rules written out plainly, one channel and one line at a
// time, in doubles where the rules allow it; the result must match byte for
// byte.
std::vector<std::vector<std::pair<int, int>>> ReferenceWeights(int oldSize, int newSize, F filter)
{
  const double radius = ResamplingFilterRadius(filter);
  // This scale maps the first pixel to the first and the last to the last: 4 to 7 gives 6/3 = 2,
  // so target pixel 6 lies on source pixel 3. With one pixel on either side it would be zero or
  // divide by zero, hence the plain size ratio that replaces it.
  double scale = double(newSize - 1) / (oldSize - 1);
  if (oldSize == 1 || newSize == 1)
    scale = double(newSize) / oldSize;
  std::vector<std::vector<std::pair<int, int>>> all(newSize);
  for (int i = 0; i < newSize; ++i) {
    const double c = i / scale;
    // When shrinking, the kernel is stretched to cover all the source pixels that fall into one
    // target pixel. For 40 to 9 the scale is 8/39, so a triangle of radius 1 reaches 4.875 source
    // pixels to each side. The weights are multiplied by the scale in return, which keeps their
    // sum near 256.
    const double support = scale >= 1 ? radius : radius / scale;
    for (int j = int(std::floor(c - support)); j <= int(std::ceil(c + support)); ++j) {
      const double w = scale >= 1 ? ResamplingFilterValue(filter, c - j) * 256
                                  : ResamplingFilterValue(filter, (c - j) * scale) * scale * 256;
      // In the default rounding mode nearbyint takes ties to the even number, so 2.5 becomes 2.
      // Rounding ties upwards would give other weights and break the byte for byte match.
      const int weight = int(std::nearbyint(w));
      if (weight == 0)
        continue;
      // The two ends mirror differently: on the left the edge pixel is not repeated, on the right
      // it is. With 4 source pixels, -1 becomes 1, while 4 becomes 3 and 5 becomes 2.
      int n = j < 0 ? -j : (j >= oldSize ? 2 * oldSize - 1 - j : j);
      // One reflection is not enough when the kernel is wider than the line: with 2 source pixels,
      // index 5 mirrors to -2 and is held at 0.
      n = std::min(std::max(n, 0), oldSize - 1);
      all[i].push_back({n, weight});
    }
  }
  return all;
}

// Passing false for clamp returns the raw values, which lets a test see the overshoot that
// clamping would hide.
std::vector<int> ReferenceLine(const std::vector<int>& values, int newSize, F filter,
                               bool clamp = true)
{
  const auto weights = ReferenceWeights(int(values.size()), newSize, filter);
  std::vector<int> out;
  for (const auto& pixel : weights) {
    long long sum = 0, total = 0;
    for (auto [j, w] : pixel) {
      sum += (long long)w * values[j];
      total += w;
    }
    // Rounded weights seldom add up to 256, so the sum is divided by their real total. A box
    // shrink from 100 to 1 has weights of 2.56 rounded to 3, and dividing by 256 would brighten
    // the result. The division truncates towards zero.
    long long v = total != 0 ? sum / total : sum / 256;
    if (clamp)
      v = std::min(255LL, std::max(0LL, v));
    out.push_back(int(v));
  }
  return out;
}

QImage Reference(const QImage& source, int newWidth, int newHeight, F filter)
{
  const int channels = source.depth() / 8;
  // Rows first into a work image of the new width, then the columns.
  std::vector<std::vector<int>> work(source.height() * channels);
  for (int y = 0; y < source.height(); ++y)
    for (int c = 0; c < channels; ++c) {
      std::vector<int> line;
      for (int x = 0; x < source.width(); ++x)
        line.push_back(source.constScanLine(y)[x * channels + c]);
      work[y * channels + c] = ReferenceLine(line, newWidth, filter);
    }
  QImage result(newWidth, newHeight, source.format());
  for (int x = 0; x < newWidth; ++x)
    for (int c = 0; c < channels; ++c) {
      std::vector<int> column;
      for (int y = 0; y < source.height(); ++y)
        column.push_back(work[y * channels + c][x]);
      const std::vector<int> out = ReferenceLine(column, newHeight, filter);
      for (int y = 0; y < newHeight; ++y)
        result.scanLine(y)[x * channels + c] = uchar(out[y]);
    }
  return result;
}

bool SamePixels(const QImage& a, const QImage& b)
{
  if (a.size() != b.size() || a.format() != b.format())
    return false;
  // Only the bytes that belong to pixels are compared, since the alignment padding at the end of a
  // scan line is undefined and may differ between equal images.
  const int bytes = a.width() * a.depth() / 8;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0)
      return false;
  return true;
}

TEST(ResamplingFilters, KernelsAndRadii)
{
  // The box rows fix a half-open interval: 0.5 counts and -0.5 does not, so a point exactly
  // between two source pixels takes just one of them.
  struct {
    F filter;
    double x;
    double value;
  } const rows[] = {
    {F::sfBox, 0.5, 1},        {F::sfBox, -0.5, 0},        {F::sfBox, 0.51, 0},
    {F::sfTriangle, 0.25, 0.75}, {F::sfTriangle, -1, 0},   {F::sfHermite, 0.5, 0.5},
    {F::sfHermite, 0.25, 0.84375}, {F::sfBell, 0.25, 0.6875}, {F::sfBell, 1, 0.125},
    {F::sfBell, 1.5, 0},        {F::sfSpline, 0, 2.0 / 3}, {F::sfSpline, -1, 1.0 / 6},
    {F::sfSpline, 1.5, 0.125 / 6}, {F::sfLanczos3, 0, 1},  {F::sfLanczos3, 2, 0},
    {F::sfLanczos3, 1.5, -1 / (0.75 * M_PI * M_PI)},       {F::sfLanczos3, 3, 0},
    {F::sfMitchell, 0, 16.0 / 18}, {F::sfMitchell, 1, 1.0 / 18}, {F::sfMitchell, -1.5, -5.0 / 144},
    {F::sfMitchell, 2, 0},
  };
  for (const auto& row : rows) {
    EXPECT_NEAR(ResamplingFilterValue(row.filter, row.x), row.value, 1e-12)
      << int(row.filter) << " at " << row.x;
  }
  const double radii[] = {0.5, 1, 1, 1.5, 2, 3, 2};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(ResamplingFilterRadius(kAllFilters[i]), radii[i]);
}

TEST(ResamplingFilters, WeightsRoundHalfToEvenAndDropZeros)
{
  // Box shrink 513 -> 6: scale 5/512, so every weight is 2.5 and rounds to 2.
  const auto list = ResamplingContributors(513, 6, F::sfBox, 0);
  ASSERT_EQ(list.size(), 6u);
  for (const auto& pixel : list) {
    ASSERT_FALSE(pixel.empty());
    for (const TContributor& c : pixel)
      EXPECT_EQ(c.Weight, 2);
  }
  // Triangle 4 -> 7 (scale 2): pixel 1 sits halfway between sources 0 and 1.
  const auto up = ResamplingContributors(4, 7, F::sfTriangle, 0);
  // The centre is 1/2 = 0.5, where the triangle gives 0.5 * 256 = 128 on both sides. Sources -1
  // and 2 are also within the range examined, but weigh 0 and must not appear in the list.
  ASSERT_EQ(up[1].size(), 2u);
  EXPECT_EQ(up[1][0].Pixel, 0);
  EXPECT_EQ(up[1][0].Weight, 128);
  EXPECT_EQ(up[1][1].Pixel, 1);
  EXPECT_EQ(up[1][1].Weight, 128);
  // Wide kernel over two pixels: mirrored indices stay inside the row.
  for (const auto& pixel : ResamplingContributors(2, 9, F::sfLanczos3, 5))
    for (const TContributor& c : pixel) {
      EXPECT_GE(c.Pixel, 0);
      EXPECT_LE(c.Pixel, 1);
    }
}

TEST(Resampler, EnlargedRowMatchesHandComputedValues)
{
  QImage image(2, 1, QImage::Format_RGB888);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(1, 0, qRgb(100, 200, 10));
  TBitmap bitmap(image);
  // The scale is 2/1 = 2, so the middle pixel has its centre at 0.5 and weights of 128 and 128:
  // red is 100 * 128 / 256 = 50. A radius of 0 selects the filter's own radius.
  ResampleBitmap(3, 1, F::sfTriangle, 0, bitmap);
  ASSERT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(bitmap.Image().pixel(1, 0), qRgb(50, 100, 5));
  EXPECT_EQ(bitmap.Image().pixel(2, 0), qRgb(100, 200, 10));
}

// PrintToStringParamName builds the test name from the printed row, so names must be unique and
// consist of letters, digits and underscores.
struct TSizeRow {
  const char* name;
  int width, height, newWidth, newHeight;
  QImage::Format format;
};
PICROVA_PRINT_ROW_BY_NAME(TSizeRow)

class ResamplerSizes : public testing::TestWithParam<TSizeRow> {};

TEST_P(ResamplerSizes, EveryFilterMatchesTheRules)
{
  const TSizeRow& row = GetParam();
  const QImage source = Noise(row.width, row.height, row.format, 7);
  for (F filter : kAllFilters) {
    TBitmap target;
    ResampleBitmapInto(row.newWidth, row.newHeight, filter, 0, TBitmap(source), target);
    const QImage expected = Reference(source, row.newWidth, row.newHeight, filter);
    // SamePixels also compares size and format, so the default-constructed target has to take over
    // the format of the source.
    EXPECT_TRUE(SamePixels(target.Image(), expected)) << "filter " << int(filter);
  }
}

// The rows with a side of 1 exercise the separate scale rule, the others the end-to-end one. Width
// and height change by different amounts, or in opposite directions, so mixing up the two passes
// would show.
INSTANTIATE_TEST_SUITE_P(
  Rows, ResamplerSizes,
  testing::Values(TSizeRow{"enlarge_rgb888", 7, 5, 19, 11, QImage::Format_RGB888},
                  TSizeRow{"shrink_bgr888", 40, 23, 9, 6, QImage::Format_BGR888},
                  TSizeRow{"mixed_rgb32", 13, 30, 31, 7, QImage::Format_RGB32},
                  TSizeRow{"shrink_argb32", 33, 17, 5, 4, QImage::Format_ARGB32},
                  TSizeRow{"to_one_pixel", 100, 1, 1, 1, QImage::Format_RGB888},
                  TSizeRow{"column_to_one", 1, 100, 1, 1, QImage::Format_RGB888},
                  TSizeRow{"one_to_many", 1, 1, 6, 4, QImage::Format_RGB32},
                  TSizeRow{"tiny_source", 2, 2, 17, 3, QImage::Format_RGB888}),
  testing::PrintToStringParamName());

TEST(Resampler, SameSizeIsUnchangedForInterpolatingFilters)
{
  for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32}) {
    const QImage source = Noise(23, 17, format, 3);
    // At scale 1 the centres are whole numbers, where these kernels give 1 for the pixel itself
    // and 0 for its neighbours. Bell is left out because it gives a neighbour 0.125 * 256 = 32 and
    // so blurs.
    for (F filter : {F::sfBox, F::sfTriangle, F::sfHermite}) {
      TBitmap bitmap(source);
      ResampleBitmap(23, 17, filter, 0, bitmap);
      EXPECT_TRUE(SamePixels(bitmap.Image(), source)) << int(filter);
    }
  }
}

TEST(Resampler, LanczosOvershootIsClamped)
{
  // A hard edge: Lanczos rings below 0 and above 255 next to it.
  const std::vector<int> edge = {0, 0, 0, 255, 255, 255};
  const std::vector<int> raw = ReferenceLine(edge, 16, F::sfLanczos3, false);
  // The two assertions prove that this edge really leaves the range at both ends; without them the
  // test could pass with no clamping at all.
  ASSERT_LT(*std::min_element(raw.begin(), raw.end()), 0);
  ASSERT_GT(*std::max_element(raw.begin(), raw.end()), 255);
  QImage image(6, 1, QImage::Format_RGB888);
  for (int x = 0; x < 6; ++x)
    image.setPixel(x, 0, qRgb(edge[x], edge[x], edge[x]));
  TBitmap bitmap(image);
  ResampleBitmap(16, 1, F::sfLanczos3, 0, bitmap);
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(qRed(bitmap.Image().pixel(x, 0)), std::clamp(raw[x], 0, 255)) << x;
}

TEST(Resampler, SmallSourcesWithWideKernelsKeepAPlainColour)
{
  // Whatever the kernel and radius, a plain colour must stay exactly that.
  for (int size : {1, 2, 3}) {
    // With one value v under all the weights, the result is v * total / total, which is exact
    // however the weights were rounded. That makes equality, not nearness, the right check.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgba(200, 17, 90, 128));
    for (F filter : kAllFilters)
      for (double radius : {0.0, 7.5}) {
        for (int n : {1, 5, 40}) {
          TBitmap bitmap(image);
          ResampleBitmap(n, n + 1, filter, radius, bitmap);
          ASSERT_EQ(bitmap.Width(), n);
          for (int y = 0; y < n + 1; ++y)
            for (int x = 0; x < n; ++x)
              ASSERT_EQ(bitmap.Image().pixel(x, y), qRgba(200, 17, 90, 128))
                << size << " " << int(filter) << " " << radius << " " << n;
        }
      }
  }
}

TEST(Resampler, ExtremeShrinksAverageInsteadOfGoingBlack)
{
  // 1:3000 rounds every weight of these kernels to 0. Lanczos reaches past
  // the mirrored row (its far lobes pile up on the edge pixel), so only
  // the kernels that stay inside the row give the plain mean.
  QImage image(3000, 1, QImage::Format_RGB888);
  // Red alternates between 0 and 200 and so averages 100, while green and blue are constant and
  // must come back exactly. ReferenceLine is no help here: with all weights dropped it returns 0.
  for (int x = 0; x < 3000; ++x)
    image.setPixel(x, 0, qRgb(x % 2 ? 200 : 0, 100, 250));
  for (F filter : {F::sfBox, F::sfTriangle, F::sfLanczos3}) {
    TBitmap bitmap(image);
    ResampleBitmap(1, 1, filter, 0, bitmap);
    const QRgb p = bitmap.Image().pixel(0, 0);
    EXPECT_NEAR(qRed(p), 100, filter == F::sfLanczos3 ? 20 : 1) << int(filter);
    EXPECT_EQ(qGreen(p), 100) << int(filter);
    EXPECT_EQ(qBlue(p), 250) << int(filter);
  }
}

TEST(Resampler, AlphaIsResampledLikeTheColours)
{
  QImage image(8, 1, QImage::Format_ARGB32);
  for (int x = 0; x < 8; ++x)
    image.setPixel(x, 0, qRgba(255, 255, 255, x * 30));
  TBitmap bitmap(image);
  ResampleBitmap(3, 1, F::sfTriangle, 0, bitmap);
  EXPECT_EQ(bitmap.Image().format(), QImage::Format_ARGB32);
  EXPECT_TRUE(bitmap.HasAlpha());
  std::vector<int> alpha;
  for (int x = 0; x < 8; ++x)
    alpha.push_back(x * 30);
  const std::vector<int> expected = ReferenceLine(alpha, 3, F::sfTriangle);
  for (int x = 0; x < 3; ++x)
    EXPECT_EQ(qAlpha(bitmap.Image().pixel(x, 0)), expected[x]);
  // Equal ends would let a resampler that ignores the gradient pass, so the expected values
  // themselves must differ.
  EXPECT_NE(expected[0], expected[2]);
}

TEST(Resampler, OtherDepthsRaiseTheErrorAndStayUnchanged)
{
  for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                              TPixelFormat::pf15bit, TPixelFormat::pf16bit}) {
    TBitmap bitmap(Noise(5, 5, QImage::Format_RGB888, 1));
    bitmap.SetPixelFormat(format);
    // QImage shares its data until one side writes, so this copy keeps the old pixels even if the
    // call were to change the bitmap.
    const QImage before = bitmap.Image();
    try {
      ResampleBitmap(10, 10, F::sfBox, 0, bitmap);
      ADD_FAILURE() << "no error for " << int(format);
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Bitmap must have 24 or 32 bpp!");
    }
    EXPECT_EQ(bitmap.Image(), before);
  }
}

TEST(Resampler, ZeroSizesComputeNothing)
{
  TBitmap source(Noise(4, 4, QImage::Format_RGB32, 2));
  TBitmap target(Noise(9, 9, QImage::Format_RGB888, 2));
  // A zero width empties the target, though it held 9 by 9 pixels, and still gives it the pixel
  // format of the source.
  ResampleBitmapInto(0, 5, F::sfBell, 0, source, target);
  EXPECT_TRUE(target.Empty());
  EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf32bit);

  TBitmap empty;
  // An empty source yields a black target of the requested size. The target was left at 32 bits by
  // the call above, so 24 bits here shows that its former format is not kept.
  ResampleBitmapInto(3, 2, F::sfBell, 0, empty, target);
  EXPECT_EQ(target.Width(), 3);
  EXPECT_EQ(target.Image().pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf24bit);
}

TEST(Resampler, TargetKeepsItsOtherFields)
{
  TBitmap bitmap(Noise(6, 6, QImage::Format_RGB888, 4));
  bitmap.XPelsPerMeter = 11811;
  bitmap.Transparent = true;
  ResampleBitmap(3, 3, F::sfMitchell, 0, bitmap);
  EXPECT_EQ(bitmap.XPelsPerMeter, 11811);
  EXPECT_TRUE(bitmap.Transparent);
}

TEST(Resampler, TwoThreadsGetTheSameResultsAsOne)
{
  const QImage a = Noise(120, 80, QImage::Format_RGB888, 11);
  const QImage b = Noise(90, 130, QImage::Format_ARGB32, 12);
  TBitmap expectA, expectB;
  ResampleBitmapInto(37, 51, F::sfLanczos3, 0, TBitmap(a), expectA);
  ResampleBitmapInto(200, 29, F::sfSpline, 0, TBitmap(b), expectB);
  // Each flag is written by one thread and read only after join, so neither needs a lock. The
  // threads differ in sizes, filter and format, so working data shared between calls would spoil
  // the results.
  bool sameA = true, sameB = true;
  std::thread first([&] {
    for (int i = 0; i < 20; ++i) {
      TBitmap t;
      ResampleBitmapInto(37, 51, F::sfLanczos3, 0, TBitmap(a), t);
      sameA = sameA && SamePixels(t.Image(), expectA.Image());
    }
  });
  std::thread second([&] {
    for (int i = 0; i < 20; ++i) {
      TBitmap t;
      ResampleBitmapInto(200, 29, F::sfSpline, 0, TBitmap(b), t);
      sameB = sameB && SamePixels(t.Image(), expectB.Image());
    }
  });
  first.join();
  second.join();
  EXPECT_TRUE(sameA);
  EXPECT_TRUE(sameB);
}

}  // namespace
