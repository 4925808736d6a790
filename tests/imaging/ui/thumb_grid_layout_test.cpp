/*
 * Checks the arithmetic behind the thumbnail grid without a widget: cell geometry, hit testing,
 * key targets and scrolling into view. Compute turns the client size, thumbnail size, entry count
 * and scroll position into columns, rows and cell sizes. The rectangles and IndexAt depend on that
 * result, so each test calls Compute first. ThumbGridKeyTarget and ThumbGridTopRowFor take plain
 * numbers and need no layout object.
 */
#include "imaging/ui/thumb_grid_layout.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The first line of numbers is the input in Compute's order, the second the expected result. The
// table fills the fields by position, so reordering them would silently shift the values.
struct TLayoutRow {
  const char* name;
  int clientWidth, clientHeight, thumbWidth, thumbHeight, count, scrollPos;
  int cols, rows, topRow, visibleRows, cellWidth, cellHeight;
};
PICROVA_PRINT_ROW_BY_NAME(TLayoutRow)

class GridLayout : public testing::TestWithParam<TLayoutRow> {};

TEST_P(GridLayout, Computes)
{
  const TLayoutRow& r = GetParam();
  TThumbGridLayout layout;
  layout.Compute(r.clientWidth, r.clientHeight, r.thumbWidth, r.thumbHeight, r.count, r.scrollPos);
  EXPECT_EQ(layout.FCols, r.cols);
  EXPECT_EQ(layout.FRows, r.rows);
  EXPECT_EQ(layout.FTopRow, r.topRow);
  EXPECT_EQ(layout.FVisibleRowCount, r.visibleRows);
  EXPECT_EQ(layout.FImgFrameWidth, r.cellWidth);
  EXPECT_EQ(layout.FImgFrameHeight, r.cellHeight);
  // The range is in pixels and covers the rows that exist, not those that fit: 834 rows of 168
  // make 140112, and an empty list gives 0.
  EXPECT_EQ(layout.ScrollRange(), r.rows * r.cellHeight);
}

// A cell is 11 wider and 28 higher than its thumbnail. The 5 added to the client width lets the
// last column do without its gap: 661 + 5 = 666 is exactly 6 * 111, while 660 gives 5 columns.
// Columns and visible rows stay at least 1, even with no client area. Rows round up, so 10000
// entries in 12 columns need 834, and the top row rounds down, so 300 / 128 gives 2.
INSTANTIATE_TEST_SUITE_P(
  Rows, GridLayout,
  testing::Values(
    // (700 + 5) / 111 = 6 columns of 111 x 128 cells.
    TLayoutRow{"w700_thumb100", 700, 600, 100, 100, 10, 0, 6, 2, 0, 4, 111, 128},
    TLayoutRow{"w661_still_six", 661, 600, 100, 100, 10, 0, 6, 2, 0, 4, 111, 128},
    TLayoutRow{"w660_five", 660, 600, 100, 100, 10, 0, 5, 2, 0, 4, 111, 128},
    TLayoutRow{"narrower_than_a_cell", 50, 600, 100, 100, 3, 0, 1, 3, 0, 4, 111, 128},
    TLayoutRow{"no_client", 0, 0, 100, 100, 3, 0, 1, 3, 0, 1, 111, 128},
    TLayoutRow{"empty_list", 700, 600, 100, 100, 0, 0, 6, 0, 0, 4, 111, 128},
    TLayoutRow{"exact_rows", 700, 600, 100, 100, 12, 0, 6, 2, 0, 4, 111, 128},
    TLayoutRow{"scrolled_two_rows", 700, 600, 100, 100, 40, 300, 6, 7, 2, 4, 111, 128},
    TLayoutRow{"default_thumbs_full_hd", 1920, 1080, 140, 140, 10000, 0, 12, 834, 0, 6, 151, 168},
    TLayoutRow{"wide_thumbs", 700, 300, 200, 50, 5, 0, 3, 2, 0, 3, 211, 78}),
  testing::PrintToStringParamName());

