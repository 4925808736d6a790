/*
 * Checks drawing helpers for text, bitmaps, scroll bars and screen capture, largely through named
 * tables of rows, where a parameterised test calls one helper per row and compares the result with
 * the row's expected fields. Layout tests run on metrics of fixed width, so their positions are
 * exact numbers that no installed font can change. Pixel tests draw on a white image, end or
 * release the painter, and then read the image back, since drawing has to be finished before it is
 * read. Tests of widgets, capture and startup need a running application and work on state shared
 * by the process, such as the screen and the window icon.
 */
#include "core/controls/draw_helpers.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>

#include <climits>
#include <limits>

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

namespace {

// ---- text wrapping on fixed metrics

struct WrapRow {
  const char* name;
  QStringList lines;
  // Same unit as charWidth: with a width of 7 and characters 2 wide, three characters fit (6) and
  // a fourth (8) does not.
  qreal width;
  // Space kept clear on the first line of the list. Later lines, including those split off from
  // the first one, have the full width again.
  qreal reserve;
  QStringList expected;
  // Stands last and has a default, so rows that count in single characters can leave it out.
  qreal charWidth = 1;
};
PICROVA_PRINT_ROW_BY_NAME(WrapRow)

class WrapTextLinesTest : public ::testing::TestWithParam<WrapRow> {};

TEST_P(WrapTextLinesTest, Wraps)
{
  const WrapRow& row = GetParam();
  const TFixedTextMetrics metrics(row.charWidth, 10);
  // A copy, because WrapTextLines changes the list in place and the row itself is const.
  QStringList lines = row.lines;
  WrapTextLines(metrics, lines, row.width, row.reserve);
  EXPECT_EQ(lines, row.expected);
}

// In last_fitting_space_wins five characters fit, so "aa bb" stays whole, the space after it is
// dropped and "cc dd" follows. In reserve_only_on_the_first_line the first line has 5 - 3 = 2
// left, which gives "aa", and the rest "bb cc" is measured against the full 5. A reserve of 5 in a
// width of 3 leaves no room at all, so the first line stays uncut while "cc dd" after it still
// wraps at 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, WrapTextLinesTest,
    ::testing::Values(
        WrapRow{"fitting_line_stays", {"short"}, 10, 0, {"short"}},
        WrapRow{"exact_fit_stays", {"abcd"}, 4, 0, {"abcd"}},
        WrapRow{"long_word_breaks_at_last_fitting_character",
                {"abcdefghij"},
                4,
                0,
                {"abcd", "efgh", "ij"}},
        WrapRow{"two_words_break_at_the_space_which_is_dropped",
                {"hello world"},
                8,
                0,
                {"hello", "world"}},
        WrapRow{"last_fitting_space_wins", {"aa bb cc dd"}, 5, 0, {"aa bb", "cc dd"}},
        WrapRow{"space_just_past_the_fit_is_a_break",
                {"abcd efgh"},
                4,
                0,
                {"abcd", "efgh"}},
        WrapRow{"word_too_long_after_a_short_one",
                {"a bcdefgh"},
                4,
                0,
                {"a", "bcde", "fgh"}},
        WrapRow{"reserve_only_on_the_first_line",
                {"aa bb cc"},
                5,
                3,
                {"aa", "bb cc"}},
        WrapRow{"reserve_applies_to_the_first_line_of_the_list_only",
                {"aaaa", "bbbb"},
                4,
                2,
                {"aa", "aa", "bbbb"}},
        WrapRow{"reserve_wider_than_width_leaves_first_line",
                {"aa bb", "cc dd"},
                3,
                5,
                {"aa bb", "cc", "dd"}},
        WrapRow{"following_lines_wrap_in_their_turn",
                {"aaaa bbbb", "cc"},
                4,
                0,
                {"aaaa", "bbbb", "cc"}},
        WrapRow{"tab_is_white_space", {"ab\tcd"}, 3, 0, {"ab", "cd"}},
        WrapRow{"leading_space_is_no_break", {" abcdef"}, 3, 0, {" ab", "cde", "f"}},
        WrapRow{"empty_line_stays", {""}, 3, 0, {""}},
        WrapRow{"no_room_at_all_leaves_lines", {"abc"}, 0, 0, {"abc"}},
        WrapRow{"wider_characters", {"abc def"}, 7, 0, {"abc", "def"}, 2},
        WrapRow{"wider_characters_inside_a_word", {"abcdef"}, 5, 0, {"ab", "cd", "ef"}, 2},
        WrapRow{"long_line_keeps_its_order",
                {"one two three four five six seven"},
                9,
                0,
                {"one two", "three", "four five", "six seven"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every character the same width except "W", as real fonts are.
class WideWMetrics final : public TTextMetrics {
public:
  // Adds up the characters one by one, without kerning, so the width of a joined text is the sum
  // of its parts. A side text takes its own width plus the 3 of the spacer: "ab" needs 2 + 3 = 5
  // and "xyz" needs 3 + 3 = 6.
  qreal TextWidth(const QString& text) const override
  {
    qreal w = 0;
    for (QChar c : text)
      w += c == u'W' ? 3 : 1;
    return w;
  }
  // The line step in the expected rows: a second line lies at 20 + 10 = 30 and a third at 40. It
  // is also the sum of Ascent and Descent.
  qreal Height() const override { return 10; }
  qreal Ascent() const override { return 8; }
  qreal Descent() const override { return 2; }
  qreal AverageCharWidth() const override { return 1; }
};

// ---- side texts on fixed metrics (W is 3 wide: the spacer)

struct SideRow {
  const char* name;
  QString text;
  TDrawTextFlags flags;
  QString right;
  QString left;
  // The order matters, because the test compares by index: left text first, then right text, then
  // the wrapped lines from top to bottom. A side text that is empty has no piece.
  QList<TTextPiece> expected;
};
PICROVA_PRINT_ROW_BY_NAME(SideRow)

class SideTextsTest : public ::testing::TestWithParam<SideRow> {};

TEST_P(SideTextsTest, LaysOut)
{
  const SideRow& row = GetParam();
  const WideWMetrics metrics;
  const QRect rect(10, 20, 20, 100);  // x 10..30
  // A count of -1 takes the whole text, while a count of zero or more would cut it, as the
  // DrawTextLayout test does with 4.
  const TTextLayout layout =
      LayoutTextWithSideTexts(metrics, row.text, -1, row.flags, rect, row.right, row.left);
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(layout.Pieces.size(), row.expected.size());
  for (qsizetype i = 0; i < row.expected.size(); ++i) {
    EXPECT_EQ(layout.Pieces[i].Text, row.expected[i].Text) << i;
    EXPECT_DOUBLE_EQ(layout.Pieces[i].X, row.expected[i].X) << i;
    EXPECT_DOUBLE_EQ(layout.Pieces[i].Y, row.expected[i].Y) << i;
  }
}

// With "xyz" and "ab" the first line has 20 - 11 = 9 left, just enough for "aaaa bbbb", and the
// right text ends at the edge: 30 - 3 = 27. In centred_moves_right_of_left_text, 13 characters
// would be centred at 13.5, inside the left text's space up to 15, so the line moves to 15. In
// centred_moves_left_of_right_text, 12 characters would start at 14, left of 16, so the line is
// moved to end at 30 - 6 = 24 and starts at 12.
INSTANTIATE_TEST_SUITE_P(
    Rows, SideTextsTest,
    ::testing::Values(
        // Left text "ab": a = 2 + 3 = 5; the first line keeps 5 clear.
        SideRow{"left_aligned_after_left_text",
                "aaaa bbbbbbbbbbbb cc",
                dtLeft,
                "",
                "ab",
                {{10, 20, "ab"}, {15, 20, "aaaa"}, {10, 30, "bbbbbbbbbbbb cc"}}},
        // Right text "xyz": b = 6; a + b = 11 reserved on the first line.
        SideRow{"left_aligned_with_both_reserves_both",
                "aaaa bbbb cccc",
                dtLeft,
                "xyz",
                "ab",
                {{10, 20, "ab"}, {27, 20, "xyz"}, {15, 20, "aaaa bbbb"}, {10, 30, "cccc"}}},
        SideRow{"right_aligned_ends_before_right_text",
                "aaaa bbbb cccc dddd",
                dtRight,
                "xyz",
                "",
                {{27, 20, "xyz"}, {10, 20, "aaaa bbbb cccc"}, {26, 30, "dddd"}}},
        // Centred with a left text only: reserve a = 5, first line at least at 15.
        SideRow{"centred_moves_right_of_left_text",
                "aaaaaaaaaaaaa",
                dtCenter,
                "",
                "ab",
                {{10, 20, "ab"}, {15, 20, "aaaaaaaaaaaaa"}}},
        SideRow{"centred_short_line_stays_centred",
                "aa",
                dtCenter,
                "",
                "ab",
                {{10, 20, "ab"}, {19, 20, "aa"}}},
        // Centred with a right text only: moved to end before b when it would
        // start left of Left + b (10 + 6).
        SideRow{"centred_moves_left_of_right_text",
                "aaaaaaaaaaaa",
                dtCenter,
                "xyz",
                "",
                {{27, 20, "xyz"}, {12, 20, "aaaaaaaaaaaa"}}},
        // Both side texts: twice the larger (2 * 6) reserved, no move.
        SideRow{"centred_with_both_reserves_twice_the_larger",
                "aaaa bbbbbb",
                dtCenter,
                "xyz",
                "a",
                {{10, 20, "a"}, {27, 20, "xyz"}, {18, 20, "aaaa"}, {17, 30, "bbbbbb"}}},
        SideRow{"line_breaks_in_the_text_are_kept",
                "aa\r\nbb\ncc",
                dtLeft,
                "",
                "a",
                {{10, 20, "a"}, {14, 20, "aa"}, {10, 30, "bb"}, {10, 40, "cc"}}},
        SideRow{"without_side_texts_plain_layout",
                "aa bb",
                dtRight,
                "",
                "",
                {{25, 20, "aa bb"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With dtCalcRect the call measures and writes the needed height back into the rectangle; left,
// top and width stay as given. The width of 8 less the reserve of 2 leaves 6 for the first line,
// and "bbbb cccc" with 9 is too wide for the full 8, so three lines of 10 make 30.
TEST(SideTexts, CalculateSetsOnlyTheBottomAndDrawsNothing)
{
  const TFixedTextMetrics metrics(1, 10);
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&image));
  QRect rect(0, 5, 8, 1);
  DrawTextWithSideTexts(canvas, metrics, "aaaa bbbb cccc", -1, dtLeft | dtCalcRect, rect, "x",
                        "");
  // Ends painting before the image is read. The second call below still uses this released canvas,
  // which works because a calculating call takes its sizes from the metrics.
  canvas.Release();
  // "x" + spacer reserves 2: "aaaa" / "bbbb" / "cccc" -> three lines.
  EXPECT_EQ(rect.top(), 5);
  EXPECT_EQ(rect.left(), 0);
  EXPECT_EQ(rect.width(), 8);
  EXPECT_EQ(rect.height(), 30);
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));

  // The starting height of 1 differs from the expected 10, so a call that left the rectangle alone
  // would be noticed.
  QRect empty(0, 0, 8, 1);
  DrawTextWithSideTexts(canvas, metrics, "", -1, dtLeft | dtCalcRect, empty, "x", "");
  EXPECT_EQ(empty.height(), 10) << "at least one line";
}

TEST(DrawTextLayout, CalculatedRectangleBoundsTheWrappedText)
{
  const TFixedTextMetrics metrics(2, 7);
  // No Begin here: the text is measured with the metrics passed in, so a calculating DrawText
  // needs no painter. Its return value is the height it also writes into the rectangle, 3 lines *
  // 7 = 21.
  TCanvas canvas;
  QRect rect(3, 4, 12, 0);
  const int height = DrawText(canvas, metrics, "abc de fghijkl", -1, rect,
                              dtWordBreak | dtCalcRect);
  // 6 characters fit: "abc de" / "fghijk" / "l".
  EXPECT_EQ(height, 21);
  EXPECT_EQ(rect, QRect(3, 4, 12, 21));

  QRect single(0, 0, 100, 30);
  // dtSingleLine treats the line break as an ordinary character, so the text cut to four
  // characters stays one piece of width 4 * 2 = 8. Its right edge lies at 100, which gives X = 92,
  // and the vertical centring keeps the half: Y = 11.5.
  const TTextLayout layout = LayoutDrawText(metrics, "ab\ncd", 4, single,
                                            dtSingleLine | dtVCenter | dtRight);
  ASSERT_EQ(layout.Pieces.size(), 1);
  EXPECT_EQ(layout.Pieces[0].Text, "ab\nc") << "the count cuts the text";
  EXPECT_DOUBLE_EQ(layout.Pieces[0].X, 100 - 8);
  EXPECT_DOUBLE_EQ(layout.Pieces[0].Y, (30 - 7) / 2.0);
}

// Left and top are what remains when no other direction is given. dtWordBreak adds nothing to the
// alignment, as wrapping is not part of it.
TEST(DrawTextLayout, FlagsMapToQtAlignment)
{
  EXPECT_EQ(DrawTextAlignment(dtLeft), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_EQ(DrawTextAlignment(dtCenter | dtVCenter), Qt::AlignHCenter | Qt::AlignVCenter);
  EXPECT_EQ(DrawTextAlignment(dtRight | dtBottom | dtWordBreak), Qt::AlignRight | Qt::AlignBottom);
}

// ---- durations

struct DurationRow {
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

// The form changes at one hour: below it the minutes have no leading zero, from there on the hours
// have at least two digits and grow past 24 without turning into days. 3723456 ms is 3723 whole
// seconds, 1 * 3600 + 2 * 60 + 3, hence "01:02:03". The sign is dropped. The most negative value
// has no positive counterpart in 64 bits, so a plain negation would overflow; its magnitude is 1
// ms above the largest value and falls in the same second, which is why both rows have the same
// text.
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

// ---- pixels of drawn text

// A font drawn without smoothing, so pixels are either ink or not.
QFont HardFont(int pixelSize)
{
  QFont font(GetPropFontName());
  // Set in pixels and not in points, so the size of the ink does not depend on the resolution of
  // the device.
  font.setPixelSize(pixelSize);
  font.setBold(true);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QImage White(int w, int h)
{
  // In this format pixel() reports full alpha, so an untouched pixel equals qRgb(255, 255, 255)
  // exactly. InkBounds and the outline test rely on that comparison.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Unites the one-pixel squares of all pixels that are not pure white. An image without ink gives a
// null rectangle, whose edges mean nothing, so the callers first assert that the result is not
// empty.
QRect InkBounds(const QImage& image)
{
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255))
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// Draws the same text once plainly and once outlined, and works out from the plain picture what
// the outlined one must be. A pixel is outline if plain ink lies exactly 2 pixels to its left,
// right, top or bottom; diagonal neighbours do not count. This needs a font without smoothing,
// since a half-covered pixel would match none of the three colours.
TEST(OutlinedText, OutlineIsTheTextShiftedFourWaysUnderTheText)
{
  const QFont font = HardFont(24);
  const int offset = 2;
  QImage plain = White(120, 50);
  {
    TCanvas canvas;
    ASSERT_TRUE(canvas.Begin(&plain));
    canvas.SetFont(font);
    canvas.Painter()->setPen(Qt::black);
    canvas.TextOut(10, 10, "Hg4");
  }
  QImage outlined = White(120, 50);
  {
    TCanvas canvas;
    ASSERT_TRUE(canvas.Begin(&outlined));
    canvas.SetFont(font);
    DrawOutlinedText(canvas, 10, 10, "Hg4", offset, color::RGB(0, 0, 255),
                     color::RGB(255, 0, 0));
    EXPECT_EQ(canvas.Painter()->pen().color(), QColor(Qt::black)) << "pen black afterwards";
  }
  // Positions outside the image count as paper, because the shifted look-ups below go up to 2
  // pixels past its edges.
  const auto ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < plain.width() && y < plain.height() &&
           plain.pixel(x, y) != qRgb(255, 255, 255);
  };
  int outlinePixels = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      const bool text = ink(x, y);
      const bool outline = ink(x - offset, y) || ink(x + offset, y) || ink(x, y - offset) ||
                           ink(x, y + offset);
      // The text is asked first because it is drawn over its outline: a pixel that is both must
      // show blue, not red.
      const QRgb want = text ? qRgb(0, 0, 255) : outline ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
      ASSERT_EQ(outlined.pixel(x, y), want) << x << "," << y;
      outlinePixels += (!text && outline) ? 1 : 0;
    }
  // Two blank pictures would pass the comparison above, so this makes sure that an outline was
  // really drawn.
  EXPECT_GT(outlinePixels, 50);
}

// Compares the ink of turned text with that of the same text drawn flat from the same point. At 90
// degrees a point (dx, dy) from the anchor goes to (dy, -dx), at -90 degrees to (-dy, dx), so
// width and height change places. The anchor in the middle of a 200 x 200 image leaves 100 pixels
// in every direction. The margin of 2 allows for glyphs being rasterised differently once turned.
TEST(RotatedText, TurnsAboutTheTopLeftOfTheCellAndTurnsBack)
{
  const QFont font = HardFont(20);
  QImage flat = White(200, 200);
  QRect flatInk;
  {
    TCanvas canvas;
    ASSERT_TRUE(canvas.Begin(&flat));
    canvas.SetFont(font);
    canvas.TextOut(100, 100, "Picrova");
  }
  flatInk = InkBounds(flat);
  ASSERT_FALSE(flatInk.isEmpty());
  EXPECT_GE(flatInk.left(), 100);
  EXPECT_GE(flatInk.top(), 100);

  struct Case {
    float degrees;
    int orientation;
  };
  for (const Case c : {Case{90, 900}, Case{-90, -900}}) {
    // Declared before the canvas that paints on it, so it is still there when the canvas is
    // destroyed at the end of the round.
    QImage turned = White(200, 200);
    TCanvas canvas;
    ASSERT_TRUE(canvas.Begin(&turned));
    canvas.SetFont(font);
    SetFontAngle(canvas, c.degrees);
    EXPECT_EQ(canvas.FontOrientation(), c.orientation);
    // Puts the angle back to 0 before the real call. Otherwise the check after TextOutRotated
    // would see the angle set here, not one left behind by the call.
    SetFontAngle(canvas, 0);
    TextOutRotated(canvas, 100, 100, "Picrova", c.degrees);
    EXPECT_EQ(canvas.FontOrientation(), 0) << "the angle is set back";
    // Painting has to end before the pixels are read by InkBounds.
    canvas.Release();
    const QRect ink = InkBounds(turned);
    // The ink box is the flat one turned about 100, 100.
    EXPECT_NEAR(ink.width(), flatInk.height(), 2) << c.degrees;
    EXPECT_NEAR(ink.height(), flatInk.width(), 2) << c.degrees;
    if (c.degrees > 0) {
      // Reads upwards: to the right of x, above y.
      EXPECT_NEAR(ink.left() - 100, flatInk.top() - 100, 2);
      EXPECT_NEAR(100 - ink.top(), flatInk.right() - 100, 2);
    } else {
      // Reads downwards: to the left of x, below y.
      EXPECT_NEAR(100 - ink.right(), flatInk.top() - 100, 2);
      EXPECT_NEAR(ink.top() - 100, flatInk.left() - 100, 2);
    }
  }
}

// Orientation is counted in tenths of a degree: 12.34 becomes 123.4 and rounds to 123. 0.25 has an
// exact float value, so 2.5 is a true half and goes to the even 2; rounding halves up would give
// 3. The canvas has no painter here, so the angle is kept by the canvas itself.
TEST(RotatedText, AngleRoundsToTenthsHalvesToEven)
{
  TCanvas canvas;
  SetFontAngle(canvas, 12.34f);
  EXPECT_EQ(canvas.FontOrientation(), 123);
  SetFontAngle(canvas, 0.25f);
  EXPECT_EQ(canvas.FontOrientation(), 2);
  SetFontAngle(canvas, -45.0f);
  EXPECT_EQ(canvas.FontOrientation(), -450);
}

struct OutlinedLinesRow {
  const char* name;
  bool rightAligned;
  bool upwards;
  // 0 leaves the block level, 1 turns it a quarter to the left (orientation 900) and 2 a quarter
  // to the right (-900).
  int rotation;
  // Unlike TextOutRotated, the call leaves the canvas at the angle it used, so a caller that draws
  // level text afterwards has to set the angle back.
  int orientationAfter;
  // Where the ink must lie relative to the anchor (100, 100).
  bool leftOfX;
  bool aboveY;
};
PICROVA_PRINT_ROW_BY_NAME(OutlinedLinesRow)

class OutlinedLinesTest : public ::testing::TestWithParam<OutlinedLinesRow> {};

// Checks on which side of the anchor (100, 100) the whole block lies, not its exact pixels, so the
// result does not hang on the glyph shapes of the installed font. Both sides of each axis are
// covered by the rows, and the slack lets the outline reach a little over the anchor.
TEST_P(OutlinedLinesTest, BlockSitsAtItsCorner)
{
  const OutlinedLinesRow& row = GetParam();
  QImage image = White(240, 240);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&image));
  canvas.SetFont(HardFont(14));
  DrawOutlinedTextLines(canvas, row.rightAligned, row.upwards, {"first", "second line", "3"}, 1,
                        color::clBlack, color::RGB(255, 255, 0), 100, 100, row.rotation);
  EXPECT_EQ(canvas.FontOrientation(), row.orientationAfter);
  canvas.Release();
  const QRect ink = InkBounds(image);
  ASSERT_FALSE(ink.isEmpty());
  const int slack = 10;  // outline offsets of the width of "0" reach past the anchor
  if (row.leftOfX)
    EXPECT_LE(ink.right(), 100 + slack);
  else
    EXPECT_GE(ink.left(), 100 - slack);
  if (row.aboveY)
    EXPECT_LE(ink.bottom(), 100 + slack);
  else
    EXPECT_GE(ink.top(), 100 - slack);
  // Three lines: the block is more than two line heights across its lines.
  const int across = (row.rotation == 0 || !row.upwards || !row.rightAligned) ? ink.height()
                                                                             : ink.width();
  // The lines of a level block are stacked downwards and those of a turned block sideways, which
  // is why the turned rows measure the width. With a font of 14 pixels, two lines or fewer drawn
  // over each other would not pass 28.
  EXPECT_GT(across, 2 * 14);
}

// The turned rows follow from right_up, whose block lies left of and above the anchor. A quarter
// turn to the left takes a point (-a, -b) to (-b, a), which is left and below; a quarter turn to
// the right takes it to (b, -a), which is right and above.
INSTANTIATE_TEST_SUITE_P(
    Rows, OutlinedLinesTest,
    ::testing::Values(
        OutlinedLinesRow{"right_down", true, false, 0, 0, true, false},
        OutlinedLinesRow{"right_up", true, true, 0, 0, true, true},
        OutlinedLinesRow{"right_up_turned_left", true, true, 1, 900, true, false},
        OutlinedLinesRow{"right_up_turned_right", true, true, 2, -900, false, true},
        OutlinedLinesRow{"left_down", false, false, 0, 0, false, false},
        OutlinedLinesRow{"left_up", false, true, 0, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutlinedLines, TurnedBlockGoesLineByLineAwayFromTheAnchor)
{
  // Rotation 1: the last line is nearest x, the first furthest left.
  QImage image = White(240, 240);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&image));
  canvas.SetFont(HardFont(14));
  // Read while the canvas is still active and has its font, since it is used below to cut the
  // picture between the two lines.
  const qreal h = canvas.TextHeight();
  // The checks below place the anchor at y = 100 and x = 150, so the vertical position comes first
  // in this call. The other test passes 100 for both and cannot show the order.
  DrawOutlinedTextLines(canvas, true, true, {"IIIIIIIIIIII", "I"}, 0, color::clBlack,
                        color::clBlack, 100, 150, 1);
  canvas.Release();
  // The long first line lies one line height further left than the short
  // last line, both reading upwards from y.
  const QRect longLine = InkBounds(image.copy(0, 0, 150 - int(h), 240));
  // The strip between x - h and x holds the last line. copy() starts its coordinates at 0 again,
  // so the bounds are moved back into those of the whole image.
  const QRect shortLine = InkBounds(image.copy(150 - int(h), 0, 90, 240)).translated(150 - int(h), 0);
  ASSERT_FALSE(longLine.isEmpty());
  ASSERT_FALSE(shortLine.isEmpty());
  // Turned text is as high as it was long. Twelve letters against one leave a wide margin for the
  // factor of 3, and the check fails if the two lines change places.
  EXPECT_GT(longLine.height(), 3 * shortLine.height());
  EXPECT_GE(longLine.top(), 100 - 1);
  EXPECT_GE(shortLine.top(), 100 - 1);
}

// ---- paths shortened to a width

TEST(MinimizePath, LeavesWhatNeedsNoWork)
{
  const TFixedTextMetrics metrics(1, 10);
  // Without metrics nothing can be measured, so the path comes back whole although it is far wider
  // than 3.
  EXPECT_EQ(MinimizePathToWidth(nullptr, "/a/b/c/file.txt", 3), "/a/b/c/file.txt");
  EXPECT_EQ(MinimizePathToWidth(&metrics, "a-rather-long-file-name.jpeg", 3),
            "a-rather-long-file-name.jpeg")
      << "no folder: unchanged even when too wide";
  EXPECT_EQ(MinimizePathToWidth(&metrics, "/home/me/pic.jpg", 100), "/home/me/pic.jpg");
  // Has no painter because Begin is not called, so there is no device to measure on.
  TCanvas inactive;
  EXPECT_EQ(MinimizePathToWidth(inactive, "/home/me/pic.jpg", 1), "/home/me/pic.jpg")
      << "a canvas without a painter measures nothing";
}

struct MinimizeRow {
  const char* name;
  const char* path;
  qreal maxWidth;
  const char* expected;
};
PICROVA_PRINT_ROW_BY_NAME(MinimizeRow)

class MinimizePathTest : public ::testing::TestWithParam<MinimizeRow> {};

TEST_P(MinimizePathTest, ShortensToTheWidth)
{
  // A width of 1 per character makes maxWidth a plain count of characters.
  const TFixedTextMetrics metrics(1, 10);
  const QString result = MinimizePathToWidth(&metrics, GetParam().path, GetParam().maxWidth);
  EXPECT_EQ(result, QString::fromUtf8(GetParam().expected));
}

// The full path with Holiday is 33 characters long. Replacing the folder nearest the file gives 17
// + 3 + 8 = 28, which fits 28 exactly; at 27 the next folder goes too, giving 22. At 17 the
// replaced folders are joined into one "...", 5 + 4 + 8 = 17. That is the shortest form, and it is
// returned even for a width of 2, so a caller must expect a result wider than it asked for.
INSTANTIATE_TEST_SUITE_P(
    Rows, MinimizePathTest,
    ::testing::Values(
        MinimizeRow{"fits", "/home/me/Pictures/img.jpg", 25, "/home/me/Pictures/img.jpg"},
        MinimizeRow{"nearest_folder_first", "/home/me/Pictures/img.jpg", 20,
                    "/home/me/../img.jpg"},
        MinimizeRow{"longest_form_that_fits", "/home/me/Pictures/Holiday/img.jpg", 28,
                    "/home/me/Pictures/../img.jpg"},
        MinimizeRow{"two_folders", "/home/me/Pictures/Holiday/img.jpg", 27,
                    "/home/me/../../img.jpg"},
        MinimizeRow{"run_collapses", "/home/me/Pictures/Holiday/img.jpg", 17,
                    "/home/.../img.jpg"},
        MinimizeRow{"none_fits_gives_the_shortest", "/home/me/Pictures/Holiday/img.jpg", 2,
                    "/home/.../img.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- fonts

TEST(Fonts, NamesAreThePlatformDefaults)
{
  const QString prop = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  EXPECT_FALSE(prop.isEmpty());
  // The argument makes no difference: both values give the system's general font, and the same
  // holds for the fixed font below.
  EXPECT_EQ(GetPropFontName(true), prop);
  EXPECT_EQ(GetPropFontName(false), prop);
  EXPECT_EQ(GetDialogFontName(), prop);
  EXPECT_EQ(PreferredFontName(), prop);
  EXPECT_EQ(GetMonoFontName(true), mono);
  EXPECT_EQ(GetMonoFontName(false), mono);
  // Holds on a system whose general font is not itself the fixed-width one.
  EXPECT_NE(prop, mono);
}

// Depends on the fonts of the machine: DejaVu Sans has to be installed and Tahoma must not be.
TEST(Fonts, InstalledAndAvailableAskTheFontDatabase)
{
  EXPECT_TRUE(FontInstalled("DejaVu Sans"));
  EXPECT_TRUE(FontInstalled("dejavu sans")) << "ignoring case";
  EXPECT_FALSE(FontInstalled("Tahoma"));
  TCanvas canvas;
  // Asking has a side effect: the name is set as the family of the canvas font, so a caller that
  // wants to keep its font has to save it first.
  EXPECT_TRUE(FontAvailable(canvas, "DejaVu Sans"));
  EXPECT_EQ(canvas.Font().family(), "DejaVu Sans") << "the canvas font took the name";
  EXPECT_TRUE(FontAvailable(canvas, "DEJAVU SANS"));
  EXPECT_FALSE(FontAvailable(canvas, "Tahoma")) << "a substitute is not the font asked for";
}

// ---- bitmaps from resources (the test glyphs are 4 x 4 red with a blue
// diagonal beside a plus-shaped mask, and 3 x 2 with alpha)

TEST(Glyphs, GlyphAndMaskFromTheTwoHalves)
{
  TBitmap glyph;
  TBitmap mask;
  // The picture is 8 x 4: its left half becomes the glyph and its right half the mask, both 4 x 4.
  LoadGlyphAndMask("TEST_GLYPH", glyph, mask);
  ASSERT_EQ(glyph.Image().size(), QSize(4, 4));
  ASSERT_EQ(mask.Image().size(), QSize(4, 4));
  EXPECT_EQ(mask.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(glyph.PixelFormat(), TPixelFormat::pf32bit) << "the PNG's own format";
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(glyph.Image().pixel(x, y) & 0xFFFFFF,
                (x == y ? qRgb(0, 0, 255) : qRgb(255, 0, 0)) & 0xFFFFFF);
      // The plus is row 1 together with column 1. In the mask black means the glyph shows and
      // white means it is clear, the reverse of an alpha channel.
      const bool opaque = x == 1 || y == 1;
      EXPECT_EQ(qGray(mask.Image().pixel(x, y)), opaque ? 0 : 255) << x << "," << y;
    }
}

// A picture with alpha has no mask half, so the mask is made from the alpha and has the size of
// the whole picture. A one-bit answer is needed for each pixel, so partly transparent ones have to
// go to one side.
TEST(Glyphs, AlphaPictureIsTheGlyphAndItsAlphaTheMask)
{
  TBitmap glyph;
  TBitmap mask;
  LoadGlyphAndMask("TEST_ALPHA_GLYPH", glyph, mask);
  ASSERT_EQ(glyph.Image().size(), QSize(3, 2));
  ASSERT_EQ(mask.Image().size(), QSize(3, 2));
  EXPECT_EQ(qGray(mask.Image().pixel(0, 1)), 0);
  EXPECT_EQ(qGray(mask.Image().pixel(1, 1)), 0) << "alpha 200 counts as opaque";
  EXPECT_EQ(qGray(mask.Image().pixel(2, 1)), 255);

  TBitmap whole;
  // The last argument asks for the mask half to be cut off. It has an effect on the 8 x 4 picture,
  // which becomes 4 x 4, but not on one with alpha, which stays 3 x 2.
  LoadBitmapResource("TEST_ALPHA_GLYPH", whole, true);
  EXPECT_EQ(whole.Image().size(), QSize(3, 2)) << "no mask half to cut off";
  LoadBitmapResource("TEST_GLYPH", whole, false);
  EXPECT_EQ(whole.Image().size(), QSize(8, 4));
  LoadBitmapResource("TEST_GLYPH", whole, true);
  EXPECT_EQ(whole.Image().size(), QSize(4, 4));
}

// The loaders throw when a resource is missing, while the image list helpers turn the same case
// into -1 and leave the list as it was. Callers of the latter have to check the index.
TEST(Glyphs, MissingResourceRaisesAndImageListsAnswerMinusOne)
{
  TBitmap glyph;
  TBitmap mask;
  EXPECT_THROW(LoadGlyphAndMask("NO_SUCH_GLYPH", glyph, mask), EDrawError);
  EXPECT_THROW(LoadBitmapResource("NO_SUCH_GLYPH", glyph, false), EDrawError);
  TImageList list;
  EXPECT_EQ(ImageListAddResGlyph(list, "NO_SUCH_GLYPH"), -1);
  EXPECT_EQ(ImageListAddResMasked(list, "NO_SUCH_GLYPH", false), -1);
  EXPECT_EQ(list.Count(), 0);
}

TEST(Glyphs, ImageListsTakeTheMask)
{
  TImageList list;
  // The return value is the index of the new image, so the first is 0 and the second 1.
  ASSERT_EQ(ImageListAddResGlyph(list, "TEST_GLYPH"), 0);
  ASSERT_EQ(ImageListAddResMasked(list, "TEST_GLYPH", true), 1);
  const QImage& glyph = list.Image(0);
  EXPECT_EQ(qAlpha(glyph.pixel(1, 0)), 255);
  EXPECT_EQ(glyph.pixel(1, 0) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
  // (0, 0) and (3, 3) lie on the blue diagonal but outside the plus, so here the mask decides and
  // not the colour. In the second image, masked by colour, the diagonal is what stays.
  EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(glyph.pixel(3, 3)), 0);
  // Masked by the bottom-left pixel: red is clear, the blue diagonal stays.
  const QImage& masked = list.Image(1);
  ASSERT_EQ(masked.size(), QSize(4, 4));
  EXPECT_EQ(qAlpha(masked.pixel(0, 3)), 0);
  EXPECT_EQ(qAlpha(masked.pixel(2, 1)), 0);
  EXPECT_EQ(masked.pixel(2, 2), qRgba(0, 0, 255, 255));
}

TEST(Glyphs, ButtonGlyphOnTheFaceWithADisabledCopy)
{
  // Taken from the palette at run time, since the button colour differs between styles and themes.
  const QRgb face = QGuiApplication::palette().color(QPalette::Button).rgb();
  TBitmap button;
  LoadButtonGlyph("TEST_GLYPH", button, true);
  // Twice the width of the glyph: columns 0 to 3 hold the normal state and 4 to 7 the disabled
  // one. Pixel (5, 0) is therefore the disabled form of (1, 0), and (4, 0) that of (0, 0), which
  // is outside the mask and keeps the face colour.
  ASSERT_EQ(button.Image().size(), QSize(8, 4));
  EXPECT_EQ(button.PixelFormat(), TPixelFormat::pfDevice);
  const QImage& image = button.Image();
  EXPECT_EQ(image.pixel(0, 0), face) << "outside the mask";
  EXPECT_EQ(image.pixel(3, 3), face);
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(4, 0), face);
  // Disabled: light grey; red (76) and blue (28) are lifted to 127.
  EXPECT_EQ(image.pixel(5, 0), qRgb(127, 127, 127));
  EXPECT_EQ(image.pixel(5, 1), qRgb(127, 127, 127));

  LoadButtonGlyph("TEST_GLYPH", button, false);
  EXPECT_EQ(button.Image().size(), QSize(4, 4));
}

struct GreyRow {
  const char* name;
  QRgb color;
  // Lifts greys below 127 up to 127 and leaves brighter ones alone.
  bool light;
  int grey;
};
PICROVA_PRINT_ROW_BY_NAME(GreyRow)

class GreyBitmapTest : public ::testing::TestWithParam<GreyRow> {};

TEST_P(GreyBitmapTest, GreysEveryFormat)
{
  const GreyRow& row = GetParam();
  for (const QImage::Format format :
       {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32}) {
    QImage image(2, 2, format);
    image.fill(QColor::fromRgb(row.color));
    TBitmap bitmap(image);
    GreyBitmap(bitmap, row.light);
    // The bitmap is changed in place and must keep its format, as a caller may go on using it in
    // that format.
    EXPECT_EQ(bitmap.Image().format(), format);
    EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(row.grey, row.grey, row.grey)) << format;
  }
  QImage indexed(2, 2, QImage::Format_Indexed8);
  // The fill uses entry 1, so the row's colour reaches the pixel through the table. Entry 0 is a
  // different colour, so reading the wrong entry would give a wrong grey.
  indexed.setColorTable({qRgb(1, 2, 3), row.color});
  indexed.fill(1);
  TBitmap bitmap(indexed);
  GreyBitmap(bitmap, row.light);
  EXPECT_EQ(bitmap.Image().format(), QImage::Format_Indexed8);
  EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(row.grey, row.grey, row.grey));
}

// The values fit weights of 30, 59 and 11 per cent: 255 * 0.59 = 150.45 gives 150 and 255 * 0.11 =
// 28.05 gives 28. Red comes to 76.5, a true half, which goes to the even 76. The weights add up to
// 100, so a grey such as 128 stays what it is.
INSTANTIATE_TEST_SUITE_P(
    Rows, GreyBitmapTest,
    ::testing::Values(GreyRow{"white", qRgb(255, 255, 255), false, 255},
                      GreyRow{"black", qRgb(0, 0, 0), false, 0},
                      GreyRow{"red_half_to_even", qRgb(255, 0, 0), false, 76},
                      GreyRow{"green", qRgb(0, 255, 0), false, 150},
                      GreyRow{"blue", qRgb(0, 0, 255), false, 28},
                      GreyRow{"mid_grey_stays", qRgb(128, 128, 128), false, 128},
                      GreyRow{"light_lifts_dark", qRgb(0, 0, 0), true, 127},
                      GreyRow{"light_keeps_127", qRgb(127, 127, 127), true, 127},
                      GreyRow{"light_keeps_bright", qRgb(200, 200, 200), true, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour is not premultiplied in this format, so the grey is the same 150 as for opaque green
// and the alpha of 77 passes through unchanged.
TEST(GreyBitmap, KeepsAlpha)
{
  QImage image(1, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0, 255, 0, 77));
  TBitmap bitmap(image);
  GreyBitmap(bitmap, false);
  EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgba(150, 150, 150, 77));
}

// ---- colour depth

TEST(ColorDepth, CountsColoursOfDevices)
{
  QImage mono(4, 4, QImage::Format_Mono);
  QImage indexed(4, 4, QImage::Format_Indexed8);
  QImage rgb16(4, 4, QImage::Format_RGB16);
  QImage rgb32(4, 4, QImage::Format_RGB32);
  EXPECT_EQ(GetDCColorCount(&mono), 2);
  EXPECT_EQ(GetDCColorCount(&indexed), 256);
  EXPECT_EQ(GetDCColorCount(&rgb16), 65536);
  // The count is 2 to the power of the depth. At 32 bits it no longer fits an int, so the shift is
  // done on a 64-bit value.
  EXPECT_EQ(GetDCColorCount(&rgb32), std::int64_t(1) << 32);
  // No device counts as one with two colours, the lowest answer.
  EXPECT_EQ(GetDCColorCount(nullptr), 2);
  EXPECT_EQ(ScreenHasManyColors(), QGuiApplication::primaryScreen()->depth() > 8);

  EXPECT_EQ(GetBitmapBitsPerPixel(nullptr), 0);
  // The image is stored with 8 bits per pixel but the bitmap is declared as 4, and the declared
  // format wins. SetImage below replaces that declaration with the format of the new image.
  TBitmap bitmap(QImage(2, 2, QImage::Format_Indexed8), TPixelFormat::pf4bit);
  EXPECT_EQ(GetBitmapBitsPerPixel(&bitmap), 4);
  bitmap.SetImage(QImage(2, 2, QImage::Format_RGB555));
  // RGB555 uses 15 bits for colour, but a pixel takes up 16.
  EXPECT_EQ(GetBitmapBitsPerPixel(&bitmap), 16);
  bitmap.SetImage(QImage(2, 2, QImage::Format_RGB888));
  EXPECT_EQ(GetBitmapBitsPerPixel(&bitmap), 24);
}

// ---- byte sizes

struct ByteSizeRow {
  const char* name;
  int width;
  int height;
  TPixelFormat format;
  std::int64_t bytes;
};
PICROVA_PRINT_ROW_BY_NAME(ByteSizeRow)

class ByteSizeTest : public ::testing::TestWithParam<ByteSizeRow> {};

TEST_P(ByteSizeTest, Computes)
{
  const ByteSizeRow& row = GetParam();
  EXPECT_EQ(CalcBitmapByteSize(row.width, row.height, row.format), row.bytes);
}

// Width * height * bits is divided by 8 once for the whole picture, rounding down, and rows are
// not padded: 3 x 3 at 4 bits is 36 bits, so 4 bytes, and 10 x 10 at 15 bits is 1500 bits, so 187.
// The largest picture at 32 bits would need nearly 2^64 bytes, more than the signed result can
// hold, so it stops at the largest value instead of wrapping round to a negative one.
INSTANTIATE_TEST_SUITE_P(
    Rows, ByteSizeTest,
    ::testing::Values(
        ByteSizeRow{"one_bit_truncates", 3, 1, TPixelFormat::pf1bit, 0},
        ByteSizeRow{"one_bit_eight_pixels", 8, 1, TPixelFormat::pf1bit, 1},
        ByteSizeRow{"four_bits", 3, 3, TPixelFormat::pf4bit, 4},
        ByteSizeRow{"eight_bits", 3, 3, TPixelFormat::pf8bit, 9},
        ByteSizeRow{"fifteen_bits", 10, 10, TPixelFormat::pf15bit, 187},
        ByteSizeRow{"sixteen_bits", 10, 10, TPixelFormat::pf16bit, 200},
        ByteSizeRow{"twenty_four_bits", 3, 1, TPixelFormat::pf24bit, 9},
        ByteSizeRow{"device_counts_32", 3, 1, TPixelFormat::pfDevice, 12},
        ByteSizeRow{"past_32_bits", 65535, 65535, TPixelFormat::pf32bit, 17179344900ll},
        ByteSizeRow{"largest_ints_at_one_bit", INT_MAX, INT_MAX, TPixelFormat::pf1bit,
                    std::int64_t(INT_MAX) * INT_MAX / 8},
        ByteSizeRow{"past_64_bits_saturates", INT_MAX, INT_MAX, TPixelFormat::pf32bit,
                    std::numeric_limits<std::int64_t>::max()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stretching

struct StretchSizeRow {
  const char* name;
  QSize source;
  QSize dest;
  // Size of the bitmap between source and destination, worked out for width and height separately.
  QSize intermediate;
};
PICROVA_PRINT_ROW_BY_NAME(StretchSizeRow)

class StretchSizeTest : public ::testing::TestWithParam<StretchSizeRow> {};

TEST_P(StretchSizeTest, Computes)
{
  const StretchSizeRow& row = GetParam();
  EXPECT_EQ(StretchViaBitmapSize(row.source.width(), row.source.height(), row.dest.width(),
                                 row.dest.height()),
            row.intermediate);
}

// When reducing, the larger of the destination and a quarter of the source is taken: 100 to 90
// gives 90, but 4000 to 100 gives 1000. When enlarging, these rows start at a quarter of the
// destination: 10 to 400 gives 100. In each_axis_apart the width shrinks and the height grows, and
// both come to 250.
INSTANTIATE_TEST_SUITE_P(
    Rows, StretchSizeTest,
    ::testing::Values(
        StretchSizeRow{"small_reduction_goes_to_the_destination", {100, 80}, {90, 70}, {90, 70}},
        StretchSizeRow{"large_reduction_stops_at_a_quarter", {4000, 3000}, {100, 100},
                       {1000, 750}},
        StretchSizeRow{"large_enlargement_starts_at_a_quarter", {10, 10}, {400, 100}, {100, 25}},
        StretchSizeRow{"each_axis_apart", {1000, 10}, {10, 1000}, {250, 250}},
        StretchSizeRow{"same_size", {64, 48}, {64, 48}, {64, 48}}),
    [](const auto& info) { return std::string(info.param.name); });

// A checkerboard of one-pixel squares.
QImage Checkerboard(int w, int h)
{
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, ((x + y) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  return image;
}

// Each target pixel covers 40 x 40 squares, half black and half white, so a true average is near
// 128. Picking single source pixels would give 0 or 255, far outside the margin of 24.
TEST(StretchBlt, LargeReductionAveragesInsteadOfDroppingLines)
{
  const QImage source = Checkerboard(800, 800);
  QImage dest = White(20, 20);
  QPainter painter(&dest);
  ASSERT_TRUE(StretchBltViaBitmap(painter, 0, 0, 20, 20, source, 0, 0, 800, 800));
  painter.end();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_NEAR(qGray(dest.pixel(x, y)), 128, 24) << x << "," << y;
}

// Bad input is answered with false and not with an exception, unlike PrintBitmapStretched. The
// cases are a painter that is not active, an empty target, a source part reaching outside the
// image and a null image.
TEST(StretchBlt, RefusesWhatItCannotDo)
{
  const QImage source = Checkerboard(8, 8);
  QImage dest = White(4, 4);
  QPainter inactive;
  EXPECT_FALSE(StretchBltViaBitmap(inactive, 0, 0, 4, 4, source, 0, 0, 8, 8));
  QPainter painter(&dest);
  EXPECT_FALSE(StretchBltViaBitmap(painter, 0, 0, 0, 4, source, 0, 0, 8, 8));
  EXPECT_FALSE(StretchBltViaBitmap(painter, 0, 0, 4, 4, source, 4, 4, 8, 8))
      << "source part outside the image";
  EXPECT_FALSE(StretchBltViaBitmap(painter, 0, 0, 4, 4, QImage(), 0, 0, 8, 8));
  // The same corner as in the refused call, but 4 + 4 = 8 just reaches the edge, so a part that
  // ends exactly there is accepted.
  EXPECT_TRUE(StretchBltViaBitmap(painter, 0, 0, 4, 4, source, 4, 4, 4, 4));
}

// Two pixels spread over a width of 6 give 3 columns each: red in x 2 to 4 and blue in x 5 to 7,
// for y 2 to 5. The checks on both sides of the border show that the colours are not blended, and
// those just outside show that the rectangle is not exceeded.
TEST(PrintStretched, StretchesIntoTheRectangle)
{
  QImage small(2, 1, QImage::Format_RGB32);
  small.setPixel(0, 0, qRgb(255, 0, 0));
  small.setPixel(1, 0, qRgb(0, 0, 255));
  TBitmap bitmap(small);
  QImage dest = White(10, 10);
  QPainter painter(&dest);
  EXPECT_TRUE(PrintBitmapStretched(painter, bitmap, QRect(2, 2, 6, 4)));
  painter.end();
  EXPECT_EQ(dest.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(dest.pixel(4, 5), qRgb(255, 0, 0));
  EXPECT_EQ(dest.pixel(5, 2), qRgb(0, 0, 255));
  EXPECT_EQ(dest.pixel(7, 5), qRgb(0, 0, 255));
  EXPECT_EQ(dest.pixel(1, 2), qRgb(255, 255, 255));
  EXPECT_EQ(dest.pixel(8, 2), qRgb(255, 255, 255));
  EXPECT_EQ(dest.pixel(2, 6), qRgb(255, 255, 255));
}

struct RopRow {
  const char* name;
  TRasterOp rop;
  QRgb result;  // of source 0x0F0F0F on destination 0x3C3C3C
};
PICROVA_PRINT_ROW_BY_NAME(RopRow)

class RopTest : public ::testing::TestWithParam<RopRow> {};

TEST_P(RopTest, CombinesOnRasterDevices)
{
  QImage source(1, 1, QImage::Format_RGB32);
  source.fill(qRgb(0x0F, 0x0F, 0x0F));
  QImage dest(2, 2, QImage::Format_RGB32);
  dest.fill(qRgb(0x3C, 0x3C, 0x3C));
  QPainter painter(&dest);
  EXPECT_TRUE(PrintBitmapStretched(painter, TBitmap(source), QRect(0, 0, 2, 2), GetParam().rop));
  painter.end();
  EXPECT_EQ(dest.pixel(1, 1) & 0xFFFFFF, GetParam().result & 0xFFFFFF);
}

// 0x0F is 00001111 and 0x3C is 00111100, so together they contain all four pairs of a source and a
// destination bit. The operations therefore all give different results: 00001100 for and, 00111111
// for or, 00110011 for xor.
INSTANTIATE_TEST_SUITE_P(Rows, RopTest,
                         ::testing::Values(RopRow{"copy", TRasterOp::SRCCOPY, qRgb(0x0F, 0x0F, 0x0F)},
                                           RopRow{"and", TRasterOp::SRCAND, qRgb(0x0C, 0x0C, 0x0C)},
                                           RopRow{"or", TRasterOp::SRCPAINT, qRgb(0x3F, 0x3F, 0x3F)},
                                           RopRow{"xor", TRasterOp::SRCINVERT,
                                                  qRgb(0x33, 0x33, 0x33)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintStretched, FailuresRaise)
{
  const TBitmap bitmap(Checkerboard(2, 2));
  QPainter inactive;
  // Caught by hand and not with EXPECT_THROW, because the message text is checked as well.
  try {
    PrintBitmapStretched(inactive, bitmap, QRect(0, 0, 4, 4));
    FAIL() << "no exception";
  } catch (const EDrawError& error) {
    EXPECT_STREQ(error.what(), "Printing failed (StretchDIBits error)");
  }
  QImage dest = White(4, 4);
  QPainter painter(&dest);
  EXPECT_THROW(PrintBitmapStretched(painter, TBitmap(), QRect(0, 0, 4, 4)), EDrawError);
  painter.end();

  // A PDF page has no raster operations; a plain copy still goes.
  QTemporaryDir dir;
  // The folder, the writer and the painter are declared in this order so that they are destroyed
  // in reverse: painting ends first, then the file is closed, then the folder is removed.
  QPdfWriter pdf(dir.filePath("page.pdf"));
  QPainter printer(&pdf);
  EXPECT_THROW(PrintBitmapStretched(printer, bitmap, QRect(0, 0, 400, 400), TRasterOp::SRCAND),
               EDrawError);
  // Uses the same painter again, so the refused operation before it must leave it active.
  EXPECT_TRUE(PrintBitmapStretched(printer, bitmap, QRect(0, 0, 400, 400)));
}

// ---- rectangles and scroll bars

TEST(Rects, XYWidthHeight)
{
  QRect rect;
  SetRectXYWH(rect, 3, 4, 10, 20);
  EXPECT_EQ(rect.left(), 3);
  EXPECT_EQ(rect.top(), 4);
  // Left plus width, because QRect::right() gives the last column inside, which would be 12 here.
  EXPECT_EQ(rect.left() + rect.width(), 13);
  EXPECT_EQ(rect.top() + rect.height(), 24);
}

struct ScrollRow {
  const char* name;
  // The range as the caller sees it: max is the last position that can be shown, not the highest
  // value the bar can take.
  int position, min, pageSize, max;
  // What the Qt bar must hold afterwards. Its maximum is the highest start of a page.
  int qtMin, qtMax, page, value;
};
PICROVA_PRINT_ROW_BY_NAME(ScrollRow)

class ScrollBarTest : public ::testing::TestWithParam<ScrollRow> {};

TEST_P(ScrollBarTest, SetsInRange)
{
  const ScrollRow& row = GetParam();
  QScrollBar bar(Qt::Vertical);
  // Start from a state that would clamp a careless order of calls.
  bar.setRange(0, 10);
  bar.setPageStep(5);
  bar.setValue(10);
  SetScrollBarParams(&bar, row.position, row.min, row.pageSize, row.max);
  EXPECT_EQ(bar.minimum(), row.qtMin);
  EXPECT_EQ(bar.maximum(), row.qtMax);
  EXPECT_EQ(bar.pageStep(), row.page);
  EXPECT_EQ(bar.value(), row.value);
}

// The bar's maximum is max - page + 1: 99 - 10 + 1 = 90, so at the end the page shows 90 to 99. A
// page larger than the range is cut to its 100 positions, which leaves 0 as the sole value. A page
// of 0 takes nothing off, and a max below min is raised to min with a page of 0. In widest_range
// the number of positions is 2^32, too large for an int, so the sum has to be done in a wider
// type.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScrollBarTest,
    ::testing::Values(
        ScrollRow{"plain", 5, 0, 10, 99, 0, 90, 10, 5},
        ScrollRow{"position_past_the_last_page", 95, 0, 10, 99, 0, 90, 10, 90},
        ScrollRow{"position_below_min", -5, 10, 10, 99, 10, 90, 10, 10},
        ScrollRow{"page_larger_than_range_clamps_to_range_and_position_to_min", 50, 0, 500,
                  99, 0, 0, 100, 0},
        ScrollRow{"page_of_one_keeps_max", 99, 0, 1, 99, 0, 99, 1, 99},
        ScrollRow{"page_of_zero_keeps_max", 120, 0, 0, 99, 0, 99, 0, 99},
        ScrollRow{"negative_page_is_zero", 3, 0, -4, 99, 0, 99, 0, 3},
        ScrollRow{"large_values_from_a_small_start", 5000, 1000, 100, 100000, 1000, 99901,
                  100, 5000},
        ScrollRow{"max_below_min", 7, 5, 3, 2, 5, 5, 0, 5},
        ScrollRow{"widest_range", 0, INT_MIN, 10, INT_MAX, INT_MIN, INT_MAX - 9, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- redraw lock

class PaintCounter : public QWidget {
public:
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(RedrawLock, StopsAndRestartsPainting)
{
  PaintCounter widget;
  widget.resize(50, 50);
  widget.show();
  QApplication::processEvents();
  // Taken after the window has been shown and its events handled, since the number of paints up to
  // here depends on the platform. The later checks count from this value.
  const int before = widget.paints;
  BeginRedrawLock(&widget, true);
  EXPECT_EQ(widget.paints, before + 1) << "update first paints at once";
  EXPECT_FALSE(widget.updatesEnabled());
  // Asks for a repaint during the lock and then runs the event loop, so a paint that slipped
  // through would be counted.
  widget.update();
  QApplication::processEvents();
  EXPECT_EQ(widget.paints, before + 1) << "no paint while locked";
  EndRedrawLock(&widget);
  EXPECT_TRUE(widget.updatesEnabled());
  // A lower limit and not an exact count, because switching updates on again may cause more than
  // one paint.
  EXPECT_GE(widget.paints, before + 2) << "redrawn at once";
  BeginRedrawLock(&widget, false);
  EXPECT_GE(widget.paints, before + 2);
  EndRedrawLock(&widget);
}

// ---- screen capture

TEST(ScreenCapture, TakesTheWindowSizeAndKeepsTheFormat)
{
  QWidget window;
  window.resize(64, 40);
  window.show();
  QApplication::processEvents();
  // Starts at 1 x 1 with 24 bits, so the test can tell that the size is replaced while the pixel
  // format is kept.
  TBitmap bitmap(QImage(1, 1, QImage::Format_RGB888));
  CaptureScreenToBitmap(&window, bitmap);
  // The frame is part of the picture, so the size is compared with frameGeometry() and not with
  // the 64 x 40 of the inner area.
  EXPECT_EQ(bitmap.Width(), window.frameGeometry().width());
  EXPECT_EQ(bitmap.Height(), window.frameGeometry().height());
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);

  TBitmap whole;
  // Without a window the whole primary screen is taken.
  CaptureScreenToBitmap(nullptr, whole);
  EXPECT_EQ(whole.Image().size(), QGuiApplication::primaryScreen()->geometry().size());
}

TEST(ScreenCapture, RectangleOfTheDesktopShowsWhatIsThereAndBlackOffTheScreen)
{
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::red);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.setGeometry(20, 30, 50, 40);
  window.show();
  // Before the window is exposed the screen may still show what was there earlier, and the red
  // pixels would be missing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Asked from the window and not taken from setGeometry, since a window manager may place it
  // elsewhere.
  const QRect shown(window.mapToGlobal(QPoint(0, 0)), window.size());

  TBitmap bitmap;
  CaptureScreenRectToBitmap(shown, bitmap);
  ASSERT_EQ(bitmap.Image().size(), shown.size());
  EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(bitmap.Image().pixel(48, 38), qRgb(255, 0, 0));

  // Reaching past the screen's top-left corner: that part is black.
  TBitmap corner;
  // Starts 100 pixels left of and above the window, so the window's own corner lies at (100, 100)
  // in the bitmap and (101, 101) is one pixel inside it. With the window at (20, 30) the rectangle
  // begins at (-80, -70), off the screen. The size must still be the full 150 x 140, not just the
  // visible part.
  CaptureScreenRectToBitmap(QRect(shown.x() - 100, shown.y() - 100, 150, 140), corner);
  ASSERT_EQ(corner.Image().size(), QSize(150, 140));
  EXPECT_EQ(corner.Image().pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(corner.Image().pixel(101, 101), qRgb(255, 0, 0));
  // A rectangle without width has no picture, and this raises EImageSizeError instead of giving an
  // empty bitmap.
  EXPECT_THROW(CaptureScreenRectToBitmap(QRect(0, 0, 0, 10), corner), EImageSizeError);
}

}  // namespace

namespace {

TEST(DrawStartup, ProgramGetsTheDialogFontAndItsIcon)
{
  // The icon belongs to the whole application, so it is cleared first, or one set earlier would
  // spoil the check for false. It is cleared again at the end so that later tests do not see it.
  QGuiApplication::setWindowIcon(QIcon());
  InitializeDrawHelpers(false);
  EXPECT_TRUE(QGuiApplication::windowIcon().isNull()) << "a library sets no icon";
  InitializeDrawHelpers(true);
  EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
  EXPECT_EQ(QGuiApplication::windowIcon().pixmap(32, 32).size(), QSize(32, 32));
  EXPECT_EQ(QGuiApplication::font().family(), GetDialogFontName());
  QGuiApplication::setWindowIcon(QIcon());
}

}  // namespace
