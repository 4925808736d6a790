#include "core/files/same_file.h"

#include "core/file_replace.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class TKind { File, SymLink, HardLink, Missing };

// A name of the folder: a file of its own, a symbolic link to `to` (a name
// of the row, or one outside the folder), a hard link of `to`, or nothing.
struct TName {
  const char* name;
  TKind kind;
  const char* to = nullptr;
};

struct TKeeperRow {
  const char* name;
  std::vector<TName> names;
  std::vector<std::size_t> keepers;
};
PICROVA_PRINT_ROW_BY_NAME(TKeeperRow)

class SameFileNames : public testing::Test {
 protected:
  QString Path(const QString& name) const { return FDir.path() + "/" + name; }
  QStringList Make(const std::vector<TName>& names)
  {
    QStringList paths;
    for (const TName& name : names) {
      const QString path = Path(QString::fromUtf8(name.name));
      const QByteArray to = name.to ? QFile::encodeName(Path(QString::fromUtf8(name.to))) : QByteArray();
      switch (name.kind) {
        case TKind::File:
          testenv::WriteFile(path, name.name);
          break;
        case TKind::SymLink:
          EXPECT_EQ(::symlink(to.constData(), QFile::encodeName(path).constData()), 0);
          break;
        case TKind::HardLink:
          EXPECT_EQ(::link(to.constData(), QFile::encodeName(path).constData()), 0);
          break;
        case TKind::Missing:
          break;
      }
      paths << path;
    }
    return paths;
  }
  static ino_t Inode(const QString& path)
  {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
  }

  QTemporaryDir FDir;
};

class FileKeeperRows : public SameFileNames, public testing::WithParamInterface<TKeeperRow> {};

TEST_P(FileKeeperRows, EachFileHasOneNameStandingForIt)
{
  const TKeeperRow& row = GetParam();
  // A file outside the list, for links that lead out of it.
  testenv::WriteFile(Path("outside"), "outside");
  const QStringList names = Make(row.names);
  EXPECT_EQ(FileKeepers(names), row.keepers);
  std::vector<bool> repeated;
  for (std::size_t i = 0; i < row.keepers.size(); ++i)
    repeated.push_back(row.keepers[i] != i);
  EXPECT_EQ(RepeatedFileNames(names), repeated);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileKeeperRows,
    testing::Values(
        TKeeperRow{"distinct_files", {{"a", TKind::File}, {"b", TKind::File}}, {0, 1}},
        TKeeperRow{"symlink_after_the_file", {{"a", TKind::File}, {"l", TKind::SymLink, "a"}}, {0, 0}},
        // The file itself stands for it, wherever it stands.
        TKeeperRow{"symlink_before_the_file", {{"l", TKind::SymLink, "a"}, {"a", TKind::File}}, {1, 1}},
        TKeeperRow{"hard_links", {{"a", TKind::File}, {"h", TKind::HardLink, "a"}}, {0, 0}},
        TKeeperRow{"two_links_to_a_file_outside",
                   {{"l1", TKind::SymLink, "outside"}, {"l2", TKind::SymLink, "outside"}},
                   {0, 0}},
        TKeeperRow{"a_missing_name_twice", {{"gone", TKind::Missing}, {"gone", TKind::Missing}}, {0, 1}},
        TKeeperRow{"a_dangling_link", {{"d", TKind::SymLink, "nowhere"}, {"a", TKind::File}}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SameFileNames, DistinctFilesNameEachFileOnceWithItsOtherNames)
{
  const QStringList names = Make({{"l", TKind::SymLink, "a"},
                                  {"a", TKind::File},
                                  {"b", TKind::File},
                                  {"h", TKind::HardLink, "a"}});
  const std::vector<TFileNames> files = DistinctFiles(names);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Name, Path("a"));
  EXPECT_EQ(files[0].HardLinks, QStringList{Path("h")});
  EXPECT_EQ(files[0].SymLinks, QStringList{Path("l")});
  EXPECT_EQ(files[0].AllNames(), (QStringList{Path("a"), Path("h"), Path("l")}));
  EXPECT_EQ(files[1].Name, Path("b"));
  EXPECT_TRUE(files[1].HardLinks.isEmpty());
  EXPECT_TRUE(SameFile(Path("l"), Path("h")));
  EXPECT_FALSE(SameFile(Path("a"), Path("b")));
}

// A file replaced under its name leaves its hard links with the old bytes;
// the commit gives them the new file, and every name reaches one file.
TEST_F(SameFileNames, ACommitGivesTheHardLinksTheNewFile)
{
  const QStringList names = Make({{"a", TKind::File}, {"h", TKind::HardLink, "a"}});
  TSiblingFile sibling = TSiblingFile::Create(Path("a"));
  ASSERT_TRUE(sibling.Write(QByteArray("new bytes")));
  QString error;
  EXPECT_TRUE(CommitToAllNames(sibling, true, {Path("h")}, &error)) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(testenv::ReadFile(Path("h")), "new bytes");
  EXPECT_EQ(Inode(Path("h")), Inode(Path("a")));
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a", "h"}));
}

TEST_F(SameFileNames, ANameThatLeadsElsewhereByNowIsLeftAlone)
{
  const QStringList names = Make({{"a", TKind::File}, {"h", TKind::HardLink, "a"}});
  const std::optional<TFileId> was = FileIdOf(Path("a"));
  ASSERT_TRUE(was);
  // Held as the commit holds it.
  const int held = ::open(QFile::encodeName(Path("a")).constData(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(ReplaceFileContents(Path("a"), "new bytes", false));
  // Meanwhile the user put a file of their own under the second name.
  ASSERT_EQ(::unlink(QFile::encodeName(Path("h")).constData()), 0);
  testenv::WriteFile(Path("h"), "the user's own");
  EXPECT_TRUE(RelinkHardLinks(Path("a"), *was, {Path("h")}));
  ::close(held);
  EXPECT_EQ(testenv::ReadFile(Path("h")), "the user's own");
}

// A second name in a folder the user may not write keeps the file as it
// was, and the commit says so rather than passing for done.
TEST_F(SameFileNames, AHardLinkThatCannotBeChangedIsToldAndKeepsTheOldFile)
{
  ASSERT_TRUE(QDir().mkpath(Path("locked")));
  const QStringList names = Make({{"a", TKind::File}, {"locked/h", TKind::HardLink, "a"}});
  ASSERT_EQ(::chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);
  const int code = testenv::RunInChild([&] {
    if (!testenv::DropPermissionOverride())
      return 98;
    TSiblingFile sibling = TSiblingFile::Create(Path("a"));
    if (!sibling.Write(QByteArray("new bytes")))
      return 97;
    QString error;
    const TCommitResult committed = CommitToAllNames(sibling, true, {Path("locked/h")}, &error);
    if (committed || !committed.Replaced())
      return 1;
    return error.contains(Path("locked/h")) && error.contains(QString::fromLocal8Bit(std::strerror(EACCES)))
               ? 0
               : 2;
  });
  ::chmod(QFile::encodeName(Path("locked")).constData(), 0755);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testenv::ReadFile(Path("a")), "new bytes");
  EXPECT_EQ(testenv::ReadFile(Path("locked/h")), "a");
  EXPECT_EQ(QDir(Path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"h"});
}

}  // namespace
