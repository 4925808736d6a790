// The files' context menu as a person sees it: its entries as actions that
// lead back to their entries, the applications with their icons; with
// PICROVA_SHOT_DIR set, the menu of two pictures is written there as a PNG
// file (run on a real display with xvfb-run and QT_QPA_PLATFORM=xcb).
#include "app/ui/explorer_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

desktop::TMimeApplication Application(const QString& id, const QString& name, const QString& icon)
{
  desktop::TMimeApplication application;
  application.DesktopId = id;
  application.Entry.Name = name;
  application.Entry.Icon = icon;
  return application;
}

class ExplorerMenu : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 220));
    ASSERT_TRUE(picture.save(icon, "PNG"));
    items = TExplorerPopup::MenuItems({"/p/a.jpg", "/p/b.jpg"},
                                      {Application("viewer.desktop", "Image Viewer", icon),
                                       Application("paint.desktop", "Paint", "no-such-theme-icon")});
    FillExplorerMenu(&menu, items);
  }

  QTemporaryDir folder;
  const QString icon = folder.filePath("viewer.png");
  std::vector<TExplorerMenuItem> items;
  QMenu menu;
};

TEST_F(ExplorerMenu, EachActionLeadsBackToItsEntry)
{
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), qsizetype(items.size()));
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const TExplorerMenuItem& item = items[std::size_t(i)];
    EXPECT_EQ(actions[i]->isSeparator(), item.Verb.isEmpty()) << i;
    if (item.Verb.isEmpty())
      continue;
    EXPECT_EQ(actions[i]->text(), item.Caption);
    EXPECT_EQ(actions[i]->data().toInt(), i);
  }
  EXPECT_EQ(actions[0]->text(), "Open With Image Viewer");
  EXPECT_FALSE(actions[0]->icon().isNull());
  EXPECT_EQ(actions.back()->text(), "Rename");
}

TEST_F(ExplorerMenu, Look)
{
  if (qEnvironmentVariableIsEmpty("PICROVA_SHOT_DIR"))
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the picture";
  ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("PICROVA_SHOT_DIR")));
  menu.popup(QPoint(40, 40));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  QTest::qWait(150);
  const QString path = qEnvironmentVariable("PICROVA_SHOT_DIR") + "/explorer_context_menu.png";
  EXPECT_TRUE(menu.grab().save(path)) << path.toStdString();
  menu.close();
}

}  // namespace
