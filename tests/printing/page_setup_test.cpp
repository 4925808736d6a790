/*
 * Checks the arithmetic behind the page setup dialog and the print range, with fixed printer
 * geometries in place of a device. Device pixels become a page in millimetres, the size rules or a
 * typed field change the print area on it, and the area is then turned into a print rectangle or a
 * scaled preview. A setup is built in order: page, default area, bitmap size, then ratio or edit,
 * since the bitmap may turn the area already set. Tests that format or parse lengths pin the
 * process-wide default locale and restore it afterwards.
 */
#include "printing/page_setup.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <vector>

namespace {

// A4 at 254 pixels per inch: 10 pixels per millimetre, 5 mm margins.
TPrinterGeometry A4At254()
{
  // In order: physical width and height, left and top offset, printable width and height,
  // horizontal and vertical resolution. The right margin follows from the rest: 2100 - 50 - 2000
  // leaves 50.
  return TPrinterGeometry{2100, 2970, 50, 50, 2000, 2870, 254, 254};
}

// A4 at 600 pixels per inch, as a laser printer reports it.
TPrinterGeometry A4At600()
{
  return TPrinterGeometry{4961, 7016, 100, 100, 4761, 6816, 600, 600};
}

// Works on its own copy and leaves the two resolutions unswapped, which suits the geometries here
// because theirs are equal in both directions.
TPrinterGeometry Landscape(TPrinterGeometry g)
{
  std::swap(g.PhysicalWidth, g.PhysicalHeight);
  std::swap(g.OffsetX, g.OffsetY);
  std::swap(g.PrintableWidth, g.PrintableHeight);
  return g;
}

// Lengths in the fields follow the user's number format; the tests read
// and write with "." whatever the machine's locale.
class CLocale : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A default-constructed QLocale is the current default, so this keeps what was set before the
    // test.
    FSaved = QLocale();
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override { QLocale::setDefault(FSaved); }

private:
  QLocale FSaved;
};

TEST(PageGeometry, MillimetresAndGuttersFromDevicePixels)
{
  const TPageGeometry g = PageGeometryOf(A4At600());
  // 4961 pixels * 25.4 / 600 gives 210.02 mm.
  EXPECT_NEAR(g.HorzSizeMM, 210.02, 0.01);
  EXPECT_NEAR(g.VertSizeMM, 297.01, 0.01);
  EXPECT_NEAR(g.XPixelPerMM, 23.622, 0.001);
  EXPECT_EQ(g.GutterLeft, 100);
  EXPECT_EQ(g.GutterTop, 100);
  // The right and bottom gutters are positions from the page's edge, not margin widths: 100 + 4761
  // = 4861.
  EXPECT_EQ(g.GutterRight, 4861);
  EXPECT_EQ(g.GutterBottom, 6916);
}

// A geometry of zeros must give zero lengths and not a division by zero.
TEST(PageGeometry, NoResolutionGivesNoLengths)
{
  const TPageGeometry g = PageGeometryOf(TPrinterGeometry{});
  EXPECT_EQ(g.HorzSizeMM, 0);
  EXPECT_EQ(g.XPixelPerMM, 0);
}

// ---- size rules

struct SizeRow {
  const char* name;
  TPrinterGeometry printer;
  TPrintInfoRecord info;
  int bmpWidth;
  int bmpHeight;
  // Assigned directly to BmpScale, so a row tests the size rules without what SetRatio may do
  // besides.
  TPrintRatios scale;
  float width;
  float height;
  float left;
  float top;
  // True only for a manual ratio without fit on page; otherwise the size is computed and typing it
  // would have no effect.
  bool sizeFieldsEnabled;
};
PICROVA_PRINT_ROW_BY_NAME(SizeRow)

class SizeRulesTest : public ::testing::TestWithParam<SizeRow> {};

// Takes width before height while the record stores height first, so the two change places in the
// initialiser. Fit on page is off.
TPrintInfoRecord Manual(float w, float h, float l, float t, bool centre)
{
  return TPrintInfoRecord{h, w, l, t, centre, false, puMM};
}

