#pragma once
// The folder tree of the main window. While the context menu of a node is
// open a file operation counts as running, so that no folder refresh
// interrupts a command chosen there.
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
