/*
 * Checks an interval timer, the wording of durations and an estimate of the remaining time. Most
 * tests run on a manual clock that moves only through Advance(), so the limits can be hit to the
 * millisecond without sleeping. TBdTimer measures from a start tick and compares the elapsed time
 * with its interval; TTimeLeft turns elapsed time and a percentage into a text that it keeps for a
 * while before computing again. The unit names and the format are global, translatable strings, so
 * tests that replace them must put them back.
 */
#include "core/text/bd_timer.h"
#include "core/language/common_texts.h"
#include "core/text/time_left.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ---- TBdTimer ----

TEST(TBdTimerTest, CreatedTimerMeasuresButIsNotArmed)
{
  TManualTickClock clock(1000);
  TBdTimer timer(250, &clock);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Ticks(), 1000u);
  // One millisecond short of the interval is not yet a timeout; reaching exactly 250 is.
  clock.Advance(249);
  EXPECT_FALSE(timer.TimeOut());
  EXPECT_EQ(timer.GetTimeLeft(), 1);
  clock.Advance(1);
  EXPECT_TRUE(timer.TimeOut());
  EXPECT_EQ(timer.GetTimeDif(), 250u);
  // TimeOut() takes no notice of whether the timer is armed, so code that acts on armed timers
  // alone has to ask Enabled() too.
  EXPECT_FALSE(timer.TimeOut() && timer.Enabled());
}

TEST(TBdTimerTest, SetTimeArmsAndRestartsTheInterval)
{
  TManualTickClock clock(0);
  TBdTimer timer(0, &clock);
  clock.Advance(500);
  // The start moves to the current tick, 500. At tick 650 the timer is 150 ms into an interval of
  // 100, which makes the time left -50.
  timer.SetTime(100);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Ticks(), 500u);
  clock.Advance(150);
  EXPECT_TRUE(timer.TimeOut());
  EXPECT_EQ(timer.GetTimeLeft(), -50);
  EXPECT_TRUE(timer.TimeOut());  // asking does not restart
}

TEST(TBdTimerTest, SetTimeDisabledKeepsTheStart)
{
  TManualTickClock clock(0);
  TBdTimer timer(0, &clock);
  timer.SetTime(100);
  clock.Advance(60);
  // Shortens the interval and disarms, but still counts from tick 0: 60 ms have passed against 50,
  // hence the timeout. SetTime() would have begun a new interval at tick 60.
  timer.SetTimeDisabled(50);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Ticks(), 0u);
  EXPECT_TRUE(timer.TimeOut());
}

TEST(TBdTimerTest, ForceTimeOutThenRestartGivesAFullInterval)
{
  TManualTickClock clock(10'000);
  TBdTimer timer(0, &clock);
  timer.SetTime(2500);
  clock.Advance(10);
  // Forces the timeout after 10 of 2500 ms. The interval must survive this, because Restart() has
  // to give the full 2500 ms again.
  timer.ForceTimeOut();
  EXPECT_TRUE(timer.TimeOut());
  EXPECT_FLOAT_EQ(timer.GetPosition(), 1.0f);
  timer.Restart();
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.TimeOut());
  EXPECT_EQ(timer.GetTimeLeft(), 2500);
  clock.Advance(2499);
  EXPECT_FALSE(timer.TimeOut());
  clock.Advance(1);
  EXPECT_TRUE(timer.TimeOut());
}

TEST(TBdTimerTest, SurvivesTheWrapOfTheTickCounter)
{
  // The counter goes from 0xFFFFFF00 past its end to 0x100. Unsigned subtraction still yields
  // 0x200, so 512 ms have passed and 488 are left; comparing the ticks directly would go wrong
  // here.
  TManualTickClock clock(0xFFFFFF00u);
  TBdTimer timer(0, &clock);
  timer.SetTime(1000);
  clock.Advance(0x200);  // past 2^32
  EXPECT_LT(clock.Now(), timer.Ticks());
  EXPECT_EQ(timer.GetTimeDif(), 0x200u);
  EXPECT_FALSE(timer.TimeOut());
  EXPECT_EQ(timer.GetTimeLeft(), 1000 - 0x200);
  clock.Advance(1000);
  EXPECT_TRUE(timer.TimeOut());
  EXPECT_LT(timer.GetTimeLeft(), 0);
}

TEST(TBdTimerTest, ZeroIntervalTimesOutAtOnceAndHasPositionZero)
{
  TManualTickClock clock(5);
  TBdTimer timer(0, &clock);
  timer.SetTime(0);
  EXPECT_TRUE(timer.TimeOut());
  // The position is elapsed time over interval, so an interval of zero needs its own answer. It is
  // 0, although the timer has timed out.
  EXPECT_EQ(timer.GetPosition(), 0.0f);
  clock.Advance(1000);
  EXPECT_EQ(timer.GetPosition(), 0.0f);
}

