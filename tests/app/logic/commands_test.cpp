/*
 * Runs the main window's commands against a host that writes down its calls, from the command line
 * through start-up to requests that arrive later. Start builds TMainCommands, runs the start-up
 * queue and finishes the first activation; the delayed start is merely recorded, so tests that
 * need it call WMDelayedStart themselves. State and command line are shared between the commands
 * and the test, which reads both to judge the outcome. The SecondStart tests use a real second
 * process to hand over a file or folder.
 */
#include "app/logic/commands.h"

#include <gtest/gtest.h>

#include "app/logic/main_texts.h"
#include "core/system/command_line.h"
#include "core/message_sink.h"
#include "core/controls/mru_folders.h"
#include "platform/execute_channel.h"
#include "platform/xdg_paths.h"
#include "tests/platform/second_process.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The window as the commands see it: every call is written down, with the
// switch flags as they stood at a folder refresh.
class TRecordingHost : public TCommandHost {
 public:
  // Keeps a reference, so the state has to outlive the host; the fixture declares it first.
  explicit TRecordingHost(TMainState& state) : FState(state) {}

  // Calls in the order they came, as text with their arguments. Display modes and scales go to
  // lists of their own, so they have no place in this order.
  std::vector<std::string> Calls;
  std::vector<int> DisplayModes;
  std::vector<float> Scales;
  // Modal and OtherInstance are set by a test to play a state of the surroundings that the
  // commands ask about.
  bool Modal = false;
  bool OtherInstance = false;
  int MasterPage = 0;
  int DisplayMode = 1;
  QString TreePath;
  QString RecentImage;
  QString RecentMusic;

  void ActivateImageMasterPage(bool runPageChange) override
  {
    // The suffix tells apart the two ways of activating the page, which a test has to name
    // exactly.
    Add(runPageChange ? "ImageMasterPage+change" : "ImageMasterPage");
    MasterPage = 0;
  }
  void ActivateMusicMasterPage() override
  {
    Add("MusicMasterPage");
    MasterPage = 1;
  }
  int ActiveMasterPage() const override { return MasterPage; }
  void ActivateImagePage() override { Add("ImagePage"); }
  int GetDisplayMode() const override { return DisplayMode; }
  void SetDisplayMode(int mode) override
  {
    DisplayModes.push_back(mode);
    // Stored as well as recorded, so that GetDisplayMode answers with the mode set last.
    DisplayMode = mode;
  }
  void HideMasterTabs(int page) override { Add("HideMasterTabs " + std::to_string(page)); }
  bool ImageFullScreen() const override { return false; }
  void EnterFullScreen() override { Add("EnterFullScreen"); }
  void FocusFirstControl() override { Add("Focus"); }
  void Repaint() override {}
  void UpdateItems() override {}
  void Maximize() override { Add("Maximize"); }
  void RestoreAndBringToFront() override { Add("Front"); }
  QString ShellTreePath() const override { return TreePath; }
  void RefreshFolder(const QString& folder, const QString& fileName) override
  {
    // The text is folder, bar, file name, then the flags that are set. A file gives "Refresh
    // |/x/a.jpg", a folder "Refresh /x/|", and print with recursion adds " print recursive". The
    // flags have to be read now, since later steps of the start change them.
    Add("Refresh " + folder.toStdString() + "|" + fileName.toStdString() +
        (FState.FSwPrint ? " print" : "") + (FState.FSwQuit ? " quit" : "") +
        (FState.FRecursive ? " recursive" : ""));
    // Stands in for the effect of a real refresh: the commands later compare a request with the
    // current file and the tree's folder.
    if (!fileName.isEmpty())
      FState.FFileName = fileName;
    // Without a folder the tree goes to the one that holds the file.
    TreePath = folder.isEmpty() ? QFileInfo(fileName).absolutePath() : folder;
  }
  void PrepareTreeAfterStart() override {}
  QString RecentImageFile() const override { return RecentImage; }
  bool RecentImageFileValid() const override { return !RecentImage.isEmpty(); }
  QString RecentMusicFolder() const override { return RecentMusic; }
  bool RecentMusicFolderValid() const override { return !RecentMusic.isEmpty(); }
  void MRUFolderMP3(const QString& folder) override { Add("MusicFolder " + folder.toStdString()); }
  void BindShellChange() override {}
  void BrowseAction() override { Add("Browse"); }
  bool HasImageView() const override { return true; }
  void SetViewScale(float scale) override { Scales.push_back(scale); }
  void ShowViewMessage(const QString& message) override
  {
    Add("ViewMessage " + message.toStdString());
  }
  void StopSlideShow() override {}
  void StartSlideShow() override { Add("StartSlideShow"); }
  void PasteAction() override { Add("Paste"); }
  void LoadPlayListAndPlay(const QString& file) override { Add("PlayList " + file.toStdString()); }
  void RestartBringToFrontTimer() override { Add("FrontTimer"); }
  void CloseMainWindow() override { Add("Close"); }
  bool ModalDialogOpen() const override { return Modal; }
  bool OtherInstanceRunning() const override { return OtherInstance; }
  void ProcessMessages() override {}
  void PostQuit() override { Add("PostQuit"); }
  void PostDelayedStart() override { Add("PostDelayedStart"); }

