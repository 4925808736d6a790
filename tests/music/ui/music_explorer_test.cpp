// The music explorer: browsing a folder, refreshing a loaded play list,
// the play list's playing, moves and keys, and drops.
#include "music/ui/music_explorer.h"

#include "music/ui/music_tree.h"
#include "music/ui/track_list.h"
#include "tests/music/ui/explorer_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

using explorerfix::Library;
using explorerfix::TExplorerFixture;

// Short names for the explorer's two lists: Tracks() shows the indexed files, Plays() the play
// list. PlayTitles() reads the play list's records and not its view, so a test that also asks
// Titles(Plays()) checks that the view has kept up with the data.
class ExplorerTest : public ::testing::Test, public TExplorerFixture {
protected:
  TLvMP3* Tracks() const { return explorer->LvMP3; }
  TLvMP3* Plays() const { return explorer->LvPlayList; }
  QStringList PlayTitles() const { return Titles(explorer->PlayList()); }
};

// ---- browsing

TEST_F(ExplorerTest, AFolderWithThreeFilesAndAPlayList)
{
  WriteLibrary({Library()[0], Library()[3], Library()[9]});
  std::vector<int> progress;
  // Set before the browse starts, so that the first report, expected to be 0, is not missed. The
  // state checks inside it hold while the browse is still under way.
  explorer->OnBrowseProgress = [&](QObject* sender, int percent, const QString&, bool&) {
    EXPECT_EQ(sender, explorer.get());
    EXPECT_TRUE(explorer->Busy());
    EXPECT_TRUE(explorer->Browsing());
    progress.push_back(percent);
  };
  explorer->BrowseFolder(folder);
  // The folder goes in without a trailing slash and comes back with one; code that joins a file
  // name to Folder() must not add a second.
  EXPECT_EQ(explorer->Folder(), folder + "/");
  EXPECT_EQ(explorer->DialogFolder(), folder + "/");
  // Checked before WaitIdle: BrowseFolder returns with the work still going on, and the browse
  // action is disabled meanwhile.
  EXPECT_TRUE(explorer->Busy());
  EXPECT_FALSE(explorer->ActTvBrowse->isEnabled());
  WaitIdle();

  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(explorer->Browsing());
  EXPECT_EQ(Titles(explorer->TagList()),
            QStringList({"Bohemian Rhapsody", "Dancing Queen", "Hymn"}));
  EXPECT_EQ(explorer->FileCount(), 3);
  EXPECT_EQ(explorer->TagList().PlayLists, QStringList({folder + "/Favourites.m3u"}));
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), 0);
  // Equal neighbours pass as sorted: a percentage may be reported twice, but it may not fall.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The folders' root is selected and lists the whole index.
  EXPECT_EQ(explorer->TvTreeMP3->Selected(), explorer->TvTreeMP3->NodeVolume());
  EXPECT_EQ(Tracks()->Count(), 3);
  TTreeNode* lists = explorer->TvTreeMP3->NodePlayList();
  explorer->TvTreeMP3->NodeModel()->Expand(lists);
  ASSERT_EQ(lists->Count(), 1);
  // The node shows the play list's name without folder and extension: Favourites.m3u gives
  // "Favourites".
  EXPECT_EQ(lists->Item(0)->Text(), "Favourites");
  EXPECT_TRUE(explorer->ActLvMP3Find->isEnabled());
}

