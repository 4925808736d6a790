/*
 * Checks how command-line arguments become a queue of commands, how handlers run that queue, and
 * how a second start hands its path to a running instance. Table rows and single tests feed a
 * local TCommandLine, while the ProgramQueue fixture drives the program-wide queue in a fixed
 * order: free it, register the switches, set up the handlers, then process. A path is queued ahead
 * of the switches, and a macro request goes to the front of what is waiting. The current folder,
 * the argument bytes and the program-wide queue outlive a test body, so the tests that change them
 * put them back.
 */
#include "core/system/command_line.h"

#include "platform/execute_channel.h"
#include "platform/xdg_paths.h"
#include "tests/platform/second_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The main window's switches, in its order of registration.
const std::vector<TCmdSwitch> kSwitches = {
    {0, "?"},  {0, "help"}, {1, "ft"}, {2, "dm:"}, {3, "paste"}, {4, "fs"},  {5, "ss:"},
    {6, "sc:"}, {7, "ui"},  {8, "q"},  {9, "mw"},  {10, "p"},    {11, "r"},  {12, "m3u:"},
};

// A folder with two pictures, a sub-folder and a link.
class Files {
 public:
  // The tree is built from absolute paths, so it does not depend on the current folder.
  // QTemporaryDir deletes it in its destructor, so paths taken from this object name nothing once
  // it is gone.
  Files()
  {
    testenv::WriteFile(Path("a.jpg"), "a");
    testenv::WriteFile(Path("b c.jpg"), "b");
    QDir().mkpath(Path("Fotos"));
    QFile::link(Path("a.jpg"), Path("link.jpg"));
  }
  QString Path(const QString& name) const { return FDir.path() + "/" + name; }
  QString Root() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
};

// Table rows are built before a temporary folder exists, so they write {dir} and the test fills it
// in here. With the root /tmp/x, "{dir}/a.jpg" becomes "/tmp/x/a.jpg"; text without the mark comes
// back unchanged.
QString Expand(const QString& text, const Files& files)
{
  QString out = text;
  return out.replace("{dir}", files.Root());
}

struct DecodeRow {
  const char* name;
  QStringList arguments;
  std::vector<TCommand> queue;  // {dir} stands for the folder of the files
  // Names OnInvalidFile must receive, in this order. An empty list demands that nothing is
  // reported.
  QStringList invalid;
};
PICROVA_PRINT_ROW_BY_NAME(DecodeRow)

class DecodeTable : public ::testing::TestWithParam<DecodeRow> {};

// Decodes one row with the main window's switches and compares the queue, the reported names and
// the number of notifications. Both the arguments and the expected commands go through Expand with
// the same files, so they name the same folder.
TEST_P(DecodeTable, Queues)
{
  const DecodeRow& row = GetParam();
  Files files;
  // A row with a relative name needs the current folder to be the files' folder. That setting
  // belongs to the whole process, so it is put back right after decoding, before the folder is
  // deleted.
  const QString saved = QDir::currentPath();
  QDir::setCurrent(files.Root());

  TCommandLine line;
  for (const TCmdSwitch& sw : kSwitches)
    line.AddSwitch(sw.Tag, sw.Switch);
  QStringList invalid;
  int newCmd = 0;
  line.OnInvalidFile = [&](const QString& name) {
    invalid << name;
    return true;
  };
  line.OnNewCmd = [&](TCommandLine& sender) {
    EXPECT_EQ(&sender, &line);
    ++newCmd;
  };
  // Entry 0 is the program itself: it must come back from Application() and must not be queued as
  // a path.
  QStringList arguments{"/usr/bin/picrova"};
  for (const QString& argument : row.arguments)
    arguments << Expand(argument, files);
  // With false a path must exist to be queued; AcceptNewFilesQueuesAMissingFile covers true.
  line.DecodeCmdLine(false, arguments);
  QDir::setCurrent(saved);

  std::vector<TCommand> expected = row.queue;
  for (TCommand& command : expected)
    command.Info = Expand(command.Info, files);
  EXPECT_EQ(std::vector<TCommand>(line.Commands().begin(), line.Commands().end()), expected);
  QStringList expectedInvalid;
  for (const QString& name : row.invalid)
    expectedInvalid << Expand(name, files);
  EXPECT_EQ(invalid, expectedInvalid);
  // One decode notifies once, however many commands it queues, and not at all when the queue stays
  // empty.
  EXPECT_EQ(newCmd, expected.empty() ? 0 : 1);
  EXPECT_EQ(line.Application(), "/usr/bin/picrova");
}

