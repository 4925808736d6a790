/*
 * Shows the page setup window with its preview and runs the print callback on a printer or into a
 * PDF file. User input changes FSetup, which holds the lengths and applies the rules;
 * UpdateControls then writes the result back into the controls, and RequestRedraw leaves the
 * repaint to a timer. PaintPreview calls the preview callback for the current page, and that
 * callback may also set the number of pages. RunPrintJob therefore repaints before it takes the
 * page range and calls the print callback. FPreviewDisable, FEditModify and FIsPrinting keep these
 * paths from running into each other.
 */
#include "printing/print_preview_form.h"

#include "core/language/common_texts.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/glyph_buttons.h"
#include "core/controls/key_filters.h"
#include "core/language/language_manager.h"
#include "core/language/language_unit.h"
#include "core/controls/message_dlg.h"
#include "core/message_sink.h"
#include "core/controls/position_saver.h"
#include "core/controls/program_cursors.h"
#include "core/controls/target_info.h"
#include "printing/message_format.h"
#include "printing/printer_backend.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <exception>

// The form's texts with their English defaults, registered under "fmprevw"
// with a leading "*" in their item names.
#define PRINT_PREVIEW_TEXTS(X) \
  X(slngLeft, "&Left [%s]:") \
  X(slngTop, "&Top [%s]:") \
  X(slngWidth, "&Width [%s]:") \
  X(slngHeight, "&Height [%s]:") \
  X(slngPageOfPage, "Page %d of %d") \
  X(slngPrintOrClose, "Click on \"Print\" to continue or \"Close\" to quit.") \
  X(slngInvalidPrinter, \
    "Invalid Printer. No Printer defined or network resource not accessible.") \
  X(slngPrintingDone, "Printing done. Click on \"Close\" to exit.") \
  X(slngMinWidth, "Minimum width:") \
  X(slngMinHeight, "Minimum height:") \
  X(slngPrinterBusy, "Printer driver is busy. Please retry to print in a few moments.") \
  X(slngWaitSendData, "Please wait while sending data to %s ...") \
  X(slngWaitPrint, "Please wait while %s is printing ...") \
  X(slngPrinterChanged, \
    "Current printer has been changed. Please verify your page settings and click on " \
    "\"Print\" again.") \
  X(slngBuildMemBmp, "Building memory bitmap ...") \
  X(slngPaintMemBmp, "Painting memory bitmap ...") \
  X(slngConvertColorsMemBmp, "Converting bitmap colors...") \
  X(slngSaveMemBmp, "Saving memory bitmap ...") \
  X(slngCopyBitmap, "Copying bitmap to clipboard ...") \
  X(slngBmpComplete, "Bitmap completed. Click on \"Close\" to exit.") \
  X(slngBmpExpCaption, "Export bitmap size initialization") \
  X(slngBmpExpPrompt, \
    "Please select where to take settings from to initialize bitmap size:") \
  X(slngBmpExpOptLast, "Initialize bitmap size with last used settings.") \
  X(slngBmpExpOptCurrent, "Use currently specified print settings.") \
  X(slngBmpPrnDlgCaption, "Print to Bitmap")

// The text list is expanded twice, here into one QString variable per entry and below into the
// table for the translation, so a new text needs just one new line in the list.
#define PRINT_PREVIEW_DEFINE(name, text) QString name = QStringLiteral(text);
PRINT_PREVIEW_TEXTS(PRINT_PREVIEW_DEFINE)
#undef PRINT_PREVIEW_DEFINE

namespace {

// Each row holds the item name, the address of the variable and the English default; slngLeft is
// registered as "*slngLeft". The addresses stay valid because the variables are globals.
const TTextVariable kPrintPreviewTexts[] = {
#define PRINT_PREVIEW_ENTRY(name, text) {u"*" #name, &name, u"" text},
    PRINT_PREVIEW_TEXTS(PRINT_PREVIEW_ENTRY)
#undef PRINT_PREVIEW_ENTRY
};

constexpr int kRedrawDelayMS = 500;
// How often TimeOutTick looks for a due repaint. A repaint can start up to one such interval after
// its delay has run out.
constexpr int kTimeOutMS = 250;
// Length of the path in pixels from which a mouse movement counts as a drag, so that releasing the
// button no longer zooms.
constexpr int kClickDistance = 5;
const QColor kStatusBusyColor(128, 0, 128);

// Counts a hold on the preview for the lifetime of the guard.
class THold {
public:
  // A counter and not a flag, because holds nest: SetDefaults, ReadPrinterGeometry and
  // UpdateControls each take one. PaintPreview paints again once the count is back at 0.
  explicit THold(int& counter) : FCounter(counter) { ++FCounter; }
  ~THold() { --FCounter; }
  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;

private:
  int& FCounter;
};

// Sets a flag for the lifetime of the guard, restoring what it was.
class TFlagGuard {
public:
  // Putting back the saved value instead of false lets guards nest: ShowFields inside EditChanged
  // must not clear the flag its caller still needs.
  explicit TFlagGuard(bool& flag) : FFlag(flag), FSaved(flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = FSaved; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
  bool& FFlag;
  bool FSaved;
};

void ErrorMessage(const QString& text)
{
  ShowMessageDlg(text, mtError, mbOK, 0);
}

void InfoMessage(const QString& text)
{
  ShowMessageDlg(text, mtInformation, mbOK, 0);
}

// The name with its extension replaced (or added) as the file's last one.
QString ChangeFileExt(const QString& fileName, const QString& ext)
{
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "/jobs.old/list" becomes
  // "/jobs.old/list.pdf", while "list.txt" becomes "list.pdf". With neither slash nor dot both
  // indexes are -1 and the extension is appended.
  return dot > slash ? fileName.left(dot) + ext : fileName + ext;
}

// The preview page: the image as painted last.
class TPreviewImageWidget : public QWidget {
public:
  explicit TPreviewImageWidget(QWidget* parent) : QWidget(parent)
  {
    setCursor(ScreenCursor(crMagnify));
    setMouseTracking(false);
  }

