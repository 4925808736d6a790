/*
 * Runs TFolderNavigator on real files in a temporary directory, with a host that records each
 * request instead of driving a window. The navigator, the selection mirror and the tests share one
 * TMainState and one FakeList, so a test sets up a situation by changing those and reads the
 * outcome from them and from the host's records. RefreshFolder takes a folder or a file; with both
 * empty it lists the current folder again. The last fixture adds the watcher, the change rule, the
 * master timer and the list model, to follow a change on disk up to the relisting.
 */
#include "app/logic/folder_navigator.h"

#include "app/logic/file_list_model.h"
#include "app/logic/folder_watch.h"
#include "tests/app/logic/fake_file_list_view.h"
#include "tests/app/logic/run_master_timer.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Reports no item as selected, so the selection the tests see is the one kept in FakeList.
class NullGrid : public TThumbGridView {
public:
  void SetFocusedIndex(int i) override { focused = i; }
  void SetItemSelected(int, bool) override {}
  bool IsItemSelected(int) const override { return false; }
  void ScrollFocusedIntoView() override {}
  int focused = -1;
};

class NullSelectionHost : public TSelectionHost {
public:
  void StopSlideShow() override {}
  void PostDelayedLoad(int) override {}
  bool FullScreenImageOpen() const override { return false; }
};

struct Fill {
  QStringList names;
  bool newFolder;
  bool rebuild = false;
};

// Stands in for the window. The three callbacks run in the middle of a host call, which lets a
// test enter the navigator again while it is still at work, as a user's click or a widget's signal
// would.
class FakeNavHost : public TFolderNavHost {
public:
  explicit FakeNavHost(FakeList& list) : list(list) {}

  void ShowTreeFolder(const QString& f) override
  {
    tree = f;
    treeMoves << f;
  }
  // Tests also assign tree directly, to act as a user who has picked a folder in the tree.
  QString TreePath() const override { return tree; }
  void RefreshShellTree() override { ++treeRefreshes; }
  void RereadTreeFolder(const QString& f) override { treeRereads << f; }
  void WatchFolder(const QString& f) override { watched = f; }
  void ShowStatusText(const QString& t) override
  {
    status = t;
    if (onStatus)
      onStatus(t);
  }
  void ShowListingNote(const QString& n) override { notes << n; }
  void SetBusy(bool b) override { busy = b; }
  void ShowRecurseBox(bool c) override { box = c; }
  void UncheckRecurseBox() override
  {
    box = false;
    if (onUncheck)
      onUncheck();
  }
  void FillGrid(const TBmpFileList& l, bool n, bool r) override
  {
    // Throws before anything is recorded, so a failed fill does not count in fills.
    if (failFill)
      throw std::runtime_error("grid");
    // The names are copied because the list is refilled by later listings, while the tests still
    // compare earlier fills.
    QStringList names;
    for (int i = 0; i < l.Count(); ++i)
      names << QFileInfo(l[i]->FileName).fileName();
    fills.push_back({names, n, r});
  }
  void PrefetchThumbnails(const QString& f) override
  {
    // With the fills made so far: a prefetch comes before its folder's.
    prefetches << QStringLiteral("%1@%2").arg(QDir(f).dirName()).arg(fills.size());
  }
  void UpdateGridSortOrder(const TBmpFileList&) override { ++sortUpdates; }
  void ClearGrid() override { ++gridClears; }
  void SetListCount(int c) override
  {
    // Assigning rather than resizing drops the selection of all rows, so a row selected after a
    // listing was selected after this call.
    list.selected.assign(std::size_t(c), false);
    if (onListCount)
      onListCount(c);
  }
  void LoadImage(const QString& f, int) override { loads << QFileInfo(f).fileName(); }
  void PostDelayedLoad(int) override { ++posts; }
  // True from the first LoadImage on; ClearView just counts and does not turn it back.
  bool ViewHasBitmap() const override { return !loads.isEmpty(); }
  void ClearView() override { ++viewClears; }
  void PlayFolderSound() override { ++sounds; }
  void ResetSoundPlayers() override { ++playerResets; }
  void StopSlideShow() override {}
  bool FullScreenImageOpen() const override { return fullScreen; }
  void LeaveFullScreen() override { fullScreen = false; }
  void Beep() override { ++beeps; }
  void UpdateItems() override {}

