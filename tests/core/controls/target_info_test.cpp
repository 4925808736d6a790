/*
 * Tests the target info, which ties a canvas to the kind of output it draws for and converts
 * sizes, fonts and frames to that output's resolution. The drawing tests paint through a TCanvas
 * into a small QImage and compare pixels, releasing the canvas first so that painting has ended
 * before the image is read. The pen width and millimetre conversions need no canvas and run on
 * rows of values.
 */
#include "core/controls/target_info.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

QImage Page(int w, int h, int dpi, QImage::Format format = QImage::Format_RGB32)
{
  QImage image(w, h, format);
  // A mono image is filled by pixel value, where 1 is white in its default colour table; filling
  // it with Qt::white would set the bits to 0.
  if (format == QImage::Format_Mono)
    image.fill(1);
  else
    image.fill(Qt::white);
  // An inch is 0.0254 metres, and adding 0.5 before the cut rounds to the nearest whole: 96 gives
  // 3779.53 and so 3780 dots per metre.
  const int dpm = static_cast<int>(dpi / 0.0254 + 0.5);
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  return image;
}

TEST(TargetInfo, CreateTakesResolutionAndColoursByKind)
{
  QImage colourPage = Page(10, 10, 600);
  QImage monoPage = Page(10, 10, 300, QImage::Format_Mono);
  TCanvas colour;
  TCanvas mono;
  ASSERT_TRUE(colour.Begin(&colourPage));
  ASSERT_TRUE(mono.Begin(&monoPage));

  const TTargetInfo printer(tdPrinter, 72, &colour);
  EXPECT_EQ(printer.PixelsPerInch, 600) << "the printer's own resolution";
  EXPECT_FALSE(printer.IsMonochrome);
  const TTargetInfo monoPrinter(tdPrinter, 72, &mono);
  EXPECT_EQ(monoPrinter.PixelsPerInch, 300);
  EXPECT_TRUE(monoPrinter.IsMonochrome) << "exactly two colours";

  // Preview and bitmap targets take the resolution as passed, not the 600 of the canvas. Here the
  // kind decides about monochrome: the same colour canvas gives false for a preview and true for a
  // bitmap.
  const TTargetInfo preview(tdPreview, 1200, &colour);
  EXPECT_EQ(preview.PixelsPerInch, 1200);
  EXPECT_FALSE(preview.IsMonochrome);
  const TTargetInfo bitmap(tdBitmap, 150, &colour);
  EXPECT_EQ(bitmap.PixelsPerInch, 150);
  EXPECT_TRUE(bitmap.IsMonochrome);

  // A screen target works without a canvas and takes the screen's resolution in place of the 600
  // passed.
  const TTargetInfo screen(tdScreen, 600, nullptr);
  EXPECT_EQ(screen.PixelsPerInch, ScreenPixelsPerInch());
  EXPECT_FALSE(screen.IsMonochrome);
  EXPECT_EQ(screen.BkgndColor, bcBlack) << "the program default";
  // The background is read when a target is created, so the shared default is changed for this one
  // construction and put back at once; lightScreen must still hold white afterwards.
  DisplayDefaults().BkgndColor = bcWhite;
  const TTargetInfo lightScreen(tdScreen, 0, nullptr);
  DisplayDefaults().BkgndColor = bcBlack;
  EXPECT_EQ(lightScreen.BkgndColor, bcWhite);

  EXPECT_EQ(screen.TextWidth, 10);
  EXPECT_EQ(screen.TextHeight, 0) << "not measured yet";
  EXPECT_EQ(screen.MinPrintPage, 1);
  EXPECT_EQ(screen.MaxPrintPage, 1);
  EXPECT_FALSE(screen.UseViewport);
  // For positive whole extents a product of 1 means that each of the four is 1.
  EXPECT_EQ(screen.WindowExtX * screen.WindowExtY * screen.ViewportExtX * screen.ViewportExtY, 1);
}

TEST(TargetInfo, PdfPrinterResolution)
{
  QTemporaryDir dir;
  QPdfWriter pdf(dir.filePath("out.pdf"));
  pdf.setResolution(1200);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&pdf));
  // The target must read the 1200 set on the writer through the canvas and ignore the 96.
  const TTargetInfo printer(tdPrinter, 96, &canvas);
  EXPECT_EQ(printer.PixelsPerInch, 1200);
  EXPECT_FALSE(printer.IsMonochrome);
}

// A pen width in 300ths of an inch and the pixels expected for it at the given resolution.
struct PenRow {
  const char* name;
  int ppi;
  int inch300;
  int pixels;
};
PICROVA_PRINT_ROW_BY_NAME(PenRow)

class PenWidthTest : public ::testing::TestWithParam<PenRow> {};