TEST(TBdTimerTest, PositionStaysWithinZeroAndOne)
{
  TManualTickClock clock(0);
  TBdTimer timer(0, &clock);
  timer.SetTime(400);
  EXPECT_EQ(timer.GetPosition(), 0.0f);
  clock.Advance(100);
  EXPECT_FLOAT_EQ(timer.GetPosition(), 0.25f);
  clock.Advance(300);
  EXPECT_FLOAT_EQ(timer.GetPosition(), 1.0f);
  clock.Advance(100000);
  EXPECT_FLOAT_EQ(timer.GetPosition(), 1.0f);
  // The position is held at 1 after the end, but the time left runs on below zero, here to
  // -100000.
  EXPECT_EQ(timer.GetTimeLeft(), 400 - 100400);
}

TEST(TBdTimerTest, TimersWithoutAClockFollowTheInstalledDefault)
{
  TManualTickClock clock(777);
  {
    // Replaces the default clock until the end of this block. The manual clock is declared
    // outside, so it outlives both the replacement and the timer that reads it.
    TScopedTickClock scoped(clock);
    TBdTimer timer(100);
    EXPECT_EQ(timer.Ticks(), 777u);
    clock.Advance(100);
    EXPECT_TRUE(timer.TimeOut());
  }
  EXPECT_EQ(&DefaultTickClock(), &SystemTickClock());
}

TEST(TBdTimerTest, SystemClockIsMonotonic)
{
  const std::uint32_t a = SystemTickClock().Now();
  const std::uint32_t b = SystemTickClock().Now();
  // Never back, however long this thread waited between the readings.
  EXPECT_GE(static_cast<std::int32_t>(b - a), 0);
}

// ---- DurationToText ----

struct DurationRow {
  const char* name;
  double seconds;
  const char* text;
};
PICROVA_PRINT_ROW_BY_NAME(DurationRow)

class DurationToTextTest : public ::testing::TestWithParam<DurationRow> {};

TEST_P(DurationToTextTest, InEnglish)
{
  // DurationToText() takes days, as a fraction if need be, so the seconds of the row are divided
  // by 86400.
  EXPECT_EQ(DurationToText(GetParam().seconds / 86400.0).toStdString(), GetParam().text);
}