TEST_F(ExplorerTest, FilesAndFoldersThatDifferOnlyInCaseAreAllIndexed)
{
  // Three different files, but only on a file system that tells case apart. On one that does not,
  // the paths fall together and the count of 3 below cannot be reached.
  WriteLibrary({{"Music/a.mp3", {"Upper folder", "X", "", "", "", ""}},
                {"music/a.mp3", {"Lower folder", "X", "", "", "", ""}},
                {"music/A.MP3", {"Upper name", "X", "", "", "", ""}}});
  // The extension in capitals must be recognised as a play list too.
  testenv::WriteFile(folder + "/music/list.M3U", "a.mp3\r\n");
  Browse();
  EXPECT_EQ(explorer->FileCount(), 3);
  EXPECT_EQ(explorer->TagList().PlayLists,
            QStringList({folder + "/Favourites.m3u", folder + "/music/list.M3U"}));
  TTvTreeMP3* tree = explorer->TvTreeMP3;
  const QChar sep = TMP3TreeModel::kPathSeparator;
  // Builds the node path from the root down. For a folder /tmp/x it gives Volume, /, tmp, x. The
  // split skips the empty part before the leading slash, and "/" is put in front before "Volume"
  // so that "Volume" ends up first.
  QStringList path = folder.split(u'/', Qt::SkipEmptyParts);
  path.prepend("/");
  path.prepend("Volume");
  TTreeNode* lower = tree->FindNodeByPath(nullptr, sep, (path + QStringList{"music"}).join(sep));
  ASSERT_NE(lower, nullptr);
  tree->SelectNode(lower);
  // A folder node lists the files of exactly that spelling: two below "music", one below "Music".
  // Merging the two nodes would show three titles in both places.
  EXPECT_EQ(Titles(Tracks()), QStringList({"Lower folder", "Upper name"}));
  tree->SelectNode(tree->FindNodeByPath(nullptr, sep, (path + QStringList{"Music"}).join(sep)));
  EXPECT_EQ(Titles(Tracks()), QStringList({"Upper folder"}));
}

// Samples the tree's record count at each progress report. The samples must start at 0, jump once
// to a partial count and stay there; the full count appears when the browse is over.
TEST_F(ExplorerTest, TheTreeIsBuiltAfterASecondWhileTheBrowseGoesOn)
{
  WriteLibrary();
  // Each file the thread reads moves the clock by half a second.
  std::vector<int> treeRecords;
  explorer->OnBrowseProgress = [&](QObject*, int, const QString&, bool&) {
    treeRecords.push_back(explorer->TvTreeMP3->Model().Tags().Count());
  };
  Browse();
  ASSERT_GE(treeRecords.size(), 6u);
  EXPECT_EQ(treeRecords.front(), 0);
  const auto firstBuilt =
      std::find_if(treeRecords.begin(), treeRecords.end(), [](int n) { return n > 0; });
  ASSERT_NE(firstBuilt, treeRecords.end());
  // Ten files at half a second each take about five seconds, so a tree built after one second
  // holds some of the records but not all ten.
  EXPECT_LT(*firstBuilt, 10);
  // The next refresh would come 10 s later, after the last file.
  EXPECT_TRUE(std::all_of(firstBuilt, treeRecords.end(), [&](int n) { return n == *firstBuilt; }));
  // The end of the browse brings the tree up to date by itself, without waiting for the next timed
  // refresh.
  EXPECT_EQ(explorer->TvTreeMP3->Model().Tags().Count(), 10);
  EXPECT_EQ(Tracks()->Count(), 10);
}

TEST_F(ExplorerTest, AnAbortedBrowseKeepsWhatItReadAndEndsAsUsual)
{
  WriteLibrary();
  int calls = 0;
  explorer->OnBrowseProgress = [&](QObject*, int, const QString&, bool& abort) {
    // Stopping at report 4 leaves two records, and stopping at report 3 further down leaves one:
    // the records kept are two fewer than the number of the report.
    if (++calls == 4)
      abort = true;
  };
  Browse();
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(explorer->Busy());
  EXPECT_EQ(explorer->FileCount(), 2);
  EXPECT_EQ(Tracks()->Count(), 2);
  // An empty handler is enough, as the action is not triggered here. UpdateItems then works out
  // the action's state again, now that the explorer is idle.
  explorer->OnBrowseRequest = [](QObject*) {};
  explorer->UpdateItems();
  EXPECT_TRUE(explorer->ActTvBrowse->isEnabled());

  // The stop of the main window's shutdown does the same.
  calls = 0;
  // Shares the counter with the first handler, hence the reset: counting on from 4 or more, it
  // would not meet 3 and the browse would run to its end.
  explorer->OnBrowseProgress = [&](QObject*, int, const QString&, bool&) {
    if (++calls == 3)
      explorer->StopBrowse();
  };
  Browse();
  // The count runs over the whole test: one completion for each of the two browses, stopped or
  // not.
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(explorer->FileCount(), 1);
  EXPECT_EQ(explorer->BrowseThread(), nullptr);
}

