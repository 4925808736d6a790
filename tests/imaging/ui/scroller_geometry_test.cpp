/*
 * Checks the arithmetic of the image scroller with plain numbers and no window. The tables follow
 * the path from an image to the screen: pixel size to display size, display size to scale, scale
 * to scroll ranges and bars, and these to the rectangles that are painted. The last parts place
 * the information line and choose the message font. Most checks are tables whose row names become
 * the test names, so a new case usually needs only a new row.
 */
#include "imaging/ui/scroller_geometry.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace scroller;

namespace {

// Row names become part of the test name, so within a table they must be unique and made of
// letters, digits and underscores.
std::string RowName(const char* name)
{
  return name;
}

// ---- display size

struct DisplayRow {
  const char* name;
  QSize pixels;
  // Pixels per metre across; zero or less means unknown.
  int xppm;
  int yppm;
  QSize display;
};
PICROVA_PRINT_ROW_BY_NAME(DisplayRow)

class ScrollerDisplaySize : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(ScrollerDisplaySize, CorrectsForNonSquarePixels)
{
  const DisplayRow& row = GetParam();
  EXPECT_EQ(DisplaySize(row.pixels, row.xppm, row.yppm), row.display);
}

// The axis with more pixels per metre is the unit and the other is stretched by the ratio: 100
// pixels at 1000 against 2000 become 200. If either resolution is unknown, the size stays as it
// is. Halves go to the even number: 3 * 1.5 = 4.5 gives 4, and 5 * 1.5 = 7.5 gives 8.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollerDisplaySize,
    ::testing::Values(
        DisplayRow{"square", {640, 480}, 3780, 3780, {640, 480}},
        // Fewer pixels per metre across: each pixel is wider than high.
        DisplayRow{"wide_pixels", {100, 100}, 1000, 2000, {200, 100}},
        DisplayRow{"tall_pixels", {100, 100}, 2000, 1000, {100, 200}},
        DisplayRow{"no_resolution", {100, 50}, 0, 0, {100, 50}},
        DisplayRow{"one_resolution_missing", {100, 50}, 0, 2000, {100, 50}},
        DisplayRow{"negative_resolution", {100, 50}, -5, 2000, {100, 50}},
        DisplayRow{"rounds_halves_to_even", {3, 3}, 3000, 2000, {3, 4}},
        DisplayRow{"rounds_half_up_to_even", {5, 3}, 2000, 3000, {8, 3}},
        DisplayRow{"empty", {0, 0}, 1000, 2000, {0, 0}}),
    [](const auto& info) { return RowName(info.param.name); });

TEST(ScrollerPixelAspect, FinerResolutionIsTheUnit)
{
  // 2000 / 1000 = 2 across, while the finer vertical axis stays at 1.
  const TPixelAspect a = PixelAspect(1000, 2000);
  EXPECT_DOUBLE_EQ(a.Fx, 2.0);
  EXPECT_DOUBLE_EQ(a.Fy, 1.0);
  EXPECT_FALSE(a.Square());
  EXPECT_TRUE(PixelAspect(0, 2000).Square());
  EXPECT_TRUE(PixelAspect(3780, 3780).Square());
}

// ---- fit scale

struct FitRow {
  const char* name;
  QSize display;
  QSize client;
  // Caps the scale at 1, so a small image is not enlarged.
  bool shrinkOnly;
  double scale;
};
PICROVA_PRINT_ROW_BY_NAME(FitRow)

class ScrollerFitScale : public ::testing::TestWithParam<FitRow> {};

TEST_P(ScrollerFitScale, FitsTheWholeImage)
{
  const FitRow& row = GetParam();
  EXPECT_DOUBLE_EQ(FitScale(row.display, row.client, row.shrinkOnly), row.scale);
}

