/*
 * Carries out the commands for dating images through a wizard, mailing files and scanning,
 * together with small helpers that build names and lists. Mailing may first swap the chosen files
 * for reduced copies in a temporary folder. Scanning runs from the settings dialog through the
 * choice of a device and the acquisition to TwainAcquire, which shows the page, offers rotation
 * and saves it. The scan steps share the host's TMainState, where the device index, folder, format
 * and file counter are kept, so the settings must be stored before a page is named and saved.
 */
#include "app/tools/tool_actions.h"

#include "app/logic/main_texts.h"
#include "app/logic/mainstate.h"
#include "app/tools/down_size_dialog.h"
#include "app/tools/down_sizer.h"
#include "app/tools/exif_date_wizard.h"
#include "app/tools/mail_send.h"
#include "app/tools/scan_acquire.h"
#include "app/tools/scan_target_dialog.h"
#include "core/files/file_helpers.h"
#include "core/controls/input_dialogs.h"
#include "core/controls/message_dlg.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/thumbs/bmp_file_list.h"
#include "platform/sane_scanner.h"

#include <QFileInfo>

#include <algorithm>

QString OverviewHelpTopic(bool musicPage)
{
  return QString::fromLatin1(musicPage ? kMusicHelpTopic : kOverviewHelpTopic);
}

std::vector<TDuplicateEntry> DuplicateEntries(const TBmpFileList& AList)
{
  std::vector<TDuplicateEntry> entries;
  entries.reserve(std::size_t(AList.Count()));
  // Null entries are skipped, so the result can be shorter than the list and its positions need
  // not match the list's indexes.
  for (int i = 0; i < AList.Count(); ++i)
    if (const PBmpFileEntry e = AList[i])
      entries.push_back({e->FileName, e->FileSize});
  return entries;
}

QString SendToMailBody(const QString& title)
{
  return QStringLiteral("The files have been attached to the message by ") + title;
}

// Index 0 and every value outside 1 and 2 give .bmp, so an unexpected format still yields a usable
// extension.
QString ScanExtension(int formatIndex)
{
  switch (formatIndex) {
  case 1: return QStringLiteral(".jpg");
  case 2: return QStringLiteral(".png");
  default: return QStringLiteral(".bmp");
  }
}

// The counter is raised before each try, so a caller passing 0 gets number 1 first, and ALastIndex
// is left at the number used. With folder "/scans", 5 March 2024 and 0, the first candidate is
// "/scans/2024-0305_001.png"; if that exists, "_002" follows. Three digits are only a minimum
// width: 1000 is written in full.
QString ScanTargetName(const QString& AFolder, const QString& ACurrentFolder, const QDate& ADate,
                       int& ALastIndex, const QString& AExtension,
                       const std::function<bool(const QString&)>& AExists)
{
  // An empty folder would put the scan wherever the process happens to run.
  QString folder = AFolder.isEmpty() ? ACurrentFolder : AFolder;
  if (!folder.isEmpty() && !folder.endsWith(u'/'))
    folder += u'/';
  const QString stem = folder + ADate.toString(QStringLiteral("yyyy-MMdd_"));
  QString name;
  do {
    ++ALastIndex;
    name = stem + QStringLiteral("%1").arg(ALastIndex, 3, 10, QChar(u'0')) + AExtension;
  } while (AExists(name) && ALastIndex < 100000);
  return name;
}

void ActImgAutoDateExifExecute(QWidget* AOwner, const QStringList& AFiles,
                               TBmpFileImageList* ABmpList, const QString& ACurrentFile,
                               bool& FileOperation, const std::function<void()>& FilesChanged,
                               const std::function<void()>& ReloadImage)
{
  bool modified = false;
  {
    // The inner block ends the guard's life before the callbacks below run, so they are not called
    // under it.
    const TFlagGuard running(FileOperation);
    modified = ExecuteExifDateWizard(AOwner, AFiles, ABmpList, ACurrentFile);
  }
  // Runs even when the wizard reports no change, whereas the image is reloaded only after a
  // modification.
  if (FilesChanged)
    FilesChanged();
  if (modified && ReloadImage)
    ReloadImage();
}

