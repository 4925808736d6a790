/*
 * Pins down the rules of a player panel as plain functions checked value by value: the scrolling
 * title line, the maths between a tracker's position and its pixels, and what one tick decides.
 * Tables of rows run through parameterised tests, where a row's fields are the arguments and the
 * expected result. Plain tests cover what needs several calls, such as scrolling until the text
 * comes round. Rows share no state, so they can run in any order.
 */
#include "music/player_panel_rules.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

// ---- the ticker

struct TickerRow {
  const char* name;
  QString title;
  QString artist;
  QString album;
  std::int64_t lengthMs;
  QString once;  // the text before it is repeated
};
PICROVA_PRINT_ROW_BY_NAME(TickerRow)

class PlayerTicker : public ::testing::TestWithParam<TickerRow> {};

// A row spells out one copy of the line and the test joins three, so a difference between the
// copies fails here. The scroll test below relies on the same property for its period.
TEST_P(PlayerTicker, BuildsTheLineThreeTimesInARow)
{
  const TickerRow& row = GetParam();
  TMP3Tag tag;
  tag.Title = row.title;
  tag.Artist = row.artist;
  tag.Album = row.album;
  const QString text = BuildTickerText(tag, "/music/Folder/song one.mp3", row.lengthMs);
  EXPECT_EQ(text, row.once + row.once + row.once);
}

// Time is cut to whole seconds, not rounded: 83999 ms still shows 1:23. The hour row pads its
// parts to two digits, 3723000 ms being 3600 + 120 + 3 seconds, while the shorter times leave the
// minutes unpadded. The file name appears when the title is empty, and an unknown artist or album
// takes its separators with it.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlayerTicker,
    ::testing::Values(
        TickerRow{"no_title_takes_the_file_name", "", "", "", 5000,
                  "   song one.mp3   <0:05>   * * *"},
        TickerRow{"title_only", "Tune", "", "", 83000, "   Tune   <1:23>   * * *"},
        TickerRow{"artist_before_title", "Tune", "Band", "", 83000,
                  "   Band   -   Tune   <1:23>   * * *"},
        TickerRow{"artist_title_album", "Tune", "Band", "Record", 83999,
                  "   Band   -   Tune (Album: Record)   <1:23>   * * *"},
        TickerRow{"album_without_artist", "Tune", "", "Record", 0,
                  "   Tune (Album: Record)   <0:00>   * * *"},
        TickerRow{"an_hour_and_more", "Long", "", "", 3723000,
                  "   Long   <01:02:03>   * * *"}));

// Scrolling moves the first character to the end, so the length never changes and the next copy
// slides to the front. This is a plain TEST that takes no row; the parameterised runs are
// registered under the Rows/ prefix, so the shared suite name does not clash.
TEST(PlayerTicker, ScrollsOneCharacterPerStepAndComesRoundSeamlessly)
{
  TMP3Tag tag;
  tag.Title = "Tune";
  const QString start = BuildTickerText(tag, "/a/b.mp3", 1000);
  // This is the first step, which is why the loop below starts at 1. One copy here is 24
  // characters, so 1 + 23 steps bring the text round.
  QString text = ScrollTickerText(start);
  EXPECT_EQ(text, start.mid(1) + start.front());
  // After one third of the text the line looks as it did at the start.
  for (qsizetype i = 1; i < start.size() / 3; ++i)
    text = ScrollTickerText(text);
  EXPECT_EQ(text, start);
  // Texts too short to rotate must come back unchanged; the empty one has no first character to
  // take.
  EXPECT_EQ(ScrollTickerText(""), "");
  EXPECT_EQ(ScrollTickerText("x"), "x");
}

TEST(PlayerTicker, StartingLineNamesTheFileWithoutFolder)
{
  EXPECT_EQ(StartingTickerText("/music/Rock/Song.mp3"), "Starting Song.mp3...");
}

// ---- the tracker's maths

