/*
 * Checks folder lookup, desktop entries, icons, opening of files and mail links on a Linux
 * desktop, with fake command-line tools in place of the real ones. A test that opens a file first
 * sets what the tools answer and what the user will reply, then makes the call, then looks at the
 * result, the recorded messages and the arguments the tools were given. ShellExecuteFile is seen
 * through its result code, while ShellOpenFile adds the messages and the offer of a text editor.
 * The sink, the opener and the terminal folders are settings outside the test's own objects, so
 * their order of setting up and undoing matters. Larger groups of cases are tables, one row for
 * each test.
 */
#include "core/files/shell_helpers.h"

#include "core/message_sink.h"
#include "platform/desktop_entries.h"
#include "platform/xdg_paths.h"
#include "tests/core/files/fake_opener.h"
#include "tests/platform/fake_tools.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace {

// An empty folder states that the kind has no place here, and GetSpecialFolder must then give an
// empty string.
struct FolderRow {
  const char* name;
  int kind;
  QString folder;  // {data}, {config}, {desktop}, {documents} stand for the user's folders
};
PICROVA_PRINT_ROW_BY_NAME(FolderRow)

class SpecialFolders : public ::testing::TestWithParam<FolderRow> {};

// The table is built before main runs, so the user's folders are looked up here, in the test body,
// under the environment the test runs in. A row without a placeholder, such as "/usr/bin", is
// compared as it stands.
TEST_P(SpecialFolders, Map)
{
  // A copy, because replace changes the string in place and the parameter is const.
  QString expected = GetParam().folder;
  expected.replace("{data}", xdg::DataHome());
  expected.replace("{config}", xdg::ConfigHome());
  expected.replace("{desktop}", QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  expected.replace("{documents}",
                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_EQ(GetSpecialFolder(GetParam().kind), expected);
}

// Kinds run from 0 to 14; 15 and -1 are the nearest values on either side and must give an empty
// string as well. Kinds 1, 7 and 9 share one folder, so an entry made under one of them is found
// under the others.
const std::vector<FolderRow> kFolders = {
    {"Programs", 0, "/usr/bin"},
    {"UserMenu", 1, "{data}/applications"},
    {"UserData", 2, "{data}"},
    {"Documents", 3, "{documents}"},
    {"Favourites", 4, ""},
    {"Autostart", 5, "{config}/autostart"},
    {"SendTo", 6, ""},
    {"StartMenu", 7, "{data}/applications"},
    {"Desktop", 8, "{desktop}"},
    {"StartMenuAgain", 9, "{data}/applications"},
    {"SystemMenu", 10, "/usr/share/applications"},
    {"SystemData", 11, "/usr/share"},
    {"SystemAutostart", 12, "/etc/xdg/autostart"},
    {"CommonDesktop", 13, ""},
    {"CommonFavourites", 14, ""},
    {"BeyondTheTable", 15, ""},
    {"Negative", -1, ""},
};
// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFolders, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes one entry through its life: created, read back, written again with an icon, deleted. The
// space in the target and the quotes and percent sign in the parameters are there to try the
// quoting of the Exec line.
TEST(ShellLinks, AnExecutableDesktopEntryThatStartsTheTarget)
{
  const QString target = "/opt/My App/picrova";
  CreateShellLink(8, target, "-p \"a b\" 100%", "Photo viewer", "Orvane Picrova");
  const QString path = GetSpecialFolder(8) + "/Orvane Picrova.desktop";
  ASSERT_TRUE(QFileInfo(path).isFile());
  EXPECT_TRUE(QFileInfo(path).isExecutable());
  EXPECT_TRUE(ShellLinkExists(8, "Orvane Picrova"));
  // The same name under another kind is another file, so the entry must not be found there.
  EXPECT_FALSE(ShellLinkExists(1, "Orvane Picrova"));
  const auto entry = desktop::ReadDesktopEntry(testenv::ReadFile(path));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Type, "Application");
  EXPECT_EQ(entry->Name, "Orvane Picrova");
  // The working folder is the target's path without its last part.
  EXPECT_EQ(entry->Path, "/opt/My App");
  // A percent sign opens a field code in an Exec line and a space ends an argument, so the target
  // and "100%" come back as given only if what was written and SplitExec agree on the quoting. The
  // parameter string -p "a b" 100% makes three arguments, with the target in front.
  EXPECT_EQ(desktop::SplitExec(entry->Exec, {}), (QStringList{target, "-p", "a b", "100%"}));
  EXPECT_TRUE(testenv::ReadFile(path).contains("Comment=Photo viewer\n"));
  // Without an icon named the desktop shows its default one.
  EXPECT_TRUE(entry->Icon.isEmpty());
  // The same kind and name again: the entry is written anew at the same path, which the icon read
  // back shows.
  CreateShellLink(8, target, "", "", "Orvane Picrova", "picrova");
  EXPECT_EQ(desktop::ReadDesktopEntry(testenv::ReadFile(path))->Icon, "picrova");
  DeleteShellLink(8, "Orvane Picrova");
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(ShellLinkExists(8, "Orvane Picrova"));
}

// The suffix .desktop is added unless the name has it already in whatever mix of cases. "Backlnk"
// ends in the letters lnk without a dot before them, so nothing is cut off and it becomes
// "Backlnk.desktop".
TEST(ShellLinks, Names)
{
  CreateShellLink(1, "/usr/bin/picrova", "", "", "Picrova.DESKTOP");
  EXPECT_TRUE(QFile::exists(GetSpecialFolder(1) + "/Picrova.DESKTOP"));
  CreateShellLink(1, "/usr/bin/picrova", "", "", "Backlnk");
  EXPECT_TRUE(QFile::exists(GetSpecialFolder(1) + "/Backlnk.desktop"));
  EXPECT_EQ(ShellLinkPath(1, "x.Desktop"), GetSpecialFolder(1) + "/x.Desktop");
  // An empty target makes no file and raises nothing.
  CreateShellLink(1, "", "", "", "Nothing");
  EXPECT_FALSE(QFile::exists(GetSpecialFolder(1) + "/Nothing.desktop"));
  // Kind 4 has no folder, so there is nowhere to put the entry; unlike the empty target, that
  // raises an exception.
  EXPECT_THROW(CreateShellLink(4, "/usr/bin/picrova", "", "", "Picrova"), EShellLinkError);
  // The entries lie in the user's data folder and would outlast the test; the OpenFiles tests put
  // their editor.desktop in this same folder.
  QDir(GetSpecialFolder(1)).removeRecursively();
}

// An icon for a file needs the file to exist, while one for a type is found from the name alone:
// "list.m3u" is not created, and a bare ".m3u" does as well.
TEST(ShellIcons, FileAndTypeIcons)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.path() + "/a.txt", "a");
  EXPECT_TRUE(GetFileIcon(dir.path() + "/missing.txt", true, false).isNull());
  EXPECT_FALSE(GetFileIcon(dir.path() + "/a.txt", true, false).isNull());
  EXPECT_FALSE(GetFileIcon(dir.path(), false, true).isNull());
  const QIcon small = GetFileTypeIcon("list.m3u", 1);
  ASSERT_FALSE(small.isNull());
  const QIcon large = GetFileTypeIcon(".m3u", 0);
  ASSERT_FALSE(large.isNull());
  // The second argument picks the size: 1 the small icon, 0 the large one.
  EXPECT_LT(small.availableSizes().value(0).width(), large.availableSizes().value(0).width());
}

