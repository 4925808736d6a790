#pragma once
// Screen capture: TfmScreenCapture, "Screen Capture Setup", edits the
// options; TScreenCapture is an invisible control that registers the global
// hot keys, captures the desktop or the window in front into a bitmap and
// lets the caller wait for the capture. The option rules are
// app/logic/capture_options'.
#include "app/logic/capture_options.h"
#include "core/controls/form_f1help.h"
#include "imaging/bitmap/bitmap_res.h"
#include "platform/global_hotkey.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QRadioButton;
class TBtnHelp;

// The unit's translatable texts, English until a language is applied.
extern QString slngCaptureNoX11;    // the session cannot read the screen
extern QString slngHotKeyTaken;     // "%s": the hot key
extern QString slngNoGlobalHotKeys;

class TfmScreenCapture : public TFormF1Help {
  Q_OBJECT
 public:
  explicit TfmScreenCapture(QWidget* parent = nullptr);
  ~TfmScreenCapture() override;

  // True when closed with "Capture Now", the options then updated.
  static bool Execute(TScreenShotOptions& Options, QWidget* parent = nullptr);

  void Prepare(const TScreenShotOptions& options);
  [[nodiscard]] TScreenShotOptions Chosen() const;

  QRadioButton* RbDesktop;
  QRadioButton* RbWindow;
  QRadioButton* RbHotkey;
  QComboBox* CobHotkey;
  QRadioButton* RbDelay;
  QComboBox* CobDelay;
  QPushButton* BtnCapture;
  QPushButton* BtnCancel;
  TBtnHelp* BtnHelp;

 protected:
  bool event(QEvent* event) override;

 private:
  void UpdateCombos();
};

class TScreenCapture : public QWidget {
  Q_OBJECT
 public:
  using TNotifyEvent = std::function<void(TScreenCapture* sender)>;
  // The numbers of the two global keys.
  static constexpr int kCaptureKeyId = -1;
  static constexpr int kEscapeKeyId = -2;

  explicit TScreenCapture(QWidget* parent = nullptr);
  ~TScreenCapture() override;

  [[nodiscard]] TBitmapRes& Bitmap() { return FBitmap; }
  [[nodiscard]] bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  [[nodiscard]] bool Autocopy() const { return FAutocopy; }
  void SetAutocopy(bool value) { FAutocopy = value; }
  [[nodiscard]] bool Desktop() const { return FDesktop; }
  void SetDesktop(bool value) { FDesktop = value; }
  void SetOnCapture(TNotifyEvent handler) { FOnCapture = std::move(handler); }
  [[nodiscard]] TShortCut Hotkey() const { return FHotKey; }
  // Releases the keys set before; registers a key other than 0 with its one
  // modifier, and Escape alone.
  void SetHotkey(TShortCut value);
  // What the registrations gave.
  [[nodiscard]] THotKeyResult HotkeyState() const { return FHotKeyState; }
  [[nodiscard]] THotKeyResult EscapeState() const { return FEscapeState; }

  // The desktop or the window in front with its frame; false, after a
  // message, when the session cannot read the screen.
  bool Capture();
  void Copytoclipboard();
  // Handles events until the hot key captured (true) or Escape cancelled
  // (false). When neither key could be registered it does not wait: false
  // at once, with a message naming the key.
  bool WaitForHotkey();

  // What a global key does: the capture key captures while active, Escape
  // cancels the wait.
  void HotKeyPressed(int id);

 private:
  TBitmapRes FBitmap;
  bool FActive = false;
  bool FAutocopy = false;
  bool FDesktop = false;
  TNotifyEvent FOnCapture;
  bool FCaptured = false;
  bool FCancelled = false;
  TShortCut FHotKey = 0;
  THotKeyResult FHotKeyState = THotKeyResult::hkNoX11;
  THotKeyResult FEscapeState = THotKeyResult::hkNoX11;
  TGlobalHotKeys* FKeys;
};
