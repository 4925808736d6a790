/*
 * Checks how TMainShutdown stops its workers before it saves, and when MayCloseNow allows a close.
 * The fixture registers a real thread, described by a stop call and a running query, and three
 * saves that log their names. Destroy has to ask the thread to stop, go on serving its calls until
 * it has ended, and run the saves after that. The close rule is a table in which each busy row
 * changes one field of the idle state.
 */
#include "app/logic/shutdown.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

// A worker that takes a while to stop and, on its way out, makes a
// synchronised call into the main thread, as the loaders do with their
// last progress event. A blocking join of the main thread would never end.
class TSlowWorker : public QThread {
 public:
  std::atomic<bool> StopRequested{false};
  std::atomic<int> StopCalls{0};
  bool SynchronisedCallServed = false;

 protected:
  void run() override
  {
    while (!StopRequested)
      msleep(2);
    // Leaves a stretch in which the stop is asked for but the thread still runs, so a shutdown
    // that saved without waiting would fail the check in Save.
    msleep(60);
    // Holds this thread until the main thread has run the lambda, so the flag is written before
    // run() returns and can be read once the worker has finished.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { SynchronisedCallServed = true; },
        Qt::BlockingQueuedConnection);
  }
};

TShutdownWorker WorkerOf(TSlowWorker& worker)
{
  return {"slow", [&worker] {
            ++worker.StopCalls;
            worker.StopRequested = true;
          },
          [&worker] { return worker.isRunning(); }};
}

class MainShutdown : public ::testing::Test {
 protected:
  void SetUp() override
  {
    shutdown.AddWorker(WorkerOf(worker));
    // The order counts: with the second argument of Destroy true, the third save is the one left
    // out.
    shutdown.SetSaves({[this] { Save("preferences"); }, [this] { Save("position"); },
                       [this] { Save("recent"); }});
    worker.start();
  }
  void TearDown() override { worker.wait(); }

  void Save(const std::string& what)
  {
    saves.push_back(what);
    // Nothing is saved, and so nothing freed, while a worker still runs.
    EXPECT_FALSE(worker.isRunning()) << what;
  }

  // Declared before shutdown, whose worker callbacks refer to it, and therefore destroyed after
  // it.
  TSlowWorker worker;
  TMainShutdown shutdown;
  std::vector<std::string> saves;
};

TEST_F(MainShutdown, QuitWaitsForTheWorkerThenSavesEverything)
{
  shutdown.Destroy(false, false);
  EXPECT_TRUE(worker.isFinished());
  EXPECT_TRUE(worker.SynchronisedCallServed);
  // A lower bound, as the stop may be asked for again while the wait goes on.
  EXPECT_GE(worker.StopCalls, 1);
  EXPECT_EQ(saves, (std::vector<std::string>{"preferences", "position", "recent"}));
}

TEST_F(MainShutdown, NoHistoryKeepsTheRecentLists)
{
  shutdown.Destroy(false, true);
  EXPECT_EQ(saves, (std::vector<std::string>{"preferences", "position"}));
}

TEST_F(MainShutdown, UninstallWritesNothing)
{
  shutdown.Destroy(true, false);
  EXPECT_TRUE(worker.isFinished());
  EXPECT_TRUE(saves.empty());
}

TEST_F(MainShutdown, SavesOnceWhenDestroyedAgain)
{
  shutdown.Destroy(false, false);
  shutdown.Destroy(false, false);
  EXPECT_EQ(saves.size(), 3u);
}

TEST_F(MainShutdown, StopAndWaitAloneSavesNothing)
{
  EXPECT_TRUE(shutdown.AnyWorkerRunning());
  shutdown.StopAndWaitWorkers();
  EXPECT_FALSE(shutdown.AnyWorkerRunning());
  EXPECT_TRUE(saves.empty());
}

TEST(MainShutdownIdle, WorkersThatAreNotRunningAreNotTold)
{
  int stops = 0;
  TMainShutdown shutdown;
  shutdown.AddWorker({"idle", [&stops] { ++stops; }, [] { return false; }});
  shutdown.StopAndWaitWorkers();
  EXPECT_EQ(stops, 0);
}

}  // namespace

namespace {

struct CloseRow {
  const char* name;
  TCloseState state;
  bool expected;
};
PICROVA_PRINT_ROW_BY_NAME(CloseRow)

TCloseState With(const std::function<void(TCloseState&)>& change)
{
  // A default state is the idle one and may close, so a refusal in a row comes from the single
  // field its lambda changes.
  TCloseState state;
  change(state);
  return state;
}

const CloseRow kCloseRows[] = {
    {"idle", {}, true},
    {"builders_running", With([](TCloseState& s) { s.GridCanClose = false; }), false},
    {"slide_show", With([](TCloseState& s) { s.SlideShowExists = true; }), false},
    {"loader_queued", With([](TCloseState& s) { s.QueuedLoaders = 1; }), false},
    {"inside_a_handler", With([](TCloseState& s) { s.InProcedure = 1; }), false},
    {"delayed_load_running", With([](TCloseState& s) { s.LoadImageCtr = 1; }), false},
    {"music_scan", With([](TCloseState& s) { s.MusicBusy = true; }), false},
};

class CloseRuleTest : public ::testing::TestWithParam<CloseRow> {};

TEST_P(CloseRuleTest, MayCloseOnlyWhenNothingRuns)
{
  EXPECT_EQ(MayCloseNow(GetParam().state), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseRuleTest, ::testing::ValuesIn(kCloseRows));

}  // namespace
