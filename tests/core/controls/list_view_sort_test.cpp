/*
 * Tests the text comparison on its own and then a list that sorts when its header is clicked. The
 * fixture fills three rows whose order differs by column, and simulated clicks go through the real
 * header. Sorting is either handed to a callback, which receives the column and the direction, or
 * done by the list itself on the item texts. The tests also follow what a click changes besides
 * the order: the sorted column, its extra width and its arrow.
 */
#include "core/controls/list_view_sort.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

#include <QApplication>
#include <QTest>

namespace {

struct CompareCase {
  const char* name;
  QStringList a, b;
  int column;
  int sign;
};
PICROVA_PRINT_ROW_BY_NAME(CompareCase)

class CompareTexts : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTexts, OrdersByColumn)
{
  const CompareCase& c = GetParam();
  const int order = CompareItemTexts(c.a, c.b, c.column);
  // Reduces the result to -1, 0 or 1, because the size of a nonzero result is not part of the
  // contract.
  EXPECT_EQ((order > 0) - (order < 0), c.sign);
}

// Texts compare by character code: 'Z' (90) comes before 'a' (97), and "20" comes after "100"
// because '2' is greater than '1'. A column the row does not have sorts before one with text, and
// two missing ones are equal, so rows of unequal length need no padding.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompareTexts,
    ::testing::Values(CompareCase{"Captions", {"apple"}, {"banana"}, 0, -1},
                      CompareCase{"CaseSensitiveCodes", {"Zebra"}, {"apple"}, 0, -1},
                      CompareCase{"SubItems", {"x", "20"}, {"y", "100"}, 1, 1},
                      CompareCase{"EqualSubItems", {"x", "5"}, {"y", "5"}, 1, 0},
                      CompareCase{"MissingSubItemFirst", {"x"}, {"y", "a", "b"}, 2, -1},
                      CompareCase{"FewerSubItemsFirst", {"x", "a", "b"}, {"y", "a"}, 2, 1},
                      CompareCase{"BothMissing", {"x"}, {"y"}, 1, 0}),
    ::testing::PrintToStringParamName());

class ListViewSortTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    list.setColumnCount(3);
    list.setHeaderLabels({"Name", "Size", "Date"});
    // Three columns of 120 take 360 of the 500 pixels set below, so the headers stay in view for
    // the clicks even when one column grows.
    for (int c = 0; c < 3; ++c)
      list.setColumnWidth(c, 120);
    for (const auto& row : {QStringList{"beta", "20", "2021"}, QStringList{"alpha", "3", "2023"},
                            QStringList{"Gamma", "100", "2022"}})
      new QTreeWidgetItem(&list, row);
    list.resize(500, 200);
    list.show();
    QApplication::processEvents();
  }

  void ClickHeader(int column)
  {
    QHeaderView* header = list.header();
    // Aims 10 pixels inside the section, since a press on the border between sections would start
    // a resize instead of a click.
    const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  QStringList Names() const
  {
    QStringList names;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      names << list.topLevelItem(i)->text(0);
    return names;
  }

  TListViewSort list;
  std::vector<std::pair<int, bool>> calls;
};

TEST_F(ListViewSortTest, ClicksSortForwardThenBackwardAndMoveTheArrowRoom)
{
  list.SetOnSortData([this](int column, bool forward) { calls.emplace_back(column, forward); });
  EXPECT_EQ(list.SortedCol(), -1);
  ClickHeader(1);
  ClickHeader(1);
  ClickHeader(2);
  // The second click on column 1 reverses it, and a click on another column starts forward again.
  // The 28 extra pixels move along: column 1 goes from 120 to 148 and back to 120, and column 2
  // ends at 148.
  EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}, {2, true}}));
  EXPECT_EQ(list.columnWidth(0), 120);
  EXPECT_EQ(list.columnWidth(1), 120);
  EXPECT_EQ(list.columnWidth(2), 148);
  EXPECT_EQ(list.SortedCol(), 2);
  EXPECT_TRUE(list.Forward());
}

