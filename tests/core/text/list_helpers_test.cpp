/*
 * Checks the automatic column widths and the scrolling that centres a selected row. The width
 * arithmetic runs on fixed text metrics, so results can be worked out by hand, and one test
 * repeats it on a real tree widget. Centring is tested first as plain index arithmetic and then on
 * a shown tree of 100 rows. The widget tests need a running QApplication.
 */
#include "core/text/list_helpers.h"

#include <gtest/gtest.h>

#include "core/text/text_metrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

// 6 pixels a character at 96 dpi: a = 1.25, b = ceil(7.5) = 8, c = 8 * 1.05.
TEST(AutoSizeColumnWidths, LongestTextInAverageCharactersOrTheCaption)
{
  const TFixedTextMetrics metrics(6, 13);
  const std::vector<TListRowTexts> rows = {
      {"photo.jpg", "1 KB", "2023-01-01"},
      {"a.png", "23 KB"},                      // no third sub-item: the scan stops here
      {"x", "1", "a much longer date text"}};  // ...so this one does not count
  // Two characters are added to each text before measuring, so the nine of "photo.jpg" count as 11
  // and the five of "23 KB" as 7. The 117.6 pixels come out as 118.
  const auto widths = AutoSizeColumnWidths(metrics, 96, {"Name", "Size", "Date taken"}, rows, 0,
                                           false, 0);
  // Name: 11 characters, (11 + 3) * 8.4 = 117.6; caption 1.25 * 36 = 45.
  // Size: 7 characters, 10 * 8.4 = 84. Date taken: 12, 15 * 8.4 = 126.
  EXPECT_EQ(widths, std::vector<int>({118, 84, 126}));
}

TEST(AutoSizeColumnWidths, At120DpiNothingIsScaled)
{
  const TFixedTextMetrics metrics(6, 13);
  // a = 1: "Description00" is 13 characters, b = 6, c = 6.3, (13 + 3) * 6.3 = 100.8.
  const auto widths = AutoSizeColumnWidths(metrics, 120, {"Description"}, {{"ab"}}, 0, false, 0);
  EXPECT_EQ(widths, std::vector<int>({101}));
}

TEST(AutoSizeColumnWidths, WideCharactersAreNotStretched)
{
  // With no rows the caption alone decides the width.
  const TFixedTextMetrics metrics(10, 16);
  // b = ceil(12.5) = 13, no 5 % more; "ab00" is 4: (4 + 3) * 13 = 91.
  EXPECT_EQ(AutoSizeColumnWidths(metrics, 96, {"ab"}, {}, 0, false, 0), std::vector<int>({91}));
}

TEST(AutoSizeColumnWidths, ImagesWidenTheFirstColumnAndTheLastFills)
{
  const TFixedTextMetrics metrics(6, 13);
  const std::vector<TListRowTexts> rows = {{"photo.jpg", "1 KB", "2023-01-01"}};
  // The image width goes to the first column only. In the second call 100 - 134 - 76 is negative,
  // so the last column falls back to its caption: "Date taken" plus two characters is 12 * 6 = 72,
  // and 72 * 1.25 = 90.
  const auto widths = AutoSizeColumnWidths(metrics, 96, {"Name", "Size", "Date taken"}, rows, 16,
                                           true, 500);
  // Name 118 + 16; Size: "Size00" and "1 KB00" are 6, 9 * 8.4 = 75.6.
  EXPECT_EQ(widths, std::vector<int>({134, 76, 500 - 134 - 76}));
  // With no room left, the last column keeps its caption's width.
  EXPECT_EQ(AutoSizeColumnWidths(metrics, 96, {"Name", "Size", "Date taken"}, rows, 16, true, 100)
                .back(),
            90);
}

