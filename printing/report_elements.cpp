/*
 * Measures the elements of a report and prints them down the page. Measure has to run before
 * Print: it stores the report and works out visibility, heights, widths and spacing from the font
 * metrics on the target, and Print relies on these. Printing hands one cursor from element to
 * element; each moves its top down by what it used and asks the report for a new page when the
 * room runs out. Texts end in TRptBasic::OutputText, which passes them to a redirect event or has
 * the report draw them. Tables also turn the measured cell widths into column widths, and split
 * into parts or wrap their cells when the page is too narrow.
 */
#include "printing/report_elements.h"

#include "core/controls/draw_helpers.h"
#include "core/controls/target_info.h"
#include "printing/report.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

int Nearest(double value)
{
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(value));
}

QStringList SplitCaptionLines(const QString& text)
{
  // The pair \r\n comes first in the pattern so that it counts as one break, not two. A text
  // without breaks, even an empty one, gives one line.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  return text.split(breaks);
}

// The height rounded to whole text heights.
int RoundToLines(double height, double lineHeight)
{
  // Without a line height there is nothing to divide by, so the height is just rounded.
  if (lineHeight <= 0)
    return Nearest(height);
  // Rounding comes after the multiplication, so fractions of a line height add up: 3 lines of 12.4
  // give 37, not 3 times 12.
  return Nearest(Nearest(height / lineHeight) * lineHeight);
}

TDrawTextFlags AlignmentFlags(TAlignment alignment)
{
  switch (alignment) {
  case taRightJustify: return dtRight;
  case taCenter: return dtCenter;
  case taLeftJustify: break;
  }
  return dtLeft;
}

// Where a one-line text of width tw starts between left and right.
int AlignedX(TAlignment alignment, int left, int right, int tw)
{
  switch (alignment) {
  case taRightJustify: return right - tw;
  // With left 100, right 300 and a text 50 wide, centring starts at 175 and right alignment at
  // 250. A text wider than the room starts left of the left edge in both cases.
  case taCenter: return left + (right - left - tw) / 2;
  case taLeftJustify: break;
  }
  return left;
}

int TextWidthOf(const TTextMetrics& metrics, const QString& text)
{
  // Rounded up, so that a column as wide as the result still holds the text; rounding down could
  // make it wrap for a fraction of a pixel.
  return static_cast<int>(std::ceil(metrics.TextWidth(text)));
}

}  // namespace

// The result is in 1/300 inch, the unit TRptReport::DrawLine takes; no border gives 0.
int BorderWidth300(TRptBorderWidth width)
{
  switch (width) {
  case rptbwMin: return 1;
  case rptbwMed: return 3;
  case rptbwThick: return 5;
  case rptbwNone: break;
  }
  return 0;
}

// ---- column widths

std::vector<TColStatistics> ColumnStatistics(const std::vector<int>& headerWidths,
                                             const std::vector<int>& minWidths,
                                             const std::vector<std::vector<int>>& rowWidths,
                                             int cellSpace)
{
  // The header decides the number of columns. For example, a header of 40 with cells of 60 and 80
  // and a cell space of 5 gives a mean of 60, so Avg is 70, Max and Final are 90, and Std is about
  // 16.3.
  const std::size_t count = headerWidths.size();
  std::vector<TColStatistics> columns(count);
  // Avg and Std hold the running sum and sum of squares until the end.
  for (std::size_t c = 0; c < count; ++c) {
    TColStatistics& col = columns[c];
    const int w = headerWidths[c];
    col.Min = w;
    col.Max = w;
    col.Avg = w;
    col.Std = double(w) * w;
    // An empty header is not counted, so it does not pull the mean down.
    col.Counter = w != 0 ? 1 : 0;
    // A minimum width raises only Max; the mean and the deviation still describe the real texts.
    if (c < minWidths.size() && minWidths[c] > col.Max)
      col.Max = minWidths[c];
  }
  for (const std::vector<int>& row : rowWidths) {
    // Cells beyond the header's columns are ignored, and a shorter row simply adds nothing to the
    // remaining columns.
    const std::size_t cells = std::min(row.size(), count);
    for (std::size_t c = 0; c < cells; ++c) {
      const int w = row[c];
      // Empty cells say nothing about the width a column needs, so they stay out of all the
      // figures.
      if (w <= 0)
        continue;
      TColStatistics& col = columns[c];
      col.Min = std::min(col.Min, w);
      col.Max = std::max(col.Max, w);
      col.Avg += w;
      col.Std += double(w) * w;
      ++col.Counter;
    }
  }
  for (TColStatistics& col : columns) {
    // A column without any text gets no cell space; its Final is the minimum width, or 0 if there
    // is none.
    if (col.Counter < 1) {
      col.Avg = 0;
      col.Std = 0;
    } else {
      col.Max += 2 * cellSpace;
      col.Min += 2 * cellSpace;
      const double mean = col.Avg / col.Counter;
      // The variance is the mean of the squares less the square of the mean. When all widths are
      // equal, rounding can make it slightly negative, and fabs keeps the root valid. The cell
      // space is a constant and would not change the deviation.
      col.Std = std::sqrt(std::fabs(col.Std / col.Counter - mean * mean));
      col.Avg = mean + 2 * cellSpace;
    }
    col.Final = col.Max;
    col.Handled = false;
    col.Fixed = false;
  }
  return columns;
}