  // Wants the whole text to match, flags included, so "Refresh /x/|" does not find a refresh made
  // with print set.
  [[nodiscard]] bool Called(const std::string& call) const
  {
    return std::find(Calls.begin(), Calls.end(), call) != Calls.end();
  }

 private:
  void Add(std::string call) { Calls.push_back(std::move(call)); }
  TMainState& FState;
};

// One start of the window's commands with a folder holding two pictures;
// messages are recorded, the program-wide queue is fresh for every test.
class MainCommands : public ::testing::Test {
 protected:
  MainCommands() : sink(&messages)
  {
    // The contents do not matter to these tests, since the host never loads a picture; the files
    // just have to exist.
    testenv::WriteFile(Path("a.jpg"), "a");
    testenv::WriteFile(Path("list.m3u"), "#EXTM3U\n");
    QDir().mkpath(Path("Fotos"));
  }
  // The command line is one object for the whole program, so switches, requests and the channel
  // must not reach the next test.
  ~MainCommands() override { FreeCommandLine(); }

  QString Path(const QString& name) const { return dir.path() + u'/' + name; }

  // Builds the commands (which opens the execute channel) and runs the
  // start-up queue and the rest of the first activation.
  TMainCommands& Start(QStringList arguments)
  {
    // The first argument is the program's own name, as in argv, and is not taken as a file.
    arguments.prepend(QStringLiteral("picrova"));
    // The constructor opens the channel, the queue then handles switches and names, and the
    // activation comes last. Tests that need a point in between run these steps themselves.
    commands = std::make_unique<TMainCommands>(state, host, arguments);
    commands->RunStartupQueue();
    commands->FinishFirstActivation();
    return *commands;
  }

  [[nodiscard]] std::vector<std::string> MessageTexts() const
  {
    std::vector<std::string> texts;
    for (const TMessageRequest& m : messages.Messages())
      texts.push_back(m.msg.toStdString());
    return texts;
  }

  // Members go in reverse order: the commands before the host and state they refer to, and the
  // sink before the messages it writes to.
  QTemporaryDir dir;
  TMainState state;
  TRecordingHost host{state};
  TRecordingMessageSink messages;
  TScopedMessageSink sink;
  std::unique_ptr<TMainCommands> commands;
};

TEST_F(MainCommands, ExecuteChannelListensBeforeTheQueueIsSetUp)
{
  // Nothing has made a channel yet in this test, so the one found below comes from the
  // constructor.
  ASSERT_EQ(CommandLine().DDEServer(), nullptr);
  TMainCommands early(state, host, {QStringLiteral("picrova")});
  ASSERT_NE(CommandLine().DDEServer(), nullptr);
  EXPECT_TRUE(CommandLine().DDEServer()->IsListening());
  // Switches are registered when the queue runs, so a listening channel with none shows that a
  // request can already arrive at this point.
  EXPECT_TRUE(CommandLine().Switches().empty());
}

