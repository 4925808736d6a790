/*
 * Checks the page arithmetic behind printing against numbers worked out by hand: thumbnail sheets,
 * page ranges, card grids, picture turns, squeezing and the footer title. Nothing is drawn; each
 * test calls a layout function and compares the result. Sizes and gaps go in as millimetres and
 * come back as whole pixels at the given ppi, so a change in rounding or in the order of rounding
 * shows up here. The table tests take one row per case, inputs first and expected values after
 * them.
 */
#include "imaging/ui/thumb_print_layout.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

struct SheetRow {
  // Becomes the last part of the test's name, so it has to be unique within the table and made of
  // letters, digits and underscores.
  const char* name;
  int ppi;
  QRect out;
  double sizeMM;
  double gapMM;
  // Pixels, not millimetres: it is added to the cell height as it stands, 898 + 50 = 948.
  int textHeight;
  int files;
  int cellWidth;
  int cellHeight;
  int columns;
  int rows;
  int pages;
};
PICROVA_PRINT_ROW_BY_NAME(SheetRow)

class ThumbSheetLayoutTest : public ::testing::TestWithParam<SheetRow> {};

TEST_P(ThumbSheetLayoutTest, CellsColumnsRowsPages)
{
  const SheetRow& row = GetParam();
  const TThumbSheetLayout layout =
      ThumbSheetLayout(row.out, row.ppi, row.sizeMM, row.gapMM, row.textHeight, row.files);
  EXPECT_EQ(layout.CellWidth, row.cellWidth);
  EXPECT_EQ(layout.CellHeight, row.cellHeight);
  EXPECT_EQ(layout.Columns, row.columns);
  EXPECT_EQ(layout.Rows, row.rows);
  EXPECT_EQ(layout.Pages, row.pages);
  // The grid lies centred: equal room left and right (within a pixel).
  const int used = layout.Columns * layout.PitchX - layout.Gap;
  const int leftRoom = layout.Left - row.out.left();
  const int rightRoom = row.out.left() + row.out.width() - (layout.Left + used);
  // A grid wider than the page has no room to share, as with a 1205 pixel cell on a 500 pixel
  // page, so centring is not checked there. An odd remainder cannot be halved, hence the one pixel
  // of tolerance.
  if (layout.Columns * layout.PitchX - layout.Gap <= row.out.width()) {
    EXPECT_LE(std::abs(leftRoom - rightRoom), 1);
  }
}

