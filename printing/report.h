#pragma once
// TRptReport lays out simple text reports page by page on any drawing
// target: a header and a footer line with macros such as the page number,
// and between them the client band of labels, memos and tables. It counts
// the pages in a pass without output, then prints the pages of the target's
// range. PrintListing prints a long coloured listing in the fixed-pitch font
// page by page, fetching only the lines of the pages it prints.
#include "core/controls/basic_control.h"
#include "core/text/text_metrics.h"
#include "printing/field_evaluator.h"
#include "printing/report_elements.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/controls/wait_form.h"

// The clipboard format of rich text; it needs no registration.
inline constexpr QLatin1String kRichTextFormatMime("text/rtf");

// The pages of a listing: lines per page below the legend lines (at least
// one) and the pages from the first to the last line.
struct TListingPages {
  int LinesPerPage = 1;
  int NumPages = 0;
  int FirstLineIndex = 0;
  // The index of the first listing line of a page (from 1).
  int FirstLineOfPage(int page) const { return FirstLineIndex + (page - 1) * LinesPerPage; }
};
TListingPages ListingPageMaths(int clientHeight, int lineHeight, int numLegendLines,
                               int firstLineIndex, int lastLineIndex);

class TRptReport : public TFocusControl {
  Q_OBJECT
public:
  // Measures a font on a target; tests give round numbers.
  using TMetricsSource = std::function<const TTextMetrics&(TTargetInfo& target, const QFont& font)>;

  explicit TRptReport(QWidget* AOwner = nullptr, TFieldSources ASources = DefaultFieldSources());
  ~TRptReport() override;

  // ---- contents
  void Clear();
  TRptLabel* AddLabel(const QString& ACaption = QString());
  TRptMemo* AddMemo(const QString& ACaption = QString());
  TRptTable* AddTable();
  void RedirectOutput(const TRptOutEvent& AEvent);

  TRptLCRLabel* Header() const { return FHeader; }
  TRptLCRLabel* Footer() const { return FFooter; }
  TRptBand* ClientBand() const { return FBndClient.get(); }
  TFieldEvaluator& Evaluator() { return *FEvaluator; }

  // ---- printing
  void CalcSize(TTargetInfo* ATargetInfo);
  void OutputText(TTargetInfo* ATargetInfo);
  void DoPrint(const QRect& AOutRect) override;
  void PrintListing(TTargetInfo* ATargetInfo, int NumLegendLines, int FirstLineIndex,
                    int LastLineIndex, const TRptOnGetLine& OnLegendLine,
                    const TRptOnGetLine& OnFirstLine, const TRptOnGetLine& OnNextLine);
  void BeginPrint(TTargetInfo* ATargetInfo) override;
  void EndPrint() override;

  int NumPages() const { return FNumPages; }
  int CurrentPage() const { return FCurrentPage; }
  // Printing is on (the report is not hidden); true at creation.
  bool Visible = true;
  // The wait window of a listing on a printer while it runs.
  TfmWait* WaitWindow() const { return FWaitWindow; }

  // ---- fonts
  QFont* FntDefault() const { return FFntDefault; }
  QFont* FntHeader() const { return FFntHeader; }
  QFont* FntFooter() const { return FFntFooter; }
  QFont* FntTitle() const { return FFntTitle; }
  QFont* FntSubTitle1() const { return FFntSubTitle1; }
  QFont* FntSubTitle2() const { return FFntSubTitle2; }
  QFont* FntSubTitle3() const { return FFntSubTitle3; }
  QFont* FntBold() const { return FFntBold; }
  QFont* FntSmall() const { return FFntSmall; }
  QFont* FntCourier() const { return FFntCourier; }
  void SetFntDefault(const QFont& AFont) { *FFntDefault = AFont; }
  void SetFntHeader(const QFont& AFont) { *FFntHeader = AFont; }
  void SetFntFooter(const QFont& AFont) { *FFntFooter = AFont; }
  void SetFntTitle(const QFont& AFont) { *FFntTitle = AFont; }
  void SetFntBold(const QFont& AFont) { *FFntBold = AFont; }
  void SetFntSmall(const QFont& AFont) { *FFntSmall = AFont; }
  void SetFntCourier(const QFont& AFont) { *FFntCourier = AFont; }
  // Derives the other fonts (not the fixed-pitch one) from the default one.
  void SetDefaultFonts();
  void SetFontSize(int ASize);
  void SetFontName(const QString& AName);

  // ---- what the elements use
  TMetricsSource MetricsSource;
  const TTextMetrics& FontMetrics(TTargetInfo& ATarget, const QFont& AFont);
  QString Evaluate(const QString& ACaption);
  // Starts the next page; the cursor moves to the top of the client area.
  void NewPage(TRptRect& ACursor);
  // Output is on and the page lies in the target's range.
  bool CanOutput() const { return FCanPrint && FPageValid; }
  bool InPageBand() const { return FInPageBand; }
  bool AtPageTop(const TRptRect& ACursor) const { return ACursor.Top <= FClientRect.Top; }
  const TRptRect& PageRect() const { return FPageRect; }
  const TRptRect& ClientRect() const { return FClientRect; }
  const TRptRect& PageStartRect() const { return FPageStartRect; }
  const TRptRect& PageEndRect() const { return FPageEndRect; }
  // Draws the text with the top of its cell at x, y in the font (black).
  void DrawTextAt(TTargetInfo& ATarget, int AX, int AY, const QString& AText, const QFont& AFont);
  // A line of the given 1/300-inch width, black.
  void DrawLine(TTargetInfo& ATarget, int AWidth300, int AX1, int AY1, int AX2, int AY2);

private:
  void LayoutPage(const TRptRect& AOutRect, bool AMeasure);
  void PrintPageBands();
  void ClipToClient(bool AClip);

  std::unique_ptr<TFieldEvaluator> FEvaluator;
  TFontList FFontList;
  QFont* FFntDefault;
  QFont* FFntHeader;
  QFont* FFntFooter;
  QFont* FFntTitle;
  QFont* FFntSubTitle1;
  QFont* FFntSubTitle2;
  QFont* FFntSubTitle3;
  QFont* FFntBold;
  QFont* FFntSmall;
  QFont* FFntCourier;
  std::unique_ptr<TRptBand> FBndPageStart;
  std::unique_ptr<TRptBand> FBndClient;
  std::unique_ptr<TRptBand> FBndPageEnd;
  TRptLCRLabel* FHeader = nullptr;
  TRptLCRLabel* FFooter = nullptr;

  TTargetInfo* FTarget = nullptr;
  TRptRect FPageRect;
  TRptRect FPageStartRect;
  TRptRect FPageEndRect;
  TRptRect FClientRect;
  TRptRect FLastRect;
  int FLastPixelsPerInch = 0;
  bool FContentChanged = true;
  int FCurrentPage = 0;
  int FNumPages = 0;
  bool FCanPrint = true;
  bool FPageValid = true;
  bool FInPageBand = false;
  bool FClipping = false;
  std::optional<TFontTextMetrics> FFallbackMetrics;
  QPointer<TfmWait> FWaitWindow;
};
