// The program's view of the icon folders: a theme folder of the user's
// without a current cache is seen through a view whose cache the loader
// trusts, so that a name the folder lacks is looked for nowhere in it;
// the user's folder stays as it was, and a folder that already has a
// current cache is looked at where it is.
#include "app/logic/icon_folder_view.h"

#include "app/logic/icon_theme_cache.h"
#include "tests/app/logic/theme_loader.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class IconFolderView : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(user.isValid() && views.isValid());
    theme = user.path() + "/hicolor";
    testenv::WriteFile(theme + "/48x48/apps/viewer.png", IconPng(48));
    testenv::WriteFile(user.path() + "/dotfiles/icons64/apps/dotapp.png", IconPng(64));
    ASSERT_TRUE(QFile::link(user.path() + "/dotfiles/icons64", theme + "/64x64"));
  }

  [[nodiscard]] QStringList Viewed(const QStringList& paths) const
  {
    return IconSearchPathsThroughCaches(paths, {"hicolor"},
                                        [&] { return views.path() + "/icon-folders"; });
  }

  QTemporaryDir user;
  QTemporaryDir views;
  QString theme;
};

TEST_F(IconFolderView, TheLoaderTrustsTheViewUntilAFolderChanges)
{
  const TThemeLoader loader(user.path());
  const QStringList paths = QIcon::themeSearchPaths();
  const QStringList viewed = Viewed(paths);
  ASSERT_EQ(viewed.size(), paths.size());
  ASSERT_NE(viewed.front(), paths.front());
  EXPECT_TRUE(IsIconThemeCacheCurrent(viewed.front() + "/hicolor"));
  EXPECT_FALSE(QFileInfo::exists(theme + "/" + kIconThemeCacheName));

  QIcon::setThemeSearchPaths(viewed);
  EXPECT_EQ(QIcon::fromTheme("viewer").availableSizes(), (QList<QSize>{QSize(48, 48)}));
  EXPECT_EQ(QIcon::fromTheme("dotapp").availableSizes(), (QList<QSize>{QSize(64, 64)}));
  // Unseen by a folder's time, a new file is not looked for: the cache is
  // trusted, and so no folder is tested for a name it does not list.
  TThemeLoader::PutUnseen(theme + "/48x48/apps", "unseen.png", IconPng(48));
  QIcon::setThemeSearchPaths(viewed);
  EXPECT_TRUE(QIcon::fromTheme("unseen").availableSizes().isEmpty());
  // Another program's copy changes the folder's time: the loader then
  // tests the folders and finds it.
  testenv::WriteFile(theme + "/48x48/apps/copied.png", IconPng(48));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(viewed.front() + "/hicolor/" + kIconThemeCacheName).constData(), &st), 0);
  struct timespec later[2] = {st.st_mtim, st.st_mtim};
  later[0].tv_sec += 1;
  later[1].tv_sec += 1;
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(theme + "/48x48/apps").constData(), later, 0), 0);
  QIcon::setThemeSearchPaths(viewed);
  EXPECT_EQ(QIcon::fromTheme("copied").availableSizes(), (QList<QSize>{QSize(48, 48)}));
}

TEST_F(IconFolderView, AFolderWithACurrentCacheOrNoThemeIsLookedAtWhereItIs)
{
  const QString system = user.path() + "/system";
  ASSERT_TRUE(QDir().mkpath(system + "/Adwaita/48x48"));
  ASSERT_EQ(QProcess::execute("/usr/bin/gtk-update-icon-cache", {"--quiet", "--ignore-theme-index", theme}), 0);
  EXPECT_EQ(Viewed({user.path(), system, ":/icons"}), QStringList({user.path(), system, ":/icons"}));
  EXPECT_FALSE(QFileInfo::exists(views.path() + "/icon-folders"));
}

}  // namespace
