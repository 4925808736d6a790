#include "core/file_replace.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat LStat(const QString& path)
{
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

void SetMTime(const QString& path, time_t seconds, long nanoseconds)
{
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QStringList Entries(const QString& folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

class FileReplaceTest : public ::testing::Test {
protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(FileReplaceTest, CreatesAMissingTargetWithTheUsualMode)
{
  const QString target = Path("new.bin");
  QString error;
  ASSERT_TRUE(ReplaceFileContents(target, "fresh", true, &error)) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(target), "fresh");
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(LStat(target).st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(Entries(dir.path()), QStringList{"new.bin"});
}

TEST_F(FileReplaceTest, KeepsModeAndDateOfTheOriginal)
{
  const QString target = Path("photo.jpg");
  testenv::WriteFile(target, "old contents");
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
  SetMTime(target, 1'000'000'000, 123'456'789);

  QString error;
  ASSERT_TRUE(ReplaceFileContents(target, "new", true, &error)) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(target), "new");
  const struct stat st = LStat(target);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123'456'789);
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

TEST_F(FileReplaceTest, WithoutKeepDateTheFileShowsTheTimeOfTheRewrite)
{
  const QString target = Path("tags.mp3");
  testenv::WriteFile(target, "old");
  SetMTime(target, 1'000'000'000, 0);
  ASSERT_TRUE(ReplaceFileContents(target, "new", false));
  EXPECT_GT(LStat(target).st_mtim.tv_sec, 1'000'000'000);
}

TEST_F(FileReplaceTest, APlantedLinkIsReplacedNotWrittenThrough)
{
  const QString victim = Path("victim.txt");
  const QString target = Path("settings.conf");
  testenv::WriteFile(victim, "precious");
  ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(target).constData()),
            0);

  ASSERT_TRUE(ReplaceFileContents(target, "settings", true));
  EXPECT_EQ(testenv::ReadFile(victim), "precious");
  EXPECT_TRUE(S_ISREG(LStat(target).st_mode));
  EXPECT_EQ(testenv::ReadFile(target), "settings");
}

TEST_F(FileReplaceTest, AFailedWriteLeavesTheOriginalAndNoTemporaryFile)
{
  const QString target = Path("big.tif");
  testenv::WriteFile(target, "original");
  // A file size limit makes write(2) fail part way, as a full disk would.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  QString error;
  const bool ok = ReplaceFileContents(target, QByteArray(8192, 'x'), true, &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(testenv::ReadFile(target), "original");
  EXPECT_EQ(Entries(dir.path()), QStringList{"big.tif"});
}

TEST_F(FileReplaceTest, RefusesToPutBytesInPlaceOfAFolder)
{
  const QString target = Path("folder");
  ASSERT_TRUE(QDir().mkdir(target));
  testenv::WriteFile(target + "/inside", "kept");
  QString error;
  EXPECT_FALSE(ReplaceFileContents(target, "x", true, &error));
  EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(target + "/inside"), "kept");
  EXPECT_EQ(Entries(dir.path()), QStringList{"folder"});
}

TEST_F(FileReplaceTest, AMissingFolderIsAnError)
{
  QString error;
  EXPECT_FALSE(ReplaceFileContents(Path("no/such/file"), "x", true, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileReplaceTest, ReplaceWithTempMovesTheFinishedFile)
{
  const QString target = Path("a.jpg");
  testenv::WriteFile(target, "before");
  SetMTime(target, 1'200'000'000, 0);
  const QString temp = CreateSiblingTempFile(target);
  ASSERT_FALSE(temp.isEmpty());
  testenv::WriteFile(temp, "after");

  ASSERT_TRUE(ReplaceFileWithTemp(temp, target, true));
  EXPECT_EQ(testenv::ReadFile(target), "after");
  EXPECT_FALSE(QFile::exists(temp));
  EXPECT_EQ(LStat(target).st_mtim.tv_sec, 1'200'000'000);
}

TEST_F(FileReplaceTest, AMissingTempFileLeavesTheTargetAlone)
{
  const QString target = Path("a.jpg");
  testenv::WriteFile(target, "before");
  QString error;
  EXPECT_FALSE(ReplaceFileWithTemp(Path("gone.tmp"), target, true, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(testenv::ReadFile(target), "before");
}

TEST_F(FileReplaceTest, ATempFileOnAnotherFileSystemIsCopiedBesideTheTarget)
{
  QTemporaryDir other("/dev/shm/picrova-replace-XXXXXX");
  if (!other.isValid())
    GTEST_SKIP() << "no /dev/shm";
  struct stat a {}, b {};
  ::stat(QFile::encodeName(dir.path()).constData(), &a);
  ::stat(QFile::encodeName(other.path()).constData(), &b);
  if (a.st_dev == b.st_dev)
    GTEST_SKIP() << "/dev/shm is on the same file system";

  const QString target = Path("a.jpg");
  const QString temp = other.filePath("work.tmp");
  testenv::WriteFile(target, "before");
  testenv::WriteFile(temp, "after");
  QString error;
  ASSERT_TRUE(ReplaceFileWithTemp(temp, target, true, &error)) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(target), "after");
  EXPECT_FALSE(QFile::exists(temp));
  EXPECT_EQ(Entries(dir.path()), QStringList{"a.jpg"});
}

TEST_F(FileReplaceTest, SiblingTempFilesArePrivateHiddenAndDistinct)
{
  const QString target = Path("image.png");
  const QString first = CreateSiblingTempFile(target);
  const QString second = CreateSiblingTempFile(target);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(target).absolutePath());
  EXPECT_TRUE(QFileInfo(first).fileName().startsWith(".image.png."));
  const struct stat st = LStat(first);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(FileReplaceTest, SiblingTempFileOfAVeryLongNameStillFits)
{
  const QString target = Path(QString(250, u'n'));
  const QString temp = CreateSiblingTempFile(target);
  ASSERT_FALSE(temp.isEmpty());
  EXPECT_TRUE(QFile::exists(temp));
}

TEST_F(FileReplaceTest, RenameNoReplaceMovesToAFreeName)
{
  testenv::WriteFile(Path("a"), "A");
  ASSERT_TRUE(RenameNoReplace(Path("a"), Path("b")));
  EXPECT_FALSE(QFile::exists(Path("a")));
  EXPECT_EQ(testenv::ReadFile(Path("b")), "A");
}

struct ClashRow {
  const char* name;
  bool sourceIsFolder;
  bool targetIsFolder;
};
PICROVA_PRINT_ROW_BY_NAME(ClashRow)

class RenameClashTest : public FileReplaceTest, public ::testing::WithParamInterface<ClashRow> {};

TEST_P(RenameClashTest, NeverOverwritesAndSaysWhy)
{
  const ClashRow& row = GetParam();
  const auto make = [&](const QString& name, bool folder) {
    if (folder)
      ASSERT_TRUE(QDir().mkdir(Path(name)));
    else
      testenv::WriteFile(Path(name), name.toUtf8());
  };
  make("from", row.sourceIsFolder);
  make("to", row.targetIsFolder);
  QString error;
  EXPECT_FALSE(RenameNoReplace(Path("from"), Path("to"), &error));
  EXPECT_TRUE(error.contains("already exists")) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Path("from")));
  if (!row.targetIsFolder)
    EXPECT_EQ(testenv::ReadFile(Path("to")), "to");
  else
    EXPECT_TRUE(QFileInfo(Path("to")).isDir());
}

INSTANTIATE_TEST_SUITE_P(Clashes, RenameClashTest,
                         ::testing::Values(ClashRow{"file_onto_file", false, false},
                                           ClashRow{"folder_onto_empty_folder", true, true},
                                           ClashRow{"file_onto_folder", false, true},
                                           ClashRow{"folder_onto_file", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReplaceTest, RenameNoReplaceOfAMissingSourceIsAnError)
{
  QString error;
  EXPECT_FALSE(RenameNoReplace(Path("missing"), Path("b"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(Path("b")));
}

}  // namespace
