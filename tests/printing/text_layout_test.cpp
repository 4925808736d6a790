/*
 * Checks the text rules of a printed listing: line prefixes, trimming, splitting, wrapping, header
 * and footer blocks, and where UTF-8 bytes may be cut. The larger rules run from tables, in which
 * a row carries its name, the input and the expected result, and one parameterised test body
 * compares them. Dates are fixed values, so no result depends on the clock. The header and footer
 * expectations take their date text from DateTimeText, whose own format is tested separately.
 */
#include "printing/text_layout.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

#include <string>

namespace {

using namespace textlayout;

TEST(TextLayout, LineNumbersAreRightAlignedInFourColumns)
{
  // The number is padded to four places before the colon and blank. A fifth digit widens the
  // prefix instead of being cut off, so 12345 shifts its line by one column.
  EXPECT_EQ(LineNumberText(7), "   7: ");
  EXPECT_EQ(LineNumberText(1234), "1234: ");
  EXPECT_EQ(LineNumberText(12345), "12345: ");
}

TEST(TextLayout, DateAndTimePrefixesAreFixedFormats)
{
  // Month, day, hour, minute and second all have one digit, so a missing leading zero would show
  // in either prefix.
  const QDateTime morning(QDate(2020, 4, 7), QTime(9, 5, 3));
  EXPECT_EQ(DatePrefix(morning), "2020-04-07 ");
  EXPECT_EQ(TimePrefix(morning), "09:05:03|");
  // The 999 milliseconds are dropped. Rounding would turn the time into 00:00:00 while the date
  // prefix still named the old day.
  const QDateTime night(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
  EXPECT_EQ(TimePrefix(night), "23:59:59|");
}

TEST(TextLayout, DateTimeTextIsLongDateDashShortTime)
{
  const QDateTime when(QDate(2020, 4, 27), QTime(14, 30));
  // The wording of a long date differs between machines, so the expected text is built from the
  // same system locale instead of being written out.
  const QLocale locale = QLocale::system();
  EXPECT_EQ(DateTimeText(when), locale.toString(when.date(), QLocale::LongFormat) + " - " +
                                    locale.toString(when.time(), QLocale::ShortFormat));
}

struct TrimCase {
  const char* name;
  QString in;
  QString out;
};
PICROVA_PRINT_ROW_BY_NAME(TrimCase)

class TextLayoutTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TextLayoutTrim, RemovesTrailingBlanksAndControls)
{
  EXPECT_EQ(TrimRight(GetParam().in), GetParam().out);
}

// Trimming works from the end and stops at the first character to keep, which is why the break
// inside "a\r\nb " survives. Blanks and control characters go, but the non-breaking space U+00A0
// stays, so a general Unicode whitespace test would not do here.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLayoutTrim,
    ::testing::Values(TrimCase{"BlanksTabsBreaks", "abc  \t\r\n", "abc"},
                      TrimCase{"LeadingBlanksStay", "  lead", "  lead"},
                      TrimCase{"Empty", "", ""}, TrimCase{"OnlyControls", "\x01\x1F ", ""},
                      TrimCase{"InnerBreakStays", "a\r\nb ", "a\r\nb"},
                      TrimCase{"NonBreakingSpaceStays", QString("x") + QChar(0xA0),
                               QString("x") + QChar(0xA0)}),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
  const char* name;
  QString text;
  QStringList lines;
};
PICROVA_PRINT_ROW_BY_NAME(SplitCase)

class TextLayoutSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextLayoutSplit, BreaksAtCrLfAndBoth)
{
  EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines);
}