TEST(GridLayout, CellAndFrameRectangles)
{
  TThumbGridLayout layout;
  layout.Compute(700, 600, 100, 100, 10, 0);
  // Cells start 3 pixels in from the corner, and a frame is its cell less a gap of 5 on the right
  // and at the bottom.
  EXPECT_EQ(layout.CellRect(0), QRect(3, 3, 111, 128));
  EXPECT_EQ(layout.FrameRect(0), QRect(3, 3, 106, 123));
  // Entry 7 is in column 1 of row 1, since 7 = 1 * 6 + 1.
  EXPECT_EQ(layout.CellRect(7), QRect(3 + 111, 3 + 128, 111, 128));
  // Rectangles are in client coordinates, so scrolling by 100 moves the cell up from 131 to 31.
  layout.Compute(700, 600, 100, 100, 10, 100);
  EXPECT_EQ(layout.CellRect(7).top(), 3 + 128 - 100);
  EXPECT_EQ(layout.TextRectInCell(), QRect(3, 123 - 16 - 3, 100, 16));
  // One row less than the 4 visible at this size.
  EXPECT_EQ(layout.PageRows(), 3);
}

struct THitRow {
  const char* name;
  int scrollPos;
  QPoint point;
  int index;
};
PICROVA_PRINT_ROW_BY_NAME(THitRow)

class GridHitTest : public testing::TestWithParam<THitRow> {};

TEST_P(GridHitTest, FindsTheFrameUnderThePoint)
{
  TThumbGridLayout layout;
  // 6 columns of 111 x 128 cells, frames of 106 x 123, 10 entries.
  layout.Compute(700, 600, 100, 100, 10, GetParam().scrollPos);
  EXPECT_EQ(layout.IndexAt(GetParam().point), GetParam().index);
}

// Entry 0's frame covers x 3 to 108 and y 3 to 125, and the 5 pixels after it belong to no entry.
// The cell at column 4 of row 1 would be entry 10, which a list of 10 lacks, so it gives -1.
// Scrolling is added to the point: y 62 at scroll 64 is content row 126, the first pixel of the
// gap.
INSTANTIATE_TEST_SUITE_P(
  Rows, GridHitTest,
  testing::Values(THitRow{"frame_top_left", 0, {3, 3}, 0},
                  THitRow{"frame_last_column", 0, {108, 3}, 0},
                  THitRow{"gap_right_of_frame", 0, {109, 3}, -1},
                  THitRow{"gap_last_pixel", 0, {113, 3}, -1},
                  THitRow{"next_frame", 0, {114, 3}, 1},
                  THitRow{"frame_last_row", 0, {3, 125}, 0},
                  THitRow{"gap_below_frame", 0, {3, 126}, -1},
                  THitRow{"second_row", 0, {3, 131}, 6},
                  THitRow{"left_margin", 0, {2, 10}, -1},
                  THitRow{"top_margin", 0, {10, 2}, -1},
                  THitRow{"past_the_last_entry", 0, {3 + 4 * 111, 131}, -1},
                  THitRow{"last_entry", 0, {3 + 3 * 111 + 50, 131 + 50}, 9},
                  THitRow{"right_of_the_columns", 0, {3 + 6 * 111, 10}, -1},
                  THitRow{"below_all_rows", 0, {10, 3 + 2 * 128 + 10}, -1},
                  THitRow{"scrolled_one_row", 128, {3, 3}, 6},
                  THitRow{"scrolled_half_a_row", 64, {3, 3}, 0},
                  THitRow{"scrolled_into_the_gap", 64, {3, 3 + 123 - 64}, -1}),
  testing::PrintToStringParamName());

// A target of -1 means the key moves nowhere.
struct TKeyRow {
  const char* name;
  TThumbGridKey key;
  int keyIndex, count, cols, pageRows;
  int target;
};
PICROVA_PRINT_ROW_BY_NAME(TKeyRow)

class GridKeys : public testing::TestWithParam<TKeyRow> {};

TEST_P(GridKeys, GiveTheTarget)
{
  const TKeyRow& r = GetParam();
  EXPECT_EQ(ThumbGridKeyTarget(r.key, r.keyIndex, r.count, r.cols, r.pageRows), r.target);
}

