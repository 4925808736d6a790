/*
 * Builds three stacked wizard dialogs from widgets placed by pixel arithmetic and runs the upper
 * two modally. Button signals go through virtual click methods: the base class only records the
 * press in a flag, the installer frame may then close the window, and the sequence window ends a
 * nested event loop instead. In the sequence window the first paint after showing queues the
 * caller's procedure, which runs inside exec() and waits on a page through ExecuteStep. The Next
 * and Back flags are shared by all layers and are cleared before each wait, because the result is
 * read from them afterwards.
 */
#include "app/tools/wizard_frame.h"

#include "core/language/common_texts.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/glyph_buttons.h"
#include "core/controls/input_dialogs.h"
#include "core/system/version_info.h"

#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>

// Stays outside the unnamed namespace below, because Q_INIT_RESOURCE declares an external function
// and cannot be used inside a namespace.
static void InitWizardResources()
{
  // The resource object sits in a static library; without a reference the
  // linker drops it.
  static const bool done = [] {
    Q_INIT_RESOURCE(setup_bitmaps);
    return true;
  }();
  (void)done;
}

// An etched line along the top or the bottom edge of its rectangle.
class TWizardBevel : public QWidget {
 public:
  enum TEdge { Top, Bottom };
  TWizardBevel(QWidget* parent, TEdge edge) : QWidget(parent), FEdge(edge) {}

 protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    // The etching takes two rows, so a bottom bevel starts at height - 2; in the 2-pixel strip of
    // the white band that is row 0.
    const int y = FEdge == Top ? 0 : height() - 2;
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, y, width() - 1, y);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, y + 1, width() - 1, y + 1);
  }

 private:
  TEdge FEdge;
};

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 340;
constexpr int kBandHeight = 60;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
// From the bottom of the client area: the buttons' top and the line's.
constexpr int kButtonsFromBottom = 37;
constexpr int kLineFromBottom = 49;
constexpr int kLineHeight = 10;
constexpr int kLineTextGap = 12;
// Next and Back make room for Cancel in the installer frame.
constexpr int kCancelShift = 106;

const QString kMakerName = QStringLiteral("Orvane Group");

}  // namespace

QPixmap WizardPicture(const QString& ResID)
{
  // Registration comes before the lookup, as this may be the first use of the pictures in the
  // process.
  InitWizardResources();
  TBitmap bitmap;
  LoadBitmapResource(ResID, bitmap, false);
  return QPixmap::fromImage(bitmap.Image());
}

// ---- TfmW2KWizard

TfmW2KWizard::TfmW2KWizard(QWidget* AOwner) : QDialog(AOwner)
{
  setWindowTitle(ovinfo::GetProductRelease(QString()));
  resize(kWidth, kHeight);
  PrepareDialogForm(this);

  FPnWhite = new QWidget(this);
  FPnWhite->setObjectName(QStringLiteral("PnWhite"));
  // A child widget shows its parent's background unless it fills its own; without this the white
  // palette would not be seen.
  FPnWhite->setAutoFillBackground(true);
  QPalette white = FPnWhite->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  FPnWhite->setPalette(white);
  FBvWhite = new TWizardBevel(FPnWhite, TWizardBevel::Bottom);
  FLBTitle = new QLabel(QStringLiteral("Specify Title here."), FPnWhite);
  FLBTitle->setObjectName(QStringLiteral("LbTitle"));
  QFont bold = FLBTitle->font();
  bold.setBold(true);
  FLBTitle->setFont(bold);
  FLBHeader = new QLabel(QStringLiteral("Specify Header here."), FPnWhite);
  FLBHeader->setObjectName(QStringLiteral("LbHeader"));
  FTopImage = new QLabel(FPnWhite);
  FTopImage->setObjectName(QStringLiteral("TopImage"));
  // Stays hidden until LoadTopImage, so that AlignControls gives title and header the full width.
  FTopImage->hide();

  FBvBottom = new TWizardBevel(this, TWizardBevel::Top);
  FBvBottom->setObjectName(QStringLiteral("BvBottom"));
  FBtnInfo = new TBtnInfo(this);
  FBtnInfo->setObjectName(QStringLiteral("BtnInfo"));
  FBtnHelp = new TBtnHelp(this);
  FBtnHelp->setObjectName(QStringLiteral("BtnHelp"));
  FBtnPrev = new QPushButton(slngDefBackCap, this);
  FBtnPrev->setObjectName(QStringLiteral("BtnPrev"));
  FBtnNext = new QPushButton(slngDefNextCap, this);
  FBtnNext->setObjectName(QStringLiteral("BtnNext"));
  FBtnNext->setDefault(true);
  for (QPushButton* button : {static_cast<QPushButton*>(FBtnInfo), static_cast<QPushButton*>(FBtnHelp),
                              FBtnPrev, FBtnNext})
    button->resize(kButtonWidth, kButtonHeight);
  // The lambdas call virtual methods, so these two connections also serve the overrides of the
  // subclasses.
  connect(FBtnPrev, &QPushButton::clicked, this, [this] { PrevClick(); });
  connect(FBtnNext, &QPushButton::clicked, this, [this] { NextClick(); });
  // Inside this constructor the call reaches only this class's version; a subclass with controls
  // of its own has to align again in its constructor.
  AlignControls();
}

