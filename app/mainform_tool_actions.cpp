// The main window's tools: the duplicates search, mail, the setup, the
// histories, help, the update page, the about box, screen capture and
// scanning.
#include "mainform.h"

#include "app/logic/display_modes.h"
#include "app/logic/help_pages.h"
#include "app/logic/main_texts.h"
#include "app/tools/duplicates_search.h"
#include "app/tools/first_run_setup.h"
#include "app/tools/mail_send.h"
#include "app/tools/screen_capture.h"
#include "core/controls/input_dialogs.h"
#include "platform/sane_scanner.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/ui/bitmap_scroller.h"
#include "app/tools/tool_actions.h"
#include "core/controls/about_box.h"
#include "core/files/file_helpers.h"
#include "core/controls/message_dlg.h"
#include "core/controls/mru_folders.h"
#include "core/controls/mru_list.h"
#include "core/system/version_info.h"
#include "imaging/ui/thumb_grid.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <QUrl>

void TMainForm::ActToolsDuplicatesExecute()
{
  // The host lives on the stack for the length of the search, and its callbacks capture the
  // window. Entries builds its result from FFileList at each call, so it follows a list that
  // changes meanwhile.
  TDuplicatesSearchHost host;
  host.Owner = this;
  host.Entries = [this] { return DuplicateEntries(FState.FFileList); };
  host.GridList = FThumbNails ? &FThumbNails->FileList() : nullptr;
  host.RefreshFolder = [this] { RefreshFolder(QString(), QString()); };
  // A counter above zero means that a guarded procedure, such as a screen capture, is still
  // running; the search is then not started.
  if (FState.FInProcedure > 0)
    return;
  ExecuteDuplicatesSearch(host);
}

void TMainForm::ActFileSendtoExecute()
{
  ::ActFileSendtoExecute(this, FMirror->GetSelectedFiles(), FImageActions->LastDownSize(),
                         QApplication::applicationDisplayName());
}

void TMainForm::ActHelpContactExecute()
{
  // The subject gets a new random number at each call, next to the program's name and version.
  MapiSendSupportMail(this, ovinfo::GetSupportMailAddress(),
                      SupportMailSubject(QApplication::applicationDisplayName(),
                                         ovinfo::GetVersionText(false),
                                         QRandomGenerator::global()->generate()),
                      {});
}

void TMainForm::ActHelpSetupExecute()
{
  // A setup that is not completed leaves the layout alone.
  if (!RunFirstRunSetup())
    return;
  // The setup may have changed the layout: it is read back as stored.
  TPicrovaOptions scratch = FState.FPreferences;
  // The read is given a copy of the preferences, so what it writes there is dropped on return;
  // only the display mode and the start page are taken from the result.
  const TPreferencesRead read = FPreferencesStore.LoadPreferences(
      scratch, TSortSwitch::None, FState.FCompare, FState.FCompareForward);
  SetDisplayMode(read.DisplayMode);
  FPageControl->setCurrentIndex(read.ActivateMusicPage ? 1 : 0);
}

void TMainForm::ActFileClearMRUExecute()
{
  // No and Cancel both leave the lists untouched; after a Yes, UpdateItems lets the window's items
  // follow the emptied lists.
  if (ShowMessageDlg(slngClearMRU, mtConfirmation, mbYes | mbNo | mbCancel, 0) != mrYes)
    return;
  FMRUList->Clear();
  FMRUFoldersImg->Clear();
  FMRUFoldersMP3->Clear();
  UpdateItems();
}

void TMainForm::ActHelpOverviewExecute()
{
  OpenHelpTopic(ProgramHelpFolder(), OverviewHelpTopic(ActiveMasterPage() == 1));
}

void TMainForm::ActHelpSoundExecute()
{
  OpenHelpTopic(ProgramHelpFolder(), QString::fromLatin1(kSoundHelpTopic));
}

void TMainForm::ActHelpUpdateExecute()
{
  // An empty or malformed address, or one with a scheme other than https, opens nothing.
  const QUrl page(ovinfo::GetUpdateWebAddress());
  if (page.isValid() && page.scheme() == QLatin1String("https"))
    QDesktopServices::openUrl(page);
}

void TMainForm::ActHelpAboutExecute()
{
  ShowAboutBox();
}

void TMainForm::ActScreenshotExecute()
{
  // The dialog edits the stored capture options in place, and CaptureScreen reads them from the
  // same field.
  if (TfmScreenCapture::Execute(FState.FOptionsCapture, this))
    CaptureScreen();
}