using K = TThumbGridKey;
// Arrows give -1 when the target is missing, but page keys clamp: Down from 4 would reach 10 and
// gives -1, while PageDown from 4 stops at 9. A page counts as at least one row, so with 0 page
// rows 13 goes to 19. A key index outside the list gives -1 even for Home.
INSTANTIATE_TEST_SUITE_P(
  Rows, GridKeys,
  testing::Values(
    // 10 entries in 6 columns: a full first row and a partial second one.
    TKeyRow{"down_from_first_row", K::Down, 3, 10, 6, 1, 9},
    TKeyRow{"down_into_missing_cell", K::Down, 4, 10, 6, 1, -1},
    TKeyRow{"down_from_last_row", K::Down, 7, 10, 6, 1, -1},
    TKeyRow{"up_from_last_row", K::Up, 9, 10, 6, 1, 3},
    TKeyRow{"up_from_first_row", K::Up, 2, 10, 6, 1, -1},
    TKeyRow{"left_from_first", K::Left, 0, 10, 6, 1, -1},
    TKeyRow{"left_wraps_to_previous_row", K::Left, 6, 10, 6, 1, 5},
    TKeyRow{"right_wraps_to_next_row", K::Right, 5, 10, 6, 1, 6},
    TKeyRow{"right_from_last", K::Right, 9, 10, 6, 1, -1},
    TKeyRow{"home", K::Home, 7, 10, 6, 1, 0},
    TKeyRow{"end", K::End, 0, 10, 6, 1, 9},
    TKeyRow{"end_from_last", K::End, 9, 10, 6, 1, 9},
    TKeyRow{"page_down_in_range", K::PageDown, 3, 10, 6, 1, 9},
    TKeyRow{"page_down_exactly_one_past", K::PageDown, 4, 10, 6, 1, 9},
    TKeyRow{"page_down_beyond", K::PageDown, 8, 10, 6, 1, 9},
    TKeyRow{"page_up_in_range", K::PageUp, 8, 10, 6, 1, 2},
    TKeyRow{"page_up_before_start", K::PageUp, 4, 10, 6, 1, 0},
    // 30 entries in 6 columns, pages of 2 rows, from a middle row.
    TKeyRow{"page_down_two_rows", K::PageDown, 13, 30, 6, 2, 25},
    TKeyRow{"page_down_clamped", K::PageDown, 20, 30, 6, 2, 29},
    TKeyRow{"page_up_two_rows", K::PageUp, 20, 30, 6, 2, 8},
    TKeyRow{"page_of_zero_rows_is_one", K::PageDown, 13, 30, 6, 0, 19},
    TKeyRow{"middle_row_up", K::Up, 13, 30, 6, 2, 7},
    TKeyRow{"middle_row_down", K::Down, 13, 30, 6, 2, 19},
    TKeyRow{"key_index_outside", K::Down, 12, 10, 6, 1, -1},
    TKeyRow{"no_key_index", K::Home, -1, 10, 6, 1, -1},
    TKeyRow{"empty_list", K::End, 0, 0, 6, 1, -1}),
  testing::PrintToStringParamName());

// An empty top means no scrolling is asked for, which differs from the valid top row 0.
struct TScrollRow {
  const char* name;
  int index, count, cols, topRow, visibleRows;
  std::optional<int> top;
};
PICROVA_PRINT_ROW_BY_NAME(TScrollRow)

class GridScrollIntoView : public testing::TestWithParam<TScrollRow> {};

TEST_P(GridScrollIntoView, GivesTheTopRow)
{
  const TScrollRow& r = GetParam();
  EXPECT_EQ(ThumbGridTopRowFor(r.index, r.count, r.cols, r.topRow, r.visibleRows), r.top);
}

// Rows 3 to 6 are visible in most cases. Index 35 is in row 7, so the top becomes 7 - 4 + 1 = 4,
// just enough to show it at the bottom. An entry above comes to the top. An entry already in the
// top row still yields that row, 3, not an empty result. Lists of fewer than three entries ask for
// no scrolling, even for a row out of view.
INSTANTIATE_TEST_SUITE_P(
  Rows, GridScrollIntoView,
  testing::Values(TScrollRow{"no_index", -1, 100, 5, 3, 4, std::nullopt},
                  TScrollRow{"fewer_than_three", 1, 2, 1, 0, 1, std::nullopt},
                  TScrollRow{"inside_the_visible_rows", 27, 100, 5, 3, 4, std::nullopt},
                  TScrollRow{"last_visible_row", 34, 100, 5, 3, 4, std::nullopt},
                  TScrollRow{"one_below", 35, 100, 5, 3, 4, 4},
                  TScrollRow{"far_below", 99, 100, 5, 3, 4, 16},
                  TScrollRow{"above", 2, 100, 5, 3, 4, 0},
                  TScrollRow{"top_row_aligned", 16, 100, 5, 3, 4, 3},
                  TScrollRow{"one_visible_row", 10, 100, 5, 0, 1, 2}),
  testing::PrintToStringParamName());

}  // namespace
