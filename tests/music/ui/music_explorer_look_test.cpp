// Pictures to look at: with PICROVA_SHOT_DIR set, the music explorer on a
// browsed folder of generated MP3 files by several artists on several
// albums in several genres, with a play list file: the tree opened by
// artist, album, genre and play list with the track list of the selected
// node, the play list playing, and the tag editor on several records,
// written there as PNG files. Run on a real display (xvfb-run with
// QT_QPA_PLATFORM=xcb).
#include "music/ui/mp3_tag_editor.h"
#include "music/ui/music_tree.h"
#include "music/ui/player_panel.h"
#include "music/ui/track_list.h"
#include "tests/music/ui/explorer_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ExplorerLook : public ::testing::Test, public explorerfix::TExplorerFixture {
protected:
  void SetUp() override
  {
    target = qEnvironmentVariable("PICROVA_SHOT_DIR");
    if (target.isEmpty())
      GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
    ASSERT_TRUE(QDir().mkpath(target));
    WriteLibrary();
    Browse();
    explorer->setWindowTitle("Music");
    explorer->move(20, 20);
    ShowAndFocus(explorer->TvTreeMP3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer.get()));
  }

  TTreeNode* Node(const QString& path) const
  {
    return explorer->TvTreeMP3->FindNodeByPath(nullptr, TMP3TreeModel::kPathSeparator, path);
  }
  // Opens the root, selects the node below it and writes the window.
  void Shot(const QString& path, const QString& name)
  {
    TTvTreeMP3* tree = explorer->TvTreeMP3;
    tree->FullCollapse();
    TTreeNode* node = Node(path);
    ASSERT_NE(node, nullptr) << path.toStdString();
    tree->SelectNode(node);
    tree->FlushChange();
    QTest::qWait(150);
    ASSERT_TRUE(explorer->grab().save(target + "/" + name));
  }

  QString target;
};

TEST_F(ExplorerLook, WritesTheTreeTheListsAndTheEditor)
{
  Shot("Artist\nQueen", "music_explorer_artist.png");
  EXPECT_EQ(explorer->LvMP3->Count(), 3);
  Shot("Album\nKind of Blue", "music_explorer_album.png");
  Shot("Genre\nPop\nAbba", "music_explorer_genre.png");
  Shot("Playlists\nFavourites", "music_explorer_playlist_node.png");
  EXPECT_EQ(explorer->LvMP3->Count(), 3);
  Shot("Volume\n/", "music_explorer_folders.png");
  explorer->TvTreeMP3->FullExpand();
  QTest::qWait(100);

  // Three titles in the play list, the second playing.
  explorer->TvTreeMP3->SelectNode(explorer->TvTreeMP3->NodeVolume());
  explorer->TvTreeMP3->FlushChange();
  SelectTitles(explorer->LvMP3, {"Hymn", "Waterloo", "So What"});
  explorer->ActLvMP3AddExecute();
  SelectTitles(explorer->LvPlayList, {"Waterloo"});
  explorer->ActLvPlayPlayExecute();
  ASSERT_TRUE(explorer->Player()->Playing());
  playerClock.Advance(42000);
  QTest::qWait(600);
  ASSERT_TRUE(explorer->grab().save(target + "/music_explorer_playing.png"));

  // The editor on two records of one artist: their shared fields only.
  SelectTitles(explorer->LvMP3, {"Dancing Queen", "Money, Money, Money"});
  TMP3TagRefList selected;
  explorer->LvMP3->GetSelectedTags(selected);
  ASSERT_EQ(selected.Count(), 2);
  TfmMP3Editor editor(explorer.get());
  bool saved = false;
  QTimer::singleShot(400, &editor, [&] {
    saved = editor.grab().save(target + "/music_tag_editor_several.png");
    editor.BtnCancel->click();
  });
  bool unicode = false;
  EXPECT_FALSE(editor.ExecuteEx(selected.Items(), unicode));
  EXPECT_TRUE(saved);
  EXPECT_TRUE(sink.Messages().empty());
}

}  // namespace
