#include "app/logic/full_screen.h"

#include "app/logic/main_texts.h"
#include "app/logic/path_compare.h"
#include "core/controls/message_dlg.h"
#include "imaging/thumbs/folder_scan.h"

#include <QScopeGuard>

namespace {

const QString kAbortListing = QStringLiteral("Are you sure you want to abort current operation?");

bool IsEnter(int AKey)
{
  return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

bool AskYes(const QString& AQuestion)
{
  return ShowMessageDlg(AQuestion, mtConfirmation, mbYes | mbNo, 0) == mrYes;
}

}  // namespace

TFullScreenControl::TFullScreenControl(TMainState& AState, TFullScreenHost& AHost)
    : S(AState), FHost(AHost)
{
  FClickDelay.setSingleShot(true);
  FClickDelay.setInterval(kDoubleClickDelayMs);
  FClickDelay.callOnTimeout([this] {
    if (!S.FDoubleClickDelay)
      return;
    S.FDoubleClickDelay = false;
    RunNextImage();
  });
}

bool TFullScreenControl::IsFullScreen() const
{
  // A window made full screen counts until it is left: a window manager may
  // take the window's state back while the window still covers the screen,
  // and Esc must leave what F11 entered.
  return FWindowMadeFullScreen || FHost.WindowBorderless() || FHost.FullScreenFormExists();
}

bool TFullScreenControl::IsFullScreenImage() const
{
  return FHost.FullScreenFormExists();
}

void TFullScreenControl::SetChecks(bool AWindow, bool AImage)
{
  FFullScreenChecked = AWindow;
  FFullScreenImageChecked = AImage;
  FHost.SetFullScreenChecks(AWindow, AImage);
}

void TFullScreenControl::EnterFullScreen(bool AImage)
{
  FHost.TabImageShow();
  FHost.RememberActiveControl();
  {
    FHost.SetRedrawLock(true);
    const auto redraw = qScopeGuard([this] { FHost.SetRedrawLock(false); });
    SetChecks(!AImage, AImage);
    const bool treeVisible = FHost.TreeVisible();
    const QString treePath = treeVisible ? FHost.TreePath() : QString();
    // Entering one full screen leaves the other.
    if (AImage)
      CreateFullScreenForm();
    else
      FreeFullScreenForm();
    SetDefaultCursor();
    const TChangeEventsGuard quiet([this](bool c) { FHost.SetChangeEventsConnected(c); });
    if (!AImage) {
      // A window that is already maximized keeps its border: only the
      // action's check changes.
      if (!FHost.WindowBorderless() && !FHost.WindowMaximized()) {
        FHost.SaveWindowPosition();
        FHost.ShowWindowFullScreen();
        FWindowMadeFullScreen = true;
      }
      FHost.FocusRememberedControl();
      if (treeVisible)
        FHost.RestoreTreePath(treePath);
      FHost.ShowCurrentItem();
    }
  }
  FHost.Repaint();
  if (AImage)
    FHost.FocusView();
  FHost.UpdateItems();
}

void TFullScreenControl::LeaveFullScreen()
{
  FHost.RememberActiveControl();
  SetChecks(false, false);
  const QString treePath = FHost.TreePath();
  {
    FHost.SetRedrawLock(true);
    const auto redraw = qScopeGuard([this] { FHost.SetRedrawLock(false); });
    const TChangeEventsGuard quiet([this](bool c) { FHost.SetChangeEventsConnected(c); });
    if (!FHost.FullScreenFormExists()) {
      FWindowMadeFullScreen = false;
      FHost.ShowWindowNormal();
      FHost.LoadWindowPosition();
      FHost.RestoreTreePath(treePath);
    }
    FreeFullScreenForm();
    FHost.SetViewColor(S.FPreferences.BkColorWindow);
  }
  // A window on its way out gives nobody the focus.
  if (!S.FClosing && !FHost.FocusRememberedControl() && !FHost.FocusGrid())
    FHost.FocusFileList();
  SetDefaultCursor();
  FHost.Repaint();
  FHost.ShowCurrentItem();
  FHost.UpdateItems();
}

void TFullScreenControl::CreateFullScreenForm()
{
  if (FHost.FullScreenFormExists())
    return;
  FHost.CreateFullScreenWindow();
  FHost.SetViewColor(S.FPreferences.BkColorFullScreen);
  FHost.ShowFullScreenWindow();
}

void TFullScreenControl::FreeFullScreenForm()
{
  if (!FHost.FullScreenFormExists())
    return;
  FHost.FreeFullScreenWindow();
  FHost.SetViewColor(S.FPreferences.BkColorWindow);
  FHost.BringMainWindowToFront();
}

void TFullScreenControl::SetDefaultCursor()
{
  FHost.SetCursorHidden(S.FPreferences.HideCursor && FHost.FullScreenFormExists());
}

void TFullScreenControl::ActViewFullScreenExecute()
{
  if (!S.FInitialized) {
    // The menu item toggled its own check; it shows the state again.
    SetChecks(FFullScreenChecked, FFullScreenImageChecked);
    return;
  }
  if (!FFullScreenChecked)
    EnterFullScreen(false);
  else
    LeaveFullScreen();
}

void TFullScreenControl::ActViewFullScreenImageExecute()
{
  if (!FFullScreenImageChecked)
    EnterFullScreen(true);
  else
    LeaveFullScreen();
}

void TFullScreenControl::ActViewMinimizeExecute()
{
  // Full screen is left before the minimize: leaving brings the window back
  // to its normal state, which would undo the minimize.
  if (IsFullScreen())
    LeaveFullScreen();
  FHost.MinimizeApplication();
}

void TFullScreenControl::FormKeyDown(int& Key, Qt::KeyboardModifiers)
{
  if (Key != Qt::Key_Escape)
    return;
  Key = 0;
  if (S.FPreferences.QuitWithEsc) {
    FHost.StopSlideShow();
    if (IsFullScreen())
      LeaveFullScreen();
    FHost.MinimizeApplication();
    FHost.CloseMainWindow();
  } else if (IsFullScreen()) {
    FHost.StopSlideShow();
    LeaveFullScreen();
  } else if (FHost.MusicScanRunning()) {
    // The scan may have ended while the question was open.
    if (AskYes(slngConfirmCancelMP3) && FHost.MusicScanRunning())
      S.FCancelMP3Browse = true;
  } else if (S.FSorting && !S.FCancelSorting) {
    if (AskYes(kAbortListing) && S.FSorting)
      S.FCancelSorting = true;
  }
}

void TFullScreenControl::RunNextImage()
{
  if (FHost.NextImageEnabled())
    FHost.NextImage();
}

void TFullScreenControl::ScrollerKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  if (Key == 0)
    return;
  if (IsEnter(Key)) {
    if (IsFullScreenImage())
      RunNextImage();
    else
      EnterFullScreen(true);
  } else {
    // The list or the grid acts on it, so that their keys (the type-ahead
    // search among them) work also while the view has the focus.
    FHost.PostKeyToFiles(Key, Shift);
  }
  Key = 0;
}