TEST_F(MainCommands, StartOrderIsPrintRecurseFolderQuit)
{
  // The arguments are given in another order than the one expected, so the order must come from
  // the commands and not from the command line.
  Start({"-q", Path("Fotos"), "-r", "-p"});
  // The folder opened with print set, recursion taken over and quit not yet.
  EXPECT_TRUE(host.Called("Refresh " + Path("Fotos").toStdString() + "/| print recursive"));
  EXPECT_TRUE(state.FSwQuit);
  // The refresh above already showed recursion in FRecursive; the switch itself is cleared once it
  // has been taken over.
  EXPECT_FALSE(state.FSwRecurse);
  EXPECT_TRUE(host.Called("PostQuit"));
  EXPECT_FALSE(host.Called("PostDelayedStart"));
  EXPECT_TRUE(state.FInitialized);
}

// A start that quits at once still counts as initialised, but must not post work for later.
TEST_F(MainCommands, QuitAloneNeverPostsTheDelayedStart)
{
  Start({"-q"});
  EXPECT_TRUE(host.Called("PostQuit"));
  EXPECT_FALSE(host.Called("PostDelayedStart"));
  EXPECT_TRUE(state.FInitialized);
}

// With both preferences on, a file on the command line takes the place of the recent image, while
// the recent music folder is still loaded.
TEST_F(MainCommands, FileOnTheCommandLineKeepsTheRecentImageButNotTheMusicFolder)
{
  state.FPreferences.StartLoadImage = true;
  state.FPreferences.StartLoadMP3 = true;
  host.RecentImage = Path("old.jpg");
  host.RecentMusic = Path("Music");
  Start({Path("a.jpg")});
  EXPECT_TRUE(host.Called("Refresh |" + Path("a.jpg").toStdString()));
  EXPECT_FALSE(host.Called("Refresh |" + Path("old.jpg").toStdString()));
  EXPECT_TRUE(host.Called("MusicFolder " + Path("Music").toStdString()));
  EXPECT_TRUE(host.Called("PostDelayedStart"));
}

TEST_F(MainCommands, WithoutArgumentsTheRecentImageOpens)
{
  // The same preference as in the test above; with no file given, the recent image is the one
  // opened.
  state.FPreferences.StartLoadImage = true;
  host.RecentImage = Path("a.jpg");
  Start({});
  EXPECT_TRUE(host.Called("Refresh |" + Path("a.jpg").toStdString()));
}

TEST_F(MainCommands, HelpShowsTheHelpTextAsInformation)
{
  Start({"-?"});
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].dlgType, mtInformation);
  EXPECT_EQ(messages.Messages()[0].buttons, TMsgDlgButtons(mbOK));
  EXPECT_EQ(messages.Messages()[0].msg, CommandLineHelpText());
}

TEST(CommandLineHelp, TextHasTheLinesAndTabsOfTheSwitches)
{
  // Lines are parted by a single carriage return, and the tabs line up the descriptions. The text
  // is compared as a whole, so a change to the help has to be made here too.
  const QString expected =
      "Orvane Picrova command line interface:\r"
      "\r"
      "Command line syntax:\r"
      "picrova [-?] | [-help] [-dm:<mode> [-notab]] [-dt] [-fs] [-ss:<delay>] [-sc:<Scale>] "
      "[-ui -q] <image>\r"
      "\r"
      "-?\t\tShows this help, same as -help\r"
      "-help\t\tShows this help, same as -?\r"
      "-dm:<mode>\tDisplay Mode, <mode>: 0|1|2|3|4\r"
      "-notab\t\tDon't show tabs, only with -dm:<mode>\r"
      "-nohist\t\tDon't save history lists\r"
      "-fs\t\tStart up in full screen\r"
      "-paste\t\tPaste from clipboard on start\r"
      "-mw\t\tMaximize window on start\r"
      "-ss:<delay>\tStart up in Slide show mode with delay of <delay> ms.\r"
      "-sc:<scale>\tStart up zoom scale in percent.\r"
      "-m3u:<file>\tLoad Winamp compatible playlist <file> and play.\r"
      "-setlng:<lang>\tPreselect language, refer to help for available languages\r"
      "-ui\t\tUninstall, removes all its settings file entries.\r"
      "-q\t\tQuit, use in combination with -ui\r"
      "-p\t\tOpen and Print\r"
      "-r\t\tRecurse subfolders when folder or file name is specified\r"
      "-sort:name\tSort images by name on program start\r"
      "-sort:random\trandom image order on program start\r"
      "<image>\timage file name or image folder\r"
      "\r"
      "See help text for detailed information.";
  EXPECT_EQ(CommandLineHelpText(), expected);
}