// Narrows the columns to the given width when their full widths do not fit. Columns of even width
// are fixed first, and the others share the rest in proportion to their averages. Take maxima of
// 40, 200 and 300, averages of 30, 100 and 170 and a width of 300: if the first column varies
// least it is fixed at 40, and the remaining 260 split into 96 and 164.
void DistributeColumnWidths(std::vector<TColStatistics>& columns, int width, bool autoBreak,
                            std::vector<float>& ratios)
{
  const std::size_t count = columns.size();
  if (!autoBreak)
    ratios.assign(count, 0.0f);
  long long total = 0;
  for (const TColStatistics& col : columns)
    total += col.Final;
  // With autoBreak the table is split into parts instead, so each column keeps its full width and
  // the ratios stay as they were. Columns that fit keep their full widths too.
  if (autoBreak || total <= width)
    return;

  const auto fixedSum = [&] {
    long long sum = 0;
    for (const TColStatistics& col : columns)
      if (col.Fixed)
        sum += col.Final;
    return sum;
  };
  // Each pass marks one column as handled, so the loop ends after at most as many passes as there
  // are columns.
  for (;;) {
    int candidate = -1;
    int unfixed = 0;
    for (std::size_t c = 0; c < count; ++c) {
      if (columns[c].Fixed)
        continue;
      ++unfixed;
      // The smallest deviation goes first, because a width near the average then suits nearly all
      // cells of the column. On a tie the leftmost column wins.
      if (!columns[c].Handled && (candidate < 0 || columns[c].Std < columns[candidate].Std))
        candidate = static_cast<int>(c);
    }
    // At least two columns stay unfixed, so that there is something left to share out the
    // remaining width.
    if (candidate < 0 || unfixed < 3)
      break;
    TColStatistics& col = columns[candidate];
    col.Handled = true;
    const double available = double(width - fixedSum());
    // The even share of the room not yet fixed. A column is fixed only at or below this share, so
    // the room left for the others cannot drop below zero.
    const int share = Nearest(available / unfixed);
    int p = col.Max;
    // The full width is tried first, then 1.25 times the average, then 1.05 times; the first one
    // within the share is taken. The cap at Max keeps a column from growing past its widest text.
    if (share < p)
      p = std::min(Nearest(1.25 * col.Avg), col.Max);
    if (share < p)
      p = std::min(Nearest(1.05 * col.Avg), col.Max);
    // Even the tightest try is too wide: the column stays unfixed and takes its part by ratio
    // below.
    if (share < p)
      continue;
    col.Final = p;
    col.Fixed = true;
  }

  double sum = 0;
  for (std::size_t c = 0; c < count; ++c) {
    ratios[c] = columns[c].Fixed ? 0.0f : static_cast<float>(columns[c].Avg);
    sum += ratios[c];
  }
  // If the columns left have no average width, their ratios stay 0 and they get no width; this
  // also avoids a division by zero.
  if (std::fabs(sum) > 0.0001)
    for (float& ratio : ratios)
      ratio = static_cast<float>(ratio / sum);

  // A running sum keeps the rounded shares adding up to the room exactly.
  const double available = double(width - fixedSum());
  double r = 0;
  long long p = 0;
  for (std::size_t c = 0; c < count; ++c) {
    if (columns[c].Fixed)
      continue;
    r += ratios[c];
    columns[c].Final = Nearest(available * r - double(p));
    p += columns[c].Final;
  }
}