TEST_F(ExplorerTest, NoSecondBrowseOrPlayListWhileBusy)
{
  WriteLibrary();
  const QString other = dir.path() + "/other";
  // The second folder holds a real track, so a refusal cannot be put down to an empty folder.
  ASSERT_TRUE(mp3fix::WriteTrack(other + "/x.mp3", {"Other", "", "", "", "", ""}));
  explorer->BrowseFolder(folder);
  TMp3BrowseThread* thread = explorer->BrowseThread();
  explorer->BrowseFolder(other);
  EXPECT_EQ(explorer->Folder(), folder + "/");
  // The same thread object as before the second call: the running browse was neither replaced nor
  // started again.
  EXPECT_EQ(explorer->BrowseThread(), thread);
  EXPECT_FALSE(explorer->LoadPlayList(folder + "/Favourites.m3u", true));
  EXPECT_EQ(explorer->FileCountPL(), 0);
  WaitIdle();
  // One completion and the ten files of the first folder: the refused calls were not kept to be
  // run later.
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(explorer->FileCount(), 10);
}

// ---- play lists

TEST_F(ExplorerTest, LoadPlayListAppendsAndReadsTheTagsInTheBackground)
{
  WriteLibrary();
  const QString m3u = folder + "/Favourites.m3u";
  ASSERT_TRUE(explorer->LoadPlayList(m3u, false));
  EXPECT_TRUE(explorer->Busy());
  EXPECT_EQ(explorer->PlayListFileName(), m3u);
  // Checked before WaitIdle: the records are in the list at once, with the file name as title, and
  // the titles from the tags take their place as the background work goes on.
  EXPECT_EQ(PlayTitles(), QStringList({"love.mp3", "waterloo.mp3", "so what.mp3"}));
  WaitIdle();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(PlayTitles(), QStringList({"Love of My Life", "Waterloo", "So What"}));
  for (PMP3Tag tag : explorer->PlayList().Items())
    EXPECT_TRUE(tag->Filled);
  EXPECT_EQ(Plays()->Duration(), explorer->PlayList().TotalDuration());
  // Without this check the comparison above would also pass with both durations at 0.
  EXPECT_GT(Plays()->Duration(), 0);

  // Loading it again appends its titles again, and AutoStart plays the
  // first of the list.
  ASSERT_TRUE(explorer->LoadPlayList(m3u, true));
  // Three records and three more: titles already in the list are not filtered out. This and the
  // two checks below come before WaitIdle, so playing does not wait for the tags.
  EXPECT_EQ(explorer->FileCountPL(), 6);
  EXPECT_EQ(explorer->Player()->FileName(), folder + "/Queen/Opera/love.mp3");
  // Row 0 is the first of the whole list, not row 3, where the newly appended titles begin.
  EXPECT_EQ(Plays()->ActiveIdx(), 0);
  WaitIdle();
  EXPECT_EQ(Titles(Plays()).mid(3), QStringList({"Love of My Life", "Waterloo", "So What"}));
}

TEST_F(ExplorerTest, APlayListThatIsNoneIsRefused)
{
  WriteLibrary();
  // The second entry is a good track, yet the list is refused as a whole because of the first one;
  // no part of it is loaded.
  testenv::WriteFile(folder + "/waves.m3u", "song.wav\r\nAbba/Waterloo/waterloo.mp3\r\n");
  EXPECT_FALSE(explorer->LoadPlayList(folder + "/waves.m3u", true));
  EXPECT_FALSE(explorer->LoadPlayList(folder + "/missing.m3u", true));
  EXPECT_FALSE(explorer->Busy());
  EXPECT_EQ(explorer->FileCountPL(), 0);
  // A refused list starts no background work, so no completion is reported either.
  EXPECT_EQ(completed, 0);
}

