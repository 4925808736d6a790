#pragma once
// The two full screens: the main window itself without border over the
// whole screen, or the image view alone in a black window of its own above
// it; and what the image view's clicks and keys, the window's Esc and the
// file views' Enter and double click do. The rules hold no widget: what
// they do to the windows goes through TFullScreenHost, which tests fake.
#include "app/logic/mainstate.h"
#include "core/controls/color.h"

#include <QString>
#include <QTimer>

class TFullScreenHost {
public:
  virtual ~TFullScreenHost() = default;

  // ---- the main window
  // The window shows without border: its own full screen.
  [[nodiscard]] virtual bool WindowBorderless() const = 0;
  [[nodiscard]] virtual bool WindowMaximized() const = 0;
  // The window position under "Main".
  virtual void SaveWindowPosition() = 0;
  virtual void LoadWindowPosition() = 0;
  // Maximized without border over its screen; a refusal of the platform is
  // ignored.
  virtual void ShowWindowFullScreen() = 0;
  // The normal state with a sizeable border.
  virtual void ShowWindowNormal() = 0;
  virtual void MinimizeApplication() = 0;
  virtual void CloseMainWindow() = 0;
  // The main window takes the focus and comes to the front.
  virtual void BringMainWindowToFront() = 0;
  // The window's redrawing off (true) or on again, and repainted then.
  virtual void SetRedrawLock(bool ALocked) = 0;
  // The tree's and the list's change events.
  virtual void SetChangeEventsConnected(bool AConnected) = 0;
  virtual void Repaint() = 0;
  virtual void UpdateItems() = 0;

  // ---- the focus; each true when the control could take the focus
  virtual void RememberActiveControl() = 0;
  virtual bool FocusRememberedControl() = 0;
  virtual bool FocusGrid() = 0;
  virtual bool FocusFileList() = 0;
  virtual bool FocusView() = 0;

  // ---- the tree and the files
  [[nodiscard]] virtual bool TreeVisible() const = 0;
  [[nodiscard]] virtual QString TreePath() const = 0;
  // The tree shows the folder with its node centred; nothing for none.
  virtual void RestoreTreePath(const QString& APath) = 0;
  virtual void ShowCurrentItem() = 0;
  // A key-down posted to the grid when its page is active, else to the list.
  virtual void PostKeyToFiles(int AKey, Qt::KeyboardModifiers AShift) = 0;
  [[nodiscard]] virtual bool MusicScanRunning() const = 0;
  virtual void PlaySoundFile(const QString& AFileName, bool AByFolder) = 0;

  // ---- the full-screen image window and the view
  [[nodiscard]] virtual bool FullScreenFormExists() const = 0;
  // Made, owned by the main window, its keys going to FormKeyDown first,
  // with the view moved into it; shown by ShowFullScreenWindow.
  virtual void CreateFullScreenWindow() = 0;
  virtual void ShowFullScreenWindow() = 0;
  // The view back in its place in the main window, the window freed.
  virtual void FreeFullScreenWindow() = 0;
  virtual void SetViewColor(TColor AColor) = 0;
  // No cursor over the full-screen window and the view, or the default
  // one; the view's default cursor follows.
  virtual void SetCursorHidden(bool AHidden) = 0;
  [[nodiscard]] virtual bool ViewHasBitmap() const = 0;
  // The view emptied; the message shown in it.
  virtual void ClearView() = 0;
  virtual void ShowViewMessage(const QString& AMessage) = 0;
  // The image page shows: a load that is due is posted.
  virtual void TabImageShow() = 0;
  virtual void TerminateLoaders() = 0;

  // ---- the actions
  virtual void SetFullScreenChecks(bool AWindow, bool AImage) = 0;
  // The Full screen action (the main window's own) is enabled.
  [[nodiscard]] virtual bool FullScreenEnabled() const = 0;
  [[nodiscard]] virtual bool NextImageEnabled() const = 0;
  [[nodiscard]] virtual bool PrevImageEnabled() const = 0;
  virtual void NextImage() = 0;
  virtual void PrevImage() = 0;
  virtual void StopSlideShow() = 0;
};

class TFullScreenControl {
public:
  // A click in the full-screen view waits this long for a double click.
  static constexpr int kDoubleClickDelayMs = 150;

  TFullScreenControl(TMainState& AState, TFullScreenHost& AHost);
  TFullScreenControl(const TFullScreenControl&) = delete;
  TFullScreenControl& operator=(const TFullScreenControl&) = delete;

  // The main window without border, or the full-screen image window open.
  [[nodiscard]] bool IsFullScreen() const;
  [[nodiscard]] bool IsFullScreenImage() const;
  [[nodiscard]] bool FullScreenChecked() const { return FFullScreenChecked; }
  [[nodiscard]] bool FullScreenImageChecked() const { return FFullScreenImageChecked; }

  // The image view in its own window (true) or the main window over the
  // whole screen; entering one leaves the other.
  void EnterFullScreen(bool AImage);
  void LeaveFullScreen();
  void CreateFullScreenForm();
  void FreeFullScreenForm();
  // No cursor while the full-screen image window is open and HideCursor is
  // on, else the default one.
  void SetDefaultCursor();

  // F11 (only once the window is initialized), Ctrl+F11 and Insert.
  void ActViewFullScreenExecute();
  void ActViewFullScreenImageExecute();
  void ActViewMinimizeExecute();

  // The key preview of the main window and of the full-screen window: Esc,
  // always consumed (Key 0).
  void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);

  // ---- the image view's events
  void ScrollerKeyDown(int& Key, Qt::KeyboardModifiers Shift);
  // A click in the full-screen view shows the next image once no double
  // click has followed within the delay.
  void ScrollerButtonUp(Qt::MouseButton Button);
  void ScrollerDblClick();
  void ScrollerNextImage();
  void ScrollerPrevImage();

  // ---- the file list's and the grid's events
  // Enter without modifier keys is a double click.
  void ThumbKeyDown(int& Key, Qt::KeyboardModifiers Shift);
  // The current image in the full-screen image window, or the current
  // sound file played.
  void ThumbDblClick();

private:
  void SetChecks(bool AWindow, bool AImage);
  // The Next Image action, when it is enabled.
  void RunNextImage();

  TMainState& S;
  TFullScreenHost& FHost;
  bool FFullScreenChecked = false;
  // F11 took the window to full screen and it has not been left since.
  bool FWindowMadeFullScreen = false;
  bool FFullScreenImageChecked = false;
  QTimer FClickDelay;
};