TEST_F(ListViewSortTest, ArrowRoomComesOnlyWithTheFirstClick)
{
  list.SetOnSortData([](int, bool) {});
  ClickHeader(0);
  EXPECT_EQ(list.columnWidth(0), 148);
  ClickHeader(0);
  // Reversing the direction must not add the 28 pixels again, or the column would grow with each
  // click.
  EXPECT_EQ(list.columnWidth(0), 148);
  EXPECT_FALSE(list.Forward());
}

TEST_F(ListViewSortTest, OnlyTheSortedColumnShowsItsArrow)
{
  list.SetOnSortData([](int, bool) {});
  list.SortByColumn(1);
  EXPECT_EQ(list.SortImageIndex(0), -1);
  const int up = list.SortImageIndex(1);
  EXPECT_GE(up, 0);
  list.SortByColumn(1);
  EXPECT_EQ(list.SortImageIndex(1), up - 1);  // down is the base, up the next
  EXPECT_EQ(list.SortImageIndex(2), -1);
  EXPECT_EQ(list.SortImages().Count(), 2);
}

TEST_F(ListViewSortTest, WithoutHandlerOrTextSortingClicksDoNothing)
{
  // The fixture sets neither a callback nor text sorting, so the click must leave no sorted column
  // and no widened header behind.
  ClickHeader(1);
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(list.SortedCol(), -1);
  EXPECT_EQ(list.columnWidth(1), 120);
}

TEST_F(ListViewSortTest, WithoutAutoColExtendTheWidthsStay)
{
  list.SetAutoColExtend(false);
  list.SetOnSortData([](int, bool) {});
  ClickHeader(1);
  ClickHeader(2);
  EXPECT_EQ(list.columnWidth(1), 120);
  EXPECT_EQ(list.columnWidth(2), 120);
}

TEST_F(ListViewSortTest, SortsItsItemsByText)
{
  list.SetAutoSortByText(true);
  ClickHeader(0);
  EXPECT_EQ(Names(), QStringList({"Gamma", "alpha", "beta"}));
  ClickHeader(0);
  EXPECT_EQ(Names(), QStringList({"beta", "alpha", "Gamma"}));
  // Texts, not numbers: "100" < "20" < "3".
  ClickHeader(1);
  // Column 1 starts forward although column 0 was left backward.
  EXPECT_EQ(Names(), QStringList({"Gamma", "beta", "alpha"}));
}

TEST_F(ListViewSortTest, NewHandlerStartsUnsorted)
{
  list.SetOnSortData([](int, bool) {});
  list.SortByColumn(2);
  list.SetOnSortData([this](int column, bool forward) { calls.emplace_back(column, forward); });
  EXPECT_EQ(list.SortedCol(), -1);
  // Setting a handler forgets column 2, so there is nothing to sort again and the new handler is
  // not called.
  list.Resort();
  EXPECT_TRUE(calls.empty());
}

TEST_F(ListViewSortTest, HeaderDrawsTheArrowRightOfTheCaption)
{
  list.SetOnSortData([](int, bool) {});
  list.SortByColumn(1);
  QApplication::processEvents();
  const QImage header = list.header()->grab().toImage();
  // Counts dark pixels in the strip between the end of the caption and the right edge of the
  // section. The 8 and 4 pixel margins keep the caption's last letter and the section border out
  // of the count, so what remains dark is the arrow.
  const auto darkPixels = [&](int column) {
    const int left = list.header()->sectionViewportPosition(column);
    const int from = left + list.header()->fontMetrics().horizontalAdvance(
                                list.headerItem()->text(column)) + 8;
    int dark = 0;
    for (int x = from; x < left + list.columnWidth(column) - 4; ++x)
      for (int y = 2; y < header.height() - 2; ++y)
        if (qGray(header.pixel(x, y)) < 140)
          ++dark;
    return dark;
  };
  EXPECT_GT(darkPixels(1), 5);
  EXPECT_EQ(darkPixels(0), 0);
  EXPECT_EQ(darkPixels(2), 0);
}

}  // namespace