// ---- TRptBasic

TRptBasic::TRptBasic(const QFont* AFont) : FFont(AFont) {}

TRptBasic::~TRptBasic() = default;

// Stores the report, which FitOrNewPage and OutputText need later; an override that does not call
// this one has to store it itself.
void TRptBasic::Measure(TRptReport* AReport, TTargetInfo*, bool)
{
  FReport = AReport;
}

void TRptBasic::Print(TTargetInfo*, TRptRect&) {}

void TRptBasic::RedirectOutput(const TRptOutEvent& AEvent)
{
  FOnOutput = AEvent;
}

void TRptBasic::FitOrNewPage(TRptRect& ACursor, int AHeight)
{
  // An element that ends exactly at the bottom still fits. Inside a page band no break is made,
  // whatever the height.
  if (!FReport || FReport->InPageBand() || ACursor.Top + AHeight <= ACursor.Bottom)
    return;
  // On an empty page there is no better place: the element is clipped
  // there rather than pushing page after page.
  if (FReport->AtPageTop(ACursor))
    return;
  FReport->NewPage(ACursor);
}

void TRptBasic::OutputText(TTargetInfo* ATarget, int AX, int ATop, int ATopPix, int ABotPix,
                           const QString& AText, const QFont& AFont)
{
  // On pages outside the range and in the counting pass nothing goes out, not even to the event.
  // The callers still move their cursor, so the page breaks fall in the same places.
  if (!FReport || !FReport->CanOutput())
    return;
  // The event replaces the drawing. It gets the top and the spacing separately, while the drawing
  // adds them up.
  if (FOnOutput) {
    FOnOutput(this, AX, ATop, ATopPix, ABotPix, AText, AFont);
    return;
  }
  if (ATarget)
    FReport->DrawTextAt(*ATarget, AX, ATop + ATopPix, AText, AFont);
}

// ---- TRptBand

TRptBasic* TRptBand::Add(std::unique_ptr<TRptBasic> AElement)
{
  // The band owns the element. The returned pointer stays valid as the list grows, because only
  // the owning pointers move.
  FList.push_back(std::move(AElement));
  return FList.back().get();
}

TRptBasic* TRptBand::GetItem(int AIndex) const
{
  // Elements count from 1; an index outside the list gives nullptr.
  if (AIndex < 1 || AIndex > Count())
    return nullptr;
  return FList[static_cast<std::size_t>(AIndex - 1)].get();
}

// The height is the sum of the visible elements, which are stacked. The band is visible as soon as
// one of them is, so an empty band has height 0 and stays hidden.
void TRptBand::Measure(TRptReport* AReport, TTargetInfo* ATarget, bool)
{
  FReport = AReport;
  FHeight = 0;
  FVisible = false;
  for (const auto& element : FList) {
    element->Measure(AReport, ATarget, false);
    if (element->Visible()) {
      FHeight += element->Height();
      FVisible = true;
    }
  }
}

void TRptBand::Print(TTargetInfo* ATarget, TRptRect& ACursor)
{
  // The elements share the cursor, so each starts where the one before it left off, on a later
  // page if that one broke the page.
  for (const auto& element : FList)
    if (element->Visible())
      element->Print(ATarget, ACursor);
}

void TRptBand::RedirectOutput(const TRptOutEvent& AEvent)
{
  TRptBasic::RedirectOutput(AEvent);
  for (const auto& element : FList)
    element->RedirectOutput(AEvent);
}

// ---- TRptListLabel

void TRptListLabel::Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth)
{
  FReport = AReport;
  if (Caption.isEmpty() || !FFont || !ATarget) {
    FVisible = false;
    FHeight = 0;
    FTextLines = 0;
    // With a fixed width the cell keeps its width though it is empty, so it still counts in the
    // width of its row.
    if (!AFixedWidth)
      FWidth = 0;
    return;
  }
  const TTextMetrics& metrics = AReport->FontMetrics(*ATarget, *FFont);
  const double th = metrics.Height();
  QStringList lines = SplitCaptionLines(Caption);
  int natural = 0;
  for (const QString& line : lines)
    natural = std::max(natural, TextWidthOf(metrics, line));
  // The free width is the longest line plus the space on both sides. A fixed width of 0 means none
  // has been given yet and is treated as free.
  if (!AFixedWidth || FWidth == 0) {
    FWidth = natural + 2 * FHSpace;
  } else {
    // Only the room between the side spaces holds text: a cell 110 wide with a space of 5 wraps at
    // 100. The number of lines after wrapping sets the height.
    const int room = FWidth - 2 * FHSpace;
    if (natural > room) {
      WrapTextLines(metrics, lines, room, 0);
    }
  }
  FTextLines = static_cast<int>(lines.size());
  FHeight = RoundToLines(FTextLines * th, th);
  FVisible = true;
}