// Changes the play list from inside the progress reports of its own refresh. Results for records
// that have since been removed must neither bring them back nor land on others that took their
// rows.
TEST_F(ExplorerTest, ARefreshSurvivesPaintingRemovingAndClearing)
{
  std::vector<explorerfix::TTrack> tracks;
  QByteArray m3u;
  for (int i = 0; i < 24; ++i) {
    // The number is padded to two digits in the file name but not in the title: i = 3 gives
    // t03.mp3 with "Title 3".
    const QString name = QStringLiteral("t%1.mp3").arg(i, 2, 10, QChar(u'0'));
    tracks.push_back({name, {QStringLiteral("Title %1").arg(i), "A", "", "", "", ""}});
    m3u += name.toUtf8() + "\r\n";
  }
  WriteLibrary(tracks);
  testenv::WriteFile(folder + "/all.m3u", m3u);
  // DeleteFromPlayList acts only when the play list has the focus; without this line the removal
  // at report 5 would do nothing.
  ShowAndFocus(Plays());
  int calls = 0;
  explorer->OnBrowseProgress = [&](QObject*, int, const QString&, bool&) {
    ++calls;
    // Results queued meanwhile arrive while the views paint and change.
    QCoreApplication::processEvents();
    (void)Plays()->grab();
    if (calls == 5) {
      // Takes 4 of the 24 records, three at the head and one further down, so the rows of those
      // left shift by different amounts: old row 5 becomes 2, old row 11 becomes 7.
      Plays()->SelectRows({0, 1, 2, 10});
      explorer->DeleteFromPlayList();
    } else if (calls == 12) {
      explorer->ActLvPlayDelAllExecute();
    } else if (calls == 14) {
      ASSERT_TRUE(mp3fix::WriteTrack(folder + "/late.mp3", {"Late", "", "", "", "", ""}));
      TMP3Tag late;
      ASSERT_TRUE(ReadMP3Tag(folder + "/late.mp3", late));
      // The list was emptied two reports earlier, so this record takes row 0, where a late result
      // for the old first record could land. The check after WaitIdle wants its title unchanged.
      explorer->PlayList().AddTag(late);
    }
  };
  ASSERT_TRUE(explorer->LoadPlayList(folder + "/all.m3u", false));
  // Refused, since the refresh of the first load is still running.
  ASSERT_TRUE(explorer->LoadPlayList(folder + "/all.m3u", false) == false);
  WaitIdle();
  // Makes sure that all three changes took place. It also shows that the reports go on after the
  // list has been emptied.
  EXPECT_GE(calls, 14);
  EXPECT_EQ(PlayTitles(), QStringList({"Late"}));
  EXPECT_EQ(Titles(Plays()), QStringList({"Late"}));

  // Without interference every record ends filled.
  explorer->OnBrowseProgress = [&](QObject*, int, const QString&, bool&) {
    QCoreApplication::processEvents();
    (void)Plays()->grab();
  };
  ASSERT_TRUE(explorer->LoadPlayList(folder + "/all.m3u", false));
  Plays()->SelectRows({3});
  WaitIdle();
  // The 24 titles are appended to "Late", which is still there from the first part.
  EXPECT_EQ(explorer->FileCountPL(), 25);
  for (PMP3Tag tag : explorer->PlayList().Items())
    EXPECT_TRUE(tag->Filled) << tag->FileName.toStdString();
  // Filling in tags updates rows in place: the selection made while the refresh ran is still on
  // row 3.
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({3}));
}

TEST_F(ExplorerTest, PlayAndAddFromTheTrackList)
{
  WriteLibrary();
  Browse();
  SelectTitles(Tracks(), {"Waterloo"});
  explorer->ActLvMP3AddExecute();
  // The play list was empty: its first title plays.
  EXPECT_EQ(PlayTitles(), QStringList({"Waterloo"}));
  EXPECT_EQ(explorer->Player()->FileName(), folder + "/Abba/Waterloo/waterloo.mp3");
  EXPECT_TRUE(explorer->Player()->Playing());
  EXPECT_EQ(Plays()->ActiveIdx(), 0);

  SelectTitles(Tracks(), {"So What", "Hymn"});
  explorer->ActLvMP3AddExecute();
  // The titles are appended in the order of the track list, not in the order the test named them.
  EXPECT_EQ(PlayTitles(), QStringList({"Waterloo", "Hymn", "So What"}));
  // After adding, the last new row is selected. Play, below, selects the first of its new rows
  // instead, because that is the one it starts.
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({2}));
  EXPECT_EQ(explorer->Player()->FileName(), folder + "/Abba/Waterloo/waterloo.mp3");

  // Play opens the first selected title and makes its new copy active.
  SelectTitles(Tracks(), {"Blue in Green", "Dancing Queen"});
  explorer->ActLvMP3PlayExecute();
  EXPECT_EQ(PlayTitles(),
            QStringList({"Waterloo", "Hymn", "So What", "Blue in Green", "Dancing Queen"}));
  EXPECT_EQ(explorer->Player()->FileName(), folder + "/Miles/kind/blue.mp3");
  EXPECT_EQ(Plays()->ActiveIdx(), 3);
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({3}));
  // The copies are the play list's own.
  EXPECT_NE(explorer->PlayList().GetEntry(3), explorer->TagList().GetEntry(0));

  // Playing what already plays appends without opening it again.
  const int opens = Player()->Opens;
  SelectTitles(Tracks(), {"Blue in Green"});
  explorer->ActLvMP3PlayExecute();
  EXPECT_EQ(Player()->Opens, opens);
  EXPECT_EQ(explorer->FileCountPL(), 6);
  // The new copy is in row 5, but the active mark stays on row 3, the copy that was opened.
  EXPECT_EQ(Plays()->ActiveIdx(), 3);
}

