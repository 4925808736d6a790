/*
 * Turns pen and brush styles into their Qt counterparts and keeps a list of graph styles that
 * callers address from 1 while the storage counts from 0. Access past the end goes through Grow,
 * which appends default styles until the wanted entry exists. Copying works by value through
 * Assign, so a copied list has entries of its own.
 */
#include "core/controls/graph_styles.h"

#include <algorithm>
#include <memory>

// psInsideFrame is drawn as a plain solid line, and so is a value outside the enum.
Qt::PenStyle ToQtPenStyle(TPenStyle style)
{
  switch (style) {
  case TPenStyle::psDash:
    return Qt::DashLine;
  case TPenStyle::psDot:
    return Qt::DotLine;
  case TPenStyle::psDashDot:
    return Qt::DashDotLine;
  case TPenStyle::psDashDotDot:
    return Qt::DashDotDotLine;
  case TPenStyle::psClear:
    return Qt::NoPen;
  case TPenStyle::psSolid:
  case TPenStyle::psInsideFrame:
    break;
  }
  return Qt::SolidLine;
}

Qt::BrushStyle ToQtBrushStyle(TBrushStyle style)
{
  switch (style) {
  case TBrushStyle::bsClear:
    return Qt::NoBrush;
  case TBrushStyle::bsHorizontal:
    return Qt::HorPattern;
  case TBrushStyle::bsVertical:
    return Qt::VerPattern;
  case TBrushStyle::bsFDiagonal:
    return Qt::FDiagPattern;
  case TBrushStyle::bsBDiagonal:
    return Qt::BDiagPattern;
  case TBrushStyle::bsCross:
    return Qt::CrossPattern;
  case TBrushStyle::bsDiagCross:
    return Qt::DiagCrossPattern;
  case TBrushStyle::bsSolid:
    break;
  }
  return Qt::SolidPattern;
}

void TGraphStyle::Assign(const TGraphStyle* source)
{
  if (!source || source == this)
    return;
  *this = *source;
}

TGraphStyle* TGraphStyleList::AddGraphStyle()
{
  auto style = std::make_unique<TGraphStyle>();
  // The pointer is taken before the move, which leaves style empty.
  TGraphStyle* result = style.get();
  Add(std::move(style));
  return result;
}

void TGraphStyleList::Grow(int count)
{
  while (Count() < count)
    AddGraphStyle();
}

TGraphStyle* TGraphStyleList::GraphStyle(int index)
{
  if (index <= 0)
    return nullptr;
  Grow(index);
  // On an empty list, index 3 appends three styles and returns Items(2).
  return Items(index - 1);
}

void TGraphStyleList::SetGraphStyle(int index, const TGraphStyle* style)
{
  if (index <= 0)
    return;
  Grow(index);
  Items(index - 1)->Assign(style);
}

void TGraphStyleList::SetCount(int count)
{
  count = std::max(count, 0);
  while (Count() > count)
    Delete(Count() - 1);
  Grow(count);
}

void TGraphStyleList::CopyFrom(const TGraphStyleList& source)
{
  if (&source == this)
    return;
  SetCount(source.Count());
  for (int i = 0; i < source.Count(); ++i)
    Items(i)->Assign(source.Items(i));
}
