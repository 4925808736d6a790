/*
 * Turns the window's print commands into runs of the print preview dialog. A command settles its
 * questions and shared state first, then hands the dialog two callbacks, one for printing and one
 * for painting the preview, which draw into the target they are given. The shown image is drawn
 * here page by page, while contact sheets and cards are left to the grid, which calls back for the
 * file line and the text block once AttachGrid has hooked them up. The callbacks read layout, card
 * texts and sizes from TMainState while the dialog runs, so these must be set before it is
 * started.
 */
#include "app/logic/print_actions.h"

#include "core/date_time.h"
#include "core/controls/draw_helpers.h"
#include "core/files/file_helpers.h"
#include "core/controls/target_info.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/exif_info.h"
#include "imaging/jpeg/exif_reader.h"
#include "imaging/loading/image_loader.h"
#include "imaging/ui/thumb_window_ex.h"
#include "app/logic/card_layouts.h"
#include "app/logic/main_texts.h"
#include "printing/printer_backend.h"

#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {
const QString kTitlePrefix = QStringLiteral("Orvane Picrova: ");

QString Location(const TMainState& s)
{
  return QStringLiteral("Location: ") + s.FPath;
}

// Puts the card layout back however the run ends.
class TLayoutIndexGuard {
public:
  // Saves the index at construction, so the guard has to be declared before the caller overwrites
  // it. It keeps a reference, so the guarded variable must outlive it.
  explicit TLayoutIndexGuard(std::int32_t& index) : FIndex(index), FSaved(index) {}
  ~TLayoutIndexGuard() { FIndex = FSaved; }
  TLayoutIndexGuard(const TLayoutIndexGuard&) = delete;
  TLayoutIndexGuard& operator=(const TLayoutIndexGuard&) = delete;

private:
  std::int32_t& FIndex;
  std::int32_t FSaved;
};

// Ends the printer's document also when painting raised.
class TDocGuard {
public:
  // The document begins here and ends in the destructor. A question that may cancel the job
  // therefore has to be asked before the guard is created.
  TDocGuard(TPrinterBackend& printer, const QString& title) : FPrinter(printer)
  {
    FPrinter.BeginDoc(title);
  }
  ~TDocGuard() { FPrinter.EndDoc(); }
  TDocGuard(const TDocGuard&) = delete;
  TDocGuard& operator=(const TDocGuard&) = delete;

private:
  TPrinterBackend& FPrinter;
};
}  // namespace

// Bit n stands for entry n of kCardInfoChoices: bits 5 (binary 101) give piiMakeModel and
// piiDateTime. Bits beyond the last choice are ignored. Reordering the choices changes what a bit
// means, so the option texts in ActFilePrintCardsExecute must keep the same order.
TPrintImageInfos CardInfosFromBits(int bits)
{
  TPrintImageInfos infos;
  int n = 0;
  for (const TPrintImageInfo i : kCardInfoChoices) {
    if (bits & (1 << n))
      infos.Include(i);
    ++n;
  }
  return infos;
}

// A member that is not among the choices, such as piiPath, gets no bit, so CardInfosFromBits does
// not bring it back.
int CardInfosToBits(TPrintImageInfos infos)
{
  int bits = 0;
  int n = 0;
  for (const TPrintImageInfo i : kCardInfoChoices) {
    if (infos.Contains(i))
      bits |= 1 << n;
    ++n;
  }
  return bits;
}

// With 3 images a range of 2 to 9 becomes 2 to 3, and 5 to 9 becomes 3 to 3. Without a record, or
// with a single image, the range stays as it came. A first page of 0 passes through the minimum
// unchanged and gives false.
bool ClampImagePages(TPrintPageRecord* pages, TTargetInfo& target, int imgCount)
{
  if (pages && imgCount > 1) {
    pages->MaxPage = imgCount;
    pages->CurrentPage = std::min(pages->CurrentPage, imgCount);
    target.MinPrintPage = std::min(target.MinPrintPage, imgCount);
    target.MaxPrintPage = std::min(target.MaxPrintPage, imgCount);
  }
  return target.MinPrintPage != 0;
}

