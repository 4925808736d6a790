#include "app/logic/file_actions.h"

#include "app/logic/main_texts.h"
#include "app/logic/path_compare.h"
#include "app/logic/status_panels.h"
#include "core/files/file_helpers.h"
#include "core/file_operations.h"
#include "core/file_replace.h"
#include "core/controls/mru_folders.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/bitmap/image_writers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

bool IsPlainEntryName(const QString& AName)
{
  return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..") &&
         !AName.contains(u'/') && !AName.contains(QChar(0));
}

TRenameTarget RenameTargetOf(const QString& AOldFile, const QString& ATyped)
{
  const QString typed = ATyped.trimmed();
  if (!IsPlainEntryName(typed))
    return {};
  const QFileInfo old(AOldFile);
  QString name = typed;
  if (QFileInfo(typed).suffix().isEmpty() && !old.suffix().isEmpty())
    name += u'.' + old.suffix();
  TRenameTarget result;
  result.Target = old.path() + u'/' + name;
  result.Kind = result.Target == AOldFile ? TRenameTarget::rtSame : TRenameTarget::rtRename;
  return result;
}

TCopyTargetChoice CopyTargetChoice(const QString& ALabel, const QStringList& ATargets,
                                   const QString& APath)
{
  TCopyTargetChoice choice;
  choice.Items << ALabel + QStringLiteral(" ...");
  for (const QString& folder : ATargets) {
    if (SameFolder(folder, APath))
      continue;
    choice.Items << QStringLiteral(" -> ") + folder;
    choice.Folders << folder;
  }
  choice.ShowPicker = choice.Folders.size() >= 2;
  choice.StartFolder = choice.Folders.isEmpty() ? APath : choice.Folders.first();
  return choice;
}

QString CopyMoveLabel(const QString& ACurrent, const QStringList& AFiles, bool AMove)
{
  // The current file when it is among them (the one the view shows).
  const QString named =
      AFiles.contains(ACurrent) || AFiles.isEmpty() ? ACurrent : AFiles.first();
  QString label = QFileInfo(named).fileName();
  if (AFiles.size() > 1)
    label += QStringLiteral(" [+ %1]").arg(AFiles.size() - 1);
  return SubstText(AMove ? slngFolderMove : slngFolderCopy, label);
}

QString WallpaperFileName()
{
  return GetWindowsFolder() + QStringLiteral("Wallpaper_Picrova.bmp");
}

QString ImageEditorProgram(const QString& AImageEditor)
{
  if (AImageEditor.isEmpty())
    return {};
  const QString program = AImageEditor.contains(u'/')
                              ? AImageEditor
                              : QStandardPaths::findExecutable(AImageEditor);
  const QFileInfo info(program);
  return !program.isEmpty() && info.isFile() && info.isExecutable() ? program : QString();
}

// ---- TFileActions

TFileActions::TFileActions(TMainState& AState, TFileActionsHost& AHost, TMRUFolders& ACopyTarget)
    : S(AState), FHost(AHost), FCopyTarget(ACopyTarget)
{
}

void TFileActions::EndFileChange(bool AForceUpdate)
{
  if (AForceUpdate)
    S.FForceUpdateFiles = true;
  FHost.ShellChange();
}

bool TFileActions::DeleteFiles(bool AAllowUndo)
{
  FHost.StopSlideShow();
  const QStringList files = FHost.GetSelectedFiles();
  if (files.isEmpty())
    return false;
  bool done = false;
  {
    const TFlagGuard running(S.FFileOperation);
    FHost.TerminateThumbThreads();
    done = AAllowUndo
               ? ShellDeleteToRecycleBin(FHost.OwnerWindow(), files, S.FPreferences.DeleteConfirm)
               : ShellDeleteFiles(FHost.OwnerWindow(), files, S.FPreferences.DeleteConfirm);
  }
  // The relisting makes current the entry that took the deleted current
  // one's place, so the user stays where they were; FFileName and FIndex
  // are left to it.
  EndFileChange(true);
  return done;
}

bool TFileActions::ActFileRenameExecute(const QStringList& AFiles)
{
  FHost.StopSlideShow();
  QStringList files = AFiles.isEmpty() ? FHost.GetSelectedFiles() : AFiles;
  if (files.isEmpty() && HasRealFile(S.FFileName))
    files << S.FFileName;
  if (files.isEmpty())
    return false;
  if (files.size() == 1)
    return RenameOne(files.first());
  if (!Seams.BatchRename)
    return false;
  bool done = false;
  {
    const TFlagGuard running(S.FFileOperation);
    done = Seams.BatchRename(files);
  }
  EndFileChange(true);
  return done;
}

