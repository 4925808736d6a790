/*
 * Checks a graph style's defaults and copying, the list that owns such styles, and the mapping of
 * pen and brush styles to Qt. The list tests centre on its one-based access, which creates missing
 * entries on reading as well as writing. Two helpers supply a recognisable style and compare
 * styles by value, since comparing pointers would only tell whether two objects are the same.
 */
#include "core/controls/graph_styles.h"

#include <gtest/gtest.h>

namespace {

// Gives each value that SameStyle compares a setting of its own, so that a field forgotten in a
// copy shows up as a difference from a default style.
TGraphStyle Distinct()
{
  TGraphStyle style;
  style.Line()->Color[bcWhite].ColPen = color::RGB(1, 2, 3);
  style.Line()->PenWidth = 7;
  style.Symbol()->BrushStyle = TBrushStyle::bsCross;
  style.BarStyle = TBarStyles::bsStairsCumUp;
  style.DotStyle = dsCircleLeft;
  style.Sections = 4;
  style.SecScale = 2.5f;
  return style;
}

// Line() and Symbol() return pointers, so they are dereferenced to compare the contents; two
// separate styles would otherwise never be equal.
bool SameStyle(const TGraphStyle& a, const TGraphStyle& b)
{
  return *a.Line() == *b.Line() && *a.Symbol() == *b.Symbol() && a.BarStyle == b.BarStyle &&
         a.DotStyle == b.DotStyle && a.Sections == b.Sections && a.SecScale == b.SecScale;
}

TEST(GraphStyle, DefaultsAndAssign)
{
  TGraphStyle style;
  EXPECT_EQ(style.BarStyle, TBarStyles::bsLine);
  EXPECT_EQ(style.DotStyle, dsNone);
  EXPECT_EQ(style.Sections, 0);
  EXPECT_EQ(style.SecScale, 0);
  EXPECT_EQ(*style.Line(), TPaintTool());
  EXPECT_NE(style.Line(), style.Symbol());

  const TGraphStyle source = Distinct();
  style.Assign(&source);
  EXPECT_TRUE(SameStyle(style, source));
  EXPECT_NE(style.Line(), source.Line()) << "the records stay inside each object";
  style.Assign(nullptr);
  EXPECT_TRUE(SameStyle(style, source)) << "no source: nothing copied";
}

TEST(GraphStyleList, ReadingOutsideGrowsFromOne)
{
  TGraphStyleList list;
  // Zero and negative indexes give null and leave the list empty; only an index from 1 upwards can
  // grow it.
  EXPECT_EQ(list.GraphStyle(0), nullptr);
  EXPECT_EQ(list.GraphStyle(-3), nullptr);
  EXPECT_EQ(list.Count(), 0);
  TGraphStyle* third = list.GraphStyle(3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GraphStyle(3), third);
  EXPECT_EQ(list.Items(2), third) << "index 3 is the third entry";
  EXPECT_EQ(list.Count(), 3);
}

TEST(GraphStyleList, WritingIndexThreeOnAnEmptyListChangesOnlyTheThird)
{
  TGraphStyleList list;
  const TGraphStyle source = Distinct();
  list.SetGraphStyle(3, &source);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_TRUE(SameStyle(*list.GraphStyle(1), TGraphStyle()));
  EXPECT_TRUE(SameStyle(*list.GraphStyle(2), TGraphStyle()));
  EXPECT_TRUE(SameStyle(*list.GraphStyle(3), source));
  EXPECT_NE(list.GraphStyle(3), &source) << "a copy";
  // Index 0 lies below the first entry, so the write is dropped and the count stays at 3.
  list.SetGraphStyle(0, &source);
  EXPECT_EQ(list.Count(), 3);
}

TEST(GraphStyleList, SetCountAndCopyFrom)
{
  TGraphStyleList list;
  TGraphStyle* added = list.AddGraphStyle();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GraphStyle(1), added);
  list.SetCount(4);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GraphStyle(1), added) << "grown at the end";
  // Shrinking drops entries from the end, so the pointer to the first one remains valid.
  list.SetCount(2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GraphStyle(1), added);
  list.SetCount(-1);
  EXPECT_EQ(list.Count(), 0);

  TGraphStyleList source;
  const TGraphStyle distinct = Distinct();
  source.SetGraphStyle(2, &distinct);
  TGraphStyleList target;
  // The target starts longer than the source to show that copying replaces the old entries: 5
  // become 2.
  target.SetCount(5);
  target.CopyFrom(source);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_TRUE(SameStyle(*target.GraphStyle(1), TGraphStyle()));
  EXPECT_TRUE(SameStyle(*target.GraphStyle(2), distinct));
  source.GraphStyle(2)->Sections = 99;
  EXPECT_EQ(target.GraphStyle(2)->Sections, 4) << "copies, not shared";
  // Copying a list onto itself must not empty it before reading from it.
  target.CopyFrom(target);
  EXPECT_EQ(target.Count(), 2);
}

TEST(PaintToolStyles, MapToQt)
{
  EXPECT_EQ(ToQtPenStyle(TPenStyle::psSolid), Qt::SolidLine);
  EXPECT_EQ(ToQtPenStyle(TPenStyle::psDashDotDot), Qt::DashDotDotLine);
  EXPECT_EQ(ToQtPenStyle(TPenStyle::psClear), Qt::NoPen);
  // Qt has no pen style of this kind, so it becomes a plain solid line.
  EXPECT_EQ(ToQtPenStyle(TPenStyle::psInsideFrame), Qt::SolidLine);
  EXPECT_EQ(ToQtBrushStyle(TBrushStyle::bsSolid), Qt::SolidPattern);
  EXPECT_EQ(ToQtBrushStyle(TBrushStyle::bsClear), Qt::NoBrush);
  EXPECT_EQ(ToQtBrushStyle(TBrushStyle::bsDiagCross), Qt::DiagCrossPattern);
}

}  // namespace