// Smaller units disappear as larger ones arrive: from one hour on the seconds are dropped, so 3605
// gives "1 hour", and from one day on the minutes go too. A year counts 365 days, and the months
// after it take 31 and then 28 days, so 2 * 365 + 31 + 28 + 4 days make 2 years, 2 months, 4 days.
// Tiny errors of the division are rounded away, which turns 86399.99999999 seconds into a full
// day.
INSTANTIATE_TEST_SUITE_P(
    Durations, DurationToTextTest,
    ::testing::Values(
        DurationRow{"zero", 0, "0 seconds"}, DurationRow{"one_second", 1, "1 second"},
        DurationRow{"seconds", 15, "15 seconds"}, DurationRow{"one_minute", 60, "1 minute"},
        DurationRow{"minutes_and_seconds", 125, "2 minutes, 5 seconds"},
        DurationRow{"hour_hides_seconds", 3725, "1 hour, 2 minutes"},
        DurationRow{"hours_only", 7200, "2 hours"},
        DurationRow{"hour_and_seconds_only", 3605, "1 hour"},
        DurationRow{"one_day", 86400, "1 day"},
        DurationRow{"days_and_hours_without_minutes", 2 * 86400 + 3 * 3600 + 125,
                    "2 days, 3 hours"},
        DurationRow{"a_month", 31 * 86400.0, "1 month"},
        DurationRow{"a_year_and_a_day", 366 * 86400.0, "1 year, 1 day"},
        DurationRow{"years_months_days", (2 * 365 + 31 + 28 + 4) * 86400.0 + 3600,
                    "2 years, 2 months, 4 days, 1 hour"},
        DurationRow{"just_below_a_day_rounds_up", 86399.99999999, "1 day"},
        DurationRow{"negative_is_zero", -5, "0 seconds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DurationToTextTest, UsesTheCurrentTranslationOfTheUnits)
{
  const QString oldMinutes = slngDefMinutes, oldSecond = slngDefSecond;
  slngDefMinutes = "Minuten";
  slngDefSecond = "Sekunde";
  // 121 seconds are 2 minutes and 1 second, so one text needs both a plural and a singular name.
  const QString text = DurationToText(121 / 86400.0);
  slngDefMinutes = oldMinutes;
  slngDefSecond = oldSecond;
  EXPECT_EQ(text, "2 Minuten, 1 Sekunde");
}

// ---- TTimeLeft ----

TEST(TTimeLeftTest, TextStaysEmptyForTheFirstFiveSeconds)
{
  TManualTickClock clock(0);
  TTimeLeft left(&clock);
  clock.Advance(4999);
  EXPECT_EQ(left.EstimateTimeLeft(50), "");
  clock.Advance(1);
  // Half the work took 5 seconds, so the other half is expected to take another 5.
  EXPECT_EQ(left.EstimateTimeLeft(50), "Time left: 5 seconds");
  EXPECT_EQ(left.GetTimeDif(), 5000);
}

TEST(TTimeLeftTest, EstimateAssumesTheAverageRateSoFar)
{
  TManualTickClock clock(0);
  TTimeLeft left(&clock);
  // Without progress there is no rate to work from, and -1 stands for "no estimate".
  EXPECT_EQ(left.EstimateTimeLeftSec(0), -1.0f);
  EXPECT_EQ(left.EstimateTimeLeftSec(-3), -1.0f);
  clock.Advance(10'000);
  // 25% took 10 seconds, so the remaining 75% needs three times as long, 30 seconds.
  EXPECT_FLOAT_EQ(left.EstimateTimeLeftSec(25), 30.0f);
  EXPECT_FLOAT_EQ(left.EstimateTimeLeftSec(100), 0.0f);
}

TEST(TTimeLeftTest, ZeroPercentGivesEmptyTextAndComputesAgainNextCall)
{
  TManualTickClock clock(0);
  TTimeLeft left(&clock);
  clock.Advance(6000);
  EXPECT_EQ(left.EstimateTimeLeft(0), "");
  // The refresh timer was not re-armed: the very next call computes.
  EXPECT_EQ(left.EstimateTimeLeft(50), "Time left: 6 seconds");
}

struct StepRow {
  const char* name;
  double estimate;       // seconds left at the moment of asking
  const char* text;
  std::uint32_t refresh;  // ms until the text may change
};
PICROVA_PRINT_ROW_BY_NAME(StepRow)

class TimeLeftStepTest : public ::testing::TestWithParam<StepRow> {};

TEST_P(TimeLeftStepTest, RoundsToItsStepAndPicksTheRefresh)
{
  const StepRow& row = GetParam();
  TManualTickClock clock(0);
  TTimeLeft left(&clock);
  // Half done after t seconds: t seconds left.
  clock.Advance(static_cast<std::uint32_t>(row.estimate * 1000));
  const QString text = left.EstimateTimeLeft(50.0f);
  EXPECT_EQ(text.toStdString(), row.text);

  // Until the refresh interval has passed the cached text comes back, even
  // for a very different progress.
  clock.Advance(row.refresh - 1);
  // At 99% the fresh estimate would be far smaller, so an unchanged text proves that it was kept
  // and not computed again.
  EXPECT_EQ(left.EstimateTimeLeft(99.0f), text);
  clock.Advance(1);
  EXPECT_NE(left.EstimateTimeLeft(99.0f), text);
}

// Steps grow with the estimate. 14.6 goes to the whole second 15, and 17.4 goes to 15 in steps of
// five and still refreshes each second, while 18.0 goes to 20 and refreshes after five. With steps
// of 15, 130 becomes 135, and 127.5, which lies exactly between 120 and 135, goes to the even
// multiple, 8 * 15 = 120.
INSTANTIATE_TEST_SUITE_P(
    Steps, TimeLeftStepTest,
    ::testing::Values(StepRow{"whole_seconds", 14.6, "Time left: 15 seconds", 1000},
                      StepRow{"five_second_steps", 17.4, "Time left: 15 seconds", 1000},
                      StepRow{"five_second_steps_above_15", 18.0, "Time left: 20 seconds", 5000},
                      StepRow{"fifteen_second_steps", 130, "Time left: 2 minutes, 15 seconds",
                              5000},
                      StepRow{"half_goes_to_even", 127.5, "Time left: 2 minutes", 5000},
                      StepRow{"hours", 3725, "Time left: 1 hour, 2 minutes", 5000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TTimeLeftTest, ResetStartsAgainWithAnEmptyText)
{
  TManualTickClock clock(0);
  TTimeLeft left(&clock);
  clock.Advance(8000);
  EXPECT_FALSE(left.EstimateTimeLeft(50).isEmpty());
  left.Reset();
  EXPECT_EQ(left.GetTimeDif(), 0);
  // The clock stands at 12000, but just 4000 ms have passed since the reset, so the first five
  // seconds apply anew and the earlier text must not reappear.
  clock.Advance(4000);
  EXPECT_EQ(left.EstimateTimeLeft(50), "");
}

TEST(TTimeLeftTest, UsesTheTranslatedFormat)
{
  const QString old = slngDefTimeLeft;
  // The duration takes the place of %s and the text around it stays, including the final full
  // stop. The unit names are separate strings and remain English here.
  slngDefTimeLeft = "Restzeit: %s.";
  TManualTickClock clock(0);
  TTimeLeft left(&clock);
  clock.Advance(5000);
  const QString text = left.EstimateTimeLeft(50);
  slngDefTimeLeft = old;
  EXPECT_EQ(text, "Restzeit: 5 seconds.");
}

}  // namespace
