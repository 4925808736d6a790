#include "platform/temp_siblings.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString& folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot, QDir::Name);
}

void SetAge(const QString& path, time_t seconds)
{
  const time_t then = ::time(nullptr) - seconds;
  const struct timespec times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW),
            0);
}

// One entry beside "photo.jpg" and whether a cleanup for that file takes it.
struct TLeftoverRow {
  const char* name;
  const char* entry;
  std::function<void(const QString& path)> make;
  bool removed;
};
PICROVA_PRINT_ROW_BY_NAME(TLeftoverRow)

void OldFile(const QString& path)
{
  testenv::WriteFile(path, "half written");
  SetAge(path, 120);
}

class StaleSiblings : public testing::TestWithParam<TLeftoverRow> {};

TEST_P(StaleSiblings, OnlyOldHiddenFilesOfTheExactPatternGo)
{
  QTemporaryDir dir;
  const QString target = dir.filePath("photo.jpg");
  testenv::WriteFile(target, "photo");
  SetAge(target, 600);
  testenv::WriteFile(dir.filePath("elsewhere.txt"), "kept");
  const QString entry = dir.filePath(GetParam().entry);
  GetParam().make(entry);

  EXPECT_EQ(RemoveStaleSiblings(target), GetParam().removed ? 1 : 0);
  EXPECT_EQ(QFileInfo(entry).exists() || QFileInfo(entry).isSymLink(), !GetParam().removed);
  EXPECT_EQ(testenv::ReadFile(target), "photo");
  EXPECT_EQ(testenv::ReadFile(dir.filePath("elsewhere.txt")), "kept");
}

INSTANTIATE_TEST_SUITE_P(
  Rows, StaleSiblings,
  testing::Values(
    TLeftoverRow{"left_by_a_killed_write", ".photo.jpg.aZ09xY", OldFile, true},
    TLeftoverRow{"still_being_written", ".photo.jpg.aZ09xY",
                 [](const QString& p) { testenv::WriteFile(p, "busy"); }, false},
    TLeftoverRow{"one_letter_short", ".photo.jpg.aZ09x", OldFile, false},
    TLeftoverRow{"one_letter_more", ".photo.jpg.aZ09xYz", OldFile, false},
    TLeftoverRow{"not_a_letter_or_digit", ".photo.jpg.aZ-9xY", OldFile, false},
    TLeftoverRow{"not_hidden", "photo.jpg.aZ09xY", OldFile, false},
    TLeftoverRow{"another_files_sibling", ".photo.jpeg.aZ09xY", OldFile, false},
    TLeftoverRow{"a_shorter_names_sibling", ".photo.jp.aZ09xY", OldFile, false},
    TLeftoverRow{"a_link",
                 ".photo.jpg.aZ09xY",
                 [](const QString& p) {
                   ASSERT_EQ(::symlink("photo.jpg", QFile::encodeName(p).constData()), 0);
                   SetAge(p, 120);
                 },
                 false},
    TLeftoverRow{"a_folder", ".photo.jpg.aZ09xY",
                 [](const QString& p) {
                   ASSERT_TRUE(QDir().mkdir(p));
                   SetAge(p, 120);
                 },
                 false},
    TLeftoverRow{"another_users",
                 ".photo.jpg.aZ09xY",
                 [](const QString& p) {
                   OldFile(p);
                   if (::geteuid() != 0)
                     GTEST_SKIP() << "only root can give a file away";
                   ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
                   SetAge(p, 120);
                 },
                 false}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(StaleSiblings, ANameTooLongToTellApartRemovesNothing)
{
  QTemporaryDir dir;
  // Two long names that start alike share the cut prefix of their siblings.
  const QString target = dir.filePath(QString(230, u'n') + ".jpg");
  const QString leftover = dir.filePath("." + QString(199, u'n') + "aZ09xY");
  OldFile(leftover);
  EXPECT_EQ(RemoveStaleSiblings(target), 0);
  EXPECT_TRUE(QFile::exists(leftover));
}

TEST(StaleSiblings, SeveralLeftoversGoInOneCall)
{
  QTemporaryDir dir;
  const QString target = dir.filePath("current-user.settings");
  for (const char* name : {".current-user.settings.AAAAAA", ".current-user.settings.b1b1b1"})
    OldFile(dir.filePath(name));
  EXPECT_EQ(RemoveStaleSiblings(target), 2);
  EXPECT_EQ(Entries(dir.path()), QStringList());
}

// ---------------------------------------------------------------- links

TEST(ResolveLinkedFile, FollowsLinksToAnAbsolutePathAndRefusesBrokenOnes)
{
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.filePath("real")));
  const QString real = dir.filePath("real/file");
  testenv::WriteFile(real, "x");
  const auto link = [&](const char* to, const char* at) {
    ASSERT_EQ(::symlink(to, QFile::encodeName(dir.filePath(at)).constData()), 0);
  };
  link("real/file", "relative");
  link("relative", "chain");
  link("nothing", "dangling");
  link("loop_b", "loop_a");
  link("loop_a", "loop_b");
  const QString canonical = QFileInfo(real).canonicalFilePath();

  EXPECT_EQ(ResolveLinkedFile(dir.filePath("relative")), canonical);
  EXPECT_EQ(ResolveLinkedFile(dir.filePath("chain")), canonical);
  // No link: the name as given, also for a file still to be made.
  EXPECT_EQ(ResolveLinkedFile(real), real);
  EXPECT_EQ(ResolveLinkedFile(dir.filePath("new")), dir.filePath("new"));
  QString error;
  EXPECT_EQ(ResolveLinkedFile(dir.filePath("dangling"), &error), QString());
  EXPECT_TRUE(error.contains("leads to nothing")) << error.toStdString();
  EXPECT_EQ(ResolveLinkedFile(dir.filePath("loop_a"), &error), QString());
  EXPECT_TRUE(error.contains("loop")) << error.toStdString();
}

}  // namespace
