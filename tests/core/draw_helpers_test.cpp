/*
 * Checks the text FormatDurationMs gives for a count of milliseconds, one table row per test.
 * Below an hour the minutes stand unpadded; from an hour on, the hours get at least two digits and
 * never wrap into days.
 */
#include "core/draw_helpers.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct DurationRow {
  // Becomes the test's name, so it must be unique in the table and hold only letters, digits and
  // underscores.
  const char* name;
  std::int64_t ms;
  const char* text;
};
PICROVA_PRINT_ROW_BY_NAME(DurationRow)

class FormatDurationMsTest : public ::testing::TestWithParam<DurationRow> {};

TEST_P(FormatDurationMsTest, Formats)
{
  EXPECT_EQ(FormatDurationMs(GetParam().ms), QString::fromLatin1(GetParam().text));
}

// The sign is dropped and part seconds are cut, not rounded: -754999 gives 754 s, so "12:34". The
// lowest int64 has no positive counterpart, so a plain negation would overflow; its magnitude is
// one above the largest, and both cut to the same second.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatDurationMsTest,
    ::testing::Values(
        DurationRow{"zero", 0, "0:00"},
        DurationRow{"below_one_second", 999, "0:00"},
        DurationRow{"truncates_to_the_second", 59999, "0:59"},
        DurationRow{"one_minute", 60000, "1:00"},
        DurationRow{"minutes_without_leading_zero", 754000, "12:34"},
        DurationRow{"last_second_before_the_hour", 3599999, "59:59"},
        DurationRow{"one_hour", 3600000, "01:00:00"},
        DurationRow{"hour_and_a_bit", 3723456, "01:02:03"},
        DurationRow{"last_second_of_a_day", 86399999, "23:59:59"},
        DurationRow{"one_day_does_not_wrap", 86400000, "24:00:00"},
        DurationRow{"twenty_five_hours", 90001000, "25:00:01"},
        DurationRow{"hundreds_of_hours", 360000000ll * 5, "500:00:00"},
        DurationRow{"negative_seconds", -5000, "0:05"},
        DurationRow{"negative_minutes", -754999, "12:34"},
        DurationRow{"negative_hours_by_magnitude", -7200000, "02:00:00"},
        DurationRow{"most_negative", std::numeric_limits<std::int64_t>::min(),
                    "2562047788015:12:55"},
        DurationRow{"largest", std::numeric_limits<std::int64_t>::max(),
                    "2562047788015:12:55"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
