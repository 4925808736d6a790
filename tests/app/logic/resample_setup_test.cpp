/*
 * Checks how text typed into one field of the resample setup changes the whole setup, and how a
 * setup is turned back into field texts. Photo() builds the starting setup through
 * InitialRebuildSetup; TakeResampleField then changes it in place, and ShowResampleFields reads it
 * without changing it. Two tables of rows drive these two directions, with one test body each. Two
 * plain tests cover text that is no number and a bitmap whose resolution is unknown.
 */
#include "app/logic/resample_setup.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

// 3780 pels per metre is 96 dpi; 11811 is 300 dpi.
TImgRebuildSetup Photo(int w, int h, TDimensionUnits units = dimPixels, int ppm = 3780)
{
  // The 96 stands in only for an axis whose resolution is 0, so with the non-zero ppm used here it
  // has no effect.
  return InitialRebuildSetup(w, h, ppm, ppm, 96, units);
}

struct TakeRow {
  const char* name;
  TImgRebuildSetup setup;
  TResampleField field;
  const char* text;
  bool keep;
  int width;
  int height;
  // One value for both axes: Photo() starts them equal, and a typed resolution must set both.
  int pelsPerMeter;
};
PICROVA_PRINT_ROW_BY_NAME(TakeRow)

class ResampleTakeTest : public ::testing::TestWithParam<TakeRow> {};

TEST_P(ResampleTakeTest, FieldChangesTheSetup)
{
  const TakeRow& row = GetParam();
  TImgRebuildSetup s = row.setup;
  TakeResampleField(s, row.field, QString::fromLatin1(row.text), row.keep);
  EXPECT_EQ(s.Width, row.width);
  EXPECT_EQ(s.Height, row.height);
  EXPECT_EQ(s.XPelsPerMeter, row.pelsPerMeter);
  EXPECT_EQ(s.YPelsPerMeter, row.pelsPerMeter);
  // The original size is the base for ratio and per cent, so taking a field must leave it alone.
  EXPECT_EQ(s.OriginalWidth, row.setup.OriginalWidth);
}

using F = TResampleField;
// Sides are held within 2 to 10000 pixels and the resolution within 72 to 1200 dpi. With the ratio
// kept, a clamp on one side moves the other: 400 typed for 4000 x 10 gives a height of 1, which is
// raised to 2, and the width becomes 2 * 4000 / 10 = 800. A resolution is stored per metre, so 30
// is raised to 72 dpi, 72 / 0.0254 = 2834.6, kept as 2835.
const TakeRow kTakeRows[] = {
  {"PixelsWithRatio", Photo(4000, 3000), F::Width, "1000", true, 1000, 750, 3780},
  {"PixelsRoundedHalfToEven", Photo(4000, 3000), F::Width, "1000.5", false, 1000, 3000, 3780},
  {"PixelsWithoutRatioKeepsTheOtherSide", Photo(4000, 3000), F::Height, "100", false, 4000, 100,
   3780},
  {"HeightDrivesTheWidth", Photo(4000, 3000), F::Height, "300", true, 400, 300, 3780},
  // Bounded below as well: a height of 2 gives the width its ratio back.
  {"FollowingSideClampedBelowRatioKept", Photo(4000, 10), F::Width, "400", true, 800, 2, 3780},
  {"DrivingSideClampedBelow", Photo(400, 300), F::Width, "1", true, 2, 2, 3780},
  {"DrivingSideClampedAbove", Photo(400, 300), F::Width, "20000", true, 10000, 7500, 3780},
  // The following side would be 1,000,000 pixels: it is bounded and the
  // driving side computed back, so the ratio holds.
  {"FollowingSideBoundedRatioKept", Photo(100, 10000), F::Width, "10000", true, 100, 10000, 3780},
  {"FollowingSideBoundedFromHeight", Photo(10000, 100), F::Height, "5000", true, 10000, 100,
   3780},
  {"HugeNumberIsClampedNotOverflowed", Photo(400, 300), F::Width, "1e300", false, 10000, 300,
   3780},
  // 300 dpi: 50.8 mm are 600 pixels.
  {"MillimetresWidth", Photo(1200, 900, dimMM, 11811), F::Width, "50.8", true, 600, 450, 11811},
  {"MillimetresHeight", Photo(1200, 900, dimMM, 11811), F::Height, "25.4", false, 1200, 300,
   11811},
  {"PerCentWidthWithRatio", Photo(4000, 3000), F::ScaleWidth, "50", true, 2000, 1500, 3780},
  {"PerCentHeightAlone", Photo(4000, 3000), F::ScaleHeight, "10", false, 4000, 300, 3780},
  {"PerCentBeyondBound", Photo(4000, 3000), F::ScaleWidth, "1000", true, 10000, 7500, 3780},
  {"DpiBelowSeventyTwo", Photo(400, 300), F::Resolution, "30", true, 400, 300, 2835},
  {"DpiAboveTwelveHundred", Photo(400, 300), F::Resolution, "5000", true, 400, 300, 47244},
  {"DpiInRange", Photo(400, 300), F::Resolution, "300", true, 400, 300, 11811},
};
INSTANTIATE_TEST_SUITE_P(Rows, ResampleTakeTest, ::testing::ValuesIn(kTakeRows));

