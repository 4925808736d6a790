#pragma once
// The files' own context menu of the file list and the thumbnail grid (with
// UseCtxExplorer): the applications that take the selected files' type, and
// the program's own actions under the desktop's verbs, on the selected files
// that still exist. The entries and what a chosen verb does live here, free
// of the menu widget; the window shows the entries and hands the chosen one
// back.
#include "platform/mime_applications.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QMimeData;

struct TExplorerMenuItem {
  // The canonical verb: "openwith", "cut", "copy", "delete", "rename";
  // empty for a separator.
  QString Verb;
  QString Caption;
  bool Enabled = true;
  // "openwith": the desktop id of the application and its icon (a theme
  // name or a file).
  QString Application;
  QString Icon;
};

// What the verbs reach in the window.
class TExplorerPopupHost {
 public:
  virtual ~TExplorerPopupHost() = default;
  // The program's own rename: one file in its dialog, several in the batch
  // rename; true when something was renamed.
  virtual bool RenameFile(const QStringList& AFiles) = 0;
  // To the trash, after the user's confirmation.
  virtual bool DeleteToTrash(const QStringList& AFiles) = 0;
  // The files onto the clipboard, for a file manager to copy or (ACut) to
  // move them where they are pasted.
  virtual void CopyPaths(const QStringList& AFiles, bool ACut) = 0;
  // Whatever the verb changed on disk is relisted.
  virtual void FilesChanged() = 0;
};

class TExplorerPopup {
 public:
  explicit TExplorerPopup(TExplorerPopupHost& host) : FHost(host) {}

  // The files that still exist, in the given order; a name that vanished
  // since it was listed is dropped before the menu is built.
  static QStringList ExistingFiles(const QStringList& AFiles);
  // The entries for the files: one "Open With" entry per application, then
  // the program's own verbs; no menu (empty) without files. There is no
  // plain "open" entry: opening is the program's own double click.
  static std::vector<TExplorerMenuItem> MenuItems(const QStringList& AFiles,
                                                  const std::vector<desktop::TMimeApplication>& AApplications);
  // The same with the applications the desktop has for all the files.
  static std::vector<TExplorerMenuItem> MenuItems(const QStringList& AFiles);

  // Runs a chosen verb on the files; true when it was done. An unknown verb,
  // one that is disabled for these files, or an application that does not
  // take them does nothing.
  bool ExecuteCommand(const QString& AVerb, const QStringList& AFiles,
                      const QString& AApplication = QString());

 private:
  TExplorerPopupHost& FHost;
};

// The clipboard's picture of files: their URLs (text/uri-list), their paths
// as text, and the marks with which file managers tell a cut from a copy.
std::unique_ptr<QMimeData> FilesClipboardData(const QStringList& AFiles, bool ACut);
