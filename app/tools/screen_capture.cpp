/*
 * Captures the desktop or the window in front into a bitmap, and provides the setup dialog for it.
 * The dialog turns a TScreenShotOptions into control states and back, and captures nothing itself.
 * In the control, SetHotkey registers the capture key and Escape, and their presses arrive in
 * HotKeyPressed. WaitForHotkey handles events until FCaptured or FCancelled is set. SetHotkey has
 * to run first, or WaitForHotkey finds no registered key and returns false at once.
 */
#include "app/tools/screen_capture.h"

#include "app/tools/tool_forms.h"
#include "core/language/common_texts.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/glyph_buttons.h"
#include "core/controls/message_dlg.h"
#include "core/controls/position_saver.h"
#include "platform/x11_session.h"
#include "printing/message_format.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <optional>

QString slngCaptureNoX11 = QStringLiteral(
  "This session does not let programs read the screen: screen capture needs an X11 session.");
QString slngHotKeyTaken =
  QStringLiteral("The hot key %s could not be registered: another program holds it.");
QString slngNoGlobalHotKeys =
  QStringLiteral("This session has no global hot keys: they need an X11 session.");

namespace {

const QString kUnitId = QStringLiteral("fmcapture");
const QString kPositionId = QStringLiteral("ScreenCapture");
const TTextVariable kCaptureTexts[] = {
  {u"*slngCaptureNoX11", &slngCaptureNoX11,
   u"This session does not let programs read the screen: screen capture needs an X11 session."},
  {u"*slngHotKeyTaken", &slngHotKeyTaken,
   u"The hot key %s could not be registered: another program holds it."},
  {u"*slngNoGlobalHotKeys", &slngNoGlobalHotKeys,
   u"This session has no global hot keys: they need an X11 session."},
};

// Compares the start of the name, so that variants such as "wayland-egl" count too.
bool IsWaylandSession()
{
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The window in front on a session without X11 that can still read the
// screen (offscreen): the program's own active window, else the desktop.
std::optional<QRect> OwnActiveWindowRect()
{
  // focusWindow knows this program's windows alone; frameGeometry includes the title bar and
  // borders. Without a focused window the empty result makes Capture take the whole desktop.
  if (const QWindow* window = QGuiApplication::focusWindow())
    return window->frameGeometry();
  return std::nullopt;
}

}  // namespace

// ---- TfmScreenCapture

TfmScreenCapture::TfmScreenCapture(QWidget* parent) : TFormF1Help(parent)
{
  setObjectName(QStringLiteral("fmScreenCapture"));
  RegisterToolTexts(kUnitId, kCaptureTexts);
  setWindowTitle(QStringLiteral("Screen Capture Setup"));
  SetHelpJump(QStringLiteral("picrova/edit/EditScreenCapture"));
  auto* layout = new QVBoxLayout(this);

  auto* capture = new QGroupBox(QStringLiteral("Capture:"), this);
  capture->setObjectName(QStringLiteral("GbCapture"));
  auto* captureLayout = new QVBoxLayout(capture);
  RbDesktop = new QRadioButton(QStringLiteral("Desktop"), capture);
  RbDesktop->setObjectName(QStringLiteral("RbDesktop"));
  RbWindow = new QRadioButton(QStringLiteral("Window"), capture);
  RbWindow->setObjectName(QStringLiteral("RbWindow"));
  RbWindow->setChecked(true);
  captureLayout->addWidget(RbDesktop);
  captureLayout->addWidget(RbWindow);
  layout->addWidget(capture);

  auto* activate = new QGroupBox(QStringLiteral("Activate capture using:"), this);
  activate->setObjectName(QStringLiteral("GbActivate"));
  auto* grid = new QGridLayout(activate);
  RbHotkey = new QRadioButton(QStringLiteral("Hotkey:"), activate);
  RbHotkey->setObjectName(QStringLiteral("RbHotkey"));
  RbHotkey->setChecked(true);
  CobHotkey = new QComboBox(activate);
  CobHotkey->setObjectName(QStringLiteral("CobHotkey"));
  CobHotkey->addItems(HotKeyItemTexts());
  CobHotkey->setCurrentIndex(kDefaultHotKeyIndex);
  RbDelay = new QRadioButton(QStringLiteral("Delay Timer [sec]:"), activate);
  RbDelay->setObjectName(QStringLiteral("RbDelay"));
  CobDelay = new QComboBox(activate);
  CobDelay->setObjectName(QStringLiteral("CobDelay"));
  // The rows follow kCaptureDelays in order, since Chosen uses the row number as an index into
  // that array.
  for (const int delay : kCaptureDelays)
    CobDelay->addItem(QString::number(delay));
  grid->addWidget(RbHotkey, 0, 0);
  grid->addWidget(CobHotkey, 0, 1);
  grid->addWidget(RbDelay, 1, 0);
  grid->addWidget(CobDelay, 1, 1);
  grid->setColumnStretch(1, 1);
  layout->addWidget(activate);

  const TToolButtons buttons =
    AddToolButtons(this, layout, QStringLiteral("Capture Now"), HelpJump());
  BtnCapture = buttons.OK;
  BtnCapture->setObjectName(QStringLiteral("BtnCapture"));
  BtnCancel = buttons.Cancel;
  BtnHelp = buttons.Help;
  // A switch between the two toggles both buttons, so UpdateCombos runs twice; it reads the
  // present state, so the repeat does no harm.
  connect(RbHotkey, &QRadioButton::toggled, this, [this] { UpdateCombos(); });
  connect(RbDelay, &QRadioButton::toggled, this, [this] { UpdateCombos(); });
  UpdateCombos();

  TranslateToolForm(kUnitId, this);
  LoadFormPosition(this, kPositionId);
}

TfmScreenCapture::~TfmScreenCapture()
{
  // Runs after Cancel as well as after OK, so the position is kept either way.
  SaveFormPosition(this, kPositionId);
}

bool TfmScreenCapture::Execute(TScreenShotOptions& Options, QWidget* parent)
{
  TfmScreenCapture form(parent);
  form.Prepare(Options);
  if (form.exec() != QDialog::Accepted)
    return false;
  Options = form.Chosen();
  return true;
}

void TfmScreenCapture::Prepare(const TScreenShotOptions& options)
{
  // Both buttons of a pair are set because Qt ignores unchecking the checked button of an
  // exclusive group: the change happens when the other one is checked.
  RbDesktop->setChecked(options.DeskTop);
  RbWindow->setChecked(!options.DeskTop);
  CobHotkey->setCurrentIndex(HotKeyItemIndex(options.Hotkey));
  RbHotkey->setChecked(options.UseHotKey);
  RbDelay->setChecked(!options.UseHotKey);
  CobDelay->setCurrentIndex(DelayItemIndex(options.Delay));
  UpdateCombos();
}

TScreenShotOptions TfmScreenCapture::Chosen() const
{
  TScreenShotOptions options;
  options.DeskTop = RbDesktop->isChecked();
  // The key is read back from the item's text, so that text must stay one TextToShortCut can
  // parse. It is returned even when the delay is chosen; UseHotKey tells which one counts.
  options.Hotkey = TextToShortCut(CobHotkey->currentText());
  options.UseHotKey = RbHotkey->isChecked();
  // With no row selected the index is -1, which is clamped to 0 and gives the first delay.
  options.Delay = kCaptureDelays[std::clamp(CobDelay->currentIndex(), 0,
                                            int(kCaptureDelays.size()) - 1)];
  return options;
}

// Qt sends ShortcutOverride to the focused control before the key press and passes it up through
// the parents while nobody accepts it, which is how it gets here.
bool TfmScreenCapture::event(QEvent* event)
{
  // F1 with any modifiers opens the topic, whichever control has the focus.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    ShowHelpTopic(HelpJump());
    // Accepting tells Qt not to run a shortcut bound to the same key as well.
    event->accept();
    return true;
  }
  return TFormF1Help::event(event);
}