// Defined here because the header only forward-declares TWizardBevel, and the conversion to
// QWidget needs the full class.
QWidget* TfmW2KWizard::BottomLine() const
{
  return FBvBottom;
}

void TfmW2KWizard::NextClick()
{
  FNext = true;
}

void TfmW2KWizard::PrevClick()
{
  FPrev = true;
}

int TfmW2KWizard::ZeroTextHeight() const
{
  // A line's height: the platform measures a text's height by its font.
  return QFontMetrics(font()).height();
}

int TfmW2KWizard::LineTextMargin() const
{
  if (FLineText.isEmpty())
    return 0;
  // The text is painted from x = 7 or 8, so the gap of 12 leaves about 4 pixels before the line: a
  // text 60 wide ends at 68 and the line starts at 72.
  return QFontMetrics(font()).horizontalAdvance(FLineText) + kLineTextGap;
}

void TfmW2KWizard::SetLineText(const QString& AText)
{
  FLineText = AText;
  AlignControls();
  update();
}

void TfmW2KWizard::LoadTopImage(const QString& ResID)
{
  const QPixmap picture = WizardPicture(ResID);
  FTopImage->setPixmap(picture);
  FTopImage->resize(picture.size());
  FTopImage->show();
  AlignControls();
}

void TfmW2KWizard::AlignControls()
{
  const int w = width();
  const int h = height();
  FPnWhite->setGeometry(0, 0, w, kBandHeight);
  FBvWhite->setGeometry(0, kBandHeight - 2, w, 2);
  int textRight = w - 8;
  // Tests isHidden, not isVisible, since isVisible is false for every child until the window
  // itself is shown. A picture 48 x 48 in a window 540 wide gets margin 6 and x = 486, so the
  // texts end at 478.
  if (!FTopImage->isHidden()) {
    const QSize image = FTopImage->size();
    const int margin = (kBandHeight - image.height()) / 2;
    FTopImage->move(w - margin - image.width(), margin);
    textRight = FTopImage->x() - 8;
  }
  FLBTitle->setGeometry(16, 8, std::max(textRight - 16, 0), FLBTitle->sizeHint().height());
  FLBHeader->setGeometry(32, 30, std::max(textRight - 32, 0), FLBHeader->sizeHint().height());

  const int lineLeft = LineTextMargin();
  FBvBottom->setGeometry(lineLeft, h - kLineFromBottom, std::max(w - lineLeft, 0), kLineHeight);

  const int top = h - kButtonsFromBottom;
  // Info and Help at the left, the shown ones side by side.
  int left = 8;
  for (QPushButton* button : {static_cast<QPushButton*>(FBtnInfo), static_cast<QPushButton*>(FBtnHelp)}) {
    button->setGeometry(left, top, kButtonWidth, kButtonHeight);
    // A hidden button is placed too but takes no room: with Info hidden, Help moves to x = 8.
    if (!button->isHidden())
      left += kButtonWidth;
  }
  // At width 540 Back covers 352 to 441 and Next 442 to 531, touching each other and leaving 8
  // pixels at the right.
  FBtnPrev->setGeometry(w - 188, top, kButtonWidth, kButtonHeight);
  FBtnNext->setGeometry(w - 98, top, kButtonWidth, kButtonHeight);
}

