/*
 * Checks the legend's layout arithmetic apart from its widget. The parameterised test feeds
 * LayoutLegend fixed text metrics and compares the row count, the total size and the place of each
 * entry with the values in its table. The TLegendControl tests then cover access to entries by
 * index, copying, and the evaluation of entry texts against the object given with them.
 */
#include "printing/legend_control.h"

#include "printing/field_evaluator.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const TFixedTextMetrics kMetrics(10, 20, 16);

// One LayoutLegend call and its expected result. The lists texts and right run in parallel, and
// places follows that same order, not the order on the page. The margins top and bottom count in
// line heights: 0.5 each adds 10 + 10 pixels to a 20 pixel row, giving the height 40.
struct LegendRow {
  const char* name;
  QString header;
  QStringList texts;
  QList<bool> right;
  TMathSymbol math;
  float top;
  float bottom;
  int width;
  bool centred;
  bool rightAligned;
  int rows;
  std::vector<TLegendEntryPlace> places;
  QSize size;
};
PICROVA_PRINT_ROW_BY_NAME(LegendRow)

class LegendLayoutTest : public ::testing::TestWithParam<LegendRow> {};

// Two-character left entries in a 300 wide rectangle start at 15 and at 15 + 55 + 30 = 100, a
// right one at 300 - 15 - 55 = 230. At 150 wide the right entry would start at 80, closer than the
// gap to the first entry's end at 70, so it takes a new row.
TEST_P(LegendLayoutTest, RowsPlacesAndSize)
{
  const LegendRow& row = GetParam();
  const TLegendLayout layout =
      LayoutLegend(kMetrics, row.header, row.texts, row.right, row.math, row.top, row.bottom,
                   QRect(0, 0, row.width, 200), row.centred, row.rightAligned);
  EXPECT_EQ(layout.Rows, row.rows);
  EXPECT_EQ(layout.Size, row.size);
  // A fatal check, because the loop below indexes both lists by the expected count.
  ASSERT_EQ(layout.Places.size(), qsizetype(row.places.size()));
  for (std::size_t i = 0; i < row.places.size(); ++i) {
    EXPECT_EQ(layout.Places[qsizetype(i)].Row, row.places[i].Row) << "entry " << i;
    EXPECT_EQ(layout.Places[qsizetype(i)].X, row.places[i].X) << "entry " << i;
  }
}

// Measures at 10 x 20: symbol 30, symbol distance 5, left distance 15, the
// gap "000" 30; an entry of two characters needs 55.
INSTANTIATE_TEST_SUITE_P(
    Legends, LegendLayoutTest,
    ::testing::Values(
        LegendRow{"TwoLeftOneRightOnOneRow", "", {"aa", "cc", "bb"}, {false, true, false},
                  msNone, 0.5f, 0.5f, 300, false, false, 1,
                  {{0, 15}, {0, 230}, {0, 100}}, QSize(70, 40)},
        LegendRow{"NarrowStartsNewRows", "", {"aa", "cc", "bb"}, {false, true, false}, msNone,
                  0, 0, 150, false, false, 3, {{0, 15}, {1, 80}, {2, 15}}, QSize(70, 60)},
        LegendRow{"HeaderIsTheFirstRow", "Header text", {"aa"}, {false}, msNone, 0, 0, 300,
                  false, false, 2, {{1, 15}}, QSize(110, 40)},
        LegendRow{"MathSymbolWidensEveryEntry", "", {"aa", "bb"}, {false, false},
                  msGreaterEqual, 0, 0, 300, false, false, 1, {{0, 15}, {0, 110}}, QSize(80, 20)},
        LegendRow{"RightAlignedFlowsFromTheLeft", "", {"aa", "cc"}, {false, true}, msNone, 0, 0,
                  300, false, true, 1, {{0, 15}, {0, 100}}, QSize(70, 20)},
        LegendRow{"NoEntries", "", {}, {}, msNone, 1, 0, 300, false, false, 0, {},
                  QSize(50, 20)}));

// At 60 wide the two entries of 55 cannot share a row, so the block is 40 high and its top lies at
// 10 + 80 = 90.
TEST(LegendLayout, CentredVerticallyWhenAlignedAside)
{
  const TLegendLayout layout = LayoutLegend(kMetrics, "", {"aa", "bb"}, {false, false}, msNone,
                                            0, 0, QRect(0, 10, 60, 200), true, false);
  EXPECT_EQ(layout.Rows, 2);
  EXPECT_EQ(layout.Top, 10 + (200 - 40) / 2);
}

TEST(LegendControl, EntriesStylesAndExtents)
{
  TLegendControl legend;
  QSize size;
  EXPECT_FALSE(legend.GetAlignExtents(size)) << "no entries";
  legend.AddLeft("one");
  legend.AddRight("two");
  EXPECT_EQ(legend.Count(), 2);
  EXPECT_EQ(legend.GetLegend(2), "two");
  // Entries count from 1 to Count(); an index outside that range, here 3 or 0, yields an empty
  // text.
  EXPECT_EQ(legend.GetLegend(3), "");
  EXPECT_EQ(legend.GetLegend(0), "");
  EXPECT_TRUE(legend.Info(2).FIsRight);
  legend.SetLegend(1, "uno");
  EXPECT_EQ(legend.GetLegend(1), "uno");
  TGraphStyle style;
  style.DotStyle = dsCircle;
  legend.SetGraphStyle(2, &style);
  EXPECT_EQ(legend.GetGraphStyle(2)->DotStyle, dsCircle);
  EXPECT_EQ(legend.GetGraphStyle(1)->DotStyle, dsNone);

  TLegendControl copy;
  copy.Assign(&legend);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetLegend(1), "uno");
  EXPECT_TRUE(copy.Info(2).FIsRight);
  EXPECT_EQ(copy.GetGraphStyle(2)->DotStyle, dsCircle);
  legend.Clear();
  EXPECT_EQ(legend.Count(), 0);
}

TEST(LegendControl, EntryTextsAreEvaluatedWithTheirObject)
{
  // Declared before parent, so it is destroyed after parent has deleted the legend that was given
  // its address.
  TFieldEvaluator evaluator;
  void* seen = nullptr;
  evaluator.AddField("=[Series]", "series", [&](void* object, const QString&) {
    seen = object;
    return QStringLiteral("Temperature");
  });
  QWidget parent;
  auto* legend = new TLegendControl(&parent);
  legend->SetFieldEvaluator(&evaluator);
  int tag = 0;
  legend->AddLeft("=[Series]", &tag);
  parent.show();
  legend->resize(300, 40);
  legend->SetScreenTarget();
  QSize size;
  ASSERT_TRUE(legend->GetAlignExtents(size));
  EXPECT_EQ(seen, &tag);
  EXPECT_EQ(legend->Info(1).FGrIndex, 1);
}

}  // namespace
