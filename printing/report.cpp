/*
 * Lays out reports and line listings in pages and paints them on a print target. DoPrint sends the
 * content band through NewPage twice, first without output to learn the number of pages and then
 * to paint those in the target's range. PrintListing computes its page count from the line height
 * instead and fetches its lines from callbacks, page by page. Both rely on BeginPrint to set the
 * target, on LayoutPage to divide the page into header, client area and footer, and on the shared
 * page counters that the header and footer fields read.
 */
#include "printing/report.h"

#include "core/controls/draw_helpers.h"
#include "core/controls/target_info.h"
#include "core/controls/wait_form.h"
#include "printing/message_format.h"
#include "printing/printer_backend.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Rounds halves to the even neighbour in the default rounding mode: 12.5 gives 12 and 13.5 gives
// 14.
int Nearest(double value)
{
  return static_cast<int>(std::nearbyint(value));
}

// TRptRect has exclusive right and bottom edges, whereas QRect::right() is one less: left 10 and
// width 100 give Right 110, not 109.
TRptRect RptRectOf(const QRect& rect)
{
  return TRptRect{rect.left(), rect.top(), rect.left() + rect.width(),
                  rect.top() + rect.height()};
}

QRect QRectOf(const TRptRect& rect)
{
  return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}

// Gives nullptr for a target without a canvas or with a canvas that has no handle, so callers can
// lay out pages without painting.
QPainter* ActivePainter(TTargetInfo& target)
{
  return target.Canvas && target.Canvas->HandleAllocated() ? target.Canvas->Painter() : nullptr;
}

}  // namespace

TListingPages ListingPageMaths(int clientHeight, int lineHeight, int numLegendLines,
                               int firstLineIndex, int lastLineIndex)
{
  TListingPages pages;
  lineHeight = std::max(1, lineHeight);
  // Legend lines that fill the page still leave one listing line, so the
  // pages can be counted.
  pages.LinesPerPage = std::max(1, clientHeight / lineHeight - numLegendLines);
  pages.NumPages = (lastLineIndex + pages.LinesPerPage - firstLineIndex) / pages.LinesPerPage;
  pages.FirstLineIndex = firstLineIndex;
  return pages;
}

// ---- TRptReport

TRptReport::TRptReport(QWidget* AOwner, TFieldSources ASources)
    : TFocusControl(AOwner), FEvaluator(std::make_unique<TFieldEvaluator>(std::move(ASources)))
{
  // The bands and labels are given these pointers, and SetDefaultFonts writes new values through
  // them instead of replacing them.
  FFntDefault = FFontList.AddFont();
  FFntHeader = FFontList.AddFont();
  FFntFooter = FFontList.AddFont();
  FFntTitle = FFontList.AddFont();
  FFntSubTitle1 = FFontList.AddFont();
  FFntSubTitle2 = FFontList.AddFont();
  FFntSubTitle3 = FFontList.AddFont();
  FFntBold = FFontList.AddFont();
  FFntSmall = FFontList.AddFont();
  FFntCourier = FFontList.AddFont();
  *FFntDefault = QFont(GetPropFontName(), 10);
  *FFntCourier = *FFntDefault;
  FFntCourier->setFamily(GetMonoFontName(true));
  FFntCourier->setStyleHint(QFont::TypeWriter);
  // Must come after the default font is set, because the other proportional fonts are derived from
  // it.
  SetDefaultFonts();

  FBndPageStart = std::make_unique<TRptBand>(FFntHeader);
  FBndClient = std::make_unique<TRptBand>(FFntDefault);
  FBndPageEnd = std::make_unique<TRptBand>(FFntFooter);
  FHeader = static_cast<TRptLCRLabel*>(
      FBndPageStart->Add(std::make_unique<TRptLCRLabel>(FFntHeader)));
  FHeader->LinesOnBot = 1;
  FFooter =
      static_cast<TRptLCRLabel*>(FBndPageEnd->Add(std::make_unique<TRptLCRLabel>(FFntFooter)));
  FFooter->LinesOnTop = 1;
  FFooter->Center()->Caption = QStringLiteral("=[Page] of =[NumPages]");
  FFooter->Right()->Caption = QStringLiteral("=[Date]");

  // The fields read the counters at the moment a caption is evaluated, so the same footer text
  // gives another number on each page. The total is right only once the pages have been counted.
  FEvaluator->AddField(QStringLiteral("=[Page]"), QStringLiteral("Page number"),
                       [this](void*, const QString&) { return QString::number(FCurrentPage); });
  FEvaluator->AddField(QStringLiteral("=[NumPages]"), QStringLiteral("Total number of pages"),
                       [this](void*, const QString&) { return QString::number(FNumPages); });
}

