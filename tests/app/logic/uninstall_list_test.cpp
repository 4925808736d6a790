// The uninstall list as the program writes it and the helper reads it back,
// and the order in which the helper works through it.
#include "app/logic/uninstall_list.h"

#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using E = TUninstallEntry;
constexpr auto F = TUninstallKind::File;
constexpr auto D = TUninstallKind::Folder;

TEST(UninstallList, WithNothingGivenItHoldsTheListAndTheProgramFolder)
{
  const QByteArray text =
      UninstallListText("/tmp/p u/uninstall-list.txt", UninstallListLines("/opt/Picrova", {}, {}));
  EXPECT_EQ(text, "File=/tmp/p u/uninstall-list.txt\r\nFolder=/opt/Picrova/\r\n");
}

TEST(UninstallList, NamesFollowTheProgramFolderAndOnlyItsLineEndsInASlash)
{
  const QStringList lines = UninstallListLines(
      "/opt/Picrova/", {"picrova", "cd_start/tollwick.ini"}, {"cd_start", "images/"});
  EXPECT_EQ(lines, QStringList({"File=/opt/Picrova/picrova", "File=/opt/Picrova/cd_start/tollwick.ini",
                                "Folder=/opt/Picrova/cd_start", "Folder=/opt/Picrova/images",
                                "Folder=/opt/Picrova/"}));
}

TEST(UninstallList, ReadsBackWhatIsWrittenWithBlanksAndNonAsciiNames)
{
  const QString list = "/tmp/ü v/uninstall-list.txt";
  const QByteArray text = UninstallListText(
      list, UninstallListLines("/home/ann/Mes programmes/Picrova", {"Привет.txt"}, {"images"}));
  EXPECT_EQ(ReadUninstallList(text),
            std::vector<E>({{F, list},
                            {F, "/home/ann/Mes programmes/Picrova/Привет.txt"},
                            {D, "/home/ann/Mes programmes/Picrova/images"},
                            {D, "/home/ann/Mes programmes/Picrova/"}}));
}

struct TReadRow {
  const char* name;
  QByteArray text;
  std::vector<E> expected;
};
PICROVA_PRINT_ROW_BY_NAME(TReadRow)

class UninstallListRead : public ::testing::TestWithParam<TReadRow> {};

TEST_P(UninstallListRead, KeepsOnlySoundEntries)
{
  EXPECT_EQ(ReadUninstallList(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UninstallListRead,
    ::testing::Values(
        TReadRow{"lf_endings", "File=/a\nFolder=/b/\n", {{F, "/a"}, {D, "/b/"}}},
        TReadRow{"no_final_line_end", "File=/a\r\nFolder=/b", {{F, "/a"}, {D, "/b"}}},
        TReadRow{"byte_order_mark", "\xEF\xBB\xBF" "File=/a\r\n", {{F, "/a"}}},
        TReadRow{"other_keys_and_blank_lines", "\r\n[x]\r\nfile=/lower\r\nDelete=/c\r\nFile=/a\r\n",
                 {{F, "/a"}}},
        TReadRow{"relative_and_empty_paths", "File=a/b\r\nFile=\r\nFolder=..\r\nFile=/ok\r\n",
                 {{F, "/ok"}}},
        TReadRow{"broken_utf8", "File=/bad\xC3(\r\nFile=/good\r\n", {{F, "/good"}}},
        TReadRow{"nul_in_a_path", QByteArray("File=/a\0b\r\nFile=/c\r\n", 20), {{F, "/c"}}},
        TReadRow{"windows_names", "File=C:\\PICROVA.EXE\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UninstallList, AFileOverTheLimitIsRefused)
{
  const QByteArray big(kMaxUninstallListBytes + 1, 'x');
  EXPECT_THROW(ReadUninstallList(big), EUninstallListError);
}

TEST(UninstallSteps, FilesThenFoldersThenTheListTheHelperAndItsFolder)
{
  const std::vector<E> entries{{F, "/t/u/list.txt"}, {F, "/p/a"},       {D, "/p/sub"},
                               {F, "/p/sub/b"},      {F, "/t/u/helper"}, {D, "/t/u"},
                               {D, "/p/"}};
  EXPECT_EQ(UninstallSteps(entries, "/t/u/list.txt", "/t/u/helper"),
            std::vector<E>({{F, "/p/a"},
                            {F, "/p/sub/b"},
                            {D, "/p/sub"},
                            {D, "/p/"},
                            {F, "/t/u/list.txt"},
                            {F, "/t/u/helper"},
                            {D, "/t/u"}}));
}

TEST(UninstallSteps, AHelperOutsideTheListsFolderStaysAndSoDoesAnUnnamedList)
{
  const std::vector<E> entries{{F, "/p/a"}, {D, "/p/"}};
  EXPECT_EQ(UninstallSteps(entries, "/t/u/list.txt", "/usr/lib/picrova-uninstall"), entries);
}

TEST(ProgramUninstallNames, TheHelpPagesComeWithTheirFoldersDeepestFirst)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testenv::WriteFile(dir.filePath("help/index.html"), "i");
  testenv::WriteFile(dir.filePath("help/Use/Sound/page.html"), "p");
  ASSERT_TRUE(QDir().mkpath(dir.filePath("help/empty")));
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  testenv::WriteFile(outside.filePath("user.txt"), "u");
  // A link to a folder elsewhere goes as the link; what it points to is
  // never entered.
  ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("help/elsewhere")));

  QStringList files = ProgramUninstallFiles(dir.path());
  ASSERT_GE(files.size(), 3);
  EXPECT_EQ(files.front(), "picrova");
  EXPECT_TRUE(files.contains("cd_start/tollwick.ini"));
  EXPECT_TRUE(files.contains("help/elsewhere"));
  EXPECT_TRUE(files.contains("help/index.html"));
  EXPECT_TRUE(files.contains("help/Use/Sound/page.html"));
  EXPECT_FALSE(files.contains("help/elsewhere/user.txt"));
  EXPECT_EQ(ProgramUninstallFolders(dir.path()),
            QStringList({"cd_start", "images", "help/Use/Sound", "help/Use", "help/empty", "help"}));
}

TEST(ProgramUninstallNames, WithoutHelpFolderOnlyTheFixedNames)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_EQ(ProgramUninstallFolders(dir.path()), QStringList({"cd_start", "images"}));
  EXPECT_FALSE(ProgramUninstallFiles(dir.path()).join('\n').contains("help"));
}

}  // namespace
