/*
 * Checks the arithmetic that fits a picture into a box, once placed at the origin and once
 * centred. The table feeds plain sizes and resolutions to both functions and compares the success
 * flag and the rectangle. The second test calls the overloads that take a picture object, to show
 * which kinds of picture bring a resolution into the same calculation and that pictures without a
 * size are refused.
 */
#include "imaging/readers/fit_graphic.h"

#include "imaging/bitmap/bitmap_res.h"
#include "imaging/jpeg/jpeg_image.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

struct TFitRow {
  const char* name;
  // A correction for non-square pixels needs both resolutions: 1000 and 2000 turn 100 x 100 into
  // 200 x 100, while 0 and 2000 leave 100 x 50 as it is.
  int width, height, xPels, yPels, boxWidth, boxHeight;
  // Lets a small picture grow to the box: 50 x 20 in 100 x 100 becomes 100 x 40 with it and keeps
  // its size without it.
  bool stretch;
  bool fits;
  QRect rect;      // FitGraphicRect
  QRect centred;   // FitGraphicRectCentered
};
PICROVA_PRINT_ROW_BY_NAME(TFitRow)

class FitGraphic : public testing::TestWithParam<TFitRow> {};

TEST_P(FitGraphic, Rectangles)
{
  const TFitRow& row = GetParam();
  // A refused picture must leave the caller's rectangle alone. This value occurs in no row, so a
  // stray write would show up.
  const QRect untouched(7, 7, 7, 7);
  QRect rect = untouched;
  EXPECT_EQ(FitGraphicRect(row.width, row.height, row.xPels, row.yPels, row.boxWidth,
                           row.boxHeight, rect, row.stretch),
            row.fits);
  EXPECT_EQ(rect, row.fits ? row.rect : untouched);
  QRect centred = untouched;
  EXPECT_EQ(FitGraphicRectCentered(row.width, row.height, row.xPels, row.yPels, row.boxWidth,
                                   row.boxHeight, centred, row.stretch),
            row.fits);
  EXPECT_EQ(centred, row.fits ? row.centred : untouched);
}

// Sizes round, but centring offsets drop the half: 133 in a box of 200 leaves 67, and 33.5 becomes
// 33. No side falls below 2 pixels, so 1000 x 1 gives 100 x 2 and not a height of 0.
INSTANTIATE_TEST_SUITE_P(
  Rows, FitGraphic,
  testing::Values(
    TFitRow{"landscape", 4000, 3000, 0, 0, 100, 100, false, true, {0, 0, 100, 75}, {0, 12, 100, 75}},
    TFitRow{"portrait", 3000, 4000, 0, 0, 100, 100, false, true, {0, 0, 75, 100}, {12, 0, 75, 100}},
    TFitRow{"small_kept", 50, 20, 0, 0, 100, 100, false, true, {0, 0, 50, 20}, {25, 40, 50, 20}},
    TFitRow{"small_stretched", 50, 20, 0, 0, 100, 100, true, true, {0, 0, 100, 40}, {0, 30, 100, 40}},
    TFitRow{"one_pixel", 1, 1, 0, 0, 100, 100, false, true, {0, 0, 2, 2}, {49, 49, 2, 2}},
    TFitRow{"thin_line", 1000, 1, 0, 0, 100, 100, false, true, {0, 0, 100, 2}, {0, 49, 100, 2}},
    // Wide, but the height limits: second step from the original size.
    TFitRow{"wide_in_flat_box", 400, 300, 0, 0, 200, 100, false, true, {0, 0, 133, 100},
            {33, 0, 133, 100}},
    TFitRow{"tall_in_narrow_box", 300, 400, 0, 0, 100, 200, false, true, {0, 0, 100, 133},
            {0, 33, 100, 133}},
    TFitRow{"square_in_flat_box", 500, 500, 0, 0, 200, 100, false, true, {0, 0, 100, 100},
            {50, 0, 100, 100}},
    // Halves go to the even neighbour: 100 * 5 / 8 = 62.5 -> 62; 100 * 7 / 8 = 87.5 -> 88.
    TFitRow{"half_to_even_down", 800, 500, 0, 0, 100, 100, false, true, {0, 0, 100, 62},
            {0, 19, 100, 62}},
    TFitRow{"half_to_even_up", 800, 700, 0, 0, 100, 100, false, true, {0, 0, 100, 88},
            {0, 6, 100, 88}},
    // Pixels twice as tall as wide: drawn as if 200 x 100.
    TFitRow{"non_square_pixels", 100, 100, 1000, 2000, 400, 400, false, true, {0, 0, 200, 100},
            {100, 150, 200, 100}},
    TFitRow{"one_resolution_only", 100, 50, 0, 2000, 400, 400, false, true, {0, 0, 100, 50},
            {150, 175, 100, 50}},
    TFitRow{"exactly_the_box", 100, 100, 0, 0, 100, 100, false, true, {0, 0, 100, 100},
            {0, 0, 100, 100}},
    TFitRow{"no_width", 0, 10, 0, 0, 100, 100, false, false, {}, {}},
    TFitRow{"no_height", 10, 0, 0, 0, 100, 100, true, false, {}, {}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(FitGraphicPictures, ImagesBringTheirResolution)
{
  QImage image(100, 100, QImage::Format_RGB32);
  image.setDotsPerMeterX(1000);
  image.setDotsPerMeterY(2000);
  QRect rect;
  ASSERT_TRUE(FitGraphicRect(image, 400, 400, rect, false));
  EXPECT_EQ(rect, QRect(0, 0, 200, 100));
  EXPECT_FALSE(FitGraphicRect(QImage(), 400, 400, rect, false));

  // A bitmap with resolution of 100 x 100 pixels, 1000 and 2000 pels per
  // metre: fitted as if it were 200 x 100.
  TBitmapRes res;
  res.Bitmap().SetImage(QImage(100, 100, QImage::Format_RGB32));
  res.SetXPelsPerMeter(1000);
  res.SetYPelsPerMeter(2000);
  ASSERT_TRUE(FitGraphicRectCentered(res, 400, 400, rect, false));
  EXPECT_EQ(rect, QRect(100, 150, 200, 100));
  res.SetXPelsPerMeter(0);  // one of them none: no correction
  ASSERT_TRUE(FitGraphicRect(res, 400, 400, rect, false));
  EXPECT_EQ(rect, QRect(0, 0, 100, 100));
  // Other pictures carry no resolution of their own.
  TBitmapPicture picture;
  // This is the image that gave 200 x 100 above. Inside a plain bitmap picture its resolution is
  // not consulted, so the result stays square.
  picture.Bitmap().SetImage(image);
  ASSERT_TRUE(FitGraphicRect(picture, 400, 400, rect, false));
  EXPECT_EQ(rect, QRect(0, 0, 100, 100));

  // A JPEG picture with nothing loaded is refused just like the null image above.
  TJPEGImage empty;
  EXPECT_FALSE(FitGraphicRect(empty, 400, 400, rect, false));
}

}  // namespace
