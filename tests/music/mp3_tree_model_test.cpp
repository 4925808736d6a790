/*
 * Drives the tree model without a view, on a fixed index of five records and two play lists. Setup
 * makes five empty roots, and expanding a node fills it. A path lookup expands what it passes, so
 * the lookup helper also changes the state of the model. The tests then query nodes for their
 * records, swap folder pictures on selection and resynchronize after the records have changed.
 * Folder names match by exact case, while artists, genres and root names are looked up ignoring
 * case.
 */
#include "music/mp3_tree_model.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

namespace {

TMP3Tag Record(const QString& fileName, const QString& artist, const QString& album,
               const QString& genre)
{
  // The title is the bare file name, "/m/Rock/a.mp3" giving "a", so expected lists can be written
  // as single letters. The cut of four characters fits a suffix like ".mp3" only.
  TMP3Tag tag;
  tag.FileName = fileName;
  tag.Title = fileName.mid(fileName.lastIndexOf(u'/') + 1).chopped(4);
  tag.Artist = artist;
  tag.Album = album;
  tag.Genre = genre;
  return tag;
}

QStringList Children(const TTreeNode* node)
{
  QStringList texts;
  for (int i = 0; i < node->Count(); ++i)
    texts.append(node->Item(i)->Text());
  return texts;
}

QStringList Titles(const TMP3TagRefList& list)
{
  // Sorted, so the query rows compare which records come back and not their order. Tests about
  // order read the entries themselves.
  QStringList titles;
  for (PMP3Tag tag : list.Items())
    titles.append(tag->Title);
  std::sort(titles.begin(), titles.end());
  return titles;
}

constexpr QChar kSep = TMP3TreeModel::kPathSeparator;

QString Path(const QStringList& parts)
{
  // The top folder's node text is itself "/", so paths are joined with the model's own separator.
  return parts.join(kSep);
}

class TreeModelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    // The records hold the edge cases: folders Rock and rock, artists Abba and abba, one record
    // without artist, and one without album and genre. The tests rely on this adding order, for
    // instance on c being entry 2.
    index.AddTag(Record("/m/Rock/a.mp3", "Queen", "Opera", "Rock"));
    index.AddTag(Record("/m/Rock/b.mp3", "Queen", "Jazz", "Rock"));
    index.AddTag(Record("/m/rock/c.mp3", "", "Opera", "Pop"));
    index.AddTag(Record("/m/Pop/d.mp3", "Abba", "", ""));
    index.AddTag(Record("/n/e.mp3", "abba", "Arrival", "Pop"));
    favourites = dir.filePath("Favourites.m3u");
    // Lists e before a, the reverse of the index, and one file that the index does not hold.
    testenv::WriteFile(favourites, "/n/e.mp3\r\n/m/Rock/a.mp3\r\n/m/other.mp3\r\n");
    index.AddPlayList(favourites);
    // No such file is written, yet the list still gets a node. The inner dot shows that only the
    // last suffix is cut from its name.
    index.AddPlayList(dir.filePath("gone.list.m3u"));
    model.Setup(&index);
  }

  // A null start node means the path begins at the roots.
  TTreeNode* Find(const QStringList& parts) { return model.FindNodeByPath(nullptr, kSep, Path(parts)); }

  QTemporaryDir dir;
  QString favourites;
  // Setup gets the address of this list. Members are destroyed in reverse order, so declaring it
  // before the model lets it outlive the model.
  TMP3TagList index;
  TMP3TreeModel model;
};

TEST_F(TreeModelTest, SetupMakesTheFiveRootsMarkedForChildren)
{
  ASSERT_EQ(model.RootCount(), 5);
  QStringList texts;
  for (int i = 0; i < model.RootCount(); ++i) {
    texts.append(model.Root(i)->Text());
    // Marked as having children while the count is still 0, so a view can offer to expand a root
    // that has not been filled yet.
    EXPECT_TRUE(model.Root(i)->HasChildren());
    EXPECT_EQ(model.Root(i)->Count(), 0);
  }
  EXPECT_EQ(texts, QStringList({"Volume", "Artist", "Album", "Genre", "Playlists"}));
  EXPECT_EQ(model.Count(), 5);
  EXPECT_EQ(model.Tags().Count(), 5);

  // Without an index the roots remain and the list of records is empty.
  model.Setup(nullptr);
  EXPECT_EQ(model.RootCount(), 5);
  EXPECT_EQ(model.Tags().Count(), 0);
}