struct SlideRow {
  const char* name;
  std::int64_t position, min, max;
  int width;
  // Expected x of the slide's left edge, in pixels from the tracker's left.
  int left;
};
PICROVA_PRINT_ROW_BY_NAME(SlideRow)

class TrackerSlide : public ::testing::TestWithParam<SlideRow> {};

TEST_P(TrackerSlide, LeftEdge)
{
  const SlideRow& row = GetParam();
  EXPECT_EQ(TrackerSlideLeft(row.position, row.min, row.max, row.width), row.left);
}

// These rows fit left = 2 + (position - min) * (width - 24) / (max - min), with the position first
// limited to the range: 500 of 1000 at width 200 gives 2 + 88 = 90. Exact halves go to the even
// number, so 0.5 becomes 0 (left 2) and 1.5 becomes 2 (left 4). In the ten-hour row the product
// 18000000 * 976 does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Rows, TrackerSlide,
    ::testing::Values(SlideRow{"at_min", 0, 0, 1000, 200, 2},
                      SlideRow{"at_max", 1000, 0, 1000, 200, 178},
                      SlideRow{"middle", 500, 0, 1000, 200, 90},
                      SlideRow{"below_min_limited", -50, 0, 1000, 200, 2},
                      SlideRow{"above_max_limited", 5000, 0, 1000, 200, 178},
                      SlideRow{"range_not_from_zero", 200, 100, 300, 124, 52},
                      SlideRow{"half_rounds_down_to_even", 1, 0, 2, 25, 2},
                      SlideRow{"half_rounds_up_to_even", 1, 0, 2, 27, 4},
                      SlideRow{"ten_hours_in_ms", 18000000, 0, 36000000, 1000, 490}));

struct MouseRow {
  const char* name;
  int x;
  std::int64_t min, max;
  int width;
  std::int64_t position;
};
PICROVA_PRINT_ROW_BY_NAME(MouseRow)

class TrackerMouse : public ::testing::TestWithParam<MouseRow> {};

TEST_P(TrackerMouse, PositionUnderTheMouse)
{
  const MouseRow& row = GetParam();
  EXPECT_EQ(TrackerPositionAt(row.x, row.min, row.max, row.width), row.position);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TrackerMouse,
    ::testing::Values(MouseRow{"slide_centre_at_min", 10, 0, 1000, 200, 0},
                      MouseRow{"slide_centre_at_max", 190, 0, 1000, 200, 1000},
                      MouseRow{"middle", 100, 0, 1000, 200, 500},
                      MouseRow{"left_of_the_track", 0, 0, 1000, 200, 0},
                      MouseRow{"right_of_the_track", 250, 0, 1000, 200, 1000},
                      MouseRow{"range_not_from_zero", 60, 100, 200, 120, 150},
                      MouseRow{"half_rounds_down_to_even", 11, 0, 10, 24, 2},
                      MouseRow{"half_rounds_up_to_even", 13, 0, 10, 24, 8},
                      MouseRow{"volume_bar", 60, 0, 100, 120, 50},
                      MouseRow{"no_room_for_the_slide", 15, 0, 100, 20, 0},
                      MouseRow{"narrower_than_the_slide", 3, 5, 100, 6, 5}));

struct StepRow {
  const char* name;
  std::int64_t position, step, min, max;
  std::int64_t result;
};
PICROVA_PRINT_ROW_BY_NAME(StepRow)

class TrackerStep : public ::testing::TestWithParam<StepRow> {};

TEST_P(TrackerStep, StaysWithinTheRange)
{
  const StepRow& row = GetParam();
  EXPECT_EQ(TrackerStepPosition(row.position, row.step, row.min, row.max), row.result);
}