// The first usable path leads the queue wherever it stood, and the switches follow in their
// argument order: "-p -r -q folder" gives folder, 10, 11, 8. In "-fsmw" the switch "fs" matches
// first and takes the rest "mw" as its value, then "mw" matches as tag 9 with nothing left. Once a
// path is queued, later ones are neither checked nor reported.
const std::vector<DecodeRow> kDecodes = {
    {"FolderBeforeItsSwitches",
     {"-p", "-r", "-q", "{dir}/Fotos"},
     {{cmd_FolderOpen, 0, "{dir}/Fotos"}, {cmd_Switch, 10, ""}, {cmd_Switch, 11, ""},
      {cmd_Switch, 8, ""}},
     {}},
    {"OnlyTheFirstFile", {"{dir}/a.jpg", "{dir}/b c.jpg"}, {{cmd_FileOpen, 0, "{dir}/a.jpg"}}, {}},
    {"MissingFileReportedNextOneQueued",
     {"{dir}/missing.jpg", "{dir}/b c.jpg"},
     {{cmd_FileOpen, 0, "{dir}/b c.jpg"}},
     {"{dir}/missing.jpg"}},
    {"LaterPathsIgnoredUnreported", {"{dir}/a.jpg", "{dir}/missing.jpg"},
     {{cmd_FileOpen, 0, "{dir}/a.jpg"}}, {}},
    {"RelativeNameMadeAbsolute", {"b c.jpg"}, {{cmd_FileOpen, 0, "{dir}/b c.jpg"}}, {}},
    {"DotsCleaned", {"{dir}/Fotos/../a.jpg"}, {{cmd_FileOpen, 0, "{dir}/a.jpg"}}, {}},
    {"LinkKeptAsNamed", {"{dir}/link.jpg"}, {{cmd_FileOpen, 0, "{dir}/link.jpg"}}, {}},
    {"SlashSwitchIgnoringCase", {"/FS"}, {{cmd_Switch, 4, ""}}, {}},
    {"SwitchWithValue", {"-ss:5000"}, {{cmd_Switch, 5, "5000"}}, {}},
    {"SeveralSwitchesInOneArgument", {"-fsmw"}, {{cmd_Switch, 4, "mw"}, {cmd_Switch, 9, ""}}, {}},
    {"SwitchesSharingATag", {"-?", "/HELP"}, {{cmd_Switch, 0, ""}, {cmd_Switch, 0, ""}}, {}},
    {"UnknownSwitchDroppedSilently", {"-xyz"}, {}, {}},
    {"SwitchAfterThePath", {"{dir}/a.jpg", "-fs"},
     {{cmd_FileOpen, 0, "{dir}/a.jpg"}, {cmd_Switch, 4, ""}}, {}},
    // An absolute path begins with "/" too; one that names nothing is still
    // a path, not the print switch.
    {"MissingAbsolutePathIsNoSwitch", {"/photos/missing.jpg"}, {}, {"/photos/missing.jpg"}},
    {"SlashSwitchWithPathValue", {"/m3u:/music/list.m3u"}, {{cmd_Switch, 12, "/music/list.m3u"}}, {}},
    {"EmptyArgumentReported", {""}, {}, {""}},
};
// GoogleTest builds the test name from this text, so row names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Arguments, DecodeTable, ::testing::ValuesIn(kDecodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, AcceptNewFilesQueuesAMissingFile)
{
  Files files;
  TCommandLine line;
  line.DecodeCmdLine(true, {"picrova", files.Path("new.jpg")});
  ASSERT_EQ(line.Count(), 1);
  EXPECT_EQ(line.Commands().front(), (TCommand{cmd_FileOpen, 0, files.Path("new.jpg")}));
  // A folder stays a folder.
  TCommandLine folder;
  folder.DecodeCmdLine(true, {"picrova", files.Path("Fotos")});
  ASSERT_EQ(folder.Count(), 1);
  EXPECT_EQ(folder.Commands().front().Cmd, cmd_FolderOpen);
}

