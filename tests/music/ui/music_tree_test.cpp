// The music tree as a view: the delayed change, the double-click and key
// rules, the right click, the list it fills and the refresh that keeps the
// selection and the scroll position.
#include "music/ui/music_tree.h"

#include "music/ui/track_list.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

TMP3Tag Record(int i, const QString& artist)
{
  TMP3Tag tag;
  tag.FileName = QStringLiteral("/music/%1/t%2.mp3").arg(artist).arg(i, 3, 10, QChar(u'0'));
  tag.Title = QStringLiteral("Title %1").arg(i);
  tag.Artist = artist;
  tag.Album = QStringLiteral("Album %1").arg(i % 7);
  tag.Genre = i % 2 ? "Rock" : "Pop";
  return tag;
}

class MusicTreeTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (int i = 0; i < 60; ++i)
      index.AddTag(Record(i, QStringLiteral("Artist %1").arg(i % 30, 2, 10, QChar(u'0'))));
    tree.LvMP3 = &list;
    tree.OnChange = [this](TTreeViewSpecial*) { ++changes; };
    tree.OnDblClick = [this](TTreeViewSpecial*, TTreeNode* node) { clicked.push_back(node); };
    tree.resize(220, 160);
    tree.show();
    tree.Setup(&index);
    QApplication::processEvents();
  }

  TTreeNode* Path(const QString& path)
  {
    return tree.FindNodeByPath(nullptr, TMP3TreeModel::kPathSeparator, path);
  }
  QPoint At(TTreeNode* node) const
  {
    return tree.visualRect(tree.NodeModel()->IndexOf(node)).center();
  }
  // A double click as the window system delivers it: the widget overload of
  // QTest::mouseDClick sends the double-click event alone, without the
  // press and release before it.
  void DoubleClick(TTreeNode* node)
  {
    const QPoint at = At(node);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
  }

  TMP3TagList index;
  TTvTreeMP3 tree;
  TLvMP3 list;
  int changes = 0;
  std::vector<TTreeNode*> clicked;
};

TEST_F(MusicTreeTest, SetupSelectsTheFoldersRootAndListsTheIndex)
{
  EXPECT_EQ(tree.Selected(), tree.NodeVolume());
  EXPECT_EQ(list.Count(), 60);
  EXPECT_EQ(tree.Count(), 5);
  EXPECT_EQ(tree.model()->rowCount(), 5);
  EXPECT_TRUE(tree.model()->hasChildren(tree.model()->index(1, 0)));
}

