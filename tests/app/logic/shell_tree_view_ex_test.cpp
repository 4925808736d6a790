#include "app/logic/shell_tree_view_ex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>

namespace {

TEST(ShellTreeViewEx, FileOperationRunsWhileTheContextMenuIsOpen)
{
  bool fileOperation = false;
  TShellTreeViewEx tree(fileOperation, nullptr);
  tree.setContextMenuPolicy(Qt::CustomContextMenu);
  std::vector<bool> during;
  QObject::connect(&tree, &QWidget::customContextMenuRequested,
                   [&] { during.push_back(fileOperation); });
  QContextMenuEvent onNode(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
  QApplication::sendEvent(tree.viewport(), &onNode);
  QContextMenuEvent onTree(QContextMenuEvent::Keyboard, QPoint(2, 2), QPoint(2, 2));
  QApplication::sendEvent(&tree, &onTree);
  EXPECT_EQ(during, (std::vector<bool>{true, true}));
  EXPECT_FALSE(fileOperation);
}

}  // namespace