void TfmW2KWizard::paintEvent(QPaintEvent* event)
{
  QDialog::paintEvent(event);
  if (FLineText.isEmpty())
    return;
  // Light below and right, grey above and left: the text looks engraved
  // into the line.
  QPainter p(this);
  p.setFont(font());
  // Centres the text on the line: with the line at 291 and a font height of 14 it starts at 284.
  // The grey copy is drawn last so that it covers the white one where they overlap.
  const int y = FBvBottom->y() - ZeroTextHeight() / 2;
  const int height = QFontMetrics(font()).height();
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  p.setPen(Qt::white);
  p.drawText(QRect(8, y, width(), height), flags, FLineText);
  p.setPen(QColor(128, 128, 128));
  p.drawText(QRect(7, y - 1, width(), height), flags, FLineText);
}

void TfmW2KWizard::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  AlignControls();
}

void TfmW2KWizard::changeEvent(QEvent* event)
{
  QDialog::changeEvent(event);
  // The line's start and the label heights are computed from the font, so a new font needs a new
  // layout as well as a repaint.
  if (event->type() == QEvent::FontChange) {
    AlignControls();
    update();
  }
}

// ---- TfmMSISetup

TfmMSISetup::TfmMSISetup(QWidget* AOwner) : TfmW2KWizard(AOwner)
{
  BtnInfo()->hide();
  BtnHelp()->hide();
  FBtnCancel = new QPushButton(slngDefCancelCap, this);
  FBtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  FBtnCancel->resize(kButtonWidth, kButtonHeight);
  connect(FBtnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  LoadTopImage(QStringLiteral("bmpInstaller"));
  SetLineText(kMakerName);
  AlignControls();
}

void TfmMSISetup::AlignControls()
{
  TfmW2KWizard::AlignControls();
  // The base constructor aligns before this frame has its button.
  if (!FBtnCancel)
    return;
  const int w = width();
  const int top = height() - kButtonsFromBottom;
  // Overrides the places the base has just given. At width 540 Next ends before 426 and Cancel
  // starts at 442, which sets Cancel apart by 16 pixels.
  BtnPrev()->move(w - 188 - kCancelShift, top);
  BtnNext()->move(w - 98 - kCancelShift, top);
  FBtnCancel->setGeometry(w - 98, top, kButtonWidth, kButtonHeight);
}

QRect TfmMSISetup::ClientAreaRect() const
{
  const int top = WhiteBand()->geometry().bottom() + 1;
  const int bottom = BottomLine()->y() - ZeroTextHeight() / 2;
  return QRect(0, top, width(), std::max(bottom - top, 0));
}

TW2KUserSelection TfmMSISetup::Selection() const
{
  // Cancel needs no test of its own: a window that went away without Next or Back counts as
  // cancelled too.
  if (FNext)
    return usNext;
  if (FPrev)
    return usBack;
  return usCancel;
}

TW2KUserSelection TfmMSISetup::Execute()
{
  FNext = false;
  FPrev = false;
  FCancel = false;
  exec();
  return Selection();
}

void TfmMSISetup::CloseWindow()
{
  // Calls done directly, because reject would turn the closing into another click on Cancel.
  if (isVisible())
    QDialog::done(QDialog::Rejected);
}

void TfmMSISetup::NextClick()
{
  TfmW2KWizard::NextClick();
  if (FCloseOnButton)
    CloseWindow();
}

void TfmMSISetup::PrevClick()
{
  TfmW2KWizard::PrevClick();
  if (FCloseOnButton)
    CloseWindow();
}

void TfmMSISetup::CancelClick()
{
  FCancel = true;
  if (FCloseOnButton)
    CloseWindow();
}

void TfmMSISetup::reject()
{
  // Going through click() runs the same virtual CancelClick as the mouse does. In the sequence
  // window this only ends the step, and the window stays until the procedure returns.
  if (!FBtnCancel->isHidden() && FBtnCancel->isEnabled()) {
    FBtnCancel->click();
    return;
  }
  QDialog::reject();
}

// ---- TfmMSISetupSeq

TfmMSISetupSeq::TfmMSISetupSeq(QWidget* AOwner) : TfmMSISetup(AOwner)
{
  FCloseOnButton = false;
  // Nothing else of the program takes input while a step waits.
  setWindowModality(Qt::ApplicationModal);
}

void TfmMSISetupSeq::PageDone()
{
  FPageComplete = true;
  if (FStepLoop)
    FStepLoop->quit();
}

void TfmMSISetupSeq::NextClick()
{
  TfmMSISetup::NextClick();
  PageDone();
}

void TfmMSISetupSeq::PrevClick()
{
  TfmMSISetup::PrevClick();
  PageDone();
}

void TfmMSISetupSeq::CancelClick()
{
  TfmMSISetup::CancelClick();
  PageDone();
}

TW2KUserSelection TfmMSISetupSeq::ExecuteStep()
{
  FNext = false;
  FPrev = false;
  FPageComplete = false;
  // A hidden window can receive no click, so waiting here would never end; such a step is not
  // counted either.
  if (!isVisible())
    return usCancel;
  ++FStepCount;
  QEventLoop loop;
  {
    // Restores the former pointer on every way out, so PageDone never quits a loop that is gone,
    // and a nested step gives the outer one back.
    const QScopedValueRollback<QEventLoop*> running(FStepLoop, &loop);
    loop.exec();
  }
  return Selection();
}

TW2KUserSelection TfmMSISetupSeq::Execute(TSequenceProc AOnSequence)
{
  FOnSequence = std::move(AOnSequence);
  FSequenceError = nullptr;
  const TW2KUserSelection result = Execute();
  FOnSequence = nullptr;
  // The exchange empties the member before the throw, so the window can be used for another
  // sequence.
  if (FSequenceError)
    std::rethrow_exception(std::exchange(FSequenceError, nullptr));
  return result;
}

TW2KUserSelection TfmMSISetupSeq::ExecuteSimpleModal()
{
  return Execute([](TfmMSISetupSeq& wizard) { wizard.ExecuteStep(); });
}

void TfmMSISetupSeq::SetClient(QWidget* AClient)
{
  if (!AClient)
    return;
  // Reparenting with Qt::Widget strips the window flags and hides the widget, hence the show()
  // below. From then on this window owns the page.
  if (AClient->parentWidget() != this || AClient->isWindow())
    AClient->setParent(this, Qt::Widget);
  const QRect area = ClientAreaRect();
  AClient->setGeometry(area);
  // QRect's right and bottom are the last pixels inside, hence the - 1. At height 340 and a font
  // height of 14 the area is rows 60 to 283, which gives distances of 60 above and 56 below.
  const QMargins distances(area.left(), area.top(), width() - area.right() - 1,
                           height() - area.bottom() - 1);
  // Drops the pages deleted meanwhile and any older entry of this page, so that each control keeps
  // a single set of distances.
  std::erase_if(FAnchored, [AClient](const TAnchored& a) { return !a.Control || a.Control == AClient; });
  FAnchored.push_back({AClient, distances});
  AClient->show();
  AClient->raise();
  FClient = AClient;
}

void TfmMSISetupSeq::AlignControls()
{
  TfmMSISetup::AlignControls();
  const QRect client = rect();
  for (const TAnchored& anchored : FAnchored)
    if (anchored.Control)
      anchored.Control->setGeometry(client.marginsRemoved(anchored.Distances));
}

void TfmMSISetupSeq::RunSequence()
{
  if (FOnSequence)
    FOnSequence(*this);
}

void TfmMSISetupSeq::SequenceMessage()
{
  // Paints at once, before the procedure can block; the pending flag is already clear, so this
  // does not queue a second run.
  repaint();
  try {
    RunSequence();
  } catch (...) {
    // Thrown through the event loop it would end the program; Execute
    // raises it once the window is closed.
    FSequenceError = std::current_exception();
  }
  CloseWindow();
}

void TfmMSISetupSeq::showEvent(QShowEvent* event)
{
  TfmMSISetup::showEvent(event);
  FSequencePending = true;
  update();
}

void TfmMSISetupSeq::hideEvent(QHideEvent* event)
{
  TfmMSISetup::hideEvent(event);
  FSequencePending = false;
  // Without this a step would keep waiting for a button nobody can press. The flags are still
  // clear then, so the step yields usCancel.
  if (FStepLoop)
    FStepLoop->quit();
}

void TfmMSISetupSeq::paintEvent(QPaintEvent* event)
{
  TfmMSISetup::paintEvent(event);
  if (!FSequencePending)
    return;
  // Cleared before posting, so that later paints of the same showing do not start the sequence
  // again.
  FSequencePending = false;
  // The window is on the screen before the first page waits for the user.
  QMetaObject::invokeMethod(this, [this] { SequenceMessage(); }, Qt::QueuedConnection);
}
