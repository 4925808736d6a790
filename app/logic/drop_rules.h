#pragma once
// What a drop of files on the folder tree, the file list or the thumbnail
// grid does: the folder it goes to, copy or move, and which drops are
// refused. Free of widgets and of the file system: the caller hands in how
// to tell a folder, so the rules are tested on their own.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

enum class TDropOver { None, Tree, Files };
enum class TDropEffect { None, Copy, Move };

struct TDropRequest {
  // text/uri-list of the drag; anything but local file: URLs refuses it.
  QList<QUrl> Urls;
  TDropOver Over = TDropOver::None;
  // The folder of the tree node under the pointer (Over == Tree).
  QString TreeFolder;
  // The listed folder (FPath); the target of the list and the grid.
  QString CurrentFolder;
  // The drag started in this program.
  bool FromThisProgram = false;
  // Shift asks for a move, Ctrl for a copy; with neither the drop copies.
  bool ShiftDown = false;
  bool CtrlDown = false;
  // What the source allows.
  bool CopyAllowed = true;
  bool MoveAllowed = true;
  // Extensions (without dot) of the registered picture formats; every
  // dropped item that is not a folder must have one of them.
  QStringList GraphicExtensions;
  // Whether a path is an existing folder.
  std::function<bool(const QString&)> IsFolder;
};

struct TDropDecision {
  TDropEffect Effect = TDropEffect::None;
  // With a trailing "/"; empty when refused.
  QString TargetFolder;
  // The local files to copy or move; those already in the target folder
  // are left out, since copying a file onto itself would offer to replace
  // it with itself.
  QStringList Files;
  // A folder is among the dropped items: the tree is refreshed afterwards.
  bool HasFolder = false;
};

// The local paths of the URLs; empty when any is not a local file: URL, so
// a remote or other scheme refuses the whole drop.
QStringList LocalDropFiles(const QList<QUrl>& Urls);
// The item check of entering: false at the first item that is neither a
// folder nor of a registered picture format (FRejectImgDrop).
bool AcceptDropItems(const QStringList& Files, const QStringList& GraphicExtensions,
                     const std::function<bool(const QString&)>& IsFolder);
// The target folder (with a trailing "/") of a drop over the tree or the
// files, empty when none.
QString DropTargetFolder(const TDropRequest& Request);
// The whole decision, for dragging over as for dropping.
TDropDecision DecideDrop(const TDropRequest& Request);