// ---- TRptLabel

void TRptLabel::Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth)
{
  TRptListLabel::Measure(AReport, ATarget, AFixedWidth);
  // Without a font or a target the base method has already hidden the label, and there is no text
  // height to derive the spacing from.
  if (!FFont || !ATarget)
    return;
  const double th = AReport->FontMetrics(*ATarget, *FFont).Height();
  FTextHeight = Nearest(th);
  // The spacing is given in text heights: 0.5 at a height of 12.4 gives 6 pixels. It is added to
  // FHeight even for an empty caption, but the band skips hidden labels.
  FTopPix = Nearest(th * LinesOnTop);
  FBotPix = Nearest(th * LinesOnBot);
  FHeight += FTopPix + FBotPix;
}

// The target must not be null here, since the text is measured on it again.
void TRptLabel::Print(TTargetInfo* ATarget, TRptRect& ACursor)
{
  if (!FVisible || !FReport || !FFont)
    return;
  FitOrNewPage(ACursor, FHeight);
  // The macros are evaluated at each print, so the alignment has to use the width of the resulting
  // text and not the measured one.
  const QString text = FReport->Evaluate(Caption);
  const int tw = TextWidthOf(FReport->FontMetrics(*ATarget, *FFont), text);
  const int x = AlignedX(Alignment, ACursor.Left, ACursor.Right, tw);
  OutputText(ATarget, x, ACursor.Top, FTopPix, FBotPix, text, *FFont);
  ACursor.Top += FHeight;
}

// ---- TRptMemo

void TRptMemo::Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth)
{
  // The label's method supplies visibility, text height and spacing; the width and height it found
  // are replaced below.
  TRptLabel::Measure(AReport, ATarget, AFixedWidth);
  FLines.clear();
  if (!FVisible)
    return;
  const TTextMetrics& metrics = AReport->FontMetrics(*ATarget, *FFont);
  FWidth = AReport->PageRect().Width();
  // The macros are evaluated here and not in Print, because the resulting text decides where the
  // lines wrap and how high the memo is.
  FLines = SplitCaptionLines(AReport->Evaluate(Caption));
  WrapTextLines(metrics, FLines, FWidth, 0);
  // Uses the rounded text height, the same step by which Print moves from line to line, so the two
  // agree.
  FHeight = static_cast<int>(FLines.size()) * FTextHeight + FTopPix + FBotPix;
}

void TRptMemo::Print(TTargetInfo* ATarget, TRptRect& ACursor)
{
  if (!FVisible || !FReport || !FFont)
    return;
  // A memo that does not fit below the cursor moves to the next page as a whole. One whose height
  // reaches Bottom starts here instead and is broken between lines by the loop.
  if (ACursor.Top + FHeight > ACursor.Bottom && FHeight < ACursor.Bottom &&
      !FReport->AtPageTop(ACursor))
    FReport->NewPage(ACursor);
  const TTextMetrics& metrics = FReport->FontMetrics(*ATarget, *FFont);
  int y = ACursor.Top + FTopPix;
  for (const QString& line : FLines) {
    // The second condition prevents a break when the line is already at the top of the client
    // area, which would leave an empty page behind.
    if (y + FTextHeight > ACursor.Bottom && y > FReport->ClientRect().Top) {
      FReport->NewPage(ACursor);
      // The top spacing belongs to the start of the memo and is not repeated on the following
      // pages.
      y = ACursor.Top;
    }
    const int x = AlignedX(Alignment, ACursor.Left, ACursor.Right, TextWidthOf(metrics, line));
    OutputText(ATarget, x, y, 0, 0, line, *FFont);
    y += FTextHeight;
  }
  ACursor.Top = y + FBotPix;
}

// ---- TRptLabelList

TRptLabelList::TRptLabelList(const QFont* AFont, int ACount) : TRptBasic(AFont)
{
  SetCount(ACount);
}

