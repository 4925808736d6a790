// The grid's contact sheets and card layouts, drawn on the print preview's
// page or on the printer through one target.
#include "imaging/ui/thumb_window_ex.h"

#include "core/controls/draw_helpers.h"
#include "core/controls/target_info.h"
#include "core/system/user_registry.h"
#include "imaging/bitmap/bitmap_rotation.h"
#include "imaging/bitmap/bitmap_shrink.h"
#include "imaging/readers/fit_graphic.h"
#include "printing/message_format.h"
#include "printing/print_preview.h"
#include "printing/printer_backend.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

// A file to print: a copy of its entry and where the entry stood in the
// grid's list, to find its thumbnail there at the moment it is drawn.
struct TThumbWindowEx::TPrintFile {
  TBmpFileEntry Entry;
  int Index = -1;
};

namespace {

// Sets the grid's printing flag for one print and clears it on every way
// out, a printer's refusal included.
class TPrintingScope {
public:
  // The destructor clears the flag whatever it was before, so a nested scope would end the outer
  // one's protection. The print methods therefore test the flag and return before they create a
  // scope.
  explicit TPrintingScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TPrintingScope() { FFlag = false; }
  TPrintingScope(const TPrintingScope&) = delete;
  TPrintingScope& operator=(const TPrintingScope&) = delete;

private:
  bool& FFlag;
};

// Holds the target's canvas lock for the whole print.
class TTargetLock {
public:
  explicit TTargetLock(TTargetInfo& target) : FTarget(target) { FTarget.Lock(); }
  ~TTargetLock() { FTarget.Unlock(); }
  TTargetLock(const TTargetLock&) = delete;
  TTargetLock& operator=(const TTargetLock&) = delete;

private:
  TTargetInfo& FTarget;
};

void Status(TPreviewDialog* sender, const char* format, const QStringList& args)
{
  // Without a dialog the message is dropped, so a print can run with no sender.
  if (sender)
    sender->StatusMessage(FormatMessage(QString::fromLatin1(format), args));
}

// The order is the one the message formats receive: page, cell on the page counted from 1, cells
// on the page, file name without its folder.
QStringList StatusArgs(int page, int number, int onPage, const QString& fileName)
{
  return {QString::number(page), QString::number(number), QString::number(onPage),
          QFileInfo(fileName).fileName()};
}

// The page count into the preview's page record, the target's range lowered
// to it; an empty job keeps one blank page in the preview.
TPrintPageRange SetPageCount(TPreviewDialog* sender, TTargetInfo& target, int pages)
{
  if (sender && sender->PrintPages()) {
    TPrintPageRecord& record = *sender->PrintPages();
    record.MaxPage = std::max(1, pages);
    record.CurrentPage = std::min(record.CurrentPage, record.MaxPage);
  }
  // The lowered range is written back, so the caller's target keeps it after the print. With no
  // pages First is at most 0, the range is empty and both print methods return before their page
  // loop.
  const TPrintPageRange range = ClampPrintPageRange(target.MinPrintPage, target.MaxPrintPage, pages);
  target.MinPrintPage = range.First;
  target.MaxPrintPage = range.Last;
  return range;
}

// The fit is worked out for a box at the origin and then moved to the real one. An empty bitmap or
// a failed fit gives an empty rectangle, which the callers take as nothing to draw.
QRect FitInBox(const TBitmap& bitmap, const QRect& box)
{
  QRect rect;
  if (bitmap.Empty() || !FitGraphicRectCentered(bitmap.Width(), bitmap.Height(), bitmap.XPelsPerMeter,
                                                bitmap.YPelsPerMeter, box.width(), box.height(),
                                                rect, true))
    return {};
  return rect.translated(box.topLeft());
}

// The preview stretches the picture onto its page; the printer gets it
// halved first when it is far larger than printed.
void DrawPicture(TPreviewDialog* sender, TTargetInfo& target, TBitmap& bitmap, const QRect& rect,
                 bool squeeze, const QStringList& status)
{
  QPainter& painter = *target.Canvas->Painter();
  if (target.TargetDisplay != tdPrinter) {
    painter.drawImage(rect, bitmap.Image());
    return;
  }
  if (squeeze) {
    Status(sender, thumbprint::kSqueezing, status);
    // A bitmap of 4000 by 3000 printed at 800 by 600 is reduced to 401 by 301 and then stretched
    // to the unchanged rect. The reduction changes the caller's bitmap, so a repeated card in
    // PrintCards goes on with the smaller one.
    if (PrintNeedsSqueeze(QSize(bitmap.Width(), bitmap.Height()), rect.size())) {
      const QSize size = PrintSqueezedSize(rect.size());
      ResizeBitmap(bitmap, size.width(), size.height(), true);
    }
  }
  Status(sender, thumbprint::kPrinting, status);
  PrintBitmapStretched(painter, bitmap, rect);
}

void GreyDottedFrame(QPainter& painter, const QRect& rect)
{
  painter.save();
  painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  // An outline drawn with a one pixel pen reaches one pixel beyond the rectangle's width and
  // height, hence the adjustment that keeps it inside.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}

void EndPage(TPreviewDialog* sender, TTargetInfo& target, int page, int lastPage)
{
  if (target.TargetDisplay != tdPrinter)
    return;
  Status(sender, thumbprint::kPageCompleted, {QString::number(page)});
  // A sheet is started only between pages: a range of 2 to 4 starts one after page 2 and one after
  // page 3, so no blank sheet follows the last.
  if (page < lastPage)
    StartNewSheet(target);
}

}  // namespace

// Entries are copied under the list lock, so the page loops can run without holding it. Entries
// that are not images are left out, so Index, the place in the list, can be higher than the place
// in the returned vector.
std::vector<TThumbWindowEx::TPrintFile> TThumbWindowEx::PrintFiles(bool selectedOnly) const
{
  std::vector<TPrintFile> files;
  std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
  for (int i = 0; i < FFileList->Count(); ++i) {
    const PBmpFileEntry entry = FFileList->Items(i);
    if (entry->FileType != tfbImage || (selectedOnly && !entry->Selected))
      continue;
    files.push_back({*entry, i});
    files.back().Entry.JPGEntry = nullptr;  // read from the list when drawn
  }
  return files;
}

// A full picture is loaded from the file without the list lock; a thumbnail is fetched from the
// list under it. An empty bitmap means there is nothing to show, and the callers go on with the
// rest of the cell.
TBitmap TThumbWindowEx::PrintPicture(const TPrintFile& file, TPreviewDialog* Sender, bool full,
                                     int page, int number, int onPage)
{
  if (full) {
    Status(Sender, thumbprint::kLoading, StatusArgs(page, number, onPage, file.Entry.FileName));
    TBitmapRes loaded;
    if (!LoadImageFile(file.Entry.FileName, loaded, 0, {}))
      return {};
    return loaded.Bitmap();
  }
  TBitmap thumb;
  // A builder may be linking a new thumbnail to this record right now.
  std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
  // The list may have changed since PrintFiles copied it, so the index must still be in range and
  // the entry there must still have the same file name; otherwise the result stays empty rather
  // than showing another file's thumbnail.
  if (file.Index < FFileList->Count()) {
    const PBmpFileEntry entry = FFileList->Items(file.Index);
    if (entry->FileName == file.Entry.FileName && entry->JPGEntry &&
        !FFileList->GetBitmap(entry->JPGEntry, thumb))
      thumb = TBitmap();
  }
  return thumb;
}

void TThumbWindowEx::PrintPageFooter(TTargetInfo& TargetInfo, const QString& AFolder, int Page,
                                     int PageCount)
{
  if (!TargetInfo.Canvas || !TargetInfo.Canvas->HandleAllocated())
    return;
  const QFont font(GetPropFontName(), 8);
  // The footer's font replaces the one the caller had adapted, and ForgetFont at the end drops it,
  // so a caller that goes on drawing text must adapt its own font again.
  TargetInfo.AdaptFont(font);
  TCanvas& canvas = *TargetInfo.Canvas;
  const QRect& out = TargetInfo.OutRect;
  const int right = out.left() + out.width();
  const int y = out.top() + out.height();
  const QLocale locale;
  const QDateTime now = QDateTime::currentDateTime();
  const QString title = ApplicationTitle() + u' ' +
                        locale.toString(now.date(), QLocale::LongFormat) + u' ' +
                        locale.toString(now.time(), QLocale::ShortFormat);
  const QString pages = QStringLiteral("%1 / %2").arg(Page).arg(PageCount);
  const int folderWidth = AFolder.isEmpty() ? 0 : int(std::ceil(canvas.TextWidth(AFolder)));
  const int titleWidth = int(std::ceil(canvas.TextWidth(title)));
  // The gap is measured in the footer's own font, so it grows with the resolution as the texts do.
  const int gap = int(std::ceil(canvas.TextWidth(QStringLiteral("WWW"))));
  canvas.Painter()->setPen(Qt::black);
  if (!AFolder.isEmpty())
    canvas.TextOut(out.left(), y, AFolder);
  canvas.TextOut(FooterTitleLeft(out.left(), right, titleWidth, folderWidth, gap), y, title);
  canvas.TextOut(right - canvas.TextWidth(pages), y, pages);
  TargetInfo.ForgetFont();
}

void TThumbWindowEx::PrintThumbnails(TPreviewDialog* Sender, TTargetInfo& TargetInfo,
                                     double PrintSize, double PrintOffset, bool QuickPrint,
                                     const QString& Folder)
{
  // A call made while a print is running returns at once. The canvas handle is checked here
  // because the painter is dereferenced below without a further test.
  if (FPrinting || !TargetInfo.Canvas || !TargetInfo.Canvas->HandleAllocated())
    return;
  // A print takes the thumbnails as the finished read has them.
  FinishReading();
  // The flag is set before the target is locked, and as locals are destroyed in reverse order, the
  // target is unlocked before the flag is cleared.
  const TPrintingScope printing(FPrinting);
  const TTargetLock lock(TargetInfo);
  std::vector<TPrintFile> files;
  {
    // The lock spans both the count and the copy, so the selection cannot change between them;
    // PrintFiles locks again, which a recursive mutex allows. One selected entry does not limit
    // the print: with 1 selected all images are taken, with 2 only the selected ones.
    std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
    files = PrintFiles(FFileList->SelCount() > 1);
  }
  const QFont font(GetPropFontName(), 7);
  TargetInfo.AdaptFont(font);
  TCanvas& canvas = *TargetInfo.Canvas;
  QPainter& painter = *canvas.Painter();
  // The font must be adapted before its height is read. The same value goes into the layout and
  // later into NameRect, which keeps the name directly below the picture box.
  const int textHeight = int(std::ceil(TargetInfo.TextHeight));
  const TThumbSheetLayout layout =
      ThumbSheetLayout(TargetInfo.OutRect, TargetInfo.PixelsPerInch, PrintSize, PrintOffset,
                       textHeight, int(files.size()));
  const TPrintPageRange range = SetPageCount(Sender, TargetInfo, layout.Pages);
  if (range.Empty()) {
    // The font was adapted above, so this way out has to drop it as the normal end does.
    TargetInfo.ForgetFont();
    return;
  }
  const bool onPrinter = TargetInfo.TargetDisplay == tdPrinter;
  // The preview and a quick print make do with the stored thumbnails; only a normal print loads
  // each file.
  const bool full = onPrinter && !QuickPrint;
  const QFontMetrics metrics(canvas.Font(), canvas.Device());
  const QPen framePen(Qt::black, TargetInfo.PenWidth300(2), Qt::SolidLine, Qt::SquareCap,
                      Qt::MiterJoin);
  for (int page = range.First; page <= range.Last; ++page) {
    if (TargetInfo.TargetDisplay == tdPreview)
      GreyDottedFrame(painter, TargetInfo.OutRect);
    // Pages count from 1, files from 0. With 30 files and 12 cells a page, page 3 starts at file
    // 24 and has min(12, 6) = 6 cells.
    const int first = (page - 1) * layout.CellsPerPage();
    const int onPage = std::min(layout.CellsPerPage(), int(files.size()) - first);
    for (int n = 0; n < onPage; ++n) {
      const TPrintFile& file = files[std::size_t(first + n)];
      painter.save();
      painter.setPen(framePen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(layout.CellRect(n));
      painter.restore();

      TBitmap picture = PrintPicture(file, Sender, full, page, n + 1, onPage);
      // Without a picture the rectangle is empty and the cell keeps just its frame and name.
      const QRect rect = FitInBox(picture, layout.PictureBox(n));
      if (!rect.isEmpty())
        DrawPicture(Sender, TargetInfo, picture, rect, full,
                    StatusArgs(page, n + 1, onPage, file.Entry.FileName));

      const QRect nameRect = layout.NameRect(n, textHeight);
      const QString name = metrics.elidedText(QFileInfo(file.Entry.FileName).fileName(),
                                              Qt::ElideRight, nameRect.width());
      painter.setFont(canvas.Font());
      painter.setPen(Qt::black);
      painter.drawText(nameRect, Qt::AlignCenter | Qt::TextSingleLine, name);
    }
    if (!Folder.isEmpty()) {
      PrintPageFooter(TargetInfo, Folder, page, layout.Pages);
      // The footer ended with ForgetFont, and the names on the next page are drawn with the canvas
      // font, so the sheet's font is adapted again.
      TargetInfo.AdaptFont(font);
    }
    EndPage(Sender, TargetInfo, page, range.Last);
  }
  TargetInfo.ForgetFont();
}

void TThumbWindowEx::PrintCards(TPreviewDialog* Sender, TTargetInfo& TargetInfo, int XCount,
                                int YCount, const QString& Folder, bool OneImagePerPage,
                                TPrintImageInfos Infos)
{
  if (FPrinting || !TargetInfo.Canvas || !TargetInfo.Canvas->HandleAllocated())
    return;
  // A print takes the thumbnails as the finished read has them.
  FinishReading();
  const TPrintingScope printing(FPrinting);
  const TTargetLock lock(TargetInfo);
  // CardLayout raises the counts to 1 too, but the product is needed before that: a zero here
  // would give no copies at all.
  XCount = std::max(1, XCount);
  YCount = std::max(1, YCount);
  std::vector<TPrintFile> files;
  {
    std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
    // With one image per page only selected entries count, even a single one; with none selected
    // the job has no pages.
    files = PrintFiles(OneImagePerPage || FFileList->SelCount() > 1);
  }
  if (OneImagePerPage) {
    std::vector<TPrintFile> repeated;
    // Each file is repeated once per cell and so fills exactly one page: 2 files at 2 by 3 give 12
    // cards on 2 pages.
    repeated.reserve(files.size() * std::size_t(XCount * YCount));
    for (const TPrintFile& file : files)
      repeated.insert(repeated.end(), std::size_t(XCount * YCount), file);
    files = std::move(repeated);
  }
  const TCardLayout layout =
      CardLayout(TargetInfo.OutRect, TargetInfo.PixelsPerInch, XCount, YCount, int(files.size()));
  const TPrintPageRange range = SetPageCount(Sender, TargetInfo, layout.Pages);
  if (range.Empty())
    return;
  const bool full = TargetInfo.TargetDisplay == tdPrinter;
  QPainter& painter = *TargetInfo.Canvas->Painter();

  // The last picture as turned for its cell: repeated cards reuse it.
  TBitmap picture;
  TPrintImageRotate turn = pirNone;
  // No file has index -1, so the first card always fetches its picture.
  int pictureOf = -1;
  for (int page = range.First; page <= range.Last; ++page) {
    const int first = (page - 1) * layout.CellsPerPage();
    const int onPage = std::min(layout.CellsPerPage(), int(files.size()) - first);
    for (int n = 0; n < onPage; ++n) {
      TPrintFile& file = files[std::size_t(first + n)];
      const QRect box = layout.Box(n);
      // Copies of a file are neighbours, so one remembered picture is enough. The turn can be
      // reused as well, since each box of the layout has the same size. An empty result is
      // remembered too, so a file that fails to load is not tried again for its next copies.
      if (pictureOf != file.Index) {
        picture = PrintPicture(file, Sender, full, page, n + 1, onPage);
        pictureOf = file.Index;
        turn = picture.Empty() ? pirNone
                               : ChooseCardTurn(QSize(picture.Width(), picture.Height()), box.size());
        if (turn == pirLeft)
          RotateBitmapQuarter(picture);
        else if (turn == pirRight)
          RotateBitmapThreeQuarters(picture);
        // A quarter turn exchanges the axes, so the horizontal and vertical resolution must change
        // places as well, or FitInBox would distort a picture whose two values differ.
        if (turn != pirNone)
          std::swap(picture.XPelsPerMeter, picture.YPelsPerMeter);
      }
      const QRect rect = FitInBox(picture, box);
      if (!rect.isEmpty())
        DrawPicture(Sender, TargetInfo, picture, rect, full,
                    StatusArgs(page, n + 1, onPage, file.Entry.FileName));
      // A page with a single cell uses only the file info handler; the block handler is not a
      // fallback when that one is unset. Either is called even if the picture is empty.
      if (layout.CellsPerPage() == 1) {
        if (FOnPrintFileInfo)
          FOnPrintFileInfo(TargetInfo, file.Entry.FileName, picture);
      } else if (FOnPrintInfoBlock) {
        // The handler gets the address of the local copy, whose JPGEntry is null and which lives
        // only until this print ends.
        FOnPrintInfoBlock(TargetInfo, &file.Entry, picture, rect, turn);
      }
      if (TargetInfo.TargetDisplay == tdPreview)
        GreyDottedFrame(painter, layout.InsetCell(n));
    }
    // Unlike on the contact sheets, a folder alone is not enough: the footer must also be asked
    // for in Infos.
    if (!Folder.isEmpty() && Infos.Contains(piiPageFooter))
      PrintPageFooter(TargetInfo, Folder, page, layout.Pages);
    EndPage(Sender, TargetInfo, page, range.Last);
  }
}