// ---- mail

bool ActFileSendtoExecute(QWidget* AOwner, QStringList AFiles, TDownSizeOpt& ALastDownSize,
                          const QString& ATitle, const TDownSizeQuestion& AAskDownSize)
{
  // AFiles is a copy, so replacing it with the reduced files further down leaves the caller's list
  // untouched.
  if (AFiles.isEmpty())
    return false;
  // Any answer but Yes skips the block and mails the files as they are. After Yes, cancelling the
  // size question gives up the mail altogether.
  if (ShowMessageDlg(slngEmailResizeQuestion, mtConfirmation, mbYes | mbNo, 0) == mrYes) {
    if (!(AAskDownSize ? AAskDownSize(ALastDownSize)
                       : TfmDownSize::Execute(ALastDownSize, AOwner)))
      return false;
    // Without the private folder the downsizer would write beside the
    // originals.
    const QString folder = GetTempFolder();
    if (folder.isEmpty()) {
      ShowMessageDlg(QStringLiteral("The temporary folder cannot be made."), mtError, mbOK, 0);
      return false;
    }
    QStringList reduced;
    QStringList leftOut;
    TDownSizer::QuickDownSizeEx(AFiles, reduced, ALastDownSize, folder, &leftOut);
    // Registered before the checks below, so the copies are on the list for deletion whichever way
    // the function ends.
    for (const QString& copy : reduced)
      AddTempFileToDelete(copy);
    // A mail without the files the user chose is no mail they asked for;
    // one with some of them says which are missing before it opens.
    if (reduced.isEmpty()) {
      ShowMessageDlg(QStringLiteral("No file could be made ready to be sent; no mail is made."),
                     mtError, mbOK, 0);
      return false;
    }
    if (!leftOut.isEmpty()) {
      QStringList names;
      for (const QString& file : leftOut)
        names << QFileInfo(file).fileName();
      ShowMessageDlg(
          QStringLiteral("These files are left out of the mail:\n%1").arg(names.join(u'\n')),
          mtWarning, mbOK, 0);
    }
    AFiles = reduced;
  }
  return MapiSendMail(AOwner, QString(), QString(), AFiles, true, SendToMailBody(ATitle));
}

// ---- scanning

bool TScanHost::ScanSettings(QString& AFolder, bool& AAskRotate, int& AFormat,
                             TSaveOptionsImage& AOptions)
{
  return TfmScanner::Execute(AFolder, AAskRotate, AFormat, AOptions, Owner());
}

bool TScanHost::SelectOption(const QString& ACaption, const QString& APrompt,
                             const QStringList& AOptions, int& AIndex)
{
  return SelectOptionDlg(ACaption, APrompt, AOptions, AIndex);
}

QDate TScanHost::Today()
{
  return QDate::currentDate();
}

namespace {
// The devices to scan from; false, after saying why, when there are none.
bool ScannerDevices(TSaneScanner& scanner, QList<TSaneDevice>& devices)
{
  if (!scanner.Loaded()) {
    ShowMessageDlg(QString::fromLatin1(kNoSaneText), mtCustom, mbOK, 0);
    return false;
  }
  try {
    devices = scanner.Devices();
  } catch (const ESaneError& e) {
    ShowMessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    return false;
  }
  if (devices.isEmpty()) {
    ShowMessageDlg(QString::fromLatin1(kNoScannerText), mtError, mbOK, 0);
    return false;
  }
  return true;
}
}  // namespace

void TScanActions::ActTwainSourceExecute()
{
  FHost.StopSlideShow();
  QList<TSaneDevice> devices;
  if (!ScannerDevices(FHost.Scanner(), devices))
    return;
  QStringList captions;
  for (const TSaneDevice& d : devices)
    captions << SaneDeviceCaption(d);
  TMainState& s = FHost.State();
  // A remembered index may not fit the present devices: 3 with two scanners attached preselects 1.
  // The stored index changes only when the dialog is confirmed.
  int index = std::clamp(s.FTwainIndex, 0, int(devices.size()) - 1);
  if (FHost.SelectOption(QStringLiteral("Select source"), QStringLiteral("Scanner:"), captions,
                         index))
    s.FTwainIndex = index;
}

