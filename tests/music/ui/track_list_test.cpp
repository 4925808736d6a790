// The track list as a view: a click on a column header sorts forward, a
// second one backward, with the selected record selected again; a new list
// comes in the current order with nothing selected; the active row follows
// its record; the selection in view order; and the scroll rule.
#include "music/ui/track_list.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <vector>

namespace {

class TrackListTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* titles[] = {"Delta", "alpha", "Charlie", "bravo", "Echo"};
    for (int i = 0; i < 5; ++i) {
      TMP3Tag& tag = tags[static_cast<size_t>(i)];
      tag.FileName = QStringLiteral("/music/t%1.mp3").arg(i);
      tag.Title = titles[i];
      tag.Artist = QStringLiteral("Artist %1").arg(4 - i);
      tag.Duration = 1000 * (i % 3 + 1);
      list.Add(&tag);
    }
    view.resize(700, 300);
    view.show();
    view.Setup(&list);
    QApplication::processEvents();
  }

  QStringList Shown() const
  {
    QStringList titles;
    for (int row = 0; row < view.Count(); ++row)
      titles.append(view.Model().Tag(row)->Title);
    return titles;
  }
  void ClickHeader(int column)
  {
    const int x = view.header()->sectionViewportPosition(column) + 10;
    QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, {},
                      QPoint(x, view.header()->height() / 2));
  }

  std::vector<TMP3Tag> tags = std::vector<TMP3Tag>(5);
  TMP3TagRefList list;
  TLvMP3 view;
};

TEST_F(TrackListTest, HeaderClicksSortForwardThenBackwardAndKeepTheSelection)
{
  EXPECT_EQ(Shown(), QStringList({"Delta", "alpha", "Charlie", "bravo", "Echo"}));
  // The index's title order: capitals first.
  view.SetSelectedTag(&tags[1]);  // alpha
  ClickHeader(0);
  EXPECT_EQ(Shown(), QStringList({"Charlie", "Delta", "Echo", "alpha", "bravo"}));
  EXPECT_EQ(view.SelectedTag(), &tags[1]);
  EXPECT_EQ(view.SelectedRows(), QList<int>({3}));
  ClickHeader(0);
  EXPECT_EQ(Shown(), QStringList({"bravo", "alpha", "Echo", "Delta", "Charlie"}));
  EXPECT_EQ(view.SelectedTag(), &tags[1]);
  EXPECT_EQ(view.SelectedRows(), QList<int>({1}));

  // Another column starts forward again; twice on Duration is descending.
  ClickHeader(1);
  EXPECT_EQ(Shown(), QStringList({"Echo", "bravo", "Charlie", "alpha", "Delta"}));
  ClickHeader(3);
  ClickHeader(3);
  ASSERT_EQ(view.Count(), 5);
  for (int row = 1; row < view.Count(); ++row)
    EXPECT_GE(view.Model().Tag(row - 1)->Duration, view.Model().Tag(row)->Duration) << row;
  EXPECT_EQ(view.SortState().SortedCol(), 3);
  EXPECT_FALSE(view.SortState().Forward());
  // The list itself keeps its order.
  EXPECT_EQ(list.GetEntry(0)->Title, "Delta");
}

TEST_F(TrackListTest, ANewListComesInTheCurrentOrderWithNothingSelected)
{
  ClickHeader(0);
  view.SelectRows({0, 1});
  TMP3TagRefList three;
  for (int i : {4, 0, 3})
    three.Add(&tags[static_cast<size_t>(i)]);
  view.Setup(&three);
  EXPECT_EQ(Shown(), QStringList({"Delta", "Echo", "bravo"}));
  EXPECT_EQ(view.SelCount(), 0);
  view.Setup(nullptr);
  EXPECT_EQ(view.Count(), 0);
  EXPECT_EQ(view.SelectedTag(), nullptr);
}

TEST_F(TrackListTest, TheActiveRowAndTheSelectionFollowTheirRecords)
{
  view.SetActiveTag(&tags[1]);  // alpha, row 1
  EXPECT_EQ(view.ActiveIdx(), 1);
  view.SetActiveTag(nullptr);
  EXPECT_EQ(view.ActiveIdx(), 1);
  ClickHeader(0);
  EXPECT_EQ(view.ActiveIdx(), 3);
  EXPECT_EQ(view.ActiveTag(), &tags[1]);
  // The selection in view order, whatever order the rows are given in.
  view.SelectRows({2, 1});
  TMP3TagRefList selected;
  view.GetSelectedTags(selected);
  ASSERT_EQ(selected.Count(), 2);
  EXPECT_EQ(selected.GetEntry(0)->Title, "Delta");
  EXPECT_EQ(selected.GetEntry(1)->Title, "Echo");
  EXPECT_EQ(view.Duration(), 9000);
}

TEST(TrackListScroll, OnlyALongEnoughListBelowItsFirstRowScrolls)
{
  std::vector<TMP3Tag> tags(200);
  TMP3TagRefList list;
  for (size_t i = 0; i < tags.size(); ++i) {
    tags[i].FileName = QStringLiteral("/music/t%1.mp3").arg(i, 3, 10, QChar(u'0'));
    list.Add(&tags[i]);
  }
  TLvMP3 view;
  view.resize(500, 200);
  view.show();
  view.Setup(&list);
  QApplication::processEvents();
  view.SetSelectedTag(&tags[150]);
  QApplication::processEvents();
  const int scrolled = view.verticalScrollBar()->value();
  EXPECT_GT(scrolled, 0);
  EXPECT_TRUE(view.viewport()->rect().intersects(
      view.visualRect(view.Model().index(150, 0))));
  // The first row is not scrolled to.
  view.SetSelectedTag(&tags[0]);
  QApplication::processEvents();
  EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(view.SelectedTag(), &tags[0]);
  // The top row is set apart from the selection.
  view.SetTopItemTag(&tags[40]);
  QApplication::processEvents();
  EXPECT_EQ(view.TopItemTag(), &tags[40]);
}

}  // namespace
