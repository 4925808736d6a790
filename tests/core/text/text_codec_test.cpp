/*
 * Checks the conversions between bytes and text, plus a small colour-to-grey function. Decoding
 * tries UTF-8 first and falls back to the ANSI code page for the whole text; encoding into fixed
 * buffers must never split a character. The code page is a setting shared by the whole process, so
 * the tests that change it use a fixture that puts the default back.
 */
#include "core/text/text_codec.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Spells a text out as UTF-16 code units, so a failed comparison shows characters that would
// otherwise be invisible or look alike. U+1F4F7 appears as "D83D DCF7 ".
std::string Hex(const QString& s)
{
  std::string out;
  // Four hex digits, a blank and the terminator take six bytes.
  char buf[8];
  for (const QChar c : s) {
    std::snprintf(buf, sizeof buf, "%04X ", c.unicode());
    out += buf;
  }
  return out;
}

// ---- UTF-8 against the ANSI code page ----

struct DecodeRow {
  const char* name;
  QByteArray bytes;
  std::u16string text;
};
PICROVA_PRINT_ROW_BY_NAME(DecodeRow)

class DecodeRawBytesTextTest : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(DecodeRawBytesTextTest, ReadsUtf8OrWindows1252)
{
  const DecodeRow& row = GetParam();
  const QString expected = QString::fromStdU16String(row.text);
  EXPECT_EQ(Hex(DecodeRawBytesText(row.bytes)), Hex(expected));
}