  void SetImage(const QImage& image)
  {
    FImage = image;
    // The widget takes the size of the image, so a mouse position on it is also a position in the
    // image.
    resize(image.size());
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.drawImage(0, 0, FImage);
  }

private:
  QImage FImage;
};

QLineEdit* NewLengthEdit(QWidget* parent, bool allowMinus)
{
  auto* edit = new QLineEdit(parent);
  edit->setMaximumWidth(90);
  // The position fields accept a minus sign, the size fields do not.
  SetEditKeyPress(edit, allowMinus ? TKeyBeepChecker::KeyPressFloatPosNeg
                                   : TKeyBeepChecker::KeyPressFloatPos);
  return edit;
}

}  // namespace

TWaitCursor::TWaitCursor()
{
  // Qt keeps override cursors on a stack, so nested guards work as long as each constructor is
  // matched by its destructor.
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TWaitCursor::~TWaitCursor()
{
  QApplication::restoreOverrideCursor();
}

// ---- construction

TfmPrintPreview::TfmPrintPreview(TPrinterBackend& printer, QWidget* parent)
    : TFormF1Help(parent), FPrinter(&printer), FRedrawTimer(kRedrawDelayMS)
{
  setWindowTitle(QStringLiteral("Printer Page Settings"));
  setSizeGripEnabled(true);
  setMinimumSize(626, 465);
  resize(780, 560);
  // The controls must exist before SetDefaults, which writes into them. The labels with units are
  // built again by the UpdateControls call in showEvent, from the texts as they stand then.
  BuildControls();
  FTimeOut = new QTimer(this);
  FTimeOut->setInterval(kTimeOutMS);
  connect(FTimeOut, &QTimer::timeout, this, [this] { Guarded([this] { TimeOutTick(); }); });
  SetDefaults(kDefaultPrintInfo);
  TranslateTexts();
  StatusMessage(slngPrintOrClose);
  // Keys and the wheel go to the window first, whichever control has them.
  installEventFilter(this);
  // Finds just the controls that exist now, so this has to stay after BuildControls; a control
  // added later would need its own filter.
  for (QWidget* child : findChildren<QWidget*>())
    child->installEventFilter(this);
}

TfmPrintPreview::~TfmPrintPreview() = default;

QPushButton* TfmPrintPreview::BtnPrint() const
{
  return FBtnPrint;
}

QPushButton* TfmPrintPreview::BtnHelp() const
{
  return FBtnHelp;
}

// Creates the controls, arranges them and then connects the handlers. The length labels stay empty
// here, since UpdateControls fills them with the unit.
void TfmPrintPreview::BuildControls()
{
  // The preview panel with its scroll box.
  FPnPreview = new QFrame(this);
  FPnPreview->setFrameShape(QFrame::StyledPanel);
  FPnPreview->setFrameShadow(QFrame::Sunken);
  FPnPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* previewLayout = new QVBoxLayout(FPnPreview);
  previewLayout->setContentsMargins(2, 2, 2, 2);
  FLbPainting = new QLabel(QStringLiteral("Painting preview..."), FPnPreview);
  FLbPainting->setAlignment(Qt::AlignCenter);
  previewLayout->addWidget(FLbPainting);
  FScrollBox = new QScrollArea(FPnPreview);
  // The host widget keeps the size that PlacePreviewImage gives it, which is what makes the scroll
  // bars appear for a large image.
  FScrollBox->setWidgetResizable(false);
  FScrollBox->setFrameShape(QFrame::NoFrame);
  QPalette boxPalette = FScrollBox->palette();
  boxPalette.setColor(QPalette::Window, color::ToQColor(kPreviewBoxColor));
  FScrollBox->setPalette(boxPalette);
  FScrollBox->setBackgroundRole(QPalette::Window);
  FScrollBox->setAutoFillBackground(true);
  FScrollBox->viewport()->setPalette(boxPalette);
  FScrollBox->viewport()->setAutoFillBackground(true);
  FImageHost = new QWidget;
  FImageHost->setPalette(boxPalette);
  FImageHost->setAutoFillBackground(true);
  FPreviewImage = new TPreviewImageWidget(FImageHost);
  FScrollBox->setWidget(FImageHost);
  // Until the first paint the "Painting preview..." label stands in its place; PlacePreviewImage
  // swaps the two.
  FScrollBox->hide();
  previewLayout->addWidget(FScrollBox);

  // Orientation and units.
  FGrpOrientation = new QGroupBox(QStringLiteral("Orientation:"), this);
  auto* orientationLayout = new QVBoxLayout(FGrpOrientation);
  FRadPortrait = new QRadioButton(QStringLiteral("Po&rtrait"), FGrpOrientation);
  FRadLandscape = new QRadioButton(QStringLiteral("Land&scape"), FGrpOrientation);
  orientationLayout->addWidget(FRadPortrait);
  orientationLayout->addWidget(FRadLandscape);
  FGrpUnits = new QGroupBox(QStringLiteral("Units:"), this);
  auto* unitsLayout = new QVBoxLayout(FGrpUnits);
  FRadMM = new QRadioButton(QStringLiteral("&mm"), FGrpUnits);
  FRadMil = new QRadioButton(QStringLiteral("m&il = 0.001 * inch"), FGrpUnits);
  unitsLayout->addWidget(FRadMM);
  unitsLayout->addWidget(FRadMil);

  // Position on the page.
  FGrpPosition = new QGroupBox(QStringLiteral("Position on Page:"), this);
  auto* positionLayout = new QGridLayout(FGrpPosition);
  FLbLeft = new QLabel(FGrpPosition);
  FEdLeft = NewLengthEdit(FGrpPosition, true);
  FLbLeft->setBuddy(FEdLeft);
  FLbTop = new QLabel(FGrpPosition);
  FEdTop = NewLengthEdit(FGrpPosition, true);
  FLbTop->setBuddy(FEdTop);
  FChkCenter = new QCheckBox(QStringLiteral("&Center on Page"), FGrpPosition);
  positionLayout->addWidget(FLbLeft, 0, 0);
  positionLayout->addWidget(FEdLeft, 0, 1);
  positionLayout->addWidget(FLbTop, 1, 0);
  positionLayout->addWidget(FEdTop, 1, 1);
  positionLayout->addWidget(FChkCenter, 2, 0, 1, 2);

  // Size on the page.
  FGrpSize = new QGroupBox(QStringLiteral("Size on Page:"), this);
  auto* sizeLayout = new QGridLayout(FGrpSize);
  FLbWidth = new QLabel(FGrpSize);
  FEdWidth = NewLengthEdit(FGrpSize, false);
  FLbWidth->setBuddy(FEdWidth);
  FLbHeight = new QLabel(FGrpSize);
  FEdHeight = NewLengthEdit(FGrpSize, false);
  FLbHeight->setBuddy(FEdHeight);
  FChkFitOnPage = new QCheckBox(QStringLiteral("&Fit on Page"), FGrpSize);
  FLbSizeRatio = new QLabel(QStringLiteral("Size &Ratio:"), FGrpSize);
  FCobSize = new QComboBox(FGrpSize);
  // The items follow the order of TPrintRatios, so the combo index and the enum value are used
  // interchangeably.
  FCobSize->addItems(PrintRatioItems());
  FLbSizeRatio->setBuddy(FCobSize);
  sizeLayout->addWidget(FLbWidth, 0, 0);
  sizeLayout->addWidget(FEdWidth, 0, 1);
  sizeLayout->addWidget(FLbHeight, 1, 0);
  sizeLayout->addWidget(FEdHeight, 1, 1);
  sizeLayout->addWidget(FChkFitOnPage, 2, 0, 1, 2);
  sizeLayout->addWidget(FLbSizeRatio, 3, 0);
  sizeLayout->addWidget(FCobSize, 3, 1);

  // Buttons.
  FBtnBitmap = new QPushButton(QStringLiteral("&Bitmap..."), this);
  FBtnHelp = new TBtnHelp(this);
  FBtnPrint = new TBitBtnResource(this);
  FBtnPrint->SetBitBtnStyle(bbsPrint);
  FBtnPrint->setText(QStringLiteral("&Print..."));
  FBtnOK = new QPushButton(QStringLiteral("Close"), this);
  // Enter closes the window instead of starting a print job.
  FBtnOK->setDefault(true);
  FBtnOK->setAutoDefault(true);

  auto* side = new QVBoxLayout;
  side->addWidget(FGrpOrientation);
  side->addWidget(FGrpUnits);
  side->addWidget(FGrpPosition);
  side->addWidget(FGrpSize);
  side->addStretch(1);
  auto* buttonGrid = new QGridLayout;
  buttonGrid->addWidget(FBtnBitmap, 0, 0);
  buttonGrid->addWidget(FBtnHelp, 0, 1);
  buttonGrid->addWidget(FBtnPrint, 1, 0);
  buttonGrid->addWidget(FBtnOK, 1, 1);
  side->addLayout(buttonGrid);

  auto* body = new QHBoxLayout;
  body->addWidget(FPnPreview, 1);
  body->addLayout(side);

  // The status bar: the page text with the page buttons, then the status.
  FPnPage = new QFrame(this);
  FPnPage->setFrameShape(QFrame::StyledPanel);
  FPnPage->setFrameShadow(QFrame::Sunken);
  auto* pageLayout = new QHBoxLayout(FPnPage);
  pageLayout->setContentsMargins(4, 1, 2, 1);
  pageLayout->setSpacing(2);
  FLbPage = new QLabel(FPnPage);
  pageLayout->addWidget(FLbPage);
  FUpDown = new QWidget(FPnPage);
  auto* upDownLayout = new QHBoxLayout(FUpDown);
  upDownLayout->setContentsMargins(0, 0, 0, 0);
  upDownLayout->setSpacing(0);
  FBtnPrev = new QToolButton(FUpDown);
  FBtnPrev->setArrowType(Qt::LeftArrow);
  FBtnNext = new QToolButton(FUpDown);
  FBtnNext->setArrowType(Qt::RightArrow);
  upDownLayout->addWidget(FBtnPrev);
  upDownLayout->addWidget(FBtnNext);
  FUpDown->hide();
  pageLayout->addWidget(FUpDown);
  FLbStatus = new QLabel(this);
  FLbStatus->setFrameShape(QFrame::StyledPanel);
  FLbStatus->setFrameShadow(QFrame::Sunken);
  auto* status = new QHBoxLayout;
  status->setSpacing(2);
  status->addWidget(FPnPage);
  status->addWidget(FLbStatus, 1);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(6, 6, 6, 2);
  root->addLayout(body, 1);
  root->addLayout(status);

  // Handlers.
  for (QLineEdit* edit : {FEdLeft, FEdTop, FEdWidth, FEdHeight})
    connect(edit, &QLineEdit::textEdited, this,
            [this, edit] { Guarded([this, edit] { EditChanged(edit); }); });
  // The signals clicked, activated and textEdited are sent for user actions, not for setChecked,
  // setCurrentIndex or setText, so updates made by the program do not come back through these
  // handlers.
  connect(FChkCenter, &QCheckBox::clicked, this, [this](bool checked) {
    Guarded([this, checked] {
      FSetup.SetCenter(checked);
      UpdateControls();
      RequestRedraw();
    });
  });
  connect(FChkFitOnPage, &QCheckBox::clicked, this, [this](bool checked) {
    Guarded([this, checked] {
      FSetup.SetFit(checked);
      UpdateControls();
      RequestRedraw();
    });
  });
  connect(FCobSize, &QComboBox::activated, this, [this](int index) {
    Guarded([this, index] {
      FSetup.SetRatio(index);
      UpdateControls();
      RequestRedraw();
    });
  });
  connect(FRadMM, &QRadioButton::clicked, this, [this] { Guarded([this] { UnitsClicked(); }); });
  connect(FRadMil, &QRadioButton::clicked, this, [this] { Guarded([this] { UnitsClicked(); }); });
  connect(FRadPortrait, &QRadioButton::clicked, this,
          [this] { Guarded([this] { OrientationClicked(); }); });
  connect(FRadLandscape, &QRadioButton::clicked, this,
          [this] { Guarded([this] { OrientationClicked(); }); });
  FBtnPrint->SetOnClick([this](QObject*) { Guarded([this] { PrintClicked(); }); });
  connect(FBtnOK, &QPushButton::clicked, this, [this] { CloseClicked(); });
  connect(FBtnPrev, &QToolButton::clicked, this, [this] { Guarded([this] { PreviousPage(); }); });
  connect(FBtnNext, &QToolButton::clicked, this, [this] { Guarded([this] { NextPage(); }); });
}

void TfmPrintPreview::TranslateTexts()
{
  // The variables are registered before the component is translated. The help button gets its text
  // last, from the common texts, so that it replaces whatever the unit set.
  TLanguagesManager::TTranslateList& unit =
      LanguagesManager().UnitTranslation(QString(kPrintPreviewUnitId));
  unit.RegVars(kPrintPreviewTexts);
  try {
    unit.TranslateComponent(this);
  } catch (const ELanguageError&) {
    // Without the unit the English texts stay.
  }
  FBtnHelp->setText(slngDefBtnHelp);
}

// Handlers called by Qt must not let an exception escape into the event loop. Standard exceptions
// end here as an error message; anything not derived from std::exception passes through.
template <class Fn>
void TfmPrintPreview::Guarded(Fn&& fn)
{
  try {
    fn();
  } catch (const std::exception& error) {
    ErrorMessage(QString::fromUtf8(error.what()));
  }
}

// ---- setup

void TfmPrintPreview::SetDefaults(const TPrintInfoRecord& APrintInfo)
{
  // The window is disabled while the record is exchanged, and the hold below keeps the preview
  // from being painted with half of the new values.
  setEnabled(false);
  {
    THold hold(FPreviewDisable);
    FSetup.SetDefaults(APrintInfo);
    // Also runs UpdateControls, so the size rules are applied to the new record on the page the
    // printer has now.
    ReadPrinterGeometry();
    const QSignalBlocker blockCenter(FChkCenter);
    const QSignalBlocker blockFit(FChkFitOnPage);
    FChkCenter->setChecked(FSetup.Info.CenterOnPage);
    FChkFitOnPage->setChecked(FSetup.Info.FitOnPage);
  }
  setEnabled(true);
}

void TfmPrintPreview::SetFixBitmapSize(int ABmpWidthPix, int ABmpHeightPix)
{
  // Changes the setup without touching the controls; the fields follow at the next UpdateControls,
  // at the latest when the window is first shown or a job starts.
  FSetup.SetFixBitmapSize(ABmpWidthPix, ABmpHeightPix);
}

void TfmPrintPreview::SetHelpTopic(const QString& topic)
{
  SetHelpJump(topic);
  FBtnHelp->SetHelpJump(topic);
  // The help button is enabled by the presence of a topic, so its state has to be worked out
  // again.
  ApplyControlStates();
}

void TfmPrintPreview::SetSizeRatioVisible(bool visible)
{
  FLbSizeRatio->setVisible(visible);
  FCobSize->setVisible(visible);
  if (auto* grid = qobject_cast<QGridLayout*>(FGrpSize->layout())) {
    const QMargins margins = grid->contentsMargins();
    grid->setContentsMargins(margins.left(), margins.top(), margins.right(), 6);
  }
}

void TfmPrintPreview::ReadPrinterGeometry()
{
  // A call that arrives while another is still running, for instance from an error message shown
  // below, returns at once and does not update the controls either.
  if (FIsPrintPrepare)
    return;
  const TFlagGuard prepare(FIsPrintPrepare);
  const THold hold(FPreviewDisable);
  bool handle = false;
  // Without a device, or when asking for it throws, the page geometry and the black-and-white flag
  // keep their previous values.
  try {
    handle = FPrinter->HasDevice();
  } catch (const std::exception&) {
    handle = false;
  }
  if (handle) {
    // A printer reporting 2 colours counts as black and white, one reporting 3 or more as a colour
    // printer.
    FIsBWPrinter = FPrinter->ColorCount() < 3;
    FSetup.Page = PageGeometryOf(FPrinter->Geometry());
    try {
      // A mismatch is reported but does not stop anything: the geometry just read stays in use.
      if (FSetup.OrientationMismatch(FPrinter->Orientation()))
        ErrorMessage(QStringLiteral("Printer page size mismatch."));
    } catch (const std::exception&) {
      ErrorMessage(QStringLiteral(
          "fmprevw: Unexpected error!\n"
          "Printer driver exception occurred during detection of printing orientation.\n\n"
          "Please check if any printer installed or replace the printer driver against a "
          "different one."));
    }
  }
  UpdateControls();
}

// Brings the window in line with FSetup. Source is the field the user is typing in; its text is
// left alone so that a half-typed number is not reformatted under the cursor. Null rewrites every
// field.
void TfmPrintPreview::UpdateControls(QLineEdit* Source)
{
  const THold hold(FPreviewDisable);
  const QString unit = UnitName(FSetup.Info.Units);
  FLbLeft->setText(FormatMessage(slngLeft, {unit}));
  FLbTop->setText(FormatMessage(slngTop, {unit}));
  FLbWidth->setText(FormatMessage(slngWidth, {unit}));
  FLbHeight->setText(FormatMessage(slngHeight, {unit}));
  // Has to come before the states, check boxes and fields below, because the rules may change the
  // lengths and the settings these show.
  FSetup.ApplySizeRules();
  ApplyControlStates();
  {
    const QSignalBlocker blockCombo(FCobSize);
    const QSignalBlocker blockCenter(FChkCenter);
    const QSignalBlocker blockFit(FChkFitOnPage);
    FCobSize->setCurrentIndex(FSetup.BmpScale);
    FChkCenter->setChecked(FSetup.Info.CenterOnPage);
    FChkFitOnPage->setChecked(FSetup.Info.FitOnPage);
  }
  ShowFields(kAllLengthFields, Source);
  ShowPrinterOrientation();
  const QSignalBlocker blockMM(FRadMM);
  const QSignalBlocker blockMil(FRadMil);
  FRadMM->setChecked(FSetup.Info.Units == puMM);
  FRadMil->setChecked(FSetup.Info.Units == puInch);
}

void TfmPrintPreview::ApplyControlStates()
{
  const bool upDownVisible = FPrintPages.MaxPage >= 2;
  const TPageSetupControls c = FSetup.ControlStates(
      FIsPrinting, bool(OnPrint), bool(OnBitmapPaint), !FBtnHelp->HelpJump().isEmpty(),
      upDownVisible);
  FEdLeft->setEnabled(c.EdLeft);
  FEdTop->setEnabled(c.EdTop);
  FEdWidth->setEnabled(c.EdWidth);
  FEdHeight->setEnabled(c.EdHeight);
  FUpDown->setEnabled(c.UpDown);
  FChkCenter->setEnabled(c.ChkCenter);
  FChkFitOnPage->setEnabled(c.ChkFitOnPage);
  // The ratio box shares the state of the fit check box; there is no separate state for it.
  FCobSize->setEnabled(c.ChkFitOnPage);
  for (QWidget* w : std::initializer_list<QWidget*>{FGrpOrientation, FRadPortrait, FRadLandscape,
                                                    FGrpUnits, FRadMM, FRadMil})
    w->setEnabled(c.Groups);
  FBtnPrint->setEnabled(c.BtnPrint);
  FBtnBitmap->setEnabled(c.BtnBitmap);
  FBtnOK->setEnabled(c.BtnOK);
  FBtnHelp->setEnabled(c.BtnHelp);
}

void TfmPrintPreview::ShowFields(TLengthFields fields, QLineEdit* except)
{
  // EditChanged and OrientationClicked return at once while this flag is set, so filling in the
  // fields is not taken for user input.
  const TFlagGuard modify(FEditModify);
  const TPrinterUnits units = FSetup.Info.Units;
  const auto show = [&](TLengthField field, QLineEdit* edit, float value) {
    if (fields.testFlag(field) && edit != except)
      edit->setText(FormatLength(value, units));
  };
  show(lfLeft, FEdLeft, FSetup.Info.LeftMM);
  show(lfTop, FEdTop, FSetup.Info.TopMM);
  show(lfWidth, FEdWidth, FSetup.Info.WidthMM);
  show(lfHeight, FEdHeight, FSetup.Info.HeightMM);
}

void TfmPrintPreview::ShowPrinterOrientation()
{
  const TFlagGuard modify(FEditModify);
  const QSignalBlocker blockPortrait(FRadPortrait);
  const QSignalBlocker blockLandscape(FRadLandscape);
  try {
    // The printer is asked each time because the setup does not store an orientation. On failure
    // the radio buttons keep their state.
    const bool landscape = FPrinter->Orientation() == poLandscape;
    FRadLandscape->setChecked(landscape);
    FRadPortrait->setChecked(!landscape);
  } catch (const std::exception&) {
    ErrorMessage(QStringLiteral(
        "fmprevw: Unexpected error!\n"
        "Printer driver exception occurred during detection of printing orientation.\n\n"
        "Please check if any printer installed or replace the printer driver against a "
        "different one."));
  }
}

// ---- the fields

void TfmPrintPreview::EditChanged(QLineEdit* edit)
{
  if (FEditModify)
    return;
  TEditOutcome outcome;
  {
    // The flag covers reading and showing the fields and ends with this block, before
    // UpdateControls runs.
    const TFlagGuard modify(FEditModify);
    const QString text = edit->text();
    if (edit == FEdWidth)
      outcome = FSetup.EditWidth(text);
    else if (edit == FEdHeight)
      outcome = FSetup.EditHeight(text);
    else if (edit == FEdLeft)
      outcome = FSetup.EditLeft(text);
    else
      outcome = FSetup.EditTop(text);
    // A refused text stays in the field for the user to correct; the setup is unchanged, so no
    // repaint is requested.
    if (!outcome.Accepted) {
      if (!outcome.Error.isEmpty())
        ErrorMessage(outcome.Error);
      return;
    }
    // Shows the fields coupled to the typed one, for example the height that follows the width of
    // a bitmap with a fixed ratio.
    ShowFields(outcome.Show, edit);
  }
  if (outcome.UpdateControls)
    UpdateControls(edit);
  RequestRedraw();
}

void TfmPrintPreview::UnitsClicked()
{
  // Lengths are kept in millimetres, so a new unit changes just their display: 25.4 mm is shown as
  // 1000 mil. The drawing stays the same and needs no repaint.
  FSetup.Info.Units = FRadMil->isChecked() ? puInch : puMM;
  UpdateControls();
}

void TfmPrintPreview::OrientationClicked()
{
  if (FEditModify)
    return;
  const TPrinterOrientation chosen = FRadLandscape->isChecked() ? poLandscape : poPortrait;
  TPrinterOrientation current = chosen;
  try {
    current = FPrinter->Orientation();
  } catch (const std::exception&) {
    // The click has already moved the radio button, so it is set back to what the printer reports.
    ShowPrinterOrientation();
    return;
  }
  // The order matters: the setup compares the chosen orientation with the old one, then the
  // printer turns, and then the new geometry is read and the size rules run on it. With the
  // printer turned first, old and new would already be equal and the sides would not swap.
  FSetup.ChangeOrientation(chosen, current);
  FPrinter->SetOrientation(chosen);
  ReadPrinterGeometry();
  PaintPreview();
}

// ---- painting

void TfmPrintPreview::RequestRedraw()
{
  // Setting the delay anew on each request lets fast typing or resizing end in one repaint instead
  // of one per step.
  FRedrawRequest = true;
  FRedrawTimer.SetTime(kRedrawDelayMS);
}

void TfmPrintPreview::TimeOutTick()
{
  // ZoomIn and ZoomOut set the request without a new delay, so their repaint comes at the next
  // tick unless an earlier delay is still running.
  if (FRedrawRequest && FRedrawTimer.TimeOut())
    PaintPreview();
}

void TfmPrintPreview::UpdatePageStatus()
{
  const QString text = PageText();
  FLbPage->setText(text);
  // Measured with one extra digit to leave some room beside the text.
  FLbPage->setFixedWidth(FLbPage->fontMetrics().horizontalAdvance(text + QLatin1Char('0')));
  const bool several = FPrintPages.MaxPage >= 2;
  FUpDown->setVisible(several);
  FUpDown->setEnabled(several && !FIsPrinting);
}

QString TfmPrintPreview::PageText() const
{
  return FormatMessage(slngPageOfPage, {QString::number(FPrintPages.CurrentPage),
                                        QString::number(FPrintPages.MaxPage)});
}

void TfmPrintPreview::PaintPreview()
{
  // Runs before the hold is checked, so the page text and page buttons are refreshed even when
  // painting is held back.
  UpdatePageStatus();
  if (FPreviewDisable != 0)
    return;
  const TWaitCursor wait;
  // Runs on every exit from here on. The status is refreshed again because the callback may have
  // changed the page count, and the request is cleared even after an exception, so a failing
  // callback is not called again at each tick.
  struct TAtEnd {
    TfmPrintPreview* form;
    ~TAtEnd()
    {
      form->UpdatePageStatus();
      form->FRedrawRequest = false;
    }
  } atEnd{this};
  ++FPaintCount;

  const QSize panel = FPnPreview->size();
  const TPreviewLayout layout = FSetup.LayoutPreview(panel, FUserScale, UseViewportPreview);
  // At least 1 x 1 pixel, since a painter cannot begin on an empty image.
  FPreviewBitmap = QImage(layout.Image.expandedTo(QSize(1, 1)), QImage::Format_RGB888);
  FPreviewBitmap.fill(color::ToQColor(kPreviewBoxColor));
  TCanvas canvas;
  if (canvas.Begin(&FPreviewBitmap)) {
    QPainter* painter = canvas.Painter();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // The shadow is painted first and shifted by 4 pixels. The page then covers it except for a
    // strip 4 pixels wide at the right and bottom.
    painter->drawRect(QRect(QPoint(4, 4), layout.Page));
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(color::ToQColor(ButtonFaceColor()));
    // A pen 1 pixel wide adds one pixel to the rectangle, hence the reduced size: a page 200
    // pixels wide is drawn as 199 plus the outline and covers 0 to 199.
    painter->drawRect(QRect(QPoint(0, 0), layout.Page - QSize(1, 1)));
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    // White marks the printable area; the border around it keeps the button colour.
    painter->drawRect(layout.Gutter);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::black);
    // For an area under 1 mm in either direction the callback is not called, so the page count is
    // not renewed either.
    if (layout.HasContent && OnPreviewPaint) {
      TTargetInfo target(tdPreview, layout.PixelsPerInch, &canvas);
      // In this mode the callback works in printer pixels and the canvas scales them: with extents
      // of 600 and 100, 600 printer pixels fall on 100 preview pixels. The rectangle is relative
      // to the physical page, as the preview shows the whole sheet. Otherwise the callback gets
      // preview pixels directly.
      if (UseViewportPreview) {
        FPrintRect = FSetup.CalcPrintRect(false);
        target.OutRect = FPrintRect;
        target.MeasureDevice = FPrinter->Device();
        target.SetWindowViewPort(layout.WindowExtent, layout.WindowExtent,
                                 layout.ViewportExtent, layout.ViewportExtent);
      } else {
        target.OutRect = layout.PrintArea;
      }
      target.IsMonochrome = FIsBWPrinter;
      // Both limits are the current page, so the preview asks for a single page.
      target.MinPrintPage = FPrintPages.CurrentPage;
      target.MaxPrintPage = FPrintPages.CurrentPage;
      OnPreviewPaint(FPreviewDialog, &target);
    }
    // Painting has to be finished before the image is passed on to the widget.
    canvas.Release();
  }
  PlacePreviewImage();
  update();
}

void TfmPrintPreview::PlacePreviewImage()
{
  FLbPainting->hide();
  FScrollBox->show();
  auto* image = static_cast<TPreviewImageWidget*>(FPreviewImage);
  image->SetImage(FPreviewBitmap);
  const QPoint offset = ImageOffset(FScrollBox->viewport()->size(), FPreviewBitmap.size());
  image->move(offset);
  // The host includes the offset, or a centred image would be cut off: a 300 pixel image in a 400
  // pixel viewport sits at 50 and needs a host of 350. A 500 pixel image starts at 0 and scrolls.
  FImageHost->resize(FPreviewBitmap.width() + offset.x(), FPreviewBitmap.height() + offset.y());
  FScrollBox->horizontalScrollBar()->setValue(0);
  FScrollBox->verticalScrollBar()->setValue(0);
}

// ---- pages and zoom

void TfmPrintPreview::PreviousPage()
{
  if (FPrintPages.CurrentPage > FPrintPages.MinPage) {
    --FPrintPages.CurrentPage;
    PaintPreview();
    return;
  }
  // Also brings a page number below the first page back into range; the beep tells the user that
  // there is nothing further.
  FPrintPages.CurrentPage = FPrintPages.MinPage;
  DefaultBeep();
}

void TfmPrintPreview::NextPage()
{
  if (FPrintPages.CurrentPage < FPrintPages.MaxPage) {
    ++FPrintPages.CurrentPage;
    PaintPreview();
    return;
  }
  // The page count may have shrunk during the last paint, so the current page is set to the last
  // one here and not merely left as it is.
  FPrintPages.CurrentPage = FPrintPages.MaxPage;
  DefaultBeep();
}

void TfmPrintPreview::FirstPage()
{
  FPrintPages.CurrentPage = FPrintPages.MinPage;
  PaintPreview();
}

void TfmPrintPreview::LastPage()
{
  // The last page is the one the most recent paint reported.
  FPrintPages.CurrentPage = FPrintPages.MaxPage;
  PaintPreview();
}

void TfmPrintPreview::ZoomIn()
{
  // The zoom step stays within 1 to 3. The request is set even at the limit, so the preview is
  // repainted then as well.
  if (FUserScale < 3)
    ++FUserScale;
  FRedrawRequest = true;
}

void TfmPrintPreview::ZoomOut()
{
  if (FUserScale > 1)
    --FUserScale;
  FRedrawRequest = true;
}

// ---- the print job

void TfmPrintPreview::StatusMessage(const QString& AMessage)
{
  FLbStatus->setText(AMessage);
  // Painted at once, because a running job may not return to the event loop for some time.
  FLbStatus->repaint();
}

QString TfmPrintPreview::StatusText() const
{
  return FLbStatus->text();
}

// Runs one job and returns true when it went through. False means it did not start: the area is
// too small, the dialog was cancelled, the printer was changed or it is busy. An exception from
// the callback is passed on to the caller after the window has been restored.
bool TfmPrintPreview::RunPrintJob(bool WithDialog)
{
  const std::vector<TMinimumSizeMessage> tooSmall =
      FSetup.CheckMinimumSize(slngMinWidth, slngMinHeight);
  if (!tooSmall.empty()) {
    // Each message is shown in turn, and the focus ends on the field of the last one.
    for (const TMinimumSizeMessage& message : tooSmall) {
      ErrorMessage(message.Text);
      (message.Field == lfWidth ? FEdWidth : FEdHeight)->setFocus();
    }
    return false;
  }

  TPrintDialogSetup setup =
      PrintDialogSetupFor(FPrintPages, FDialogSetup.FromPage, FDialogSetup.ToPage);
  // Taken before the dialog opens, since the user can choose another printer there.
  const QString printerBefore = FPrinter->PrinterIdentity();
  if (WithDialog) {
    if (!FPrinter->ExecPrintDialog(this, setup)) {
      PaintPreview();
      return false;
    }
    // Kept even if the job stops below, so the next dialog offers the same page numbers again.
    FDialogSetup = setup;
    // The area was laid out for the page of the previous printer. The new geometry is loaded and
    // shown, and the user has to confirm with another click.
    if (FPrinter->PrinterIdentity() != printerBefore) {
      InfoMessage(slngPrinterChanged);
      ReadPrinterGeometry();
      PaintPreview();
      return false;
    }
  }

  // Set before the geometry is read, because that call updates the controls and they depend on
  // this flag.
  FIsPrinting = true;
  ReadPrinterGeometry();
  if (FPrinter->IsBusy()) {
    InfoMessage(slngPrinterBusy);
    // Has to be cleared before UpdateControls, otherwise the controls would stay in their printing
    // state.
    FIsPrinting = false;
    UpdateControls();
    return false;
  }

  setEnabled(false);
  try {
    QPalette busy = FLbStatus->palette();
    busy.setColor(QPalette::WindowText, kStatusBusyColor);
    FLbStatus->setPalette(busy);
    const QString name = FPrinter->PrinterName();
    StatusMessage(FormatMessage(slngWaitSendData, {name}));
    // Lets the window show the status before the job blocks it. A close request arriving here is
    // ignored because FIsPrinting is set.
    QCoreApplication::processEvents();
    PaintPreview();
    const TWaitCursor wait;
    // Worked out after the repaint, which in viewport mode overwrites FPrintRect with a rectangle
    // relative to the physical page. The printer needs one relative to its printable area.
    FPrintRect = FSetup.CalcPrintRect(true);
    // The page range is taken after the repaint: the preview callback counts
    // the job's pages while it paints.
    const auto [first, last] = JobPageRange(WithDialog, setup, FPrintPages);
    TTargetInfo target(tdPrinter, FSetup.Page.HorzResPerIn, &FPrinter->Canvas());
    target.IsMonochrome = FIsBWPrinter;
    target.OutRect = FPrintRect;
    target.MinPrintPage = first;
    target.MaxPrintPage = last;
    if (OnPrint)
      OnPrint(FPreviewDialog, &target);
    // Qt hands a finished document to the spooler at once; there is no job
    // of ours left to wait for.
    StatusMessage(FormatMessage(slngWaitPrint, {name}));
  } catch (...) {
    // Nothing half printed stays queued.
    if (FPrinter->Printing())
      FPrinter->Abort();
    // The window is made usable again before the exception travels on, so that the error is not
    // shown over a disabled form.
    RestoreAfterJob(false);
    throw;
  }
  RestoreAfterJob(true);
  FBtnOK->setDefault(true);
  if (isVisible() && FBtnOK->isEnabled())
    FBtnOK->setFocus();
  return true;
}

void TfmPrintPreview::RestoreAfterJob(bool APrinted)
{
  // FIsPrinting is cleared before UpdateControls so that the controls are worked out for an idle
  // form.
  setEnabled(true);
  FIsPrinting = false;
  UpdateControls();
  // A failed job is never reported as done; its error follows.
  StatusMessage(APrinted ? slngPrintingDone : slngPrintOrClose);
  QCoreApplication::processEvents();
  QPalette normal = FLbStatus->palette();
  normal.setColor(QPalette::WindowText, Qt::black);
  FLbStatus->setPalette(normal);
}

void TfmPrintPreview::PrintToPdf(const QString& FileName)
{
  if (FileName.trimmed().isEmpty())
    throw EPrinterError(QStringLiteral("No file name was given for the PDF file."));
  // Declared before the guard below and thus destroyed after it: FPrinter points back to the real
  // printer before the PDF printer goes away.
  std::unique_ptr<TPrinterBackend> pdf = FPrinter->CreatePdfPrinter(ChangeFileExt(FileName,
                                                                                  ".pdf"));
  struct TRestore {
    TfmPrintPreview* form;
    TPrinterBackend* saved;
    ~TRestore()
    {
      form->FPrinter = saved;
      // RunPrintJob loaded the page geometry of the PDF printer; this brings back that of the real
      // one, also after an exception.
      form->ReadPrinterGeometry();
    }
  } restore{this, FPrinter};
  FPrinter = pdf.get();
  RunPrintJob(false);
}

// ---- the window

bool TfmPrintPreview::Execute(TAutoPrintMode AutoPrint, const QString& AutoFileName)
{
  FAutoFileName = AutoFileName;
  bool device = false;
  try {
    device = FPrinter->HasDevice();
  } catch (const std::exception&) {
    device = false;
  }
  // Checked before the modes are told apart, so a hidden job needs a device just as the window
  // does.
  if (!device) {
    ErrorMessage(slngInvalidPrinter);
    return false;
  }
  const bool hidden =
      AutoPrint == apmPrintHide || AutoPrint == apmJPGHide || AutoPrint == apmPDFHide;
  if (hidden) {
    // The preview panel gets its real size although the window never shows:
    // the job's repaint counts the pages on it.
    layout()->activate();
    // Hidden jobs run outside Guarded, so an exception reaches the caller of Execute instead of a
    // message box.
    if (AutoPrint == apmPrintHide)
      RunPrintJob(false);
    else if (AutoPrint == apmPDFHide)
      PrintToPdf(AutoFileName);
    FOK = true;
    return FOK;
  }
  // Queued because exec has not started yet: the call runs inside its event loop, where done can
  // end the dialog.
  if (AutoPrint == apmPrint)
    QMetaObject::invokeMethod(this, [this] { PrintAndClose(); }, Qt::QueuedConnection);
  else if (AutoPrint == apmJPG)
    QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
  LoadFormPosition(this, kPrintPreviewPositionId);
  exec();
  SaveFormPosition(this, kPrintPreviewPositionId);
  return FOK;
}

void TfmPrintPreview::PrintAndClose()
{
  // An error is shown by Guarded, and done is reached all the same, so an automatic job does not
  // leave the window open.
  Guarded([this] { FOK = RunPrintJob(false); });
  done(FOK ? QDialog::Accepted : QDialog::Rejected);
}

void TfmPrintPreview::PrintClicked()
{
  // After a cancelled or refused job the window stays open for another try.
  if (RunPrintJob(true)) {
    FOK = true;
    done(QDialog::Accepted);
  }
}

void TfmPrintPreview::CloseClicked()
{
  if (FIsPrinting)
    return;
  FPrintRect = FSetup.CalcPrintRect(true);
  // Closing by the button confirms the page setup without printing, and the dialog then stores it.
  FOK = true;
  done(QDialog::Accepted);
}

void TfmPrintPreview::reject()
{
  // Escape arrives here without the flag and acts like the Close button. The window's close box
  // sets the flag in closeEvent, and just that way rejects the dialog.
  if (FClosingByBox) {
    TFormF1Help::reject();
    return;
  }
  CloseClicked();
}

void TfmPrintPreview::closeEvent(QCloseEvent* event)
{
  if (FIsPrinting) {
    event->ignore();
    return;
  }
  // Qt's dialog calls reject from its closeEvent, so the flag has to be set around the inherited
  // call.
  const TFlagGuard box(FClosingByBox);
  TFormF1Help::closeEvent(event);
}

void TfmPrintPreview::showEvent(QShowEvent* event)
{
  TFormF1Help::showEvent(event);
  // The start-up steps below run at the first showing, not each time the window reappears.
  if (FActivated)
    return;
  FActivated = true;
  UpdateControls();
  // Queued so that the first paint comes after the show event, when the panel has its final size.
  QMetaObject::invokeMethod(
      this, [this] { Guarded([this] { PaintPreview(); }); }, Qt::QueuedConnection);
  update();
  // The timer starts with the first showing, so hidden jobs have no delayed repaints.
  FTimeOut->start();
}

void TfmPrintPreview::resizeEvent(QResizeEvent* event)
{
  TFormF1Help::resizeEvent(event);
  RequestRedraw();
}

bool TfmPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
  // Returning true keeps the event from the control that has the focus. Mouse moves and releases
  // on the preview image are always consumed; other events go on to the base class or are judged
  // by their handlers.
  switch (event->type()) {
  case QEvent::KeyPress:
    return HandleKey(static_cast<QKeyEvent*>(event));
  case QEvent::Wheel:
    return HandleWheel(static_cast<QWheelEvent*>(event));
  case QEvent::MouseMove:
  case QEvent::MouseButtonRelease:
    if (watched == FPreviewImage) {
      HandleMouseOnImage(event);
      return true;
    }
    break;
  default:
    break;
  }
  return TFormF1Help::eventFilter(watched, event);
}