// Opening files, with stand-ins for the desktop's tools.
class OpenFiles : public ::testing::Test {
 protected:
  // The tools are added without answers. Until a test gives one, xdg-mime names no program for a
  // type, and the tests of a missing program build on that.
  OpenFiles() : sink(&messages)
  {
    tools.Add("xdg-mime");
    tools.Add("xdg-open");
    tools.Add("fake-editor");
  }
  // The entry is outside the temporary folder, so it would stay for later tests if it were not
  // removed here. For a test that made none, remove just returns false.
  ~OpenFiles() override { QFile::remove(xdg::DataHome() + "/applications/editor.desktop"); }

  // The default content is plain text. Tests with pictures pass the opening bytes of a JPEG, so
  // that content and extension name the same type.
  QString File(const QString& name, const QByteArray& bytes = "text")
  {
    const QString path = dir.path() + "/" + name;
    testenv::WriteFile(path, bytes);
    return path;
  }
  // The desktop's text editor: an entry naming the fake editor.
  void InstallEditor()
  {
    // Both halves are needed: xdg-mime answers with the name of an entry, and the entry's Exec
    // line names the program to start. The file takes the place of %F, so the editor gets --new
    // and then the path.
    tools.Answer("xdg-mime", "text/plain", "editor.desktop\n");
    testenv::WriteFile(xdg::DataHome() + "/applications/editor.desktop",
                       "[Desktop Entry]\nType=Application\nName=Editor\nExec=fake-editor --new %F\n");
  }
  // In the order shown, so that after an editor question at index 0 the error that follows it is
  // at index 1.
  QStringList Texts() const
  {
    QStringList texts;
    for (const TMessageRequest& request : messages.Messages())
      texts << request.msg;
    return texts;
  }

