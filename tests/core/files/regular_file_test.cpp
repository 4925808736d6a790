/*
 * Checks that opening a file by its name neither waits on a pipe or other special entry nor breaks
 * the link rule it was given. The first suite compares the two forms of TRegularFile, the object
 * and the bare descriptor, on the same entry. The second wraps the core's other readers as
 * functions that take a name and tell whether the expected byte was read, and leaves the judging
 * to the shared helper. The plain tests at the end cover folders, missing names, permissions and
 * the reuse of one object.
 */
#include "core/files/regular_file.h"

#include "core/files/file_helpers.h"
#include "core/files/file_object.h"
#include "core/files/posix_io.h"
#include "tests/support/child_process.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An entry of a kind, opened by the class and by its descriptor form, with
// links followed or not.
struct TRegularFileRow {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  std::string name;
  testenv::TSpecialEntry kind;
  TLinkRule links;
};
PICROVA_PRINT_ROW_BY_NAME(TRegularFileRow)

std::vector<TRegularFileRow> RegularFileRows()
{
  std::vector<TRegularFileRow> rows;
  for (const testenv::TSpecialEntry kind : testenv::AllSpecialEntries()) {
    rows.push_back({std::string("follow_") + testenv::SpecialEntryName(kind), kind, TLinkRule::Follow});
    rows.push_back(
      {std::string("no_follow_") + testenv::SpecialEntryName(kind), kind, TLinkRule::NoFollow});
  }
  return rows;
}

class RegularFileOfSpecialEntry : public ::testing::TestWithParam<TRegularFileRow> {};

