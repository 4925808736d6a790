#include "app/logic/icon_theme_cache.h"

#include "tests/app/logic/theme_loader.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

#include <algorithm>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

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
      testenv::WriteFile(theme + QStringLiteral("/%1x%1/apps/viewer.png").arg(size), IconPng(size));
    testenv::WriteFile(theme + "/32x32/apps/editor.png", IconPng(32));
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
  TThemeLoader::PutUnseen(theme + "/64x64/apps", "unseen.png", IconPng(64));
  ASSERT_EQ(loader.Sizes("unseen"), (QList<QSize>{QSize(64, 64)}))
      << "without a cache the loader tests every folder";

  QFile::remove(theme + "/64x64/apps/unseen.png");
  QString error;
  ASSERT_TRUE(UpdateIconThemeCache(theme, &error)) << error.toStdString();
  TThemeLoader::PutUnseen(theme + "/64x64/apps", "unseen.png", IconPng(64));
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

// A link to a folder is followed as the loaders follow it (a size folder
// that a dotfile manager linked), but never back into a folder it lies in;
// a link to a picture is the picture.
TEST_F(IconThemeCache, LinksAreFollowedButNoLoop)
{
  ASSERT_TRUE(QFile::link(theme, theme + "/48x48/apps/loop"));
  ASSERT_TRUE(QFile::link(theme + "/48x48/apps/viewer.png", theme + "/64x64/apps/linked.png"));
  testenv::WriteFile(user.path() + "/dotfiles/icons96/apps/dotapp.png", IconPng(96));
  ASSERT_TRUE(QFile::link(user.path() + "/dotfiles/icons96", theme + "/96x96"));
  const TIconThemeContent content = ScanIconTheme(theme);
  EXPECT_EQ(content.Folders.size(), 10u);
  EXPECT_EQ(content.Icons.count("linked"), 1u);
  EXPECT_EQ(content.Icons.count("loop"), 0u);
  ASSERT_EQ(content.Icons.count("dotapp"), 1u);
  EXPECT_EQ(content.Folders[std::size_t(content.Icons.at("dotapp").begin()->first)], "96x96/apps");
}

// What the writer writes, the reader reads back; so does a cache of the
// desktop's own tool, with the folders and names it lists.
TEST_F(IconThemeCache, TheReaderReadsTheWritersAndTheDesktopToolsCaches)
{
  const TIconThemeContent content = ScanIconTheme(theme);
  const std::optional<TIconThemeContent> read = ReadIconThemeCache(IconThemeCacheBytes(content));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Folders, content.Folders);
  EXPECT_EQ(read->Icons, content.Icons);

  ASSERT_EQ(QProcess::execute("/usr/bin/gtk-update-icon-cache", {"--quiet", "--ignore-theme-index", theme}), 0);
  const std::optional<TIconThemeContent> tools =
      ReadIconThemeCache(testenv::ReadFile(theme + "/" + kIconThemeCacheName));
  ASSERT_TRUE(tools);
  std::set<QByteArray> names;
  for (const auto& [name, folders] : tools->Icons)
    names.insert(name);
  EXPECT_EQ(names, (std::set<QByteArray>{"editor", "viewer"}));
  EXPECT_TRUE(IsIconThemeCacheCurrent(theme));
  // A folder it lists that changed after it makes it outdated.
  TThemeLoader::PutUnseen(theme + "/48x48/apps", "later.png", IconPng(48));
  EXPECT_TRUE(IsIconThemeCacheCurrent(theme));
  struct timespec later[2] = {ModifiedAt(theme + "/" + kIconThemeCacheName),
                              ModifiedAt(theme + "/" + kIconThemeCacheName)};
  later[0].tv_sec += 2;
  later[1].tv_sec += 2;
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(theme + "/48x48/apps").constData(), later, 0), 0);
  EXPECT_FALSE(IsIconThemeCacheCurrent(theme));
}

// Bytes that are no cache, or point outside themselves, or whose chain of
// names loops, are refused.
TEST(IconThemeCacheReader, RefusesWhatIsNoCache)
{
  TIconThemeContent content;
  content.Folders = {"48x48/apps"};
  content.Icons["viewer"][0] = iffPng;
  const QByteArray good = IconThemeCacheBytes(content);
  ASSERT_TRUE(ReadIconThemeCache(good));
  const auto at32 = [&](int at) {
    return std::uint32_t(std::uint8_t(good[at])) << 24 | std::uint32_t(std::uint8_t(good[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(good[at + 2])) << 8 | std::uint32_t(std::uint8_t(good[at + 3]));
  };
  const auto with32 = [&](int at, std::uint32_t value) {
    QByteArray changed = good;
    for (int i = 0; i < 4; ++i)
      changed[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    return changed;
  };
  const int hash = int(at32(4));
  const int folderList = int(at32(8));
  // The one name's record.
  int record = -1;
  for (int b = 0; b < int(at32(hash)) && record < 0; ++b)
    if (at32(hash + 4 + 4 * b) != 0xFFFFFFFFu)
      record = int(at32(hash + 4 + 4 * b));
  ASSERT_GE(record, 0);

  EXPECT_FALSE(ReadIconThemeCache(QByteArray()));
  EXPECT_FALSE(ReadIconThemeCache(good.left(good.size() - 8)));
  EXPECT_FALSE(ReadIconThemeCache(with32(0, 0x00020000u)));               // another version
  EXPECT_FALSE(ReadIconThemeCache(with32(4, 0x7F000000u)));               // names outside
  EXPECT_FALSE(ReadIconThemeCache(with32(8, 0x7F000000u)));               // folders outside
  EXPECT_FALSE(ReadIconThemeCache(with32(folderList + 4, 0x7F000000u)));  // a folder's name outside
  EXPECT_FALSE(ReadIconThemeCache(with32(record, std::uint32_t(record))));  // a loop
  EXPECT_FALSE(ReadIconThemeCache(with32(int(at32(record + 8)) + 4, 0x00050004u)));  // no such folder
}
