/*
 * Checks the arithmetic of TListLayout without a widget or a font. A helper builds a layout with
 * lines of 10 pixels, and each test sets the scroll state directly, then runs one operation. The
 * tables cover how many lines fit, which line lies under a point, and what each scroll step does
 * to the top line, the index line and the notification it returns. Most expected values follow
 * from the room for 10 lines.
 */
#include "printing/list_layout.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A list whose text area holds `room` lines of 10 pixels.
TListLayout Layout(int min, int max, int room, int top = 0, int bottom = 0,
                   TListStyles styles = 0)
{
  // Fields are filled before Layout() works out the number of lines. The height adds 8 to the
  // lines for an indent of 4 above and below: room 10 gives 108, and (108 - 8) / 10 is 10 again.
  TListLayout layout;
  layout.MinIndex = min;
  layout.MaxIndex = max;
  layout.LineHeight = 10;
  layout.Indent = 4;
  layout.TopLines = top;
  layout.BottomLines = bottom;
  layout.ListStyles = styles;
  layout.OutRect = QRect(0, 0, 200, room * 10 + 8);
  layout.Layout();
  return layout;
}

// A list and the line count and top line expected from it. The count is the room left after legend
// lines, not the length of the list: 3 lines in room for 10 still give 10, while room 2 with 3
// legend lines gives 0, not -1.
struct LayoutRow {
  const char* name;
  int min, max, room, top, bottom, topIndex;
  int lines;
  int keptTop;
};
PICROVA_PRINT_ROW_BY_NAME(LayoutRow)

class ListLayoutTest : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(ListLayoutTest, VisibleLinesAndTheTopInRange)
{
  const LayoutRow& row = GetParam();
  TListLayout layout = Layout(row.min, row.max, row.room, row.top, row.bottom);
  // Written past the range on purpose; the second Layout() brings it back. For 100 lines and room
  // 10 the last top is 100 - 10 + 1 = 91, so 99 becomes 91. A short list would give 3 - 10 + 1 =
  // -6, and the minimum index wins.
  layout.TopLineIndex = row.topIndex;
  layout.Layout();
  EXPECT_EQ(layout.NoOfLines, row.lines);
  EXPECT_EQ(layout.TopLineIndex, row.keptTop);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListLayoutTest,
    ::testing::Values(LayoutRow{"ShortListStaysAtTheTop", 1, 3, 10, 0, 0, 1, 10, 1},
                      LayoutRow{"LegendLinesTakeRoom", 1, 100, 10, 2, 1, 1, 7, 1},
                      LayoutRow{"NeverBelowZeroLines", 1, 100, 2, 2, 1, 1, 0, 1},
                      LayoutRow{"TopKeptBelowTheEnd", 1, 100, 10, 0, 0, 99, 10, 91},
                      LayoutRow{"TopRaisedToTheMinimum", 5, 100, 10, 0, 0, 1, 10, 5},
                      LayoutRow{"HugeList", 0, 10000000, 10, 0, 0, 9999999, 10, 9999991}));

TEST(ListLayout, NoLineHeightFitsNothing)
{
  TListLayout layout = Layout(1, 10, 10);
  // A height of 0 must not be divided by: no line fits, and no point hits one.
  layout.LineHeight = 0;
  layout.Layout();
  EXPECT_EQ(layout.NoOfLines, 0);
  EXPECT_EQ(layout.GetLineIndexAt(10, 20), -1);
}

TEST(ListLayout, ChangedCountBringsTheIndexLineIntoView)
{
  TListLayout layout = Layout(1, 100, 10, 0, 0, lstIndex);
  layout.IndexLine = 50;
  layout.OutRect.setHeight(5 * 10 + 8);
  EXPECT_TRUE(layout.Layout());
  EXPECT_TRUE(layout.IsLineVisible(50));
  EXPECT_FALSE(layout.Layout()) << "same count";
}

struct HitRow {
  const char* name;
  int y;
  int topIndex;
  int expected;
};
PICROVA_PRINT_ROW_BY_NAME(HitRow)

class ListHitTest : public ::testing::TestWithParam<HitRow> {};