TRptReport::~TRptReport() = default;

// Derives the fonts from FFntDefault: a base of 10 points gives a title of 14, a first subtitle of
// 12 and small text of 8. The courier font is not touched, so listings keep their size when
// SetFontSize is called.
void TRptReport::SetDefaultFonts()
{
  const QFont& base = *FFntDefault;
  // A font sized in pixels reports a point size of -1; 10 is used for the sums then.
  const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 10;
  *FFntHeader = base;
  *FFntFooter = base;
  *FFntSubTitle3 = base;
  *FFntTitle = base;
  FFntTitle->setPointSizeF(size + 4);
  FFntTitle->setBold(true);
  FFntTitle->setItalic(true);
  *FFntSubTitle1 = base;
  FFntSubTitle1->setPointSizeF(size + 2);
  FFntSubTitle1->setBold(true);
  *FFntSubTitle2 = base;
  FFntSubTitle2->setBold(true);
  *FFntBold = base;
  FFntBold->setBold(true);
  *FFntSmall = base;
  // Keeps the size positive for tiny base fonts: 2 - 2 would be 0, which Qt does not accept as a
  // point size.
  FFntSmall->setPointSizeF(std::max<qreal>(1, size - 2));
  FContentChanged = true;
}

void TRptReport::SetFontSize(int ASize)
{
  FFntDefault->setPointSize(std::max(1, ASize));
  SetDefaultFonts();
}

void TRptReport::SetFontName(const QString& AName)
{
  FFntDefault->setFamily(AName);
  SetDefaultFonts();
}

// Empties the content alone; the header and footer bands stay as they are.
void TRptReport::Clear()
{
  FBndClient->Clear();
  FContentChanged = true;
}

// The client band takes ownership of the label; the returned pointer is for setting it up and must
// not be deleted.
TRptLabel* TRptReport::AddLabel(const QString& ACaption)
{
  auto* label = static_cast<TRptLabel*>(FBndClient->Add(std::make_unique<TRptLabel>(FFntDefault)));
  label->Caption = ACaption;
  FContentChanged = true;
  return label;
}

TRptMemo* TRptReport::AddMemo(const QString& ACaption)
{
  auto* memo = static_cast<TRptMemo*>(FBndClient->Add(std::make_unique<TRptMemo>(FFntDefault)));
  memo->Caption = ACaption;
  FContentChanged = true;
  return memo;
}

TRptTable* TRptReport::AddTable()
{
  FContentChanged = true;
  return static_cast<TRptTable*>(
      FBndClient->Add(std::make_unique<TRptTable>(FFntDefault, FFntBold)));
}

void TRptReport::RedirectOutput(const TRptOutEvent& AEvent)
{
  FBndClient->RedirectOutput(AEvent);
}

// A MetricsSource goes first, then the metrics of the target after it has taken the font, and last
// a set made from the font without a device. That last one lives in a member which the next such
// call overwrites, so the reference must not be kept.
const TTextMetrics& TRptReport::FontMetrics(TTargetInfo& ATarget, const QFont& AFont)
{
  if (MetricsSource)
    return MetricsSource(ATarget, AFont);
  ATarget.AdaptFont(AFont);
  if (ATarget.TextMetrics)
    return *ATarget.TextMetrics;
  FFallbackMetrics.emplace(AFont, nullptr);
  return *FFallbackMetrics;
}

QString TRptReport::Evaluate(const QString& ACaption)
{
  // Captions without a field marker are returned unchanged and skip the evaluator.
  if (!ACaption.contains(QLatin1String("=[")))
    return ACaption;
  return FEvaluator->EvaluateString(this, ACaption);
}

// AY is the top of the line, while drawText expects the baseline, so the ascent is added: top 100
// and ascent 12 draw at 112. The font is set here explicitly because FontMetrics does not set it
// when a MetricsSource answers. CanOutput() is not asked, unlike in DrawLine.
void TRptReport::DrawTextAt(TTargetInfo& ATarget, int AX, int AY, const QString& AText,
                            const QFont& AFont)
{
  ATarget.AdaptFont(AFont);
  QPainter* painter = ActivePainter(ATarget);
  if (!painter || AText.isEmpty())
    return;
  const double ascent = FontMetrics(ATarget, AFont).Ascent();
  painter->setPen(Qt::black);
  painter->drawText(QPointF(AX, AY + ascent), AText);
}