TEST_P(SizeRulesTest, AreaAfterTheRules)
{
  const SizeRow& row = GetParam();
  TPageSetup setup;
  setup.Page = PageGeometryOf(row.printer);
  setup.SetDefaults(row.info);
  // Comes after SetDefaults because it may swap the sides of the area to match the bitmap.
  setup.SetFixBitmapSize(row.bmpWidth, row.bmpHeight);
  setup.BmpScale = row.scale;
  setup.ApplySizeRules();
  EXPECT_NEAR(setup.Info.WidthMM, row.width, 0.01);
  EXPECT_NEAR(setup.Info.HeightMM, row.height, 0.01);
  EXPECT_NEAR(setup.Info.LeftMM, row.left, 0.01);
  EXPECT_NEAR(setup.Info.TopMM, row.top, 0.01);
  const TPageSetupControls c = setup.ControlStates(false, true, false, true, false);
  EXPECT_EQ(c.EdWidth, row.sizeFieldsEnabled);
  EXPECT_EQ(c.EdHeight, row.sizeFieldsEnabled);
}

// Fitting leaves 20 mm on each side of A4, so 210 by 297 gives 170 by 257. A 3000 x 2000 bitmap
// then gets 170 * 2 / 3 = 113.33 mm of height and a top of (297 - 113.33) / 2 = 91.83. One to one
// at 600 dpi makes 3000 pixels 5 inches, or 127 mm. With pr2 at 10 pixels per millimetre, 300
// pixels are 30 mm, doubled to 60. A manual width of 100 gives 66.67, rounded to 67.
INSTANTIATE_TEST_SUITE_P(
    PageSetup, SizeRulesTest,
    ::testing::Values(
        SizeRow{"FirstRunFitsAndCentresOnA4", A4At254(), kDefaultPrintInfo, 0, 0, prManual, 170,
                257, 20, 20, false},
        SizeRow{"FirstRunOnLandscapeA4", Landscape(A4At254()), kDefaultPrintInfo, 0, 0,
                prManual, 257, 170, 20, 20, false},
        SizeRow{"WideBitmapFitsByWidth", A4At254(), kDefaultPrintInfo, 3000, 2000, prManual,
                170, 113.333f, 20, 91.833f, false},
        SizeRow{"TallBitmapFitsByHeight", A4At254(), kDefaultPrintInfo, 1000, 3000, prManual,
                85.667f, 257, 62.167f, 20, false},
        SizeRow{"OneToOneAt600Dpi", A4At600(), Manual(100, 100, 10, 10, true), 3000, 2000,
                pr1, 127, 84.667f, 41.508f, 106.17f, false},
        SizeRow{"OneToTwoDoublesThroughHorizontalResolution", A4At254(),
                Manual(100, 100, 10, 10, false), 300, 200, pr2, 60, 40, 10, 10, false},
        SizeRow{"QuarterRatio", A4At254(), Manual(100, 100, 10, 10, false), 400, 200, pr025, 10,
                5, 10, 10, false},
        SizeRow{"ManualRatioRoundsHeightToMillimetres", A4At254(),
                Manual(100, 100, 10, 10, false), 3000, 2000, prManual, 100, 67, 10, 10, true},
        SizeRow{"FreeSizeStaysAsEntered", A4At254(), Manual(123.4f, 56.7f, 3, 4, false), 0, 0,
                prManual, 123.4f, 56.7f, 3, 4, true},
        SizeRow{"CentringWithoutFit", A4At254(), Manual(110, 97, 0, 0, true), 0, 0, prManual,
                110, 97, 50, 100, true},
        SizeRow{"ZeroWidthTakesTheHeight", A4At254(), Manual(0, 80, 5, 5, false), 0, 0,
                prManual, 80, 80, 5, 5, true}));

// ---- square pixels

struct FixedSizeRow {
  const char* name;
  int width;
  int height;
  int xRes;
  int yRes;
  // The axis with the lower resolution is stretched by the ratio of the two; the other keeps its
  // pixel count.
  QSize size;
};
PICROVA_PRINT_ROW_BY_NAME(FixedSizeRow)

class FixedBitmapSizeTest : public ::testing::TestWithParam<FixedSizeRow> {};