TEST(AutoSizeListViewColumns, SizesTheColumnsOfAListView)
{
  QTreeWidget list;
  list.setColumnCount(2);
  list.setHeaderLabels({"Name", "Size"});
  auto* item = new QTreeWidgetItem(&list, QStringList{"a rather long file name.jpg", "1 KB"});
  (void)item;
  list.resize(600, 200);
  AutoSizeListViewColumns(&list, false);
  // Measured with the list's own font, so the test holds for whatever font the platform supplies.
  const QFontMetrics fm(list.font());
  EXPECT_GT(list.columnWidth(0), fm.horizontalAdvance("a rather long file name.jpg"));
  EXPECT_LT(list.columnWidth(1), list.columnWidth(0));
}

struct CenterCase {
  const char* name;
  int top, last, selected;
  // Empty when the selection is already in view and nothing should scroll.
  std::optional<int> newTop;
};

TEST(CenteredTopIndex, SelectedComesToTheMiddle)
{
  // The new top is the selected row minus half the visible span: with rows 10 to 20 the half is 5,
  // so row 20 gives 15. The first and last visible rows already count as out of view. For row 5
  // with a half span of 10 the result would be -5 and is held at 0.
  const CenterCase cases[] = {
      {"InView", 10, 20, 15, std::nullopt},
      {"JustBelowTop", 10, 20, 11, std::nullopt},
      {"AtTheTopIsCentred", 10, 20, 10, 5},
      {"LastVisibleIsCentred", 10, 20, 20, 15},
      {"FarBelow", 0, 20, 50, 40},
      {"AboveTheTop", 30, 50, 5, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CenteredTopIndex(c.top, c.last, c.selected), c.newTop) << c.name;
}

class CenterTree : public ::testing::Test {
 protected:
  void SetUp() override
  {
    for (int i = 0; i < 100; ++i)
      new QTreeWidgetItem(&tree, QStringList{QString("Node %1").arg(i)});
    tree.resize(200, 200);
    // Row rectangles are only meaningful once the tree has been shown and laid out.
    tree.show();
    QApplication::processEvents();
  }
  int TopRow() const { return tree.indexAt(QPoint(1, 1)).row(); }
  int LastVisibleRow() const
  {
    int last = 0;
    for (int i = 0; i < 100; ++i) {
      const QRect r = tree.visualRect(tree.model()->index(i, 0));
      // Counts only rows that fit completely. Rows scrolled off above the viewport pass this test
      // too, but a later row overwrites them.
      if (r.top() + r.height() <= tree.viewport()->height())
        last = i;
    }
    return last;
  }
  void Select(int row) { tree.setCurrentItem(tree.topLevelItem(row)); }

  QTreeWidget tree;
};

TEST_F(CenterTree, ANodeOutOfViewComesToTheMiddle)
{
  // Taken from the tree itself, so the expected row does not depend on font or row height.
  const int span = LastVisibleRow() - TopRow();
  ASSERT_GT(span, 2);
  tree.scrollToTop();
  Select(60);
  // Making an item current can scroll it into view, so the tree is moved back to the top to put
  // row 60 out of sight again.
  tree.scrollToTop();
  CenterSelectedTreeNode(&tree);
  QApplication::processEvents();
  EXPECT_EQ(TopRow(), 60 - span / 2);
}

TEST_F(CenterTree, ANodeInViewStaysWhereItIs)
{
  tree.scrollToTop();
  Select(3);
  CenterSelectedTreeNode(&tree);
  EXPECT_EQ(TopRow(), 0);
}

TEST_F(CenterTree, CollapsedChildrenDoNotCount)
{
  auto* parent = tree.topLevelItem(0);
  for (int i = 0; i < 50; ++i)
    new QTreeWidgetItem(parent, QStringList{QString("Child %1").arg(i)});
  // The 50 children sit under a collapsed row 0. If they were counted, node 60 would stand at
  // position 110 and the top row would come out wrong.
  const int span = LastVisibleRow() - TopRow();
  Select(60);
  tree.scrollToTop();
  CenterSelectedTreeNode(&tree);
  QApplication::processEvents();
  EXPECT_FALSE(parent->isExpanded());
  EXPECT_EQ(TopRow(), 60 - span / 2);
}

}  // namespace