// The bytes FF FE are not valid UTF-8, so plain decoding would turn each into U+FFFD and the
// argument would name a different file. That twin exists here, so opening it by mistake would show
// up as a queued command.
TEST(CommandLine, AnArgumentWhoseBytesAreNoTextIsReportedEscapedAndNeverOpened)
{
  Files files;
  const QByteArray folder = QFile::encodeName(files.Root());
  // The name of stray bytes, and beside it the file its lossy text names.
  const testenv::TRawNamedFile badFile(folder + "/bad\xFF\xFE.jpg", "a");
  const QByteArray& bad = badFile.Path();
  testenv::WriteFile(files.Path(QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBD.jpg")), "b");
  // The argument bytes are kept for the whole process. A destructor clears them even when an
  // ASSERT leaves the test early, so later tests do not see them.
  struct TForget {
    ~TForget() { SetProgramArgumentBytes(0, nullptr); }
  } forget;

  // The first pass gives only the bad name and must leave the queue empty; the second adds a.jpg,
  // which must be queued although the bad name came before it.
  for (const bool withGoodPath : {false, true}) {
    const QByteArray good = QFile::encodeName(files.Path("a.jpg"));
    std::vector<const char*> argv = {"/usr/bin/picrova", bad.constData()};
    if (withGoodPath)
      argv.push_back(good.constData());
    SetProgramArgumentBytes(int(argv.size()), argv.data());
    const QStringList arguments = ProgramArguments();
    ASSERT_EQ(arguments.size(), qsizetype(argv.size()));
    EXPECT_EQ(arguments[0], "/usr/bin/picrova");
    EXPECT_FALSE(IsSwitchArgument(arguments[1]));

    TCommandLine line;
    QStringList invalid;
    line.OnInvalidFile = [&](const QString& name) {
      invalid << name;
      return true;
    };
    line.DecodeCmdLine(false, arguments);
    // The backslashes are literal text here: each stray byte is reported as four characters, such
    // as \xFF.
    EXPECT_EQ(invalid, QStringList({files.Root() + "/bad\\xFF\\xFE.jpg"}));
    // The next argument may still give the path; the twin is never opened.
    if (withGoodPath) {
      ASSERT_EQ(line.Count(), 1);
      EXPECT_EQ(line.Commands().front(), (TCommand{cmd_FileOpen, 0, files.Path("a.jpg")}));
    } else {
      EXPECT_EQ(line.Count(), 0);
    }
  }
}

// The program-wide queue with the main window's switches and recording
// handlers; each test starts with a fresh one.
class ProgramQueue : public ::testing::Test {
 protected:
  // Freeing first drops whatever an earlier test left in the queue. The switches must be
  // registered before Setup decodes, since unknown ones are dropped.
  void SetUp() override
  {
    FreeCommandLine();
    for (const TCmdSwitch& sw : kSwitches)
      RegisterCmdSwitch(sw.Tag, sw.Switch);
  }
  void TearDown() override { FreeCommandLine(); }

  // Each handler appends one line to ran, so its order is the order of the calls. Only the last
  // part of a path is kept, which makes "open:a.jpg" independent of the temporary folder.
  // Capturing kind as a pointer works because the callers pass string literals.
  void Setup(const QStringList& arguments)
  {
    const auto record = [this](const char* kind) {
      return [this, kind](const QString& name) {
        ran.push_back(std::string(kind) + ":" + QFileInfo(name).fileName().toStdString());
        return true;
      };
    };
    SetupCommandLine([this](TCommandLine&) { ++newCmd; }, record("open"), record("paste"),
                     record("folder"), record("invalid"), record("quit"),
                     [this](std::int32_t tag, const QString& value) {
                       ran.push_back("switch" + std::to_string(tag) + "=" + value.toStdString());
                       return true;
                     },
                     arguments);
  }

  Files files;
  std::vector<std::string> ran;
  int newCmd = 0;
};

// Decoding gives open, 4, 10, 11, 8. Moving 11 and then 10 to the front gives 10, 11, open, 4, 8;
// the later move ends up first, so swapping the two calls would swap print and recurse.
TEST_F(ProgramQueue, PrintAndRecurseFirstQuitLast)
{
  Setup({"picrova", "-fs", "-p", "-r", "-q", files.Path("a.jpg")});
  EXPECT_EQ(newCmd, 1);
  MoveCommandToFront(11);
  MoveCommandToFront(10);
  MoveCommandToEnd(8);
  ProcessAllCommands();
  EXPECT_EQ(ran, (std::vector<std::string>{"switch10=", "switch11=", "open:a.jpg", "switch4=",
                                           "switch8="}));
  EXPECT_EQ(CommandLine().Count(), 0);
}

TEST_F(ProgramQueue, MovingAMissingTagChangesNothing)
{
  Setup({"picrova", "-fs", "-mw"});
  MoveCommandToFront(10);
  MoveCommandToEnd(10);
  ProcessAllCommands();
  EXPECT_EQ(ran, (std::vector<std::string>{"switch4=", "switch9="}));
}

// Requests made while a command runs must wait for the commands already queued. The walk began
// with open a.jpg and switch 4, so switch 4 still runs next; the two new requests follow, the
// later one in front, which gives quit before open b c.jpg.
TEST_F(ProgramQueue, RequestsQueuedDuringTheWalkRunOnceAndNext)
{
  Setup({"picrova", files.Path("a.jpg"), "-fs"});
  // The window's handler of new commands processes the queue; here it is
  // reached from inside a running command, which must not start a second
  // walk.
  CommandLine().OnNewCmd = [this](TCommandLine&) {
    ++newCmd;
    ProcessAllCommands();
  };
  CommandLine().OnOpen = [this](const QString& name) {
    ran.push_back("open:" + QFileInfo(name).fileName().toStdString());
    // Only the first open queues more. Without this test, opening b c.jpg would queue itself again
    // and the walk would not end.
    if (ran.size() == 1) {
      CommandLine().ExecuteMacro(FileOpenRequest(files.Path("b c.jpg")));
      CommandLine().ExecuteMacro("[quit]");
      // Two, not three: switch 4 still has to run but is not counted while the walk is under way.
      EXPECT_EQ(CommandLine().Count(), 2);
    }
    return true;
  };
  ProcessAllCommands();
  EXPECT_EQ(ran, (std::vector<std::string>{"open:a.jpg", "switch4=", "quit:", "open:b c.jpg"}));
  EXPECT_EQ(CommandLine().Count(), 0);
}

// The answer of the handler called last becomes the result, not a combination of all answers: true
// for tag 4 and then false for tag 9 gives false.
TEST_F(ProgramQueue, ResultIsTheLastHandlersAnswer)
{
  TCommandLine line;
  EXPECT_FALSE(line.ProcessCommand());  // nothing queued, nothing called
  line.AddSwitch(4, "fs");
  line.AddSwitch(9, "mw");
  line.DecodeCmdLine(false, {"picrova", "-fs", "-mw"});
  std::vector<int> tags;
  line.OnCmdSwitch = [&](std::int32_t tag, const QString&) {
    tags.push_back(tag);
    return tag == 4;  // the first answers true, the last false
  };
  EXPECT_FALSE(line.ProcessCommand());
  EXPECT_EQ(tags, (std::vector<int>{4, 9}));

  // Without a handler for the last kind, the last handler called counts.
  line.DecodeCmdLine(false, {"picrova", "-fs", files.Path("a.jpg")});
  // The path is queued ahead of the switch and has no handler, so switch 4 is the only one called
  // and its true is the result.
  EXPECT_TRUE(line.ProcessCommand());
  EXPECT_EQ(line.Count(), 0);
}

// Switch 4 throws and is gone from the queue, while switch 9, not yet run, stays. The processing
// flag must be cleared too, or a later call would take the walk to be still running.
TEST_F(ProgramQueue, HandlerFailureKeepsTheRestQueued)
{
  TCommandLine line;
  line.AddSwitch(4, "fs");
  line.AddSwitch(9, "mw");
  line.DecodeCmdLine(false, {"picrova", "-fs", "-mw"});
  line.OnCmdSwitch = [](std::int32_t tag, const QString&) -> bool {
    if (tag == 4)
      throw std::runtime_error("handler failed");
    return true;
  };
  EXPECT_THROW(line.ProcessCommand(), std::runtime_error);
  ASSERT_EQ(line.Count(), 1);
  EXPECT_EQ(line.Commands().front().Tag, 9);
  EXPECT_FALSE(line.IsProcessing());
}

// Indexes count from 0 over the whole queue, not per kind. A lookup that hits another kind or lies
// outside the queue returns false and empties the name, so no old text survives in it.
TEST_F(ProgramQueue, FileAndFolderLookups)
{
  TCommandLine line;
  line.AddSwitch(4, "fs");
  line.DecodeCmdLine(false, {"picrova", files.Path("Fotos"), "-fs"});
  line.ExecuteMacro(FileOpenRequest(files.Path("a.jpg")));
  // Queue: file, folder, switch.
  QString name = "x";
  EXPECT_TRUE(line.GetFileName(name, 0));
  EXPECT_EQ(name, files.Path("a.jpg"));
  EXPECT_FALSE(line.GetFileName(name, 1));
  EXPECT_TRUE(name.isEmpty());
  EXPECT_TRUE(line.GetFolder(name, 1));
  EXPECT_EQ(name, files.Path("Fotos"));
  name = "x";
  // The queue holds three commands, so 3 is the first index past its end; -1 checks the other
  // side.
  EXPECT_FALSE(line.GetFolder(name, 3));
  EXPECT_TRUE(name.isEmpty());
  EXPECT_FALSE(line.GetFolder(name, -1));
}

TEST_F(ProgramQueue, ExecuteRequests)
{
  TCommandLine line;
  line.AddSwitch(4, "fs");
  int newCmd = 0;
  line.OnNewCmd = [&](TCommandLine&) { ++newCmd; };

  // A missing file queues nothing; with an empty queue nobody is told.
  line.ExecuteMacro(FileOpenRequest(files.Path("missing.jpg")));
  line.ExecuteMacro(FileOpenRequest(files.Path("Fotos")));  // a folder is no file
  line.ExecuteMacro("[restore]");
  EXPECT_EQ(line.Count(), 0);
  EXPECT_EQ(newCmd, 0);

  line.DecodeCmdLine(false, {"picrova", "-fs"});
  EXPECT_EQ(newCmd, 1);
  line.ExecuteMacro(FileOpenRequest(files.Path("missing.jpg")));  // commands wait now
  // The request queued nothing, yet the handler was called, because switch 4 was still waiting.
  // What counts is whether the queue holds something after the request.
  EXPECT_EQ(newCmd, 2);
  line.ExecuteMacro("[FileOpen(\"" + files.Path("b c.jpg") + "\")]");
  line.ExecuteMacro("[quit]");
  line.ExecuteMacro("[FolderOpen(" + files.Path("Fotos/../Fotos") + ")]");
  line.ExecuteMacro("[paste]");
  EXPECT_EQ(newCmd, 6);
  // Each request went in at the front, so the list reads backwards from the last one, with the
  // decoded switch at the end. The four requests since the count stood at 2 make 6 notifications.
  const std::vector<TCommand> expected = {
      {cmd_Paste, 0, "paste"},
      {cmd_FolderOpen, 0, files.Path("Fotos")},
      {cmd_QuitApp, 0, "quit"},
      {cmd_FileOpen, 0, files.Path("b c.jpg")},
      {cmd_Switch, 4, ""},
  };
  EXPECT_EQ(std::vector<TCommand>(line.Commands().begin(), line.Commands().end()), expected);
}

struct SwitchRow {
  const char* name;
  QStringList arguments;
  QString switchText;
  // Position in the list that includes the program at 0, so a hit is at least 1; -1 means not
  // found.
  int index;
  QString value;
};
PICROVA_PRINT_ROW_BY_NAME(SwitchRow)

class SwitchReaders : public ::testing::TestWithParam<SwitchRow> {};

// All three readers must agree on whether the switch is there. For "-nohistory" and "nohist" the
// index is 1, the argument without its sign is "nohistory" and the value is the rest, "ory". The
// outputs start as "x" to show that a miss empties them.
TEST_P(SwitchReaders, Read)
{
  const SwitchRow& row = GetParam();
  const QStringList arguments = QStringList{"picrova"} + row.arguments;
  EXPECT_EQ(FindCmdSwitch(row.switchText, arguments), row.index);
  EXPECT_EQ(HasCmdSwitch(row.switchText, arguments), row.index > 0);
  QString argument = "x";
  EXPECT_EQ(GetCmdSwitchArgument(row.switchText, argument, arguments), row.index > 0);
  EXPECT_EQ(argument, row.index > 0 ? arguments[row.index].mid(1) : QString());
  QString value = "x";
  EXPECT_EQ(GetCmdSwitchValue(row.switchText, value, arguments), row.index > 0);
  EXPECT_EQ(value, row.value);
}

const std::vector<SwitchRow> kSwitchReads = {
    {"Dash", {"-lng"}, "lng", 1, ""},
    {"SlashUpperCase", {"x.jpg", "/LNG"}, "lng", 2, ""},
    {"PrefixCounts", {"-lngx"}, "lng", 1, "x"},
    {"NohistoryIsNohist", {"-nohistory"}, "nohist", 1, "ory"},
    {"Value", {"-setlng:DEU"}, "setlng:", 1, "DEU"},
    {"EmptyValue", {"-setlng:"}, "setlng:", 1, ""},
    {"FirstOfTwo", {"-dm:1", "-dm:2"}, "dm:", 1, "1"},
    {"Absent", {"-setup"}, "nohist", -1, ""},
    {"NoArguments", {}, "lng", -1, ""},
    {"ProgramItselfNotRead", {}, "usr", -1, ""},
    {"AbsolutePathIsNoSwitch", {"/lngfiles/a.jpg"}, "lng", -1, ""},
    {"BareWordIsNoSwitch", {"lng"}, "lng", -1, ""},
};
INSTANTIATE_TEST_SUITE_P(Switches, SwitchReaders, ::testing::ValuesIn(kSwitchReads),
                         [](const auto& info) { return std::string(info.param.name); });

// A leading slash may begin a switch or a path. "/tmp" exists and is a path, while "/p" is
// expected not to exist and stays a switch. In "/home/me:x/a.jpg" a second slash comes before the
// colon, unlike in "/m3u:/music/list.m3u". A dash makes a switch whatever follows.
TEST(CommandLine, SlashArgumentNamingAFolderIsAPath)
{
  EXPECT_FALSE(IsSwitchArgument("/"));
  EXPECT_FALSE(IsSwitchArgument("/tmp"));
  EXPECT_FALSE(IsSwitchArgument("/home/me:x/a.jpg"));
  EXPECT_TRUE(IsSwitchArgument("/p"));
  EXPECT_TRUE(IsSwitchArgument("/ss:5000"));
  EXPECT_TRUE(IsSwitchArgument("-/tmp"));
  EXPECT_FALSE(IsSwitchArgument("a.jpg"));
}

// ---- forwarding a second start, with a second process

const char kChildArgument[] = "PICROVA_FORWARD_ARGUMENT";
const char kChildFolder[] = "PICROVA_FORWARD_FOLDER";
// The child prints its answer behind this text, which lets the parent pick it out of the test
// program's other output.
const char kMarker[] = "forward: ";

// The second start: this test program again, running only the hidden test
// below, which forwards its argument over the parent's runtime folder.
std::string RunSecondStart(const QString& argument)
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildArgument, argument);
  env.insert(kChildFolder, xdg::RuntimeDir());
  return testproc::RunHiddenTest("ForwardChild.DISABLED_ForwardArgument", env, kMarker);
}

