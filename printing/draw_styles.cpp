/*
 * Draws the point symbols and connecting lines of a series, and their small marks in a legend, on
 * whichever painter is current. SetTargetInfo has to come first: it supplies the canvas and turns
 * the symbol size into pixels for its resolution; without a painter nothing is drawn. DrawDot and
 * DrawLine follow the current styles, and DrawLine also remembers the last point, so points must
 * arrive in series order. BuildSymbolMask sends the same symbol code into an image by setting an
 * override painter for a moment.
 */
#include "printing/draw_styles.h"

#include "core/controls/control_helpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

int& DefaultSymbolSize()
{
  // The reference lets a caller change the default; it is read in the constructor, so existing
  // objects keep their size.
  static int size = 3;
  return size;
}

TDrawStyles::TDrawStyles() : FSymbolSize(DefaultSymbolSize()) {}

void TDrawStyles::SetSymbolSize(int value)
{
  FSymbolSize = std::max(0, value);
  SetTargetInfo(FTargetInfo);
}

void TDrawStyles::SetTargetInfo(TTargetInfo* targetInfo)
{
  FTargetInfo = targetInfo;
  const int ppi = targetInfo ? targetInfo->PixelsPerInch : 96;
  // Symbol size 3 gives 3 / 120 * 96 = 2.4, so 2 pixels at 96 ppi, and 15 at 600 ppi; the lower
  // bound of 1 keeps tiny symbols visible. The small dot is then 1 or 7.
  FDotSize = std::max(1, int(std::nearbyint(double(FSymbolSize) / 120.0 * ppi)));
  FSmallDotSize = std::max(1, FDotSize / 2);
  // The pen width is read from the canvas now, so a pen changed later has no effect on the cut
  // until the sizes are derived again.
  FCutSize = std::max(1, 2 * PenWidth());
  FChordSpan = 2 * FDotSize;
}

QPainter* TDrawStyles::Painter() const
{
  if (FOverride)
    return FOverride;
  if (!FTargetInfo || !FTargetInfo->Canvas || !FTargetInfo->Canvas->HandleAllocated())
    return nullptr;
  return FTargetInfo->Canvas->Painter();
}

int TDrawStyles::PenWidth() const
{
  QPainter* painter = Painter();
  // A cosmetic pen reports width 0 but draws one pixel, so it counts as 1.
  return painter ? std::max(1, painter->pen().width()) : 1;
}

void TDrawStyles::DrawDot(QPoint disp)
{
  switch (FGraphStyle.DotStyle) {
  case dsNone:
    break;
  case dsSimple:
    DotSimple(disp);
    break;
  case dsSquare:
    DotSquare(disp);
    break;
  case dsVSquare:
    DotVSquare(disp);
    break;
  case dsTriDown:
    DotTriDown(disp);
    break;
  case dsTriUp:
    DotTriUp(disp);
    break;
  case dsTriLeft:
    DotTriLeft(disp);
    break;
  case dsTriRight:
    DotTriRight(disp);
    break;
  case dsCircle:
    DotCircle(disp);
    break;
  case dsCircleUp:
    DotCircleUp(disp);
    break;
  case dsCircleDown:
    DotCircleDown(disp);
    break;
  case dsCircleLeft:
    DotCircleLeft(disp);
    break;
  case dsCircleRight:
    DotCircleRight(disp);
    break;
  }
}

void TDrawStyles::DotSimple(QPoint disp)
{
  QPainter* p = Painter();
  if (!p)
    return;
  const TBkgndColorType kind = FTargetInfo ? FTargetInfo->BkgndColor : bcWhite;
  // This dot style sets its own pen, in the symbol's colour for the current background; saving and
  // restoring leaves the caller's pen untouched.
  p->save();
  p->setPen(QPen(color::ToQColor(FGraphStyle.Symbol()->Color[kind].ColPen), 0));
  p->drawPoint(disp);
  p->restore();
}

// The shapes span the dot size on each side of the point; a one-pixel
// outline of a rectangle d wide covers d + 1 pixels, so the shape reaches
// one pixel further right and down than left and up.
void TDrawStyles::DotSquare(QPoint d)
{
  if (QPainter* p = Painter())
    p->drawRect(QRect(d.x() - FDotSize, d.y() - FDotSize, 2 * FDotSize, 2 * FDotSize));
}

void TDrawStyles::DotVSquare(QPoint d)
{
  if (QPainter* p = Painter()) {
    const int s = FDotSize;
    p->drawPolygon(QPolygon({QPoint(d.x(), d.y() - s), QPoint(d.x() + s, d.y()),
                             QPoint(d.x(), d.y() + s), QPoint(d.x() - s, d.y())}));
  }
}