TEST_P(RegularFileOfSpecialEntry, NeverWaitsAndOpensOnlyWhatLeadsToARegularFile)
{
  const TRegularFileRow& row = GetParam();
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("one.mp3"), "1");
  testenv::TSpecialEntries entries;
  const QString path = dir.filePath("named pipe.mp3");
  QString reason;
  // An entry that cannot be made on this system skips the row with the reason instead of failing
  // it.
  if (!entries.Make(row.kind, path, dir.filePath("one.mp3"), &reason))
    GTEST_SKIP() << reason.toStdString();
  // With NoFollow no row may open, since none of the kinds puts a regular file under the name
  // itself.
  const bool opens = testenv::LeadsToARegularFile(row.kind) && row.links == TLinkRule::Follow;
  TRegularFile file;
  TRegularOpen handle;
  bool opened = false;
  // A plain read-only open of a pipe waits for a writer, so both forms run under the guard, which
  // turns a hang into a failed test.
  ASSERT_TRUE(testenv::RunGuarded(
      [&] {
        opened = file.OpenRead(path, row.links, &reason);
        handle = TRegularFile::Open(path, O_RDONLY, row.links);
      },
      entries.Pipes()))
      << "the open waited on the entry";
  ASSERT_EQ(opened, opens) << reason.toStdString();
  EXPECT_EQ(handle.IsOpen(), opens) << handle.Reason().toStdString();
  EXPECT_EQ(file.fileName(), path);
  if (opened) {
    EXPECT_EQ(file.readAll(), "1");
    EXPECT_EQ(file.Status().st_size, 1);
    EXPECT_TRUE(S_ISREG(file.Status().st_mode));
    for (const int fd : {file.handle(), handle.Fd.Get()}) {
      // The flag keeps the descriptor from passing to a program started by exec.
      EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);
      // The descriptor blocks again, as every reader expects of a file.
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    }
    char byte = 0;
    EXPECT_EQ(::pread(handle.Fd.Get(), &byte, 1, 0), 1);
    EXPECT_EQ(byte, '1');
    EXPECT_EQ(handle.Error, 0);
  } else {
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(reason, handle.Reason());
    EXPECT_NE(handle.Error, 0);
    // Pipes, sockets and devices are left out because they are not links themselves and are
    // refused for their kind, with some other error.
    if (row.links == TLinkRule::NoFollow && row.kind != testenv::TSpecialEntry::Fifo &&
        row.kind != testenv::TSpecialEntry::Socket && row.kind != testenv::TSpecialEntry::Device) {
      // Every link, whatever it leads to, is refused for being one.
      EXPECT_EQ(handle.Error, ELOOP);
      EXPECT_EQ(reason, "It is a symbolic link.");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegularFileOfSpecialEntry, ::testing::ValuesIn(RegularFileRows()),
                         [](const auto& info) { return info.param.name; });

// Every reader of the core that opens a user's file by its name goes through
// the one open, and keeps its rule.
std::vector<testenv::TReadByName> CoreReaders()
{
  // Both forms read a byte, so OpenWrite must also give read access. Comparing it with the
  // target's "1" proves that the right file was reached.
  const auto fileObject = [](bool write) {
    return [write](const QString& name) {
      TFile file(name);
      char byte = 0;
      return (write ? file.OpenWrite(fsRead) : file.OpenRead(fsReadWrite)) && file.Read(&byte, 1) &&
             byte == '1';
    };
  };
  const auto handle = [](const std::function<int(const QString&)>& open) {
    return [open](const QString& name) {
      // Takes over the raw descriptor and closes it on return, also when the read fails.
      const posixio::TUniqueFd fd(open(name));
      char byte = 0;
      return fd.IsValid() && ::read(fd.Get(), &byte, 1) == 1 && byte == '1';
    };
  };
  // A reader added to this list is tested by the suite below without further code, as its rows are
  // built from it.
  return {
    {"file_object_read", fileObject(false)},
    {"file_object_write", fileObject(true)},
    {"file_handle_read", handle([](const QString& name) { return OpenFileHandleRead(name); })},
    {"file_handle_read_write",
     handle([](const QString& name) { return OpenFileHandleReadWrite(name, 0); })},
    {"copy_file_into",
     [](const QString& name) {
       // The copy goes to a folder of its own and is read back by name, so success means that the
       // byte arrived.
       QTemporaryDir target;
       QString path;
       const posixio::TUniqueFd fd(posixio::CreateExclusiveFile(target.path(), "copy", "", &path));
       return fd.IsValid() && posixio::CopyFileInto(name, fd.Get()) && testenv::ReadFile(path) == "1";
     }},
  };
}

class FileReadOfSpecialEntry : public ::testing::TestWithParam<testenv::TSpecialReadRow> {};

TEST_P(FileReadOfSpecialEntry, KeepsItsLinkRuleAndNeverWaits)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("one.jpg"), "1");
  testenv::ExpectReadAsItsRuleSays(GetParam(), dir.filePath("entry.jpg"), dir.filePath("one.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Rows, FileReadOfSpecialEntry,
                         ::testing::ValuesIn(testenv::SpecialReadRows(CoreReaders())),
                         testenv::SpecialReadTestName);

TEST(RegularFile, AFolderAMissingFileAndNoNameAreRefusedWithAReason)
{
  QTemporaryDir dir;
  // A folder can be opened read-only by the system call, so its refusal needs a look at the kind
  // of the entry.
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
  // The override is given up in a child, so the other tests keep theirs. The exit code carries the
  // result: 0 for refused with a reason, 1 for opened, 2 for no reason and 3 when the override
  // could not be dropped.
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
  ASSERT_TRUE(file.OpenRead(dir.filePath("a"), TLinkRule::NoFollow));
  EXPECT_EQ(file.Status().st_size, 5);
  // There is no close in between: OpenRead has to let go of "a" itself. The reason may be null,
  // and the extra flag is added to reading.
  ASSERT_TRUE(file.OpenRead(dir.filePath("b"), nullptr, QIODevice::Unbuffered));
  EXPECT_TRUE(file.openMode().testFlag(QIODevice::Unbuffered));
  EXPECT_FALSE(file.isWritable());
  EXPECT_EQ(file.size(), 6);
  EXPECT_EQ(file.readAll(), "second");
  // readAll left the position at the end; from 2, three bytes of "second" are "con".
  EXPECT_TRUE(file.seek(2));
  EXPECT_EQ(file.read(3), "con");
  // "c" does not exist. The failed open still closes "b" and clears the status, so nothing of the
  // former file can be taken for the new one.
  EXPECT_FALSE(file.OpenRead(dir.filePath("c")));
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.Status().st_size, 0);
}

}  // namespace