// Call it after hide(). It waits in two phases on one event loop: first for the window to leave
// the screen, then for the whole delay. With a delay of 3000 ms and a window gone after 60 ms it
// returns after about 3060 ms; with a window that stays exposed, after about 5000 ms.
void TMainForm::WaitHiddenAndDelay(int ADelayMs)
{
  // The window must be off the screen before it is read: the window manager
  // unmaps it some time after hide(). The event loop runs meanwhile, so that
  // the program answers and the desktop repaints where the window was.
  constexpr int kUnmapBoundMs = 2000;
  constexpr int kPollMs = 20;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMs);
  QElapsedTimer unmapping;
  unmapping.start();
  // A missing window handle counts as hidden. The time bound ends the wait on platforms or window
  // managers that go on reporting the window as exposed.
  connect(&poll, &QTimer::timeout, &loop, [&] {
    const QWindow* shown = windowHandle();
    if (!shown || !shown->isExposed() || unmapping.elapsed() >= kUnmapBoundMs)
      loop.quit();
  });
  poll.start();
  loop.exec();
  // The poll must stop before the second wait: the window is hidden by now, so the next tick would
  // quit the loop and cut the delay to some 20 ms.
  poll.stop();
  if (ADelayMs <= 0)
    return;
  QTimer::singleShot(ADelayMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// Hides the window, takes the picture by hotkey or after a delay, and shows the window again
// before the result goes into the image view.
void TMainForm::CaptureScreen()
{
  const TScreenShotOptions& options = FState.FOptionsCapture;
  TScreenCapture capture;
  capture.SetDesktop(options.DeskTop);
  bool captured = false;
  // A close or a command that arrives while the loop runs waits for the end.
  const TCounterGuard busy(FState.FInProcedure);
  hide();
  FNavigator->CloseImage();
  try {
    if (options.UseHotKey) {
      capture.SetHotkey(options.Hotkey);
      capture.SetActive(true);
      captured = capture.WaitForHotkey();
    } else {
      // The option is in seconds: 5 gives 5000 ms, and a negative value is raised to 0, which
      // leaves only the wait for the window to disappear.
      WaitHiddenAndDelay(std::max(0, options.Delay) * 1000);
      captured = capture.Capture();
    }
  } catch (...) {
    // Without this the program would go on with its main window hidden after a failed capture.
    show();
    throw;
  }
  show();
  if (captured && !capture.Bitmap().Empty())
    FBMPScroller->SetBitmapScale(capture.Bitmap().Bitmap(), 0);
  FState.FFileName = QString::fromLatin1(kScreenShotFileName);
  FState.FFileNameLoaded = FState.FFileName;
  FImageActions->SetSaveFileName(slngScreenShot);
  // In the thumbnails display mode the image page is brought up, so that the capture can be seen.
  if (GetDisplayMode() == DisplayModeOf(true, TImgPage::Thumbnails))
    ActivateImagePage();
  UpdateItems();
}

// ---- scanning

// The window's side of the scan actions.
class TMainFormScanHost final : public TScanHost {
public:
  // Each scan command makes its own host on the stack. It holds nothing but the window, so what
  // must last between commands, such as the scanner and the save filter, stays in the window's
  // objects.
  explicit TMainFormScanHost(TMainForm& form) : F(form) {}

  TMainState& State() override { return F.FState; }
  QWidget* Owner() override { return &F; }
  void StopSlideShow() override { F.StopSlideShow(); }
  TSaneScanner& Scanner() override { return F.TwainComponent(); }
  QString InitialFolder() override { return F.FMRUList->InitialDir(); }
  // A reference is handed out, so a filter chosen in the scan's save dialog is also the one the
  // image actions' dialogs use next.
  int& SaveFilterIndex() override { return F.FImageActions->Dialogs().SaveFilterIndex; }
  void SetSaveFileName(const QString& AFileName) override
  {
    F.FImageActions->SetSaveFileName(AFileName);
  }
  void CloseImage() override { F.FNavigator->CloseImage(); }
  void ShowScan(const TBitmapRes& ABitmap) override
  {
    F.FTvShellTree->clearSelection();
    F.FBMPScroller->SetBitmapScale(ABitmap.Bitmap(), 0);
    if (F.GetDisplayMode() == DisplayModeOf(true, TImgPage::Thumbnails))
      F.ActivateImagePage();
    F.UpdateItems();
  }
  // 1 turns left and 2 turns right; every other value, 0 included, turns by 180 degrees, so it is
  // to be called only when a turn is wanted.
  void Rotate(int ATurn) override
  {
    if (ATurn == 1)
      F.FImageActions->ActImgRotLeftExecute();
    else if (ATurn == 2)
      F.FImageActions->ActImgRotRightExecute();
    else
      F.FImageActions->ActImgRot180Execute();
  }
  bool SaveImage(const QString& AFileName) override
  {
    return F.FImageActions->SaveImageFromDlg(AFileName);
  }
  void RefreshFolder(const QString& AFolder, const QString& AFileName) override
  {
    F.RefreshFolder(AFolder, AFileName);
  }

private:
  TMainForm& F;
};

// The scanner is created on first use and then shared by all scan commands. If its constructor
// throws, the pointer stays empty and the next command tries again.
TSaneScanner& TMainForm::TwainComponent()
{
  if (!FTwainComponent)
    FTwainComponent = std::make_shared<TSaneScanner>();
  return *FTwainComponent;
}

void TMainForm::ActTwainSourceExecute()
{
  TMainFormScanHost host(*this);
  TScanActions(host).ActTwainSourceExecute();
}

void TMainForm::ActTwainAcquireExecute()
{
  TMainFormScanHost host(*this);
  TScanActions(host).ActTwainAcquireExecute();
}

// Takes an image that has already been acquired and sends it through the same scan actions as the
// two menu commands.
void TMainForm::TwainAcquire(const TBitmapRes& ABitmap)
{
  TMainFormScanHost host(*this);
  TScanActions(host).TwainAcquire(ABitmap);
}
