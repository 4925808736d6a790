#include "app/logic/shell_tree_view_ex.h"

#include "app/logic/mainstate.h"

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