TEST_F(ExplorerTest, RemovingFromThePlayList)
{
  WriteLibrary();
  Browse();
  // The track list shows the index by title: the play list takes that order.
  SelectTitles(Tracks(), {"Waterloo", "Hymn", "So What", "Blue in Green"});
  explorer->ActLvMP3AddExecute();
  ASSERT_EQ(PlayTitles(), QStringList({"Blue in Green", "Hymn", "So What", "Waterloo"}));
  ASSERT_EQ(Plays()->ActiveIdx(), 0);
  ASSERT_TRUE(explorer->Player()->Playing());

  // Only with the focus on the play list.
  SelectTitles(Plays(), {"Hymn"});
  explorer->DeleteFromPlayList();
  EXPECT_EQ(explorer->FileCountPL(), 4);

  ShowAndFocus(Plays());
  SelectTitles(Plays(), {"Hymn", "So What"});
  EXPECT_TRUE(explorer->ActLvPlayDel->isEnabled());
  explorer->DeleteFromPlayList();
  EXPECT_EQ(PlayTitles(), QStringList({"Blue in Green", "Waterloo"}));
  // Rows 1 and 2 went, and the selection falls on the title that moved up into the first gap,
  // "Waterloo". The active row 0 lies before the gap and keeps its number.
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({1}));
  EXPECT_EQ(Plays()->ActiveIdx(), 0);
  EXPECT_TRUE(explorer->Player()->Playing());

  // The active title goes: the player stops.
  SelectTitles(Plays(), {"Blue in Green"});
  QTest::keyClick(Plays(), Qt::Key_Delete);
  EXPECT_EQ(PlayTitles(), QStringList({"Waterloo"}));
  EXPECT_EQ(Plays()->ActiveIdx(), -1);
  EXPECT_FALSE(explorer->Player()->Playing());

  explorer->ActLvPlayDelAllExecute();
  EXPECT_EQ(explorer->FileCountPL(), 0);
  EXPECT_EQ(Plays()->Count(), 0);
}

TEST_F(ExplorerTest, TheNextTitleFollowsThePlayListUntilItsEnd)
{
  WriteLibrary();
  Browse();
  SelectTitles(Tracks(), {"Waterloo", "Hymn"});
  explorer->ActLvMP3AddExecute();
  // "Hymn" is first although it was named second, because the track list is sorted by title.
  ASSERT_EQ(explorer->Player()->FileName(), folder + "/misc/Hymn.mp3");
  Player()->Finish();
  EXPECT_EQ(explorer->Player()->FileName(), folder + "/Abba/Waterloo/waterloo.mp3");
  EXPECT_EQ(Plays()->ActiveIdx(), 1);
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({1}));
  Player()->Finish();
  // No title after the last without repeat: nothing selected, none active.
  EXPECT_FALSE(explorer->Player()->Playing());
  EXPECT_EQ(Plays()->ActiveIdx(), -1);
  EXPECT_EQ(Plays()->SelCount(), 0);

  // With repeat the first comes again; shuffle draws from the source.
  explorer->ActLvPlayRepeat->setChecked(true);
  // Nothing is active after the end of the list, so the last row has to be started again before
  // repeat can wrap from row 1 to row 0.
  Plays()->SelectRow(1);
  explorer->ActLvPlayPlayExecute();
  Player()->Finish();
  EXPECT_EQ(Plays()->ActiveIdx(), 0);
  explorer->ActLvPlayShuffle->setChecked(true);
  // A fixed source makes the draw predictable: the highest index below count, which is row 1 in
  // this list of two.
  explorer->Random = [](int count) { return count - 1; };
  Player()->Finish();
  EXPECT_EQ(Plays()->ActiveIdx(), 1);
}