  FakeList& list;
  QString tree, watched, status;
  QStringList treeMoves, treeRereads, loads, notes, prefetches;
  std::vector<Fill> fills;
  bool busy = false, box = false, failFill = false, fullScreen = false;
  int treeRefreshes = 0, sortUpdates = 0, gridClears = 0, posts = 0, viewClears = 0,
      sounds = 0, beeps = 0, playerResets = 0;
  std::function<void(const QString&)> onStatus;
  std::function<void()> onUncheck;
  std::function<void(int)> onListCount;
};

class FolderNavigatorTest : public ::testing::Test {
protected:
  // The names are written out of order, so a sorted listing cannot be mistaken for the order of
  // writing. All files have 10 bytes, and tests that sort by size write some of them again with
  // other sizes.
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    S.FInitialized = true;
    S.FPreferences.FileFilter = ffAll;
    // Both folders end in a slash, the form in which S.FPath is compared later.
    folder = dir.path() + "/a/";
    other = dir.path() + "/b/";
    QDir().mkpath(folder);
    QDir().mkpath(other);
    for (const char* name : {"c.jpg", "a.jpg", "b.jpg"})
      Write(folder + name, 10);
    Write(other + "x.jpg", 10);
  }
  static void Write(const QString& path, int size)
  {
    // The content is a run of x characters and no image; LoadImage of the fake host notes the name
    // without opening the file.
    testenv::WriteFile(path, QByteArray(size, 'x'));
  }

  QTemporaryDir dir;
  QString folder, other;
  TMainState S;
  FakeList list;
  NullGrid grid;
  NullSelectionHost selectionHost;
  // Members are constructed in the order of declaration, and the mirror, the host and the
  // navigator take references to those above them, so these lines must stay below S, list, grid
  // and selectionHost.
  TSelectionMirror mirror{S, list, grid, selectionHost};
  FakeNavHost host{list};
  TFolderNavigator nav{S, host, mirror, list};
};

