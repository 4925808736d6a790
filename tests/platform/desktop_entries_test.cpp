/*
 * Checks how desktop key files are read, changed and written back, and how the entries in them
 * become command lines. TKeyFile is tested first, on text as other programs leave it: lookups,
 * edits that leave foreign lines alone, then escapes and lists. SplitExec and QuoteExecArgument
 * build on that, and one test sends arguments through quoting, file and splitting and expects them
 * back unchanged. The last test looks entries up by id in real folders under the user's data
 * folder.
 */
#include "platform/desktop_entries.h"

#include "platform/xdg_paths.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>

#include <optional>
#include <vector>

namespace {

using desktop::TKeyFile;

const QByteArray kDefaults = desktop::kDefaultApplications;
const QByteArray kAdded = desktop::kAddedAssociations;

// A list as other programs leave it: comments, a CR LF line, blanks around
// "=", a key twice, a group twice.
const QByteArray kForeignList =
    "# written by hand\n"
    "[Default Applications]\n"
    "text/plain = gedit.desktop\r\n"
    "image/png=viewer.desktop;\n"
    "image/png=stale.desktop\n"
    "\n"
    "[Added Associations]\n"
    "image/png=viewer.desktop;gimp.desktop;\n"
    "\n"
    "[Default Applications]\n"
    "video/mp4=player.desktop\n";

TEST(KeyFile, ReadsBackByteForByte)
{
  // Parsing must lose nothing, even from what is not a proper key file: no final line end, CR LF,
  // bytes that are not UTF-8, a lone = or [.
  for (const QByteArray& bytes :
       {kForeignList, QByteArray(), QByteArray("\n"), QByteArray("no end"), QByteArray("[a]\r\nk=v"),
        QByteArray("\xff\xfe garbage\n=\n[\n")}) {
    EXPECT_EQ(TKeyFile::Parse(bytes).Serialize(), bytes);
  }
}

TEST(KeyFile, ValuesAsTheDesktopReadsThem)
{
  const TKeyFile file = TKeyFile::Parse(kForeignList);
  EXPECT_EQ(file.RawValue(kDefaults, "text/plain"), QByteArray("gedit.desktop"));
  // The first image/png line wins over the later stale.desktop; the closing semicolon stays, since
  // a raw value is not taken apart.
  EXPECT_EQ(file.RawValue(kDefaults, "image/png"), QByteArray("viewer.desktop;"));
  // Found in the second block of the same group: a lookup treats repeated blocks as one.
  EXPECT_EQ(file.RawValue(kDefaults, "video/mp4"), QByteArray("player.desktop"));
  EXPECT_EQ(file.RawValue(kAdded, "image/png"), QByteArray("viewer.desktop;gimp.desktop;"));
  EXPECT_FALSE(file.RawValue(kDefaults, "image/jpeg"));
  EXPECT_FALSE(file.RawValue("Removed Associations", "image/png"));
  EXPECT_EQ(file.Keys(kDefaults), (QList<QByteArray>{"text/plain", "image/png", "video/mp4"}));
}

TEST(KeyFile, SettingOneKeyKeepsEveryOtherLine)
{
  TKeyFile file = TKeyFile::Parse(kForeignList);
  // Rewrites the first image/png line and takes out the second, so that one value remains.
  file.SetRawValue(kDefaults, "image/png", "orvane.image.desktop");
  // A new key goes after the last key of the group's first block, ahead of the blank line, not
  // into the later block.
  file.SetRawValue(kDefaults, "image/jpeg", "orvane.image.desktop");
  file.SetRawValue(kAdded, "inode/directory", "orvane.folder.desktop;");
  EXPECT_EQ(file.Serialize(),
            "# written by hand\n"
            "[Default Applications]\n"
            "text/plain = gedit.desktop\r\n"
            "image/png=orvane.image.desktop\n"
            "image/jpeg=orvane.image.desktop\n"
            "\n"
            "[Added Associations]\n"
            "image/png=viewer.desktop;gimp.desktop;\n"
            "inode/directory=orvane.folder.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "video/mp4=player.desktop\n");

  EXPECT_TRUE(file.RemoveKey(kDefaults, "image/jpeg"));
  EXPECT_FALSE(file.RemoveKey(kDefaults, "image/jpeg"));
  EXPECT_TRUE(file.RemoveKey(kDefaults, "video/mp4"));  // in the group's second block
  EXPECT_FALSE(file.Serialize().contains("video/mp4"));
}

TEST(KeyFile, AMissingGroupIsAddedAtTheEnd)
{
  // This text has no final line end; adding a group completes the line and puts a blank one before
  // the header. An empty file gets no blank line.
  TKeyFile file = TKeyFile::Parse("[Added Associations]\nimage/png=a.desktop;");
  file.SetRawValue(kDefaults, "image/jpeg", "orvane.image.desktop");
  EXPECT_EQ(file.Serialize(),
            "[Added Associations]\nimage/png=a.desktop;\n\n"
            "[Default Applications]\nimage/jpeg=orvane.image.desktop\n");
  TKeyFile empty;
  empty.SetRawValue(kDefaults, "image/jpeg", "x.desktop");
  EXPECT_EQ(empty.Serialize(), "[Default Applications]\nimage/jpeg=x.desktop\n");
}

TEST(KeyFile, TooLargeIsNotRead)
{
  EXPECT_THROW(TKeyFile::Parse(QByteArray(desktop::kMaxKeyFileBytes + 1, '#')),
               desktop::EKeyFileError);
}

TEST(KeyFile, StringsAndLists)
{
  // The leading blank has to become \s, or it would be lost when the blanks around = are trimmed
  // on reading.
  const QString text = " lead\\ing\ttab\nline\r";
  EXPECT_EQ(desktop::UnescapeString(desktop::EscapeString(text)), text);
  EXPECT_EQ(desktop::EscapeString(text), "\\slead\\\\ing\\ttab\\nline\\r");
  TKeyFile file;
  file.SetValue("G", "k", text);
  EXPECT_EQ(file.Value("G", "k"), text);

  // An escaped semicolon belongs to its item, the empty item between two semicolons is dropped,
  // and the last item needs no closing one.
  EXPECT_EQ(desktop::SplitList(u"a;b\\;c;;d"), (QStringList{"a", "b;c", "d"}));
  EXPECT_EQ(desktop::JoinList({"image/png", "a;b"}), "image/png;a\\;b;");
  EXPECT_EQ(desktop::SplitList(desktop::JoinList({"x", "y;z"})), (QStringList{"x", "y;z"}));
  EXPECT_EQ(TKeyFile::Parse("[G]\nk=\xff\n").Value("G", "k"), std::nullopt);
}

// One Exec line and the arguments it must split into; nullopt means that the whole line is
// refused.
struct ExecRow {
  const char* name;
  QString exec;  // as read from the file, escapes resolved
  std::optional<QStringList> arguments;
};
PICROVA_PRINT_ROW_BY_NAME(ExecRow)

class ExecTable : public ::testing::TestWithParam<ExecRow> {};

TEST_P(ExecTable, Splits)
{
  desktop::TDesktopEntry entry;
  entry.Name = "Viewer";
  entry.Icon = "viewer";
  EXPECT_EQ(desktop::SplitExec(GetParam().exec, {"/tmp/a b.txt", "/tmp/c.txt"}, entry),
            GetParam().arguments);
}

// %f takes the first file, %F and %U take both, and %i becomes two arguments. Inside quotes %f
// stays text, but %% still becomes one percent sign. An empty argument survives when quoted, while
// extra blanks make none.
const std::vector<ExecRow> kExecs = {
    {"OneFile", "gedit %f", QStringList{"gedit", "/tmp/a b.txt"}},
    {"AllFiles", "gedit --new %F", QStringList{"gedit", "--new", "/tmp/a b.txt", "/tmp/c.txt"}},
    {"UrlsAsPaths", "viewer %U", QStringList{"viewer", "/tmp/a b.txt", "/tmp/c.txt"}},
    {"InsideAnArgument", "ed --file=%f", QStringList{"ed", "--file=/tmp/a b.txt"}},
    {"QuotedProgram", R"("/opt/My App/bin" %f)", QStringList{"/opt/My App/bin", "/tmp/a b.txt"}},
    {"EscapesInQuotes", R"(sh "a \"b\" \$c \\d \`e")", QStringList{"sh", R"(a "b" $c \d `e)"}},
    {"PercentDoubled", "tool 100%% \"50%%\"", QStringList{"tool", "100%", "50%"}},
    {"IconAndName", "viewer %i %c %k", QStringList{"viewer", "--icon", "viewer", "Viewer"}},
    {"DeprecatedDropped", "viewer %d %N %m %f", QStringList{"viewer", "/tmp/a b.txt"}},
    {"QuotedEmptyKept", R"(tool "" x)", QStringList{"tool", "", "x"}},
    {"ExtraBlanks", "  tool\t  x  ", QStringList{"tool", "x"}},
    {"FieldCodeInQuotesIsText", R"(tool "%f")", QStringList{"tool", "%f"}},
    {"UnclosedQuote", R"(tool "x)", std::nullopt},
    {"FieldCodeAsProgram", "%f", std::nullopt},
    {"Empty", "", std::nullopt},
    {"OnlyBlanks", "   ", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Exec, ExecTable, ::testing::ValuesIn(kExecs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntry, QuotingComesBackThroughTheFile)
{
  const QStringList arguments = {"/opt/My App/picrova", "-p", R"(a"b$c\d`e)", "100%", "", "x;y"};
  QStringList quoted;
  for (const QString& argument : arguments)
    quoted << desktop::QuoteExecArgument(argument);
  TKeyFile file;
  // Two layers of escaping meet here: quoting for the command line, then SetValue's escapes, which
  // double each backslash. ReadDesktopEntry undoes the second and SplitExec the first, so \$ is
  // stored as \\$ and ends as $.
  file.SetValue(desktop::kDesktopEntryGroup, "Exec", quoted.join(u' ') + " %f");
  const auto entry = desktop::ReadDesktopEntry(file.Serialize());
  ASSERT_TRUE(entry);
  EXPECT_EQ(desktop::SplitExec(entry->Exec, {"/tmp/x.jpg"}), arguments + QStringList{"/tmp/x.jpg"});
  EXPECT_EQ(desktop::QuoteExecArgument("plain-1.0"), "plain-1.0");
}

TEST(DesktopEntry, ReadsTheEntryGroup)
{
  // The action group comes first with its own Exec, so taking the first Exec in the file would
  // give "other"; Name[de] is a separate key and leaves Name alone.
  const auto entry = desktop::ReadDesktopEntry(
      "[Desktop Action new]\nExec=other\n"
      "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Editor\n"
      "Exec=gedit %U\nMimeType=text/plain;text/x-c;\nTerminal=true\nNoDisplay=false\n");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Type, "Application");
  EXPECT_EQ(entry->Name, "Text Editor");
  EXPECT_EQ(entry->Exec, "gedit %U");
  EXPECT_EQ(entry->MimeType, (QStringList{"text/plain", "text/x-c"}));
  EXPECT_TRUE(entry->Terminal);
  EXPECT_FALSE(entry->NoDisplay);
  EXPECT_FALSE(desktop::ReadDesktopEntry("[Desktop Action new]\nExec=x\n"));
  // Too large a file gives no entry here, where TKeyFile::Parse throws.
  EXPECT_FALSE(desktop::ReadDesktopEntry(QByteArray(desktop::kMaxKeyFileBytes + 1, '\n')));
}

TEST(DesktopEntry, FindsEntriesInTheUsersFolderAndSubFolders)
{
  const QString applications = xdg::DataHome() + "/applications";
  testenv::WriteFile(applications + "/picrova-test-viewer.desktop", "[Desktop Entry]\n");
  testenv::WriteFile(applications + "/kde-test/editor.desktop", "[Desktop Entry]\n");
  EXPECT_EQ(desktop::FindDesktopFile("picrova-test-viewer.desktop"),
            applications + "/picrova-test-viewer.desktop");
  // A dash in the id can stand for a folder: this id leads to editor.desktop in kde-test, although
  // the folder's own name has a dash too.
  EXPECT_EQ(desktop::FindDesktopFile("kde-test-editor.desktop"),
            applications + "/kde-test/editor.desktop");
  // An id with a slash, without the .desktop ending or with nothing before it finds nothing;
  // picrova-test-viewer fails although its file exists.
  for (const QString id : {"missing.desktop", "../x.desktop", "a/b.desktop", "picrova-test-viewer",
                           ".desktop", ""})
    EXPECT_TRUE(desktop::FindDesktopFile(id).isEmpty()) << id.toStdString();
  EXPECT_EQ(desktop::ApplicationFolders().front(), applications);
  EXPECT_EQ(desktop::MimeAppsListPath(), xdg::ConfigHome() + "/mimeapps.list");
  // Takes away the whole applications folder, not just the two files, so nothing that must outlast
  // the test can live there.
  QDir(applications).removeRecursively();
}

}  // namespace