TEST_P(FixedBitmapSizeTest, SquarePixelsAtTheHigherResolution)
{
  const FixedSizeRow& row = GetParam();
  EXPECT_EQ(FixedBitmapSize(row.width, row.height, row.xRes, row.yRes), row.size);
}

// 3000 * 11811 / 3780 is 9373.8 and is cut to 9373, not rounded. A zero resolution leaves the size
// alone. In the last row 30000 * 2000000000 no longer fits in 32 bits, though the result of 600000
// does.
INSTANTIATE_TEST_SUITE_P(
    PageSetup, FixedBitmapSizeTest,
    ::testing::Values(
        FixedSizeRow{"EqualResolutions", 3000, 2000, 11811, 11811, QSize(3000, 2000)},
        FixedSizeRow{"NoResolution", 3000, 2000, 0, 11811, QSize(3000, 2000)},
        FixedSizeRow{"NarrowPixelsWidenTheBitmap", 3000, 2000, 3780, 11811, QSize(9373, 2000)},
        FixedSizeRow{"FlatPixelsHeightenTheBitmap", 3000, 2000, 11811, 3780, QSize(3000, 6249)},
        FixedSizeRow{"ProductsBeyond32Bits", 30000, 20000, 100000000, 2000000000,
                     QSize(600000, 20000)}));

// ---- lengths

TEST_F(CLocale, LengthsInMillimetresAndMil)
{
  EXPECT_EQ(FormatLength(170, puMM), "170");
  EXPECT_EQ(FormatLength(113.333f, puMM), "113.33");
  // With puInch the number is in thousandths of an inch: 170 / 25.4 * 1000 = 6692.9. The texts
  // here carry no more than five significant digits.
  EXPECT_EQ(FormatLength(170, puInch), "6692.9");
  EXPECT_EQ(FormatLength(1, puInch), "39.37");
  EXPECT_NEAR(*ParseLength("1000", puInch), 25.4, 1e-4);
  EXPECT_NEAR(*ParseLength("1e2", puMM), 100, 1e-4);
  // An empty field counts as zero, whereas a half-typed number gives no value at all, so callers
  // can tell the two apart.
  EXPECT_EQ(*ParseLength("", puMM), 0);
  EXPECT_FALSE(ParseLength("-", puMM));
  EXPECT_FALSE(ParseLength("1e", puMM));
  EXPECT_FALSE(ParseLength("12x", puMM));
}

TEST_F(CLocale, LengthsFollowTheNumberFormat)
{
  // Replaces the C locale set by the fixture, whose TearDown still restores the one saved before
  // it.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatLength(6692.9f / 1, puMM), "6692,9");
  EXPECT_NEAR(*ParseLength("25,4", puMM), 25.4, 1e-4);
}

// ---- field coupling

enum class Field { Width, Height, Left, Top };

struct EditRow {
  const char* name;
  TPrintInfoRecord info;
  int bmpWidth;
  int bmpHeight;
  Field field;
  QString text;
  bool accepted;
  // Separate from accepted because a bad left edge is rejected without a message, while a bad
  // width or height is reported.
  bool error;
  // The other fields whose text must be refreshed. The field being typed in is never among them,
  // so the user's text is not overwritten.
  TLengthFields shown;
  // Set by accepted width and height edits, not by left and top.
  bool updateControls;
  TPrintInfoRecord after;
};
PICROVA_PRINT_ROW_BY_NAME(EditRow)

class FieldCouplingTest : public CLocale, public ::testing::WithParamInterface<EditRow> {};

