/*
 * Draws dot symbols, lines and legend bars into a small in-memory image and checks single pixels
 * and computed sizes. All tests but the one for sizes build a sheet that ties together an image, a
 * canvas, a target of 96 dots per inch and the styles under test. They set a style, draw, and then
 * read pixels back. Reading a pixel releases the canvas first, so a test does all its drawing
 * before its first pixel check.
 */
#include "printing/draw_styles.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <optional>
#include <vector>

namespace {

// These are opaque colours, and QImage::pixel returns opaque values for Format_RGB32, so the
// checks can compare for plain equality.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kInk = qRgb(0, 0, 0);
const QRgb kFill = qRgb(255, 0, 0);

// The members are destroyed in reverse order, so the canvas goes before the image it paints on and
// the styles go before the target they point to.
struct TSheet {
  QImage image{41, 41, QImage::Format_RGB32};
  TCanvas canvas;
  std::optional<TTargetInfo> target;
  TDrawStyles styles;
  TSheet()
  {
    image.fill(Qt::white);
    canvas.Begin(&image);
    target.emplace(tdBitmap, 96, &canvas);
    // Width 0 makes a cosmetic pen, one pixel wide at any scale, so outlines can be checked pixel
    // by pixel.
    canvas.Painter()->setPen(QPen(Qt::black, 0));
    canvas.Painter()->setBrush(QColor(kFill));
    styles.SetSymbolSize(10);  // 10/120 inch at 96 per inch: 8 pixels
    styles.SetTargetInfo(&*target);
  }
  QRgb At(int x, int y)
  {
    canvas.Release();
    return image.pixel(x, y);
  }
};

struct DotRow {
  const char* name;
  TDotStyles style;
  std::vector<QPoint> ink;
  std::vector<QPoint> fill;
  std::vector<QPoint> blank;
};
PICROVA_PRINT_ROW_BY_NAME(DotRow)

class DrawDotTest : public ::testing::TestWithParam<DotRow> {};

// Each symbol drawn at (20, 20) with a dot size of 8.
TEST_P(DrawDotTest, Pixels)
{
  const DotRow& row = GetParam();
  TSheet sheet;
  // The pixel tables assume this reach, so with another size the checks below would mean nothing.
  ASSERT_EQ(sheet.styles.DotSize(), 8);
  sheet.styles.EditGraphStyle().DotStyle = row.style;
  sheet.styles.DrawDot(QPoint(20, 20));
  for (QPoint p : row.ink)
    EXPECT_EQ(sheet.At(p.x(), p.y()), kInk) << "ink at " << p.x() << "," << p.y();
  for (QPoint p : row.fill)
    EXPECT_EQ(sheet.At(p.x(), p.y()), kFill) << "fill at " << p.x() << "," << p.y();
  for (QPoint p : row.blank)
    EXPECT_EQ(sheet.At(p.x(), p.y()), kWhite) << "blank at " << p.x() << "," << p.y();
}

// With a reach of 8 around (20, 20) the symbols span 12 to 28, so 11 and 29 lie just outside the
// square. The circle rows leave their outline unchecked. A half circle is told by a filled pixel 4
// from the centre on its round side and a blank one 5 away on its flat side.
INSTANTIATE_TEST_SUITE_P(
    Symbols, DrawDotTest,
    ::testing::Values(
        DotRow{"None", dsNone, {}, {}, {{20, 20}, {12, 12}}},
        DotRow{"Simple", dsSimple, {{20, 20}}, {}, {{21, 20}, {19, 20}, {20, 21}}},
        DotRow{"Square", dsSquare, {{12, 12}, {28, 28}, {28, 12}}, {{20, 20}, {13, 27}},
               {{11, 20}, {29, 20}, {20, 29}}},
        DotRow{"Diamond", dsVSquare, {{20, 12}, {28, 20}, {20, 28}, {12, 20}}, {{20, 20}},
               {{13, 13}, {27, 27}}},
        DotRow{"TriangleDown", dsTriDown, {{12, 12}, {28, 12}, {20, 28}}, {{20, 15}},
               {{13, 26}, {27, 26}}},
        DotRow{"TriangleUp", dsTriUp, {{20, 12}, {12, 28}, {27, 28}}, {{20, 25}},
               {{13, 14}, {27, 14}}},
        DotRow{"TriangleLeft", dsTriLeft, {{12, 20}, {28, 12}, {28, 27}}, {{25, 20}},
               {{14, 13}, {14, 27}}},
        DotRow{"TriangleRight", dsTriRight, {{28, 20}, {12, 12}, {12, 28}}, {{15, 20}},
               {{26, 13}, {26, 27}}},
        DotRow{"Circle", dsCircle, {}, {{20, 20}, {20, 14}, {14, 20}}, {{12, 12}, {28, 28}}},
        DotRow{"CircleUpIsFlatBelow", dsCircleUp, {}, {{20, 16}}, {{20, 25}, {12, 12}}},
        DotRow{"CircleDownIsFlatAbove", dsCircleDown, {}, {{20, 24}}, {{20, 15}}},
        DotRow{"CircleLeftIsFlatRight", dsCircleLeft, {}, {{16, 20}}, {{25, 20}}},
        DotRow{"CircleRightIsFlatLeft", dsCircleRight, {}, {{24, 20}}, {{15, 20}}}));

TEST(DrawStyles, SizesFollowTheTarget)
{
  TDrawStyles styles;
  EXPECT_EQ(styles.SymbolSize(), 3);
  QImage image(4, 4, QImage::Format_RGB32);
  TCanvas canvas;
  canvas.Begin(&image);
  TTargetInfo screen(tdBitmap, 96, &canvas);
  styles.SetTargetInfo(&screen);
  EXPECT_EQ(styles.DotSize(), 2);  // 3/120 x 96 = 2.4
  EXPECT_EQ(styles.SmallDotSize(), 1);
  EXPECT_EQ(styles.ChordSpan(), 4);
  TTargetInfo printer(tdBitmap, 600, &canvas);
  styles.SetTargetInfo(&printer);
  // 3/120 x 600 = 15; the small size fits half of that, 7.5, cut to 7.
  EXPECT_EQ(styles.DotSize(), 15);
  EXPECT_EQ(styles.SmallDotSize(), 7);
}

TEST(DrawStyles, LinesFollowTheirStyle)
{
  TSheet sheet;
  sheet.styles.LineStyle = TLineDrawStyle::ldLineStart;
  sheet.styles.DrawLine(QPoint(5, 5));
  sheet.styles.LineStyle = TLineDrawStyle::ldLineUpHoriz;
  sheet.styles.DrawLine(QPoint(30, 30));
  EXPECT_EQ(sheet.At(5, 20), kInk) << "up first";
  EXPECT_EQ(sheet.At(20, 30), kInk) << "then across";
  // This corner would be ink if the line went across before it changed height.
  EXPECT_EQ(sheet.At(20, 5), kWhite);
}

TEST(DrawStyles, LegendBarsShowTheirProfile)
{
  TSheet sheet;
  sheet.styles.EditGraphStyle().BarStyle = TBarStyles::bsBars;
  // Line 32 long centred at (20, 20), profile 2/3 of 30 = 20 high on a base
  // line at y 30; the second step is full height, the fourth 0.3.
  sheet.styles.DrawLegendLineMark(QPoint(20, 20), 32, true, 30);
  EXPECT_EQ(sheet.At(16, 12), kFill) << "second step, near its top";
  // 0.3 of 20 is 6, so this step covers y 24 to 30: 12 lies above it and 27 inside.
  EXPECT_EQ(sheet.At(32, 12), kWhite) << "fourth step is low";
  EXPECT_EQ(sheet.At(32, 27), kFill);
}

TEST(DrawStyles, SymbolMaskIsTheSymbolInBlackOnWhite)
{
  TSheet sheet;
  sheet.styles.EditGraphStyle().DotStyle = dsSquare;
  sheet.styles.EditGraphStyle().Symbol()->Color[bcWhite].ColFill = color::RGB(0, 255, 0);
  QImage symbol;
  QImage mask;
  QPoint offset;
  sheet.styles.BuildSymbolMask(symbol, &mask, offset);
  // 8 pixels to each side of the centre pixel give 2 x 8 + 1 = 17, with the centre at (8, 8).
  EXPECT_EQ(symbol.size(), QSize(17, 17));
  EXPECT_EQ(offset, QPoint(8, 8));
  EXPECT_EQ(symbol.pixel(8, 8), qRgb(0, 255, 0));
  EXPECT_EQ(mask.pixel(8, 8), qRgb(0, 0, 0));
  EXPECT_EQ(mask.pixel(0, 0), qRgb(0, 0, 0)) << "the square reaches the corner";
}

}  // namespace