TEST_F(MainCommands, SwitchesAreRegisteredInTheirOrderWithTheirTags)
{
  Start({});
  std::vector<std::pair<int, std::string>> registered;
  // Tag and text are compared in order. Two spellings may share a tag, as ? and help do with 0,
  // and a switch that takes a value ends in a colon.
  for (const TCmdSwitch& sw : CommandLine().Switches())
    registered.emplace_back(sw.Tag, sw.Switch.toStdString());
  const std::vector<std::pair<int, std::string>> expected{
      {0, "?"},  {0, "help"}, {1, "ft"}, {2, "dm:"}, {3, "paste"}, {4, "fs"}, {5, "ss:"},
      {6, "sc:"}, {7, "ui"},  {8, "q"},  {9, "mw"},  {10, "p"},    {11, "r"}, {12, "m3u:"}};
  EXPECT_EQ(registered, expected);
}

// One command line, the message it gives (empty: none) and a check of the
// state it leaves.
struct SwitchCase {
  const char* name;
  std::vector<const char*> arguments;  // "%F" is the folder of the fixture
  const char* message;                 // "%F" likewise
  // Gets the state and the host after the start, for effects that show in one or the other.
  std::function<void(const TMainState&, const TRecordingHost&)> check;
};
PICROVA_PRINT_ROW_BY_NAME(SwitchCase)