TEST_P(FieldCouplingTest, TypingChangesTheCoupledFields)
{
  const EditRow& row = GetParam();
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At254());
  setup.SetDefaults(row.info);
  setup.SetFixBitmapSize(row.bmpWidth, row.bmpHeight);
  TEditOutcome outcome;
  switch (row.field) {
  case Field::Width: outcome = setup.EditWidth(row.text); break;
  case Field::Height: outcome = setup.EditHeight(row.text); break;
  case Field::Left: outcome = setup.EditLeft(row.text); break;
  case Field::Top: outcome = setup.EditTop(row.text); break;
  }
  EXPECT_EQ(outcome.Accepted, row.accepted);
  // Only the presence of an error text is compared; the text itself is printed when the check
  // fails.
  EXPECT_EQ(!outcome.Error.isEmpty(), row.error) << outcome.Error.toStdString();
  EXPECT_EQ(outcome.Show, row.shown);
  EXPECT_EQ(outcome.UpdateControls, row.updateControls);
  // Checked for rejected input too, where the area must stay as it was.
  EXPECT_NEAR(setup.Info.WidthMM, row.after.WidthMM, 0.01);
  EXPECT_NEAR(setup.Info.HeightMM, row.after.HeightMM, 0.01);
  EXPECT_NEAR(setup.Info.LeftMM, row.after.LeftMM, 0.01);
  EXPECT_NEAR(setup.Info.TopMM, row.after.TopMM, 0.01);
}

// Width, height, left, top, centre.
TPrintInfoRecord Area(float w, float h, float l, float t, bool centre,
                      TPrinterUnits units = puMM)
{
  // Height goes first in the record, as in Manual, but the units can be chosen here.
  return TPrintInfoRecord{h, w, l, t, centre, false, units};
}

INSTANTIATE_TEST_SUITE_P(
    PageSetup, FieldCouplingTest,
    ::testing::Values(
        EditRow{"WidthAlone", Area(100, 50, 10, 10, false), 0, 0, Field::Width, "120", true,
                false, lfNone, true, Area(120, 50, 10, 10, false)},
        EditRow{"WidthDrivesTheRoundedHeightOfABitmap", Area(150, 100, 10, 10, false), 3000,
                2000, Field::Width, "121", true, false, lfHeight, true,
                Area(121, 81, 10, 10, false)},
        EditRow{"WidthInMil", Area(100, 50, 10, 10, false, puInch), 0, 0, Field::Width, "1000",
                true, false, lfNone, true, Area(25.4f, 50, 10, 10, false)},
        EditRow{"WidthNotANumberIsReported", Area(100, 50, 10, 10, false), 0, 0, Field::Width,
                "1e", false, true, lfNone, false, Area(100, 50, 10, 10, false)},
        EditRow{"EmptyWidthIsZero", Area(100, 50, 10, 10, false), 0, 0, Field::Width, "", true,
                false, lfNone, true, Area(0, 50, 10, 10, false)},
        EditRow{"HeightDrivesTheUnroundedWidthAndCentres", Area(150, 100, 10, 10, true), 3000,
                2000, Field::Height, "81", true, false, lfWidth | lfLeft, true,
                Area(121.5f, 81, 44.25f, 10, true)},
        EditRow{"HeightOfABitmapWithoutCentring", Area(150, 100, 10, 10, false), 3000, 2000,
                Field::Height, "80", true, false, lfWidth, true, Area(120, 80, 10, 10, false)},
        EditRow{"HeightNotANumberIsReported", Area(100, 50, 10, 10, false), 0, 0, Field::Height,
                "-", false, true, lfNone, false, Area(100, 50, 10, 10, false)},
        EditRow{"LeftAloneKeepsTheSize", Area(100, 50, 10, 10, false), 0, 0, Field::Left, "30",
                true, false, lfNone, false, Area(100, 50, 30, 10, false)},
        EditRow{"LeftWithCentringSetsTheWidth", Area(100, 50, 10, 10, true), 0, 0, Field::Left,
                "30", true, false, lfWidth, false, Area(150, 50, 30, 10, true)},
        EditRow{"LeftWithCentringAndABitmap", Area(150, 100, 10, 10, true), 3000, 2000,
                Field::Left, "30", true, false, lfWidth | lfHeight | lfTop, false,
                Area(150, 100, 30, 98.5f, true)},
        EditRow{"LeftHalfTypedIsIgnoredSilently", Area(100, 50, 10, 10, true), 0, 0,
                Field::Left, "-", false, false, lfNone, false, Area(100, 50, 10, 10, true)},
        EditRow{"NegativeLeftIsANumber", Area(100, 50, 10, 10, false), 0, 0, Field::Left, "-5",
                true, false, lfNone, false, Area(100, 50, -5, 10, false)},
        EditRow{"TopWithCentringSetsTheHeight", Area(100, 50, 10, 10, true), 0, 0, Field::Top,
                "40", true, false, lfHeight, false, Area(100, 217, 10, 40, true)},
        EditRow{"TopWithCentringAndABitmap", Area(150, 100, 10, 10, true), 3000, 2000,
                Field::Top, "48.5", true, false, lfHeight | lfWidth | lfLeft, false,
                Area(300, 200, -45, 48.5f, true)},
        EditRow{"TopInMil", Area(100, 50, 10, 10, false, puInch), 0, 0, Field::Top, "500", true,
                false, lfNone, false, Area(100, 50, 10, 12.7f, false)}));

