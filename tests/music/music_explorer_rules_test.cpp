/*
 * Checks the explorer's decisions as plain functions, without any window: the next title to play,
 * the moves of selected rows, which drops are accepted and what they change, the texts and table
 * made from a play list, and which actions are enabled. Most groups are tables whose rows pair an
 * input with the full expected result. The action rows start from one idle state with everything
 * enabled and state just the differences. Random draws are seeded, and the dropped files are real
 * ones in a temporary folder.
 */
#include "music/music_explorer_rules.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

TMP3Tag Record(const QString& fileName, const QString& title = {}, const QString& artist = {},
               const QString& genre = {}, int duration = 0)
{
  TMP3Tag tag;
  tag.FileName = fileName;
  tag.Title = title;
  tag.Artist = artist;
  tag.Genre = genre;
  tag.Duration = duration;
  return tag;
}

// ---- the next title

struct NextRow {
  // The row is printed by this name and the printed text becomes part of the test's name. It must
  // therefore be unique in its table and use only letters, digits and underscores.
  const char* name;
  int active;
  int count;
  bool shuffle;
  bool repeat;
  std::vector<int> expected;  // the indexes of successive calls, each from the one before
};
PICROVA_PRINT_ROW_BY_NAME(NextRow)

class NextTitle : public ::testing::TestWithParam<NextRow> {};

TEST_P(NextTitle, FollowsTheModes)
{
  const NextRow& row = GetParam();
  // Seeded: the same run of shuffled indexes every time.
  std::mt19937 engine(7);
  // Returns an index from 0 to count - 1, so count must be at least 1. NextTitleIndex has to deal
  // with an empty list before it draws.
  const TRandomIndex random = [&engine](int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(engine);
  };
  std::vector<int> got;
  int active = row.active;
  // Each result is the input of the next call, so a row also shows what follows a stop: after -1
  // the answer stays -1.
  for (size_t i = 0; i < row.expected.size(); ++i) {
    active = NextTitleIndex(active, row.count, row.shuffle, row.repeat, random);
    got.push_back(active);
  }
  EXPECT_EQ(got, row.expected);
}

// Works out the expected shuffle with the seed and range the test uses. The two runs agree only if
// NextTitleIndex draws exactly once per call. A second draw, say to avoid playing a title twice in
// a row, would shift the sequence.
std::vector<int> SeededShuffle(int count, int calls)
{
  std::mt19937 engine(7);
  std::vector<int> indexes;
  for (int i = 0; i < calls; ++i)
    indexes.push_back(std::uniform_int_distribution<int>(0, count - 1)(engine));
  return indexes;
}

// Without repeat, 0 of 3 goes to 1, 2 and then -1 for nothing to play; with repeat, 2 is followed
// by 0. An active index outside the list gives -1 even with repeat, so repeat does not start a
// list that has no active title. A single title under shuffle plays again only with repeat.
INSTANTIATE_TEST_SUITE_P(
    Rows, NextTitle,
    ::testing::Values(
        NextRow{"in_order_then_none", 0, 3, false, false, {1, 2, -1, -1}},
        NextRow{"repeat_starts_again", 1, 3, false, true, {2, 0, 1}},
        NextRow{"no_active_title", -1, 3, false, true, {-1}},
        NextRow{"active_past_the_list", 3, 3, false, true, {-1}},
        NextRow{"empty_list", 0, 0, true, true, {-1}},
        NextRow{"one_title_shuffle_without_repeat_stops", 0, 1, true, false, {-1}},
        NextRow{"one_title_shuffle_with_repeat_plays_again", 0, 1, true, true, {0, 0}},
        NextRow{"shuffle_draws_from_the_whole_list", 2, 5, true, false, SeededShuffle(5, 6)}),
    ::testing::PrintToStringParamName());

// ---- Ctrl+Up and Ctrl+Down

struct MoveRow {
  const char* name;
  int count;
  QList<int> selected;
  bool up;
  QList<TRowMove> moves;
};
PICROVA_PRINT_ROW_BY_NAME(MoveRow)

class SelectionMove : public ::testing::TestWithParam<MoveRow> {};

TEST_P(SelectionMove, StepsInVisitingOrder)
{
  const MoveRow& row = GetParam();
  // The order of the moves is compared too, since they are meant to be carried out one after the
  // other.
  EXPECT_EQ(SelectionMoves(row.count, row.selected, row.up), row.moves);
}