class MainCommandSwitches : public MainCommands,
                            public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(MainCommandSwitches, EffectAndMessage)
{
  const SwitchCase& c = GetParam();
  QStringList arguments;
  for (const char* a : c.arguments)
    arguments << QString::fromUtf8(a).replace("%F", dir.path());
  // A known delay set beforehand lets a check tell a refused switch, which leaves 3000, from one
  // that was taken.
  state.FPreferences.SlideShowDelayMS = 3000;
  Start(arguments);
  const std::vector<std::string> texts = MessageTexts();
  if (*c.message == 0) {
    // The text after << is evaluated only when the expectation fails, and then there is a first
    // message to read.
    EXPECT_TRUE(texts.empty()) << texts.front();
  } else {
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], QString::fromUtf8(c.message).replace("%F", dir.path()).toStdString());
  }
  c.check(state, host);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, MainCommandSwitches,
    ::testing::Values(
        SwitchCase{"SlideShowClampedLow", {"%F/a.jpg", "-ss:20"}, "",
                   [](const TMainState& s, const TRecordingHost& h) {
                     EXPECT_TRUE(s.FSwSlideShow);
                     // 20 is raised to the lowest delay, 100 ms.
                     EXPECT_EQ(s.FPreferences.SlideShowDelayMS, 100u);
                     EXPECT_TRUE(h.Called("ImageMasterPage+change"));
                   }},
        SwitchCase{"SlideShowClampedHigh", {"%F/a.jpg", "-ss:4000000"}, "",
                   [](const TMainState& s, const TRecordingHost&) {
                     EXPECT_TRUE(s.FSwSlideShow);
                     // 4000000 is cut to the highest delay, 3600000 ms, which is one hour.
                     EXPECT_EQ(s.FPreferences.SlideShowDelayMS, 3600000u);
                   }},
        SwitchCase{"SlideShowWithoutImage", {"-ss:5000"},
                   "Cannot start slide show as no or invalid image/path specified.",
                   [](const TMainState& s, const TRecordingHost&) {
                     // The number is valid, but without an image the switch is dropped as a whole:
                     // neither the flag nor the delay changes.
                     EXPECT_FALSE(s.FSwSlideShow);
                     EXPECT_EQ(s.FPreferences.SlideShowDelayMS, 3000u);
                   }},
        SwitchCase{"SlideShowNoNumber", {"%F/a.jpg", "-ss:fast"},
                   "'fast' is not a valid integer value",
                   [](const TMainState& s, const TRecordingHost&) {
                     EXPECT_FALSE(s.FSwSlideShow);
                     EXPECT_EQ(s.FPreferences.SlideShowDelayMS, 3000u);
                     // A bad number gives a message and costs the slide show, but the start goes
                     // on to its end.
                     EXPECT_TRUE(s.FInitialized);
                   }},
        SwitchCase{"ScaleTwice", {"-sc:200"}, "",
                   [](const TMainState& s, const TRecordingHost& h) {
                     EXPECT_EQ(s.FSwStartScale, 200);
                     // The switch is in percent and the view takes a factor, so 200 becomes 2.0.
                     EXPECT_EQ(h.Scales, std::vector<float>{2.0f});
                   }},
        SwitchCase{"ScaleFit", {"-sc:0"}, "",
                   [](const TMainState&, const TRecordingHost& h) {
                     // 0 is a real value that reaches the view. It differs from a refused number,
                     // where no scale is set at all.
                     EXPECT_EQ(h.Scales, std::vector<float>{0.0f});
                   }},
        SwitchCase{"ScaleNoNumber", {"-sc:1.5"}, "'1.5' is not a valid integer value",
                   [](const TMainState& s, const TRecordingHost& h) {
                     // 1.5 is refused rather than cut to 1, because the switch takes whole
                     // percents.
                     EXPECT_EQ(s.FSwStartScale, 0);
                     EXPECT_TRUE(h.Scales.empty());
                   }},
        SwitchCase{"PlayListFound", {"-m3u:%F/list.m3u"}, "",
                   [](const TMainState& s, const TRecordingHost&) {
                     EXPECT_TRUE(s.FSwPlayList);
                     EXPECT_TRUE(s.FPlaylistFile.endsWith("/list.m3u"));
                   }},
        SwitchCase{"PlayListMissing", {"-m3u:%F/none.m3u"}, "M3U file not found: %F/none.m3u",
                   [](const TMainState& s, const TRecordingHost&) {
                     EXPECT_FALSE(s.FSwPlayList);
                   }},
        SwitchCase{"Maximize", {"-mw"}, "",
                   [](const TMainState& s, const TRecordingHost& h) {
                     EXPECT_TRUE(s.FSwMaximize);
                     EXPECT_TRUE(h.Called("Maximize"));
                   }},
        SwitchCase{"Flags", {"-ft", "-paste", "-fs", "-dm:2"}, "",
                   [](const TMainState& s, const TRecordingHost&) {
                     EXPECT_TRUE(s.FSwFlipThumbs);
                     EXPECT_TRUE(s.FSwAutoPaste);
                     EXPECT_TRUE(s.FSwFullScreen);
                     EXPECT_TRUE(s.FSWDisplayMode);
                     // None of these switches may be taken for a request for help.
                     EXPECT_FALSE(s.FSwHelp);
                   }},
        SwitchCase{"InvalidPath", {"%F/missing.jpg"},
                   "Invalid command line file or folder: %F/missing.jpg",
                   [](const TMainState& s, const TRecordingHost&) {
                     // The missing file is reported and must not become the current file.
                     EXPECT_TRUE(s.FFileName.isEmpty());
                   }}));

// File names on Linux are bytes and need not be valid UTF-8. The bytes FF and FE cannot occur in
// UTF-8, so the name has no exact text form and has to be reported rather than opened.
TEST_F(MainCommands, ANameWhoseBytesAreNoTextIsReportedWithTheBytesEscaped)
{
  const QByteArray folder = QFile::encodeName(dir.path());
  const testenv::TRawNamedFile badFile(folder + "/bad\xFF\xFE.jpg", "a");
  const QByteArray& bad = badFile.Path();
  // The file the name's lossy text would name: it must not be opened.
  testenv::WriteFile(QFile::decodeName(bad), "b");
  const char* argv[] = {"picrova", bad.constData()};
  // Has to come before the commands are built, since they are made without an argument list below
  // and have to find these bytes by themselves.
  SetProgramArgumentBytes(2, argv);
  // Resets the program arguments on every way out of the test. It is declared after argv and
  // badFile, so it runs while both still exist.
  struct TForget {
    ~TForget() { SetProgramArgumentBytes(0, nullptr); }
  } forget;
  commands = std::make_unique<TMainCommands>(state, host);
  commands->RunStartupQueue();
  commands->FinishFirstActivation();
  // The valid part of the name stays as it is, and each byte that is no text appears as a
  // backslash, x and two hex digits.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Invalid command line file or folder: " +
                                                     dir.path().toStdString() +
                                                     "/bad\\xFF\\xFE.jpg"});
  EXPECT_TRUE(state.FFileName.isEmpty());
}

