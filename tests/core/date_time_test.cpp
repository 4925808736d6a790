/*
 * Tests dates held as a floating point count of days, with day 0 at 30 December 1899 and the time
 * of day in the fraction. The table rows go through encoding and back through DatePart and
 * TimePart, while single tests cover epoch milliseconds, local time and packed file dates.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

#include <QTimeZone>

#include <ctime>

namespace {

struct WallClockCase {
  const char* name;
  int y, mo, d, h, mi, s, ms;
  double expected;
};

PICROVA_PRINT_ROW_BY_NAME(WallClockCase)

class DateTimeWallClock : public ::testing::TestWithParam<WallClockCase> {};

TEST_P(DateTimeWallClock, EncodesAndDecodesBothWays)
{
  const auto& c = GetParam();
  const TDateTime v = datetime::EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
  // A tolerance of 1e-9 day is 0.0864 ms, well below the millisecond that the values resolve.
  EXPECT_NEAR(v, c.expected, 1e-9);
  EXPECT_EQ(datetime::DatePart(v), QDate(c.y, c.mo, c.d));
  EXPECT_EQ(datetime::TimePart(v), QTime(c.h, c.mi, c.s, c.ms));
}

// 29 December 1899 at 6:00 is day -1 with a quarter day, written -1.25 and not -0.75. LastMs sits
// one millisecond before midnight, where rounding up would yield the next date.
INSTANTIATE_TEST_SUITE_P(
    Days, DateTimeWallClock,
    ::testing::Values(WallClockCase{"Epoch", 1899, 12, 30, 0, 0, 0, 0, 0.0},
                      WallClockCase{"NoonAfterEpoch", 1899, 12, 31, 12, 0, 0, 0, 1.5},
                      // Before the epoch the fraction still counts forward in the day.
                      WallClockCase{"BeforeEpoch", 1899, 12, 29, 6, 0, 0, 0, -1.25},
                      WallClockCase{"Y2K", 2000, 1, 1, 0, 0, 0, 0, 36526.0},
                      WallClockCase{"LastMs", 2020, 4, 27, 23, 59, 59, 999,
                                    43948.0 + 86399999.0 / 86400000.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTime, EpochMillisecondsRoundTripInUtc)
{
  const std::int64_t ms = 1588000000123LL;
  const TDateTime utc = datetime::UtcFromEpochMs(ms);
  EXPECT_EQ(datetime::EpochMsFromUtc(utc), ms);
  EXPECT_EQ(datetime::ToQDateTime(utc, Qt::UTC).toMSecsSinceEpoch(), ms);
}

TEST(DateTime, LocalConversionFollowsTheRulesOfThatDate)
{
  // Set explicitly, so the expected hours do not depend on the machine's own zone.
  const testenv::TScopedTimeZone zone("Europe/Berlin");
  // Winter (UTC+1) and summer (UTC+2) of the same year.
  const TDateTime winter = datetime::EncodeDateTime(2020, 1, 15, 12, 0, 0);
  const TDateTime summer = datetime::EncodeDateTime(2020, 7, 15, 12, 0, 0);
  EXPECT_EQ(datetime::TimePart(datetime::UtcToLocal(winter)), QTime(13, 0));
  EXPECT_EQ(datetime::TimePart(datetime::UtcToLocal(summer)), QTime(14, 0));
  EXPECT_NEAR(datetime::LocalToUtc(datetime::UtcToLocal(summer)), summer, 1e-9);
}

TEST(DateTime, DosFileDatePacksTwoSecondSteps)
{
  const TDateTime v = datetime::EncodeDateTime(2020, 4, 27, 13, 45, 31);
  // Seconds are packed in steps of two, so 31 comes back as 30.
  const std::int32_t packed = datetime::DateTimeToFileDate(v);
  ASSERT_TRUE(datetime::IsValidFileDate(packed));
  EXPECT_EQ(datetime::ToQDateTime(datetime::FileDateToDateTime(packed)),
            QDateTime(QDate(2020, 4, 27), QTime(13, 45, 30)));
  // File dates begin with 1980, so the day before gives -1 instead of a packed value.
  EXPECT_EQ(datetime::DateTimeToFileDate(datetime::EncodeDateTime(1979, 12, 31)), -1);
  EXPECT_FALSE(datetime::IsValidFileDate(0));  // month 0
}

}  // namespace