void TDrawStyles::DotTriDown(QPoint d)
{
  if (QPainter* p = Painter()) {
    const int s = FDotSize;
    p->drawPolygon(QPolygon({QPoint(d.x() - s, d.y() - s), QPoint(d.x() + s, d.y() - s),
                             QPoint(d.x(), d.y() + s)}));
  }
}

void TDrawStyles::DotTriUp(QPoint d)
{
  if (QPainter* p = Painter()) {
    const int s = FDotSize;
    p->drawPolygon(QPolygon({QPoint(d.x() - s, d.y() + s), QPoint(d.x() + s, d.y() + s),
                             QPoint(d.x(), d.y() - s)}));
  }
}

void TDrawStyles::DotTriLeft(QPoint d)
{
  if (QPainter* p = Painter()) {
    const int s = FDotSize;
    p->drawPolygon(QPolygon({QPoint(d.x() + s, d.y() - s), QPoint(d.x() + s, d.y() + s),
                             QPoint(d.x() - s, d.y())}));
  }
}

void TDrawStyles::DotTriRight(QPoint d)
{
  if (QPainter* p = Painter()) {
    const int s = FDotSize;
    p->drawPolygon(QPolygon({QPoint(d.x() - s, d.y() - s), QPoint(d.x() - s, d.y() + s),
                             QPoint(d.x() + s, d.y())}));
  }
}

void TDrawStyles::DotCircle(QPoint d)
{
  if (QPainter* p = Painter())
    p->drawEllipse(QRect(d.x() - FDotSize, d.y() - FDotSize, 2 * FDotSize, 2 * FDotSize));
}

void TDrawStyles::CutCircle(QPoint d, Qt::Edge flat)
{
  QPainter* p = Painter();
  if (!p)
    return;
  const int s = FDotSize;
  const QRectF circle(d.x() - s, d.y() - s, 2 * s, 2 * s);
  // The chord lies the cut size beyond the centre, on the flat side.
  QRectF keep = circle.adjusted(-1, -1, 1, 1);
  // The kept rectangle is one unit larger than the circle, so just the flat side cuts. At (10, 10)
  // with dot size 3 and cut size 2 the circle spans 7 to 13, and a flat bottom cuts it at y = 11.
  switch (flat) {
  case Qt::BottomEdge:
    keep.setBottom(d.y() + FCutSize / 2.0);
    break;
  case Qt::TopEdge:
    keep.setTop(d.y() - FCutSize / 2.0);
    break;
  case Qt::RightEdge:
    keep.setRight(d.x() + FCutSize / 2.0);
    break;
  case Qt::LeftEdge:
    keep.setLeft(d.x() - FCutSize / 2.0);
    break;
  }
  QPainterPath round;
  round.addEllipse(circle);
  QPainterPath cut;
  cut.addRect(keep);
  p->drawPath(round.intersected(cut));
}

void TDrawStyles::DotCircleUp(QPoint d)
{
  // The name gives the round side: a circle pointing up is flat at the bottom.
  CutCircle(d, Qt::BottomEdge);
}

void TDrawStyles::DotCircleDown(QPoint d)
{
  CutCircle(d, Qt::TopEdge);
}

void TDrawStyles::DotCircleLeft(QPoint d)
{
  CutCircle(d, Qt::RightEdge);
}

void TDrawStyles::DotCircleRight(QPoint d)
{
  CutCircle(d, Qt::LeftEdge);
}

void TDrawStyles::DotPlus(QPoint d)
{
  if (QPainter* p = Painter()) {
    p->drawLine(d.x() - FDotSize, d.y(), d.x() + FDotSize, d.y());
    p->drawLine(d.x(), d.y() - FDotSize, d.x(), d.y() + FDotSize);
  }
}

void TDrawStyles::DotCross(QPoint d)
{
  if (QPainter* p = Painter()) {
    p->drawLine(d.x() - FDotSize, d.y() - FDotSize, d.x() + FDotSize, d.y() + FDotSize);
    p->drawLine(d.x() - FDotSize, d.y() + FDotSize, d.x() + FDotSize, d.y() - FDotSize);
  }
}

void TDrawStyles::DotSimplePrint(QPoint d)
{
  if (QPainter* p = Painter()) {
    const int s = FSmallDotSize;
    p->drawEllipse(QRect(d.x() - s, d.y() - s, 2 * s, 2 * s));
  }
}

void TDrawStyles::DotSimpleLegend(QPoint d)
{
  if (QPainter* p = Painter()) {
    // The added 1 keeps the radius from falling to zero: dot size 1 gives 1, 2 gives 2 and 15
    // gives 8.
    const int s = FDotSize / 2 + 1;
    p->drawEllipse(QRect(d.x() - s, d.y() - s, 2 * s, 2 * s));
  }
}

