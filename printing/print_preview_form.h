#pragma once
// TfmPrintPreview: the "Printer Page Settings" window. It shows the page
// setup of TPageSetup in its fields, the preview page that the caller's
// callback paints, pages and zooms, and runs the print job; the rules live
// in page_setup.h.
#include "core/text/bd_timer.h"
#include "core/controls/color.h"
#include "core/controls/form_f1help.h"
#include "printing/page_setup.h"
#include "printing/print_preview.h"

#include <QFrame>
#include <QImage>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;
class QToolButton;
class TBitBtnResource;
class TBtnHelp;
class TPrinterBackend;

// The form's translatable texts, registered under "fmprevw".
extern QString slngLeft;
extern QString slngTop;
extern QString slngWidth;
extern QString slngHeight;
extern QString slngPageOfPage;
extern QString slngPrintOrClose;
extern QString slngInvalidPrinter;
extern QString slngPrintingDone;
extern QString slngMinWidth;
extern QString slngMinHeight;
extern QString slngPrinterBusy;
extern QString slngWaitSendData;
extern QString slngWaitPrint;
extern QString slngPrinterChanged;
// Registered for the bitmap export, never shown.
extern QString slngBuildMemBmp;
extern QString slngPaintMemBmp;
extern QString slngConvertColorsMemBmp;
extern QString slngSaveMemBmp;
extern QString slngCopyBitmap;
extern QString slngBmpComplete;
extern QString slngBmpExpCaption;
extern QString slngBmpExpPrompt;
extern QString slngBmpExpOptLast;
extern QString slngBmpExpOptCurrent;
extern QString slngBmpPrnDlgCaption;

// The hourglass for the lifetime of the guard.
class TWaitCursor {
public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

inline constexpr QLatin1String kPrintPreviewUnitId("fmprevw");
inline constexpr QLatin1String kPrintPreviewPositionId("PrintPreview");
// The scroll box around the preview page.
inline constexpr TColor kPreviewBoxColor = color::RGB(155, 154, 179);

class TfmPrintPreview : public TFormF1Help {
  Q_OBJECT
public:
  TfmPrintPreview(TPrinterBackend& printer, QWidget* parent = nullptr);
  ~TfmPrintPreview() override;

  void SetDefaults(const TPrintInfoRecord& APrintInfo);
  void SetFixBitmapSize(int ABmpWidthPix, int ABmpHeightPix);
  // Shows or hides "Size Ratio:" with its combo box; the size group ends
  // 6 pixels below the last control shown.
  void SetSizeRatioVisible(bool visible);
  bool Execute(TAutoPrintMode AutoPrint, const QString& AutoFileName);
  // The topic of F1 and of "&Help".
  void SetHelpTopic(const QString& topic);

  TOnPrintEvent OnPrint;
  TOnPrintEvent OnPreviewPaint;
  TOnPrintEvent OnBitmapPaint;
  TPreviewDialog* FPreviewDialog = nullptr;
  bool UseViewportPreview = false;

  const TPrintInfoRecord& PrintInfo() const { return FSetup.Info; }
  TPrintPageRecord& PrintPages() { return FPrintPages; }
  const TPageSetup& Setup() const { return FSetup; }
  // The print area in printer pixels as last computed.
  const QRect& PrintRect() const { return FPrintRect; }
  bool OK() const { return FOK; }
  bool IsPrinting() const { return FIsPrinting; }
  bool IsBWPrinter() const { return FIsBWPrinter; }
  int UserScale() const { return FUserScale; }
  bool RedrawRequest() const { return FRedrawRequest; }
  // The printer jobs go to: the PDF writer while printing to a file.
  TPrinterBackend& Printer() const { return *FPrinter; }

  void StatusMessage(const QString& AMessage);
  QString StatusText() const;
  QString PageText() const;
  const QImage& PreviewBitmap() const { return FPreviewBitmap; }

  // ---- the work of the buttons, keys and timers
  void ReadPrinterGeometry();
  // Source: the field being typed in, kept as typed.
  void UpdateControls(QLineEdit* Source = nullptr);
  void PaintPreview();
  bool RunPrintJob(bool WithDialog);
  void PrintToPdf(const QString& FileName);
  void PreviousPage();
  void NextPage();
  void FirstPage();
  void LastPage();
  void ZoomIn();
  void ZoomOut();
  // A change that repaints 500 ms after the last one.
  void RequestRedraw();
  // The 250 ms tick: repaints a pending request once the redraw timer ran out.
  void TimeOutTick();
  int PaintCount() const { return FPaintCount; }