TEST_F(MainCommands, UninstallWhileAnotherInstanceRunsOnlyInforms)
{
  // Uninstalling is refused while another instance runs: there is no question, just an
  // information, and the flag stays off. The quit switch is carried out all the same.
  host.OtherInstance = true;
  Start({"-ui", "-q"});
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].dlgType, mtInformation);
  EXPECT_EQ(messages.Messages()[0].msg, slngUninstCloseApp);
  EXPECT_FALSE(state.FSwUninstall);
  EXPECT_TRUE(host.Called("PostQuit"));
}

TEST_F(MainCommands, UninstallConfirmedSetsTheFlag)
{
  // The question comes up during the start, so the answer has to wait in the queue beforehand.
  messages.QueueAnswer(mrYes);
  Start({"-ui", "-q"});
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].dlgType, mtConfirmation);
  EXPECT_EQ(messages.Messages()[0].buttons, mbYes | mbNo);
  EXPECT_TRUE(state.FSwUninstall);
}

TEST_F(MainCommands, UninstallDeclinedLeavesTheFlag)
{
  // The same question answered with no; the flag is what tells the two outcomes apart.
  messages.QueueAnswer(mrNo);
  Start({"-ui"});
  EXPECT_FALSE(state.FSwUninstall);
}

// The value after -dm: as typed, the modes the host is then given, whether the music page opens,
// and the message expected, empty for none.
struct DisplayModeCase {
  const char* name;
  const char* value;
  std::vector<int> modes;
  bool musicPage;
  const char* message;
};
PICROVA_PRINT_ROW_BY_NAME(DisplayModeCase)

class MainDisplayModes : public MainCommands,
                         public ::testing::WithParamInterface<DisplayModeCase> {};

TEST_P(MainDisplayModes, DelayedStartAppliesTheMode)
{
  const DisplayModeCase& c = GetParam();
  // The switch is read during the start but applied in the delayed start, which the host does not
  // run by itself.
  Start({QStringLiteral("-dm:") + c.value, "-notab"}).WMDelayedStart();
  EXPECT_EQ(host.DisplayModes, c.modes);
  EXPECT_EQ(host.MasterPage == 1, c.musicPage);
  // Expected for every row, even for the music page and an unknown mode, since -notab does not
  // depend on the value.
  EXPECT_TRUE(host.Called("HideMasterTabs 0"));
  if (*c.message == 0) {
    EXPECT_TRUE(messages.Messages().empty());
  } else {
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].msg.toStdString(), c.message);
  }
}

// The values 3 and 4 are swapped on their way to the display mode, and 0 opens the music page
// without setting a mode. An unknown value leaves the mode alone and gives a message.
INSTANTIATE_TEST_SUITE_P(
    Modes, MainDisplayModes,
    ::testing::Values(DisplayModeCase{"One", "1", {1}, false, ""},
                      DisplayModeCase{"Two", "2", {2}, false, ""},
                      DisplayModeCase{"ThreeIsFour", "3", {4}, false, ""},
                      DisplayModeCase{"FourIsThree", "4", {3}, false, ""},
                      DisplayModeCase{"ZeroIsMusic", "0", {}, true, ""},
                      DisplayModeCase{"Unknown", "7", {}, false,
                                      "Unknown Display Mode option: \"7\""}));