// Two top legend lines, one bottom legend line, room for 10: seven list
// lines from y = 24 to 94.
TEST_P(ListHitTest, LineUnderThePoint)
{
  const HitRow& row = GetParam();
  TListLayout layout = Layout(1, 20, 10, 2, 1);
  layout.TopLineIndex = row.topIndex;
  layout.Layout();
  EXPECT_EQ(layout.GetLineIndexAt(50, row.y), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Points, ListHitTest,
                         ::testing::Values(HitRow{"TopLegendGivesNone", 10, 1, -1},
                                           HitRow{"LastLegendPixel", 23, 1, -1},
                                           HitRow{"FirstListLine", 24, 1, 1},
                                           HitRow{"ThirdListLine", 45, 1, 3},
                                           HitRow{"LastListLine", 93, 1, 7},
                                           HitRow{"BottomLegendGivesNone", 94, 1, -1},
                                           HitRow{"ScrolledView", 24, 10, 10},
                                           HitRow{"PastTheEndOfTheList", 93, 14, 20},
                                           HitRow{"AboveTheIndentTruncatesToRowZero", 1, 1,
                                                  -1}));

TEST(ListLayout, PastMaxIndexGivesNone)
{
  TListLayout layout = Layout(1, 3, 10);
  // Room is left for 10 rows but the list ends at 3, so the row below the third is empty.
  EXPECT_EQ(layout.GetLineIndexAt(0, 4 + 2 * 10), 3);
  EXPECT_EQ(layout.GetLineIndexAt(0, 4 + 3 * 10), -1);
}

// A start state, one scroll step, and the notification, top and index line expected. The step is
// stored as a function so that one test body can run every rule.
struct ScrollRow {
  const char* name;
  TListStyles styles;
  int max;
  int top;
  int index;
  std::function<TListNotify(TListLayout&)> step;
  TListNotify notify;
  int expectedTop;
  int expectedIndex;
};
PICROVA_PRINT_ROW_BY_NAME(ScrollRow)

class ListScrollTest : public ::testing::TestWithParam<ScrollRow> {};

// A list of 1..max with room for 10 lines.
TEST_P(ListScrollTest, Rule)
{
  const ScrollRow& row = GetParam();
  TListLayout layout = Layout(1, row.max, 10, 0, 0, row.styles);
  // Assigned after Layout() has run, so the step meets exactly these values.
  layout.TopLineIndex = row.top;
  layout.IndexLine = row.index;
  EXPECT_EQ(row.step(layout), row.notify);
  EXPECT_EQ(layout.TopLineIndex, row.expectedTop);
  EXPECT_EQ(layout.IndexLine, row.expectedIndex);
}

using N = TListNotify;
// The returned function holds its own copy of force, as the parameter is gone when the test runs.
// Forced, the view moves even with lstIndex and the index line stays: from top 5 and index 7 to
// top 4 and index 7.
auto OneUp(bool force)
{
  return [force](TListLayout& l) { return l.ScrollOneUp(force); };
}
auto OneDown(bool force)
{
  return [force](TListLayout& l) { return l.ScrollOneDown(force); };
}
auto PageUp = [](TListLayout& l) { return l.ScrollPageUp(); };
auto PageDown = [](TListLayout& l) { return l.ScrollPageDown(); };
auto ToStart = [](TListLayout& l) { return l.ScrollToStart(); };
auto ToEnd = [](TListLayout& l) { return l.ScrollToEnd(); };

INSTANTIATE_TEST_SUITE_P(
    Rules, ListScrollTest,
    ::testing::Values(
        ScrollRow{"UpAtTheStartDoesNothing", 0, 100, 1, -1, OneUp(false), N::None, 1, -1},
        ScrollRow{"UpMovesTheView", 0, 100, 5, -1, OneUp(false), N::Scrolled, 4, -1},
        ScrollRow{"UpMovesTheIndexLine", lstIndex, 100, 5, 5, OneUp(false), N::Scrolled, 4, 4},
        ScrollRow{"UpIndexAtTheStartStays", lstIndex, 100, 1, 1, OneUp(false), N::None, 1, 1},
        ScrollRow{"UpForcedMovesTheViewNotTheIndex", lstIndex, 100, 5, 7, OneUp(true),
                  N::Scrolled, 4, 7},
        ScrollRow{"DownMovesTheView", 0, 100, 1, -1, OneDown(false), N::Changed, 2, -1},
        ScrollRow{"DownAtTheEndDoesNothing", 0, 100, 91, -1, OneDown(false), N::None, 91, -1},
        ScrollRow{"DownIndexFollowedByTheView", lstIndex, 100, 1, 10, OneDown(false),
                  N::Changed, 2, 11},
        ScrollRow{"DownIndexAtTheEndOnlyReportsIt", lstIndex, 100, 91, 100, OneDown(false),
                  N::ScrolledToEnd, 91, 100},
        ScrollRow{"DownWithoutIndexLineStartsAtTheFirst", lstIndex, 100, 1, -1, OneDown(false),
                  N::Changed, 1, 1},
        ScrollRow{"PageUpMovesTheView", 0, 100, 25, -1, PageUp, N::Scrolled, 15, -1},
        ScrollRow{"PageUpStopsAtTheStart", 0, 100, 4, -1, PageUp, N::Scrolled, 1, -1},
        ScrollRow{"PageUpAtTheStartDoesNothing", 0, 100, 1, -1, PageUp, N::None, 1, -1},
        ScrollRow{"PageUpMovesTheIndex", lstIndex, 100, 20, 25, PageUp, N::Scrolled, 15, 15},
        ScrollRow{"PageDownLastBecomesFirst", 0, 100, 1, -1, PageDown, N::Changed, 10, -1},
        ScrollRow{"PageDownStopsAtTheEnd", 0, 100, 88, -1, PageDown, N::Changed, 91, -1},
        ScrollRow{"PageDownShortListDoesNothing", 0, 3, 1, -1, PageDown, N::None, 1, -1},
        ScrollRow{"PageDownMovesTheIndex", lstIndex, 100, 1, 5, PageDown, N::Changed, 5, 14},
        ScrollRow{"PageDownIndexStopsAtTheEnd", lstIndex, 100, 91, 95, PageDown, N::Changed, 91,
                  100},
        ScrollRow{"PageDownIndexAtTheEndReportsIt", lstIndex, 100, 91, 100, PageDown,
                  N::ScrolledToEnd, 91, 100},
        ScrollRow{"ToStart", 0, 100, 50, -1, ToStart, N::Scrolled, 1, -1},
        ScrollRow{"ToStartAtTheStartDoesNothing", 0, 100, 1, -1, ToStart, N::None, 1, -1},
        ScrollRow{"ToStartMovesTheIndex", lstIndex, 100, 1, 5, ToStart, N::Scrolled, 1, 1},
        ScrollRow{"ToEnd", 0, 100, 1, -1, ToEnd, N::ScrolledToEnd, 91, -1},
        ScrollRow{"ToEndAtTheEndDoesNothing", 0, 100, 91, -1, ToEnd, N::None, 91, -1},
        ScrollRow{"ToEndMovesTheIndex", lstIndex, 100, 91, 95, ToEnd, N::ScrolledToEnd, 91,
                  100},
        ScrollRow{"ToIndexBringsItIntoView", lstIndex, 100, 1, -1,
                  [](TListLayout& l) { return l.ScrollToIndex(50); }, N::Changed, 41, 50},
        ScrollRow{"ToIndexOutOfRange", lstIndex, 100, 1, -1,
                  [](TListLayout& l) { return l.ScrollToIndex(101); }, N::None, 1, -1},
        ScrollRow{"ToCenterIndex", lstIndex, 100, 1, -1,
                  [](TListLayout& l) { return l.ScrollToCenterIndex(50); }, N::Changed, 45, 50},
        ScrollRow{"ToCenterIndexNearTheEnd", 0, 100, 1, -1,
                  [](TListLayout& l) { return l.ScrollToCenterIndex(98); }, N::Changed, 91, -1},
        ScrollRow{"ToTopIndex", lstIndex, 100, 1, -1,
                  [](TListLayout& l) { return l.ScrollToTopIndex(30); }, N::Changed, 30, 30},
        ScrollRow{"EnsureVisibleAbove", 0, 100, 50, -1,
                  [](TListLayout& l) { return l.EnsureLineVisible(20); }, N::Changed, 20, -1},
        ScrollRow{"EnsureVisibleBelow", 0, 100, 1, -1,
                  [](TListLayout& l) { return l.EnsureLineVisible(20); }, N::Changed, 11, -1},
        ScrollRow{"EnsureVisibleAlreadyVisible", 0, 100, 1, -1,
                  [](TListLayout& l) { return l.EnsureLineVisible(5); }, N::None, 1, -1},
        ScrollRow{"VertScroller", 0, 100, 1, -1,
                  [](TListLayout& l) { return l.VertScrollerScroll(33); }, N::Scrolled, 33,
                  -1}));

TEST(ListLayout, SidewaysScrolling)
{
  TListLayout layout = Layout(1, 10, 10);
  layout.CharWidth = 7;
  layout.MaxXOffset = 500;  // output 200 wide: limit 500 + 14 - 200
  EXPECT_EQ(layout.RightLimit(), 314);
  EXPECT_EQ(layout.ScrollLeft(false, 1), TListNotify::None) << "already at the left";
  // The count is in characters: 5 * 7 = 35 pixels. When the flag is true the view goes to the
  // limit and the count of 0 plays no part.
  EXPECT_EQ(layout.ScrollRight(false, 5), TListNotify::Changed);
  EXPECT_EQ(layout.XOffset, 35);
  EXPECT_EQ(layout.ScrollRight(true, 0), TListNotify::Changed);
  EXPECT_EQ(layout.XOffset, 314);
  EXPECT_EQ(layout.ScrollRight(false, 1), TListNotify::None) << "at the limit";
  EXPECT_EQ(layout.ScrollLeft(false, 1), TListNotify::Changed);
  EXPECT_EQ(layout.XOffset, 307);
  EXPECT_EQ(layout.ScrollLeft(true, 0), TListNotify::Changed);
  EXPECT_EQ(layout.XOffset, 0);
  layout.MaxXOffset = 100;
  // 100 + 14 - 200 is -86, and the limit is held at 0.
  EXPECT_EQ(layout.RightLimit(), 0) << "a narrow list does not scroll";
}

// Clearing reports Changed only if a line was marked; with the mark at -1 it returns None.
TEST(ListLayout, ClearMarkedLine)
{
  TListLayout layout = Layout(1, 10, 10);
  EXPECT_EQ(layout.ClearMarkedLine(), TListNotify::None);
  layout.MarkedLine = 3;
  EXPECT_EQ(layout.ClearMarkedLine(), TListNotify::Changed);
  EXPECT_EQ(layout.MarkedLine, -1);
}

}  // namespace