  // ---- controls, for the layout and for tests
  QLineEdit* EdLeft() const { return FEdLeft; }
  QLineEdit* EdTop() const { return FEdTop; }
  QLineEdit* EdWidth() const { return FEdWidth; }
  QLineEdit* EdHeight() const { return FEdHeight; }
  QCheckBox* ChkCenter() const { return FChkCenter; }
  QCheckBox* ChkFitOnPage() const { return FChkFitOnPage; }
  QComboBox* CobSize() const { return FCobSize; }
  QLabel* LbSizeRatio() const { return FLbSizeRatio; }
  QGroupBox* GrpSize() const { return FGrpSize; }
  QRadioButton* RadPortrait() const { return FRadPortrait; }
  QRadioButton* RadLandscape() const { return FRadLandscape; }
  QRadioButton* RadMM() const { return FRadMM; }
  QRadioButton* RadMil() const { return FRadMil; }
  QLabel* LbLeft() const { return FLbLeft; }
  QLabel* LbWidth() const { return FLbWidth; }
  QPushButton* BtnBitmap() const { return FBtnBitmap; }
  QPushButton* BtnPrint() const;
  QPushButton* BtnHelp() const;
  QPushButton* BtnOK() const { return FBtnOK; }
  QWidget* UpDown() const { return FUpDown; }
  QWidget* PreviewPanel() const { return FPnPreview; }
  QWidget* PreviewImage() const { return FPreviewImage; }
  QScrollArea* ScrollBox() const { return FScrollBox; }
  QTimer* TimeOutTimer() const { return FTimeOut; }

  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildControls();
  void TranslateTexts();
  void ApplyControlStates();
  void ShowFields(TLengthFields fields, QLineEdit* except);
  void ShowPrinterOrientation();
  void UpdatePageStatus();
  void PlacePreviewImage();
  void EditChanged(QLineEdit* edit);
  void OrientationClicked();
  void UnitsClicked();
  void PrintClicked();
  void CloseClicked();
  void PrintAndClose();
  void RestoreAfterJob(bool APrinted);
  void HandleMouseOnImage(QEvent* event);
  bool HandleKey(QKeyEvent* event);
  bool HandleWheel(QWheelEvent* event);
  // Runs a handler of the window; an error is shown, not passed to Qt.
  template <class Fn>
  void Guarded(Fn&& fn);

  TPrinterBackend* FPrinter;
  TPageSetup FSetup;
  TPrintPageRecord FPrintPages;
  QRect FPrintRect;
  TPrintDialogSetup FDialogSetup;
  bool FIsBWPrinter = false;
  int FPreviewDisable = 0;
  bool FIsPrintPrepare = false;
  bool FIsPrinting = false;
  bool FEditModify = false;
  bool FRedrawRequest = false;
  TBdTimer FRedrawTimer;
  int FUserScale = 1;
  bool FMouseMove = false;
  int FMouseX = 0;
  int FMouseY = 0;
  int FMouseDif = 0;
  bool FOK = false;
  bool FClosingByBox = false;
  bool FActivated = false;
  QString FAutoFileName;
  int FPaintCount = 0;
  QImage FPreviewBitmap;

  QFrame* FPnPreview = nullptr;
  QLabel* FLbPainting = nullptr;
  QScrollArea* FScrollBox = nullptr;
  QWidget* FImageHost = nullptr;
  QWidget* FPreviewImage = nullptr;
  QGroupBox* FGrpOrientation = nullptr;
  QRadioButton* FRadPortrait = nullptr;
  QRadioButton* FRadLandscape = nullptr;
  QGroupBox* FGrpUnits = nullptr;
  QRadioButton* FRadMM = nullptr;
  QRadioButton* FRadMil = nullptr;
  QGroupBox* FGrpPosition = nullptr;
  QLabel* FLbLeft = nullptr;
  QLineEdit* FEdLeft = nullptr;
  QLabel* FLbTop = nullptr;
  QLineEdit* FEdTop = nullptr;
  QCheckBox* FChkCenter = nullptr;
  QGroupBox* FGrpSize = nullptr;
  QLabel* FLbWidth = nullptr;
  QLineEdit* FEdWidth = nullptr;
  QLabel* FLbHeight = nullptr;
  QLineEdit* FEdHeight = nullptr;
  QCheckBox* FChkFitOnPage = nullptr;
  QLabel* FLbSizeRatio = nullptr;
  QComboBox* FCobSize = nullptr;
  QPushButton* FBtnBitmap = nullptr;
  TBtnHelp* FBtnHelp = nullptr;
  TBitBtnResource* FBtnPrint = nullptr;
  QPushButton* FBtnOK = nullptr;
  QFrame* FPnPage = nullptr;
  QLabel* FLbPage = nullptr;
  QWidget* FUpDown = nullptr;
  QToolButton* FBtnPrev = nullptr;
  QToolButton* FBtnNext = nullptr;
  QLabel* FLbStatus = nullptr;
  QTimer* FTimeOut = nullptr;
};