TEST_P(PenWidthTest, Converts)
{
  const PenRow& row = GetParam();
  TTargetInfo target(tdPreview, row.ppi, nullptr);
  EXPECT_EQ(target.PenWidth300(row.inch300), row.pixels);
}

// The rows follow width * ppi / 300, rounded half to even and then raised to at least 1. At 450 a
// width of 1 gives 1.5 and so 2; at 750 it gives 2.5 and again 2; at 150 it gives 0.5, which
// rounds to 0 and becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, PenWidthTest,
    ::testing::Values(PenRow{"screen_three", 96, 3, 1}, PenRow{"printer_three", 600, 3, 6},
                      PenRow{"screen_one_rounds_to_zero_becomes_one", 96, 1, 1},
                      PenRow{"screen_two", 96, 2, 1}, PenRow{"three_hundred_dpi_is_one_to_one", 300, 2, 2},
                      PenRow{"one_and_a_half_rounds_to_even", 450, 1, 2},
                      PenRow{"two_and_a_half_rounds_to_even", 750, 1, 2},
                      PenRow{"a_half_rounds_to_zero_then_one", 150, 1, 1},
                      PenRow{"zero_is_one", 600, 0, 1}, PenRow{"negative_is_one", 600, -4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct MMRow {
  const char* name;
  int ppi;
  float mm;
  int pixels;
};
PICROVA_PRINT_ROW_BY_NAME(MMRow)

class MMtoPixTest : public ::testing::TestWithParam<MMRow> {};

TEST_P(MMtoPixTest, Converts)
{
  const MMRow& row = GetParam();
  TTargetInfo target(tdPreview, row.ppi, nullptr);
  EXPECT_EQ(target.MMtoPix(row.mm), row.pixels);
}

// Millimetres * ppi / 25.4, rounded to the nearest pixel: 10 mm at 600 is 236.2 and so 236. Unlike
// the pen width this has no lower limit: 0 stays 0 and a negative length stays negative.
INSTANTIATE_TEST_SUITE_P(
    Rows, MMtoPixTest,
    ::testing::Values(MMRow{"one_inch", 96, 25.4f, 96}, MMRow{"ten_mm_at_600", 600, 10, 236},
                      MMRow{"one_mm_at_300", 300, 1, 12}, MMRow{"exact", 254, 0.5f, 5},
                      MMRow{"zero", 96, 0, 0}, MMRow{"negative", 600, -10, -236},
                      MMRow{"a4_width_at_1200", 1200, 210, 9921}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TargetInfo, AdaptFontSizesForTheTargetResolutionOnce)
{
  QImage page = Page(50, 50, 96);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  // The page has 96 pixels per inch but the target 300, and the font must follow the target: 10 /
  // 72 * 300 is 41.67, so 42. In the same way 20 pt gives 83.33, so 83.
  TTargetInfo target(tdBitmap, 300, &canvas);
  QFont font("DejaVu Sans");
  font.setPointSize(10);
  target.AdaptFont(font);
  EXPECT_EQ(canvas.Font().pixelSize(), 42) << "10 pt at 300 pixels per inch";
  EXPECT_EQ(canvas.Font().family(), "DejaVu Sans");
  // The target keeps the address of the caller's font. The address alone does not decide whether
  // to adapt again, since the change to 20 pt in the same object further down must be noticed.
  EXPECT_EQ(target.Font, &font);
  EXPECT_GT(target.TextHeight, 40);
  EXPECT_DOUBLE_EQ(target.TextWidth, target.TextMetrics->AverageCharWidth());

  // The same font again: nothing happens, even to a canvas font changed meanwhile.
  QFont other = canvas.Font();
  // Size 5 is a marker: if AdaptFont set the canvas font again, it would go back to 42.
  other.setPixelSize(5);
  canvas.SetFont(other);
  target.AdaptFont(font);
  EXPECT_EQ(canvas.Font().pixelSize(), 5);
  // Once forgotten, or changed, it is adapted again.
  target.ForgetFont();
  target.AdaptFont(font);
  EXPECT_EQ(canvas.Font().pixelSize(), 42);
  font.setPointSize(20);
  target.AdaptFont(font);
  EXPECT_EQ(canvas.Font().pixelSize(), 83);

  TTargetInfo noCanvas(tdBitmap, 300, nullptr);
  // Without a canvas nothing is measured and the font is not remembered.
  noCanvas.AdaptFont(font);
  EXPECT_EQ(noCanvas.TextHeight, 0);
  EXPECT_EQ(noCanvas.Font, nullptr);
}

TEST(TargetInfo, CourierBecomesTheFixedFontOffTheScreen)
{
  QImage page = Page(50, 50, 96);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  QFont courier("COURIER");
  courier.setPointSize(9);
  TTargetInfo printer(tdPrinter, 0, &canvas);
  // A printer target swaps this family for the fixed font, while the screen target below passes
  // the name through unchanged.
  printer.AdaptFont(courier);
  EXPECT_EQ(canvas.Font().family(), GetMonoFontName(true));
  TTargetInfo screen(tdScreen, 0, &canvas);
  screen.AdaptFont(courier);
  EXPECT_EQ(canvas.Font().family(), "COURIER");
}

TEST(TargetInfo, IsotropicViewportKeepsTheAspectCentred)
{
  QImage page = Page(200, 100, 96);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  TTargetInfo preview(tdPreview, 600, &canvas);
  // The smaller of 200 / 1000 and 100 / 1000 is the scale on both axes, 0.1. The window then takes
  // 100 of the 200 pixels across and is moved right by (200 - 100) / 2 = 50.
  preview.SetWindowViewPort(1000, 1000, 200, 100);
  EXPECT_TRUE(preview.UseViewport);
  const QTransform map = canvas.Painter()->combinedTransform();
  EXPECT_EQ(map.map(QPointF(0, 0)), QPointF(50, 0));
  EXPECT_EQ(map.map(QPointF(1000, 1000)), QPointF(150, 100));
  canvas.Painter()->fillRect(QRect(0, 0, 1000, 1000), Qt::black);
  canvas.Release();
  // Columns 49 and 150 are the first outside the mapped square, 50 and 149 the outermost inside
  // it, so these pixels pin its exact edges.
  EXPECT_EQ(page.pixel(49, 50), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(50, 50), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(149, 99), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(150, 50), qRgb(255, 255, 255));

  // A zero extent would divide by zero: no mapping then.
  QImage other = Page(20, 20, 96);
  ASSERT_TRUE(canvas.Begin(&other));
  preview.SetWindowViewPort(0, 10, 20, 20);
  EXPECT_TRUE(canvas.Painter()->combinedTransform().isIdentity());
  canvas.Release();
}

// ---- frames

enum class Side { TL, BR, Black, None };

struct FrameRow {
  const char* name;
  TTargetDisplay display;
  TBorderStyle style;
  Side topLeft;
  Side bottomRight;
};
PICROVA_PRINT_ROW_BY_NAME(FrameRow)

class Paint3DRectTest : public ::testing::TestWithParam<FrameRow> {};

// TL is the colour of the top and left edges in a 3D style, highlight when raised and shadow when
// lowered, and BR is the other of the two. None gives the white of the page. The 0xFF000000 makes
// the colour opaque, as QImage::pixel returns it for an RGB32 image.
QRgb SideColor(Side side, bool raisedTopLeft)
{
  switch (side) {
  case Side::TL:
    return 0xFF000000u | (raisedTopLeft ? color::ToQRgb(ButtonHighlightColor())
                                        : color::ToQRgb(ButtonShadowColor()));
  case Side::BR:
    return 0xFF000000u | (raisedTopLeft ? color::ToQRgb(ButtonShadowColor())
                                        : color::ToQRgb(ButtonHighlightColor()));
  case Side::Black:
    return qRgb(0, 0, 0);
  case Side::None:
    break;
  }
  return qRgb(255, 255, 255);
}

TEST_P(Paint3DRectTest, EdgesInsideTheRectangle)
{
  const FrameRow& row = GetParam();
  // 300 pixels per inch: the pen of 2/300 inch is 2 pixels wide.
  QImage page = Page(20, 20, 300);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  TTargetInfo target(row.display, 300, &canvas);
  // A screen target has taken the screen's resolution at creation, so it is overwritten to get the
  // 2 pixel pen in the screen rows too.
  if (row.display == tdScreen)
    target.PixelsPerInch = 300;
  target.Paint3DRect(row.style, QRect(2, 2, 16, 12));  // x 2..17, y 2..13
  canvas.Release();
  const bool raised = row.style == TBorderStyle::bsRaised;
  const QRgb tl = SideColor(row.topLeft, raised);
  const QRgb br = SideColor(row.bottomRight, raised);
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      QRgb want = white;
      const bool inside = x >= 2 && x < 18 && y >= 2 && y < 14;
      if (inside) {
        // Tested first because the two bands overlap at corners: (16, 2) belongs to the top edge
        // and the right edge and must show the right one's colour.
        if (x >= 16 || y >= 12)
          want = br;  // right and bottom are drawn last
        else if (x < 4 || y < 4)
          want = tl;
      }
      ASSERT_EQ(page.pixel(x, y), want) << x << "," << y;
    }
}

// Raised edges keep two tones on screen and bitmap but turn black on printer and preview.
// bsPrintOnly draws on bitmap and printer and leaves the screen untouched.
INSTANTIATE_TEST_SUITE_P(
    Rows, Paint3DRectTest,
    ::testing::Values(
        FrameRow{"screen_none", tdScreen, TBorderStyle::bsNone, Side::None, Side::None},
        FrameRow{"screen_raised", tdScreen, TBorderStyle::bsRaised, Side::TL, Side::BR},
        FrameRow{"screen_lowered", tdScreen, TBorderStyle::bsLowered, Side::TL, Side::BR},
        FrameRow{"screen_single", tdScreen, TBorderStyle::bsSingle, Side::Black, Side::Black},
        FrameRow{"screen_print_only_draws_nothing", tdScreen, TBorderStyle::bsPrintOnly,
                 Side::None, Side::None},
        FrameRow{"bitmap_raised", tdBitmap, TBorderStyle::bsRaised, Side::TL, Side::BR},
        FrameRow{"bitmap_print_only", tdBitmap, TBorderStyle::bsPrintOnly, Side::Black,
                 Side::Black},
        FrameRow{"printer_raised_is_black", tdPrinter, TBorderStyle::bsRaised, Side::Black,
                 Side::Black},
        FrameRow{"printer_lowered_is_black", tdPrinter, TBorderStyle::bsLowered, Side::Black,
                 Side::Black},
        FrameRow{"printer_print_only", tdPrinter, TBorderStyle::bsPrintOnly, Side::Black,
                 Side::Black},
        FrameRow{"preview_raised_is_black", tdPreview, TBorderStyle::bsRaised, Side::Black,
                 Side::Black},
        FrameRow{"printer_none", tdPrinter, TBorderStyle::bsNone, Side::None, Side::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TargetInfo, ScreenFrameIsOnePixelAtScreenResolution)
{
  QImage page = Page(10, 10, 96);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  // At the page's 96 pixels per inch the pen of 2/300 inch is 0.64 pixel, which rounds to 1.
  TTargetInfo target(tdPrinter, 0, &canvas);
  ASSERT_EQ(target.PixelsPerInch, 96);
  target.Paint3DRect(TBorderStyle::bsSingle, QRect(1, 1, 8, 8));
  canvas.Release();
  EXPECT_EQ(page.pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(1, 8), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(8, 8), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(8, 1), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(2, 2), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(9, 9), qRgb(255, 255, 255));
}

TEST(TargetInfo, PaintRectOutlinesWithAClearBrush)
{
  QImage page = Page(14, 14, 300);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  // If PaintRect filled with this brush, the inside would turn black instead of staying white.
  canvas.Painter()->setBrush(Qt::black);
  TTargetInfo target(tdPreview, 300, &canvas);
  target.PaintRect(color::RGB(255, 0, 0), QRect(2, 2, 10, 10));
  canvas.Release();
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x) {
      const bool inside = x >= 2 && x < 12 && y >= 2 && y < 12;
      // The 2 pixel outline lies wholly inside the rectangle: columns 2 and 3 on the left, 10 and
      // 11 on the right.
      const bool edge = inside && (x < 4 || x >= 10 || y < 4 || y >= 10);
      ASSERT_EQ(page.pixel(x, y), edge ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
    }
}

TEST(TargetInfo, DiagFrameIsTwoNestedOnePixelFrames)
{
  QImage page = Page(10, 10, 96);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  TTargetInfo target(tdScreen, 0, &canvas);
  target.PaintDiagFrame(QRect(1, 1, 8, 8));  // x 1..8
  canvas.Release();
  const QRgb shadow = 0xFF000000u | color::ToQRgb(ButtonShadowColor());
  const QRgb light = 0xFF000000u | color::ToQRgb(ButtonHighlightColor());
  const QRgb face = 0xFF000000u | color::ToQRgb(ButtonFaceColor());
  // The outer frame, at 1 and 8, has shadow at top and left and highlight at bottom and right; the
  // inner one, at 2 and 7, pairs shadow with the button face. The probes sit at 4, away from the
  // corners where edges meet.
  EXPECT_EQ(page.pixel(1, 4), shadow);
  EXPECT_EQ(page.pixel(4, 1), shadow);
  EXPECT_EQ(page.pixel(8, 4), light);
  EXPECT_EQ(page.pixel(4, 8), light);
  EXPECT_EQ(page.pixel(2, 4), shadow);
  EXPECT_EQ(page.pixel(4, 2), shadow);
  EXPECT_EQ(page.pixel(7, 4), face);
  EXPECT_EQ(page.pixel(4, 7), face);
  EXPECT_EQ(page.pixel(4, 4), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255));
}

}  // namespace
