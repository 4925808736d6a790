#pragma once
// The folder tree of the main window. While the context menu of a node is
// open a file operation counts as running, so that no folder refresh
// interrupts a command chosen there.
#include <QFileSystemModel>
#include <QSet>
#include <QStringList>
#include <QTreeView>

class TShellTreeViewEx : public QTreeView {
 public:
  TShellTreeViewEx(bool& fileOperation, QWidget* parent);

 protected:
  // The bracket is around the whole context-menu event, so that it holds
  // for the menu of the default policy and for a handler of the custom one.
  // Events on the nodes come through the viewport.
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  bool& FFileOperation;
};

// The folders of the tree, from "/", with the program's folder icons. The
// model does not follow the file system on its own: a folder that keeps
// changing would have it read the whole folder again at every change. The
// window reads a folder again where it needs to (the listed folder at each
// listing, a folder the user opens, everything shown on a refresh).
class TShellTreeModel : public QFileSystemModel {
 public:
  explicit TShellTreeModel(QObject* parent = nullptr);

  // Reads these folders again (those read before and not being read now;
  // the others are read when first shown), and the root with them. The new
  // listings arrive as directoryLoaded.
  void Reread(const QStringList& folders);
  // The folders read so far below the root that the view shows open.
  [[nodiscard]] QStringList ExpandedFolders(const QTreeView& view) const;

  // A view fetches a folder it opens before it tells that it opened it: a
  // reread asked then finds the folder being read and adds nothing.
  void fetchMore(const QModelIndex& parent) override;

 private:
  QSet<QString> FReading;
};