// A break ends a line instead of separating two, so "a\r\n" is one line and "a\r\n\r\n" is two. CR
// followed by LF is one break, while LF followed by CR is two with an empty line between them.
// Empty text still gives one empty line, never an empty list.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLayoutSplit,
    ::testing::Values(SplitCase{"Empty", "", {""}}, SplitCase{"OneLine", "a", {"a"}},
                      SplitCase{"CrLf", "a\r\nb", {"a", "b"}},
                      SplitCase{"CrAndLfAlone", "a\rb\nc", {"a", "b", "c"}},
                      SplitCase{"EmptyLineBetween", "a\n\nb", {"a", "", "b"}},
                      SplitCase{"LfThenCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"TrailingBreakAddsNoLine", "a\r\n", {"a"}},
                      SplitCase{"OnlyABreak", "\r\n", {""}},
                      SplitCase{"TrailingEmptyLine", "a\r\n\r\n", {"a", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WrapCase {
  const char* name;
  QString text;
  // A target width in characters, not a hard limit: a piece without a place to break stays longer.
  int maxCol;
  QStringList lines;
};
PICROVA_PRINT_ROW_BY_NAME(WrapCase)

class TextLayoutWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextLayoutWrap, BreaksAfterBlanksDashesAndPoints)
{
  EXPECT_EQ(WrapLines(GetParam().text, GetParam().maxCol), GetParam().lines);
}

// The last break that fits is taken. "hello world" needs 11 columns, so at 10 the line ends after
// hello. Blanks and tabs at a break vanish, while a dash or point stays on the upper line and
// counts: "seventy-" takes 8 and "a.b.c." fills 6. A tab counts as one column. Leading blanks
// offer no break, so four blanks and 15 letters stay together at 19.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLayoutWrap,
    ::testing::Values(
        WrapCase{"Short", "short", 10, {"short"}},
        WrapCase{"Words", "hello world again", 10, {"hello", "world", "again"}},
        WrapCase{"FullLineBeforeABlank", "0123456789 abc", 10, {"0123456789", "abc"}},
        WrapCase{"AfterADash", "well-known fact", 10, {"well-known", "fact"}},
        WrapCase{"DashWhenTheWordIsTooLong", "seventy-seven", 10, {"seventy-", "seven"}},
        WrapCase{"AfterAPoint", "a.b.c.d.e.f.g", 6, {"a.b.c.", "d.e.f.", "g"}},
        WrapCase{"TabIsABreak", "aaaa\tbbbb\tcccc", 10, {"aaaa\tbbbb", "cccc"}},
        WrapCase{"LongWordStaysWhole", "abcdefghijklmnop qr", 10, {"abcdefghijklmnop", "qr"}},
        WrapCase{"NoBreakAtAll", "abcdefghijklmnop", 10, {"abcdefghijklmnop"}},
        WrapCase{"QuotesDoNotHoldTogether", "say \"hello there\" now", 10,
                 {"say \"hello", "there\" now"}},
        WrapCase{"IndentationIsNoBreak", "    abcdefghijklmno x", 10,
                 {"    abcdefghijklmno", "x"}},
        WrapCase{"BlanksAtTheBreakGo", "aaaa     bbbb", 6, {"aaaa", "bbbb"}},
        WrapCase{"ExistingBreaksStay", "aaa\r\nbbb ccc ddd", 8, {"aaa", "bbb ccc", "ddd"}}),
    [](const auto& info) { return std::string(info.param.name); });

const QDateTime kWhen(QDate(2020, 4, 27), QTime(8, 15));

struct HeaderCase {
  const char* name;
  THeaderInfo info;
  QStringList lines;
};
PICROVA_PRINT_ROW_BY_NAME(HeaderCase)

THeaderInfo Info(bool appending, bool cmdLine, bool sysInfo, QString additional = {})
{
  THeaderInfo info;
  info.productRelease = "Picrova R2020.0427.1";
  info.fileName = "/data/list.txt";
  info.now = kWhen;
  info.appending = appending;
  info.includeCmdLine = cmdLine;
  // The first argument is printed bare as the program, and the others become quoted options. The
  // quotes show that "a b" is one argument.
  info.arguments = {"/usr/bin/picrova", "-x", "a b"};
  info.includeSysInfo = sysInfo;
  // Stays a single list entry with its CR LF inside, as the expected rows show. HeaderLines does
  // not split it.
  info.systemInfo = "OS: Linux\r\nCPU-Cores detected: 8";
  info.additionalInfo = additional;
  info.lineLength = 5;
  return info;
}

class TextLayoutHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(TextLayoutHeader, ListsTheBlockLines)
{
  EXPECT_EQ(HeaderLines(GetParam().info), GetParam().lines);
}

// Five dashes, to match the lineLength of 5 set in Info. The two have to change together.
const QString kDelim = "-----";

// Appending leaves out the report file line and writes "Opened:" in place of "Created:", with a
// second blank so that the dates line up. Command line and system information share one closing
// delimiter and are parted by an empty line when both are present. The additional text follows the
// system information.
INSTANTIATE_TEST_SUITE_P(
    Blocks, TextLayoutHeader,
    ::testing::Values(
        HeaderCase{"NewFile",
                   Info(false, false, false),
                   {"Picrova R2020.0427.1", "Report File: /data/list.txt",
                    "Created: " + DateTimeText(kWhen), kDelim, ""}},
        HeaderCase{"Appending",
                   Info(true, false, false),
                   {"Picrova R2020.0427.1", "Opened:  " + DateTimeText(kWhen), kDelim, ""}},
        HeaderCase{"CommandLine",
                   Info(true, true, false),
                   {"Picrova R2020.0427.1", "Opened:  " + DateTimeText(kWhen), kDelim,
                    "Command line:", "/usr/bin/picrova", "Option: \"-x\"", "Option: \"a b\"",
                    kDelim, ""}},
        HeaderCase{"SystemInfo",
                   Info(true, false, true),
                   {"Picrova R2020.0427.1", "Opened:  " + DateTimeText(kWhen), kDelim,
                    "OS: Linux\r\nCPU-Cores detected: 8", kDelim, ""}},
        HeaderCase{"BothWithAdditional",
                   Info(true, true, true, "Extra"),
                   {"Picrova R2020.0427.1", "Opened:  " + DateTimeText(kWhen), kDelim,
                    "Command line:", "/usr/bin/picrova", "Option: \"-x\"", "Option: \"a b\"", "",
                    "OS: Linux\r\nCPU-Cores detected: 8", "Extra", kDelim, ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, FooterLines)
{
  // The second argument is the delimiter's length, giving three dashes here. The leading empty
  // entry sets the footer apart from the last listing line.
  EXPECT_EQ(FooterLines(kWhen, 3),
            (QStringList{"", "---", "Closed:  " + DateTimeText(kWhen), "<End of file>"}));
}

struct CutCase {
  const char* name;
  QByteArray bytes;
  std::int64_t cut;
  std::int64_t lowest;
  std::int64_t expected;
};
PICROVA_PRINT_ROW_BY_NAME(CutCase)

class TextLayoutUtf8Cut : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextLayoutUtf8Cut, NeverInsideASequence)
{
  const auto& c = GetParam();
  // QByteArray yields char, which may be signed, so without the cast a lead byte such as 0xC3
  // could arrive as a negative number. The index must lie within the array, since at() does not
  // accept others.
  const auto byteAt = [&](std::int64_t i) { return static_cast<std::uint8_t>(c.bytes.at(i)); };
  EXPECT_EQ(Utf8SafeCut(byteAt, c.cut, c.lowest), c.expected);
}

// A cut inside a sequence moves back to its lead byte: in the four-byte case, 4 becomes 1. Without
// a lead byte near enough the cut stays, as with the run of 0x80 bytes. It also stays when the
// lead sits at the lowest position, because moving there would leave nothing before the cut. The
// literals are split before "cd" because those letters would otherwise be read as more hex digits
// of the escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TextLayoutUtf8Cut,
    ::testing::Values(CutCase{"Ascii", "abcdef", 3, 0, 3},
                      CutCase{"BeforeALead", "ab\xC3\xA9" "cd", 2, 0, 2},
                      CutCase{"InsideTwoBytes", "ab\xC3\xA9" "cd", 3, 0, 2},
                      CutCase{"AfterTwoBytes", "ab\xC3\xA9" "cd", 4, 0, 4},
                      CutCase{"InsideFourBytes", "a\xF0\x9F\x98\x80z", 4, 0, 1},
                      CutCase{"InsideThreeBytes", "a\xE2\x82\xAC", 2, 0, 1},
                      CutCase{"NotUtf8", "a\x80\x80\x80\x80\x80", 5, 0, 5},
                      CutCase{"LeadAtTheLowestIsNotTaken", "\xC3\xA9", 1, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
