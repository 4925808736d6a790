#pragma once
// The elements of a banded report: labels, word-wrapped memos, rows of
// labels (the header and footer lines), tables and the bands that hold
// them. Each measures itself on the report's current target and prints at
// a cursor that flows down the client area, asking the report for a new
// page where it does not fit. The table's column widths come from
// DistributeColumnWidths, plain code.
#include "core/controls/color.h"
#include "core/text/gen_utils.h"
#include "printing/label_legend.h"

#include <QFont>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TRptBasic;
class TRptReport;
class TTargetInfo;

enum TRptBorderType {
  rptbInsideHorizontal,
  rptbInsideVertical,
  rptbEdgeBottom,
  rptbEdgeLeft,
  rptbEdgeRight,
  rptbEdgeTop
};
// Pen widths of 0 (not drawn), 1, 3 and 5 three-hundredths of an inch.
enum TRptBorderWidth { rptbwNone, rptbwMin, rptbwMed, rptbwThick };
using TRptBorder = std::array<TRptBorderWidth, 6>;
inline constexpr TRptBorder kNoBorder{rptbwNone, rptbwNone, rptbwNone,
                                      rptbwNone, rptbwNone, rptbwNone};
int BorderWidth300(TRptBorderWidth width);

enum TWidthDistribution { wdMax, wdAverage, wdFixed };

// Replaces the drawing of one text: its position, the space above and
// below it in pixels, the text and its font.
using TRptOutEvent = std::function<void(TRptBasic* Sender, int L, int T, int ATopPix,
                                        int ABotPix, const QString& Text, const QFont& AFont)>;
// One line of a listing; false when there is no such line.
using TRptOnGetLine = std::function<bool(int Index, QString& Line, TColor& TextColor)>;

// Left, top, right and bottom, right and bottom exclusive.
struct TRptRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRptRect&) const = default;
};

// ---- the table's column widths

// The statistics of the columns from the widths of the header cells, the
// minimum widths and every row's cells (all measured with their cell side
// space); cellSpace is the header row's space on each side of a cell.
std::vector<TColStatistics> ColumnStatistics(const std::vector<int>& headerWidths,
                                             const std::vector<int>& minWidths,
                                             const std::vector<std::vector<int>>& rowWidths,
                                             int cellSpace);
// Final widths: with autoBreak or a table that fits the output width
// `width`, each column keeps its widest cell; otherwise narrow, even columns
// are fixed first and the others share the rest by their mean widths, adding
// up to `width` exactly. The ratios get each column's share (0 when fixed).
void DistributeColumnWidths(std::vector<TColStatistics>& columns, int width, bool autoBreak,
                            std::vector<float>& ratios);

// ---- elements

class TRptBasic {
public:
  explicit TRptBasic(const QFont* AFont);
  virtual ~TRptBasic();
  TRptBasic(const TRptBasic&) = delete;
  TRptBasic& operator=(const TRptBasic&) = delete;

  // On the report's current target; fixedWidth keeps Width and breaks the
  // text to it.
  virtual void Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth);
  // At the cursor, which moves down by what was printed.
  virtual void Print(TTargetInfo* ATarget, TRptRect& ACursor);
  virtual void RedirectOutput(const TRptOutEvent& AEvent);

  int Width() const { return FWidth; }
  void SetWidth(int AWidth) { FWidth = AWidth; }
  int Height() const { return FHeight; }
  bool Visible() const { return FVisible; }
  const QFont* Font() const { return FFont; }
  void SetFont(const QFont* AFont) { FFont = AFont; }
  TRptReport* Report() const { return FReport; }

  // The text at x, y (the top of its cell), or to the redirected output;
  // lists and tables write their cells' texts through each cell.
  void OutputText(TTargetInfo* ATarget, int AX, int ATop, int ATopPix, int ABotPix,
                  const QString& AText, const QFont& AFont);

protected:
  // A new page first when the element does not reach below the cursor's
  // bottom; an element taller than an empty client area stays on its page.
  void FitOrNewPage(TRptRect& ACursor, int AHeight);

  TRptOutEvent FOnOutput;
  const QFont* FFont;
  TRptReport* FReport = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = false;
};

class TRptBand : public TRptBasic {
public:
  using TRptBasic::TRptBasic;

  int Count() const { return static_cast<int>(FList.size()); }
  TRptBasic* Add(std::unique_ptr<TRptBasic> AElement);
  void Clear() { FList.clear(); }
  // 1-based; nullptr outside.
  TRptBasic* GetItem(int AIndex) const;
  int CountPages() const { return 0; }

  void Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth) override;
  void Print(TTargetInfo* ATarget, TRptRect& ACursor) override;
  void RedirectOutput(const TRptOutEvent& AEvent) override;

private:
  std::vector<std::unique_ptr<TRptBasic>> FList;
};

class TRptListLabel : public TRptBasic {
public:
  using TRptBasic::TRptBasic;

  QString Caption;
  TAlignment Alignment = taLeftJustify;
  // Space on each side, set by the row.
  int FHSpace = 0;

  void Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth) override;
  // The text's lines after the last measure (more than one when wrapped).
  int TextLines() const { return FTextLines; }