TEST(PageSetupChecks, FitTickedCentresAndDropsTheRatio)
{
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At254());
  setup.SetDefaults(Area(100, 100, 10, 10, false));
  setup.SetFixBitmapSize(300, 200);
  setup.SetRatio(pr2);
  EXPECT_FALSE(setup.Info.FitOnPage);
  EXPECT_EQ(setup.BmpScale, pr2);
  // Fit and a fixed ratio exclude each other, so ticking fit falls back to the manual ratio and
  // also ticks centring.
  setup.SetFit(true);
  EXPECT_TRUE(setup.Info.CenterOnPage);
  EXPECT_EQ(setup.BmpScale, prManual);
  // A number that is none of the ratios must end at the manual ratio as well.
  setup.SetRatio(99);
  EXPECT_EQ(setup.BmpScale, prManual);
}

TEST(PageSetupChecks, EnabledStates)
{
  TPageSetup setup;
  setup.SetDefaults(kDefaultPrintInfo);
  // The default area has fit on page ticked. Position and centring then follow from the fit and
  // are locked, but the fit box stays enabled so that it can be unticked.
  TPageSetupControls c = setup.ControlStates(false, true, false, false, true);
  EXPECT_FALSE(c.EdLeft);
  EXPECT_FALSE(c.ChkCenter);
  EXPECT_TRUE(c.ChkFitOnPage);
  EXPECT_TRUE(c.BtnPrint);
  EXPECT_FALSE(c.BtnBitmap);
  EXPECT_FALSE(c.BtnHelp);
  EXPECT_TRUE(c.UpDown);
  setup.SetFit(false);
  c = setup.ControlStates(false, false, true, true, false);
  EXPECT_TRUE(c.EdLeft);
  EXPECT_TRUE(c.ChkCenter);
  EXPECT_FALSE(c.BtnPrint);
  EXPECT_TRUE(c.BtnBitmap);
  // The first flag overrides the others: with it set, the controls checked here are off although
  // the remaining flags are all true.
  c = setup.ControlStates(true, true, true, true, true);
  EXPECT_FALSE(c.EdLeft || c.EdWidth || c.ChkFitOnPage || c.Groups || c.BtnOK || c.UpDown ||
               c.BtnPrint);
}

// ---- orientation

TEST(PageSetupChecks, OrientationSwapsAFreeArea)
{
  TPageSetup setup;
  setup.SetDefaults(Area(100, 150, 10, 10, false));
  setup.ChangeOrientation(poLandscape, poPortrait);
  EXPECT_EQ(setup.Info.WidthMM, 150);
  EXPECT_EQ(setup.Info.HeightMM, 100);
  // Equal orientations mean no turn, so the sides must not be swapped back.
  setup.ChangeOrientation(poLandscape, poLandscape);
  EXPECT_EQ(setup.Info.WidthMM, 150);
  setup.SetFixBitmapSize(300, 200);
  setup.ChangeOrientation(poPortrait, poLandscape);
  EXPECT_EQ(setup.Info.WidthMM, 150) << "a bitmap keeps its sides";
}

struct TurnRow {
  const char* name;
  float width;
  float height;
  int bmpWidth;
  int bmpHeight;
  float widthAfter;
};
PICROVA_PRINT_ROW_BY_NAME(TurnRow)

class BitmapTurnsAreaTest : public ::testing::TestWithParam<TurnRow> {};