// Moving up goes from the lowest index and moving down from the highest, whatever the order of the
// selection. The block 2, 3, 4 moves as 2 to 1, 3 to 2, 4 to 3, so each row steps into a place
// already given up. Starting with 4 would run into the selected row 3. If one selected row is
// already at the edge, the whole selection stays, which keeps the gaps between rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectionMove,
    ::testing::Values(
        MoveRow{"up_from_the_top", 5, {3, 1}, true, {{1, 0}, {3, 2}}},
        MoveRow{"down_from_the_bottom", 5, {1, 3}, false, {{3, 4}, {1, 2}}},
        MoveRow{"up_with_the_first_selected_moves_nothing", 5, {0, 2}, true, {}},
        MoveRow{"down_with_the_last_selected_moves_nothing", 5, {2, 4}, false, {}},
        MoveRow{"a_block_moves_together", 6, {2, 3, 4}, true, {{2, 1}, {3, 2}, {4, 3}}},
        MoveRow{"nothing_selected", 4, {}, false, {}},
        MoveRow{"rows_outside_the_list_are_ignored", 3, {1, 7, -1}, true, {{1, 0}}}),
    ::testing::PrintToStringParamName());

// ---- drops

struct DropRow {
  const char* name;
  TDropSource source;
  bool busy;
  bool overItem;
  bool accepted;
};
PICROVA_PRINT_ROW_BY_NAME(DropRow)

class PlayListDrop : public ::testing::TestWithParam<DropRow> {};

TEST_P(PlayListDrop, Acceptance)
{
  const DropRow& row = GetParam();
  EXPECT_EQ(AcceptPlayListDrop(row.source, row.busy, row.overItem), row.accepted);
}

// Tracks may land anywhere in the play list, but its own rows need an item to land on. While busy,
// neither source is accepted.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlayListDrop,
    ::testing::Values(DropRow{"tracks_on_an_item", TDropSource::TrackList, false, true, true},
                      DropRow{"tracks_below_the_items", TDropSource::TrackList, false, false, true},
                      DropRow{"play_list_on_an_item", TDropSource::PlayList, false, true, true},
                      DropRow{"play_list_below_the_items", TDropSource::PlayList, false, false, false},
                      DropRow{"tracks_while_busy", TDropSource::TrackList, true, true, false},
                      DropRow{"play_list_while_busy", TDropSource::PlayList, true, true, false},
                      DropRow{"anything_else", TDropSource::Other, false, true, false}),
    ::testing::PrintToStringParamName());

TEST(DroppedFiles, EveryFileMustBeAnExistingMp3OrM3u)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The content is no real audio or list, so acceptance rests on the suffix, in any case, and on
  // the file being there.
  for (const char* name : {"a.mp3", "B.MP3", "list.M3u", "notes.txt"})
    testenv::WriteFile(dir.filePath(name), "x");
  // A folder with a fitting name must still be refused.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
  const QString a = dir.filePath("a.mp3");
  const QString b = dir.filePath("B.MP3");
  const QString list = dir.filePath("list.M3u");
  EXPECT_TRUE(AcceptDroppedFiles({a, b, list}));
  // One unfit file refuses the whole drop; the fit ones are not picked out.
  EXPECT_FALSE(AcceptDroppedFiles({a, dir.filePath("notes.txt")}));
  EXPECT_FALSE(AcceptDroppedFiles({a, dir.filePath("gone.mp3")}));
  EXPECT_FALSE(AcceptDroppedFiles({dir.filePath("folder.mp3")}));
  // An empty drop is refused as well, although it holds no unfit file.
  EXPECT_FALSE(AcceptDroppedFiles({}));
}

struct TreeDropRow {
  const char* name;
  TTreeDropTarget target;
  QStringList changed;  // the file names of the records that change
  QString artist0;      // the first record's fields afterwards
  QString genre0;
};
PICROVA_PRINT_ROW_BY_NAME(TreeDropRow)

class TreeDrop : public ::testing::TestWithParam<TreeDropRow> {};

TEST_P(TreeDrop, ChangesExactlyTheRecordsThatDiffer)
{
  const TreeDropRow& row = GetParam();
  // a already has most of the target values, b differs in both fields, and c has the artist in
  // another case only.
  TMP3Tag a = Record("/m/a.mp3", "A", "Abba", "Pop");
  TMP3Tag b = Record("/m/b.mp3", "B", "Queen", "Rock");
  TMP3Tag c = Record("/m/c.mp3", "C", "abba", "Pop");
  const QList<PMP3Tag> records{&a, &b, &c};
  QStringList changed;
  // ApplyTreeDrop changes the records through the pointers and returns those it changed, so the
  // checks below read the local records directly.
  for (PMP3Tag tag : ApplyTreeDrop(row.target, records))
    changed.append(tag->FileName);
  EXPECT_EQ(changed, row.changed);
  EXPECT_EQ(a.Artist, row.artist0);
  EXPECT_EQ(a.Genre, row.genre0);
}