TEST_F(ExplorerTest, CtrlUpAndDownMoveTheSelectedTitles)
{
  WriteLibrary();
  Browse();
  SelectTitles(Tracks(), {"Waterloo", "Hymn", "So What", "Blue in Green"});
  explorer->ActLvMP3AddExecute();
  // "Blue in Green" plays.
  ShowAndFocus(Plays());
  SelectTitles(Plays(), {"Hymn", "Waterloo"});
  QTest::keyClick(Plays(), Qt::Key_Up, Qt::ControlModifier);
  // Rows 1 and 3 each change places with the row above: "Hymn" with "Blue in Green", "Waterloo"
  // with "So What". The selection becomes rows 0 and 2, and the active mark goes with "Blue in
  // Green" from 0 to 1.
  EXPECT_EQ(PlayTitles(), QStringList({"Hymn", "Blue in Green", "Waterloo", "So What"}));
  EXPECT_EQ(Titles(Plays()), PlayTitles());
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({0, 2}));
  EXPECT_EQ(Plays()->ActiveIdx(), 1);
  // The first title is selected: up moves nothing, and the key is taken.
  QTest::keyClick(Plays(), Qt::Key_Up, Qt::ControlModifier);
  // "Waterloo" in row 2 had room to move, but the selection moves together or not at all.
  EXPECT_EQ(PlayTitles(), QStringList({"Hymn", "Blue in Green", "Waterloo", "So What"}));
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({0, 2}));
  QTest::keyClick(Plays(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(PlayTitles(), QStringList({"Blue in Green", "Hymn", "So What", "Waterloo"}));
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({1, 3}));
  EXPECT_EQ(Plays()->ActiveIdx(), 0);
  // The current row follows the first moved title, so further keys carry on from there.
  EXPECT_EQ(Plays()->Model().Tag(Plays()->currentIndex().row())->Title, "Hymn");
}

TEST_F(ExplorerTest, EachViewAnswersToItsOwnShortcuts)
{
  WriteLibrary();
  Browse();
  std::vector<bool> finds;  // whether the full list came with it
  // Stands in for the find dialog and notes whether the list's optional full list was passed.
  explorer->Dialogs.Find = [&](TPnMP3Explorer*, const TMP3TagRefList&, const TMP3TagRefList* full,
                               TMP3TagEvent, TMP3TagEvent) { finds.push_back(full != nullptr); };
  SelectTitles(Tracks(), {"Hymn"});
  explorer->ActLvMP3AddExecute();
  ShowAndFocus(Tracks());
  QTest::keyClick(Tracks(), Qt::Key_F, Qt::ControlModifier);
  SelectTitles(Tracks(), {"So What"});
  QTest::keyClick(Tracks(), Qt::Key_Return);
  EXPECT_EQ(explorer->Player()->FileName(), folder + "/Miles/kind/so what.mp3");
  QTest::keyClick(Tracks(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Tracks()->SelCount(), 10);
  Plays()->setFocus();
  QTest::keyClick(Plays(), Qt::Key_F, Qt::ControlModifier);
  explorer->TvTreeMP3->setFocus();
  QTest::keyClick(explorer->TvTreeMP3, Qt::Key_F, Qt::ControlModifier);
  // The presses came from the track list, the play list and the tree, in that order; the play list
  // passes no full list.
  EXPECT_EQ(finds, (std::vector<bool>{true, false, true}));
  Plays()->setFocus();
  SelectTitles(Plays(), {"Hymn"});
  QTest::keyClick(Plays(), Qt::Key_Return);
  EXPECT_EQ(explorer->Player()->FileName(), folder + "/misc/Hymn.mp3");
}

// ---- drops

class ExplorerDropTest : public ExplorerTest {
protected:
  // Leaves "Hymn", "So What", "Waterloo" in the play list with "Hymn" active. The window has to be
  // sized and shown, and its events processed, because the drop points are taken from the places
  // of the rows on screen.
  void SetUp() override
  {
    WriteLibrary();
    Browse();
    SelectTitles(Tracks(), {"Waterloo", "Hymn", "So What"});
    explorer->ActLvMP3AddExecute();
    explorer->resize(900, 600);
    explorer->show();
    QCoreApplication::processEvents();
  }

  // Drags the titles of a list and drops them on the play list.
  bool DropRecords(TLvMP3* source, const QStringList& titles, const QPoint& at)
  {
    SelectTitles(source, titles);
    std::unique_ptr<QMimeData> data(explorer->BeginDrag(source));
    EXPECT_NE(data, nullptr);
    const bool accepted = Drop(data.get(), at);
    // Must come after the drop: once the drag has ended, its records are refused.
    explorer->EndDrag();
    return accepted;
  }

  // Calls the two handlers directly, with no real mouse drag. The move and the drop must give the
  // same answer, or the cursor would promise something the drop does not do.
  bool Drop(const QMimeData* data, const QPoint& at)
  {
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    explorer->PlayListDragOver(&move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    explorer->PlayListDrop(&drop);
    EXPECT_EQ(move.isAccepted(), drop.isAccepted());
    return drop.isAccepted();
  }

  static std::unique_ptr<QMimeData> Files(const QStringList& files)
  {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& file : files)
      urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    return data;
  }
};

TEST_F(ExplorerDropTest, TracksAreInsertedAtTheItemOrAppended)
{
  ASSERT_EQ(PlayTitles(), QStringList({"Hymn", "So What", "Waterloo"}));
  EXPECT_TRUE(DropRecords(Tracks(), {"Dancing Queen", "Love of My Life"},
                          explorerfix::RowPoint(Plays(), 1)));
  EXPECT_EQ(PlayTitles(),
            QStringList({"Hymn", "Dancing Queen", "Love of My Life", "So What", "Waterloo"}));
  // The two tracks go in before "So What", at rows 1 and 2, and the first of them is selected. The
  // active "Hymn" in row 0 is not disturbed.
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({1}));
  EXPECT_EQ(Plays()->ActiveIdx(), 0);
  EXPECT_TRUE(DropRecords(Tracks(), {"Blue in Green"}, explorerfix::BelowRows(Plays())));
  EXPECT_EQ(PlayTitles().last(), "Blue in Green");
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({5}));
}

