#pragma once
// The main window's actions on the selected files: delete (to the trash or
// for good), the one rename of the program, copy and move into a chosen
// folder, a new folder, the desktop wallpaper and the external editor. The
// window sits behind TFileActionsHost; the rules that need no window are
// plain functions.
#include "app/logic/mainstate.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TBitmapRes;
class TMRUFolders;

// A name typed for a file or folder that stays in its folder: not empty,
// not "." or "..", no "/" and no NUL.
bool IsPlainEntryName(const QString& AName);

// The rename of one file to a typed name.
struct TRenameTarget {
  enum TKind { rtRename, rtSame, rtRefused };
  TKind Kind = rtRefused;
  QString Target;  // the new full name, for rtRename
};
// A name without extension takes the old one; the new name stays in the old
// folder; the same full name (case counts) does nothing.
TRenameTarget RenameTargetOf(const QString& AOldFile, const QString& ATyped);

// The copy and move picker: item 0 is the label with " ...", then one
// " -> " item per remembered target other than the current folder. The
// picker shows only with two such targets or more; the browser starts in
// the first of them, else in the current folder.
struct TCopyTargetChoice {
  QStringList Items;
  QStringList Folders;  // the folder of item n + 1
  QString StartFolder;
  bool ShowPicker = false;
};
TCopyTargetChoice CopyTargetChoice(const QString& ALabel, const QStringList& ATargets,
                                   const QString& APath);
// "Select folder to copy %s to." / "... move ...", the current file's name
// with " [+ n]" for the further files.
QString CopyMoveLabel(const QString& ACurrent, const QStringList& AFiles, bool AMove);

// The wallpaper file: "Wallpaper_Picrova.bmp" in the user's data folder of
// the program.
QString WallpaperFileName();

// The editor to start: an existing executable file, given by its path or
// found on the search path; empty when there is none.
QString ImageEditorProgram(const QString& AImageEditor);

// The program's pop-up picker over the items at the screen point; the
// chosen item, -1 for none.
int PopupPickItem(const QStringList& AItems, int AX, int AY);

class TFileActionsHost {
public:
  virtual ~TFileActionsHost() = default;
  // The entries' Selected flags from the list, then their files.
  virtual QStringList GetSelectedFiles() = 0;
  virtual void StopSlideShow() = 0;
  // The full-screen window when open, else the main window.
  [[nodiscard]] virtual QWidget* OwnerWindow() = 0;
  // The grid's builder threads.
  virtual void TerminateThumbThreads() = 0;
  virtual void ShellChange() = 0;
  virtual bool InputQuery(const QString& ACaption, const QString& APrompt, QString& AValue,
                          int AMaxLength) = 0;
  virtual void ShowError(const QString& AText) = 0;
  // The picker at the window's centre; the chosen item, -1 for none.
  virtual int PickItem(const QStringList& AItems) = 0;
  // The folder browser; empty when cancelled.
  virtual QString SelectFolder(const QString& ACaption, const QString& ALabel,
                               const QString& AStartFolder) = 0;
  virtual void RefreshShellTree() = 0;
  // After a new folder: the tree refreshed from its first node and its
  // selected node expanded.
  virtual void RefreshTreeAfterNewFolder() = 0;
  virtual void EnsureImageLoaded() = 0;
  [[nodiscard]] virtual const TBitmapRes* ViewBitmap() const = 0;
  virtual bool SetDesktopWallpaper(const QString& AFileName, int AMode) = 0;
};

// The tool windows of other parts of the program.
struct TFileActionSeams {
  // The batch rename of several files; true when it renamed.
  std::function<bool(const QStringList& AFiles)> BatchRename;
  // The warning before an external program starts (true: go on) and the
  // choice of another editor (empty: none chosen). Without them the editor
  // starts without the warning, and a failed start is reported.
  std::function<bool()> ConfirmExternalApp;
  std::function<QString()> SelectImageEditor;
};

class TFileActions {
public:
  TFileActions(TMainState& AState, TFileActionsHost& AHost, TMRUFolders& ACopyTarget);

  // To the trash with AAllowUndo, else for good; true when all was done.
  bool DeleteFiles(bool AAllowUndo);
  void ActFileDeleteClick() { DeleteFiles(true); }
  void ActFileDeleteNoRecycleExecute() { DeleteFiles(false); }
  // No files: the selected ones, else the current one. One file gets the
  // name dialog, several the batch rename.
  bool ActFileRenameExecute(const QStringList& AFiles = {});
  bool CopyMoveFiles(bool AMove);
  void ActFileCopyClick() { CopyMoveFiles(false); }
  void ActFileMoveClick() { CopyMoveFiles(true); }
  // The folder browser; empty when cancelled or when the current file's
  // folder vanished meanwhile (then the targets are forgotten).
  QString BrowseTargetFolder(const QString& ALabel, const QString& AStartFolder);
  bool ActFileNewFolderExecute();
  // Mode 1 centred, 2 tiled, 3 stretched, 0 none; errors are ignored.
  void SetWallpaper(int AMode);
  void ActWPCenterExecute() { SetWallpaper(1); }
  void ActWPTileExecute() { SetWallpaper(2); }
  void ActWPStretchExecute() { SetWallpaper(3); }
  void ActWPClearExecute() { SetWallpaper(0); }
  // The current file in the external editor; true when it started.
  bool ActEditEditExecute();

  TFileActionSeams Seams;

private:
  bool RenameOne(const QString& AFile);
  // FFileOperation and the builders stopped around a change of files;
  // afterwards the folder is relisted.
  void EndFileChange(bool AForceUpdate);

  TMainState& S;
  TFileActionsHost& FHost;
  TMRUFolders& FCopyTarget;
};