// The step is signed and its sum is limited at both ends: 95 + 10 stops at 100, and 0 - 10 stays
// at 0.
INSTANTIATE_TEST_SUITE_P(Rows, TrackerStep,
                         ::testing::Values(StepRow{"left_at_zero", 0, -10, 0, 100, 0},
                                           StepRow{"left", 50, -10, 0, 100, 40},
                                           StepRow{"right_near_the_end", 95, 10, 0, 100, 100},
                                           StepRow{"right_at_the_end", 100, 10, 0, 100, 100},
                                           StepRow{"position_bar_step", 1000, 5000, 0, 60000,
                                                   6000}));

// The distance counts in both directions and the threshold is inclusive: one pixel is still a
// click, two are a drag.
TEST(TrackerDrag, StartsAfterTwoPixelsSideways)
{
  EXPECT_FALSE(TrackerDragStarted(10, 10));
  EXPECT_FALSE(TrackerDragStarted(10, 11));
  EXPECT_FALSE(TrackerDragStarted(10, 9));
  EXPECT_TRUE(TrackerDragStarted(10, 12));
  EXPECT_TRUE(TrackerDragStarted(10, 8));
}

// ---- the tick

struct TickRow {
  const char* name;
  TPlayerTickState state;
  bool work;
  bool showPosition;
  QString timeText;
  bool askNextTitle;
};
PICROVA_PRINT_ROW_BY_NAME(TickRow)

class PlayerTickDecision : public ::testing::TestWithParam<TickRow> {};

TEST_P(PlayerTickDecision, Decides)
{
  const TickRow& row = GetParam();
  const TPlayerTick tick = DecidePlayerTick(row.state);
  EXPECT_EQ(tick.Work, row.work);
  EXPECT_EQ(tick.ShowPosition, row.showPosition);
  EXPECT_EQ(tick.TimeText, row.timeText);
  EXPECT_EQ(tick.AskNextTitle, row.askNextTitle);
}

// Builds the state of an open file outside tag editing. The cross-fade is fixed at 5000 ms, so
// with a length of 180000 the border the rows probe is position 175000.
TPlayerTickState State(bool playing, std::int64_t position, std::int64_t length, bool crossFade,
                       bool fadeOut = false)
{
  TPlayerTickState s;
  s.FileOpen = true;
  s.Playing = playing;
  s.Position = position;
  s.Length = length;
  s.UseCrossFade = crossFade;
  s.FadeOutExists = fadeOut;
  s.CrossFadeMS = 5000;
  return s;
}

// Playing with 2000 ms left and cross-fade on would otherwise ask for the next title, so this
// state proves that tag editing overrides the rest.
TPlayerTickState InTagEdit()
{
  TPlayerTickState s = State(true, 60000, 62000, true);
  s.TagEdit = true;
  return s;
}

// The next title is asked for when playing, with cross-fade on, no fade-out running, a known
// length and at most CrossFadeMS left: 180000 - 175000 = 5000 asks, 5001 does not. A length of 0
// needs its own check, because 0 - 100 is also below 5000. Without a file the tick still works but
// shows no position; tag editing stops the work as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlayerTickDecision,
    ::testing::Values(
        TickRow{"tag_edit_does_nothing", InTagEdit(), false, false, "", false},
        TickRow{"no_file", TPlayerTickState{}, true, false, "", false},
        TickRow{"playing", State(true, 42500, 180000, false), true, true, "0:42", false},
        TickRow{"near_the_end_without_cross_fade", State(true, 178000, 180000, false), true, true,
                "2:58", false},
        TickRow{"just_before_the_cross_fade", State(true, 174999, 180000, true), true, true,
                "2:54", false},
        TickRow{"cross_fade_starts", State(true, 175000, 180000, true), true, true, "2:55",
                true},
        TickRow{"cross_fade_late", State(true, 179990, 180000, true), true, true, "2:59", true},
        TickRow{"one_fade_at_a_time", State(true, 178000, 180000, true, true), true, true, "2:58",
                false},
        TickRow{"paused_near_the_end", State(false, 178000, 180000, true), true, true, "2:58",
                false},
        TickRow{"length_unknown", State(true, 100, 0, true), true, true, "0:00", false}));

}  // namespace
