#pragma once
// The files' own context menu of the file list and the thumbnail grid (with
// UseCtxExplorer): the desktop's actions on the selected files that still
// exist. The entries and what a chosen verb does live here, free of the
// menu widget; the window shows the entries and hands the chosen verb back.
#include <QString>
#include <QStringList>

#include <vector>

struct TExplorerMenuItem {
  // The canonical verb: "openas", "copy", "rename", "delete"; empty for a
  // separator.
  QString Verb;
  QString Caption;
  bool Enabled = true;
};

// What the verbs reach in the window.
class TExplorerPopupHost {
 public:
  virtual ~TExplorerPopupHost() = default;
  // The program's own rename of the files (one by its dialog, several by
  // the batch rename); true when they were renamed.
  virtual bool RenameFile(const QStringList& AFiles) = 0;
  // The desktop's program for the file.
  virtual bool OpenWithDesktop(const QString& AFileName) = 0;
  // To the trash, after the user's confirmation.
  virtual bool DeleteToTrash(const QStringList& AFiles) = 0;
  // The paths onto the clipboard, as text and as a file list.
  virtual void CopyPaths(const QStringList& AFiles) = 0;
  // Whatever the verb changed on disk is relisted.
  virtual void FilesChanged() = 0;
};

class TExplorerPopup {
 public:
  explicit TExplorerPopup(TExplorerPopupHost& host) : FHost(host) {}

  // The files that still exist, in the given order; a name that vanished
  // since it was listed is dropped before the menu is built.
  static QStringList ExistingFiles(const QStringList& AFiles);
  // The entries for the files; no menu (empty) without files. There is no
  // plain "open" entry: opening is the program's own double click.
  static std::vector<TExplorerMenuItem> MenuItems(const QStringList& AFiles);

  // Runs a chosen verb on the files; true when it was done. An unknown verb
  // or one that is disabled for these files does nothing.
  bool ExecuteCommand(const QString& AVerb, const QStringList& AFiles);

 private:
  TExplorerPopupHost& FHost;
};