TEST_F(TreeModelTest, EachRootIsFilledWhenExpanded)
{
  model.Expand(model.NodeVolume());
  ASSERT_EQ(Children(model.NodeVolume()), QStringList({"/"}));
  const TTreeNode* slash = model.NodeVolume()->Item(0);
  // The folder nodes below "/" are there without expanding it: expanding the volume root builds
  // the whole folder tree at once.
  EXPECT_EQ(Children(slash), QStringList({"m", "n"}));
  // Folders that differ only in case are two nodes.
  EXPECT_EQ(Children(slash->Item(0)), QStringList({"Pop", "Rock", "rock"}));
  EXPECT_EQ(slash->Item(0)->Item(1)->ImageIndex(), mp3img::kFolder);

  model.Expand(model.NodeArtist());
  // Sorted by character code: "<" comes before letters and capitals before small letters. Abba and
  // abba are separate nodes, although querying either ignores case.
  EXPECT_EQ(Children(model.NodeArtist()), QStringList({"<empty>", "Abba", "Queen", "abba"}));
  EXPECT_EQ(model.NodeArtist()->Item(1)->ImageIndex(), mp3img::kArtist);
  model.Expand(model.NodeAlbum());
  EXPECT_EQ(Children(model.NodeAlbum()), QStringList({"<empty>", "Arrival", "Jazz", "Opera"}));
  model.Expand(model.NodeGenre());
  EXPECT_EQ(Children(model.NodeGenre()), QStringList({"<empty>", "Pop", "Rock"}));
  // A genre's artists come when it is expanded.
  TTreeNode* pop = model.NodeGenre()->Item(1);
  EXPECT_TRUE(pop->HasChildren());
  model.Expand(pop);
  // Only artists with a record in this genre appear: c has genre Pop but no artist, and e is by
  // abba.
  EXPECT_EQ(Children(pop), QStringList({"<empty>", "abba"}));
  model.Expand(model.NodePlayList());
  EXPECT_EQ(Children(model.NodePlayList()), QStringList({"Favourites", "gone.list"}));
  EXPECT_EQ(model.NodePlayList()->Item(0)->ImageIndex(), mp3img::kPlayList);
}

TEST_F(TreeModelTest, FolderPathsAreSlashAndTheNamesEachFollowedBySlash)
{
  EXPECT_EQ(TMP3TreeModel::FolderPath(Find({"Volume", "/"})), "/");
  // The text of the volume root is not part of the path. The closing slash matches the form in
  // which QueryFolder is given a folder.
  EXPECT_EQ(TMP3TreeModel::FolderPath(Find({"Volume", "/", "m", "rock"})), "/m/rock/");
}

struct QueryRow {
  const char* name;
  QStringList path;
  TMP3NodeKind kind;
  QStringList titles;
};
PICROVA_PRINT_ROW_BY_NAME(QueryRow)

class TreeQuery : public TreeModelTest, public ::testing::WithParamInterface<QueryRow> {};

TEST_P(TreeQuery, ASelectedNodeListsItsRecords)
{
  const QueryRow& row = GetParam();
  const TTreeNode* node = Find(row.path);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(model.Kind(node), row.kind);
  TMP3TagRefList target;
  // Filled beforehand, so rows that expect no records also prove that QueryNode empties the target
  // for nodes that list nothing.
  target.AddFromList(index);  // cleared first
  model.QueryNode(node, target);
  EXPECT_EQ(Titles(target), row.titles);
}

const QStringList kAll{"a", "b", "c", "d", "e"};