bool TFileActions::RenameOne(const QString& AFile)
{
  QString value = QFileInfo(AFile).fileName();
  if (!FHost.InputQuery(slngRenameFile, slngEnterFileName, value, 255))
    return false;
  const TRenameTarget target = RenameTargetOf(AFile, value);
  if (target.Kind == TRenameTarget::rtRefused) {
    FHost.ShowError(QStringLiteral("Invalid file name: %1").arg(value));
    return false;
  }
  if (target.Kind == TRenameTarget::rtSame)
    return false;
  bool done = false;
  {
    const TFlagGuard running(S.FFileOperation);
    FHost.TerminateThumbThreads();
    QString error;
    done = RenameNoReplace(AFile, target.Target, &error);
    // The refusal names both files and the reason itself.
    if (!done)
      FHost.ShowError(error);
    else if (AFile == S.FFileName)
      S.FFileName = target.Target;
  }
  EndFileChange(true);
  return done;
}

bool TFileActions::CopyMoveFiles(bool AMove)
{
  FHost.StopSlideShow();
  const QStringList files = FHost.GetSelectedFiles();
  if (files.isEmpty())
    return false;
  const QString label = CopyMoveLabel(S.FFileName, files, AMove);
  const TCopyTargetChoice choice = CopyTargetChoice(label, FCopyTarget.Folders(), S.FPath);
  QString folder;
  if (choice.ShowPicker) {
    const int picked = FHost.PickItem(choice.Items);
    if (picked < 0)
      return false;
    if (picked > 0 && picked <= choice.Folders.size())
      folder = choice.Folders.at(picked - 1);
  }
  // The current folder is offered as a target next time.
  if (!S.FPath.isEmpty())
    FCopyTarget.SetMRUFolder(S.FPath);
  if (folder.isEmpty())
    folder = BrowseTargetFolder(label, choice.StartFolder);
  if (folder.isEmpty())
    return false;
  FCopyTarget.SetMRUFolder(folder);
  bool done = false;
  {
    const TFlagGuard running(S.FFileOperation);
    FHost.TerminateThumbThreads();
    done = AMove ? ShellMoveFilesToFolder(FHost.OwnerWindow(), files, folder)
                 : ShellCopyFilesToFolder(FHost.OwnerWindow(), files, folder);
  }
  if (AMove)
    EndFileChange(true);
  return done;
}

QString TFileActions::BrowseTargetFolder(const QString& ALabel, const QString& AStartFolder)
{
  const QString folder = FHost.SelectFolder(main_texts::slngBrowseTitle, ALabel, AStartFolder);
  // The browser can rename or remove folders: the current one gone, the
  // remembered targets may be stale too.
  if (!S.FPath.isEmpty() && !QFileInfo(S.FPath).isDir()) {
    FCopyTarget.Clear();
    FHost.RefreshShellTree();
    return {};
  }
  return folder;
}

bool TFileActions::ActFileNewFolderExecute()
{
  QString name = slngNewFolder;
  if (!FHost.InputQuery(slngNewFolder, slngNewFolderPrompt, name, 60))
    return false;
  if (!IsPlainEntryName(name) || S.FPath.isEmpty()) {
    FHost.ShowError(QStringLiteral("Invalid folder name: %1").arg(name));
    return false;
  }
  const QString folder = QDir(S.FPath).filePath(name);
  if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) {
    FHost.ShowError(QStringLiteral("Cannot create the folder \"%1\": %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
  }
  FCopyTarget.SetMRUFolder(folder);
  FHost.RefreshTreeAfterNewFolder();
  return true;
}

void TFileActions::SetWallpaper(int AMode)
{
  FHost.EnsureImageLoaded();
  const QString file = WallpaperFileName();
  const TBitmapRes* shown = FHost.ViewBitmap();
  if (shown && !shown->Empty()) {
    if (!SaveBitmapAsBMP(shown->Bitmap(), file) && AMode != 0)
      return;
  } else if (AMode != 0) {
    return;
  }
  FHost.SetDesktopWallpaper(file, AMode);
}

bool TFileActions::ActEditEditExecute()
{
  if (!HasRealFile(S.FFileName))
    return false;
  bool confirmed = false;
  for (;;) {
    const QString program = ImageEditorProgram(S.FPreferences.ImageEditor);
    if (!program.isEmpty()) {
      if (!confirmed && Seams.ConfirmExternalApp && !Seams.ConfirmExternalApp())
        return false;
      // An argument list, never a shell: nothing in the name runs.
      if (QProcess::startDetached(program, {S.FFileName}))
        return true;
    }
    if (!Seams.SelectImageEditor) {
      FHost.ShowError(program.isEmpty()
                          ? QStringLiteral("The image editor \"%1\" does not exist.")
                                .arg(S.FPreferences.ImageEditor)
                          : QStringLiteral("Cannot start the image editor \"%1\".").arg(program));
      return false;
    }
    const QString chosen = Seams.SelectImageEditor();
    if (chosen.isEmpty())
      return false;
    S.FPreferences.ImageEditor = chosen;
    confirmed = true;
  }
}