TEST_F(ExplorerDropTest, PlayListItemsMoveOnlyOntoAnItem)
{
  EXPECT_TRUE(DropRecords(Plays(), {"Waterloo"}, explorerfix::RowPoint(Plays(), 0)));
  EXPECT_EQ(PlayTitles(), QStringList({"Waterloo", "Hymn", "So What"}));
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({0}));
  // Looked up by title, as the row has changed: "Hymn" went from 0 to 1 when "Waterloo" was put
  // before it, and is still the active one.
  EXPECT_EQ(Plays()->Model().Tag(Plays()->ActiveIdx())->Title, "Hymn");
  // Below the rows, tracks from the other list are appended, but the play list's own items are
  // refused.
  EXPECT_FALSE(DropRecords(Plays(), {"Waterloo"}, explorerfix::BelowRows(Plays())));
  EXPECT_EQ(PlayTitles(), QStringList({"Waterloo", "Hymn", "So What"}));
}

TEST_F(ExplorerDropTest, RecordsOfNoDragUnderWayAreRefused)
{
  SelectTitles(Tracks(), {"Dancing Queen"});
  std::unique_ptr<QMimeData> data(explorer->BeginDrag(Tracks()));
  explorer->EndDrag();
  // The data object is still alive here; what is missing is the drag it belongs to.
  EXPECT_FALSE(Drop(data.get(), explorerfix::RowPoint(Plays(), 0)));
  QMimeData forged;
  forged.setData(TPnMP3Explorer::kRecordsMimeType, "1");
  std::unique_ptr<QMimeData> real(explorer->BeginDrag(Tracks()));
  // A drag is under way this time, but other data of the same format is dropped: the format name
  // alone does not admit it.
  EXPECT_FALSE(Drop(&forged, explorerfix::RowPoint(Plays(), 0)));
  explorer->EndDrag();
  EXPECT_EQ(explorer->FileCountPL(), 3);
}

