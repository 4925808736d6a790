/*
 * Checks the scope guards used around the main state, and the values a new TMainState starts with.
 * A guard makes its change when built and takes it back when destroyed, so the tests leave scopes
 * both normally and by exception and then look at what is left. Nested guards unwind in reverse
 * order, which the counters and flags have to survive.
 */
#include "app/logic/mainstate.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include <stdexcept>
#include <vector>

namespace {

// Every guard gives its counter or flag back, also when the operation ends
// with an exception.
TEST(MainStateGuards, CountersAndFlagsComeBackAfterAnError)
{
  TMainState state;
  state.FFileOperation = false;
  try {
    const TCounterGuard procedure(state.FInProcedure);
    const TCounterGuard load(state.FLoadImageCtr);
    const TCounterGuard sync(state.FSyncSelect);
    const TFlagGuard operation(state.FFileOperation);
    EXPECT_EQ(state.FInProcedure, 1);
    EXPECT_EQ(state.FLoadImageCtr, 1);
    EXPECT_EQ(state.FSyncSelect, 1);
    EXPECT_TRUE(state.FFileOperation);
    // Unwinding destroys all four guards before the handler is entered, so the checks after it see
    // the final values.
    throw std::runtime_error("load failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(state.FInProcedure, 0);
  EXPECT_EQ(state.FLoadImageCtr, 0);
  EXPECT_EQ(state.FSyncSelect, 0);
  EXPECT_FALSE(state.FFileOperation);
}

TEST(MainStateGuards, NestedCountersAndFlags)
{
  TMainState state;
  {
    const TCounterGuard outer(state.FInProcedure);
    {
      // The counter goes 1, 2, 1, 0, so code inside the outer bracket never sees it drop to zero
      // early.
      const TCounterGuard inner(state.FInProcedure);
      EXPECT_EQ(state.FInProcedure, 2);
    }
    EXPECT_EQ(state.FInProcedure, 1);
    const TFlagGuard outerFlag(state.FFileOperation);
    {
      const TFlagGuard innerFlag(state.FFileOperation);
    }
    // The inner bracket gives back what the outer one set.
    EXPECT_TRUE(state.FFileOperation);
  }
  EXPECT_EQ(state.FInProcedure, 0);
  EXPECT_FALSE(state.FFileOperation);
}

TEST(MainStateGuards, ChangeEventsAreReconnectedAfterAnError)
{
  std::vector<bool> calls;
  try {
    // The callback gets false when the guard is built and true when it is destroyed, in that order
    // and once each.
    const TChangeEventsGuard quiet([&](bool connect) { calls.push_back(connect); });
    throw std::runtime_error("refresh failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}

TEST(MainStateGuards, RedrawLockEndsAndForgetsAControlThatIsGone)
{
  QWidget control;
  {
    const TRedrawLockGuard lock(&control);
    EXPECT_FALSE(control.updatesEnabled());
  }
  EXPECT_TRUE(control.updatesEnabled());

  auto* gone = new QWidget;
  {
    const TRedrawLockGuard lock(gone);
    // The guard outlives its control here and must notice that before unlocking. Reaching SUCCEED
    // without a crash is the whole check.
    delete gone;
  }
  SUCCEED();
}

TEST(MainStateGuards, BusyCursorIsTakenBackAfterAnError)
{
  // Qt stacks override cursors, so one left by an earlier test would still be there at the end and
  // spoil the last check.
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  try {
    const TBusyCursorGuard busy;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    throw std::runtime_error("sort failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MainState, StartsAsTheConstructionLeavesIt)
{
  // Const and built without arguments, so each value read below comes from construction alone.
  const TMainState state;
  EXPECT_FALSE(state.FInitialized);
  EXPECT_FALSE(state.FActivated);
  EXPECT_EQ(state.FCompare, sbName);
  EXPECT_TRUE(state.FCompareForward);
  EXPECT_EQ(state.FTwainIndex, -1);
  EXPECT_TRUE(state.FQuickThumbPrint);
  EXPECT_TRUE(state.FScanAskRotate);
  EXPECT_TRUE(state.FShowSoundErrors);
  EXPECT_EQ(state.FPreferences, TPicrovaOptions{});
  EXPECT_TRUE(state.FTimers[0].Enabled());
  EXPECT_FALSE(state.FTimers[2].Enabled());
  EXPECT_EQ(state.FTimers[2].Interval(), 350u);
  EXPECT_EQ(state.FTimers[3].Interval(), 500u);
  EXPECT_EQ(state.FTimers[4].Interval(), 2500u);
}

}  // namespace
