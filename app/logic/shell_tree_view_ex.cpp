#include "app/logic/shell_tree_view_ex.h"

#include "app/logic/mainstate.h"
#include "core/files/file_icon_provider.h"

#include <QEvent>

TShellTreeViewEx::TShellTreeViewEx(bool& fileOperation, QWidget* parent)
    : QTreeView(parent), FFileOperation(fileOperation)
{
}

bool TShellTreeViewEx::event(QEvent* event)
{
  if (event->type() != QEvent::ContextMenu)
    return QTreeView::event(event);
  const TFlagGuard operation(FFileOperation);
  return QTreeView::event(event);
}

bool TShellTreeViewEx::viewportEvent(QEvent* event)
{
  if (event->type() != QEvent::ContextMenu)
    return QTreeView::viewportEvent(event);
  const TFlagGuard operation(FFileOperation);
  return QTreeView::viewportEvent(event);
}

// ---- TShellTreeModel

TShellTreeModel::TShellTreeModel(QObject* parent) : QFileSystemModel(parent)
{
  // Folders only: the files of a folder it opens need neither icon nor type.
  static TFolderIconProvider icons;
  setIconProvider(&icons);
  setOption(QFileSystemModel::DontWatchForChanges);
  setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
  setRootPath(QStringLiteral("/"));
  connect(this, &QFileSystemModel::directoryLoaded, this,
          [this](const QString& folder) { FReading.remove(folder); });
}

void TShellTreeModel::fetchMore(const QModelIndex& parent)
{
  if (canFetchMore(parent))
    FReading.insert(filePath(parent));
  QFileSystemModel::fetchMore(parent);
}

void TShellTreeModel::Reread(const QStringList& folders)
{
  const QString root = rootPath();
  QStringList read;
  for (const QString& folder : folders) {
    const QModelIndex node = index(folder);
    if (node.isValid() && !canFetchMore(node) && filePath(node) != root &&
        !FReading.contains(filePath(node)))
      read << filePath(node);
  }
  if (read.isEmpty())
    return;
  // The model reads a folder once and has no call to read it again. What it
  // does offer: moving its root path away from a folder marks that folder
  // unread, and a fetch reads an unread folder. So the root path passes
  // through each folder and back, then each is fetched; the root, marked by
  // the first step, is read on the way back.
  setRootPath(QString());
  for (const QString& folder : read)
    setRootPath(folder);
  setRootPath(root);
  for (const QString& folder : read)
    fetchMore(index(folder));
}

QStringList TShellTreeModel::ExpandedFolders(const QTreeView& view) const
{
  QStringList folders;
  QList<QModelIndex> pending{view.rootIndex()};
  while (!pending.isEmpty()) {
    const QModelIndex parent = pending.takeFirst();
    if (canFetchMore(parent))
      continue;
    for (int row = 0; row < rowCount(parent); ++row) {
      const QModelIndex child = index(row, 0, parent);
      if (view.isExpanded(child)) {
        folders << filePath(child);
        pending << child;
      }
    }
  }
  return folders;
}