// A folder lists just the files directly in it, so "m" is empty although its subfolders hold four
// records. Below a genre both values must match: artist abba alone gives d and e, but under Pop
// just e, as d has no genre. A play list leaves out files that are not in the index, here
// /m/other.mp3.
INSTANTIATE_TEST_SUITE_P(
    Rows, TreeQuery,
    ::testing::Values(
        QueryRow{"volume_root", {"Volume"}, nkVolumeRoot, kAll},
        QueryRow{"artist_root", {"artist"}, nkArtistRoot, kAll},
        QueryRow{"album_root", {"Album"}, nkAlbumRoot, kAll},
        QueryRow{"genre_root", {"Genre"}, nkGenreRoot, kAll},
        QueryRow{"play_list_root", {"Playlists"}, nkPlayListRoot, {}},
        QueryRow{"exactly_that_folder", {"Volume", "/", "m", "Rock"}, nkFolder, {"a", "b"}},
        QueryRow{"the_folder_in_lower_case", {"Volume", "/", "m", "rock"}, nkFolder, {"c"}},
        QueryRow{"a_folder_without_files", {"Volume", "/", "m"}, nkFolder, {}},
        QueryRow{"artist_ignoring_case", {"Artist", "abba"}, nkArtist, {"d", "e"}},
        QueryRow{"empty_artist", {"Artist", "<empty>"}, nkArtist, {"c"}},
        QueryRow{"album", {"Album", "Opera"}, nkAlbum, {"a", "c"}},
        QueryRow{"empty_album", {"Album", "<empty>"}, nkAlbum, {"d"}},
        QueryRow{"genre", {"Genre", "Rock"}, nkGenre, {"a", "b"}},
        QueryRow{"empty_genre", {"Genre", "<empty>"}, nkGenre, {"d"}},
        QueryRow{"artist_below_a_genre", {"Genre", "Pop", "abba"}, nkGenreArtist, {"e"}},
        QueryRow{"play_list", {"Playlists", "Favourites"}, nkPlayList, {"a", "e"}},
        QueryRow{"play_list_that_is_gone", {"Playlists", "gone.list"}, nkPlayList, {}}),
    ::testing::PrintToStringParamName());

TEST_F(TreeModelTest, APlayListKeepsItsOrderAndTheRootsKeepTheIndexOrder)
{
  // Sorting moves the index away from its adding order, and the model is set up again to start
  // from the new one.
  index.Sortby(sbArtist);
  model.Setup(&index);
  TMP3TagRefList target;
  model.QueryNode(Find({"Playlists", "Favourites"}), target);
  ASSERT_EQ(target.Count(), 2);
  // The order of the play list file: sorted by title or by path, a would come first.
  EXPECT_EQ(target.GetEntry(0)->Title, "e");
  EXPECT_EQ(target.GetEntry(1)->Title, "a");
  // The look-up of the play list sorted nothing the roots show.
  model.QueryNode(model.NodeVolume(), target);
  // Compares pointers: a query hands out the index's own records, not copies.
  for (int i = 0; i < index.Count(); ++i)
    EXPECT_EQ(target.GetEntry(i), index.GetEntry(i));
}

TEST_F(TreeModelTest, FindNodeByPath)
{
  EXPECT_EQ(model.FindNodeByPath(nullptr, kSep, QString()), nullptr);
  // Folders need the exact case, since Rock and rock can exist side by side. The artist and genre
  // lookups below accept any case.
  EXPECT_EQ(Find({"Volume", "/", "m", "ROCK"}), nullptr);
  EXPECT_EQ(Find({"Volume", "/", "M"}), nullptr);
  const TTreeNode* queen = Find({"ARTIST", "queen"});
  ASSERT_NE(queen, nullptr);
  EXPECT_EQ(queen->Text(), "Queen");
  // With a start node the path is relative to it, so "Genre" itself is not part of it.
  const TTreeNode* rock = model.FindNodeByPath(model.NodeGenre(), kSep, "rock");
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->Text(), "Rock");
  EXPECT_EQ(Find({"Artist", "Nobody"}), nullptr);
  // Finding walks down by expanding.
  EXPECT_TRUE(model.NodeArtist()->Expanded());
  // The path is built from the node texts, so it has "Queen" although "queen" was searched for.
  EXPECT_EQ(TTreeNodeModel::GetNodePath(kSep, queen), Path({"Artist", "Queen"}));
  EXPECT_EQ(TTreeNodeModel::GetRootNode(const_cast<TTreeNode*>(queen)), model.NodeArtist());
}