void TRptLabelList::SetCount(int ACount)
{
  ACount = std::max(0, ACount);
  // Labels are dropped from the end and destroyed, so pointers to them from GetLabel or Add are no
  // longer valid.
  while (Count() > ACount)
    FLabels.pop_back();
  while (Count() < ACount)
    Add();
}

TRptListLabel* TRptLabelList::Add()
{
  FLabels.push_back(std::make_unique<TRptListLabel>(FFont));
  // A label added after a redirection takes over the event; otherwise its text alone would be
  // drawn.
  if (FOnOutput)
    FLabels.back()->RedirectOutput(FOnOutput);
  return FLabels.back().get();
}

TRptListLabel* TRptLabelList::GetLabel(int AIndex) const
{
  if (AIndex < 1 || AIndex > Count())
    return nullptr;
  return FLabels[static_cast<std::size_t>(AIndex - 1)].get();
}

void TRptLabelList::Measure(TRptReport* AReport, TTargetInfo* ATarget, bool AFixedWidth)
{
  FReport = AReport;
  FVisible = false;
  FHeight = 0;
  FMaxLabelHeight = 0;
  if (!FFont || !ATarget)
    return;
  const double th = AReport->FontMetrics(*ATarget, *FFont).Height();
  FTopPix = Nearest(th * LinesOnTop);
  FBotPix = Nearest(th * LinesOnBot);
  FCellSpace = Nearest(th * ColSpace);
  int width = 0;
  for (const auto& label : FLabels) {
    // The space has to be set before the label is measured, because it is part of the label's
    // width and of the room for wrapping.
    label->FHSpace = FCellSpace;
    label->Measure(AReport, ATarget, AFixedWidth);
    width += label->Width();
    if (label->Visible()) {
      FMaxLabelHeight = std::max(FMaxLabelHeight, label->Height());
      FVisible = true;
    }
  }
  if (!AFixedWidth)
    FWidth = width;
  // The tallest label sets the height of the row. Without a visible label the height stays 0, and
  // the spacing is not counted either.
  if (FVisible)
    FHeight = FMaxLabelHeight + FTopPix + FBotPix;
}

void TRptLabelList::Print(TTargetInfo* ATarget, TRptRect& ACursor)
{
  if (!FVisible || !FReport)
    return;
  FitOrNewPage(ACursor, FHeight);
  const int top = ACursor.Top;
  const int left = ACursor.Left;
  const int right = ACursor.Right;
  // The common base line lies the largest ascent below the text's top.
  int ascent = 0;
  for (const auto& label : FLabels)
    if (label->Visible() && label->Font()) {
      const TTextMetrics& m = FReport->FontMetrics(*ATarget, *label->Font());
      // Height less descent is the distance from the top of the text to its base line. With 16 and
      // 9 for two labels, the one with the smaller font starts 7 pixels lower.
      ascent = std::max(ascent, Nearest(m.Height() - m.Descent()));
    }
  for (const auto& label : FLabels) {
    if (!label->Visible() || !label->Font())
      continue;
    const QString text = FReport->Evaluate(label->Caption);
    const TTextMetrics& m = FReport->FontMetrics(*ATarget, *label->Font());
    // Each label is aligned over the full width of the row, not over a column of its own.
    const int x = AlignedX(label->Alignment, left + label->FHSpace, right - label->FHSpace,
                           TextWidthOf(m, text));
    const int y = FAutoBreak ? top + FTopPix + ascent - Nearest(m.Height() - m.Descent())
                             : top + FTopPix;
    label->OutputText(ATarget, x, top, y - top, FBotPix, text, *label->Font());
  }
  // Borders do not pass through OutputText and its check, so output is tested here; they are not
  // reported to the event.
  if (FReport->CanOutput()) {
    FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbEdgeBottom]), left, top + FHeight,
                      right, top + FHeight);
    FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbEdgeLeft]), left, top + FTopPix, left,
                      top + FTopPix + FHeight);
    FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbEdgeRight]), right, top + FTopPix,
                      right, top + FTopPix + FHeight);
    FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbEdgeTop]), left, top + FTopPix, right,
                      top + FTopPix);
  }
  // The cursor moves even when nothing is put out, so that counting and printing break the pages
  // alike.
  ACursor.Top += FHeight;
}

void TRptLabelList::RedirectOutput(const TRptOutEvent& AEvent)
{
  TRptBasic::RedirectOutput(AEvent);
  for (const auto& label : FLabels)
    label->RedirectOutput(AEvent);
}

