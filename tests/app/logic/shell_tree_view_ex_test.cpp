#include "app/logic/shell_tree_view_ex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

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

constexpr int kListingMs = 30000;

QStringList Children(const QFileSystemModel& model, const QString& folder)
{
  QStringList names;
  const QModelIndex parent = model.index(folder);
  for (int row = 0; row < model.rowCount(parent); ++row)
    names << model.fileName(model.index(row, 0, parent));
  names.sort();
  return names;
}

// The tree's model reads a folder again when asked to: folders made and
// removed since show, without the model watching the folder.
TEST(ShellTreeModel, ARereadShowsTheFoldersAsTheyAre)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("a"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
  TShellTreeModel model;
  EXPECT_TRUE(model.testOption(QFileSystemModel::DontWatchForChanges));
  model.fetchMore(model.index(dir.path()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Children(model, dir.path()).size() == 2; }, kListingMs));

  ASSERT_TRUE(QDir(dir.path()).mkdir("c"));
  ASSERT_TRUE(QDir(dir.path()).rmdir("a"));
  model.Reread({dir.path()});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Children(model, dir.path()) == QStringList({"b", "c"}); }, kListingMs))
      << Children(model, dir.path()).join(',').toStdString();
  EXPECT_EQ(model.rootPath(), "/");
}

// A refresh reads again what the tree shows open, down from its root.
TEST(ShellTreeModel, TheFoldersShownOpen)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/a/inner"));
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/b/inner"));
  TShellTreeModel model;
  bool fileOperation = false;
  TShellTreeViewEx view(fileOperation, nullptr);
  view.setModel(&model);
  view.setRootIndex(model.index(dir.path()));
  model.fetchMore(model.index(dir.path()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Children(model, dir.path()).size() == 2; }, kListingMs));
  // The view reads a folder it opens for the first time, and tells of it
  // afterwards: a reread asked then is no second reading.
  const QString a = dir.path() + "/a";
  int loaded = 0;
  QObject::connect(&model, &QFileSystemModel::directoryLoaded, [&](const QString& folder) {
    if (folder == a)
      ++loaded;
  });
  QObject::connect(&view, &QTreeView::expanded,
                   [&](const QModelIndex& node) { model.Reread({model.filePath(node)}); });
  view.show();
  view.expand(model.index(a));
  EXPECT_EQ(model.ExpandedFolders(view), QStringList({a}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded > 0; }, kListingMs));
  // The model reads one request after the other: by the time a later
  // reread shows a new folder, a second reading of the opening would have
  // come in before it.
  ASSERT_TRUE(QDir().mkpath(a + "/later"));
  model.Reread({a});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Children(model, a).contains("later"); }, kListingMs));
  EXPECT_EQ(loaded, 2);
}

}  // namespace
