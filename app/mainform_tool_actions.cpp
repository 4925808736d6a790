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
#include "app/tools/scan_acquire.h"
#include "app/tools/scan_target_dialog.h"
#include "app/tools/screen_capture.h"
#include "core/input_dialogs.h"
#include "platform/sane_scanner.h"
#include "imaging/bitmap_res.h"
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
#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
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

// ---- scanning

namespace {
const QString kNoScanner = QStringLiteral("No scanner devices detected.");
const QString kNoSane = QStringLiteral("SANE is not installed.");

// The devices to scan from; false, after saying why, when there are none.
bool ScannerDevices(TSaneScanner& scanner, QList<TSaneDevice>& devices)
{
  if (!scanner.Loaded()) {
    ShowMessageDlg(kNoSane, mtCustom, mbOK, 0);
    return false;
  }
  try {
    devices = scanner.Devices();
  } catch (const ESaneError& e) {
    ShowMessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    return false;
  }
  if (devices.isEmpty()) {
    ShowMessageDlg(kNoScanner, mtError, mbOK, 0);
    return false;
  }
  return true;
}
}  // namespace

TSaneScanner& TMainForm::TwainComponent()
{
  if (!FTwainComponent)
    FTwainComponent = std::make_shared<TSaneScanner>();
  return *FTwainComponent;
}

void TMainForm::ActTwainSourceExecute()
{
  StopSlideShow();
  TSaneScanner& scanner = TwainComponent();
  QList<TSaneDevice> devices;
  if (!ScannerDevices(scanner, devices))
    return;
  QStringList captions;
  for (const TSaneDevice& d : devices)
    captions << SaneDeviceCaption(d);
  int index = std::clamp(FState.FTwainIndex, 0, int(devices.size()) - 1);
  if (SelectOptionDlg(QStringLiteral("Select source"), QStringLiteral("Scanner:"), captions, index))
    FState.FTwainIndex = index;
}

void TMainForm::ActTwainAcquireExecute()
{
  StopSlideShow();
  TImageDialogs& dialogs = FImageActions->Dialogs();
  FState.FScannerFolder = FMRUList->InitialDir();
  FState.FLastFileIndex = 0;
  int format = std::max(0, dialogs.SaveFilterIndex - 1);
  if (!TfmScanner::Execute(FState.FScannerFolder, FState.FScanAskRotate, format,
                           FState.FSaveOptionsImg, this))
    return;
  dialogs.SaveFilterIndex = format + 1;
  FState.FScanLastFile.clear();
  TSaneScanner& scanner = TwainComponent();
  QList<TSaneDevice> devices;
  if (!ScannerDevices(scanner, devices))
    return;
  if (FState.FTwainIndex < 0 || FState.FTwainIndex >= devices.size()) {
    ActTwainSourceExecute();
    if (FState.FTwainIndex < 0 || FState.FTwainIndex >= devices.size())
      return;
  }
  const TScanResult result = AcquireScan(scanner, devices[FState.FTwainIndex],
                                         [this] { TwainAcquireCancel(); }, this);
  if (result.Outcome == TScanOutcome::soFailed) {
    ShowMessageDlg(result.Error, mtError, mbOK, 0);
    return;
  }
  if (result.Outcome != TScanOutcome::soScanned)
    return;
  TBitmapRes bitmap;
  ScanPageToBitmap(result.Page, bitmap);
  TwainAcquire(bitmap);
}

void TMainForm::TwainAcquire(const TBitmapRes& ABitmap)
{
  FNavigator->CloseImage();
  FState.FFileName = QString::fromLatin1(kScannerFileName);
  FState.FFileNameLoaded = FState.FFileName;
  TImageDialogs& dialogs = FImageActions->Dialogs();
  dialogs.SaveFileName = QStringLiteral("Scanner");
  FTvShellTree->clearSelection();
  FBMPScroller->SetBitmapScale(ABitmap.Bitmap(), 0);
  if (GetDisplayMode() == DisplayModeOf(true, TImgPage::Thumbnails))
    ActivateImagePage();
  UpdateItems();
  const QString target = ScanTargetName(
      FState.FScannerFolder, FState.FPath, QDate::currentDate(), FState.FLastFileIndex,
      ScanExtension(dialogs.SaveFilterIndex - 1),
      [](const QString& name) { return QFileInfo::exists(name); });
  if (FState.FScanAskRotate) {
    for (;;) {
      int choice = 0;
      if (!SelectOptionDlg(QStringLiteral("Rotate file"),
                           QStringLiteral("Do you want to rotate the image prior to saving?"),
                           {QStringLiteral("Save as %1").arg(target),
                            QString::fromUtf8("Turn left 90°"), QString::fromUtf8("Turn right 90°"),
                            QString::fromUtf8("Turn 180°")},
                           choice))
        return;
      if (choice == 0)
        break;
      if (choice == 1)
        FImageActions->ActImgRotLeftExecute();
      else if (choice == 2)
        FImageActions->ActImgRotRightExecute();
      else
        FImageActions->ActImgRot180Execute();
    }
  }
  FState.FFileName = FState.FFileNameLoaded = FState.FScanLastFile = target;
  if (FImageActions->SaveImageFromDlg(target))
    RefreshFolder(QFileInfo(target).absolutePath() + u'/', target);
}