// ---- TRptLCRLabel

TRptLCRLabel::TRptLCRLabel(const QFont* AFont) : TRptLabelList(AFont, 3)
{
  // The three labels share the whole width when printed, so only their alignments keep the texts
  // apart.
  Left()->Alignment = taLeftJustify;
  Center()->Alignment = taCenter;
  Right()->Alignment = taRightJustify;
}

// ---- TRptTable

TRptTable::TRptTable(const QFont* AFont, const QFont* AHeaderFont)
    : TRptBasic(AFont),
      FColumns(std::make_unique<TRptLabelList>(AHeaderFont ? AHeaderFont : AFont)),
      FColWidths(std::make_unique<TRptLabelList>(AFont))
{
}

void TRptTable::SetLineCount(int ACount)
{
  // A negative count is taken as 0. Rows dropped from the end are destroyed, and new ones come
  // from AddLine with the current columns.
  ACount = std::max(0, ACount);
  while (LineCount() > ACount)
    FLines.pop_back();
  while (LineCount() < ACount)
    AddLine();
}

// The row copies the number of columns, their alignments and LineSpace as they are now. Measure
// refreshes only ColSpace in the rows, so set the others before adding lines.
TRptLabelList* TRptTable::AddLine()
{
  auto row = std::make_unique<TRptLabelList>(FFont, FColumns->Count());
  for (int c = 1; c <= FColumns->Count(); ++c)
    row->GetLabel(c)->Alignment = FColumns->GetLabel(c)->Alignment;
  row->LinesOnTop = LineSpace;
  row->LinesOnBot = LineSpace;
  if (FOnOutput)
    row->RedirectOutput(FOnOutput);
  FLines.push_back(std::move(row));
  return FLines.back().get();
}

TRptLabelList* TRptTable::GetLines(int AIndex) const
{
  if (AIndex < 1 || AIndex > LineCount())
    return nullptr;
  return FLines[static_cast<std::size_t>(AIndex - 1)].get();
}

void TRptTable::SetDims(int ALineCnt, int AColCnt)
{
  // The columns come first, because AddLine, called through SetLineCount, takes the number of
  // cells from them.
  FColumns->SetCount(AColCnt);
  FColWidths->SetCount(AColCnt);
  for (const auto& row : FLines)
    row->SetCount(AColCnt);
  SetLineCount(ALineCnt);
}

void TRptTable::RedirectOutput(const TRptOutEvent& AEvent)
{
  TRptBasic::RedirectOutput(AEvent);
  // FColWidths gets no event, as it only supplies minimum widths and Print does not put it out.
  FColumns->RedirectOutput(AEvent);
  for (const auto& row : FLines)
    row->RedirectOutput(AEvent);
}

void TRptTable::Measure(TRptReport* AReport, TTargetInfo* ATarget, bool)
{
  FReport = AReport;
  FColumns->LinesOnTop = LineSpace;
  FColumns->LinesOnBot = LineSpace;
  FColumns->ColSpace = ColSpace;
  // First pass with free widths: each cell reports its natural width, and fixed widths from an
  // earlier Measure are overwritten. The widths are then distributed over the page and, unless
  // AutoBreak is set, a second pass wraps the cells to them.
  FColumns->Measure(AReport, ATarget, false);
  FColWidths->Measure(AReport, ATarget, false);
  const int columns = FColumns->Count();
  std::vector<int> headerWidths(static_cast<std::size_t>(columns));
  std::vector<int> minWidths(static_cast<std::size_t>(columns));
  for (int c = 1; c <= columns; ++c) {
    headerWidths[c - 1] = FColumns->GetLabel(c)->Width();
    const TRptListLabel* minimum = FColWidths->GetLabel(c);
    minWidths[c - 1] = minimum ? minimum->Width() : 0;
  }
  std::vector<std::vector<int>> rowWidths;
  rowWidths.reserve(FLines.size());
  for (const auto& row : FLines) {
    row->ColSpace = ColSpace;
    row->Measure(AReport, ATarget, false);
    std::vector<int> widths;
    for (int c = 1; c <= row->Count(); ++c)
      widths.push_back(row->GetLabel(c)->Width());
    rowWidths.push_back(std::move(widths));
  }
  FStats = ColumnStatistics(headerWidths, minWidths, rowWidths, FColumns->CellSpace());
  DistributeColumnWidths(FStats, AReport->PageRect().Width(), AutoBreak, FRatios);

  FWidth = 0;
  for (const TColStatistics& col : FStats)
    FWidth += col.Final;
  const auto applyWidths = [this](TRptLabelList& row) {
    for (int c = 1; c <= std::min(row.Count(), static_cast<int>(FStats.size())); ++c)
      row.GetLabel(c)->SetWidth(FStats[static_cast<std::size_t>(c - 1)].Final);
  };
  applyWidths(*FColumns);
  for (const auto& row : FLines)
    applyWidths(*row);
  if (!AutoBreak) {
    // The cells break their texts at the widths now given: rows grow.
    FColumns->Measure(AReport, ATarget, true);
    for (const auto& row : FLines)
      row->Measure(AReport, ATarget, true);
  }
  // This is the height of one part with one header; headers repeated on further pages and the
  // additional parts of a split table are not included.
  FHeight = FColumns->Visible() ? FColumns->Height() : 0;
  FVisible = FColumns->Visible();
  for (const auto& row : FLines)
    if (row->Visible()) {
      FHeight += row->Height();
      FVisible = true;
    }
}