TEST_F(FolderNavigatorTest, NewFolderListsSortedAndShowsTheFirstEntry)
{
  nav.RefreshFolder(folder, QString());

  EXPECT_EQ(S.FPath, folder);
  ASSERT_EQ(host.fills.size(), 1u);
  EXPECT_EQ(host.fills[0].names, QStringList({"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_TRUE(host.fills[0].newFolder);
  // The grid may read the folder's thumbnail cache while it is listed.
  EXPECT_EQ(host.prefetches, QStringList({"a@0"}));
  EXPECT_EQ(list.ItemCount(), 3);
  // FIndex counts from 1, with 0 for no current file, while the rows of the list count from 0:
  // FIndex 1 is row 0 below.
  EXPECT_EQ(S.FIndex, 1);
  EXPECT_EQ(host.loads, QStringList({"a.jpg"}));
  EXPECT_EQ(host.tree, folder);
  EXPECT_EQ(host.watched, folder);
  EXPECT_EQ(host.sounds, 1);
  // The end steps.
  EXPECT_FALSE(S.FSorting);
  EXPECT_TRUE(host.status.isEmpty());
  EXPECT_FALSE(host.busy);
  EXPECT_TRUE(list.IsSelected(0));
}

// One case: who started the sound, whether the next listing is of the same folder, and the total
// of player resets after that listing and after two more.
struct SoundResetRow {
  const char* name;
  bool startedByFolder;
  bool sameFolder;
  int resets;
  int resetsTwoFoldersLater;
};

class FolderSoundResetTest : public FolderNavigatorTest,
                             public ::testing::WithParamInterface<SoundResetRow> {};

TEST_P(FolderSoundResetTest, OnlyAFoldersSoundStopsAtAnotherFolder)
{
  nav.RefreshFolder(folder, QString());
  // Set by hand after the first listing, since PlayFolderSound of the fake host just counts and
  // starts no sound.
  S.FSoundStartedAuto = GetParam().startedByFolder;
  nav.RefreshFolder(GetParam().sameFolder ? folder : other, QString());
  EXPECT_EQ(host.playerResets, GetParam().resets);
  // Once stopped, the sound is no folder's any more: later folders leave
  // the players alone.
  nav.RefreshFolder(folder, QString());
  nav.RefreshFolder(other, QString());
  EXPECT_EQ(host.playerResets, GetParam().resetsTwoFoldersLater);
}

// In the second row, relisting the folder twice leaves the count at 0, and the step to the other
// folder then raises it to 1. In the first row the reset comes at once, and the two later changes
// of folder add none.
const SoundResetRow kSoundResetRows[] = {
    {"FolderSoundAtAnotherFolder", true, false, 1, 1},
    {"FolderSoundWhenTheSameFolderIsRelisted", true, true, 0, 1},
    {"UsersSoundAtAnotherFolder", false, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, FolderSoundResetTest, ::testing::ValuesIn(kSoundResetRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderNavigatorTest, NamesThatCannotBeShownAreLeftOutAndCountedAfterTheListing)
{
  nav.RefreshFolder(folder, QString());
  // A listing that leaves nothing out sends an empty note, so notes has one entry for each listing
  // and notes[1] belongs to the second.
  EXPECT_EQ(host.notes, QStringList({QString()}));

  // Two names whose bytes are no valid text, beside the ones that are.
  const testenv::TRawNamedFile bad(QFile::encodeName(other) + "bad\xFF\xFE.jpg");
  const testenv::TRawNamedFile latin(QFile::encodeName(other) + "\xE9t\xE9.jpg");
  nav.RefreshFolder(other, QString());
  ASSERT_EQ(host.fills.size(), 2u);
  EXPECT_EQ(host.fills[1].names, QStringList({"x.jpg"}));
  ASSERT_EQ(host.notes.size(), 2);
  EXPECT_EQ(host.notes[1], "2 files or folders left out because their names cannot be shown");
  EXPECT_TRUE(host.status.isEmpty());
}

TEST_F(FolderNavigatorTest, FileOfAFolderIsShownBeforeTheListingAndStaysCurrent)
{
  nav.RefreshFolder(QString(), folder + "b.jpg");

  EXPECT_EQ(S.FPath, folder);
  // One load in all: the listing that follows finds b.jpg as entry 2 and neither loads it again
  // nor moves to the first entry.
  EXPECT_EQ(host.loads, QStringList({"b.jpg"}));
  EXPECT_EQ(S.FIndex, 2);
  EXPECT_EQ(S.FFileName, folder + "b.jpg");
}

TEST_F(FolderNavigatorTest, SameFolderRelistedKeepsTheCurrentFileAndItsThumbnails)
{
  nav.RefreshFolder(folder, QString());
  // Makes c.jpg current through the state alone, without a load, so loads still holds just the
  // a.jpg of the first listing.
  S.FIndex = 3;
  S.FFileName = folder + "c.jpg";
  // Sorts before the other names, which pushes c.jpg from index 3 to 4; keeping the old number
  // would make b.jpg current.
  Write(folder + "0.jpg", 5);

  nav.RefreshFolder(QString(), QString());

  ASSERT_EQ(host.fills.size(), 2u);
  EXPECT_FALSE(host.fills[1].newFolder);
  EXPECT_EQ(host.fills[1].names, QStringList({"0.jpg", "a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(S.FIndex, 4);
  EXPECT_EQ(host.loads, QStringList({"a.jpg"}));  // nothing loaded again
  EXPECT_EQ(host.gridClears, 1);                  // only when the folder was opened
  EXPECT_EQ(host.prefetches, QStringList({"a@0"}));
}

TEST_F(FolderNavigatorTest, CurrentFileDeletedGivesItsPlaceToTheNextEntry)
{
  nav.RefreshFolder(folder, QString());
  S.FIndex = 2;
  S.FFileName = folder + "b.jpg";
  ASSERT_TRUE(QFile::remove(folder + "b.jpg"));

  nav.RefreshFolder(QString(), QString());

  // With b.jpg gone the list is a.jpg, c.jpg. The index stays 2 but now means another file, so
  // that file has to be loaded.
  EXPECT_EQ(S.FFileName, folder + "c.jpg");
  EXPECT_EQ(S.FIndex, 2);
  EXPECT_EQ(host.loads.last(), "c.jpg");
}

TEST_F(FolderNavigatorTest, AnotherFolderAskedForDuringAListingCancelsIt)
{
  bool asked = false;
  // The status text is set while RefreshFolder is still running, so this call enters it a second
  // time. The asked flag limits that to one request.
  host.onStatus = [&](const QString& text) {
    if (text.startsWith("Browsing") && !asked) {
      asked = true;
      // The user clicks another folder in the tree meanwhile.
      host.tree = other;
      nav.RefreshFolder(other, QString());
    }
  };

  nav.RefreshFolder(folder, QString());

  EXPECT_EQ(S.FPath, folder);
  // The single fill is that of the outer call; the request made inside it lists nothing itself and
  // raises FCancelSorting.
  ASSERT_EQ(host.fills.size(), 1u);
  EXPECT_TRUE(S.FCancelSorting);  // the scan stops at its next progress call
  EXPECT_EQ(host.fills[0].names, QStringList({"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(host.tree, folder);  // moved back at the end
  EXPECT_FALSE(S.FSorting);

  host.onStatus = nullptr;
  nav.RefreshFolder(folder, QString());  // the next listing runs uncancelled
  // The request to cancel outlives the listing it was meant for, so the next listing has to clear
  // it before it scans.
  EXPECT_FALSE(S.FCancelSorting);
  EXPECT_EQ(host.fills.size(), 2u);
}

TEST_F(FolderNavigatorTest, EndStepsRunAfterAnError)
{
  host.failFill = true;
  // Both flags are raised beforehand, so finding them false below proves that the end steps ran
  // although the exception left RefreshFolder.
  S.FDirModified = true;
  S.FForceUpdateFiles = true;

  EXPECT_THROW(nav.RefreshFolder(folder, QString()), std::runtime_error);

  EXPECT_FALSE(S.FSorting);
  EXPECT_FALSE(S.FDirModified);
  EXPECT_FALSE(S.FForceUpdateFiles);
  EXPECT_TRUE(S.FPathChanged);
  EXPECT_TRUE(host.status.isEmpty());
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(S.FInProcedure, 0);

  host.failFill = false;
  nav.RefreshFolder(QString(), QString());  // not stuck in a listing
  // The failed fill was not recorded, so this one belongs to the second call. It could run because
  // FSorting had been cleared, and it needs no folder because the failed call had already set the
  // path.
  EXPECT_EQ(host.fills.size(), 1u);
}

TEST_F(FolderNavigatorTest, AllFilesWithRecurseUnchecksTheBoxAndListsOnce)
{
  QDir().mkpath(folder + "sub");
  Write(folder + "sub/s.jpg", 1);
  host.tree = folder;
  // Unchecking the box reports a change of its own, so FilterChange is entered again from inside
  // the first call. The two must make one listing between them, without sub/s.jpg.
  host.onUncheck = [&] { nav.FilterChange(ffAll, false); };

  nav.FilterChange(ffAll, true);

  EXPECT_FALSE(host.box);
  EXPECT_FALSE(S.FRecursive);
  ASSERT_EQ(host.fills.size(), 1u);
  EXPECT_EQ(host.fills[0].names, QStringList({"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(FolderNavigatorTest, RecurseBoxListsTheSubFolders)
{
  QDir().mkpath(folder + "sub");
  Write(folder + "sub/s.mp3", 1);
  nav.RefreshFolder(folder, QString());
  host.tree = folder;

  nav.FilterChange(ffSounds, true);

  EXPECT_TRUE(S.FRecursive);
  // The filter drops the three jpg files and the recursion adds the file in sub, so s.mp3 alone
  // shows that both took effect.
  EXPECT_EQ(host.fills.back().names, QStringList({"s.mp3"}));
  EXPECT_FALSE(host.fills.back().newFolder);
}

TEST_F(FolderNavigatorTest, SortingTheSameKeyReversesAndKeepsTheCurrentFile)
{
  // The sizes become a 30, b 10 and c 20. By name reversed the order is c, b, a with b.jpg at
  // index 2; by size ascending it is b, c, a with b.jpg at index 1.
  Write(folder + "a.jpg", 30);
  Write(folder + "c.jpg", 20);
  nav.RefreshFolder(folder, QString());
  S.FIndex = 2;
  S.FFileName = folder + "b.jpg";

  nav.LvFilesColumnClick(0);  // name again: reversed
  EXPECT_FALSE(S.FCompareForward);
  EXPECT_EQ(QFileInfo(S.FFileList[0]->FileName).fileName(), "c.jpg");
  EXPECT_EQ(S.FFileName, folder + "b.jpg");
  EXPECT_EQ(S.FIndex, 2);

  nav.LvFilesColumnClick(1);  // size: ascending
  EXPECT_EQ(S.FCompare, sbSize);
  EXPECT_TRUE(S.FCompareForward);
  EXPECT_EQ(QFileInfo(S.FFileList[0]->FileName).fileName(), "b.jpg");
  EXPECT_EQ(S.FIndex, 1);
  EXPECT_EQ(host.sortUpdates, 2);
  EXPECT_FALSE(host.busy);
}

TEST_F(FolderNavigatorTest, NextAndPreviousStepAndBeepAtTheEnds)
{
  nav.RefreshFolder(folder, QString());
  host.fullScreen = true;

  // The first entry is current, so there is nothing before it: the step beeps and also leaves full
  // screen.
  nav.ActFilePrevExecute();
  EXPECT_EQ(host.beeps, 1);
  EXPECT_FALSE(host.fullScreen);

  nav.ActFileNextExecute();
  nav.ActFileNextExecute();
  EXPECT_EQ(S.FIndex, 3);
  // The steps from 1 to 2 and from 2 to 3 ask for a delayed load; the two that ended in a beep do
  // not.
  EXPECT_EQ(host.posts, 2);
  nav.ActFileNextExecute();
  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(S.FIndex, 3);
}

TEST_F(FolderNavigatorTest, NextStepsThroughSeveralSelectedEntries)
{
  for (const char* name : {"d.jpg", "e.jpg"})
    Write(folder + name, 1);
  nav.RefreshFolder(folder, QString());
  // Rows 0, 2 and 4 are selected, which are the indexes 1, 3 and 5. Stepping jumps between these
  // and stops at 5, and the selection of three stays as it is.
  list.selected = {true, false, true, false, true};
  S.FIndex = 3;

  nav.ActFileNextExecute();
  EXPECT_EQ(S.FIndex, 5);
  nav.ActFileNextExecute();
  EXPECT_EQ(S.FIndex, 5);
  nav.ActFilePrevExecute();
  EXPECT_EQ(S.FIndex, 3);
  EXPECT_EQ(host.posts, 2);
  EXPECT_EQ(list.SelectedCount(), 3);
}

TEST_F(FolderNavigatorTest, CloseImageEmptiesEverything)
{
  nav.RefreshFolder(folder, QString());

  nav.CloseImage();

  EXPECT_TRUE(S.FPath.isEmpty());
  EXPECT_TRUE(S.FFileName.isEmpty());
  EXPECT_EQ(S.FFileList.Count(), 0);
  EXPECT_EQ(S.FIndex, 0);
  EXPECT_EQ(list.ItemCount(), 0);
  // One clear came from opening the folder, the other from closing.
  EXPECT_EQ(host.gridClears, 2);
  EXPECT_GE(host.viewClears, 1);
}

TEST_F(FolderNavigatorTest, OpenFolderSkipsTheCurrentOneUnlessForcedAndRebuildsTheTreeForAGoneOne)
{
  nav.OpenFolder(folder, false);
  // Without its last slash the path still names the current folder, so this call must not list it
  // again.
  nav.OpenFolder(folder.chopped(1), false);
  EXPECT_EQ(host.fills.size(), 1u);
  nav.OpenFolder(folder, true);
  EXPECT_EQ(host.fills.size(), 2u);
  // A folder that does not exist leaves the current one in place and has the tree rebuilt.
  nav.OpenFolder(dir.path() + "/gone", false);
  EXPECT_EQ(host.treeRefreshes, 1);
  EXPECT_EQ(S.FPath, folder);
}

// The window's chain on a folder that keeps changing: the watcher's
// notifications restart the relisting's wait, the master timer's ticks (on
// a clock of the test) relist once 2500 ms after the last, and until then
// nothing below the rule (the tree, the file list's model, the grid) has
// done any work.
class FolderChangeBurst : public FolderNavigatorTest, public TFolderChangeHost {
protected:
  void SetUp() override
  {
    FolderNavigatorTest::SetUp();
    // The model gets its row count at the same moment as the fake list, so a reset of the model
    // marks a relisting.
    host.onListCount = [this](int count) { model.SetItemCount(count); };
    timerHost.onRelist = [this] { nav.RefreshFolder(QString(), QString()); };
    nav.RefreshFolder(folder, QString());
    // Watching starts after the first listing, which keeps the files written by the base fixture
    // out of the notifications.
    watch.Watch(folder);
    QObject::connect(&watch, &TFolderWatch::Changed, [this] {
      ++notifications;
      rule.ShellChange();
    });
  }
  // Writes a new file and waits for the watcher to tell of a change.
  void AddFile(int i)
  {
    // The count is taken before the write, so a notification for this file cannot be missed. One
    // write may bring several, which is why the test asks for at least 30.
    const int before = notifications;
    Write(folder + QStringLiteral("new%1.jpg").arg(i), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications > before; }, 30000));
  }
  void Tick(std::uint32_t ms)
  {
    // The clock moves first, so the tick already sees the time that has passed.
    clock.Advance(ms);
    master.MasterTimerTimer();
  }

  // Relistings the rule asks for directly end up in the same counter as those of the timer, so
  // timerHost.relists covers both ways.
  void RelistFolder() override { timerHost.RelistFolder(); }
  void UpdateItems() override {}

  // This clock moves through Tick alone; the real time AddFile spends waiting for the watcher does
  // not count towards the 2500 ms.
  TManualTickClock clock{1000};
  TScopedTickClock scoped{clock};
  QuietTimerHost timerHost;
  TMasterTimer master{S.FTimers, timerHost};
  TFolderChangeRule rule{S, master, *this};
  TFolderWatch watch;
  TFileListModel model{S.FFileList};
  int notifications = 0;
};

TEST_F(FolderChangeBurst, AFolderThatKeepsChangingIsRelistedOnceAfterItsLastChange)
{
  // Created after SetUp, so the reset of the first listing is not counted; fills and rereads are
  // noted for the same reason.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  const std::size_t fills = host.fills.size();
  const qsizetype rereads = host.treeRereads.size();
  // A new file every 100 ms for three seconds.
  for (int i = 0; i < 30; ++i) {
    AddFile(i);
    Tick(100);
  }
  EXPECT_GE(notifications, 30);
  // 30 ticks of 100 ms make 3000 ms, more than the wait of 2500 ms, yet nothing was relisted
  // because each change started the wait afresh.
  EXPECT_EQ(timerHost.relists, 0);
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(host.fills.size(), fills);
  EXPECT_EQ(host.treeRereads.size(), rereads);

  // The last change came 100 ms before the last tick.
  for (int t = 0; t < 2500 - 250; t += 250)
    Tick(250);
  // The 100 ms and nine ticks of 250 ms make 2350 ms since the last change, still short of 2500.
  EXPECT_EQ(timerHost.relists, 0);
  for (int t = 0; t < 5000; t += 250)
    Tick(250);
  // The first of these ticks reaches 2600 ms and relists; the other 19 must not do so again.
  EXPECT_EQ(timerHost.relists, 1);
  EXPECT_EQ(resets.count(), 1);
  ASSERT_EQ(host.fills.size(), fills + 1);
  // The three files of the fixture and the 30 new ones.
  EXPECT_EQ(host.fills.back().names.size(), 33);
  EXPECT_FALSE(host.fills.back().newFolder);
  EXPECT_EQ(host.treeRereads.size(), rereads + 1);
  EXPECT_EQ(model.ItemCount(), 33);
}

}  // namespace

TEST_F(FolderNavigatorTest, UpdateRebuildsTheTreeAndRelistsTheSameFolder)
{
  nav.RefreshFolder(folder, QString());
  Write(folder + "d.jpg", 5);

  nav.ActFileUpdateExecute();

  EXPECT_EQ(host.treeRefreshes, 1);
  ASSERT_EQ(host.fills.size(), 2u);
  EXPECT_FALSE(host.fills[1].newFolder);
  // A plain update keeps the thumbnails; rebuilding them is left to ActFileUpdateThumbsExecute.
  EXPECT_FALSE(host.fills[1].rebuild);
  EXPECT_EQ(host.fills[1].names, QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  EXPECT_EQ(S.FFileName, folder + "a.jpg");
  EXPECT_EQ(host.sounds, 1);  // a relisting plays no folder sound
}

TEST_F(FolderNavigatorTest, UpdateThumbsRebuildsUntilAnotherFolderIsOpened)
{
  nav.RefreshFolder(folder, QString());

  nav.ActFileUpdateThumbsExecute();
  nav.RefreshFolder(QString(), QString());
  nav.RefreshFolder(other, QString());

  // The fills in order: opening, rebuilding, relisting the same folder and opening the other. The
  // rebuild request holds through the third and ends with the change of folder.
  ASSERT_EQ(host.fills.size(), 4u);
  EXPECT_TRUE(host.fills[1].rebuild);
  EXPECT_FALSE(host.fills[1].newFolder);
  EXPECT_TRUE(host.fills[2].rebuild);  // the same folder: still the rebuilt ones
  EXPECT_FALSE(host.fills[3].rebuild);
  EXPECT_TRUE(host.fills[3].newFolder);
  EXPECT_EQ(host.treeRefreshes, 0);
}

TEST_F(FolderNavigatorTest, UpdateWithoutAFolderListsNothing)
{
  nav.ActFileUpdateExecute();
  nav.ActFileUpdateThumbsExecute();

  EXPECT_TRUE(host.fills.empty());
  EXPECT_FALSE(S.FSorting);
  EXPECT_TRUE(host.status.isEmpty());
}

TEST_F(FolderNavigatorTest, ScanProgressShowsTheFolderAtHandAndCancelsOnRequest)
{
  bool cancel = false;
  nav.ScanFolderProgress(folder + "sub/x.jpg", cancel);
  // The progress call gets the path of a file, and the text shows that file's folder without a
  // slash at the end.
  EXPECT_EQ(host.status, "Browsing folder " + folder + "sub ...");
  EXPECT_FALSE(cancel);

  // A cancel request reaches the scan through the reference parameter, which was left false
  // before.
  S.FCancelSorting = true;
  nav.ScanFolderProgress(folder + "x.jpg", cancel);
  EXPECT_TRUE(cancel);
}

TEST_F(FolderNavigatorTest, SortActionsCheckTheKeyTheyAndTheColumnsSortBy)
{
  // a.jpg now has 30 bytes against 10 for the others, so it comes last by size and first once
  // reversed.
  Write(folder + "a.jpg", 30);
  nav.RefreshFolder(folder, QString());

  EXPECT_EQ(nav.ActSortByClick(sbSize), sbSize);
  EXPECT_EQ(QFileInfo(S.FFileList[0]->FileName).fileName(), "b.jpg");
  EXPECT_EQ(nav.ActSortByClick(sbSize), sbSize);  // again: reversed, still checked
  EXPECT_FALSE(S.FCompareForward);
  EXPECT_EQ(QFileInfo(S.FFileList[0]->FileName).fileName(), "a.jpg");
  EXPECT_EQ(nav.LvFilesColumnClick(3), sbLocation);
  // The order was reversed for size; a change to another key goes back to ascending.
  EXPECT_TRUE(S.FCompareForward);
  EXPECT_EQ(list.ItemCount(), 3);

  // Every sort key of the menu once, each action its own.
  QList<int> keys;
  for (const TSortAction& action : kSortActions)
    keys << int(action.Key);
  // Two actions with the same key would make the set smaller than the list.
  EXPECT_EQ(QSet<int>(keys.begin(), keys.end()).size(), keys.size());
}