// The unchanged sum together with the expected width shows that the sides are swapped, not
// rescaled. A swap does no arithmetic, so the floats can be compared exactly.
TEST_P(BitmapTurnsAreaTest, AreaTakesTheBitmapsOrientation)
{
  const TurnRow& row = GetParam();
  TPageSetup setup;
  setup.SetDefaults(Area(row.width, row.height, 0, 0, false));
  setup.SetFixBitmapSize(row.bmpWidth, row.bmpHeight);
  EXPECT_EQ(setup.Info.WidthMM, row.widthAfter);
  EXPECT_EQ(setup.Info.WidthMM + setup.Info.HeightMM, row.width + row.height);
}

// A square bitmap counts as upright and turns a wide area, 150 by 100 becoming 100 by 150. A zero
// side means there is no bitmap, so the area stays.
INSTANTIATE_TEST_SUITE_P(
    PageSetup, BitmapTurnsAreaTest,
    ::testing::Values(TurnRow{"WideAreaTallBitmap", 150, 100, 200, 300, 100},
                      TurnRow{"WideAreaSquareBitmap", 150, 100, 200, 200, 100},
                      TurnRow{"TallAreaTallBitmap", 100, 150, 200, 300, 100},
                      TurnRow{"TallAreaWideBitmap", 100, 150, 300, 200, 150},
                      TurnRow{"WideAreaWideBitmap", 150, 100, 300, 200, 150},
                      TurnRow{"NoBitmapKeepsIt", 150, 100, 0, 200, 150}));

TEST(PageSetupChecks, OrientationMismatchOfThePage)
{
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At254());
  // The page's own proportions decide: 210 by 297 mm is portrait.
  EXPECT_FALSE(setup.OrientationMismatch(poPortrait));
  EXPECT_TRUE(setup.OrientationMismatch(poLandscape));
  setup.Page = PageGeometryOf(Landscape(A4At254()));
  EXPECT_TRUE(setup.OrientationMismatch(poPortrait));
}

// ---- print rectangle and preview

TEST(PageSetupChecks, PrintRectOnThePageAndOnThePrintableArea)
{
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At600());
  setup.SetDefaults(Area(100, 50, 20, 30, false));
  // 23.622 pixels per millimetre.
  EXPECT_EQ(setup.CalcPrintRect(false), RectLTRB(472, 709, 2835, 1890));
  // Relative to the printable area, each edge moves by the 100 pixel offset.
  EXPECT_EQ(setup.CalcPrintRect(true), RectLTRB(372, 609, 2735, 1790));
}

TEST(PreviewLayout, ScalesAndRectanglesOfThePage)
{
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At254());
  setup.SetDefaults(kDefaultPrintInfo);
  setup.ApplySizeRules();
  const TPreviewLayout layout = setup.LayoutPreview(QSize(408, 608), 1, false);
  // Printer pixels per preview pixel. The page keeps 8 pixels of the panel free, 408 - 8 = 400,
  // and the image 4, hence the second scale. The larger quotient wins so that the whole page fits:
  // 2100 / 400 = 5.25 against 2970 / 600 = 4.95.
  EXPECT_DOUBLE_EQ(layout.Scale, 2100.0 / 400);
  EXPECT_DOUBLE_EQ(layout.Scale2, 2100.0 / 404);
  EXPECT_EQ(layout.Page, QSize(400, 566));
  EXPECT_EQ(layout.Gutter, RectLTRB(10, 10, 390, 556));
  EXPECT_EQ(layout.Image, QSize(404, 571));
  // The 20 mm margin is 200 printer pixels, and 200 / 5.25 = 38.1.
  EXPECT_EQ(layout.PrintArea, RectLTRB(38, 38, 362, 528));
  EXPECT_TRUE(layout.HasContent);
  // The page is 8.27 inches on 400 pixels.
  EXPECT_EQ(layout.PixelsPerInch, 48);
}

TEST(PreviewLayout, TallPanelScalesByTheHeight)
{
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At254());
  setup.SetDefaults(kDefaultPrintInfo);
  const TPreviewLayout layout = setup.LayoutPreview(QSize(1008, 305), 1, false);
  // Here the height limits the page: 2970 / 297 = 10 against 2100 / 1000 = 2.1.
  EXPECT_DOUBLE_EQ(layout.Scale, 2970.0 / 297);
  EXPECT_DOUBLE_EQ(layout.Scale2, 2970.0 / 301);
  EXPECT_EQ(layout.Page, QSize(210, 297));
}

