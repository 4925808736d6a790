/*
 * Checks the parsing of PNM headers and the tokenizer for text samples. Each THeaderRow goes as
 * bytes to ReadPnmHeader, and the parsed fields are compared only when the row is valid. A
 * separate test reads numbers and single bits through one TPnmTokenizer, so each read goes on
 * where the last one stopped.
 */
#include "imaging/pnm_header.h"

#include "tests/support/test_env.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& data)
{
  // The span only points into the array, so the QByteArray must outlive it.
  return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

struct THeaderRow {
  const char* name;
  QByteArray text;
  bool valid;
  int kind;
  std::uint32_t width, height, maxValue;
  // Bytes from the magic to the first sample: 3 + 4 + 4 = 11 in "lines".
  std::int64_t offset;
};
PICROVA_PRINT_ROW_BY_NAME(THeaderRow)

class PnmHeader : public testing::TestWithParam<THeaderRow> {};

TEST_P(PnmHeader, ReadsTheTokens)
{
  const THeaderRow& row = GetParam();
  TPnmHeader h;
  ASSERT_EQ(ReadPnmHeader(Bytes(row.text), h), row.valid);
  if (!row.valid)
    return;
  EXPECT_EQ(h.Kind, row.kind);
  EXPECT_EQ(h.Width, row.width);
  EXPECT_EQ(h.Height, row.height);
  EXPECT_EQ(h.MaxValue, row.maxValue);
  EXPECT_EQ(h.DataOffset, row.offset);
}

// A comment straight after the maximum acts, with its line feed, as the one separator: ten bytes
// plus three give 13, and the next line feed is already a sample. P1 and P4 carry no maximum, so 1
// is expected.
INSTANTIATE_TEST_SUITE_P(
  Rows, PnmHeader,
  testing::Values(
    THeaderRow{"lines", "P6\n3 2\n255\nRGB", true, 6, 3, 2, 255, 11},
    THeaderRow{"one_line", "P5 10 1 65535\nxx", true, 5, 10, 1, 65535, 14},
    THeaderRow{"comments_between_tokens", "P2\n# made by hand\n4 # width\n2\n15\n1 2", true, 2, 4,
               2, 15, 33},
    THeaderRow{"comment_right_after_the_maximum", "P5 1 1 255#note\nX", true, 5, 1, 1, 255, 16},
    THeaderRow{"comment_then_raw_line_feed", QByteArray("P5 1 1 255#c\n\n", 14), true, 5, 1, 1, 255, 13},
    THeaderRow{"bitmap_has_no_maximum", "P4 10 2\n\x01\x02", true, 4, 10, 2, 1, 8},
    THeaderRow{"text_bitmap", "P1 3 1 010", true, 1, 3, 1, 1, 7},
    THeaderRow{"tabs_and_cr", "P3\t2\r1\r7\r", true, 3, 2, 1, 7, 9},
    THeaderRow{"magic_must_end", "P61 1 255\n", false, 0, 0, 0, 0, 0},
    THeaderRow{"zero_width", "P5 0 1 255\n", false, 0, 0, 0, 0, 0},
    THeaderRow{"zero_maximum", "P5 1 1 0\n", false, 0, 0, 0, 0, 0},
    THeaderRow{"maximum_over_65535", "P5 1 1 65536\n", false, 0, 0, 0, 0, 0},
    THeaderRow{"letters_instead_of_numbers", "P5 a 1 255\n", false, 0, 0, 0, 0, 0},
    THeaderRow{"ends_early", "P6 3 2", false, 0, 0, 0, 0, 0},
    THeaderRow{"huge_number", "P5 99999999999 1 255\n", false, 0, 0, 0, 0, 0},
    THeaderRow{"other_digit", "P7 1 1 255\n", false, 0, 0, 0, 0, 0}),
  testing::PrintToStringParamName());

TEST(PnmTokenizer, TextSamplesAndBits)
{
  const QByteArray text("12 # skip 99\n 7\n0110 1");
  TPnmTokenizer tokens(Bytes(text));
  std::uint32_t v = 0;
  ASSERT_TRUE(tokens.ReadNumber(v));
  EXPECT_EQ(v, 12u);
  ASSERT_TRUE(tokens.ReadNumber(v));
  EXPECT_EQ(v, 7u);
  // Bits need no spaces between them: 0110 gives four, and the fifth comes after the blank.
  int bits[5] = {};
  for (int& bit : bits)
    ASSERT_TRUE(tokens.ReadBit(bit));
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 1);
  EXPECT_EQ(bits[2], 1);
  EXPECT_EQ(bits[3], 0);
  EXPECT_EQ(bits[4], 1);
  int bit = 0;
  EXPECT_FALSE(tokens.ReadBit(bit));
  EXPECT_TRUE(tokens.AtEnd());

  // A well-formed number still fails when it exceeds the limit passed in.
  const QByteArray big("300");
  TPnmTokenizer limited(Bytes(big));
  EXPECT_FALSE(limited.ReadNumber(v, 255));
}

}  // namespace