void TScanActions::ActTwainAcquireExecute()
{
  FHost.StopSlideShow();
  TMainState& s = FHost.State();
  s.FScannerFolder = FHost.InitialFolder();
  // Numbering starts again for each acquisition; ScanTargetName then steps past the files already
  // there.
  s.FLastFileIndex = 0;
  // One type for the dialog, the scan's name and the file written: the
  // type the scans are saved with.
  int format = std::clamp(int(s.FSaveOptionsImg.SelectedType), 0, 2);
  if (!FHost.ScanSettings(s.FScannerFolder, s.FScanAskRotate, format, s.FSaveOptionsImg))
    return;
  s.FSaveOptionsImg.SelectedType = TValidImageFormat(std::clamp(format, 0, 2));
  // The filter index counts from 1 and the type from 0, so type 2 becomes filter 3.
  FHost.SaveFilterIndex() = int(s.FSaveOptionsImg.SelectedType) + 1;
  s.FScanLastFile.clear();
  TSaneScanner& scanner = FHost.Scanner();
  QList<TSaneDevice> devices;
  if (!ScannerDevices(scanner, devices))
    return;
  if (s.FTwainIndex < 0 || s.FTwainIndex >= devices.size()) {
    ActTwainSourceExecute();
    // Checked again because a cancelled selection leaves the index as it was, still outside the
    // list.
    if (s.FTwainIndex < 0 || s.FTwainIndex >= devices.size())
      return;
  }
  const TScanResult result = AcquireScan(scanner, devices[s.FTwainIndex],
                                         [this] { TwainAcquireCancel(); }, FHost.Owner());
  if (result.Outcome == TScanOutcome::soFailed) {
    ShowMessageDlg(result.Error, mtError, mbOK, 0);
    return;
  }
  // Any other outcome without a page ends quietly, as only a failure has an error to show.
  if (result.Outcome != TScanOutcome::soScanned)
    return;
  TBitmapRes bitmap;
  ScanPageToBitmap(result.Page, bitmap);
  TwainAcquire(bitmap);
}

void TScanActions::TwainAcquire(const TBitmapRes& ABitmap)
{
  TMainState& s = FHost.State();
  FHost.CloseImage();
  // The scan goes by a placeholder name until it is about to be saved; cancelling the rotation
  // question leaves it shown under that name.
  s.FFileName = QString::fromLatin1(kScannerFileName);
  s.FFileNameLoaded = s.FFileName;
  FHost.SetSaveFileName(slngScanner);
  FHost.ShowScan(ABitmap);
  // Worked out before the question, since its first option shows the target. An empty scanner
  // folder falls back to the current path.
  const QString target = ScanTargetName(
      s.FScannerFolder, s.FPath, FHost.Today(), s.FLastFileIndex,
      ScanExtension(int(s.FSaveOptionsImg.SelectedType)),
      [](const QString& name) { return QFileInfo::exists(name); });
  if (s.FScanAskRotate) {
    // The question returns after every turn, so turns add up: two left turns make 180° before
    // saving. Each round preselects saving.
    for (;;) {
      int choice = 0;
      if (!FHost.SelectOption(QStringLiteral("Rotate file"),
                              QStringLiteral("Do you want to rotate the image prior to saving?"),
                              {QStringLiteral("Save as %1").arg(target),
                               QString::fromUtf8("Turn left 90°"),
                               QString::fromUtf8("Turn right 90°"),
                               QString::fromUtf8("Turn 180°")},
                              choice))
        return;
      if (choice == 0)
        break;
      // Passes 1, 2 or 3 for left, right or 180°, so the order of the options above must match
      // what Rotate expects.
      FHost.Rotate(choice);
    }
  }
  s.FFileName = s.FFileNameLoaded = s.FScanLastFile = target;
  // The folder is refreshed only after a successful save, with the slash put back that
  // absolutePath leaves off.
  if (FHost.SaveImage(target))
    FHost.RefreshFolder(QFileInfo(target).absolutePath() + u'/', target);
}