// The 300 dpi rows by number: 36 mm is 425 pixels, plus 12 on both sides gives 449, plus 25 of
// text gives 474. The gap is 24, so (2400 + 24) / 473 = 5 columns and (3300 + 24) / 498 = 6 rows.
// A page holds 30 files, so 30 files fill one page and 31 need a second; no files give no page.
INSTANTIATE_TEST_SUITE_P(
    Print, ThumbSheetLayoutTest,
    ::testing::Values(
        // 36 mm at 600 dpi: 850 + 2 * 24; gap 47, pitch 945; (4800 + 47) / 945 = 5.
        SheetRow{"600dpi_36mm", 600, QRect(0, 0, 4800, 6600), 36, 2, 50, 40, 898, 948, 5, 6, 2},
        SheetRow{"300dpi_36mm", 300, QRect(100, 100, 2400, 3300), 36, 2, 25, 31, 449, 474, 5, 6, 2},
        SheetRow{"96dpi_preview", 96, QRect(0, 0, 768, 1056), 36, 2, 12, 1, 144, 156, 5, 6, 1},
        SheetRow{"exactly_full_page", 300, QRect(0, 0, 2400, 3300), 36, 2, 25, 30, 449, 474, 5, 6, 1},
        // Thumbnails larger than the page: never fewer than one column and row.
        SheetRow{"larger_than_page", 300, QRect(0, 0, 500, 400), 100, 2, 25, 3, 1205, 1230, 1, 1, 3},
        SheetRow{"no_files", 300, QRect(0, 0, 2400, 3300), 36, 2, 25, 0, 449, 474, 5, 6, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbSheetLayout, CellsRowMajorAndPictureInsideTheFrame)
{
  const TThumbSheetLayout layout = ThumbSheetLayout(QRect(0, 0, 4800, 6600), 600, 36, 2, 50, 40);
  EXPECT_EQ(layout.CellRect(1).left() - layout.CellRect(0).left(), layout.PitchX);
  // With five columns, index 5 is the first cell of the second row.
  EXPECT_EQ(layout.CellRect(5).top() - layout.CellRect(0).top(), layout.PitchY);
  EXPECT_EQ(layout.CellRect(5).left(), layout.CellRect(0).left());
  const QRect box = layout.PictureBox(0);
  EXPECT_EQ(box, QRect(layout.Left + 24, layout.Top + 24, 850, 850));
  const QRect name = layout.NameRect(0, 50);
  // QRect::bottom() is the last row inside, so 1 is added to compare edges. The name ends 24
  // pixels above the cell's lower edge, at 924; a band of 50 starts at 874, right after the
  // picture's last row, 873.
  EXPECT_EQ(name.bottom() + 1, layout.CellRect(0).bottom() + 1 - 24);
  EXPECT_EQ(name.width(), 898 - 48);
  EXPECT_GE(name.top(), box.bottom());
}

struct RangeRow {
  const char* name;
  int minPage;
  int maxPage;
  int pages;
  int first;
  int last;
  bool empty;
};
PICROVA_PRINT_ROW_BY_NAME(RangeRow)

class PrintPageRangeTest : public ::testing::TestWithParam<RangeRow> {};

// Both ends are limited to the last page: 3 to 10 of 4 becomes 3 to 4, and 6 to 9 of 4 becomes
// page 4 alone rather than nothing. Only a document without pages gives an empty range.
TEST_P(PrintPageRangeTest, LoweredToThePagesThereAre)
{
  const RangeRow& row = GetParam();
  const TPrintPageRange range = ClampPrintPageRange(row.minPage, row.maxPage, row.pages);
  EXPECT_EQ(range.First, row.first);
  EXPECT_EQ(range.Last, row.last);
  EXPECT_EQ(range.Empty(), row.empty);
}

INSTANTIATE_TEST_SUITE_P(Print, PrintPageRangeTest,
                         ::testing::Values(RangeRow{"inside", 1, 2, 4, 1, 2, false},
                                           RangeRow{"3_to_10_of_4", 3, 10, 4, 3, 4, false},
                                           RangeRow{"all_past_the_end", 6, 9, 4, 4, 4, false},
                                           RangeRow{"no_pages", 1, 5, 0, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CardLayout, CellsInsetAndBox)
{
  const TCardLayout layout = CardLayout(QRect(10, 20, 2401, 3301), 300, 2, 2, 9);
  // The odd pixel of 2401 and 3301 is dropped by the division, so the cells stay equal. Nine files
  // at four a page take three pages.
  EXPECT_EQ(layout.CellWidth, 1200);
  EXPECT_EQ(layout.CellHeight, 1650);
  EXPECT_EQ(layout.Pages, 3);
  EXPECT_EQ(layout.CellRect(3), QRect(1210, 1670, 1200, 1650));
  // One millimetre at 300 dpi is 12 pixels, taken off all four sides: 1200 - 24 = 1176. Box starts
  // at the same corner but is one pixel larger each way.
  EXPECT_EQ(layout.InsetCell(0), QRect(22, 32, 1176, 1626));
  EXPECT_EQ(layout.Box(0), QRect(22, 32, 1177, 1627));
  // Counts below 1 still give one cell.
  const TCardLayout one = CardLayout(QRect(0, 0, 100, 100), 96, 0, -3, 1);
  EXPECT_EQ(one.Columns, 1);
  EXPECT_EQ(one.Rows, 1);
  EXPECT_EQ(one.Pages, 1);
}

struct TurnRow {
  const char* name;
  QSize picture;
  QSize box;
  TPrintImageRotate turn;
};
PICROVA_PRINT_ROW_BY_NAME(TurnRow)

class CardTurnTest : public ::testing::TestWithParam<TurnRow> {};

// A turn is due when one of picture and box is upright and the other lies flat; the direction
// depends on which. A square on either side gains nothing from turning.
TEST_P(CardTurnTest, TurnSuitsTheCell)
{
  EXPECT_EQ(ChooseCardTurn(GetParam().picture, GetParam().box), GetParam().turn);
}

INSTANTIATE_TEST_SUITE_P(
    Print, CardTurnTest,
    ::testing::Values(TurnRow{"portrait_in_landscape", {3000, 4000}, {1600, 1200}, pirLeft},
                      TurnRow{"landscape_in_portrait", {4000, 3000}, {1200, 1600}, pirRight},
                      TurnRow{"landscape_in_landscape", {4000, 3000}, {1600, 1200}, pirNone},
                      TurnRow{"portrait_in_portrait", {3000, 4000}, {1200, 1600}, pirNone},
                      TurnRow{"square_picture", {1000, 1000}, {1600, 1200}, pirNone},
                      TurnRow{"square_box", {3000, 4000}, {1200, 1200}, pirNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintSqueeze, BeyondOnePointOneTimes)
{
  // Exactly 1.1 times is still accepted, and one edge beyond it is enough to ask for a squeeze.
  EXPECT_FALSE(PrintNeedsSqueeze(QSize(1100, 1000), QSize(1000, 1000)));
  EXPECT_TRUE(PrintNeedsSqueeze(QSize(1101, 1000), QSize(1000, 1000)));
  EXPECT_TRUE(PrintNeedsSqueeze(QSize(1000, 1101), QSize(1000, 1000)));
  // Each edge is halved, rounded down, plus one: 850 / 2 + 1 = 426 and 601 / 2 + 1 = 301.
  EXPECT_EQ(PrintSqueezedSize(QSize(850, 601)), QSize(426, 301));
}

TEST(PrintFooter, TitleCentredUnlessItOverlapsTheFolder)
{
  // Centred means (1000 - 200) / 2 = 400. A folder of 100 plus the gap of 30 ends at 130 and
  // leaves that alone, while 450 + 30 = 480 pushes the title to the right.
  EXPECT_EQ(FooterTitleLeft(0, 1000, 200, 100, 30), 400);
  // A long folder: the title starts after it and the gap.
  EXPECT_EQ(FooterTitleLeft(0, 1000, 200, 450, 30), 480);
  EXPECT_EQ(FooterTitleLeft(0, 1000, 200, 0, 30), 400);
}

}  // namespace