void TDrawStyles::DrawLine(QPoint disp)
{
  QPainter* p = Painter();
  // From (0, 0) to (5, 8), ldLineUpHoriz passes through (0, 8) and ldLineHorizUp through (5, 0).
  // ldLineStart draws nothing but records the point; ldNone leaves the remembered point alone, so
  // a later line resumes from the point before the gap.
  switch (LineStyle) {
  case TLineDrawStyle::ldLineStart:
    break;
  case TLineDrawStyle::ldLineTo:
    if (p)
      p->drawLine(FOldDisp, disp);
    break;
  case TLineDrawStyle::ldLineUpHoriz:
    if (p) {
      p->drawLine(FOldDisp, QPoint(FOldDisp.x(), disp.y()));
      p->drawLine(QPoint(FOldDisp.x(), disp.y()), disp);
    }
    break;
  case TLineDrawStyle::ldLineHorizUp:
    if (p) {
      p->drawLine(FOldDisp, QPoint(disp.x(), FOldDisp.y()));
      p->drawLine(QPoint(disp.x(), FOldDisp.y()), disp);
    }
    break;
  case TLineDrawStyle::ldNone:
    return;
  }
  FOldDisp = disp;
}

void TDrawStyles::DrawLegendDotMark(QPoint disp)
{
  // DrawDot would give a single point for dsSimple, so the legend uses a small circle instead.
  if (FGraphStyle.DotStyle == dsSimple)
    DotSimpleLegend(disp);
  else
    DrawDot(disp);
}

void TDrawStyles::DrawLegendLineMark(QPoint disp, int lineLength, bool showDistSymbol,
                                     qreal textHeight)
{
  QPainter* p = Painter();
  if (!p)
    return;
  const int left = disp.x() - lineLength / 2;
  const TBarStyles bar = FGraphStyle.BarStyle;
  const double* heights = nullptr;
  static const double kBars[] = {0.5, 1.0, 0.7, 0.3};
  static const double kCumUp[] = {0.5, 0.7, 0.9, 1.0};
  static const double kCumDown[] = {1.0, 0.9, 0.7, 0.5};
  static const double kLine[] = {0.5, 1.0, 0.0, 0.7};
  if (showDistSymbol) {
    switch (bar) {
    case TBarStyles::bsLine:
      heights = kLine;
      break;
    case TBarStyles::bsBars:
    case TBarStyles::bsStairs:
      heights = kBars;
      break;
    case TBarStyles::bsStairsCumUp:
      heights = kCumUp;
      break;
    case TBarStyles::bsStairsCumDown:
      heights = kCumDown;
      break;
    default:
      break;
    }
  }
  if (!heights) {
    p->drawLine(left, disp.y(), left + lineLength, disp.y());
    return;
  }
  // Four steps of a quarter of the line each, standing on a base line half
  // the profile's height below the point.
  const double full = textHeight * 2.0 / 3.0;
  // A text height of 12 gives a profile 8 high: the base lies 4 below the point and a step of
  // height 1.0 reaches 4 above it.
  const int base = int(std::nearbyint(disp.y() + full / 2));
  QPolygon profile;
  profile << QPoint(left, base);
  for (int i = 0; i < 4; ++i) {
    // Multiplying before dividing makes neighbouring steps meet and the last one end exactly at
    // the line's end: a length of 10 splits at 0, 2, 5, 7 and 10.
    const int x0 = left + lineLength * i / 4;
    const int x1 = left + lineLength * (i + 1) / 4;
    const int y = int(std::nearbyint(base - full * heights[i]));
    profile << QPoint(x0, y) << QPoint(x1, y);
  }
  profile << QPoint(left + lineLength, base);
  // Bars are closed along the base and filled with the brush; the other profiles stay an open
  // outline.
  if (bar == TBarStyles::bsBars)
    p->drawPolygon(profile);
  else
    p->drawPolyline(profile);
}

void TDrawStyles::BuildSymbolMask(QImage& symbol, QImage* mask, QPoint& offset)
{
  // Dot size 2 with a one-pixel pen gives a 5 x 5 image centred on (2, 2).
  const int side = 2 * FDotSize + PenWidth();
  offset = QPoint(side / 2, side / 2);
  const TBkgndColorType kind = FTargetInfo ? FTargetInfo->BkgndColor : bcWhite;
  const TPBColor& colors = FGraphStyle.Symbol()->Color[kind];
  auto draw = [&](QImage& image, QColor background, QColor pen, QColor fill) {
    image = QImage(side, side, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setPen(QPen(pen, 0));
    painter.setBrush(fill);
    // DrawDot has to paint into the image, and the override must be cleared before this local
    // painter goes out of scope, or later drawing would use a dead pointer.
    FOverride = &painter;
    DrawDot(offset);
    FOverride = nullptr;
  };
  draw(symbol, Qt::black, color::ToQColor(colors.ColFrame), color::ToQColor(colors.ColFill));
  if (mask)
    draw(*mask, Qt::white, Qt::black, Qt::black);
}