bool TfmPrintPreview::HandleKey(QKeyEvent* event)
{
  // Other modifiers are masked out, so Page Down on the numeric keypad, which Qt marks with its
  // own modifier, works like the normal key.
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (mods == Qt::NoModifier) {
    if (event->key() == Qt::Key_PageDown) {
      Guarded([this] { NextPage(); });
      return true;
    }
    if (event->key() == Qt::Key_PageUp) {
      Guarded([this] { PreviousPage(); });
      return true;
    }
  } else if (mods == Qt::ControlModifier) {
    if (event->key() == Qt::Key_Home) {
      Guarded([this] { FirstPage(); });
      return true;
    }
    if (event->key() == Qt::Key_End) {
      Guarded([this] { LastPage(); });
      return true;
    }
  }
  // Keys not used here go on to the focused control; Home and End without Ctrl still move the
  // cursor in a field.
  return false;
}

bool TfmPrintPreview::HandleWheel(QWheelEvent* event)
{
  const int delta = event->angleDelta().y();
  // A purely horizontal wheel movement is left to the control.
  if (delta == 0)
    return false;
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (mods == Qt::NoModifier) {
    // Just the sign counts: one wheel event turns one page, whatever its size.
    Guarded([this, delta] { delta < 0 ? NextPage() : PreviousPage(); });
    return true;
  }
  if (mods == Qt::ControlModifier) {
    delta < 0 ? ZoomOut() : ZoomIn();
    return true;
  }
  return false;
}