// Values are compared by exact case, so dropping on Abba also rewrites the "abba" of c. An artist
// below a genre sets both fields. "<empty>" is a label and not a value to store: where either
// level carries it, nothing changes, not even the artist of b in the row with an empty genre. An
// album node is no target.
INSTANTIATE_TEST_SUITE_P(
    Rows, TreeDrop,
    ::testing::Values(
        TreeDropRow{"artist", {nkArtist, "Abba", ""}, {"/m/b.mp3", "/m/c.mp3"}, "Abba", "Pop"},
        TreeDropRow{"genre", {nkGenre, "", "Rock"}, {"/m/a.mp3", "/m/c.mp3"}, "Abba", "Rock"},
        TreeDropRow{"artist_below_a_genre",
                    {nkGenreArtist, "Abba", "Pop"},
                    {"/m/b.mp3", "/m/c.mp3"},
                    "Abba",
                    "Pop"},
        TreeDropRow{"empty_artist", {nkArtist, "<empty>", ""}, {}, "Abba", "Pop"},
        TreeDropRow{"empty_genre_above_an_artist", {nkGenreArtist, "Abba", "<empty>"}, {}, "Abba", "Pop"},
        TreeDropRow{"no_drop_target", {nkAlbum, "Abba", "Pop"}, {}, "Abba", "Pop"}),
    ::testing::PrintToStringParamName());

// ---- clipboard, M3U lines and the table

TEST(PlayListTexts, ClipboardLinesNumberedWithArtistTitleAndDuration)
{
  TMP3TagList list;
  list.AddTag(Record("/m/a.mp3", "Waterloo", "Abba", "", 165000));
  // The percent signs are there on purpose: names must come out as they are and not be read as
  // format codes.
  list.AddTag(Record("/m/b.mp3", "100% Pure", "The %s Band", "", 3723000));
  // Durations are in milliseconds: 165000 is 2:45, and 3723000 is 1 h 2 min 3 s, which takes the
  // longer form with hours. CR LF stands between the lines, with none after the last.
  EXPECT_EQ(PlayListClipboardText(list),
            "1. Abba: Waterloo [2:45]\r\n2. The %s Band: 100% Pure [01:02:03]");
  EXPECT_EQ(PlayListClipboardText(TMP3TagList()), "");
}

TEST(PlayListTexts, FileLinesRelativeToThePlayList)
{
  TMP3TagList list;
  list.AddTag(Record("/home/u/Music/Rock/a.mp3"));
  list.AddTag(Record("/home/u/Music/b.mp3"));
  list.AddTag(Record("/srv/other/c.mp3"));
  // Relative to the folder of the list, /home/u/Music/lists: one step up reaches Music, four reach
  // the root, from where /srv can be named.
  EXPECT_EQ(PlayListFileLines(list, "/home/u/Music/lists/mine.m3u"),
            QStringList({"../Rock/a.mp3", "../b.mp3", "../../../../srv/other/c.mp3"}));
}

TEST(VarArray, EmptyListHasTheHeaderRowOnly)
{
  // Starts at -1, so the 0 expected below shows that the function sets the count itself.
  int rows = -1;
  int cols = -1;
  const TVarArray table = BuildVarArray({rtTitle, rtFileName}, "File", rows, cols, TMP3TagList());
  // The header row is not counted here, though Cells holds it: 0 rows but one line of cells.
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(cols, 2);
  ASSERT_EQ(table.Cells.size(), 1);
  // Cell takes the header as row 0 but counts columns from 1.
  EXPECT_EQ(table.Cell(0, 1), "Title");
  // The caption of the file name column comes from the caller, as GetMP3ColumnCaption gives an
  // empty text for it.
  EXPECT_EQ(table.Cell(0, 2), "File");
}