TEST_F(ExplorerDropTest, FilesFromOtherProgramsAreAppendedWhenAllAreMusic)
{
  const QString extra = dir.filePath("extra.MP3");
  ASSERT_TRUE(mp3fix::WriteTrack(extra, {"Extra", "", "", "", "", ""}));
  testenv::WriteFile(dir.filePath("notes.txt"), "text");
  // One file that is not music refuses the whole drop, so the good track beside it is not added
  // either.
  EXPECT_FALSE(Drop(Files({extra, dir.filePath("notes.txt")}).get(), explorerfix::RowPoint(Plays(), 0)));
  EXPECT_EQ(explorer->FileCountPL(), 3);
  EXPECT_FALSE(Drop(Files({dir.filePath("gone.mp3")}).get(), explorerfix::RowPoint(Plays(), 0)));

  EXPECT_TRUE(Drop(Files({extra, folder + "/Favourites.m3u"}).get(), explorerfix::RowPoint(Plays(), 0)));
  // Dropped on row 0, yet appended: files ignore the row under the mouse. The play list file is
  // replaced by its three titles, with "Waterloo" now there twice, and the titles from the tags
  // show without a wait.
  EXPECT_EQ(PlayTitles(), QStringList({"Hymn", "So What", "Waterloo", "Extra", "Love of My Life",
                                       "Waterloo", "So What"}));
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({3}));

  // No drop while busy.
  explorer->BrowseFolder(folder);
  EXPECT_FALSE(Drop(Files({extra}).get(), explorerfix::RowPoint(Plays(), 0)));
  // Lets the browse finish before the test ends and its objects go away.
  WaitIdle();
}

TEST_F(ExplorerDropTest, ADropOnTheTreeWritesExactlyTheRecordsThatDiffer)
{
  TTvTreeMP3* tree = explorer->TvTreeMP3;
  const QChar sep = TMP3TreeModel::kPathSeparator;
  TTreeNode* queen = tree->FindNodeByPath(nullptr, sep, QStringList({"Artist", "Queen"}).join(sep));
  ASSERT_NE(queen, nullptr);
  // The root lists the whole index, so both titles can be selected below. The events are processed
  // before the node's place on screen is asked for.
  tree->SelectNode(tree->NodeVolume());
  QCoreApplication::processEvents();
  const QPoint at = tree->visualRect(tree->NodeModel()->IndexOf(queen)).center();
  const QString kept = folder + "/Queen/Opera/love.mp3";
  const QString changed = folder + "/Abba/Waterloo/waterloo.mp3";
  const QByteArray keptBytes = testenv::ReadFile(kept);
  const QByteArray changedBytes = testenv::ReadFile(changed);

  SelectTitles(Tracks(), {"Love of My Life", "Waterloo"});
  std::unique_ptr<QMimeData> data(explorer->BeginDrag(Tracks()));
  QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  explorer->TreeDragOver(&move);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  explorer->TreeDrop(&drop);
  explorer->EndDrag();

  // "Love of My Life" already has the artist "Queen", so its file must stay the same byte for
  // byte; "Waterloo" does not, and is written.
  EXPECT_EQ(testenv::ReadFile(kept), keptBytes);
  EXPECT_NE(testenv::ReadFile(changed), changedBytes);
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(changed, tag));
  EXPECT_EQ(tag.Artist, "Queen");
  // The tree shows it: Queen has four titles now, and the play list's copy
  // took the new artist too.
  tree->SelectNode(tree->FindNodeByPath(nullptr, sep, QStringList({"Artist", "Queen"}).join(sep)));
  // Three titles and the one that came over. The node is looked up again by its path, since the
  // pointer from before the drop may not outlast a rebuilt tree.
  EXPECT_EQ(Tracks()->Count(), 4);
  EXPECT_EQ(explorer->PlayList().GetEntry(2)->Title, "Waterloo");
  EXPECT_EQ(explorer->PlayList().GetEntry(2)->Artist, "Queen");

  // Not on a root, nor while busy.
  std::unique_ptr<QMimeData> again(explorer->BeginDrag(Tracks()));
  // A heading such as Artist stands for a field but names no value that could be written into the
  // records.
  const QPoint root = tree->visualRect(tree->NodeModel()->IndexOf(tree->NodeArtist())).center();
  QDragMoveEvent onRoot(root, Qt::CopyAction, again.get(), Qt::LeftButton, Qt::NoModifier);
  explorer->TreeDragOver(&onRoot);
  EXPECT_FALSE(onRoot.isAccepted());
  explorer->EndDrag();
}

}  // namespace