// FileName is the main switch: without it the path and size flags have no effect. With name and
// size set, an 800 x 600 picture gives "a.jpg, 800 x 600 pix.", followed by the byte size only
// when that is above 0.
QString PrintFileInfoText(const TPrnFileInfo& info, const QString& fileName, int width,
                          int height, std::int64_t fileSize)
{
  if (!info.FileName)
    return {};
  QString text = info.FilePath ? fileName : QFileInfo(fileName).fileName();
  if (info.FileSize) {
    text += QStringLiteral(", %1 x %2 pix.").arg(width).arg(height);
    if (fileSize > 0)
      text += QStringLiteral(", ") + FormatByteSize(double(fileSize));
  }
  return text;
}

// The order of the add calls is the order on the card. piiPath adds no line of its own but turns
// the name line into the full path, and piiPageFooter adds none at all.
QStringList InfoBlockLines(TPrintImageInfos infos, const TCardTextSource& source)
{
  QStringList lines;
  const auto add = [&lines](TPrintImageInfos set, TPrintImageInfo i, const QString& line) {
    if (set.Contains(i) && !line.isEmpty())
      lines << line;
  };
  // The space goes in only between two present parts, so a model without a make does not start
  // with a blank.
  QString makeModel = source.Make;
  if (!source.Model.isEmpty())
    makeModel += (makeModel.isEmpty() ? QString() : QStringLiteral(" ")) + source.Model;
  add(infos, piiMakeModel, makeModel);
  add(infos, piiName,
      infos.Contains(piiPath) ? source.FileName : QFileInfo(source.FileName).fileName());
  add(infos, piiDateTime, source.DateTime);
  QString size = QStringLiteral("%1 x %2 pix.").arg(source.Width).arg(source.Height);
  if (source.FileSize > 0)
    size += QStringLiteral(", ") + FormatByteSize(double(source.FileSize));
  add(infos, piiImageInfo, size);
  return lines;
}

TInfoBlockAnchor InfoBlockAnchorFor(const QRect& r, qreal margin, TPrintImageRotate rot)
{
  // QRect::right() and bottom() lie one less than left plus width and top plus height, so the true
  // edges are computed here. For a 200 x 100 rectangle at 0,0 and a margin of 5, pirNone anchors
  // at 195,95, pirLeft at 195,5 and pirRight at 5,95.
  const qreal right = r.left() + r.width();
  const qreal bottom = r.top() + r.height();
  switch (rot) {
  case pirLeft: return {right - margin, r.top() + margin, 1};
  case pirRight: return {r.left() + margin, bottom - margin, 2};
  case pirNone: break;
  }
  return {right - margin, bottom - margin, 0};
}

// The range includes both ends: pages 3 to 5 are 5 - 3 + 1 = 3 pages and ask, 3 to 4 are two and
// do not.
bool SheetPrintNeedsConfirmation(int maxPage, int minPrintPage, int maxPrintPage)
{
  return maxPage > 1 && maxPrintPage - minPrintPage + 1 > 2;
}

// The page counts from 0 here; DrawImagePages passes its page number less one.
bool TPrintHost::LoadPage(const QString& fileName, int page, TBitmapRes& bitmap)
{
  return LoadImageToBitmap(fileName, bitmap, page);
}

// ---- the shown image