void TfmScreenCapture::UpdateCombos()
{
  // The two radio buttons exclude each other, so RbHotkey alone decides which combo is usable.
  CobHotkey->setEnabled(RbHotkey->isChecked());
  CobDelay->setEnabled(!RbHotkey->isChecked());
}

// ---- TScreenCapture

TScreenCapture::TScreenCapture(QWidget* parent) : QWidget(parent), FKeys(new TGlobalHotKeys(this))
{
  RegisterToolTexts(kUnitId, kCaptureTexts);
  setObjectName(QStringLiteral("ScreenCapture"));
  resize(28, 28);
  hide();
  FKeys->SetOnHotKey([this](int id) { HotKeyPressed(id); });
  // F12 is the key until one is set; only setting a key registers it.
  FHotKey = int(Qt::Key_F12);
  // Neither value is hkRegistered, so WaitForHotkey does not wait until SetHotkey has registered a
  // key.
  FHotKeyState = FEscapeState = TGlobalHotKeys::Available() ? THotKeyResult::hkUnknownKey
                                                            : THotKeyResult::hkNoX11;
}

TScreenCapture::~TScreenCapture()
{
  // FKeys is a child and outlives this destructor's body, and its callback points to this object;
  // the keys are therefore released here.
  FKeys->UnregisterAll();
}

