/*
 * Checks how a rectangle is divided into slots and how nested arrangements are read from
 * hexadecimal text and validated. Most tests are tables of rows run through one parameterised body
 * each, and one test goes through every order with many counts. The codes under test are 32-bit
 * numbers of four bytes that describe a tree of arrangers in depth-first order: parsing fills a
 * fixed array of them, and validation walks that array and checks that the counts agree.
 */
#include "printing/arrange_layout.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Right and bottom are the edges just past the slot, so neighbours share a number: 0 to 150 and
// 150 to 300 touch without overlapping. QRect's own right() would be one less.
QRect LTRB(int l, int t, int r, int b)
{
  return QRect(l, t, r - l, b - t);
}

struct SlotRow {
  const char* name;
  TArrangeOrder order;
  int n;
  QRect area;
  std::vector<QRect> expected;
};
PICROVA_PRINT_ROW_BY_NAME(SlotRow)

class ArrangeSlotRectsTest : public ::testing::TestWithParam<SlotRow> {};

TEST_P(ArrangeSlotRectsTest, Rectangles)
{
  const SlotRow& row = GetParam();
  const QList<QRect> rects = ArrangeSlotRects(row.order, row.n, row.area);
  // Asserted and not just expected, because the loop below indexes rects by the expected count.
  ASSERT_EQ(rects.size(), qsizetype(row.expected.size()));
  for (std::size_t i = 0; i < row.expected.size(); ++i)
    EXPECT_EQ(rects[qsizetype(i)], row.expected[i]) << "slot " << i + 1;
}

const QRect k300x200(0, 0, 300, 200);

// Automatic lines give the extra slots to the first rows, and each row divides the full width by
// its own count: five slots are three of 100 and two of 150. Fixed lines round each boundary, not
// each height: 200 / 3 gives 67 and 133, so heights 67, 66 and 67 still add up to 200. Halves go
// to the even number: 10 / 4 puts boundaries at 2.5, 5 and 7.5, rounded to 2, 5 and 8. A big slot
// gets two shares: 400 over three slots is 200, 100 and 100.
INSTANTIATE_TEST_SUITE_P(
    Orders, ArrangeSlotRectsTest,
    ::testing::Values(
        SlotRow{"AutoLinesOneFillsAll", aoAutoLines, 1, k300x200, {LTRB(0, 0, 300, 200)}},
        SlotRow{"AutoLinesZeroIsOne", aoAutoLines, 0, k300x200, {LTRB(0, 0, 300, 200)}},
        SlotRow{"AutoLinesThreeAreTwoAndOne",
                aoAutoLines,
                3,
                k300x200,
                {LTRB(0, 0, 150, 100), LTRB(150, 0, 300, 100), LTRB(0, 100, 300, 200)}},
        SlotRow{"AutoLinesFourAreTwoByTwo",
                aoAutoLines,
                4,
                k300x200,
                {LTRB(0, 0, 150, 100), LTRB(150, 0, 300, 100), LTRB(0, 100, 150, 200),
                 LTRB(150, 100, 300, 200)}},
        SlotRow{"AutoLinesFiveAreThreeAndTwo",
                aoAutoLines,
                5,
                k300x200,
                {LTRB(0, 0, 100, 100), LTRB(100, 0, 200, 100), LTRB(200, 0, 300, 100),
                 LTRB(0, 100, 150, 200), LTRB(150, 100, 300, 200)}},
        SlotRow{"AutoLinesSixAreTwoRowsOfThree",
                aoAutoLines,
                6,
                k300x200,
                {LTRB(0, 0, 100, 100), LTRB(100, 0, 200, 100), LTRB(200, 0, 300, 100),
                 LTRB(0, 100, 100, 200), LTRB(100, 100, 200, 200), LTRB(200, 100, 300, 200)}},
        SlotRow{"AutoLinesSevenAreThreeTwoTwo",
                aoAutoLines,
                7,
                QRect(0, 0, 300, 300),
                {LTRB(0, 0, 100, 100), LTRB(100, 0, 200, 100), LTRB(200, 0, 300, 100),
                 LTRB(0, 100, 150, 200), LTRB(150, 100, 300, 200), LTRB(0, 200, 150, 300),
                 LTRB(150, 200, 300, 300)}},
        SlotRow{"AutoLinesEightAreThreeThreeTwo",
                aoAutoLines,
                8,
                QRect(0, 0, 300, 300),
                {LTRB(0, 0, 100, 100), LTRB(100, 0, 200, 100), LTRB(200, 0, 300, 100),
                 LTRB(0, 100, 100, 200), LTRB(100, 100, 200, 200), LTRB(200, 100, 300, 200),
                 LTRB(0, 200, 150, 300), LTRB(150, 200, 300, 300)}},
        SlotRow{"AutoColsThreeAreTwoAndOne",
                aoAutoCols,
                3,
                k300x200,
                {LTRB(0, 0, 150, 100), LTRB(0, 100, 150, 200), LTRB(150, 0, 300, 200)}},
        SlotRow{"FixLinesRoundEachBoundary",
                aoFixLines,
                3,
                k300x200,
                {LTRB(0, 0, 300, 67), LTRB(0, 67, 300, 133), LTRB(0, 133, 300, 200)}},
        SlotRow{"FixColsHalvesGoToEven",
                aoFixCols,
                4,
                QRect(0, 0, 10, 5),
                {LTRB(0, 0, 2, 5), LTRB(2, 0, 5, 5), LTRB(5, 0, 8, 5), LTRB(8, 0, 10, 5)}},
        SlotRow{"LinesBigTop",
                aoLinesBigTop,
                3,
                QRect(0, 0, 100, 400),
                {LTRB(0, 0, 100, 200), LTRB(0, 200, 100, 300), LTRB(0, 300, 100, 400)}},
        SlotRow{"LinesBigBottom",
                aoLinesBigBottom,
                3,
                QRect(0, 0, 100, 400),
                {LTRB(0, 0, 100, 100), LTRB(0, 100, 100, 200), LTRB(0, 200, 100, 400)}},
        SlotRow{"ColsBigLeft",
                aoColsBigLeft,
                2,
                k300x200,
                {LTRB(0, 0, 200, 200), LTRB(200, 0, 300, 200)}},
        SlotRow{"ColsBigRight",
                aoColsBigRight,
                2,
                k300x200,
                {LTRB(0, 0, 100, 200), LTRB(100, 0, 300, 200)}},
        SlotRow{"OffsetByTheRectangle",
                aoAutoLines,
                2,
                LTRB(10, 20, 110, 70),
                {LTRB(10, 20, 60, 70), LTRB(60, 20, 110, 70)}}));