TEST_F(MainCommands, DelayedStartRunsPlayListSlideShowAndPasteInOrder)
{
  // This preference is why EnterFullScreen is expected first, although no -fs is given.
  state.FPreferences.SlideShowFullScreen = true;
  Start({Path("a.jpg"), "-ss:1000", "-m3u:" + Path("list.m3u"), "-paste"}).WMDelayedStart();
  std::vector<std::string> tail;
  for (const std::string& call : host.Calls) {
    // Keeps the calls whose order matters here and drops those of the start, such as the refresh.
    if (call == "EnterFullScreen" || call.starts_with("ViewMessage") ||
        call.starts_with("PlayList") || call == "StartSlideShow" || call == "Paste")
      tail.push_back(call);
  }
  // The play list comes before the slide show and the paste last, and each of the first two
  // announces itself with a message in the view.
  const std::vector<std::string> expected{
      "EnterFullScreen", "ViewMessage " + slngWhileLoadPL.toStdString(),
      "PlayList " + Path("list.m3u").toStdString(),
      "ViewMessage " + slngStartSlideShow.toStdString(), "StartSlideShow", "Paste"};
  EXPECT_EQ(tail, expected);
}

TEST_F(MainCommands, DelayedStartDoesNothingOnceClosing)
{
  Start({Path("a.jpg"), "-ss:1000", "-paste"});
  state.FClosing = true;
  // Drops the calls of the start, so that an empty list speaks for the delayed start alone.
  host.Calls.clear();
  commands->WMDelayedStart();
  EXPECT_TRUE(host.Calls.empty());
}

TEST_F(MainCommands, RequestBeforeInitialisationWaitsForTheStart)
{
  // The channel is open from here on, but the queue has not run, so the request comes in between
  // the two.
  commands = std::make_unique<TMainCommands>(state, host, QStringList{"picrova"});
  CommandLine().ExecuteMacro(FileOpenRequest(Path("a.jpg")));
  // Too early to open anything: the request is kept and opened in the course of the start, after
  // which the count is back at 0.
  EXPECT_FALSE(host.Called("Refresh |" + Path("a.jpg").toStdString()));
  commands->RunStartupQueue();
  commands->FinishFirstActivation();
  EXPECT_TRUE(host.Called("Refresh |" + Path("a.jpg").toStdString()));
  EXPECT_EQ(CommandLine().Count(), 0);
}

TEST_F(MainCommands, RequestDuringAModalDialogRunsWhenItCloses)
{
  Start({});
  host.Modal = true;
  CommandLine().ExecuteMacro(FolderOpenRequest(Path("Fotos")));
  // Count is the number of requests still waiting. Processing them while the dialog is open must
  // neither run nor lose the request.
  EXPECT_EQ(CommandLine().Count(), 1);
  commands->ProcessPendingCommands();
  EXPECT_EQ(CommandLine().Count(), 1);
  host.Modal = false;
  commands->ProcessPendingCommands();
  EXPECT_EQ(CommandLine().Count(), 0);
  // The request gave the folder without a slash, and the refresh gets it with one.
  EXPECT_TRUE(host.Called("Refresh " + Path("Fotos").toStdString() + "/|"));
}

// A folder asked for while a listing runs would only cancel that listing.
TEST_F(MainCommands, RequestDuringAListingRunsAfterIt)
{
  Start({});
  // FSorting marks a running listing. It is set by hand, since the host lists nothing.
  state.FSorting = true;
  CommandLine().ExecuteMacro(FolderOpenRequest(Path("Fotos")));
  commands->ProcessPendingCommands();
  EXPECT_EQ(CommandLine().Count(), 1);
  EXPECT_FALSE(host.Called("Refresh " + Path("Fotos").toStdString() + "/|"));
  state.FSorting = false;
  commands->ProcessPendingCommands();
  EXPECT_EQ(CommandLine().Count(), 0);
  EXPECT_TRUE(host.Called("Refresh " + Path("Fotos").toStdString() + "/|"));
}

TEST_F(MainCommands, OpenOfTheCurrentFileOnlyBringsTheWindowForward)
{
  Start({Path("a.jpg")});
  // The start has already refreshed this file; without clearing, that call would be found below.
  host.Calls.clear();
  CommandLine().ExecuteMacro(FileOpenRequest(Path("a.jpg")));
  EXPECT_TRUE(host.Called("Front"));
  EXPECT_FALSE(host.Called("Refresh |" + Path("a.jpg").toStdString()));
}

TEST_F(MainCommands, OpenOfTheShownFolderDoesNothing)
{
  Start({});
  // The tree holds the folder without a slash and the request has one; the two still have to count
  // as the same folder.
  host.TreePath = Path("Fotos");
  CommandLine().ExecuteMacro(FolderOpenRequest(Path("Fotos") + "/"));
  EXPECT_FALSE(host.Called("Front"));
  // The request is used up although nothing was done, so it cannot run later.
  EXPECT_EQ(CommandLine().Count(), 0);
}

