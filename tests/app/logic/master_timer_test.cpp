/*
 * Steps TMasterTimer through simulated time and reads from a fake host what it did. A manual clock
 * stands in for the real one while the fixture lives, so the tests do not wait for real time to
 * pass. The results rest on a tick of 250 ms: a sub timer acts only on a tick, so a wait that is
 * no multiple of it ends at the next one. The usual order is to start a sub timer, run some time,
 * then look at the log and at whether the sub timer is still running.
 */
#include "app/logic/master_timer.h"

#include "tests/app/logic/run_master_timer.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FakeTimerHost : public TMasterTimerHost {
public:
  bool IsBusy() const override { return busy; }
  void SetBusyLamp(bool on) override { lamp.push_back(on); }
  void RetryClose() override { log.push_back("close"); }
  bool IsClosing() const override { return closing; }
  void BringToFront() override { log.push_back("front"); }
  bool DropNodeUnchanged() const override { return sameNode; }
  void ExpandDropNode() override { log.push_back("expand"); }
  bool IsApplicationActive() const override { return active; }
  bool ForceUpdateFiles() const override { return forceUpdate; }
  bool FileOperationRunning() const override { return fileOperation; }
  void RelistFolder() override { log.push_back("relist"); }

  // These defaults hold nothing back; a test changes just the condition it is about.
  bool busy = false;
  bool closing = false;
  bool sameNode = true;
  bool active = true;
  bool forceUpdate = false;
  bool fileOperation = false;
  // Kept apart from the log because the lamp is set on each tick and would bury the other entries.
  std::vector<bool> lamp;
  std::vector<std::string> log;
};

class MasterTimerTest : public ::testing::Test {
protected:
  void Run(std::uint32_t ms) { RunMasterTimer(fClock, fMaster, ms); }

  TManualTickClock fClock{1000};
  // Declared before the timers and the master, so the manual clock is in place when they are built
  // and stays until they are gone.
  TScopedTickClock fScoped{fClock};
  std::array<TBdTimer, 5> fTimers;
  FakeTimerHost fHost;
  TMasterTimer fMaster{fTimers, fHost};
};

TEST_F(MasterTimerTest, OnlyTheBusyLampRunsAtStart)
{
  EXPECT_TRUE(fMaster.SubTimerRunning(stBusyLamp));
  for (TSubTimer t : {stRetryClose, stToFront, stExpandDrop, stRelist})
    EXPECT_FALSE(fMaster.SubTimerRunning(t)) << t;
  // Twice the longest wait of 2500 ms, so a sub timer running by mistake would have left an entry.
  Run(5000);
  EXPECT_TRUE(fHost.log.empty());
}

TEST_F(MasterTimerTest, BusyLampFollowsTheWorkersEveryTick)
{
  Run(250);
  fHost.busy = true;
  Run(500);
  fHost.busy = false;
  Run(250);
  // Four ticks give four entries. The repeated true shows that the host is told each time, not
  // only when the state changes.
  EXPECT_EQ(fHost.lamp, (std::vector<bool>{false, true, true, false}));
}

TEST_F(MasterTimerTest, RefusedCloseRetriesEveryTickUntilStopped)
{
  fMaster.StartSubTimer(stRetryClose);
  Run(750);
  fMaster.StopSubTimer(stRetryClose);
  Run(750);
  // 750 ms are three ticks and so three tries; the 750 ms after the stop add none.
  EXPECT_EQ(fHost.log, (std::vector<std::string>{"close", "close", "close"}));
}

TEST_F(MasterTimerTest, BringToFrontOnceAfter350MsUnlessClosing)
{
  fMaster.StartSubTimer(stToFront);
  Run(250);
  EXPECT_TRUE(fHost.log.empty());
  // The tick at 250 ms comes too early for the 350 ms wait, so the action falls on the tick at 500
  // ms.
  Run(250);
  EXPECT_EQ(fHost.log, std::vector<std::string>{"front"});
  Run(1000);
  EXPECT_EQ(fHost.log.size(), 1u);

  fHost.closing = true;
  fMaster.StartSubTimer(stToFront);
  Run(1000);
  EXPECT_EQ(fHost.log.size(), 1u);
  // While closing, the wait still runs out and the sub timer stops; only the call to the host is
  // left out.
  EXPECT_FALSE(fMaster.SubTimerRunning(stToFront));
}

TEST_F(MasterTimerTest, DropNodeExpandsOnlyWhenTheDragStayed)
{
  fMaster.StartSubTimer(stExpandDrop);
  // The wait is over exactly at the second tick, and that tick already counts.
  Run(500);
  EXPECT_EQ(fHost.log, std::vector<std::string>{"expand"});
  fHost.sameNode = false;
  fMaster.StartSubTimer(stExpandDrop);
  Run(1000);
  EXPECT_EQ(fHost.log.size(), 1u);
}

TEST_F(MasterTimerTest, BurstOfChangesGivesOneRelistAfterTheLast)
{
  // A notification every 500 ms restarts the 2500 ms wait.
  for (int i = 0; i < 6; ++i) {
    fMaster.StartSubTimer(stRelist);
    Run(500);
  }
  EXPECT_TRUE(fHost.log.empty());
  // The last restart is at 2500 ms and the loop ends at 3000, so 2000 more reach 5000, just when
  // the wait is over. Without the restarts a relisting would have come at 2500.
  Run(2000);
  EXPECT_EQ(fHost.log, std::vector<std::string>{"relist"});
  Run(5000);
  EXPECT_EQ(fHost.log.size(), 1u);
}

struct HoldRow {
  const char* name;
  bool active;
  bool forceUpdate;
  bool fileOperation;
  bool relists;
};
PICROVA_PRINT_ROW_BY_NAME(HoldRow)


class MasterTimerHoldTest : public MasterTimerTest,
                            public ::testing::WithParamInterface<HoldRow> {};

TEST_P(MasterTimerHoldTest, RelistWaitsForItsConditionsAndStaysDue)
{
  const HoldRow& row = GetParam();
  fHost.active = row.active;
  fHost.forceUpdate = row.forceUpdate;
  fHost.fileOperation = row.fileOperation;
  fMaster.StartSubTimer(stRelist);
  Run(3000);
  EXPECT_EQ(fHost.log.size(), row.relists ? 1u : 0u);
  // A held relisting keeps its sub timer running, which is how it stays due.
  EXPECT_EQ(fMaster.SubTimerRunning(stRelist), !row.relists);
  if (!row.relists) {
    // Back in front with no file operation: the held relisting runs at the next tick.
    fHost.active = true;
    fHost.fileOperation = false;
    // One tick is enough, because the wait has already run out and does not begin again.
    Run(250);
    EXPECT_EQ(fHost.log, std::vector<std::string>{"relist"});
  }
}

// Forcing makes up for being in the background but not for a running file operation, as the third
// and the last row show.
const HoldRow kHoldRows[] = {
    {"Active", true, false, false, true},
    {"InTheBackground", false, false, false, false},
    {"InTheBackgroundForced", false, true, false, true},
    {"FileOperationRunning", true, false, true, false},
    {"ForcedDuringFileOperation", true, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, MasterTimerHoldTest, ::testing::ValuesIn(kHoldRows));

}  // namespace
