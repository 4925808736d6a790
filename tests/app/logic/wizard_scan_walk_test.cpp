/*
 * Checks the scan and run walks over a list of files, and the dropping of marked entries from a
 * list. Each walk is given a function that names an entry, a step to do for it, a progress window
 * and a clock; the tests record the indices the step receives and what the scripted window is
 * shown. Both walks go from the highest index down and return false when cancelled, but the scan
 * holds its window back until time has passed on the clock.
 */
#include "app/logic/wizard_scan_walk.h"

#include "tests/app/logic/wizard_fixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using wizfix::TScriptedProgress;
using wizfix::TSteppingClock;

QStringList Names(int count)
{
  QStringList names;
  for (int i = 0; i < count; ++i)
    names << QStringLiteral("/photos/f%1.jpg").arg(i);
  return names;
}

}  // namespace

TEST(WizardScanWalk, AShortScanNeverShowsTheWindow)
{
  const QStringList names = Names(5);
  std::vector<qsizetype> order;
  TScriptedProgress progress;
  // Nothing moves this clock on, so no time passes for the walk however long the test takes.
  TManualTickClock clock;
  EXPECT_TRUE(WalkWizardScan(
      names.size(), [&](qsizetype i) { return names[i]; }, [&](qsizetype i) { order.push_back(i); },
      progress, {"Caption", "Header"}, &clock));
  EXPECT_EQ(order, (std::vector<qsizetype>{4, 3, 2, 1, 0}));
  EXPECT_EQ(progress.Shows, 0);
  EXPECT_TRUE(progress.Percents.empty());
}

TEST(WizardScanWalk, ALongScanShowsItsProgressEveryQuarterSecond)
{
  const QStringList names = Names(20);
  TScriptedProgress progress;
  // Each file takes 50 ms of the clock (one read): an update every few files.
  TSteppingClock clock(50);
  int steps = 0;
  EXPECT_TRUE(WalkWizardScan(
      names.size(), [&](qsizetype i) { return names[i]; }, [&](qsizetype) { ++steps; }, progress,
      {"Caption", "Header"}, &clock));
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(progress.Shows, 1);
  EXPECT_EQ(progress.Caption, "Caption");
  EXPECT_EQ(progress.Header, "Header");
  // The 20 files take about 1000 ms at 50 ms a read, room for some four updates; the loose limits
  // allow for extra reads. The lower one must be an ASSERT, as front() and back() need entries.
  ASSERT_GE(progress.Percents.size(), 2u);
  EXPECT_LT(progress.Percents.size(), 10u);
  EXPECT_GT(progress.Percents.front(), 0);
  EXPECT_TRUE(std::is_sorted(progress.Percents.begin(), progress.Percents.end()));
  EXPECT_LT(progress.Percents.back(), 100);
  EXPECT_TRUE(progress.Statuses.first().startsWith("Processing file 'f"));
  EXPECT_FALSE(progress.Statuses.first().contains("/photos/"));
  EXPECT_EQ(progress.Messages, int(progress.Percents.size()));
}

TEST(WizardScanWalk, CancelStopsTheScanBeforeTheNextFile)
{
  const QStringList names = Names(10);
  TScriptedProgress progress;
  progress.CancelAtUpdate = 1;
  TSteppingClock clock(50);
  std::vector<qsizetype> order;
  EXPECT_FALSE(WalkWizardScan(
      names.size(), [&](qsizetype i) { return names[i]; }, [&](qsizetype i) { order.push_back(i); },
      progress, {"Caption", "Header"}, &clock));
  ASSERT_FALSE(order.empty());
  EXPECT_LT(order.size(), 10u);
  EXPECT_EQ(order.front(), 9);
}

TEST(WizardScanWalk, ARunShowsAtOnceAndTakesTheChosenFilesFromTheLast)
{
  const QStringList names = Names(6);
  TScriptedProgress progress;
  TManualTickClock clock;
  std::vector<qsizetype> order;
  // The indices are given unsorted: merely reversing them would yield 5, 2, 4, 1. Each percentage
  // counts the files already done, so the last of four starts at 75.
  EXPECT_TRUE(WalkWizardRun(
      {1, 4, 2, 5}, [&](qsizetype i) { return names[i]; }, [&](qsizetype i) { order.push_back(i); },
      progress, {"Caption", ""}, &clock));
  EXPECT_EQ(order, (std::vector<qsizetype>{5, 4, 2, 1}));
  EXPECT_EQ(progress.Shows, 1);
  EXPECT_EQ(progress.Percents, (std::vector<int>{0, 25, 50, 75}));
  EXPECT_EQ(progress.Statuses.first(), "Processing file 'f5.jpg'...");

  TScriptedProgress cancelling;
  // Update 1 comes with file 3 and update 2 with file 2, which is still processed; the cancel
  // takes effect before file 1.
  cancelling.CancelAtUpdate = 2;
  order.clear();
  EXPECT_FALSE(WalkWizardRun(
      {0, 1, 2, 3}, [&](qsizetype i) { return names[i]; }, [&](qsizetype i) { order.push_back(i); },
      cancelling, {"Caption", ""}, &clock));
  EXPECT_EQ(order, (std::vector<qsizetype>{3, 2}));
}

TEST(WizardScanWalk, MarkedEntriesGoAndTheOthersKeepTheirOrder)
{
  std::vector<int> list{0, 1, 2, 3, 4, 5};
  // Flags match entries by position: those at 0, 3 and 5 go.
  DropMarkedEntries(list, {true, false, false, true, false, true});
  EXPECT_EQ(list, (std::vector<int>{1, 2, 4}));
}