// The smaller of the width and height ratios wins, or part of the image would be cut off. For 300
// x 4000 in 800 x 600 that is 600 / 4000 = 0.15. At 800 x 601 in 400 x 300 one extra pixel is
// enough to let the height decide. An empty image or client gives 0 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollerFitScale,
    ::testing::Values(FitRow{"camera_in_800x600", {4000, 3000}, {800, 600}, false, 0.2},
                      FitRow{"camera_shrink_only", {4000, 3000}, {800, 600}, true, 0.2},
                      FitRow{"small_is_enlarged", {400, 300}, {800, 600}, false, 2.0},
                      FitRow{"small_shrink_only_stays", {400, 300}, {800, 600}, true, 1.0},
                      FitRow{"tall_by_height", {300, 4000}, {800, 600}, false, 0.15},
                      FitRow{"wide_by_width", {1600, 300}, {800, 600}, false, 0.5},
                      FitRow{"exact_height_by_width", {800, 600}, {400, 300}, false, 0.5},
                      FitRow{"one_pixel_higher_by_height", {800, 601}, {400, 300}, false,
                             300.0 / 601},
                      FitRow{"non_square_display", {200, 100}, {800, 600}, false, 4.0},
                      FitRow{"no_image", {0, 0}, {800, 600}, false, 0.0},
                      FitRow{"no_client", {400, 300}, {0, 0}, false, 0.0}),
    [](const auto& info) { return RowName(info.param.name); });

// ---- scroll bars

struct BarsRow {
  const char* name;
  QSize content;
  bool horizontal;
  bool vertical;
  // What remains of the frame for the image once the bars have taken their space.
  QSize client;
};
PICROVA_PRINT_ROW_BY_NAME(BarsRow)

class ScrollerBars : public ::testing::TestWithParam<BarsRow> {};

TEST_P(ScrollerBars, BarsAndClientForAContent)
{
  const BarsRow& row = GetParam();
  // The vertical bar takes 16 from the width and the horizontal one 14 from the height. The two
  // differ so that mixing them up changes a result.
  const TScrollFrame frame{{800, 600}, 16, 14};
  const TScrollBars bars = ScrollBarsFor(frame, row.content);
  EXPECT_EQ(bars.Horizontal, row.horizontal);
  EXPECT_EQ(bars.Vertical, row.vertical);
  EXPECT_EQ(bars.Client, row.client);
}

// One bar can bring the other. A content of 801 x 600 needs the horizontal bar, which leaves 586
// in height, so the 600 no longer fit and the vertical bar follows. A content that exactly fills
// the remaining space, such as 900 x 586, does not bring the second bar.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollerBars,
    ::testing::Values(BarsRow{"nothing", {0, 0}, false, false, {800, 600}},
                      BarsRow{"exactly_the_client", {800, 600}, false, false, {800, 600}},
                      BarsRow{"wider_brings_both", {801, 600}, true, true, {784, 586}},
                      BarsRow{"wider_only", {900, 586}, true, false, {800, 586}},
                      BarsRow{"taller_brings_both", {790, 700}, true, true, {784, 586}},
                      BarsRow{"taller_only", {784, 700}, false, true, {784, 600}},
                      BarsRow{"both", {4000, 3000}, true, true, {784, 586}}),
    [](const auto& info) { return RowName(info.param.name); });

// ---- applying a scale

struct ScaleRow {
  const char* name;
  QSize display;
  // 0 stands for fitting the image to the window, where there are no scroll ranges.
  double scale;
  // Range and position before the change. An empty axis means that nothing could be scrolled.
  TScrollAxis oldX, oldY;
  // The visible area before the change, needed to find the point that was in its middle.
  QSize oldClient;
  TScrollAxis x, y;
  QSize client;
  // True in the rows where the new content needs scroll bars, false where the client is the whole
  // frame.
  bool lock;
};
PICROVA_PRINT_ROW_BY_NAME(ScaleRow)

class ScrollerApplyScale : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(ScrollerApplyScale, RangesAndPositions)
{
  const ScaleRow& row = GetParam();
  // Both bars are 16 thick here, so a client with both is 784 x 584.
  const TScrollFrame frame{{800, 600}, 16, 16};
  const TScaleChange change =
      ApplyScale(row.display, row.scale, row.oldX, row.oldY, row.oldClient, frame);
  EXPECT_EQ(change.X.Range, row.x.Range);
  EXPECT_EQ(change.Y.Range, row.y.Range);
  EXPECT_EQ(change.X.Position, row.x.Position);
  EXPECT_EQ(change.Y.Position, row.y.Position);
  EXPECT_EQ(change.Client, row.client);
  EXPECT_EQ(change.LockRedraw, row.lock);
}