TEST_F(MusicTreeTest, ASelectionChangeListsItsRecords50msLater)
{
  changes = 0;
  tree.setCurrentIndex(tree.NodeModel()->IndexOf(tree.NodePlayList()));
  EXPECT_TRUE(tree.ChangeTimer()->isActive());
  EXPECT_EQ(tree.ChangeTimer()->interval(), 50);
  EXPECT_EQ(list.Count(), 60);
  EXPECT_EQ(changes, 0);
  // Moves in quick succession make one change.
  tree.setCurrentIndex(tree.NodeModel()->IndexOf(Path("Artist\nArtist 03")));
  // The wait guards against a hang only; the timer's pace is the loop's.
  EXPECT_TRUE(QTest::qWaitFor([this] { return changes > 0; }, 30000));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(tree.ChangeTimer()->isActive()) << "no second change to come";
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(MusicTreeTest, ExpandingInTheViewFillsTheNode)
{
  tree.expand(tree.NodeModel()->IndexOf(tree.NodeArtist()));
  QApplication::processEvents();
  EXPECT_EQ(tree.NodeArtist()->Count(), 30);
  EXPECT_TRUE(tree.NodeArtist()->Expanded());
  tree.collapse(tree.NodeModel()->IndexOf(tree.NodeArtist()));
  EXPECT_FALSE(tree.NodeArtist()->Expanded());
  // Finding a node expands its way in the view too.
  TTreeNode* node = Path("Genre\nRock\nArtist 05");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(tree.isExpanded(tree.NodeModel()->IndexOf(node->Parent())));
  tree.FullCollapse();
  EXPECT_FALSE(tree.isExpanded(tree.NodeModel()->IndexOf(tree.NodeGenre())));
  EXPECT_FALSE(tree.NodeGenre()->Expanded());
  tree.FullExpand();
  EXPECT_TRUE(tree.NodeGenre()->Item(0)->Expanded());
  EXPECT_EQ(tree.NodeGenre()->Item(0)->Count(), 15);
}

TEST_F(MusicTreeTest, DoubleClickRules)
{
  TTreeNode* artist = Path("Artist\nArtist 01");
  TTreeNode* genre = Path("Genre\nPop");
  QApplication::processEvents();
  // A node that is not the selected one: nothing.
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, At(artist));
  tree.SelectNode(artist);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, At(artist));
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], artist);
  // A node with children is only handled with WantDblClick, and then it
  // keeps its expansion.
  // The artists' root is folded so that the genre is on screen.
  tree.collapse(tree.NodeModel()->IndexOf(tree.NodeArtist()));
  tree.SelectNode(genre);
  tree.collapse(tree.NodeModel()->IndexOf(genre));
  QApplication::processEvents();
  ASSERT_TRUE(tree.viewport()->rect().contains(At(genre)));
  DoubleClick(genre);
  EXPECT_EQ(clicked.size(), 1u);
  EXPECT_TRUE(tree.isExpanded(tree.NodeModel()->IndexOf(genre)));
  tree.WantDblClick = true;
  DoubleClick(genre);
  EXPECT_EQ(clicked.size(), 2u);
  EXPECT_TRUE(tree.isExpanded(tree.NodeModel()->IndexOf(genre)));
  // Enter and Space count as double clicks.
  tree.WantDblClick = false;
  tree.SelectNode(artist);
  QTest::keyClick(&tree, Qt::Key_Return);
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_EQ(clicked.size(), 4u);
}

TEST_F(MusicTreeTest, ARightClickSelectsTheNodeFirst)
{
  TTreeNode* artist = Path("Artist\nArtist 02");
  QApplication::processEvents();
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, At(artist));
  EXPECT_EQ(tree.Selected(), artist);
}

TEST_F(MusicTreeTest, ResynchronizeKeepsTheSelectionAndTheTopNode)
{
  tree.resize(220, 120);
  TTreeNode* artist = Path("Artist\nArtist 25");
  tree.SelectNode(artist);
  TTreeNode* top = Path("Artist\nArtist 20");
  tree.SetTopItem(top);
  QApplication::processEvents();
  ASSERT_EQ(tree.TopItem(), top);
  const int scroll = tree.verticalScrollBar()->value();
  index.GetEntry(0)->Title = "Changed";
  tree.Resynchronize(index);
  QApplication::processEvents();
  EXPECT_EQ(tree.GetNodePath(TMP3TreeModel::kPathSeparator, tree.Selected()),
            "Artist\nArtist 25");
  EXPECT_EQ(tree.TopItem()->Text(), "Artist 20");
  EXPECT_EQ(tree.verticalScrollBar()->value(), scroll);
  EXPECT_EQ(list.Count(), 2);

  // The selected artist is gone: its root is selected and lists everything.
  TMP3TagRefList without;
  for (PMP3Tag tag : index.Items())
    if (tag->Artist != "Artist 25")
      without.Add(tag);
  tree.Resynchronize(without);
  EXPECT_EQ(tree.Selected(), tree.NodeArtist());
  EXPECT_EQ(list.Count(), 58);
}

TEST_F(MusicTreeTest, TheSelectedFolderShowsTheOpenFolder)
{
  TTreeNode* a = Path("Volume\n/\nmusic\nArtist 01");
  TTreeNode* b = Path("Volume\n/\nmusic\nArtist 02");
  tree.SelectNode(a);
  EXPECT_EQ(a->ImageIndex(), mp3img::kFolderSelected);
  EXPECT_EQ(list.Count(), 2);
  tree.setCurrentIndex(tree.NodeModel()->IndexOf(b));
  EXPECT_EQ(a->ImageIndex(), mp3img::kFolder);
  EXPECT_EQ(b->ImageIndex(), mp3img::kFolderSelected);
}

}  // namespace
