#pragma once
// Paint tools and graph styles: how the lines and symbols of a drawn series
// look, with one colour set for each screen colour scheme.
#include "core/controls/color.h"
#include "core/text/gen_utils.h"
#include "core/controls/target_info.h"

#include <Qt>

#include <cstdint>

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

Qt::PenStyle ToQtPenStyle(TPenStyle style);
Qt::BrushStyle ToQtBrushStyle(TBrushStyle style);

// The colours of a paint tool for one colour scheme.
struct TPBColor {
  TColor ColFrame = color::clBlack;
  TColor ColFill = color::clBlack;
  TColor ColPen = color::clBlack;
  bool operator==(const TPBColor&) const = default;
};

struct TPaintTool {
  TPBColor Color[2];  // indexed by TBkgndColorType
  TPenStyle PenStyle = TPenStyle::psSolid;
  std::uint16_t PenWidth = 0;  // 1/300 inch
  bool PenBackground = false;  // the pen takes the work-space colour
  TBrushStyle BrushStyle = TBrushStyle::bsSolid;
  bool BrushBkgnd = false;  // the brush takes the work-space colour
  bool operator==(const TPaintTool&) const = default;
};

enum class TBarStyles {
  bsNone,
  bsLine,
  bsBars,
  bsStairs,
  bsStairsCumUp,
  bsStairsCumDown,
  bsMinMaxLines,
  bsMinMaxBars
};

enum TDotStyles {
  dsNone,
  dsSimple,
  dsSquare,
  dsVSquare,
  dsTriDown,
  dsTriUp,
  dsTriLeft,
  dsTriRight,
  dsCircle,
  dsCircleUp,
  dsCircleDown,
  dsCircleLeft,
  dsCircleRight
};

class TGraphStyle {
public:
  TPaintTool* Line() { return &FLine; }
  TPaintTool* Symbol() { return &FSymbol; }
  const TPaintTool* Line() const { return &FLine; }
  const TPaintTool* Symbol() const { return &FSymbol; }

  TBarStyles BarStyle = TBarStyles::bsLine;
  TDotStyles DotStyle = dsNone;
  int Sections = 0;
  float SecScale = 0;

  // Copies all of it; nothing without a source.
  void Assign(const TGraphStyle* source);

private:
  TPaintTool FLine;
  TPaintTool FSymbol;
};

// The graph styles of a drawing, addressed from 1; reading or writing an
// index past the end first grows the list with default styles.
class TGraphStyleList : public TXObjectList<TGraphStyle> {
public:
  TGraphStyleList() : TXObjectList<TGraphStyle>(true) {}

  TGraphStyle* AddGraphStyle();
  // None for index <= 0.
  TGraphStyle* GraphStyle(int index);
  // The entry at index takes a copy of the style.
  void SetGraphStyle(int index, const TGraphStyle* style);
  // Deletes from the end or appends default styles.
  void SetCount(int count);
  void CopyFrom(const TGraphStyleList& source);

private:
  void Grow(int count);
};
