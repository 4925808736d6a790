#include "core/files/regular_file.h"

#include "tests/support/child_process.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class RegularFileOfSpecialEntry : public ::testing::TestWithParam<testenv::TSpecialEntry> {};

TEST_P(RegularFileOfSpecialEntry, NeverWaitsAndOpensOnlyWhatLeadsToARegularFile)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("one.mp3"), "1");
  testenv::TSpecialEntries entries;
  const QString path = dir.filePath("named pipe.mp3");
  QString reason;
  if (!entries.Make(GetParam(), path, dir.filePath("one.mp3"), &reason))
    GTEST_SKIP() << reason.toStdString();
  TRegularFile file;
  bool opened = false;
  ASSERT_TRUE(testenv::RunGuarded([&] { opened = file.OpenRead(path, &reason); }, entries.Pipes()))
      << "the open waited on the entry";
  ASSERT_EQ(opened, testenv::LeadsToARegularFile(GetParam())) << reason.toStdString();
  EXPECT_EQ(file.fileName(), path);
  if (opened) {
    EXPECT_EQ(file.readAll(), "1");
    EXPECT_EQ(::fcntl(file.handle(), F_GETFD), FD_CLOEXEC);
    // The descriptor blocks again, as every reader expects of a file.
    EXPECT_EQ(::fcntl(file.handle(), F_GETFL) & O_NONBLOCK, 0);
  } else {
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(reason.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegularFileOfSpecialEntry,
                         ::testing::ValuesIn(testenv::AllSpecialEntries()),
                         testenv::SpecialEntryTestName);

TEST(RegularFile, AFolderAMissingFileAndNoNameAreRefusedWithAReason)
{
  QTemporaryDir dir;
  for (const QString& name : {dir.path(), dir.filePath("missing"), QString()}) {
    TRegularFile file;
    QString reason;
    EXPECT_FALSE(file.OpenRead(name, &reason)) << name.toStdString();
    EXPECT_FALSE(reason.isEmpty()) << name.toStdString();
    EXPECT_FALSE(file.isOpen());
  }
}

TEST(RegularFile, AFileThePermissionsForbidIsRefused)
{
  // Mode 0 binds root too only once its override is given up.
  QTemporaryDir dir;
  const QString secret = dir.filePath("secret.mp3");
  testenv::WriteFile(secret, "x");
  ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0), 0);
  const int code = testenv::RunInChild([&] {
    if (!testenv::DropPermissionOverride())
      return 3;
    TRegularFile file;
    QString reason;
    if (file.OpenRead(secret, &reason))
      return 1;
    return reason.isEmpty() ? 2 : 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(RegularFile, AnOpenFileIsClosedFirstAndTheModeIsKept)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("a"), "first");
  testenv::WriteFile(dir.filePath("b"), "second");
  TRegularFile file;
  ASSERT_TRUE(file.OpenRead(dir.filePath("a")));
  ASSERT_TRUE(file.OpenRead(dir.filePath("b"), nullptr, QIODevice::Unbuffered));
  EXPECT_TRUE(file.openMode().testFlag(QIODevice::Unbuffered));
  EXPECT_FALSE(file.isWritable());
  EXPECT_EQ(file.size(), 6);
  EXPECT_EQ(file.readAll(), "second");
  EXPECT_TRUE(file.seek(2));
  EXPECT_EQ(file.read(3), "con");
  EXPECT_FALSE(file.OpenRead(dir.filePath("c")));
  EXPECT_FALSE(file.isOpen());
}

}  // namespace
