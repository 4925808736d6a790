#include "app/logic/icon_theme_cache.h"

#include "tests/app/logic/theme_loader.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QByteArray Png(int size)
{
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

struct timespec ModifiedAt(const QString& path)
{
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mtim;
}

bool NotOlder(const struct timespec& a, const struct timespec& b)
{
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

class IconThemeCache : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(user.isValid());
    theme = user.path() + "/hicolor";
    for (const int size : {16, 48})
      testenv::WriteFile(theme + QStringLiteral("/%1x%1/apps/viewer.png").arg(size), Png(size));
    testenv::WriteFile(theme + "/32x32/apps/editor.png", Png(32));
    testenv::WriteFile(theme + "/32x32/apps/editor.svg", "<svg/>");
    ASSERT_TRUE(QDir().mkpath(theme + "/64x64/apps"));
  }

  QTemporaryDir user;
  QString theme;
};

}  // namespace

// Every folder is listed, the empty one too; each name with the kinds of its
// files per folder.
TEST_F(IconThemeCache, TheScanListsFoldersAndNames)
{
  testenv::WriteFile(theme + "/48x48/apps/readme.txt", "not an icon");
  const TIconThemeContent content = ScanIconTheme(theme);
  std::vector<QByteArray> folders = content.Folders;
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<QByteArray>{"16x16", "16x16/apps", "32x32", "32x32/apps", "48x48",
                                               "48x48/apps", "64x64", "64x64/apps"}));
  ASSERT_EQ(content.Icons.size(), 2u);
  const auto folderIndex = [&](const QByteArray& name) {
    return int(std::find(content.Folders.begin(), content.Folders.end(), name) -
               content.Folders.begin());
  };
  const auto& editor = content.Icons.at("editor");
  ASSERT_EQ(editor.size(), 1u);
  EXPECT_EQ(editor.at(folderIndex("32x32/apps")), unsigned(iffPng | iffSvg));
  EXPECT_EQ(content.Icons.at("viewer").size(), 2u);
}

// The desktop's loader finds the names through the cache, and trusts it:
// a file that came into a listed folder unseen is not looked for, which is
// what keeps a lookup of a name the folder lacks from testing every folder.
TEST_F(IconThemeCache, TheLoaderFindsTheNamesAndTrustsTheCache)
{
  const TThemeLoader loader(user.path());
  TThemeLoader::PutUnseen(theme + "/64x64/apps", "unseen.png", Png(64));
  ASSERT_EQ(loader.Sizes("unseen"), (QList<QSize>{QSize(64, 64)}))
      << "without a cache the loader tests every folder";

  QFile::remove(theme + "/64x64/apps/unseen.png");
  QString error;
  ASSERT_TRUE(UpdateIconThemeCache(theme, &error)) << error.toStdString();
  TThemeLoader::PutUnseen(theme + "/64x64/apps", "unseen.png", Png(64));
  EXPECT_TRUE(loader.Sizes("unseen").isEmpty());
  QList<QSize> viewer = loader.Sizes("viewer");
  std::sort(viewer.begin(), viewer.end(),
            [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
  EXPECT_EQ(viewer, (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
  EXPECT_EQ(loader.Sizes("editor"), (QList<QSize>{QSize(32, 32)}));

  // Once a folder has changed after the cache, the cache is outdated and
  // the loader tests the folders again.
  struct timespec later[2] = {ModifiedAt(theme + "/" + kIconThemeCacheName),
                              ModifiedAt(theme + "/" + kIconThemeCacheName)};
  later[0].tv_sec += 2;
  later[1].tv_sec += 2;
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(theme + "/16x16/apps").constData(), later, 0), 0);
  EXPECT_EQ(loader.Sizes("unseen"), (QList<QSize>{QSize(64, 64)}));
}

// Putting the cache in place touches the theme folder; the folder takes the
// cache's time, so that neither it nor a listed folder is newer.
TEST_F(IconThemeCache, NoFolderIsNewerThanTheCache)
{
  ASSERT_TRUE(UpdateIconThemeCache(theme));
  const struct timespec cache = ModifiedAt(theme + "/" + kIconThemeCacheName);
  for (const QString& folder : {theme, theme + "/16x16/apps", theme + "/32x32/apps",
                                theme + "/48x48/apps", theme + "/64x64/apps"})
    EXPECT_TRUE(NotOlder(cache, ModifiedAt(folder))) << folder.toStdString();
}

// A link to a folder is not followed (a loop stays a loop of one); a link
// to a picture is the picture.
TEST_F(IconThemeCache, LinksToFoldersAreNotFollowed)
{
  ASSERT_TRUE(QFile::link(theme, theme + "/48x48/apps/loop"));
  ASSERT_TRUE(QFile::link(theme + "/48x48/apps/viewer.png", theme + "/64x64/apps/linked.png"));
  const TIconThemeContent content = ScanIconTheme(theme);
  EXPECT_EQ(content.Folders.size(), 8u);
  EXPECT_EQ(content.Icons.count("linked"), 1u);
  EXPECT_EQ(content.Icons.count("loop"), 0u);
}