// GoogleTest skips names that begin with DISABLED_, so a normal run leaves this one out. It takes
// the runtime folder from the environment before it forwards, so that it looks for the channel
// where the parent listens.
TEST(ForwardChild, DISABLED_ForwardArgument)
{
  qputenv("XDG_RUNTIME_DIR", qgetenv(kChildFolder));
  const bool forwarded =
      ForwardCommandLine({QCoreApplication::applicationFilePath(),
                          QString::fromUtf8(qgetenv(kChildArgument))});
  std::cout << kMarker << (forwarded ? "forwarded" : "not forwarded") << std::endl;
}

// Setup starts the server, and each child connects to it from its own process. The quotes in the
// file name must survive the request text, where they are doubled.
TEST_F(ProgramQueue, SecondStartForwardsItsPath)
{
  testenv::WriteFile(files.Path(R"(say "cheese".jpg)"), "c");
  Setup({"picrova"});
  ASSERT_NE(CommandLine().DDEServer(), nullptr);
  ASSERT_TRUE(CommandLine().DDEServer()->IsListening());
  EXPECT_EQ(CommandLine().DDEServer()->Path(), CommandLineChannelPath());
  // Replaces the counting handler from Setup, so a forwarded request runs as it arrives; the
  // recording handlers stay in place.
  CommandLine().OnNewCmd = [](TCommandLine&) { ProcessAllCommands(); };

  EXPECT_EQ(RunSecondStart(files.Path(R"(say "cheese".jpg)")), "forwarded");
  EXPECT_EQ(RunSecondStart(files.Path("Fotos")), "forwarded");
  // Carried out after the channel has answered.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 30000));
  EXPECT_EQ(ran, (std::vector<std::string>{R"(open:say "cheese".jpg)", "folder:Fotos"}));

  // A start with a switch, or naming nothing, is an instance of its own.
  EXPECT_FALSE(ForwardCommandLine({"picrova", "-p", files.Path("a.jpg")}));
  EXPECT_FALSE(ForwardCommandLine({"picrova", files.Path("missing.jpg")}));
  EXPECT_FALSE(ForwardCommandLine({"picrova"}));
  EXPECT_EQ(ran.size(), 2u);
}

// SetUp alone creates no server, since only Setup does, so the child finds nobody to answer.
TEST_F(ProgramQueue, WithNobodyListeningTheStartRunsItself)
{
  ASSERT_EQ(CommandLine().DDEServer(), nullptr);
  EXPECT_EQ(RunSecondStart(files.Path("a.jpg")), "not forwarded");
}

}  // namespace