TEST_F(TreeModelTest, LocateNodeFindsTheRecordsValueBelowItsRoot)
{
  const TMP3Tag& c = *index.GetEntry(2);
  EXPECT_EQ(model.LocateNode(nkArtistRoot, c)->Text(), "<empty>");
  EXPECT_EQ(model.LocateNode(nkAlbumRoot, c)->Text(), "Opera");
  EXPECT_EQ(model.LocateNode(nkGenreRoot, c)->Text(), "Pop");
  TMP3Tag stranger = c;
  stranger.Genre = "Polka";
  // A value without a node gives null. It does not fall back to "<empty>", which stands for
  // records whose field is blank.
  EXPECT_EQ(model.LocateNode(nkGenreRoot, stranger), nullptr);
}

TEST_F(TreeModelTest, TheSelectedFolderShowsTheOpenPicture)
{
  TTreeNode* rock = Find({"Volume", "/", "m", "Rock"});
  TTreeNode* lower = Find({"Volume", "/", "m", "rock"});
  // The first argument is the newly selected node, the second the one that was selected before,
  // null if there was none. Folder pictures swap; an artist root keeps its own.
  model.SelectionChanged(rock, nullptr);
  EXPECT_EQ(rock->ImageIndex(), mp3img::kFolderSelected);
  model.SelectionChanged(lower, rock);
  EXPECT_EQ(rock->ImageIndex(), mp3img::kFolder);
  EXPECT_EQ(lower->ImageIndex(), mp3img::kFolderSelected);
  model.SelectionChanged(model.NodeArtist(), lower);
  EXPECT_EQ(lower->ImageIndex(), mp3img::kFolder);
  EXPECT_EQ(model.NodeArtist()->ImageIndex(), mp3img::kArtist);
}

TEST_F(TreeModelTest, ResynchronizeFallsBackToWhatStillExists)
{
  // The only artist "Queen" is renamed: the artist root is what is left.
  for (PMP3Tag tag : index.Items()) {
    // Items hands out pointers to the live records, so this edit changes the index itself. The
    // tree learns of it only through Resynchronize.
    if (tag->Artist == "Queen")
      tag->Artist = "Queens";
  }
  // The path is followed as far as it still exists, and the last node reached is returned.
  TTreeNode* node = model.Resynchronize(index, Path({"Artist", "Queen"}));
  EXPECT_EQ(node, model.NodeArtist());
  EXPECT_TRUE(Children(model.NodeArtist()).contains("Queens"));

  // When not even the root is found, or the path is empty, the volume root is the fallback.
  EXPECT_EQ(model.Resynchronize(index, Path({"Nowhere", "at", "all"})), model.NodeVolume());
  EXPECT_EQ(model.Resynchronize(index, QString()), model.NodeVolume());
  node = model.Resynchronize(index, Path({"Genre", "Pop", "abba"}));
  EXPECT_EQ(TTreeNodeModel::GetNodePath(kSep, node), Path({"Genre", "Pop", "abba"}));
}

TEST_F(TreeModelTest, ResynchronizeKeepsTheFoldersOnlyWhileTheirRootIsExpanded)
{
  const QString lower = Path({"Volume", "/", "m", "rock"});
  // The lookup also expands the volume root, which the first half of this test depends on.
  ASSERT_NE(model.FindNodeByPath(nullptr, kSep, lower), nullptr);
  TMP3TagRefList onlyUpper;
  // Holds a and b only, so no record is left in /m/rock or /m/Pop.
  index.QueryFolder("/m/Rock/", onlyUpper);

  // Expanded: the folders are added again and the old nodes stay.
  ASSERT_TRUE(model.NodeVolume()->Expanded());
  TTreeNode* node = model.Resynchronize(onlyUpper, lower);
  // The node is still found, though none of the new records lies in that folder.
  EXPECT_EQ(TTreeNodeModel::GetNodePath(kSep, node), lower);
  EXPECT_FALSE(model.NodeArtist()->Expanded());
  EXPECT_EQ(model.NodeArtist()->Count(), 0);
  EXPECT_TRUE(model.NodeArtist()->HasChildren());

  // Collapsed: the folders are made anew, without the one that is gone.
  model.NoteExpanded(model.NodeVolume(), false);
  node = model.Resynchronize(onlyUpper, lower);
  // Rock does not stand in for rock, so the walk stops at their parent.
  EXPECT_EQ(TTreeNodeModel::GetNodePath(kSep, node), Path({"Volume", "/", "m"}));
  EXPECT_EQ(Children(node), QStringList({"Rock"}));
}

}  // namespace