// Every order and every count tiles the rectangle exactly: n slots, none
// outside, none overlapping, together covering it.
TEST(ArrangeSlotRects, EveryOrderTilesTheRectangleForManyCounts)
{
  // The offset shows up slots placed from zero, and the prime sides 97 and 61 leave a remainder in
  // nearly every division, which puts the rounding to the test.
  const QRect area(3, 5, 97, 61);
  // Counts through the orders as numbers, so a new order is covered once kLastArrangeOrder
  // includes it.
  for (int order = 0; order <= kLastArrangeOrder; ++order) {
    for (int n = 1; n <= 40; ++n) {
      const QList<QRect> rects = ArrangeSlotRects(TArrangeOrder(order), n, area);
      ASSERT_EQ(rects.size(), n) << "order " << order << " n " << n;
      long long total = 0;
      for (qsizetype i = 0; i < rects.size(); ++i) {
        // An empty slot covers no pixel and adds nothing to the sum, so it is let through.
        EXPECT_TRUE(area.contains(rects[i]) || rects[i].isEmpty())
            << "order " << order << " n " << n << " slot " << i;
        total += qlonglong(rects[i].width()) * rects[i].height();
        for (qsizetype j = 0; j < i; ++j)
          EXPECT_FALSE(rects[i].intersects(rects[j]))
              << "order " << order << " n " << n << " slots " << i << "," << j;
      }
      // Slots that lie inside and do not overlap can reach the full area, 97 * 61 = 5917, only if
      // they leave no gap.
      EXPECT_EQ(total, qlonglong(area.width()) * area.height())
          << "order " << order << " n " << n;
    }
  }
}

TEST(ArrangeCode, BytesAndTheNumber)
{
  // Four different bytes, so that a swapped field would show. From the lowest byte up they are
  // slots, arrangers, order and the number of codes in the subtree.
  const TArrangeCode code = TArrangeCode::FromCode(0x01020304);
  EXPECT_EQ(code.NoOfClients, 4);
  EXPECT_EQ(code.NoOfArrangers, 3);
  EXPECT_EQ(code.Order, 2);
  EXPECT_EQ(code.NoOfCodes, 1);
  EXPECT_EQ(code.Code(), 0x01020304u);
}

struct ParseRow {
  const char* name;
  QString text;
  bool valid;
  std::vector<std::uint32_t> codes;  // the first codes; the rest are 0
};
PICROVA_PRINT_ROW_BY_NAME(ParseRow)

class ParseArrangeCodeStringTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(ParseArrangeCodeStringTest, Codes)
{
  const ParseRow& row = GetParam();
  TArrangeCodeArray codes{};
  // Filled with a pattern first, so that an entry the parser leaves untouched cannot pass for a
  // zero it has written.
  codes.fill(TArrangeCode::FromCode(0xEEEEEEEE));
  ASSERT_EQ(ParseArrangeCodeString(row.text, codes), row.valid);
  if (!row.valid)
    return;
  for (int i = 0; i < kArrangeCodeCount; ++i) {
    // A valid text sets the whole array: entries past the last group must be 0.
    const std::uint32_t expected = std::size_t(i) < row.codes.size() ? row.codes[i] : 0;
    EXPECT_EQ(codes[std::size_t(i)].Code(), expected) << "code " << i;
  }
}