void TPrintActions::PrintImage(bool preview)
{
  FHost.StopSlideShow();
  FHost.LeaveFullScreen();
  FHost.EnsureImageLoaded();
  const TAutoPrintMode mode = FHost.PrintMode(preview ? apmManual : apmPrint);
  // With fewer than two selected the shown bitmap itself is printed; from two on the selection
  // goes through the grid's card printer.
  if (FHost.SelectedCount() < 2) {
    RunImagePreview(mode);
    return;
  }
  TMainState& s = FHost.State();
  // Layout 0 holds for this run only. RunCards returns after the dialog is done, so its callbacks
  // still see the 0 and the guard then puts the user's layout back.
  TLayoutIndexGuard keep(s.FPreferences.CardLayoutIndex);
  s.FPreferences.CardLayoutIndex = 0;
  // With this flag off CardsPreviewPaint hands the grid an empty text instead of the location.
  TFlagGuard cards(s.FPrintCards, false);
  RunCards(mode);
}

void TPrintActions::CommandLinePrint()
{
  FHost.StopSlideShow();
  FHost.LeaveFullScreen();
  RunImagePreview(FHost.PrintMode(apmManual));
}

void TPrintActions::RunImagePreview(TAutoPrintMode mode)
{
  const TBitmapRes* shown = FHost.ShownBitmap();
  if (!shown || shown->Empty())
    return;
  const std::unique_ptr<TPreviewDialog> dialog = FHost.CreatePreview();
  dialog->HelpJump = QString::fromLatin1(kHelpTopic);
  const TBitmap& bmp = shown->Bitmap();
  // Only the size and resolution of the bitmap are handed over. The callbacks ask the host for the
  // shown bitmap again whenever they draw.
  dialog->ExecuteEx(
      bmp.Width(), bmp.Height(), mode,
      [this](TPreviewDialog* d, TTargetInfo* t) { ImagePrint(d, t); },
      [this](TPreviewDialog* d, TTargetInfo* t) { ImagePreviewPaint(d, t); },
      bmp.XPelsPerMeter, bmp.YPelsPerMeter, FHost.PrintFileName());
}

void TPrintActions::ImagePreviewPaint(TPreviewDialog* Sender, TTargetInfo* TargetInfo)
{
  DrawImagePages(Sender, TargetInfo, false);
}

void TPrintActions::ImagePrint(TPreviewDialog* Sender, TTargetInfo* TargetInfo)
{
  TDocGuard doc(Sender->Printer(),
                kTitlePrefix + QFileInfo(FHost.State().FFileName).fileName());
  DrawImagePages(Sender, TargetInfo, true);
}

// Draws for both preview and printer, so the two place the picture alike. Page numbers count from
// 1 while FImgIndex counts from 0, so the shown image with index 2 is page 3.
void TPrintActions::DrawImagePages(TPreviewDialog* Sender, TTargetInfo* TargetInfo,
                                   bool printing)
{
  TMainState& s = FHost.State();
  TPrintPageRecord* pages = Sender->PrintPages();
  if (!ClampImagePages(pages, *TargetInfo, s.FImgCount))
    return;
  const TBitmapRes* shown = FHost.ShownBitmap();
  if (!shown)
    return;
  int first = TargetInfo->MinPrintPage;
  int last = TargetInfo->MaxPrintPage;
  // The preview paints a single page: the dialog's current one or, without a page record, the
  // shown image.
  if (!printing)
    first = last = pages ? pages->CurrentPage : s.FImgIndex + 1;
  QPainter* painter = TargetInfo->Canvas->Painter();
  if (!painter)
    return;
  for (int page = first; page <= last; ++page) {
    TBitmapRes loaded;
    const TBitmap* bmp = &shown->Bitmap();
    // The shown page is already in memory; another one is loaded into a bitmap that lives for this
    // turn of the loop only. That keeps one extra page in memory at a time, and bmp must not be
    // used beyond the turn.
    if (page != s.FImgIndex + 1) {
      if (!FHost.LoadPage(s.FFileNameLoaded, page - 1, loaded))
        bmp = nullptr;
      else
        bmp = &loaded.Bitmap();
    }
    // A page that cannot be loaded stays blank, but the loop goes on and still changes the sheet,
    // so later pages keep their place.
    if (bmp && !bmp->Empty()) {
      if (printing)
        PrintBitmapStretched(*painter, *bmp, TargetInfo->OutRect);
      else
        painter->drawImage(TargetInfo->OutRect, bmp->Image());
      PrintFileInfoLine(*TargetInfo, s.FFileNameLoaded, *bmp);
    }
    // The sheet changes between pages and not after the last one, which would add an empty sheet:
    // pages 2 to 4 call this twice.
    if (printing && page < last)
      Sender->Printer().NewPage();
  }
}