// A single bad sequence sends the whole text to the code page: C3 A9 E9 becomes three characters,
// although its first two bytes alone are a valid UTF-8 letter. Bytes the code page does not
// define, such as 81 and 90, become U+FFFD. Rows with zero bytes pass an explicit length, since
// construction from a plain literal would stop at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Rules, DecodeRawBytesTextTest,
    ::testing::Values(
        DecodeRow{"empty", QByteArray(), u""},
        DecodeRow{"ascii", "Holiday 2020", u"Holiday 2020"},
        DecodeRow{"utf8_e_acute", "\xC3\xA9", u"\u00E9"},
        DecodeRow{"ansi_e_acute", "\xE9", u"\u00E9"},
        DecodeRow{"trailing_zeros_dropped", QByteArray("abc\0\0", 5), u"abc"},
        DecodeRow{"inner_zero_kept", QByteArray("a\0b", 3), std::u16string(u"a\0b", 3)},
        DecodeRow{"utf8_four_bytes", "\xF0\x9F\x93\xB7", u"\U0001F4F7"},
        DecodeRow{"ansi_euro_and_quotes", "\x80\x93x\x94", u"\u20AC\u201Cx\u201D"},
        DecodeRow{"mixed_is_ansi", "\xC3\xA9\xE9", u"\u00C3\u00A9\u00E9"},
        DecodeRow{"overlong_is_ansi", "\xC0\xAF", u"\u00C0\u00AF"},
        DecodeRow{"encoded_surrogate_is_ansi", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},
        DecodeRow{"past_10FFFF_is_ansi", "\xF4\x90\x80\x80", u"\u00F4\uFFFD\u20AC\u20AC"},
        DecodeRow{"truncated_sequence_is_ansi", "ab\xE2\x82", u"ab\u00E2\u201A"},
        DecodeRow{"undefined_ansi_byte", "a\x81z", u"a\uFFFDz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeBytesTextTest, NegativeLengthStopsAtTheFirstZero)
{
  const char bytes[] = "caf\xC3\xA9\0tail";
  // Length -1 reads up to the zero, so "tail" is not seen. A length of 3 ends just before the
  // two-byte letter, and a null pointer gives an empty text whatever the length.
  EXPECT_EQ(DecodeBytesText(bytes, -1), QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_EQ(DecodeBytesText(bytes, 3), "caf");
  EXPECT_EQ(DecodeBytesText(nullptr, 5), QString());
}

TEST(DecodeBufferTextTest, ReadsAtMostMaxLenPlusOneBytes)
{
  // Holds no terminator, so only the length can end the reading: maxLen 4 takes five bytes and
  // maxLen 0 still takes one.
  const char full[8] = {'a', 'b', 'c', 'd', 'X', 'Y', 'Z', 'W'};
  EXPECT_EQ(DecodeBufferText(full, 4), "abcdX");
  const char shorter[8] = {'a', 'b', 0, 'd', 'X', 'Y', 'Z', 'W'};
  EXPECT_EQ(DecodeBufferText(shorter, 6), "ab");
  EXPECT_EQ(DecodeBufferText(full, 0), "a");
}

// ---- the ANSI code page setting ----

class AnsiCodePageTest : public ::testing::Test {
protected:
  // Later tests in the same process would otherwise read their bytes in the wrong code page.
  void TearDown() override { ASSERT_TRUE(SetAnsiCodePage(kDefaultAnsiCodePage)); }
};

TEST_F(AnsiCodePageTest, DefaultIsWindows1252AndEverySingleByteRoundTrips)
{
  EXPECT_EQ(GetAnsiCodePage(), "WINDOWS-1252");
  for (int b = 1; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
      continue;  // not defined in this code page
    const QByteArray bytes(1, static_cast<char>(b));
    const QString text = AnsiToString(bytes);
    // Fatal for the test, because a text of another length would make the way back meaningless.
    ASSERT_EQ(text.size(), 1) << b;
    EXPECT_EQ(StringToAnsi(text), bytes) << b;
  }
}

TEST_F(AnsiCodePageTest, ASettingChangesTheReadingOfTheSameBytes)
{
  ASSERT_TRUE(SetAnsiCodePage("WINDOWS-1251"));
  EXPECT_EQ(GetAnsiCodePage(), "WINDOWS-1251");
  // The same byte is U+00E9 in the default code page and U+0439 in this one.
  EXPECT_EQ(DecodeRawBytesText("\xE9"), QString(QChar(0x0439)));
  EXPECT_EQ(StringToAnsi(QString(QChar(0x0439))), "\xE9");
  // UTF-8 is still recognised first.
  EXPECT_EQ(DecodeRawBytesText("\xC3\xA9"), QString(QChar(0x00E9)));
}

TEST_F(AnsiCodePageTest, AnUnknownCodePageIsRefusedAndTheOldOneStays)
{
  EXPECT_FALSE(SetAnsiCodePage("NO-SUCH-CODEPAGE-42"));
  EXPECT_FALSE(SetAnsiCodePage(""));
  EXPECT_EQ(GetAnsiCodePage(), "WINDOWS-1252");
  // Byte 80 still reads as the euro sign, which shows that the conversion itself, and not only the
  // reported name, has stayed as it was.
  EXPECT_EQ(AnsiToString("\x80"), QString(QChar(0x20AC)));
}

TEST_F(AnsiCodePageTest, CharactersTheCodePageLacksBecomeQuestionMarks)
{
  // The unpaired surrogate is appended as a separate QChar. One question mark stands for each
  // missing character and not for each code unit: the letter is kept, the omega gives one, the
  // surrogate pair gives one, x is kept, and the lone surrogate gives one.
  const QString text = QString::fromStdU16String(u"\u00E9\u03A9\U0001F4F7x") + QChar(0xD800);
  EXPECT_EQ(StringToAnsi(text), "\xE9??x?");
  EXPECT_EQ(StringToAnsi(QString()), QByteArray());
}

TEST_F(AnsiCodePageTest, LongTextsCrossTheConversionChunks)
{
  QByteArray bytes;
  // Every seventh byte is 80, the euro sign, among cycling letters, so a character lost, doubled
  // or misread where two chunks meet changes the result.
  for (int i = 0; i < 5000; ++i)
    bytes.append(i % 7 == 0 ? '\x80' : static_cast<char>('a' + i % 26));
  const QString text = AnsiToString(bytes);
  EXPECT_EQ(text.size(), bytes.size());
  EXPECT_EQ(StringToAnsi(text), bytes);
}

TEST_F(AnsiCodePageTest, ConvertersFollowTheSettingInEveryThread)
{
  ASSERT_TRUE(SetAnsiCodePage("WINDOWS-1251"));
  QString seen;
  std::thread worker([&] { seen = AnsiToString("\xE9"); });
  // The join has to come before the result is read; it makes the worker's write visible here.
  worker.join();
  EXPECT_EQ(seen, QString(QChar(0x0439)));
}

TEST(CompareAnsiStringsTest, GivesMinusOneZeroOrOne)
{
  EXPECT_EQ(CompareAnsiStrings("apple", "apple"), 0);
  EXPECT_EQ(CompareAnsiStrings("\xE9t\xE9", "\xE9t\xE9"), 0);
  EXPECT_EQ(CompareAnsiStrings("apple", "banana"), -1);
  EXPECT_EQ(CompareAnsiStrings("banana", "apple"), 1);
  EXPECT_EQ(CompareAnsiStrings("", "a"), -1);
  // A null pointer compares like an empty string.
  EXPECT_EQ(CompareAnsiStrings(nullptr, ""), 0);
  // Only the difference is checked, not which of the two letters sorts first.
  EXPECT_NE(CompareAnsiStrings("e", "\xE9"), 0);
}

// ---- UTF-8 into fixed buffers ----

struct EncodeRow {
  const char* name;
  std::u16string text;
  int maxLen;
  QByteArray bytes;  // what lands in the buffer before the zeros
};
PICROVA_PRINT_ROW_BY_NAME(EncodeRow)

class EncodeUTF8ToBufferTest : public ::testing::TestWithParam<EncodeRow> {};

TEST_P(EncodeUTF8ToBufferTest, WritesWholeCharactersAndZeros)
{
  const EncodeRow& row = GetParam();
  std::array<char, 64> buffer;
  // Filled with a marker so that both missing zeros and writes beyond the allowed area show up.
  buffer.fill('#');
  const int written =
      EncodeUTF8ToBuffer(buffer.data(), row.maxLen, QString::fromStdU16String(row.text));
  EXPECT_EQ(written, row.bytes.size());
  EXPECT_EQ(QByteArray(buffer.data(), written), row.bytes);
  // The zeros run from the end of the text through index maxLen, so maxLen + 1 bytes are written
  // in total. A new row therefore needs a maxLen of at most 62 for this 64-byte buffer and the
  // marker check after it.
  for (int i = written; i <= row.maxLen; ++i)
    EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(buffer[row.maxLen + 1], '#');  // nothing past MaxLen + 1 bytes
}

// The word in the second to fourth rows takes five bytes in UTF-8. With room for 4 its last letter
// would be cut in half, so only three bytes are written. The euro sign needs three bytes and
// leaves a buffer of 2 with nothing but zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeUTF8ToBufferTest,
    ::testing::Values(EncodeRow{"empty", u"", 10, ""},
                      EncodeRow{"fits", u"caf\u00E9", 10, "caf\xC3\xA9"},
                      EncodeRow{"exactly_max_len", u"caf\u00E9", 5, "caf\xC3\xA9"},
                      EncodeRow{"cut_before_a_two_byte_char", u"caf\u00E9", 4, "caf"},
                      EncodeRow{"cut_before_a_four_byte_char", u"a\U0001F4F7", 4, "a"},
                      EncodeRow{"cut_in_ascii", u"abcdef", 3, "abc"},
                      EncodeRow{"nothing_fits", u"\u20AC", 2, ""},
                      EncodeRow{"zero_max_len", u"abc", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UTF8ToWideBufferTest, WithoutDestinationCountsTheUnitsNeeded)
{
  EXPECT_EQ(UTF8ToWideBuffer(nullptr, 0, "a\xC3\xA9", 3), 2);
  EXPECT_EQ(UTF8ToWideBuffer(nullptr, 0, "a\xC3\xA9", -1), 3);  // with the terminator
  // Four bytes of UTF-8 become a surrogate pair, hence two units.
  EXPECT_EQ(UTF8ToWideBuffer(nullptr, 0, "\xF0\x9F\x93\xB7", 4), 2);
  EXPECT_EQ(UTF8ToWideBuffer(nullptr, 0, "a\xE9", 2), 0);  // invalid
  // Empty input also returns 0, so the result alone does not tell it from invalid input.
  EXPECT_EQ(UTF8ToWideBuffer(nullptr, 0, "", 0), 0);
}

TEST(UTF8ToWideBufferTest, AppendsTheTerminatorWhenThereIsRoom)
{
  char16_t dest[8];
  std::fill(std::begin(dest), std::end(dest), u'#');
  // Four bytes give three units, and the added terminator makes the returned count 4. The unit
  // after it keeps its marker.
  EXPECT_EQ(UTF8ToWideBuffer(dest, 8, "ab\xC3\xA9", 4), 4);
  EXPECT_EQ(std::u16string(dest, 4), std::u16string(u"ab\u00E9\0", 4));
  EXPECT_EQ(dest[4], u'#');
}

TEST(UTF8ToWideBufferTest, AConvertedTerminatorIsNotDoubled)
{
  char16_t dest[4];
  // Length -1 converts the source's own terminator as the third unit; no second one is added
  // although a place is left.
  EXPECT_EQ(UTF8ToWideBuffer(dest, 4, "ab", -1), 3);
  EXPECT_EQ(std::u16string(dest, 3), std::u16string(u"ab\0", 3));
}

TEST(UTF8ToWideBufferTest, AFullDestinationGivesUpItsLastUnit)
{
  char16_t dest[3];
  // All three units are needed for the text, so the terminator replaces the "c" and the count
  // stays 3.
  EXPECT_EQ(UTF8ToWideBuffer(dest, 3, "abc", 3), 3);
  EXPECT_EQ(std::u16string(dest, 3), std::u16string(u"ab\0", 3));
}

TEST(UTF8ToWideBufferTest, AFullDestinationNeverKeepsHalfAPair)
{
  char16_t dest[3];
  // The letter and the pair fill all three units. Putting a zero over the second half alone would
  // leave an unpaired surrogate, so both halves go and the count drops to 2.
  EXPECT_EQ(UTF8ToWideBuffer(dest, 3, "a\xF0\x9F\x93\xB7", 5), 2);
  EXPECT_EQ(dest[0], u'a');
  EXPECT_EQ(dest[1], 0);
}

TEST(UTF8ToWideBufferTest, TooSmallOrInvalidGivesZero)
{
  char16_t dest[2] = {u'#', u'#'};
  EXPECT_EQ(UTF8ToWideBuffer(dest, 2, "abc", 3), 0);
  EXPECT_EQ(UTF8ToWideBuffer(dest, 2, "\xC3", 1), 0);
  // Neither failed call has touched the start of the buffer.
  EXPECT_EQ(dest[0], u'#');
}

// ---- grey ----

struct GreyRow {
  const char* name;
  TColor color;
  TColor grey;
};
PICROVA_PRINT_ROW_BY_NAME(GreyRow)

class ColorToGreyTest : public ::testing::TestWithParam<GreyRow> {};

TEST_P(ColorToGreyTest, WeighsTheChannels)
{
  EXPECT_EQ(ColorToGrey(GetParam().color), GetParam().grey);
}

INSTANTIATE_TEST_SUITE_P(
    Colors, ColorToGreyTest,
    ::testing::Values(GreyRow{"white", color::clWhite, color::clWhite},
                      GreyRow{"black", color::clBlack, color::clBlack},
                      GreyRow{"mid_grey", color::RGB(128, 128, 128), color::RGB(128, 128, 128)},
                      GreyRow{"pure_green", color::RGB(0, 255, 0), color::RGB(150, 150, 150)},
                      GreyRow{"half_rounds_up_to_even", color::RGB(5, 0, 0), color::RGB(2, 2, 2)},
                      GreyRow{"half_rounds_down_to_even", color::RGB(15, 0, 0),
                              color::RGB(4, 4, 4)},
                      GreyRow{"system_colour_keeps_its_flag", 0xFF00000Fu, 0xFF040404u}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
