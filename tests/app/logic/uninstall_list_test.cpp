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
// Short forms for the tables below, where {F, path} is a file entry and {D, path} a folder entry.
constexpr auto F = TUninstallKind::File;
constexpr auto D = TUninstallKind::Folder;

TEST(UninstallList, WithNothingGivenItHoldsTheListAndTheProgramFolder)
{
  // The list's own path becomes the first File line, so the list itself is among the things to
  // remove. Its blank needs no quoting, since a path runs to the end of its line.
  const QByteArray text =
      UninstallListText("/tmp/p u/uninstall-list.txt", UninstallListLines("/opt/Picrova", {}, {}));
  EXPECT_EQ(text, "File=/tmp/p u/uninstall-list.txt\r\nFolder=/opt/Picrova/\r\n");
}

TEST(UninstallList, NamesFollowTheProgramFolderAndOnlyItsLineEndsInASlash)
{
  // The program folder comes with a slash here and without one in the test above, and its line
  // ends in exactly one either way. The slash of "images/" is dropped.
  const QStringList lines = UninstallListLines(
      "/opt/Picrova/", {"picrova", "cd_start/tollwick.ini"}, {"cd_start", "images/"});
  // Files come before folders and the program folder comes last, after everything that lies in it.
  EXPECT_EQ(lines, QStringList({"File=/opt/Picrova/picrova", "File=/opt/Picrova/cd_start/tollwick.ini",
                                "Folder=/opt/Picrova/cd_start", "Folder=/opt/Picrova/images",
                                "Folder=/opt/Picrova/"}));
}

TEST(UninstallList, ReadsBackWhatIsWrittenWithBlanksAndNonAsciiNames)
{
  const QString list = "/tmp/ü v/uninstall-list.txt";
  const QByteArray text = UninstallListText(
      list, UninstallListLines("/home/ann/Mes programmes/Picrova", {"Привет.txt"}, {"images"}));
  // Reading keeps the order of the lines and the closing slash of the program folder, so writing
  // and reading lose nothing.
  EXPECT_EQ(ReadUninstallList(text),
            std::vector<E>({{F, list},
                            {F, "/home/ann/Mes programmes/Picrova/Привет.txt"},
                            {D, "/home/ann/Mes programmes/Picrova/images"},
                            {D, "/home/ann/Mes programmes/Picrova/"}}));
}

// The expected entries are the ones that survive reading, in the order of the text; an empty
// vector means that no line was usable.
struct TReadRow {
  const char* name;
  QByteArray text;
  std::vector<E> expected;
};
PICROVA_PRINT_ROW_BY_NAME(TReadRow)

class UninstallListRead : public ::testing::TestWithParam<TReadRow> {};

// An unusable line is dropped by itself and the lines after it are still read.
TEST_P(UninstallListRead, KeepsOnlySoundEntries)
{
  EXPECT_EQ(ReadUninstallList(GetParam().text), GetParam().expected);
}

// Keys must match in case, so "file=" is ignored, and paths must begin with a slash, which rules
// out "a/b", ".." and drive letters. In the UTF-8 row, 0xC3 needs a continuation byte and "(" is
// none. The byte order mark is a literal of its own, as the F of "File" would otherwise be read as
// another hex digit. The row with a NUL gives its length, 20, because a plain literal would end at
// the NUL.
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
  // One byte over the limit is enough. The whole text is then refused with an exception, where a
  // bad line would only be skipped.
  const QByteArray big(kMaxUninstallListBytes + 1, 'x');
  EXPECT_THROW(ReadUninstallList(big), EUninstallListError);
}

TEST(UninstallSteps, FilesThenFoldersThenTheListTheHelperAndItsFolder)
{
  // The entries are mixed on purpose: /p/sub stands before the file in it, and the list and the
  // helper stand among the program's files. A folder can be removed only when empty, so files must
  // move ahead of folders. The list, the helper and their shared folder /t/u move to the very end,
  // while the others keep their order within files and within folders.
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
  // The entries do not name the list, and the helper lies outside /t/u. No step is added for
  // either, so the result equals the input.
  const std::vector<E> entries{{F, "/p/a"}, {D, "/p/"}};
  EXPECT_EQ(UninstallSteps(entries, "/t/u/list.txt", "/usr/lib/picrova-uninstall"), entries);
}

// Only the pages of the program's help topics go, found as they were
// installed (in either case of their letters), with the folders on their
// way, deepest first; a user's own files below "help" are no page of the
// program and stay, and so does what a link there points to.
TEST(ProgramUninstallNames, OnlyTheProgramsHelpPagesComeWithTheirFoldersDeepestFirst)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testenv::WriteFile(dir.filePath("help/picrova/MainOverview.html"), "o");
  testenv::WriteFile(dir.filePath("help/picrova/wizards/wiz_Rotate.html"), "r");
  testenv::WriteFile(dir.filePath("help/picrova/print/printsetup.html"), "p");
  testenv::WriteFile(dir.filePath("help/my_notes.txt"), "the user's");
  // This file shares a folder with a real help page, so neither its place nor its ending can mark
  // it as the program's.
  testenv::WriteFile(dir.filePath("help/picrova/wizards/mine.html"), "the user's");
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  testenv::WriteFile(outside.filePath("user.txt"), "u");
  // A search that followed this link would come upon user.txt, outside the program folder.
  ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("help/elsewhere")));

  const QStringList files = ProgramUninstallFiles(dir.path());
  EXPECT_EQ(files.front(), "picrova");
  EXPECT_TRUE(files.contains("cd_start/tollwick.ini"));
  QStringList help;
  for (const QString& file : files)
    if (file.startsWith("help/"))
      help << file;
  // Sorted because the order in which pages are found does not matter here.
  help.sort();
  EXPECT_EQ(help, QStringList({"help/picrova/MainOverview.html",
                               "help/picrova/print/printsetup.html",
                               "help/picrova/wizards/wiz_Rotate.html"}));
  // The order is compared as it comes: both subfolders must precede help/picrova, and that must
  // precede help, or a parent would still be full when its turn came.
  EXPECT_EQ(ProgramUninstallFolders(dir.path()),
            QStringList({"cd_start", "images", "help/picrova/print", "help/picrova/wizards",
                         "help/picrova", "help"}));
}

TEST(ProgramUninstallNames, WithoutHelpFolderOnlyTheFixedNames)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The folder is empty, yet both fixed names are returned: they are listed without regard to what
  // exists.
  EXPECT_EQ(ProgramUninstallFolders(dir.path()), QStringList({"cd_start", "images"}));
  EXPECT_FALSE(ProgramUninstallFiles(dir.path()).join('\n').contains("help"));
}

}  // namespace