  QTemporaryDir dir;
  testproc::TFakeTools tools;
  TRecordingMessageSink messages;
  // Declared after messages, because members are built in order and destroyed in reverse: the
  // recorder is ready before the sink points to it and still there when the sink goes.
  TScopedMessageSink sink;
};

// The type having a default program is what counts. No viewer.desktop is created, as the open goes
// to xdg-open, which is left to find the program.
TEST_F(OpenFiles, AFileWithAProgramGoesToTheDesktopsOpener)
{
  tools.Answer("xdg-mime", "image/jpeg", "viewer.desktop\n");
  const QString file = File("a b.jpg", "\xff\xd8\xff\xe0");
  EXPECT_TRUE(ShellOpenFile(nullptr, file, "", true));
  EXPECT_EQ(tools.Calls("xdg-mime"), (QList<QStringList>{{"query", "default", "image/jpeg"}}));
  // The opener may still be starting when the open returns, hence the wait for its call. The path
  // holds a space and must arrive as one argument.
  EXPECT_EQ(tools.WaitForCalls("xdg-open", 1), (QList<QStringList>{{file}}));
  EXPECT_TRUE(messages.Messages().empty());
}

// A picture, a program name and a name without extension are treated differently when they exist;
// missing, they must all give the same message.
TEST_F(OpenFiles, AMissingFileIsNamed)
{
  for (const QString name : {"missing.jpg", "missing.exe", "missing"}) {
    // Keeps each round to its own message, so that index 0 below is this name's.
    messages.Clear();
    EXPECT_FALSE(ShellOpenFile(nullptr, dir.path() + "/" + name, "", true));
    EXPECT_EQ(Texts(), QStringList{"File \"" + dir.path() + "/" + name + "\" not found."});
    EXPECT_EQ(messages.Messages()[0].dlgType, mtError);
  }
  EXPECT_EQ(ShellExecuteFile(nullptr, "open", dir.path() + "/missing.jpg", SW_SHOWNORMAL, "", ""),
            SE_ERR_FNF);
  EXPECT_TRUE(tools.Calls("xdg-open").isEmpty());
}

TEST_F(OpenFiles, NoProgramAndNoOfferIsSilent)
{
  const QString file = File("a.txt");
  EXPECT_EQ(ShellExecuteFile(nullptr, "open", file, SW_SHOWNORMAL, "", ""), SE_ERR_NOASSOC);
  // With the last argument false there is no offer of the editor, and the failure is told by the
  // result alone.
  EXPECT_FALSE(ShellOpenFile(nullptr, file, "", false));
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_TRUE(tools.Calls("xdg-open").isEmpty());
}

TEST_F(OpenFiles, NoProgramOffersTheTextEditor)
{
  InstallEditor();
  const QString file = File("notes.log", "abc\n");
  // Queued before the call, because the question is asked and answered inside it.
  messages.QueueAnswer(mrNo);
  EXPECT_FALSE(ShellOpenFile(nullptr, file, "", true));
  ASSERT_EQ(messages.Messages().size(), 1u);
  const TMessageRequest& question = messages.Messages()[0];
  // Compared letter for letter. The same text stands in kEditorQuestion and in the rows of
  // OpenerWait, so a change of wording has to be made in all three.
  EXPECT_EQ(question.msg,
            "The system seems not to configured to open this file properly.\n"
            "The system reported error: Generic failure\n\n"
            "Do you want to open this file with the desktop's text editor?");
  EXPECT_EQ(question.dlgType, mtConfirmation);
  EXPECT_EQ(question.buttons, mbYes | mbNo);
  EXPECT_EQ(question.mode, TMessageDlgMode::Platform);
  EXPECT_TRUE(tools.Calls("fake-editor").isEmpty());

  messages.Clear();
  messages.QueueAnswer(mrYes);
  EXPECT_TRUE(ShellOpenFile(nullptr, file, "", true));
  // One call in all, which shows that the round answered with No started nothing, not even late.
  EXPECT_EQ(tools.WaitForCalls("fake-editor", 1), (QList<QStringList>{{"--new", file}}));
  EXPECT_EQ(messages.Messages().size(), 1u);
}