void TFullScreenControl::ScrollerButtonUp(Qt::MouseButton Button)
{
  if (!IsFullScreenImage() || Button != Qt::LeftButton || !FHost.NextImageEnabled())
    return;
  S.FDoubleClickDelay = true;
  FClickDelay.start();
}

void TFullScreenControl::ScrollerDblClick()
{
  S.FDoubleClickDelay = false;
  FClickDelay.stop();
  FHost.TerminateLoaders();
  if (IsFullScreenImage())
    LeaveFullScreen();
  else if (FHost.ViewHasBitmap())
    EnterFullScreen(true);
}

void TFullScreenControl::ScrollerNextImage()
{
  RunNextImage();
}

void TFullScreenControl::ScrollerPrevImage()
{
  if (FHost.PrevImageEnabled())
    FHost.PrevImage();
}

void TFullScreenControl::ThumbKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  if (!IsEnter(Key) || Shift != Qt::NoModifier)
    return;
  ThumbDblClick();
  Key = 0;
}

void TFullScreenControl::ThumbDblClick()
{
  if (!FHost.ViewHasBitmap() || !FHost.FullScreenEnabled())
    return;
  // The click that chose the entry has its load still posted: the entry is
  // the current file already, FFileName only once that load starts.
  const QString current = S.FIndex >= 1 && S.FIndex <= S.FFileList.Count()
                              ? S.FFileList[S.FIndex - 1]->FileName
                              : S.FFileName;
  if (GetSoundFileType(current) != tfbImage) {
    FHost.PlaySoundFile(current, false);
    return;
  }
  if (!SameFileName(S.FFileNameLoaded, current)) {
    FHost.ClearView();
    FHost.ShowViewMessage(SubstText(slngLoadingImage, current));
  }
  EnterFullScreen(true);
}