TEST(PreviewLayout, ZoomStepsEnlargeThePage)
{
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At254());
  const double base = setup.LayoutPreview(QSize(408, 608), 1, false).Scale;
  // A smaller scale means a larger page. Step 3 halves 5.25 to 2.625, and 2100 / 2.625 gives 800
  // pixels, beyond the 408 of the panel.
  EXPECT_DOUBLE_EQ(setup.LayoutPreview(QSize(408, 608), 2, false).Scale, base * 0.75);
  EXPECT_DOUBLE_EQ(setup.LayoutPreview(QSize(408, 608), 3, false).Scale, base * 0.5);
  EXPECT_EQ(setup.LayoutPreview(QSize(408, 608), 3, false).Page, QSize(800, 1131));
}

TEST(PreviewLayout, ViewportMapsPrinterPixelsOfTheArea)
{
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At254());
  setup.SetDefaults(Area(100, 50, 10, 10, false));
  const TPreviewLayout layout = setup.LayoutPreview(QSize(408, 608), 1, true);
  // With the last argument true the printer's resolution is reported instead of the preview's 48.
  EXPECT_EQ(layout.PixelsPerInch, 254);
  // The area's 100 mm are 1000 printer pixels, mapped onto 1000 / 5.25 = 190 preview pixels.
  EXPECT_EQ(layout.WindowExtent, 1000);
  EXPECT_EQ(layout.ViewportExtent, 190);
}

TEST(PreviewLayout, TinyAreaAndTinyPanel)
{
  TPageSetup setup;
  setup.Page = PageGeometryOf(A4At254());
  setup.SetDefaults(Area(0.5f, 50, 10, 10, false));
  // Half a millimetre is 5 printer pixels, less than one preview pixel at a scale of 5.25.
  EXPECT_FALSE(setup.LayoutPreview(QSize(408, 608), 1, false).HasContent);
  // A panel squeezed below its margins still gives a finite page.
  const TPreviewLayout tiny = setup.LayoutPreview(QSize(3, 0), 1, false);
  // Taking off the margins would leave a negative panel size, yet the scale must stay positive and
  // the page at least one pixel each way.
  EXPECT_GT(tiny.Scale, 0);
  EXPECT_EQ(tiny.Page, QSize(1, 1));
}

TEST(PreviewLayout, ImageCentredInTheBox)
{
  // Half the spare room on each side, cut to whole pixels: (600 - 571) / 2 = 14.5 gives 14.
  EXPECT_EQ(ImageOffset(QSize(500, 600), QSize(400, 571)), QPoint(50, 14));
  // An image larger than the box starts at zero instead of a negative offset.
  EXPECT_EQ(ImageOffset(QSize(300, 600), QSize(400, 700)), QPoint(0, 0));
}

// ---- minimum size and dialog ranges

TEST_F(CLocale, MinimumSizeMessages)
{
  TPageSetup setup;
  setup.SetDefaults(Area(0.5f, 0.5f, 10, 10, false));
  auto messages = setup.CheckMinimumSize("Minimum width:", "Minimum height:");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].Text, "Minimum width: 1 mm !");
  EXPECT_EQ(messages[0].Field, lfWidth);
  EXPECT_EQ(messages[1].Text, "Minimum height: 1 mm !");
  EXPECT_EQ(messages[1].Field, lfHeight);
  // Changes the unit of the message only; the area stays in millimetres, and the limit of 1 mm
  // reads 39.37 mil.
  setup.Info.Units = puInch;
  messages = setup.CheckMinimumSize("Minimum width:", "Minimum height:");
  EXPECT_EQ(messages[0].Text, "Minimum width: 39.37 mil !");
  setup.SetFixBitmapSize(300, 200);
  messages = setup.CheckMinimumSize("Minimum width:", "Minimum height:");
  ASSERT_EQ(messages.size(), 1u) << "a bitmap's height follows its width";
  // The limit itself is allowed: exactly 1 mm gives no message.
  setup.SetDefaults(Area(1, 1, 10, 10, false));
  EXPECT_TRUE(setup.CheckMinimumSize("w", "h").empty());
}