protected:
  int FTextLines = 0;
};

class TRptLabel : public TRptListLabel {
public:
  using TRptListLabel::TRptListLabel;

  // Space above and below in text lines.
  float LinesOnTop = 0;
  float LinesOnBot = 0;

  void Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth) override;
  void Print(TTargetInfo* ATarget, TRptRect& ACursor) override;

  int TopPix() const { return FTopPix; }
  int BotPix() const { return FBotPix; }

protected:
  int FTopPix = 0;
  int FBotPix = 0;
  int FTextHeight = 0;
};

class TRptMemo : public TRptLabel {
public:
  using TRptLabel::TRptLabel;

  void Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth) override;
  void Print(TTargetInfo* ATarget, TRptRect& ACursor) override;

  const QStringList& Lines() const { return FLines; }

private:
  QStringList FLines;
};

class TRptLabelList : public TRptBasic {
public:
  explicit TRptLabelList(const QFont* AFont, int ACount = 0);

  int Count() const { return static_cast<int>(FLabels.size()); }
  void SetCount(int ACount);
  TRptListLabel* Add();
  // 1-based; nullptr outside.
  TRptListLabel* GetLabel(int AIndex) const;

  float LinesOnTop = 0;
  float LinesOnBot = 0;
  // Space on each side of each cell, in text heights.
  float ColSpace = 0;
  bool FAutoBreak = true;
  TRptBorder FBorder = kNoBorder;
  TRptBorderWidth GetBorderWidth(TRptBorderType AType) const { return FBorder[AType]; }
  void SetBorderWidth(TRptBorderType AType, TRptBorderWidth AWidth) { FBorder[AType] = AWidth; }

  void Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth) override;
  // The labels across the full width, each at its alignment, and the edges.
  void Print(TTargetInfo* ATarget, TRptRect& ACursor) override;
  void RedirectOutput(const TRptOutEvent& AEvent) override;

  int TopPix() const { return FTopPix; }
  int BotPix() const { return FBotPix; }
  int CellSpace() const { return FCellSpace; }
  // The tallest visible label of the last measure.
  int MaxLabelHeight() const { return FMaxLabelHeight; }

private:
  std::vector<std::unique_ptr<TRptListLabel>> FLabels;
  int FTopPix = 0;
  int FBotPix = 0;
  int FCellSpace = 0;
  int FMaxLabelHeight = 0;
};

class TRptLCRLabel : public TRptLabelList {
public:
  explicit TRptLCRLabel(const QFont* AFont);

  TRptListLabel* Left() const { return GetLabel(1); }
  TRptListLabel* Center() const { return GetLabel(2); }
  TRptListLabel* Right() const { return GetLabel(3); }
};

class TRptTable : public TRptBasic {
public:
  TRptTable(const QFont* AFont, const QFont* AHeaderFont);

  TRptLabelList* Columns() const { return FColumns.get(); }
  TRptLabelList* ColWidths() const { return FColWidths.get(); }
  int LineCount() const { return static_cast<int>(FLines.size()); }
  void SetLineCount(int ACount);
  // A row with one cell per column, aligned as its column header.
  TRptLabelList* AddLine();
  // 1-based; nullptr outside.
  TRptLabelList* GetLines(int AIndex) const;
  void SetDims(int ALineCnt, int AColCnt);

  bool LeftHeader = false;
  bool AutoBreak = true;
  TWidthDistribution WidthDistribution = wdMax;
  float LineSpace = 0;
  float ColSpace = 0.1f;
  TRptBorder FBorder = kNoBorder;
  TRptBorderWidth GetBorderWidth(TRptBorderType AType) const { return FBorder[AType]; }
  void SetBorderWidth(TRptBorderType AType, TRptBorderWidth AWidth) { FBorder[AType] = AWidth; }

  const std::vector<TColStatistics>& ColumnStats() const { return FStats; }
  const std::vector<float>& Ratios() const { return FRatios; }

  void Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth) override;
  void Print(TTargetInfo* ATarget, TRptRect& ACursor) override;
  void RedirectOutput(const TRptOutEvent& AEvent) override;

private:
  // The columns of a part from its first one: the last one that still fits.
  int PartEnd(int AStart, int ALeft, int ARight) const;
  int CellLeftOf(int AColumn, int AStart, int ALeft) const;
  void PrintRow(TTargetInfo* ATarget, TRptLabelList& ARow, int AStart, int AEnd, int ALeft,
                int ATop, bool AHeader, bool AFirstOnPage);
  void PrintFrame(TTargetInfo* ATarget, int ALeft, int ATop, int ARight, int ABottom);
  int PartWidth(int AStart, int AEnd) const;

  std::unique_ptr<TRptLabelList> FColumns;
  std::unique_ptr<TRptLabelList> FColWidths;
  std::vector<std::unique_ptr<TRptLabelList>> FLines;
  std::vector<TColStatistics> FStats;
  std::vector<float> FRatios;
};

// An owning list of fonts.
class TFontList {
public:
  QFont* AddFont();
  int Count() const { return static_cast<int>(FFonts.size()); }

private:
  std::vector<std::unique_ptr<QFont>> FFonts;
};