// No editor is installed here, so answering Yes leads from the question at index 0 to the error at
// index 1. If that second message were absent, value(1) would give an empty string and the
// comparison would fail without a crash.
TEST_F(OpenFiles, NoTextEditorEndsInTheErrorMessage)
{
  const QString file = File("notes.log");
  messages.QueueAnswer(mrYes);
  EXPECT_FALSE(ShellOpenFile(nullptr, file, "", true));
  EXPECT_EQ(Texts().value(1),
            "ShellExecute Error: No application is set up to open this kind of file.");
}

// The offer is for a file with an extension, opened without parameters. Each call here breaks one
// of the two conditions and so goes straight to the error, though the last argument allows the
// offer; exactly two texts means no question was asked.
TEST_F(OpenFiles, WithParametersOrWithoutExtensionThereIsNoOffer)
{
  EXPECT_FALSE(ShellOpenFile(nullptr, File("a.txt"), "-x", true));
  EXPECT_FALSE(ShellOpenFile(nullptr, File("README"), "", true));
  EXPECT_EQ(Texts(),
            QStringList(2, "ShellExecute Error: No application is set up to open this kind of file."));
}

TEST_F(OpenFiles, AProgramStartsWithItsParameters)
{
  const QString out = dir.path() + "/args.txt";
  // The script writes its working folder and then each argument on a line of its own. It writes to
  // a .part file and renames that, so the test can't read half a record.
  const QString program =
      File("run me", "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > '" + QFile::encodeName(out) +
                         ".part' && mv '" + QFile::encodeName(out) + ".part' '" +
                         QFile::encodeName(out) + "'\n");
  // The execute permission is needed for the script to count as a program.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(ShellOpenFile(nullptr, program, "-a \"b c\" d", false));
  // The record appears whole, by a rename, once the program has written it.
  for (int i = 0; i < 3000 && !QFile::exists(out); ++i)
    QThread::msleep(10);
  // The loop above gives up after 3000 rounds of 10 ms, 30 seconds, and a record that never came
  // fails here. The working folder is the program's own, the quoted "b c" stays one argument, and
  // the line break at the end gives the empty last item.
  EXPECT_EQ(QString::fromUtf8(testenv::ReadFile(out)).split('\n'),
            (QStringList{dir.path(), "-a", "b c", "d", ""}));
  EXPECT_TRUE(tools.Calls("xdg-open").isEmpty());

  // A picture marked executable, as on a card's file system, is no program.
  tools.Answer("xdg-mime", "image/jpeg", "viewer.desktop\n");
  const QString picture = File("b.jpg", "\xff\xd8\xff\xe0");
  QFile::setPermissions(picture, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(ShellExecuteFile(nullptr, "open", picture, SW_SHOWNORMAL, "", ""), SE_OK);
  EXPECT_EQ(tools.WaitForCalls("xdg-open", 1), (QList<QStringList>{{picture}}));
  // The program set for the type serves the "open" verb; "print" finds none, for the same file
  // that has just been opened.
  EXPECT_EQ(ShellExecuteFile(nullptr, "print", picture, SW_SHOWNORMAL, "", ""), SE_ERR_NOASSOC);
}

// How the desktop's opener ends decides the open: its exit read, a wait
// that ends at the product's bound for one that holds on.
struct OpenerRow {
  const char* name;
  QByteArray end;  // the opener's last commands
  bool holds;      // it holds on first, as a program run in the foreground
  const char* file;
  const char* parameters;
  bool offerEditor;
  // Both results are listed because one ending is told in two ways: as a code by ShellExecuteFile,
  // and as true or false, perhaps with a message, by ShellOpenFile.
  int code;           // ShellExecuteFile's result
  bool opened;        // ShellOpenFile's
  QStringList texts;  // the messages; "<file>" stands for the file
};
PICROVA_PRINT_ROW_BY_NAME(OpenerRow)

class OpenerEnds : public ::testing::TestWithParam<OpenerRow> {};

// Stands before kOpenerEnds, which copies it: objects of one source file are set up in the order
// they are written, so the table would otherwise copy a string not yet built. The same holds for
// kEditorQuestion.
const QString kNoProgram = "ShellExecute Error: No application is set up to open this kind of file.";

// Runs the same ending twice, once through each function. The messages listed in a row come from
// the second call, since ShellExecuteFile shows none.
TEST_P(OpenerEnds, DecideTheOpenAndItsMessages)
{
  const OpenerRow& row = GetParam();
  QTemporaryDir dir;
  const QString file = dir.path() + "/" + row.file;
  testenv::WriteFile(file, "\xff\xd8\xff\xe0");
  TRecordingMessageSink messages;
  const TScopedMessageSink sink(&messages);
  // Queued for every row, though just one asks the question. No keeps that row from going on to
  // look for an editor.
  messages.QueueAnswer(mrNo);
  const testopen::TFakeOpener opener(row.end, row.holds);

  EXPECT_EQ(ShellExecuteFile(nullptr, "open", file, SW_SHOWNORMAL, "", row.parameters), row.code);
  // Needed after each open, since in a row that holds on the opener is still running when the open
  // returns.
  opener.Release();
  EXPECT_EQ(ShellOpenFile(nullptr, file, row.parameters, row.offerEditor), row.opened);
  opener.Release();
  testopen::ExpectMessages(messages, row.texts, file);
  // Handed the file alone, whatever the parameters (they are a program's).
  EXPECT_EQ(opener.Calls(), QList<QStringList>(2, {file}));
}

const QString kEditorQuestion =
    "The system seems not to configured to open this file properly.\n"
    "The system reported error: Generic failure\n\n"
    "Do you want to open this file with the desktop's text editor?";

// Exit 2 is read as a missing file, though the file is there; 1, 3, 4 and an end by a signal all
// become SE_ERR_NOASSOC. The row that holds on would end with 4, but at the bound it is still
// running and counts as opened. The last argument false gives silence; when it is true,
// parameters, a missing extension or .exe turn the question into the plain error.
const std::vector<OpenerRow> kOpenerEnds = {
    {"Exit0Opened", "exit 0", false, "a.jpg", "", true, SE_OK, true, {}},
    {"StillRunningAtTheBoundOpened", "exit 4", true, "a.jpg", "", true, SE_OK, true, {}},
    {"Exit2IsAMissingFile", "exit 2", false, "a.jpg", "", true, SE_ERR_FNF, false,
     {"File \"<file>\" not found."}},
    {"Exit4WithoutOfferIsSilent", "exit 4", false, "a.jpg", "", false, SE_ERR_NOASSOC, false, {}},
    {"Exit4OffersTheEditor", "exit 4", false, "a.jpg", "", true, SE_ERR_NOASSOC, false,
     {kEditorQuestion}},
    {"Exit3WithParametersIsAnError", "exit 3", false, "a.jpg", "-x", true, SE_ERR_NOASSOC, false,
     {kNoProgram}},
    {"Exit1WithoutExtensionIsAnError", "exit 1", false, "README", "", true, SE_ERR_NOASSOC, false,
     {kNoProgram}},
    {"ExeFailureIsAnError", "exit 4", false, "picrova.exe", "", true, SE_ERR_NOASSOC, false,
     {kNoProgram}},
    {"CrashIsAFailure", "kill -SEGV $$", false, "a.jpg", "", false, SE_ERR_NOASSOC, false, {}},
};
INSTANTIATE_TEST_SUITE_P(Ends, OpenerEnds, ::testing::ValuesIn(kOpenerEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Opener, TheWaitServesTheEventLoopAndReadsALaterEnd)
{
  QTemporaryDir dir;
  const QString file = dir.path() + "/a.jpg";
  testenv::WriteFile(file, "\xff\xd8\xff\xe0");
  TRecordingMessageSink messages;
  const TScopedMessageSink sink(&messages);
  const testopen::TFakeOpener opener("exit 4", true);
  // Let go from a queued call, which runs only while the wait serves the
  // event loop; waited for until it ends.
  opener.WaitFor(testopen::kEndsOnItsOwnMs);
  bool served = false;
  // The zero timer doesn't run its function here; it waits in this thread's event queue. The
  // function uses local variables by reference, so it has to run before the test ends, which the
  // check of served confirms.
  QTimer::singleShot(0, [&] {
    served = true;
    opener.LetGo();
  });
  // The opener held on at first and failed once let go, and the failure is still reported, since
  // the wait was long enough to see the end. At the bound the same opener would have counted as
  // opened.
  EXPECT_EQ(ShellExecuteFile(nullptr, "open", file, SW_SHOWNORMAL, "", ""), SE_ERR_NOASSOC);
  EXPECT_TRUE(served);
  EXPECT_TRUE(messages.Messages().empty());
}

// Only a caller that tells a failure waits for the opener (and holds the
// user's input meanwhile); any other call counts the file as opened once the
// opener has started. The opener holds on and then fails; it is let go from
// a queued call, which runs only while a wait serves the event loop.
struct WaitRow {
  const char* name;
  TOpenerWait wait;
  bool served;  // the open served the event loop: it waited
  bool opened;
  QStringList texts;  // "<file>" stands for the file
};
PICROVA_PRINT_ROW_BY_NAME(WaitRow)

class OpenerWait : public ::testing::TestWithParam<WaitRow> {};

// Both rows use the same opener and differ in the wait alone. Waiting runs the queued call, the
// opener ends with 4, and the question answered with No gives false. Not waiting returns true
// before the queued call can run, so served stays false.
TEST_P(OpenerWait, OnlyACallerThatTellsTheFailureWaits)
{
  const WaitRow& row = GetParam();
  QTemporaryDir dir;
  const QString file = dir.path() + "/a.jpg";
  testenv::WriteFile(file, "\xff\xd8\xff\xe0");
  TRecordingMessageSink messages;
  const TScopedMessageSink sink(&messages);
  messages.QueueAnswer(mrNo);
  const testopen::TFakeOpener opener("exit 4", true);
  bool served = false;
  // Has to be set up before the open, because the waiting open returns only after the opener has
  // ended or the bound is reached.
  opener.LetGoFromTheWait(served);
  EXPECT_EQ(ShellOpenFile(nullptr, file, "", true, row.wait), row.opened);
  // Read right after the open, before something else can serve the event loop and run the queued
  // call.
  EXPECT_EQ(served, row.served);
  // Without a wait the open can return before the opener has noted its call, so the call is waited
  // for here.
  EXPECT_EQ(opener.CallsOnceMade(1), QList<QStringList>{{file}});
  testopen::ExpectMessages(messages, row.texts, file);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, OpenerWait,
    ::testing::Values(
        WaitRow{"WaitedForItsEndTheFailureIsTold", TOpenerWait::ForItsEnd, true, false,
                {"The system seems not to configured to open this file properly.\n"
                 "The system reported error: Generic failure\n\n"
                 "Do you want to open this file with the desktop's text editor?"}},
        WaitRow{"NotWaitedForOpenedAtOnce", TOpenerWait::None, false, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text editor whose entry asks for a terminal, as vim's does: started in
// the terminal emulator found first (the system's default terminal before
// the desktop's terminal launcher), each given the editor as it takes it;
// without a terminal, or without the editor, it could not be started and
// nothing is run.
struct TTerminalRow {
  const char* name;
  QStringList terminals;  // fakes in the folder the terminals are looked for in
  const char* editor;     // the program the entry's Exec names
  // An empty string and not a null pointer, since the test reads its first character to tell
  // success from failure.
  const char* started;    // the terminal that starts it; none: a failure
  QStringList before;     // what that terminal is given before the editor
  // Has a default so that rows that succeed can leave it out.
  const char* told = "";  // the failure's message
};
PICROVA_PRINT_ROW_BY_NAME(TTerminalRow)

class TerminalEditor : public OpenFiles, public ::testing::WithParamInterface<TTerminalRow> {};

// The fixture is a Test already, so the row comes in through WithParamInterface; TestWithParam
// would add a second Test base.
TEST_P(TerminalEditor, StartsInTheTerminalOrIsTold)
{
  const TTerminalRow& row = GetParam();
  // A folder of its own, apart from the other tools, so that the terminals to be found are exactly
  // those of the row.
  testproc::TFakeTools terminals;
  for (const QString& terminal : row.terminals)
    terminals.Add(terminal);
  SetTerminalFolders({terminals.Folder()});
  tools.Answer("xdg-mime", "text/plain", "editor.desktop\n");
  // Written here and not by InstallEditor, because this entry needs Terminal=true and the row's
  // own program.
  testenv::WriteFile(xdg::DataHome() + "/applications/editor.desktop",
                     "[Desktop Entry]\nType=Application\nName=Editor\nTerminal=true\nExec=" +
                         QByteArray(row.editor) + " --new %F\n");
  const QString file = File("notes.log", "abc\n");
  messages.QueueAnswer(mrYes);
  const bool opened = ShellOpenFile(nullptr, file, "", true);
  // Put back right after the open, before the checks, because the setting is not tied to this
  // test's objects and would carry over to the next.
  SetTerminalFolders({});
  if (*row.started) {
    EXPECT_TRUE(opened);
    // The editor is passed by its full path. For x-terminal-emulator the arguments are -e, the
    // path of fake-editor, --new and the file; xdg-terminal-exec gets the same without -e.
    EXPECT_EQ(terminals.WaitForCalls(row.started, 1),
              (QList<QStringList>{row.before +
                                  QStringList{tools.Folder() + "/fake-editor", "--new", file}}));
    EXPECT_EQ(messages.Messages().size(), 1u);
  } else {
    EXPECT_FALSE(opened);
    EXPECT_EQ(Texts().value(1), QString::fromUtf8(row.told));
  }
  // In the failing rows started is empty, so every terminal of the row is checked to have stayed
  // unused.
  for (const QString& terminal : row.terminals) {
    if (terminal != row.started) {
      EXPECT_TRUE(terminals.Calls(terminal).isEmpty()) << terminal.toStdString();
    }
  }
  // The fake terminal records its arguments and doesn't run them, so a call noted here would mean
  // the editor was started outside the terminal.
  EXPECT_TRUE(tools.Calls("fake-editor").isEmpty());
}

// The row with both terminals lists the launcher first, to show that the order of preference
// doesn't come from the order they were added in. In the last row a terminal is there, but the
// missing editor is noticed before it is started.
const TTerminalRow kTerminalRows[] = {
    {"SystemDefaultTerminal", {"x-terminal-emulator"}, "fake-editor", "x-terminal-emulator", {"-e"}},
    {"DesktopTerminalLauncher", {"xdg-terminal-exec"}, "fake-editor", "xdg-terminal-exec", {}},
    {"BothTheSystemDefaultFirst", {"xdg-terminal-exec", "x-terminal-emulator"}, "fake-editor",
     "x-terminal-emulator", {"-e"}},
    {"NoTerminalCannotStart", {}, "fake-editor", "", {},
     "ShellExecute Error: The text editor runs in a terminal, and no terminal emulator is "
     "installed (x-terminal-emulator or xdg-terminal-exec)."},
    {"NoEditorStartsNoTerminal", {"x-terminal-emulator"}, "no-such-editor", "", {},
     "ShellExecute Error: The program could not be started."},
};
INSTANTIATE_TEST_SUITE_P(Terminals, TerminalEditor, ::testing::ValuesIn(kTerminalRows),
                         [](const auto& info) { return std::string(info.param.name); });

// What is known before the opener runs is told without a wait as well.
TEST_F(OpenFiles, WithoutTheWaitAMissingFileOrTypeIsStillTold)
{
  const QString missing = dir.path() + "/missing.jpg";
  EXPECT_FALSE(ShellOpenFile(nullptr, missing, "", false, TOpenerWait::None));
  EXPECT_EQ(Texts(), QStringList{"File \"" + missing + "\" not found."});
  messages.Clear();
  // A missing file is told even with the offer turned off, whereas a type without a program then
  // fails silently.
  EXPECT_FALSE(ShellOpenFile(nullptr, File("a.txt"), "", false, TOpenerWait::None));
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_TRUE(tools.Calls("xdg-open").isEmpty());
}

// A caller that tells of the failure itself gets its text instead of a
// message; the question is still asked.
TEST_F(OpenFiles, AFailureHandedBackIsNotShown)
{
  const QString missing = dir.path() + "/missing.jpg";
  QString failure;
  EXPECT_FALSE(ShellOpenFile(nullptr, missing, "", false, TOpenerWait::None, &failure));
  EXPECT_EQ(failure, "File \"" + missing + "\" not found.");
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(Opener, OneThatCannotStartIsAFailure)
{
  QTemporaryDir dir;
  const QString file = dir.path() + "/a.jpg";
  testenv::WriteFile(file, "\xff\xd8\xff\xe0");
  // This opener would succeed, so SE_OK below would mean that the replaced setting was still in
  // use.
  const testopen::TFakeOpener opener("exit 0");
  SetShellOpener({{dir.path() + "/no such opener"}});
  EXPECT_EQ(ShellExecuteFile(nullptr, "open", file, SW_SHOWNORMAL, "", ""), SE_ERR_NOASSOC);
  // The same result when the path is left out altogether.
  SetShellOpener({{}});
  EXPECT_EQ(ShellExecuteFile(nullptr, "open", file, SW_SHOWNORMAL, "", ""), SE_ERR_NOASSOC);
  EXPECT_TRUE(opener.Calls().isEmpty());
}

struct MailRow {
  const char* name;
  QString address, subject, body;
  QString url;
};
PICROVA_PRINT_ROW_BY_NAME(MailRow)

class MailTo : public ::testing::TestWithParam<MailRow> {};

// The address is compared within the whole link, so the order of the fields counts too, and both
// fields are present even when empty.
TEST_P(MailTo, Encodes)
{
  const MailRow& row = GetParam();
  EXPECT_EQ(MailToUrl(row.address, row.subject, row.body), row.url);
}

// A line break of two characters becomes one %0A, while a lone \r stays as %0D: "1\n2\r3\r\n"
// gives 1%0A2%0D3%0A. In a subject & and = turn into %26 and %3D, so its text can't begin another
// field. In the address the @ stays and the rest is encoded, + as %2B. Other characters go byte by
// byte from UTF-8, the euro sign as three.
const std::vector<MailRow> kMails = {
    {"BodyOfThePart", "support@orvane.example", "Hi", "a&b\r\n100%",
     "mailto:support@orvane.example?subject=Hi&body=a%26b%0A100%25"},
    {"ReservedCharactersCannotAddFields", "a@b.example", "x#y?z=1&cc=e@v.example", "",
     "mailto:a@b.example?subject=x%23y%3Fz%3D1%26cc%3De%40v.example&body="},
    {"Utf8", "a@b.example", "Grüße €", "", "mailto:a@b.example?subject=Gr%C3%BC%C3%9Fe%20%E2%82%AC&body="},
    {"LineBreaks", "a@b.example", "", "1\n2\r3\r\n", "mailto:a@b.example?subject=&body=1%0A2%0D3%0A"},
    {"AddressKeepsOnlyItsAt", "a+b?c@b.example", "", "", "mailto:a%2Bb%3Fc@b.example?subject=&body="},
    {"Unreserved", "a@b.example", "A-z_0.9~", "", "mailto:a@b.example?subject=A-z_0.9~&body="},
};
INSTANTIATE_TEST_SUITE_P(Urls, MailTo, ::testing::ValuesIn(kMails),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SendMail, HandsTheUrlToXdgEmailAsOneArgument)
{
  testproc::TFakeTools tools;
  tools.Add("xdg-email");
  EXPECT_TRUE(SendMailTo("support@orvane.example", "Picrova 5.72", "a&b\r\n100%"));
  // The & in the link must not split it, so one call with a single argument is expected. MailToUrl
  // can serve for the expected value because its output is checked by the table above.
  EXPECT_EQ(tools.WaitForCalls("xdg-email", 1),
            (QList<QStringList>{{MailToUrl("support@orvane.example", "Picrova 5.72", "a&b\r\n100%")}}));
}

}  // namespace