void TPrintActions::PrintFileInfoLine(TTargetInfo& TargetInfo, const QString& AFileName,
                                      const TBitmap& ABitmap)
{
  const TMainState& s = FHost.State();
  // The file size is looked up only when the state holds a positive one; the 0 passed otherwise
  // leaves it out of the text.
  const QString text = PrintFileInfoText(s.FPreferences.PrnFileInfo, AFileName, ABitmap.Width(),
                                         ABitmap.Height(),
                                         s.FFileSize > 0 ? GetFileSize64(AFileName) : 0);
  if (text.isEmpty() || !TargetInfo.Canvas->HandleAllocated())
    return;
  const QFont font(GetPropFontName(), 8);
  TargetInfo.AdaptFont(font);
  // Measured after AdaptFont, since height and width depend on the font set there.
  const qreal h = TargetInfo.Canvas->TextHeight();
  const qreal w = TargetInfo.Canvas->TextWidth(text);
  const QRect& r = TargetInfo.OutRect;
  // Centred under the image: a text 300 wide below an image 1000 wide that starts at 100 begins at
  // 100 + 350 = 450. A text wider than the image sticks out equally on both sides.
  TargetInfo.Canvas->TextOut(r.left() + (r.width() - w) / 2, r.top() + r.height() + h, text);
  TargetInfo.ForgetFont();
}

// ---- thumbnails and cards

bool TPrintActions::AskPages(TPreviewDialog* Sender, TTargetInfo* TargetInfo)
{
  const TPrintPageRecord* pages = Sender->PrintPages();
  // Without a page record nothing is asked and the job goes ahead.
  if (pages && SheetPrintNeedsConfirmation(pages->MaxPage, TargetInfo->MinPrintPage,
                                           TargetInfo->MaxPrintPage))
    return FHost.ConfirmPages(TargetInfo->MaxPrintPage - TargetInfo->MinPrintPage + 1);
  return true;
}

void TPrintActions::ActFilePrintThumbExecute()
{
  FHost.StopSlideShow();
  FHost.LeaveFullScreen();
  FHost.EnsureImageLoaded();
  const std::unique_ptr<TPreviewDialog> dialog = FHost.CreatePreview();
  dialog->HelpJump = QString::fromLatin1(kHelpTopic);
  dialog->UseViewportPreview = true;
  dialog->Execute([this](TPreviewDialog* d, TTargetInfo* t) { ThumbnailsPrint(d, t); },
                  [this](TPreviewDialog* d, TTargetInfo* t) { ThumbnailsPreviewPaint(d, t); },
                  {}, FHost.PrintMode(apmManual), FHost.PrintFileName());
}

void TPrintActions::ThumbnailsPreviewPaint(TPreviewDialog* Sender, TTargetInfo* TargetInfo)
{
  TThumbWindowEx* grid = FHost.Thumbnails();
  if (!grid)
    return;
  const TMainState& s = FHost.State();
  // The stored size is in tenths of a millimetre, so 350 is passed as 35.0. The preview always
  // asks for the quick, low resolution, whatever was chosen for printing.
  grid->PrintThumbnails(Sender, *TargetInfo, s.FPreferences.ThumbNailPrnSize / 10.0,
                        s.FPreferences.ThumbNailPrnOffset / 10.0, true, Location(s));
}