// The centre is the old position plus half of the old visible part, and its share of the old range
// is kept. For half_visible_by_range the halves are 400 and 150: (100 + 400) / 1000 is the middle,
// 2000 of 4000, and taking off the same 400 gives 1600; vertically 600 - 150 = 450. Without an old
// range, as in old_position_clamped, the position is only limited: 900 becomes 700 - 584 = 116,
// not half of it.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollerApplyScale,
    ::testing::Values(
        // From fit there were no ranges: the view starts at the top left.
        ScaleRow{"fit_to_one", {4000, 3000}, 1, {}, {}, {800, 600}, {4000, 0}, {3000, 0},
                 {784, 584}, true},
        // 1392/4000 and 792/3000 stay in the middle: 2784/8000, 1584/6000.
        ScaleRow{"zoom_in_keeps_centre", {4000, 3000}, 2, {4000, 1000}, {3000, 500},
                 {784, 584}, {8000, 2392}, {6000, 1292}, {784, 584}, true},
        ScaleRow{"zoom_out_keeps_centre", {4000, 3000}, 0.5, {4000, 1000}, {3000, 500},
                 {784, 584}, {2000, 304}, {1500, 104}, {784, 584}, true},
        // From the bottom-right corner the kept centre lies past the largest
        // position (216 and 166): the image is centred at half of it.
        ScaleRow{"past_largest_centres", {4000, 3000}, 0.25, {4000, 3216}, {3000, 2416},
                 {784, 584}, {1000, 108}, {750, 83}, {784, 584}, true},
        ScaleRow{"smaller_than_client", {4000, 3000}, 0.1, {4000, 3216}, {3000, 2416},
                 {784, 584}, {400, 0}, {300, 0}, {800, 600}, false},
        // Half the visible part: the range where it is smaller than the client.
        ScaleRow{"half_visible_by_range", {4000, 1200}, 1, {1000, 100}, {300, 0}, {800, 584},
                 {4000, 1600}, {1200, 450}, {784, 584}, true},
        ScaleRow{"to_fit_drops_ranges", {4000, 3000}, 0, {4000, 1000}, {3000, 500}, {784, 584},
                 {0, 0}, {0, 0}, {800, 600}, false},
        ScaleRow{"non_square_pixels", {200, 100}, 1, {}, {}, {800, 600}, {200, 0}, {100, 0},
                 {800, 600}, false},
        ScaleRow{"old_position_clamped", {1000, 700}, 1, {}, {0, 900}, {800, 600}, {1000, 0},
                 {700, 116}, {784, 584}, true},
        ScaleRow{"no_image", {0, 0}, 1, {4000, 1000}, {3000, 500}, {784, 584}, {0, 0}, {0, 0},
                 {800, 600}, false}),
    [](const auto& info) { return RowName(info.param.name); });

// The position ends at range minus client, here 4000 - 784 = 3216. A range smaller than the client
// leaves no room to scroll, so the result is 0 and not a negative number.
TEST(ScrollerScrolledPosition, StaysInsideTheRange)
{
  EXPECT_EQ(ScrolledPosition(100, -25, 4000, 784), 75);
  EXPECT_EQ(ScrolledPosition(10, -25, 4000, 784), 0);
  EXPECT_EQ(ScrolledPosition(3200, 25, 4000, 784), 3216);
  EXPECT_EQ(ScrolledPosition(0, 25, 500, 784), 0);
}

// ---- paint rectangles

struct PaintRow {
  const char* name;
  QSize pixels;
  int xppm, yppm;
  double scale;
  // In scaled display pixels, not in pixels of the image.
  QPoint scroll;
  QSize client;
  // The part of the image to draw, in image pixels. It can be fractional, unlike the target in
  // whole client pixels.
  QRectF source;
  QRect target;
};
PICROVA_PRINT_ROW_BY_NAME(PaintRow)