void TRptReport::DrawLine(TTargetInfo& ATarget, int AWidth300, int AX1, int AY1, int AX2,
                          int AY2)
{
  QPainter* painter = ActivePainter(ATarget);
  if (AWidth300 <= 0 || !painter || !CanOutput())
    return;
  painter->save();
  // The flat cap ends the line exactly at its end points; Qt's default square cap would extend it
  // by half the pen width at both ends.
  painter->setPen(QPen(Qt::black, ATarget.PenWidth300(AWidth300), Qt::SolidLine, Qt::FlatCap));
  painter->drawLine(AX1, AY1, AX2, AY2);
  painter->restore();
}

void TRptReport::BeginPrint(TTargetInfo* ATargetInfo)
{
  // Set before the base class runs and cleared after it in EndPrint, so FTarget is valid
  // throughout both base calls.
  FTarget = ATargetInfo;
  TFocusControl::BeginPrint(ATargetInfo);
}

void TRptReport::EndPrint()
{
  TFocusControl::EndPrint();
  FTarget = nullptr;
}

void TRptReport::CalcSize(TTargetInfo* ATargetInfo)
{
  if (!ATargetInfo)
    return;
  FBndPageStart->Measure(this, ATargetInfo, false);
  FBndPageEnd->Measure(this, ATargetInfo, false);
  FBndClient->Measure(this, ATargetInfo, false);
}

void TRptReport::LayoutPage(const TRptRect& AOutRect, bool AMeasure)
{
  FPageRect = AOutRect;
  // Without a target nothing is measured and 0 is remembered, so the next target with a real
  // resolution differs and triggers a measure.
  const int ppi = FTarget ? FTarget->PixelsPerInch : 0;
  // Contents added since the last measure or another target's resolution
  // need measuring as much as another rectangle does.
  if (AMeasure || FContentChanged || ppi != FLastPixelsPerInch ||
      AOutRect.Width() != FLastRect.Width() || AOutRect.Height() != FLastRect.Height()) {
    CalcSize(FTarget);
    FLastRect = AOutRect;
    FLastPixelsPerInch = ppi;
    FContentChanged = false;
  }
  // Read after the measuring above, since it may change the heights. On a page from 0 to 1000, a
  // header of 60 and a footer of 40 leave the client area from 60 to 960.
  const int headerHeight = FBndPageStart->Visible() ? FBndPageStart->Height() : 0;
  const int footerHeight = FBndPageEnd->Visible() ? FBndPageEnd->Height() : 0;
  FPageStartRect =
      TRptRect{AOutRect.Left, AOutRect.Top, AOutRect.Right, AOutRect.Top + headerHeight};
  FPageEndRect =
      TRptRect{AOutRect.Left, AOutRect.Bottom - footerHeight, AOutRect.Right, AOutRect.Bottom};
  FClientRect =
      TRptRect{AOutRect.Left, FPageStartRect.Bottom, AOutRect.Right, FPageEndRect.Top};
}

// FClipping pairs each save with one restore: asking for the state that already holds does
// nothing, so the painter's state stack stays balanced.
void TRptReport::ClipToClient(bool AClip)
{
  QPainter* painter = FTarget ? ActivePainter(*FTarget) : nullptr;
  if (!painter || AClip == FClipping)
    return;
  FClipping = AClip;
  if (AClip) {
    painter->save();
    painter->setClipRect(QRectOf(FClientRect));
  } else {
    painter->restore();
  }
}

void TRptReport::PrintPageBands()
{
  if (!FTarget)
    return;
  const bool clipped = FClipping;
  // The header and footer lie outside the client rectangle and would be cut off, so clipping is
  // lifted for them and put back afterwards if it was on.
  ClipToClient(false);
  FInPageBand = true;
  // Print gets a copy, so whatever it does to the rectangle leaves the page layout intact.
  TRptRect start = FPageStartRect;
  FBndPageStart->Print(FTarget, start);
  TRptRect end = FPageEndRect;
  FBndPageEnd->Print(FTarget, end);
  FInPageBand = false;
  ClipToClient(clipped);
}