void TPrintActions::ThumbnailsPrint(TPreviewDialog* Sender, TTargetInfo* TargetInfo)
{
  TThumbWindowEx* grid = FHost.Thumbnails();
  if (!grid || !AskPages(Sender, TargetInfo))
    return;
  TMainState& s = FHost.State();
  // Option 0 is the low resolution, the one FQuickThumbPrint stands for. The last choice is
  // preselected, and cancelling keeps it and prints nothing.
  int choice = s.FQuickThumbPrint ? 0 : 1;
  if (!FHost.SelectOption(slngPrintResHeader, slngPrintResCaption,
                          {slngPrintResLow, slngPrintResHigh}, choice))
    return;
  s.FQuickThumbPrint = choice == 0;
  TDocGuard doc(Sender->Printer(), kTitlePrefix + QStringLiteral("Thumbnails"));
  grid->PrintThumbnails(Sender, *TargetInfo, s.FPreferences.ThumbNailPrnSize / 10.0,
                        s.FPreferences.ThumbNailPrnOffset / 10.0, s.FQuickThumbPrint,
                        Location(s));
}

void TPrintActions::ActFilePrintCardsExecute()
{
  FHost.StopSlideShow();
  FHost.LeaveFullScreen();
  FHost.EnsureImageLoaded();
  TMainState& s = FHost.State();
  // The question works on a copy, so cancelling leaves the stored layout alone. Answers are stored
  // one by one: cancelling a later question ends the run but keeps the earlier ones.
  int layout = s.FPreferences.CardLayoutIndex;
  if (!FHost.SelectCardLayout(layout))
    return;
  s.FPreferences.CardLayoutIndex = layout;
  int bits = CardInfosToBits(s.FCardInfos);
  if (!FHost.SelectChecks(slngCardTextHeader, slngCardTextPrompt,
                          {slngCardText_Model, slngCardText_Name, slngCardText_DateTime,
                           slngCardText_SizeInfo, slngCardText_PageFooter},
                          slngCardText_All, bits))
    return;
  s.FCardInfos = CardInfosFromBits(bits);
  // Reset on every run, because the question below is asked only for layouts above 1. Otherwise an
  // earlier "fill" answer would carry over to a layout that never asked.
  s.FPostcardImgFillPage = false;
  if (s.FPreferences.CardLayoutIndex > 1) {
    int style = 0;
    if (!FHost.SelectOption(slngCardMultipleHeader, slngCardMultiplePrompt,
                            {slngCardMultipleOpt1, slngCardMultipleOpt2}, style))
      return;
    s.FPostcardImgFillPage = style == 1;
  }
  // Stays set after the run; PrintImage switches it off for its own cards.
  s.FPrintCards = true;
  RunCards(FHost.PrintMode(apmManual));
}

void TPrintActions::RunCards(TAutoPrintMode mode)
{
  const std::unique_ptr<TPreviewDialog> dialog = FHost.CreatePreview();
  dialog->HelpJump = QString::fromLatin1(kHelpTopic);
  dialog->UseViewportPreview = true;
  dialog->Execute([this](TPreviewDialog* d, TTargetInfo* t) { CardsPrint(d, t); },
                  [this](TPreviewDialog* d, TTargetInfo* t) { CardsPreviewPaint(d, t); }, {},
                  mode, FHost.PrintFileName());
}

void TPrintActions::CardsPreviewPaint(TPreviewDialog* Sender, TTargetInfo* TargetInfo)
{
  TThumbWindowEx* grid = FHost.Thumbnails();
  if (!grid)
    return;
  const TMainState& s = FHost.State();
  // An index that IsCardLayoutIndex refuses falls back to entry 0, so the table is not read out of
  // its bounds.
  const int index = IsCardLayoutIndex(s.FPreferences.CardLayoutIndex)
                        ? s.FPreferences.CardLayoutIndex
                        : 0;
  const TCardLayoutEntry& layout = kCardLayouts[std::size_t(index)];
  grid->PrintCards(Sender, *TargetInfo, layout.Columns, layout.Rows,
                   s.FPrintCards ? Location(s) : QString(), s.FPostcardImgFillPage, s.FCardInfos);
}