int TRptTable::CellLeftOf(int AColumn, int AStart, int ALeft) const
{
  int x = ALeft;
  // Later parts repeat column 1 at their left edge, so their own columns start after it. With
  // widths 50, 80 and 70, a part starting at column 2 and a left edge of 10, column 3 begins at
  // 140.
  if (LeftHeader && AStart > 1 && !FStats.empty())
    x += FStats[0].Final;
  for (int c = AStart; c < AColumn; ++c)
    x += FStats[static_cast<std::size_t>(c - 1)].Final;
  return x;
}

// Returns the last column of the part that starts at AStart. With widths 50, 80 and 70 and room
// from 0 to 150, AutoBreak ends the part at column 2, since column 3 would reach 200. Without
// AutoBreak column 3 still goes in, because it begins at 130, before the edge.
int TRptTable::PartEnd(int AStart, int ALeft, int ARight) const
{
  int x = CellLeftOf(AStart, AStart, ALeft);
  int end = AStart;
  const int columns = static_cast<int>(FStats.size());
  for (int c = AStart; c <= columns; ++c) {
    const int right = x + FStats[static_cast<std::size_t>(c - 1)].Final;
    // The part's first column always goes in, so every part makes progress.
    if (c != AStart && right > ARight && (x >= ARight || AutoBreak))
      break;
    end = c;
    x = right;
  }
  return end;
}

int TRptTable::PartWidth(int AStart, int AEnd) const
{
  // Includes the repeated left column: for widths 50, 80 and 70, a part of column 3 alone is 120
  // wide with a left header.
  return CellLeftOf(AEnd, AStart, 0) + FStats[static_cast<std::size_t>(AEnd - 1)].Final;
}

void TRptTable::PrintRow(TTargetInfo* ATarget, TRptLabelList& ARow, int AStart, int AEnd,
                         int ALeft, int ATop, bool, bool AFirstOnPage)
{
  std::vector<int> cells;
  // A later part shows column 1 again, so its rows can still be told apart.
  if (LeftHeader && AStart > 1)
    cells.push_back(1);
  for (int c = AStart; c <= AEnd; ++c)
    cells.push_back(c);
  int x = ALeft;
  bool first = true;
  for (const int c : cells) {
    const int w = FStats[static_cast<std::size_t>(c - 1)].Final;
    if (!first)
      FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbInsideVertical]), x, ATop, x,
                        ATop + ARow.Height());
    first = false;
    TRptListLabel* cell = ARow.GetLabel(c);
    if (cell && cell->Visible() && cell->Font()) {
      const QString text = FReport->Evaluate(cell->Caption);
      const TTextMetrics& metrics = FReport->FontMetrics(*ATarget, *cell->Font());
      const int space = cell->FHSpace;
      // The box is kept at least one pixel wide and high, even when the spaces use up the whole
      // cell.
      const QRect box(x + space, ATop + ARow.TopPix(), std::max(1, w - 2 * space),
                      std::max(1, ARow.Height() - ARow.TopPix() - ARow.BotPix()));
      // With AutoBreak the columns have their full widths and the text stays on one line;
      // otherwise it wraps at the width for which Measure found the row height.
      const TDrawTextFlags flags =
          AlignmentFlags(cell->Alignment) | (AutoBreak ? dtSingleLine : dtWordBreak);
      const TTextLayout layout = LayoutDrawText(metrics, text, -1, box, flags);
      for (const TTextPiece& piece : layout.Pieces)
        cell->OutputText(ATarget, Nearest(piece.X), ATop, Nearest(piece.Y) - ATop, 0, piece.Text,
                         *cell->Font());
    }
    x += w;
  }
  // By now x is the right end of the row. The first row of a page gets no line, as the top edge of
  // the frame lies there.
  if (!AFirstOnPage)
    FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbInsideHorizontal]), ALeft, ATop, x,
                      ATop);
}

