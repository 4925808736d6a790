/*
 * Checks the navigator's free functions and the folder change rule without touching the disk.
 * RelistedIndex finds the current entry again after a relisting, the selected index functions step
 * through a selection, and ChooseSortOrder picks key and direction. The rule's tests send it
 * notifications and advance a manual clock, then see whether the relisting came from the rule's
 * own host or from the master timer's.
 */
#include "app/logic/folder_navigator.h"

#include "tests/app/logic/fake_file_list_view.h"
#include "tests/app/logic/run_master_timer.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

void Fill(TBmpFileList& list, const QStringList& names)
{
  const timespec time{1700000000, 0};
  for (const QString& name : names)
    list.AddFile("/f/" + name, time, 1, tfbImage);
}

QStringList Full(QStringList names)
{
  for (QString& name : names)
    name.prepend("/f/");
  return names;
}

// The expected index counts from 1, and 0 means that no entry is left.
struct RelistRow {
  const char* name;
  QStringList previous;
  QString current;
  QStringList now;
  int expected;
};
PICROVA_PRINT_ROW_BY_NAME(RelistRow)

class RelistedIndexTest : public ::testing::TestWithParam<RelistRow> {};

TEST_P(RelistedIndexTest, CurrentEntry)
{
  const RelistRow& row = GetParam();
  TBmpFileList list;
  Fill(list, row.now);
  EXPECT_EQ(RelistedIndex(Full(row.previous), "/f/" + row.current, list), row.expected);
}

// When the current name is gone, the next name of the previous list that still exists takes over:
// of a, b, c, d without b and c that is d, now at 2. With no such name it is the last entry. Case
// counts, so B is not found as b, and its follower c at 3 is taken instead of 2.
const RelistRow kRelistRows[] = {
    {"CurrentKeptAndMoved", {"a", "b", "c"}, "b", {"new", "a", "b", "c"}, 3},
    {"CurrentDeletedFollowerTakesItsPlace", {"a", "b", "c", "d"}, "b", {"a", "c", "d"}, 2},
    {"CurrentAndFollowerDeleted", {"a", "b", "c", "d"}, "b", {"a", "d"}, 2},
    {"LastDeletedGivesTheNewLast", {"a", "b", "c"}, "c", {"a", "b"}, 2},
    {"CaseKept", {"a", "B", "c"}, "B", {"a", "b", "c"}, 3},
    {"EmptyFolder", {"a"}, "a", {}, 0},
    {"NeverListedBefore", {}, "x", {"a", "b"}, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, RelistedIndexTest, ::testing::ValuesIn(kRelistRows));

TEST(SelectedSteps, NextAndPreviousOverSeveralSelectedRows)
{
  FakeList list;
  list.selected = {true, false, true, false, true};
  // The index passed in counts from 1 but the result is a row from 0: from index 1, which is row
  // 0, the next selected row is 2. No further one gives -1.
  EXPECT_EQ(NextSelectedIndex(list, 1), 2);  // current is row 0
  EXPECT_EQ(NextSelectedIndex(list, 3), 4);
  EXPECT_EQ(NextSelectedIndex(list, 5), -1);
  EXPECT_EQ(PrevSelectedIndex(list, 5), 2);  // current is row 4
  EXPECT_EQ(PrevSelectedIndex(list, 3), 0);
  EXPECT_EQ(PrevSelectedIndex(list, 1), -1);
}

TEST(SelectedSteps, OneSelectedRowIsNoSelectionToStepThrough)
{
  FakeList list;
  list.selected = {false, false, true, false};
  EXPECT_EQ(NextSelectedIndex(list, 1), -1);
  EXPECT_EQ(PrevSelectedIndex(list, 4), -1);
}

TEST(SortOrder, SameKeyReversesAnotherSortsAscending)
{
  TSortBy compare = sbName;
  bool forward = true;
  ChooseSortOrder(sbName, compare, forward);
  EXPECT_FALSE(forward);
  ChooseSortOrder(sbName, compare, forward);
  EXPECT_TRUE(forward);
  // Leaves the direction reversed, so the change to size has something to turn back.
  ChooseSortOrder(sbName, compare, forward);
  ChooseSortOrder(sbSize, compare, forward);
  EXPECT_EQ(compare, sbSize);
  EXPECT_TRUE(forward);
}

// Counts the relistings the rule asks for directly, apart from those of the timer in fTimerHost.
class CountingChangeHost : public TFolderChangeHost {
public:
  void RelistFolder() override { ++relists; }
  void UpdateItems() override { ++updates; }
  int relists = 0;
  int updates = 0;
};

class FolderChangeRuleTest : public ::testing::Test {
protected:
  void SetUp() override { fState.FInitialized = true; }
  void Run(std::uint32_t ms) { RunMasterTimer(fClock, fMaster, ms); }

  TManualTickClock fClock{1000};
  TScopedTickClock fScoped{fClock};
  TMainState fState;
  QuietTimerHost fTimerHost;
  TMasterTimer fMaster{fState.FTimers, fTimerHost};
  CountingChangeHost fHost;
  TFolderChangeRule fRule{fState, fMaster, fHost};
};

TEST_F(FolderChangeRuleTest, BurstRelistsOnceAfterTheLastNotification)
{
  for (int i = 0; i < 5; ++i) {
    fRule.ShellChange();
    Run(250);
  }
  EXPECT_TRUE(fState.FDirModified);
  Run(2500);
  // The five changes came 250 ms apart, each restarting the wait, so one relisting is due and the
  // timer makes it.
  EXPECT_EQ(fTimerHost.relists, 1);
  EXPECT_EQ(fHost.relists, 0);
}

TEST_F(FolderChangeRuleTest, ForcedUpdateRelistsAtOnceUnlessAFileOperationRuns)
{
  fState.FForceUpdateFiles = true;
  fRule.ShellChange();
  EXPECT_EQ(fHost.relists, 1);
  EXPECT_FALSE(fMaster.SubTimerRunning(stRelist));

  fState.FFileOperation = true;
  fRule.ShellChange();
  // A running file operation outweighs the forced update: the direct count stays at 1 and the wait
  // starts instead.
  EXPECT_EQ(fHost.relists, 1);
  EXPECT_TRUE(fMaster.SubTimerRunning(stRelist));
}

TEST_F(FolderChangeRuleTest, ChangesInTheBackgroundWaitForTheReturn)
{
  fTimerHost.active = false;
  fRule.ShellChange();
  Run(5000);
  // Twice the wait has passed, but an inactive application is not relisted; the change is kept
  // until the activation below.
  EXPECT_EQ(fTimerHost.relists, 0);
  fTimerHost.active = true;
  fRule.AppEventsActivate();  // restarts the wait
  Run(2500);
  EXPECT_EQ(fTimerHost.relists, 1);
}

TEST_F(FolderChangeRuleTest, ActivationWithoutChangesOnlyUpdatesItems)
{
  fRule.AppEventsActivate();
  EXPECT_EQ(fHost.updates, 1);
  EXPECT_FALSE(fMaster.SubTimerRunning(stRelist));
  fState.FClosing = true;
  fRule.ShellChange();
  fRule.AppEventsActivate();
  // Once closing, neither a change nor an activation has an effect.
  EXPECT_FALSE(fState.FDirModified);
  EXPECT_EQ(fHost.updates, 1);
}

}  // namespace