TEST(VarArray, ColumnsInRowTypeOrderWhateverTheSetsOrder)
{
  QLocale::setDefault(QLocale::c());
  TMP3TagList list;
  TMP3Tag a = Record("/m/a.mp3", "Waterloo", "Abba", "Pop", 165000);
  a.BitRate = 192;
  list.AddTag(a);
  list.AddTag(Record("/m/b.mp3", "Bohemian", "Queen", "Rock", 354000));
  int rows = 0;
  int cols = 0;
  const TVarArray table =
      BuildVarArray({rtFileName, rtBitRate, rtArtist, rtDuration}, "Path", rows, cols, list);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 4);
  // The columns were asked for as file name, bit rate, artist, duration. They come out in the
  // order of the row types, with the file name last.
  EXPECT_EQ(table.Cells[0], QStringList({"Artist", "Duration", "Bit Rate", "Path"}));
  EXPECT_EQ(table.Cells[1], QStringList({"Abba", "2:45", "192 kbps", "/m/a.mp3"}));
  // The same cell as Cells[2][0], as only the column index is shifted.
  EXPECT_EQ(table.Cell(2, 1), "Queen");
  EXPECT_EQ(table.Cell(2, 4), "/m/b.mp3");
  QLocale::setDefault(QLocale::system());
}

// ---- the enabling of the actions

struct ActionRow {
  const char* name;
  TExplorerState state;
  TExplorerActionStates expected;
};
PICROVA_PRINT_ROW_BY_NAME(ActionRow)

class ActionEnabling : public ::testing::TestWithParam<ActionRow> {};

TEST_P(ActionEnabling, AsTheStateAllows)
{
  // Compares the complete set of flags, so an action that is wrongly left on fails a row just as
  // one wrongly off does.
  EXPECT_EQ(ExplorerActionStates(GetParam().state), GetParam().expected);
}

TExplorerState Idle()
{
  // The baseline for the rows below, chosen so that nothing is held back: exactly one track is
  // selected, which the three locate actions need, and the volume branch is none of the branches
  // they lead to.
  TExplorerState s;
  s.BrowseRequestSet = true;
  s.CopyFilesSet = true;
  s.TreeNodes = 9;
  s.TreeBranch = TTreeBranch::Volume;
  s.IndexCount = 10;
  s.TrackCount = 10;
  s.TrackSelected = 1;
  s.PlayListCount = 4;
  s.PlayCount = 4;
  s.PlaySelected = 2;
  return s;
}

TExplorerActionStates AllOn()
{
  // Flags not named here keep their default. A new action that is enabled in the idle state has to
  // be added, or the rows built on this set will fail.
  TExplorerActionStates a;
  a.TvBrowse = a.TvExpand = a.TvCollapse = a.TvFind = true;
  a.LvPlayPlay = a.LvPlayFind = a.LvPlayDel = a.LvPlayDelAll = a.LvPlaySelAll = true;
  a.LvPlayEdit = a.LvPlayLoad = a.LvPlaySave = a.LvPlayExport = a.LvPlayCopy = true;
  a.LvMP3Play = a.LvMP3Add = a.LvMP3Find = a.LvMP3SelAll = a.LvMP3Edit = a.LvMP3FileDel = true;
  a.LvMp3InGenre = a.LvMp3InArtist = a.LvMp3InAlbum = true;
  return a;
}

template <class Change>
TExplorerState With(Change change)
{
  // Works on a fresh copy, so a row's change cannot leak into another row.
  TExplorerState s = Idle();
  change(s);
  return s;
}