// Releases the previous pair of keys before registering the new one under the same ids. Zero means
// no hot key: both are released and nothing is registered, not even Escape.
void TScreenCapture::SetHotkey(TShortCut value)
{
  if (FHotKey != 0) {
    FKeys->Unregister(kCaptureKeyId);
    FKeys->Unregister(kEscapeKeyId);
  }
  FHotKey = value;
  // Resets both states, so that a zero value does not leave hkRegistered behind from the key
  // before.
  FHotKeyState = FEscapeState = TGlobalHotKeys::Available() ? THotKeyResult::hkUnknownKey
                                                            : THotKeyResult::hkNoX11;
  if (value == 0)
    return;
  Qt::KeyboardModifiers modifier = Qt::NoModifier;
  // A hot key carries at most one modifier: Shift+F12 is registered with ShiftModifier, plain F12
  // with none.
  switch (HotKeyModifierOf(value)) {
  case THotKeyModifier::hmShift:
    modifier = Qt::ShiftModifier;
    break;
  case THotKeyModifier::hmCtrl:
    modifier = Qt::ControlModifier;
    break;
  case THotKeyModifier::hmAlt:
    modifier = Qt::AltModifier;
    break;
  case THotKeyModifier::hmNone:
    break;
  }
  FHotKeyState = FKeys->Register(kCaptureKeyId, HotKeyKeyOf(value), modifier);
  // Escape is registered whatever became of the capture key, and stays so until the next SetHotkey
  // or the destructor, not just during a wait.
  FEscapeState = FKeys->Register(kEscapeKeyId, Qt::Key_Escape, Qt::NoModifier);
}

void TScreenCapture::HotKeyPressed(int id)
{
  // The capture key does nothing while FActive is false. Escape merely sets the flag that ends the
  // loop in WaitForHotkey, so it works in either case.
  if (id == kCaptureKeyId && FActive)
    Capture();
  else if (id == kEscapeKeyId)
    FCancelled = true;
}

bool TScreenCapture::Capture()
{
  if (IsWaylandSession()) {
    ShowMessageDlg(slngCaptureNoX11, mtError, mbOK, 0);
    return false;
  }
  try {
    std::optional<QRect> window;
    // Stays empty for a desktop capture, and also when no front window is found; both cases take
    // the whole screen below.
    if (!FDesktop)
      window = X11Connection() ? X11ForegroundWindowRect() : OwnActiveWindowRect();
    if (window)
      CaptureScreenRectToBitmap(*window, FBitmap.Bitmap());
    else
      CaptureScreenToBitmap(nullptr, FBitmap.Bitmap());
  } catch (const std::exception& e) {
    // Caught here because Capture also runs from the hot key's callback, where an exception would
    // pass through Qt's event loop. FCaptured stays false, so a running WaitForHotkey goes on
    // waiting and the key can be pressed again.
    ShowMessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    return false;
  }
  if (FAutocopy)
    Copytoclipboard();
  if (FOnCapture)
    FOnCapture(this);
  // Set last, so that WaitForHotkey returns after the clipboard copy and the handler are done. The
  // handler is called while the flag still has its earlier value.
  FCaptured = true;
  return true;
}

void TScreenCapture::Copytoclipboard()
{
  FBitmap.CopyToClipboard();
}

bool TScreenCapture::WaitForHotkey()
{
  // Forgets presses from before this call, which would otherwise end the wait at once.
  FCaptured = false;
  FCancelled = false;
  const bool keyThere = FHotKeyState == THotKeyResult::hkRegistered;
  const bool escapeThere = FEscapeState == THotKeyResult::hkRegistered;
  // One registered key is enough to wait, since either can end the loop. With neither, the loop
  // could run for as long as the control exists, so the call gives up; with the hot key set to
  // zero on X11 it does so without a message.
  if (!keyThere && !escapeThere) {
    if (FHotKeyState == THotKeyResult::hkNoX11)
      ShowMessageDlg(slngNoGlobalHotKeys, mtError, mbOK, 0);
    else if (FHotKey != 0)
      ShowMessageDlg(FormatMessage(slngHotKeyTaken, {ShortCutToText(FHotKey)}), mtError, mbOK, 0);
    return false;
  }
  // The control may go while events are handled (its window closed).
  const QPointer<TScreenCapture> self(this);
  // WaitForMoreEvents sleeps until something arrives instead of spinning. The pointer is tested
  // before the flags, both here and in the return, because the flags are members and are gone once
  // the control is destroyed; that case returns false.
  while (self && !FCaptured && !FCancelled)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return self && FCaptured;
}