// Counts the page and puts the cursor back at the top of the client area. The counting pass stops
// there; the output pass also decides whether the page is in range, starts a sheet and paints the
// bands.
void TRptReport::NewPage(TRptRect& ACursor)
{
  ++FCurrentPage;
  ACursor = FClientRect;
  if (!FCanPrint)
    return;
  FPageValid = !FTarget || (FCurrentPage >= FTarget->MinPrintPage &&
                            FCurrentPage <= FTarget->MaxPrintPage);
  if (!FPageValid || !FTarget)
    return;
  // The first page of the range uses the sheet that BeginDoc has already opened. For pages 3 to 5,
  // pages 1 and 2 are counted without output, page 3 goes on the open sheet, and new sheets are
  // started for 4 and 5.
  if (FTarget->TargetDisplay == tdPrinter && FCurrentPage > FTarget->MinPrintPage)
    StartNewSheet(*FTarget);
  PrintPageBands();
}

void TRptReport::OutputText(TTargetInfo* ATargetInfo)
{
  if (!Visible || !ATargetInfo)
    return;
  BeginPrint(ATargetInfo);
  ATargetInfo->Lock();
  // Undoes Lock and BeginPrint in reverse order on every way out, including an EPrinterError
  // raised while a new sheet is started.
  struct TDone {
    TRptReport* report;
    TTargetInfo* target;
    ~TDone()
    {
      target->Unlock();
      report->EndPrint();
    }
  } done{this, ATargetInfo};
  DoPrint(ATargetInfo->OutRect);
}

void TRptReport::DoPrint(const QRect& AOutRect)
{
  if (!Visible || !FTarget)
    return;
  if (FTarget->TargetDisplay == tdPreview) {
    if (QPainter* painter = ActivePainter(*FTarget)) {
      painter->save();
      painter->setPen(QPen(Qt::gray, 1, Qt::DotLine));
      painter->setBrush(Qt::NoBrush);
      // An outline of 1 pixel reaches one pixel beyond the given width and height, so the
      // rectangle is shrunk to keep the frame inside the page.
      painter->drawRect(AOutRect.adjusted(0, 0, -1, -1));
      painter->restore();
    }
  }
  LayoutPage(RptRectOf(AOutRect), false);

  // Counting pass: lay out every page without output.
  FCanPrint = false;
  FCurrentPage = 0;
  TRptRect cursor;
  NewPage(cursor);
  FBndClient->Print(FTarget, cursor);
  // Must be known before any output, because a footer on page 1 may already show the total.
  FNumPages = FCurrentPage;

  // Output pass: the pages of the target's range.
  FCanPrint = true;
  if (QPainter* painter = ActivePainter(*FTarget))
    painter->setBackgroundMode(Qt::TransparentMode);
  FCurrentPage = 0;
  NewPage(cursor);
  // Comes after NewPage, which paints the first page's bands; later pages lift the clip themselves
  // in PrintPageBands.
  ClipToClient(true);
  FBndClient->Print(FTarget, cursor);
  ClipToClient(false);
}