void TRptTable::PrintFrame(TTargetInfo* ATarget, int ALeft, int ATop, int ARight, int ABottom)
{
  FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbEdgeBottom]), ALeft, ABottom, ARight,
                    ABottom);
  FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbEdgeLeft]), ALeft, ATop, ALeft,
                    ABottom);
  FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbEdgeRight]), ARight, ATop, ARight,
                    ABottom);
  FReport->DrawLine(*ATarget, BorderWidth300(FBorder[rptbEdgeTop]), ALeft, ATop, ARight, ATop);
}

void TRptTable::Print(TTargetInfo* ATarget, TRptRect& ACursor)
{
  if (!FVisible || !FReport || FStats.empty())
    return;
  const int headerHeight = FColumns->Visible() ? FColumns->Height() : 0;
  // Only the header is required to fit here; the rows look for their own page breaks below.
  FitOrNewPage(ACursor, headerHeight);
  const int columns = static_cast<int>(FStats.size());
  const QFont& textFont = *FReport->FntDefault();
  const int textHeight = Nearest(FReport->FontMetrics(*ATarget, textFont).Height());
  int start = 1;
  // Each round prints all the rows for one range of columns. PartEnd returns at least the start
  // column, so the loop always moves on.
  while (start <= columns) {
    const int left = ACursor.Left;
    const int end = PartEnd(start, left, ACursor.Right);
    // The frame never reaches past the output area nor past the part.
    const int right = std::min(ACursor.Right, left + PartWidth(start, end));
    int partTop = ACursor.Top;
    bool firstOnPage = true;
    const auto printHeader = [&] {
      if (headerHeight <= 0)
        return;
      PrintRow(ATarget, *FColumns, start, end, left, ACursor.Top, true, true);
      ACursor.Top += headerHeight;
      // The row below the header then draws a line above itself, which separates the two.
      firstOnPage = false;
    };
    printHeader();
    for (const auto& row : FLines) {
      if (!row->Visible())
        continue;
      // A row breaks the page at most once and is then printed whatever its height, so one taller
      // than the page cannot cause endless breaks.
      if (ACursor.Top + row->Height() > ACursor.Bottom && !FReport->AtPageTop(ACursor)) {
        // The frame has to be closed before NewPage, while the cursor still marks the end of the
        // rows on the old page.
        PrintFrame(ATarget, left, partTop, right, ACursor.Top);
        FReport->NewPage(ACursor);
        partTop = ACursor.Top;
        firstOnPage = true;
        // Redirected output gets the header once per part, not again on each page.
        if (!FOnOutput)
          printHeader();
      }
      PrintRow(ATarget, *row, start, end, left, ACursor.Top, false, firstOnPage);
      firstOnPage = false;
      ACursor.Top += row->Height();
    }
    PrintFrame(ATarget, left, partTop, right, ACursor.Top);
    start = end + 1;
    if (start <= columns && AutoBreak) {
      // Asks for room for a blank line, the continuation line and the header together, so that
      // they are not separated by a page break.
      FitOrNewPage(ACursor, 2 * textHeight + headerHeight);
      // The blank line only sets the part off from the one above and is not needed at the top of a
      // page.
      if (!FReport->AtPageTop(ACursor))
        ACursor.Top += textHeight;
      OutputText(ATarget, ACursor.Left, ACursor.Top, 0, 0, QStringLiteral("<table continued>"),
                 textFont);
      ACursor.Top += textHeight;
    }
  }
}

// ---- TFontList

QFont* TFontList::AddFont()
{
  // Each font is allocated on its own, so its address stays the same as the list grows. The
  // elements keep such pointers, and a font changed through one applies to every element that uses
  // it.
  FFonts.push_back(std::make_unique<QFont>());
  return FFonts.back().get();
}