struct RangeRow {
  const char* name;
  // First page, last page and current page, in this order.
  TPrintPageRecord pages;
  // The range chosen last time, zero and zero before the first dialog.
  int from;
  int to;
  bool pageRange;
  int min;
  int max;
  int fromAfter;
  int toAfter;
};
PICROVA_PRINT_ROW_BY_NAME(RangeRow)

class DialogRangeTest : public ::testing::TestWithParam<RangeRow> {};

TEST_P(DialogRangeTest, RangeOfferedByThePrintDialog)
{
  const RangeRow& row = GetParam();
  const TPrintDialogSetup setup = PrintDialogSetupFor(row.pages, row.from, row.to);
  EXPECT_EQ(setup.PageRange, row.pageRange);
  EXPECT_EQ(setup.MinPage, row.min);
  EXPECT_EQ(setup.MaxPage, row.max);
  // Without a page range the from and to values have no meaning and are not compared.
  if (row.pageRange) {
    EXPECT_EQ(setup.FromPage, row.fromAfter);
    EXPECT_EQ(setup.ToPage, row.toAfter);
  }
}

// A kept choice is first trimmed to the document: 2 to 9 of five pages becomes 2 to 5, and 1 to 3
// becomes 2 to 3 when the pages start at 2. A range that is inverted, or lies wholly past the end
// like 6 to 9 of three pages, goes back to all pages.
INSTANTIATE_TEST_SUITE_P(
    PageSetup, DialogRangeTest,
    ::testing::Values(RangeRow{"OnePageHasNoRange", {1, 1, 1}, 0, 0, false, 0, 0, 0, 0},
                      RangeRow{"FirstDialogTakesAllPages", {1, 5, 2}, 0, 0, true, 1, 5, 1, 5},
                      RangeRow{"LastChoiceKept", {1, 5, 2}, 2, 3, true, 1, 5, 2, 3},
                      RangeRow{"ToLoweredToTheLastPage", {1, 5, 2}, 2, 9, true, 1, 5, 2, 5},
                      RangeRow{"FromRaisedToTheFirstPage", {2, 5, 2}, 1, 3, true, 2, 5, 2, 3},
                      RangeRow{"InvertedRangeResets", {1, 5, 2}, 4, 2, true, 1, 5, 1, 5},
                      RangeRow{"BeyondTheEndResets", {1, 3, 2}, 6, 9, true, 1, 3, 1, 3}));

TEST(JobRange, DialogChoicesAndTheHiddenJob)
{
  const TPrintPageRecord pages{1, 7, 4};
  TPrintDialogSetup chosen;
  chosen.Range = TPrintRange::CurrentPage;
  // The current page, 4, becomes a range of one page.
  EXPECT_EQ(JobPageRange(true, chosen, pages), std::make_pair(4, 4));
  chosen.Range = TPrintRange::PageNums;
  chosen.FromPage = 2;
  chosen.ToPage = 3;
  EXPECT_EQ(JobPageRange(true, chosen, pages), std::make_pair(2, 3));
  // False stands for a job without a dialog: it prints every page although a range of 2 to 3 is
  // still set.
  EXPECT_EQ(JobPageRange(false, chosen, pages), std::make_pair(1, 7));
  chosen.Range = TPrintRange::AllPages;
  EXPECT_EQ(JobPageRange(true, chosen, pages), std::make_pair(1, 7));
}

// The fake must swap its sides as a real page would turn, or landscape tests would run on portrait
// sizes.
TEST(FakePrinter, LandscapeTurnsItsGeometry)
{
  TFakePrinterBackend printer;
  printer.SetOrientation(poLandscape);
  const TPrinterGeometry g = printer.Geometry();
  EXPECT_EQ(g.PhysicalWidth, 2970);
  EXPECT_EQ(g.PhysicalHeight, 2100);
  EXPECT_EQ(g.PrintableWidth, 2870);
}

}  // namespace