// Uses the client band to measure a line, so report contents added before are dropped. A callback
// returns false when it has no line to give.
void TRptReport::PrintListing(TTargetInfo* ATargetInfo, int NumLegendLines, int FirstLineIndex,
                              int LastLineIndex, const TRptOnGetLine& OnLegendLine,
                              const TRptOnGetLine& OnFirstLine, const TRptOnGetLine& OnNextLine)
{
  if (!Visible || !ATargetInfo)
    return;
  BeginPrint(ATargetInfo);
  FPageValid = true;
  if (ATargetInfo->TargetDisplay == tdPrinter) {
    FWaitWindow = new TfmWait;
    FWaitWindow->Show(QStringLiteral("Copy Text to Printer"), QString());
    FWaitWindow->ProgressStatus(-1, QStringLiteral("Printing..."), QString());
  }
  // Runs on every way out, also after an exception: it removes the measuring label, forces the
  // next layout to measure again and closes the wait window.
  struct TDone {
    TRptReport* report;
    ~TDone()
    {
      report->FBndClient->Clear();
      report->FContentChanged = true;
      report->EndPrint();
      if (report->FWaitWindow) {
        report->FWaitWindow->Close();
        report->FWaitWindow->Release();
        report->FWaitWindow = nullptr;
      }
    }
  } done{this};

  FBndClient->Clear();
  auto* measure =
      static_cast<TRptLabel*>(FBndClient->Add(std::make_unique<TRptLabel>(FFntCourier)));
  measure->Caption = QStringLiteral("0");
  FContentChanged = true;
  LayoutPage(RptRectOf(ATargetInfo->OutRect), true);
  // The height of a one-character courier label is the line pitch; at least 1 keeps the drawn
  // lines advancing.
  const int lineHeight = std::max(1, measure->Height());

  // The client rectangle of a page, without output.
  FCanPrint = false;
  FCurrentPage = 0;
  TRptRect cursor;
  NewPage(cursor);
  const TListingPages pages = ListingPageMaths(FClientRect.Height(), lineHeight, NumLegendLines,
                                               FirstLineIndex, LastLineIndex);
  FNumPages = pages.NumPages;

  FCanPrint = true;
  QPainter* painter = ActivePainter(*ATargetInfo);
  if (painter)
    painter->setBackgroundMode(Qt::TransparentMode);
  const int minPage = ATargetInfo->MinPrintPage;
  const int maxPage = ATargetInfo->MaxPrintPage;
  // Pages really to be printed: from page 2 to 9 of a listing with 5 pages it is 5 - 2 + 1 = 4.
  // The minimum of 1 keeps the percentage below from dividing by zero.
  const int rangeCount = std::max(1, std::min(maxPage, FNumPages) - minPage + 1);
  int next = pages.FirstLineOfPage(minPage);
  // NewPage increments first, so starting at 3 needs 2 here. Earlier pages are skipped outright
  // instead of being run through without output.
  FCurrentPage = minPage - 1;
  const TColor fontColor = color::clBlack;
  struct TLine {
    QString text;
    TColor color;
  };
  std::vector<TLine> lines;
  lines.reserve(static_cast<std::size_t>(NumLegendLines + pages.LinesPerPage));
  bool stop = next > LastLineIndex;
  while (!stop && FCurrentPage < maxPage) {
    NewPage(cursor);
    if (FWaitWindow) {
      const int position = FCurrentPage - minPage + 1;
      // On page 4 of a range from 3 to 5 the position is 2 of 3, shown as 67 percent.
      FWaitWindow->ProgressStatus(
          Nearest(position * 100.0 / rangeCount),
          FormatMessage(QStringLiteral("Processing page %d of %d"),
                        {QString::number(position), QString::number(rangeCount)}),
          QString());
      // Lets the wait window repaint and take a click on cancel, which is looked at once the page
      // is finished.
      QCoreApplication::processEvents();
    }
    lines.clear();
    for (int i = 0; i < NumLegendLines; ++i) {
      TLine line{QString(), fontColor};
      // A missing legend line ends the legend but not the listing. The lines below move up; their
      // number per page stays the same, so the page count still holds.
      if (!OnLegendLine || !OnLegendLine(i, line.text, line.color))
        break;
      lines.push_back(std::move(line));
    }
    // The last page may be shorter: with 22 lines per page, next 44 and last index 50, it ends at
    // min(65, 50) = 50.
    const int last = std::min(next + pages.LinesPerPage - 1, LastLineIndex);
    for (int index = next; index <= last; ++index) {
      TLine line{QString(), fontColor};
      // OnFirstLine is called for the first line of each page, not just of the listing, so it can
      // position the source anew.
      const TRptOnGetLine& get = index == next ? OnFirstLine : OnNextLine;
      if (!get || !get(index, line.text, line.color)) {
        // Ends the listing after this page; the lines collected so far are still drawn.
        stop = true;
        break;
      }
      lines.push_back(std::move(line));
    }
    if (painter && CanOutput()) {
      ATargetInfo->AdaptFont(*FFntCourier);
      const double ascent = FontMetrics(*ATargetInfo, *FFntCourier).Ascent();
      TColor current = fontColor;
      painter->setPen(color::ToQColor(current));
      int y = FClientRect.Top;
      for (const TLine& line : lines) {
        // The pen is changed only where the colour changes; on a monochrome target the text stays
        // black throughout.
        if (!ATargetInfo->IsMonochrome && line.color != current) {
          current = line.color;
          painter->setPen(color::ToQColor(current));
        }
        painter->drawText(QPointF(FClientRect.Left, y + ascent), line.text);
        y += lineHeight;
      }
    }
    next = last + 1;
    if (next > LastLineIndex)
      stop = true;
    if (FWaitWindow && FWaitWindow->Cancelled()) {
      AbortDocument(*ATargetInfo);
      // Aborting ends the painter, so the pointer must not be used any more.
      painter = nullptr;
      stop = true;
    }
  }
}
