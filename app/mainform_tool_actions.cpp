// The main window's tools: the duplicates search, mail, the setup, the
// histories, help, the update page and the about box.
#include "mainform.h"

#include "app/logic/display_modes.h"
#include "app/logic/help_pages.h"
#include "app/tools/down_size_dialog.h"
#include "app/tools/down_sizer.h"
#include "app/tools/duplicates_search.h"
#include "app/tools/first_run_setup.h"
#include "app/tools/mail_send.h"
#include "app/tools/screen_capture.h"
#include "imaging/ui/bitmap_scroller.h"
#include "app/tools/tool_actions.h"
#include "core/about_box.h"
#include "core/file_helpers.h"
#include "core/message_dlg.h"
#include "core/mru_folders.h"
#include "core/mru_list.h"
#include "core/version_info.h"
#include "imaging/ui/thumb_grid.h"

#include <QApplication>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QThread>
#include <QUrl>

void TMainForm::ActToolsDuplicatesExecute()
{
  TDuplicatesSearchHost host;
  host.Owner = this;
  host.Entries = [this] { return DuplicateEntries(FState.FFileList); };
  host.GridList = FThumbNails ? &FThumbNails->FileList() : nullptr;
  host.RefreshFolder = [this] { RefreshFolder(QString(), QString()); };
  if (FState.FInProcedure > 0)
    return;
  ExecuteDuplicatesSearch(host);
}

void TMainForm::ActFileSendtoExecute()
{
  QStringList files = FMirror->GetSelectedFiles();
  if (files.isEmpty())
    return;
  if (ShowMessageDlg(QStringLiteral("Do you want to resize images before sending?"),
                     mtConfirmation, mbYes | mbNo, 0) == mrYes) {
    TDownSizeOpt& last = FImageActions->LastDownSize();
    if (!TfmDownSize::Execute(last, this))
      return;
    QStringList reduced;
    TDownSizer::QuickDownSizeEx(files, reduced, last, GetTempFolder());
    for (const QString& copy : reduced)
      AddTempFileToDelete(copy);
    files = reduced;
  }
  MapiSendMail(this, QString(), QString(), files, true, SendToMailBody(QApplication::applicationDisplayName()));
}

void TMainForm::ActHelpContactExecute()
{
  MapiSendSupportMail(this, ovinfo::GetSupportMailAddress(),
                      SupportMailSubject(QApplication::applicationDisplayName(),
                                         ovinfo::GetVersionText(false),
                                         QRandomGenerator::global()->generate()),
                      {});
}

void TMainForm::ActHelpSetupExecute()
{
  if (!RunFirstRunSetup())
    return;
  // The setup may have changed the layout: it is read back as stored.
  TPicrovaOptions scratch = FState.FPreferences;
  const TPreferencesRead read = FPreferencesStore.LoadPreferences(
      scratch, TSortSwitch::None, FState.FCompare, FState.FCompareForward);
  SetDisplayMode(read.DisplayMode);
  FPageControl->setCurrentIndex(read.ActivateMusicPage ? 1 : 0);
}

void TMainForm::ActFileClearMRUExecute()
{
  if (ShowMessageDlg(
          QStringLiteral("Are you sure you want to delete all lists of last used files and folders?"),
          mtConfirmation, mbYes | mbNo | mbCancel, 0) != mrYes)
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
  if (TfmScreenCapture::Execute(FState.FOptionsCapture, this))
    CaptureScreen();
}

void TMainForm::CaptureScreen()
{
  const TScreenShotOptions& options = FState.FOptionsCapture;
  TScreenCapture capture;
  capture.SetDesktop(options.DeskTop);
  bool captured = false;
  hide();
  FNavigator->CloseImage();
  try {
    if (options.UseHotKey) {
      capture.SetHotkey(options.Hotkey);
      capture.SetActive(true);
      captured = capture.WaitForHotkey();
    } else {
      QThread::sleep(unsigned(std::max(0, options.Delay)));
      captured = capture.Capture();
    }
  } catch (...) {
    show();
    throw;
  }
  show();
  if (captured && !capture.Bitmap().Empty())
    FBMPScroller->SetBitmapScale(capture.Bitmap().Bitmap(), 0);
  FState.FFileName = QString::fromLatin1(kScreenShotFileName);
  FState.FFileNameLoaded = FState.FFileName;
  FImageActions->SetSaveFileName(QStringLiteral("ScreenShot"));
  if (GetDisplayMode() == DisplayModeOf(true, TImgPage::Thumbnails))
    ActivateImagePage();
  UpdateItems();
}