TEST_F(MainCommands, PasteAndQuitRequests)
{
  Start({});
  // These requests carry no argument and are written out in the bracketed form that ExecuteMacro
  // takes.
  CommandLine().ExecuteMacro("[Paste]");
  EXPECT_TRUE(host.Called("Paste"));
  EXPECT_TRUE(host.Called("FrontTimer"));
  CommandLine().ExecuteMacro("[Quit]");
  EXPECT_TRUE(host.Called("Close"));
}

// ---- a second start hands its file or folder to the running one

constexpr char kChildArgument[] = "PICROVA_TEST_FORWARD_ARGUMENT";
// The runtime folder travels under a name of its own, and the child sets XDG_RUNTIME_DIR from it.
constexpr char kChildRuntime[] = "PICROVA_TEST_FORWARD_RUNTIME";
constexpr char kMarker[] = "FORWARD-RESULT ";

// Starts the hidden test below in a second process and returns what it printed after the marker.
// The argument goes through the environment, because the test's own command line belongs to
// GoogleTest.
std::string ForwardFromSecondProcess(const QString& argument)
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildArgument, argument);
  env.insert(kChildRuntime, xdg::RuntimeDir());
  return testproc::RunHiddenTest("SecondStart.DISABLED_Forward", env, kMarker);
}

// The child's half of the handover. The DISABLED_ prefix keeps GoogleTest from running it in a
// normal run, where its variables would not be set.
TEST(SecondStart, DISABLED_Forward)
{
  // Has to come before the forward, so that the child looks for the channel in the folder where
  // the parent listens.
  qputenv("XDG_RUNTIME_DIR", qgetenv(kChildRuntime));
  const bool forwarded = ForwardCommandLine(
      {QCoreApplication::applicationFilePath(), QString::fromUtf8(qgetenv(kChildArgument))});
  // The marker lets the parent pick out the result among GoogleTest's own output, and endl flushes
  // it before the process ends.
  std::cout << kMarker << (forwarded ? "forwarded" : "not forwarded") << std::endl;
}

// The request is carried out after the channel's handlers have returned:
// the answer may come first.
TEST_F(MainCommands, SecondProcessForwardsAFileAndAFolder)
{
  Start({});
  EXPECT_EQ(ForwardFromSecondProcess(Path("a.jpg")), "forwarded");
  // Runs the event loop until the call shows up, for at most 30 seconds; a plain check could come
  // before the request is carried out.
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.Called("Refresh |" + Path("a.jpg").toStdString()); },
                              30000));
  EXPECT_EQ(ForwardFromSecondProcess(Path("Fotos")), "forwarded");
  EXPECT_TRUE(QTest::qWaitFor(
    [&] { return host.Called("Refresh " + Path("Fotos").toStdString() + "/|"); }, 30000));
}

TEST_F(MainCommands, AForwardedRequestDuringAModalDialogIsAcknowledgedAndWaits)
{
  Start({});
  host.Modal = true;
  // The second process is told that its request was taken, although it cannot run yet, so it need
  // not start a window of its own.
  EXPECT_EQ(ForwardFromSecondProcess(Path("Fotos")), "forwarded");
  // Asserted, because the checks below mean nothing unless the request has arrived and is waiting.
  ASSERT_TRUE(QTest::qWaitFor([] { return CommandLine().Count() == 1; }, 30000));
  EXPECT_FALSE(host.Called("Refresh " + Path("Fotos").toStdString() + "/|"));
  host.Modal = false;
  commands->ProcessPendingCommands();
  EXPECT_EQ(CommandLine().Count(), 0);
  EXPECT_TRUE(host.Called("Refresh " + Path("Fotos").toStdString() + "/|"));
}

TEST(SecondStart, NobodyListeningMeansAStartOfItsOwn)
{
  // No commands are built in this test, so it opens no channel. The temp folder does exist, so the
  // refusal is not about a bad path.
  EXPECT_EQ(ForwardFromSecondProcess(QDir::tempPath()), "not forwarded");
}

}  // namespace