class ScrollerPaintRects : public ::testing::TestWithParam<PaintRow> {};

TEST_P(ScrollerPaintRects, SourceAndTarget)
{
  const PaintRow& row = GetParam();
  const TPaintRects rects =
      PaintRects(row.pixels, PixelAspect(row.xppm, row.yppm), row.scale, row.scroll, row.client);
  EXPECT_EQ(rects.Target, row.target);
  // Compared with a tolerance, because source values such as 100 / 1.5 have no exact binary form.
  EXPECT_NEAR(rects.Source.x(), row.source.x(), 1e-9);
  EXPECT_NEAR(rects.Source.y(), row.source.y(), 1e-9);
  EXPECT_NEAR(rects.Source.width(), row.source.width(), 1e-9);
  EXPECT_NEAR(rects.Source.height(), row.source.height(), 1e-9);
}

// Source coordinates are the scroll position and client divided by scale and pixel aspect. In
// non_square_scrolled the aspect is 2 across, so 600 becomes 300 and 784 becomes 392, while the
// vertical values stay. An axis that does not fill the client is centred: the 150 high target in
// fit_wide_centred_vertically starts at (600 - 150) / 2 = 225. Without a scale or an image both
// rectangles are empty.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollerPaintRects,
    ::testing::Values(
        PaintRow{"fit", {4000, 3000}, 0, 0, 0.2, {}, {800, 600}, {0, 0, 4000, 3000}, {0, 0, 800, 600}},
        PaintRow{"fit_wide_centred_vertically", {1600, 300}, 0, 0, 0.5, {}, {800, 600},
                 {0, 0, 1600, 300}, {0, 225, 800, 150}},
        PaintRow{"small_centred", {400, 300}, 0, 0, 1, {}, {800, 600}, {0, 0, 400, 300},
                 {200, 150, 400, 300}},
        PaintRow{"top_left_edge", {4000, 3000}, 0, 0, 1, {0, 0}, {784, 584}, {0, 0, 784, 584},
                 {0, 0, 784, 584}},
        PaintRow{"bottom_right_edge", {4000, 3000}, 0, 0, 1, {3216, 2416}, {784, 584},
                 {3216, 2416, 784, 584}, {0, 0, 784, 584}},
        PaintRow{"bottom_right_edge_zoomed", {4000, 3000}, 0, 0, 2, {7216, 5416}, {784, 584},
                 {3608, 2708, 392, 292}, {0, 0, 784, 584}},
        PaintRow{"non_square_fit", {100, 100}, 1000, 2000, 1, {}, {800, 600}, {0, 0, 100, 100},
                 {300, 250, 200, 100}},
        PaintRow{"non_square_scrolled", {1000, 1000}, 1000, 2000, 1, {600, 100}, {784, 584},
                 {300, 100, 392, 584}, {0, 0, 784, 584}},
        PaintRow{"fractional_scale", {1000, 1000}, 0, 0, 1.5, {100, 0}, {784, 584},
                 {100 / 1.5, 0, 784 / 1.5, 584 / 1.5}, {0, 0, 784, 584}},
        PaintRow{"enlarged_tiny", {10, 10}, 0, 0, 3, {}, {784, 584}, {0, 0, 10, 10},
                 {377, 277, 30, 30}},
        // A position past the end shows what is left, centred.
        PaintRow{"past_the_end", {4000, 3000}, 0, 0, 1, {3500, 0}, {784, 584},
                 {3500, 0, 500, 584}, {142, 0, 500, 584}},
        PaintRow{"no_scale", {4000, 3000}, 0, 0, 0, {}, {800, 600}, {}, {}},
        PaintRow{"no_image", {0, 0}, 0, 0, 1, {}, {800, 600}, {}, {}}),
    [](const auto& info) { return RowName(info.param.name); });

// ---- the information line

struct OverlayRow {
  const char* name;
  bool rotated;
  bool hBar, vBar;
  QPointF at;
};
PICROVA_PRINT_ROW_BY_NAME(OverlayRow)

