/*
 * Checks the reduction of bitmaps, both to an exact size and to a size worked out from a box, the
 * proportions of the image and its resolution. The sources are simple drawn patterns, so that the
 * expected colours and sizes can be calculated by hand. The functions change the bitmap in place
 * and report success by their return value, which the tests check before they look at the result.
 */
#include "imaging/bitmap/bitmap_shrink.h"

#include "tests/support/test_env.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

QImage Pattern(int width, int height, const std::function<bool(int x, int y)>& black)
{
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, black(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return image;
}

struct TAverageRow {
  const char* name;
  // Tells whether a source pixel is black. A pattern must be half black in each 10 x 10 block, or
  // the mean expected below does not hold.
  std::function<bool(int x, int y)> black;
};
PICROVA_PRINT_ROW_BY_NAME(TAverageRow)

class ShrinkAverageTest : public ::testing::TestWithParam<TAverageRow> {};

TEST_P(ShrinkAverageTest, FineDetailBecomesItsMeanColour)
{
  // Dropping pixels would leave pure black or white; an average is grey.
  TBitmap bitmap(Pattern(200, 100, GetParam().black));
  ASSERT_TRUE(ResizeBitmap(bitmap, 20, 10, false));
  ASSERT_EQ(bitmap.Image().size(), QSize(20, 10));
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const QRgb c = bitmap.Image().pixel(x, y);
      // Each target pixel covers 10 x 10 source pixels, 50 of them white, so the mean is 50 * 255
      // / 100 = 127.5. The margin of 12 leaves room for filter weights and rounding.
      EXPECT_NEAR(qRed(c), 128, 12) << x << ", " << y;
      EXPECT_EQ(qRed(c), qGreen(c));
      EXPECT_EQ(qRed(c), qBlue(c));
    }
}

INSTANTIATE_TEST_SUITE_P(
  Patterns, ShrinkAverageTest,
  ::testing::Values(TAverageRow{"vertical_stripes", [](int x, int) { return x % 2 == 0; }},
                    TAverageRow{"horizontal_stripes", [](int, int y) { return y % 2 == 1; }},
                    TAverageRow{"checkerboard", [](int x, int y) { return (x + y) % 2 == 0; }}),
  [](const auto& info) { return std::string(info.param.name); });

struct TFitRow {
  const char* name;
  QSize source;
  // Zero for both means no known resolution, and pixels then count as square.
  int xPels;
  int yPels;
  QSize box;
  // Allows a bitmap smaller than the box to be enlarged.
  bool stretch;
  QSize expected;
};
PICROVA_PRINT_ROW_BY_NAME(TFitRow)

class ShrinkFitTest : public ::testing::TestWithParam<TFitRow> {};

TEST_P(ShrinkFitTest, TheBitmapTakesTheFittedSize)
{
  const TFitRow& row = GetParam();
  TBitmap bitmap(Pattern(row.source.width(), row.source.height(),
                         [](int x, int y) { return (x / 3 + y / 3) % 2 == 0; }));
  bitmap.XPelsPerMeter = row.xPels;
  bitmap.YPelsPerMeter = row.yPels;
  ASSERT_TRUE(ShrinkBitmapToFit(bitmap, row.box.width(), row.box.height(), false, row.stretch));
  EXPECT_EQ(bitmap.Image().size(), row.expected);
  // The resolution goes with the pixels.
  EXPECT_EQ(bitmap.XPelsPerMeter, row.xPels);
  EXPECT_EQ(bitmap.YPelsPerMeter, row.yPels);
}

// At 1000 by 2000 pixels per metre, 100 x 100 pixels measure 0.1 by 0.05 metres, hence 100 x 50.
// The tiny row shows that a side never falls below 2 pixels, even without stretching.
INSTANTIATE_TEST_SUITE_P(
  Boxes, ShrinkFitTest,
  ::testing::Values(TFitRow{"landscape", {400, 300}, 0, 0, {100, 100}, false, {100, 75}},
                    TFitRow{"portrait", {300, 400}, 0, 0, {100, 100}, false, {75, 100}},
                    TFitRow{"small_is_not_enlarged", {50, 20}, 0, 0, {100, 100}, false, {50, 20}},
                    TFitRow{"small_stretched_on_request", {50, 20}, 0, 0, {100, 100}, true,
                            {100, 40}},
                    TFitRow{"non_square_pixels", {100, 100}, 1000, 2000, {100, 100}, false,
                            {100, 50}},
                    TFitRow{"tiny", {1, 1}, 0, 0, {100, 100}, false, {2, 2}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(ShrinkBitmap, ABitmapOfTheTargetSizeIsLeftAsItIs)
{
  QImage image(30, 20, QImage::Format_Indexed8);
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
  image.fill(1);
  TBitmap bitmap(image);
  ASSERT_TRUE(ShrinkBitmapToFit(bitmap, 100, 100, true, false));
  // A bitmap that already fits must not be resampled, so its palette format survives.
  EXPECT_EQ(bitmap.Image().format(), QImage::Format_Indexed8);
  EXPECT_EQ(bitmap.Image(), image);
}

TEST(ShrinkBitmap, TransparentPartsBecomeWhite)
{
  QImage image(40, 40, QImage::Format_ARGB32);
  // Transparent black, so that merely dropping the alpha would give black and fail the check for
  // white.
  image.fill(qRgba(0, 0, 0, 0));
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      image.setPixel(x, y, qRgba(0, 0, 255, 255));
  TBitmap bitmap(image);
  ASSERT_TRUE(ResizeBitmap(bitmap, 10, 10, false));
  EXPECT_FALSE(bitmap.Image().hasAlphaChannel());
  // Four source rows make one target row, which puts the border at row 5. Rows 1 and 8 lie far
  // enough from it to keep pure colours.
  EXPECT_EQ(bitmap.Image().pixel(5, 1), qRgb(255, 255, 255));
  EXPECT_EQ(bitmap.Image().pixel(5, 8), qRgb(0, 0, 255));
}

TEST(ShrinkBitmap, NothingToFitOrNoRoomFails)
{
  TBitmap empty;
  EXPECT_FALSE(ShrinkBitmapToFit(empty, 100, 100, false, false));
  EXPECT_FALSE(ResizeBitmap(empty, 10, 10, false));
  // The pixels are left unset, as only the size is looked at.
  TBitmap bitmap(QImage(8, 8, QImage::Format_RGB888));
  EXPECT_FALSE(ResizeBitmap(bitmap, 0, 10, false));
  EXPECT_FALSE(ResizeBitmap(bitmap, 70000, 10, false));
  // Refused sizes, zero or too large, must leave the bitmap at its old size.
  EXPECT_EQ(bitmap.Image().size(), QSize(8, 8));
}

}  // namespace