// Prints through the routine that paints the preview, so both use the same layout and texts. A
// refused page question returns before the document is opened.
void TPrintActions::CardsPrint(TPreviewDialog* Sender, TTargetInfo* TargetInfo)
{
  if (!AskPages(Sender, TargetInfo))
    return;
  TDocGuard doc(Sender->Printer(), kTitlePrefix + QStringLiteral("Cards"));
  CardsPreviewPaint(Sender, TargetInfo);
}

void TPrintActions::PrintInfoBlock(TTargetInfo& TargetInfo, PBmpFileEntry Entry,
                                   TBitmap& ABitmap, const QRect& ImageRect,
                                   TPrintImageRotate ImageRot)
{
  const TPrintImageInfos infos = FHost.State().FCardInfos;
  if (infos.Empty() || !Entry || Entry->FileType != tfbImage)
    return;
  TCardTextSource source;
  source.FileName = Entry->FileName;
  source.Width = ABitmap.Width();
  source.Height = ABitmap.Height();
  source.FileSize = Entry->FileSize;
  QStringList exif;
  // A failed read counts as no tags, whatever it left in the list.
  if (!ReadExifTags(Entry->FileName, exif))
    exif.clear();
  // The file's date is the fallback and gives way to a date recorded in the picture. If the result
  // is 0 the text stays empty and InfoBlockLines drops the line.
  TDateTime when = Entry->FileDateLocal;
  if (!exif.isEmpty()) {
    const TExifInfo info(exif);
    QString caption;
    info.GetMake(caption, source.Make);
    info.GetModel(caption, source.Model);
    TDateTime recorded = 0;
    if (info.GetTDateTime(recorded))
      when = recorded;
  }
  if (when != 0)
    source.DateTime = QLocale().toString(datetime::ToQDateTime(when), QLocale::ShortFormat);
  const QStringList lines = InfoBlockLines(infos, source);
  // The list is empty when, for example, only piiPageFooter is chosen.
  if (!lines.isEmpty())
    DrawInfoBlock(TargetInfo, lines, ImageRect, ImageRot);
}

void TPrintActions::DrawInfoBlock(TTargetInfo& TargetInfo, const QStringList& lines,
                                  const QRect& ImageRect, TPrintImageRotate ImageRot)
{
  TCanvas& canvas = *TargetInfo.Canvas;
  if (!canvas.HandleAllocated())
    return;
  const QFont font(GetPropFontName(), 6);
  TargetInfo.AdaptFont(font);
  // The margin is the width of one digit in the adapted font, so it scales with the text. It has
  // to be measured after AdaptFont.
  const qreal margin = canvas.TextWidth(QStringLiteral("0"));
  const TInfoBlockAnchor at = InfoBlockAnchorFor(ImageRect, margin, ImageRot);
  DrawOutlinedTextLines(canvas, true, true, lines, TargetInfo.PenWidth300(2), color::clBlack, color::clWhite,
                        at.Y, at.X, at.Rotation);
  // Levels the font again, so that a turned block does not tilt text drawn later on this canvas.
  SetFontAngle(canvas, 0);
  TargetInfo.ForgetFont();
}

// Both handlers capture this object, so it must stay alive for as long as the grid may print.
void TPrintActions::AttachGrid(TThumbWindowEx& grid)
{
  grid.SetOnPrintFileInfo([this](TTargetInfo& t, const QString& name, TBitmap& bmp) {
    PrintFileInfoLine(t, name, bmp);
  });
  grid.SetOnPrintInfoBlock(
      [this](TTargetInfo& t, PBmpFileEntry e, TBitmap& bmp, const QRect& r, TPrintImageRotate rot) {
        PrintInfoBlock(t, e, bmp, r, rot);
      });
}