// The exception must come before the first change to the setup. "inf" and "nan" are refused too,
// although a floating-point parser may accept them, and "12x" is not cut down to 12.
TEST(ResampleSetup, TextThatIsNoNumberRaisesAndKeepsTheSetup)
{
  for (const char* text : {"abc", "", "12x", "inf", "nan"}) {
    TImgRebuildSetup s = Photo(400, 300);
    EXPECT_THROW(TakeResampleField(s, F::Width, QString::fromLatin1(text), true),
                 EResampleConvertError)
      << text;
    EXPECT_EQ(s.Width, 400) << text;
    EXPECT_EQ(s.Height, 300) << text;
  }
}

struct ShowRow {
  const char* name;
  TImgRebuildSetup setup;
  const char* width;
  const char* height;
  const char* scaleWidth;
  const char* scaleHeight;
  const char* dpi;
};
PICROVA_PRINT_ROW_BY_NAME(ShowRow)

class ResampleShowTest : public ::testing::TestWithParam<ShowRow> {};

TEST_P(ResampleShowTest, FieldsShowTheSetup)
{
  const ShowRow& row = GetParam();
  const TResampleFieldTexts t = ShowResampleFields(row.setup);
  EXPECT_EQ(t.Width, QString::fromLatin1(row.width));
  EXPECT_EQ(t.Height, QString::fromLatin1(row.height));
  EXPECT_EQ(t.ScaleWidth, QString::fromLatin1(row.scaleWidth));
  EXPECT_EQ(t.ScaleHeight, QString::fromLatin1(row.scaleHeight));
  EXPECT_EQ(t.Resolution, QString::fromLatin1(row.dpi));
}

// Takes the setup by value, so the original size in the copy still gives the scale: a width of
// 1000 out of 4000 shows 25.0 per cent.
TImgRebuildSetup Resized(TImgRebuildSetup s, int w, int h)
{
  s.Width = w;
  s.Height = h;
  return s;
}

// Millimetres come from pixels and resolution: 1200 / 11811 m is 101.60 mm. The height of 333 out
// of 3000 is 11.1 per cent, and 2835 per metre is 72.009 dpi, shown as 72.
const ShowRow kShowRows[] = {
  {"PixelsAsIntegers", Resized(Photo(4000, 3000), 1000, 333), "1000", "333", "25.0", "11.1",
   "96"},
  {"MillimetresWithTwoDecimals", Photo(1200, 900, dimMM, 11811), "101.60", "76.20", "100.0",
   "100.0", "300"},
  {"SeventyTwoDpiRounded", Photo(10, 10, dimPixels, 2835), "10", "10", "100.0", "100.0", "72"},
};
INSTANTIATE_TEST_SUITE_P(Rows, ResampleShowTest, ::testing::ValuesIn(kShowRows));

// Each axis falls back by itself: X is 0 and takes the screen's 120 dpi, 120 / 0.0254 = 4724.4,
// while Y keeps its 5000.
TEST(ResampleSetup, UnknownResolutionIsTheScreensAndBothSidesStartAtTheBitmap)
{
  const TImgRebuildSetup s = InitialRebuildSetup(640, 480, 0, 5000, 120, dimMM);
  EXPECT_EQ(s.XPelsPerMeter, 4724);  // 120 dpi
  EXPECT_EQ(s.YPelsPerMeter, 5000);
  EXPECT_EQ(s.Width, 640);
  EXPECT_EQ(s.OriginalHeight, 480);
  EXPECT_EQ(s.DimUnits, dimMM);
  EXPECT_TRUE(s.AntiAlias);
}

}  // namespace
