#pragma once
// The main window's printing: the shown image a page a sheet, selected
// images and cards through the grid's card printer, and contact sheets, all
// through the print preview. The window is reached through TPrintHost so
// that tests print into PDF files without it.
#include "app/logic/mainstate.h"
#include "imaging/ui/thumb_printing.h"
#include "printing/print_preview.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TBitmap;
class TBitmapRes;
class TThumbWindowEx;
class TTargetInfo;

// The card text choices in the order of the check list.
inline constexpr TPrintImageInfo kCardInfoChoices[] = {piiMakeModel, piiName, piiDateTime,
                                                       piiImageInfo, piiPageFooter};
// The check list's bits (bit n: choice n) to the set and back.
TPrintImageInfos CardInfosFromBits(int bits);
int CardInfosToBits(TPrintImageInfos infos);

// The pages of a multi-page file: the record's last page becomes the page
// count, its current page and the target's print range are kept within
// it. False when nothing is to be drawn (a first print page of 0).
bool ClampImagePages(TPrintPageRecord* pages, TTargetInfo& target, int imgCount);

// A sheet or card print asks first when the job has more than one page and
// more than two are chosen.
bool SheetPrintNeedsConfirmation(int maxPage, int minPrintPage, int maxPrintPage);

// The file line under a printed image; empty when none is printed.
QString PrintFileInfoText(const TPrnFileInfo& info, const QString& fileName, int width,
                          int height, std::int64_t fileSize);

// The lines of a card's text block, in print order, empty ones left out.
struct TCardTextSource {
  QString Make, Model;
  QString FileName;       // full path
  QString DateTime;       // already formatted; empty when unknown
  int Width = 0, Height = 0;
  std::int64_t FileSize = 0;
};
QStringList InfoBlockLines(TPrintImageInfos infos, const TCardTextSource& source);

// Where a card's text block sits: anchored one margin inside a corner of the
// image rectangle chosen by how the image was turned, and the turn of the
// text (0 none, 1 by 90 degrees, 2 by -90 degrees).
struct TInfoBlockAnchor {
  qreal X = 0, Y = 0;
  int Rotation = 0;
};
TInfoBlockAnchor InfoBlockAnchorFor(const QRect& imageRect, qreal margin, TPrintImageRotate rot);

// The window's side of printing.
class TPrintHost {
public:
  virtual ~TPrintHost() = default;
  virtual TMainState& State() = 0;
  // The bitmap the view shows; null without a view.
  virtual const TBitmapRes* ShownBitmap() = 0;
  virtual TThumbWindowEx* Thumbnails() = 0;
  virtual int SelectedCount() = 0;
  virtual void StopSlideShow() = 0;
  // Leaves the full-screen image window when it is open; nothing else of
  // the window changes.
  virtual void LeaveFullScreen() = 0;
  virtual bool EnsureImageLoaded() = 0;
  // The dialog of a print; tests give one on a PDF writer.
  virtual std::unique_ptr<TPreviewDialog> CreatePreview() = 0;
  // The mode a run asks for; tests turn it into one that prints unseen.
  virtual TAutoPrintMode PrintMode(TAutoPrintMode wanted) { return wanted; }
  virtual QString PrintFileName() { return {}; }
  // The questions, each true on OK.
  virtual bool ConfirmPages(int pages) = 0;
  virtual bool SelectOption(const QString& caption, const QString& prompt,
                            const QStringList& options, int& index) = 0;
  virtual bool SelectChecks(const QString& caption, const QString& prompt,
                            const QStringList& options, const QString& allText, int& bits) = 0;
  virtual bool SelectCardLayout(int& index) = 0;
  // A page of the shown file loaded apart; false when it cannot be.
  virtual bool LoadPage(const QString& fileName, int page, TBitmapRes& bitmap);
};

class TPrintActions {
public:
  static constexpr const char* kHelpTopic = "Picrova/Print/PrintSetup";

  explicit TPrintActions(TPrintHost& host) : FHost(host) {}

  void PrintImage(bool preview);
  void ActFilePrintImageExecute() { PrintImage(true); }
  void ActFilePrintImgNoPrevExecute() { PrintImage(false); }
  void ActFilePrintThumbExecute();
  void ActFilePrintCardsExecute();
  // The print switch: the preview of the shown bitmap, no loading.
  void CommandLinePrint();

  void ImagePreviewPaint(TPreviewDialog* Sender, TTargetInfo* TargetInfo);
  void ImagePrint(TPreviewDialog* Sender, TTargetInfo* TargetInfo);
  void ThumbnailsPreviewPaint(TPreviewDialog* Sender, TTargetInfo* TargetInfo);
  void ThumbnailsPrint(TPreviewDialog* Sender, TTargetInfo* TargetInfo);
  void CardsPreviewPaint(TPreviewDialog* Sender, TTargetInfo* TargetInfo);
  void CardsPrint(TPreviewDialog* Sender, TTargetInfo* TargetInfo);
  // The grid's events.
  void PrintFileInfoLine(TTargetInfo& TargetInfo, const QString& AFileName, const TBitmap& ABitmap);
  void PrintInfoBlock(TTargetInfo& TargetInfo, PBmpFileEntry Entry, TBitmap& ABitmap,
                      const QRect& ImageRect, TPrintImageRotate ImageRot);
  void DrawInfoBlock(TTargetInfo& TargetInfo, const QStringList& lines, const QRect& ImageRect,
                     TPrintImageRotate ImageRot);
  // Hooks the two events to the grid.
  void AttachGrid(TThumbWindowEx& grid);

private:
  void RunImagePreview(TAutoPrintMode mode);
  void RunCards(TAutoPrintMode mode);
  void DrawImagePages(TPreviewDialog* Sender, TTargetInfo* TargetInfo, bool printing);
  bool AskPages(TPreviewDialog* Sender, TTargetInfo* TargetInfo);

  TPrintHost& FHost;
};
