#pragma once
// TDrawStyles paints the symbols (dots, squares, diamonds, triangles,
// circles and circles cut flat on one side) and the line styles of drawn
// series on a drawing target, and the small marks of a legend.
#include "core/controls/graph_styles.h"
#include "core/controls/target_info.h"

#include <QImage>
#include <QPoint>

// How DrawLine continues a line.
enum class TLineDrawStyle { ldNone, ldLineStart, ldLineTo, ldLineUpHoriz, ldLineHorizUp };

// The symbol size of new draw styles, in 1/120 inch.
int& DefaultSymbolSize();

class TDrawStyles {
public:
  TDrawStyles();

  TTargetInfo* TargetInfo() const { return FTargetInfo; }
  // Takes the target's canvas and derives the dot sizes from its resolution.
  void SetTargetInfo(TTargetInfo* targetInfo);

  const TGraphStyle& GraphStyle() const { return FGraphStyle; }
  void SetGraphStyle(const TGraphStyle& style) { FGraphStyle.Assign(&style); }
  TGraphStyle& EditGraphStyle() { return FGraphStyle; }
  int SymbolSize() const { return FSymbolSize; }
  void SetSymbolSize(int value);
  TLineDrawStyle LineStyle = TLineDrawStyle::ldLineTo;

  int DotSize() const { return FDotSize; }
  int SmallDotSize() const { return FSmallDotSize; }
  int CutSize() const { return FCutSize; }
  int ChordSpan() const { return FChordSpan; }

  // The symbol of the current dot style at the point, in the canvas's pen
  // and brush.
  void DrawDot(QPoint disp);
  void DotSimple(QPoint disp);
  void DotSquare(QPoint disp);
  void DotVSquare(QPoint disp);
  void DotTriDown(QPoint disp);
  void DotTriUp(QPoint disp);
  void DotTriLeft(QPoint disp);
  void DotTriRight(QPoint disp);
  void DotCircle(QPoint disp);
  void DotCircleUp(QPoint disp);
  void DotCircleDown(QPoint disp);
  void DotCircleLeft(QPoint disp);
  void DotCircleRight(QPoint disp);
  void DotPlus(QPoint disp);
  void DotCross(QPoint disp);
  void DotSimplePrint(QPoint disp);
  void DotSimpleLegend(QPoint disp);

  // Continues the line to the point in LineStyle.
  void DrawLine(QPoint disp);
  void DrawLegendDotMark(QPoint disp);
  // A horizontal line of the length centred on the point; with
  // showDistSymbol and a bar style, a small step profile of that style.
  void DrawLegendLineMark(QPoint disp, int lineLength, bool showDistSymbol, qreal textHeight);
  // The current symbol on black in a square image of 2 x dot size + pen
  // width, and in black on white as its mask when one is asked for; offset
  // is the symbol's centre.
  void BuildSymbolMask(QImage& symbol, QImage* mask, QPoint& offset);

private:
  QPainter* Painter() const;
  int PenWidth() const;
  void CutCircle(QPoint disp, Qt::Edge flat);

  TTargetInfo* FTargetInfo = nullptr;
  QPainter* FOverride = nullptr;  // while building a symbol image
  TGraphStyle FGraphStyle;
  int FSymbolSize;
  int FDotSize = 1;
  int FSmallDotSize = 1;
  int FCutSize = 1;
  int FChordSpan = 2;
  QPoint FOldDisp;
};