template <class Change>
TExplorerActionStates Except(Change change)
{
  TExplorerActionStates a = AllOn();
  change(a);
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ActionEnabling,
    ::testing::Values(
        ActionRow{"idle_with_everything", Idle(), AllOn()},
        ActionRow{"browsing_a_folder",
                  With([](TExplorerState& s) { s.Busy = s.Browsing = true; }),
                  Except([](TExplorerActionStates& a) {
                    // Browsing also sets Busy. Beyond what Busy alone turns off, it takes away
                    // both searches and the deletion of files. Playing, adding tracks and removing
                    // play list entries stay possible.
                    a.TvBrowse = a.TvExpand = a.TvCollapse = a.TvFind = a.LvMP3Find = false;
                    a.LvMP3SelAll = a.LvMP3Edit = a.LvMP3FileDel = false;
                    a.LvPlayEdit = a.LvPlayLoad = a.LvPlaySave = a.LvPlayExport = false;
                    a.LvPlayCopy = false;
                    a.LvMp3InGenre = a.LvMp3InArtist = a.LvMp3InAlbum = false;
                  })},
        ActionRow{"saving_the_play_list", With([](TExplorerState& s) { s.Busy = true; }),
                  Except([](TExplorerActionStates& a) {
                    // With Busy alone, TvFind, LvMP3Find and LvMP3FileDel stay on; that is the
                    // whole difference from browsing.
                    a.TvBrowse = a.TvExpand = a.TvCollapse = false;
                    a.LvMP3SelAll = a.LvMP3Edit = false;
                    a.LvPlayEdit = a.LvPlayLoad = a.LvPlaySave = a.LvPlayExport = false;
                    a.LvPlayCopy = false;
                    a.LvMp3InGenre = a.LvMp3InArtist = a.LvMp3InAlbum = false;
                  })},
        ActionRow{"updating_tags_offers_only_the_modes",
                  With([](TExplorerState& s) { s.Busy = s.Updating = true; }),
                  TExplorerActionStates{}},
        ActionRow{"no_browse_request_and_no_copy_handler",
                  With([](TExplorerState& s) { s.BrowseRequestSet = s.CopyFilesSet = false; }),
                  Except([](TExplorerActionStates& a) { a.TvBrowse = a.LvPlayCopy = false; })},
        ActionRow{"empty_index_and_lists",
                  With([](TExplorerState& s) {
                    s.IndexCount = s.TrackCount = s.TrackSelected = 0;
                    s.PlayListCount = s.PlayCount = s.PlaySelected = 0;
                  }),
                  Except([](TExplorerActionStates& a) {
                    // TvBrowse and LvPlayLoad stay on with nothing listed, and so do TvExpand and
                    // TvCollapse, which follow the number of tree nodes.
                    a.TvFind = a.LvMP3Find = a.LvMP3SelAll = false;
                    a.LvMP3Play = a.LvMP3Add = a.LvMP3Edit = false;
                    a.LvMp3InGenre = a.LvMp3InArtist = a.LvMp3InAlbum = false;
                    a.LvPlayPlay = a.LvPlayFind = a.LvPlayDel = a.LvPlayDelAll = false;
                    a.LvPlaySelAll = a.LvPlayEdit = a.LvPlaySave = a.LvPlayExport = false;
                    a.LvPlayCopy = false;
                  })},
        ActionRow{"two_tracks_selected_locate_nowhere",
                  With([](TExplorerState& s) { s.TrackSelected = 2; }),
                  Except([](TExplorerActionStates& a) {
                    // Locating needs exactly one selected track: two turn it off here, none in the
                    // row above. The branch rows that follow turn off just the action leading to
                    // the branch already shown, and an artist below a genre counts as the genre
                    // branch.
                    a.LvMp3InGenre = a.LvMp3InArtist = a.LvMp3InAlbum = false;
                  })},
        ActionRow{"in_the_genre_branch",
                  With([](TExplorerState& s) { s.TreeBranch = TTreeBranch::Genre; }),
                  Except([](TExplorerActionStates& a) { a.LvMp3InGenre = false; })},
        ActionRow{"on_an_artist_below_a_genre",
                  With([](TExplorerState& s) { s.TreeBranch = BranchOf(nkGenreArtist); }),
                  Except([](TExplorerActionStates& a) { a.LvMp3InGenre = false; })},
        ActionRow{"in_the_artist_branch",
                  With([](TExplorerState& s) { s.TreeBranch = TTreeBranch::Artist; }),
                  Except([](TExplorerActionStates& a) { a.LvMp3InArtist = false; })},
        ActionRow{"in_the_album_branch",
                  With([](TExplorerState& s) { s.TreeBranch = BranchOf(nkAlbum); }),
                  Except([](TExplorerActionStates& a) { a.LvMp3InAlbum = false; })},
        ActionRow{"play_list_without_selection",
                  With([](TExplorerState& s) { s.PlaySelected = 0; }),
                  Except([](TExplorerActionStates& a) {
                    // LvPlayDelAll goes off with the selection although four entries remain.
                    // LvPlayFind, LvPlaySelAll, LvPlaySave, LvPlayExport and LvPlayCopy work on
                    // the list and stay on.
                    a.LvPlayPlay = a.LvPlayDel = a.LvPlayDelAll = a.LvPlayEdit = false;
                  })},
        ActionRow{"tree_without_nodes", With([](TExplorerState& s) { s.TreeNodes = 0; }),
                  Except([](TExplorerActionStates& a) { a.TvExpand = a.TvCollapse = false; })}),
    ::testing::PrintToStringParamName());

}  // namespace