void TfmPrintPreview::HandleMouseOnImage(QEvent* event)
{
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint at = mouse->position().toPoint();
  if (event->type() == QEvent::MouseMove) {
    if (mouse->buttons() != Qt::LeftButton)
      return;
    // The first move of a drag records the point that was grabbed and scrolls nothing yet.
    if (!FMouseMove) {
      FMouseMove = true;
      FMouseX = at.x();
      FMouseY = at.y();
      FMouseDif = 0;
      return;
    }
    // Positions are relative to the image, which moves along when scrolled, so the grabbed point
    // is not updated. Grabbed at 100 with the pointer now at 90, dx is 10; after scrolling by 10
    // the pointer is over 100 again.
    const int dx = FMouseX - at.x();
    const int dy = FMouseY - at.y();
    // Adds up the length of each step, so a drag that returns to its start still counts as one. A
    // step of 3 and 4 pixels adds 5 and already reaches the limit.
    FMouseDif += static_cast<int>(std::lround(std::hypot(double(dx), double(dy))));
    QScrollBar* h = FScrollBox->horizontalScrollBar();
    QScrollBar* v = FScrollBox->verticalScrollBar();
    h->setValue(h->value() + dx);
    v->setValue(v->value() + dy);
    return;
  }
  const bool dragged = FMouseMove && FMouseDif >= kClickDistance;
  // Reset before the early return, or the next drag would go on from the old grab point.
  FMouseMove = false;
  if (dragged)
    return;
  const Qt::KeyboardModifiers mods =
      mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // A release without a drag is a click: left zooms in, right zooms out, and another button or a
  // held modifier just beeps.
  if (mouse->button() == Qt::LeftButton && mods == Qt::NoModifier)
    ZoomIn();
  else if (mouse->button() == Qt::RightButton && mods == Qt::NoModifier)
    ZoomOut();
  else
    DefaultBeep();
}