class ScrollerOverlay : public ::testing::TestWithParam<OverlayRow> {};

TEST_P(ScrollerOverlay, Placement)
{
  const OverlayRow& row = GetParam();
  TOverlayPlacement p;
  p.Rotated = row.rotated;
  p.TextWidth = 100;
  p.TextHeight = 12;
  // Either bar gives the reduced size in both directions. This is simpler than a real frame, but
  // it shows which extent each coordinate is taken from.
  p.Client = row.hBar || row.vBar ? QSize(784, 584) : QSize(800, 600);
  // Ranges and positions are set in every row, also without bars, so a row fails if a range is
  // used where its bar is off.
  p.X = {4000, 1000};
  p.Y = {3000, 500};
  p.HorizontalBar = row.hBar;
  p.VerticalBar = row.vBar;
  const QPointF at = OverlayPosition(p);
  EXPECT_DOUBLE_EQ(at.x(), row.at.x());
  EXPECT_DOUBLE_EQ(at.y(), row.at.y());
}

// With a bar, a coordinate is measured on the whole content and shifted by the scroll position:
// (4000 - 100) / 2 - 1000 = 950. Without it the client counts: (800 - 100) / 2 = 350. The line
// sits one unit above the lower edge, 600 - 12 - 1 = 587. Turned text starts one unit from the
// left edge, and half its width is added to the middle, not taken off: (600 + 100) / 2 = 350.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollerOverlay,
    ::testing::Values(OverlayRow{"bottom_centre", false, false, false, {350, 587}},
                      OverlayRow{"bottom_centre_of_content", false, true, true, {950, 2487}},
                      OverlayRow{"horizontal_bar_only", false, true, false, {950, 571}},
                      OverlayRow{"vertical_bar_only", false, false, true, {342, 2487}},
                      OverlayRow{"turned_left_edge", true, false, false, {1, 350}},
                      OverlayRow{"turned_with_bars", true, true, true, {-999, 1050}},
                      OverlayRow{"turned_vertical_bar_only", true, false, true, {1, 1050}}),
    [](const auto& info) { return RowName(info.param.name); });

// ---- the message font

struct FontRow {
  const char* name;
  // The text may take up 80 percent of this width.
  int clientWidth;
  int points;
};
PICROVA_PRINT_ROW_BY_NAME(FontRow)

class ScrollerMessageFont : public ::testing::TestWithParam<FontRow> {};

TEST_P(ScrollerMessageFont, StepsDownToEightyPercent)
{
  const FontRow& row = GetParam();
  // The text is 10 units wide per point.
  EXPECT_EQ(MessageFontSize(row.clientWidth, [](int points) { return 10.0 * points; }),
            row.points);
}

// Sizes go down from 24 in steps of two until the text fits the rounded limit. A width of 300
// allows 240, just enough for 24. At 299 the limit is 239 and the result is 22, as 23 is not
// tried. Where even 10 is too wide, 10 is still the answer.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollerMessageFont,
    ::testing::Values(FontRow{"wide_keeps_24", 1000, 24}, FontRow{"just_24", 300, 24},
                      FontRow{"one_short_of_24", 299, 22}, FontRow{"limit_200_fits_20", 250, 20},
                      // 80 % of 251 rounds to 201, of 249 to 199.
                      FontRow{"rounded_up", 251, 20}, FontRow{"rounded_down", 249, 18},
                      FontRow{"never_below_10", 20, 10}, FontRow{"no_width", 0, 10}),
    [](const auto& info) { return RowName(info.param.name); });

TEST(ScrollerMessageFont, MeasuresOnlyEvenSizesFromTheTop)
{
  std::string sizes;
  // The limit is 120, so measuring stops at 12, the first size that fits; smaller sizes must not
  // be measured.
  MessageFontSize(150, [&](int points) {
    sizes += std::to_string(points) + " ";
    return 10.0 * points;
  });
  EXPECT_EQ(sizes, "24 22 20 18 16 14 12 ");
}

}  // namespace