QString Groups(int count)
{
  QString text;
  for (int i = 0; i < count; ++i)
    text += QStringLiteral("01000001");
  return text;
}

// Eight digits make one code, and characters that are no hex digits are skipped. A short last
// group keeps its plain value, so 1F is 0x1F and is not shifted up. The minimum length counts
// characters before skipping: the text with 1, 2 and 3 has eight with its blanks and is read as
// 0x123, while seven plain digits are refused. The array holds 64 codes, so 64 groups fit and 65
// are invalid.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseArrangeCodeStringTest,
    ::testing::Values(
        ParseRow{"OneArrangerOfFourSlots", "01000004", true, {0x01000004}},
        ParseRow{"BlankInsideIsSkipped", "0100 0004", true, {0x01000004}},
        ParseRow{"OtherCharactersAreSkipped", "x01000004-", true, {0x01000004}},
        ParseRow{"LowerCaseDigits", "0300010a01020002", true, {0x0300010a, 0x01020002}},
        ParseRow{"ShortLastGroupReadAsItIs", "010000041F", true, {0x01000004, 0x1F}},
        ParseRow{"SevenCharactersAreInvalid", "0100004", false, {}},
        ParseRow{"EmptyIsInvalid", "", false, {}},
        ParseRow{"SevenCountedBeforeSkipping", "  1 2 3 ", true, {0x123}},
        ParseRow{"SixtyFourGroupsAreValid", Groups(64), true,
                 std::vector<std::uint32_t>(64, 0x01000001)},
        ParseRow{"SixtyFiveGroupsAreInvalid", Groups(65), false, {}}));

struct ValidRow {
  const char* name;
  std::vector<std::uint32_t> codes;
  bool valid;
};
PICROVA_PRINT_ROW_BY_NAME(ValidRow)

class ValidateArrangeCodesTest : public ::testing::TestWithParam<ValidRow> {};

TEST_P(ValidateArrangeCodesTest, Verdict)
{
  const ValidRow& row = GetParam();
  TArrangeCodeArray codes{};
  // Entries beyond the row's codes keep their initial value, and a row longer than the array is
  // cut.
  for (std::size_t i = 0; i < row.codes.size() && i < codes.size(); ++i)
    codes[i] = TArrangeCode::FromCode(row.codes[i]);
  EXPECT_EQ(ValidateArrangeCodes(codes), row.valid);
}

// A chain of arrangers of one slot each, every one holding the next.
std::vector<std::uint32_t> Chain(int length, bool closed)
{
  std::vector<std::uint32_t> codes;
  for (int i = 0; i < length; ++i) {
    // A subtree's count includes its own code, so it falls by one with each step down. A closed
    // chain of three is 0x03000101, 0x02000101, 0x01000001.
    const int below = length - i;
    const bool last = i == length - 1;
    // The last arranger of an open chain still announces one below it, which for 64 codes would be
    // the 65th.
    const std::uint32_t arrangers = (last && closed) ? 0 : 1;
    codes.push_back(std::uint32_t(below) << 24 | arrangers << 8 | 1);
  }
  return codes;
}

// A code's top byte must be one plus the counts of the arrangers directly below it. In TwoChildren
// that is 1 + 1 + 1 = 3, in GrandChild 1 + 2 = 3. NestedTwoLevels fails because its root says 3
// but has one arranger of count 1, which makes 2. The other refusals are a count of zero, order 8,
// two arrangers in a single slot, and counts or chains that lead past the 64 entries.
INSTANTIATE_TEST_SUITE_P(
    Arrays, ValidateArrangeCodesTest,
    ::testing::Values(
        ValidRow{"OneArranger", {0x01000004}, true},
        ValidRow{"NestedTwoLevels", {0x03000103, 0x01030002, 0x01000001}, false},
        ValidRow{"NestedSubtreeSizes", {0x02000103, 0x01030002}, true},
        ValidRow{"TwoChildren", {0x03000203, 0x01000002, 0x01010003}, true},
        ValidRow{"GrandChild", {0x03000102, 0x02000102, 0x01000002}, true},
        ValidRow{"AllZeroIsInvalid", {}, false},
        ValidRow{"RootCountTooLarge", {0x03000004}, false},
        ValidRow{"SiblingOfCountZero", {0x03000203, 0x00000002, 0x01000002}, false},
        ValidRow{"OrderEightIsUnknown", {0x01080004}, false},
        ValidRow{"MoreArrangersThanSlots", {0x02000201, 0x01000001}, false},
        ValidRow{"ChainWithinTheArray", Chain(64, true), true},
        ValidRow{"ChainPastTheArray", Chain(64, false), false},
        ValidRow{"CountPastTheArray", {0xFF0000FF}, false}));

}  // namespace
