/*
 * Drives TMusicActions through a fake host and checks what the actions ask of it: browse progress,
 * copying play-list files, playing sounds and switching folders or play lists. The actions share
 * flags with the tests through a TMainState, and their calls on the host end up in a text log or
 * in plain fields that the tests compare. A folder or play list chosen while the explorer scans is
 * held back until BrowseCompleted, so those tests set the scan flag, call the action, clear the
 * flag and then report the end. A few tests start one step earlier, at a folder's settings file,
 * and run its lookup into the actions.
 */
#include "app/logic/music_actions.h"

#include "app/logic/folder_sound.h"
#include "app/logic/main_texts.h"
#include "core/text/text_metrics.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Calls whose order matters are appended to log as a word plus their argument; for the setters
// just the last value is kept. The queries answer from public fields, so a test stages a situation
// by assigning them before it calls an action.
class FakeMusicHost : public TMusicHost {
public:
  // A positive busyFor wins over busy and is counted down by ProcessMessages. With busyFor at 2
  // and busy false, a caller that pumps while it waits sees busy until its second pump.
  bool ExplorerBusy() const override
  {
    if (busyFor > 0)
      return true;
    return busy;
  }
  bool ExplorerScanning() const override { return scanning; }
  QString ExplorerFolder() const override { return explorerFolder; }
  void ExplorerBrowseFolder(const QString& f) override
  {
    log << "browse " + f;
    // The fake moves to the folder at once and leaves scanning alone, so a test that needs a
    // running scan has to set that flag itself.
    explorerFolder = f;
  }
  bool ExplorerLoadPlayList(const QString& f, bool autoStart) override
  {
    // The bool is formatted as a number, so an automatic start reads "load /p/list.m3u 1". The
    // line is written even when the call then reports failure because busy is set.
    log << QString("load %1 %2").arg(f).arg(autoStart);
    return !busy;
  }
  void ExplorerClearPlayList() override { log << "clear"; }
  void ResetExplorerPlayer() override { log << "reset explorer"; }
  QString ExplorerFindCaption() const override { return "Suchen..."; }
  void SetFindAction(const QString& c) override { findCaption = c; }
  void ShowSmallPlayer() override { playerShown = true; }
  QString SmallPlayerFileName() const override { return playerFile; }
  bool SmallPlayerPlaying() const override { return playing; }
  void SmallPlayerPlay(const QString& f) override
  {
    log << "play " + f;
    // File name and playing state change together, because the check for a file that plays already
    // needs both to match a real player.
    playerFile = f;
    playing = true;
  }
  void ResetSmallPlayer() override { log << "reset player"; }
  bool HasMusicProgressBar() const override { return bar; }
  void CreateMusicProgressBar() override
  {
    ++barsMade;
    bar = true;
  }
  void ShowMusicProgress(const QString& t, int p) override
  {
    statusText = t;
    percent = p;
  }
  // Clearing bar makes HasMusicProgressBar answer false, so the next progress call has to create a
  // new bar. The log line is written whether or not a bar existed, which is one reason why tests
  // that end a browse filter the log instead of comparing all of it.
  void FreeMusicProgressBar() override
  {
    bar = false;
    log << "bar freed";
  }
  int MusicStatusBarWidth() const override { return barWidth; }
  const TTextMetrics& MusicStatusMetrics() const override { return metrics; }
  void StopSlideShow() override { log << "stop show"; }
  void ActivateMusicPage() override { log << "music page"; }
  QString RecentCopyTarget() const override { return copyTarget; }
  void SetRecentCopyTarget(const QString& f) override { copyTarget = f; }
  void SetRecentFile(const QString& f) override { recentFile = f; }
  void SetRecentImageFolder(const QString& f) override { recentImageFolder = f; }
  void SetRecentMusicFolder(const QString& f) override { recentMusicFolder = f; }
  void SetInitialDir(const QString& f) override { initialDir = f; }
  // An empty chosen stands for a cancelled dialog. The folder then still receives the start folder
  // while the result is false, so an action that ignored the result would go on with a plausible
  // path and be caught.
  bool SelectFolder(const QString& caption, const QString& prompt, const QString& start,
                    QString& folder) override
  {
    browserCalls.push_back({caption, prompt, start});
    folder = chosen.isEmpty() ? start : chosen;
    return !chosen.isEmpty();
  }
  bool CopyFiles(const QStringList& s, const QStringList& t) override
  {
    copySources = s;
    copyTargets = t;
    return true;
  }
  bool OpenImageFolder(const QString& f) override
  {
    log << "image folder " + f;
    return true;
  }
  // The pumps counter lets a test prove that an action returned without waiting in a message loop.
  void ProcessMessages() override
  {
    ++pumps;
    if (busyFor > 0)
      --busyFor;
    if (onPump)
      onPump();
  }
  void Repaint() override {}
  void UpdateItems() override { ++updates; }

  struct Browse {
    QString caption, prompt, start;
  };
  // Every character as wide as 10 pixels.
  TFixedTextMetrics metrics{10, 10};
  bool busy = false, scanning = false, playing = false, playerShown = false, bar = false;
  // No test passes -2 as a percentage, so that value means progress was never shown. With barWidth
  // 400 and 10 pixels a character, half the bar holds 20 characters.
  int busyFor = 0, pumps = 0, updates = 0, barsMade = 0, percent = -2, barWidth = 400;
  QString explorerFolder, findCaption, playerFile, statusText, copyTarget, recentFile,
      recentImageFolder, recentMusicFolder, initialDir, chosen;
  QStringList log, copySources, copyTargets;
  std::vector<Browse> browserCalls;
  std::function<void()> onPump;
};

// The order of the members matters: actions is built from S and host, so both must be declared
// before it. They are then constructed first and destroyed last.
class MusicActionsTest : public ::testing::Test {
protected:
  TMainState S;
  FakeMusicHost host;
  TMusicActions actions{S, host};
};

// ---- progress and completion

TEST_F(MusicActionsTest, ProgressMakesOneBarAndShowsTheFileShortenedToHalfTheBar)
{
  // Starting from true shows that BrowseProgress writes the flag itself and does not just leave it
  // alone.
  bool abort = true;
  actions.BrowseProgress(-1, "/m/a.mp3", abort);
  EXPECT_EQ(host.barsMade, 0) << "no bar before a percentage";
  EXPECT_FALSE(abort);

  actions.BrowseProgress(0, QString(), abort);
  // The path has 37 characters, 370 pixels in the fake metrics, against a limit of 400 / 2 = 200.
  // It has to lose at least 17 characters, and the file name at its end must survive.
  actions.BrowseProgress(40, "/music/some/long/folder/name/song.mp3", abort);
  EXPECT_EQ(host.barsMade, 1);
  EXPECT_EQ(host.percent, 40);
  EXPECT_LE(host.metrics.TextWidth(host.statusText), host.barWidth / 2);
  EXPECT_TRUE(host.statusText.endsWith("song.mp3")) << host.statusText.toStdString();
  EXPECT_FALSE(abort);
}

// An empty text falls back to the browsing message, whose "%s" has no folder to take and must be
// removed before it is shown.
TEST_F(MusicActionsTest, ProgressWithoutTextSaysBrowsingWithoutThePlaceholder)
{
  bool abort = false;
  actions.BrowseProgress(5, QString(), abort);
  EXPECT_EQ(host.statusText, QString(slngBrowsingFolder).remove("%s"));
  EXPECT_FALSE(host.statusText.contains("%s"));
}

// One combination of the two flags that can stop a browse, with the abort value BrowseProgress
// must hand back.
struct AbortRow {
  const char* name;
  bool closing;
  bool cancel;
  bool abort;
};

class ProgressAbortTest : public MusicActionsTest,
                          public ::testing::WithParamInterface<AbortRow> {};

TEST_P(ProgressAbortTest, AbortsOnClosingOrCancel)
{
  S.FClosing = GetParam().closing;
  S.FCancelMP3Browse = GetParam().cancel;
  // The flag starts as the opposite of the expected value, so a row passes just when the call sets
  // it, in either direction.
  bool abort = !GetParam().abort;
  actions.BrowseProgress(10, "x", abort);
  EXPECT_EQ(abort, GetParam().abort);
}

const AbortRow kAbortRows[] = {
    {"Neither", false, false, false},
    {"Closing", true, false, true},
    {"Cancelled", false, true, true},
    {"Both", true, true, true},
};

// The generator puts the row's name into the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, ProgressAbortTest, ::testing::ValuesIn(kAbortRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicActionsTest, CompletionFreesTheBarClearsTheCancelAndUpdates)
{
  bool abort = false;
  actions.BrowseProgress(10, "x", abort);
  // The cancel request must not outlive the browse it was meant for, or the next browse would
  // abort at its first progress call.
  S.FCancelMP3Browse = true;
  actions.BrowseCompleted();
  EXPECT_FALSE(host.bar);
  EXPECT_FALSE(S.FCancelMP3Browse);
  EXPECT_EQ(host.updates, 1);
  // The next browse gets a bar of its own.
  actions.BrowseProgress(0, "y", abort);
  EXPECT_EQ(host.barsMade, 2);
}

TEST_F(MusicActionsTest, AfterTranslateTheFindActionTakesTheExplorersCaption)
{
  actions.AfterTranslate();
  EXPECT_EQ(host.findCaption, "Suchen...");
}

// ---- copying play-list files

TEST_F(MusicActionsTest, CopyGoesIntoTheChosenFolderUnderEachFilesName)
{
  host.copyTarget = "/old/target/";
  // The old target ends in a slash and the chosen one does not. The choice is recorded as it
  // stands, and the joined paths still get exactly one separator.
  host.chosen = "/new/place";
  actions.CopyPlayListFiles({"/m/a b.mp3", "/n/c.mp3"});
  ASSERT_EQ(host.browserCalls.size(), 1u);
  EXPECT_EQ(host.browserCalls[0].start, "/old/target/");
  EXPECT_FALSE(host.browserCalls[0].prompt.isEmpty());
  EXPECT_EQ(host.copyTarget, "/new/place");
  EXPECT_EQ(host.copySources, QStringList({"/m/a b.mp3", "/n/c.mp3"}));
  EXPECT_EQ(host.copyTargets, QStringList({"/new/place/a b.mp3", "/new/place/c.mp3"}));
}

// With chosen left empty the dialog is cancelled, yet the fake has filled in the start folder.
// Neither the copy nor the recorded target may follow from that.
TEST_F(MusicActionsTest, CancelledCopyCopiesNothingAndKeepsTheTarget)
{
  host.copyTarget = "/old/target/";
  actions.CopyPlayListFiles({"/m/a.mp3"});
  EXPECT_TRUE(host.copySources.isEmpty());
  EXPECT_EQ(host.copyTarget, "/old/target/");
}

// ---- sounds

struct SoundRow {
  const char* name;
  QString file;
  bool byFolder;
  bool busy;
  QStringList log;
  // Expected FSoundStartedAuto after the call: true when the folder asked for the sound, false
  // when the user did. It is compared just for rows that log something.
  bool startedAuto;
  QString recentFile;
};

class PlaySoundTest : public MusicActionsTest, public ::testing::WithParamInterface<SoundRow> {};

TEST_P(PlaySoundTest, PlaysAndRecords)
{
  const SoundRow& row = GetParam();
  host.busy = row.busy;
  // Presetting the opposite value makes the later comparison prove that playing wrote the flag.
  S.FSoundStartedAuto = !row.startedAuto;
  actions.PlaySoundFile(row.file, row.byFolder);
  EXPECT_EQ(host.log, row.log);
  if (!row.log.isEmpty()) {
    EXPECT_EQ(S.FSoundStartedAuto, row.startedAuto);
  }
  EXPECT_EQ(host.recentFile, row.recentFile);
  // The image folder is recorded along with the file: "/f/song.mp3" gives "/f", and without a
  // recent file it stays empty.
  EXPECT_EQ(host.recentImageFolder,
            row.recentFile.isEmpty() ? QString() : QFileInfo(row.recentFile).absolutePath());
}

// A play list is recognised whatever the case of its extension and goes to the explorer, any other
// sound here to the small player. A sound becomes a recent file just when the user picked it and
// it is no play list. Busy holds back the play list but not the mp3.
const SoundRow kSoundRows[] = {
    {"FolderMp3", "/f/song.mp3", true, false, {"play /f/song.mp3"}, true, ""},
    {"UsersMp3BecomesRecent", "/f/song.mp3", false, false, {"play /f/song.mp3"}, false,
     "/f/song.mp3"},
    {"FolderPlayList", "/f/list.M3U", true, false, {"clear", "load /f/list.M3U 1"}, true, ""},
    {"UsersPlayList", "/f/list.m3u", false, false, {"clear", "load /f/list.m3u 1"}, false, ""},
    // A refresh fills the lists: neither cleared nor a second thread.
    {"PlayListWhileBusy", "/f/list.m3u", true, true, {}, false, ""},
    {"Mp3WhileBusy", "/f/song.mp3", true, true, {"play /f/song.mp3"}, true, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, PlaySoundTest, ::testing::ValuesIn(kSoundRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The second call with the same name shows the player but starts nothing, since that file is still
// playing. Names are compared with case, so "song.mp3" after "Song.mp3" is a new start.
TEST_F(MusicActionsTest, TheFilePlayingAlreadyIsNotStartedAgainButOtherCaseIsAnotherFile)
{
  actions.PlaySoundFile("/f/Song.mp3", true);
  actions.PlaySoundFile("/f/Song.mp3", true);
  EXPECT_TRUE(host.playerShown);
  EXPECT_EQ(host.log, QStringList({"play /f/Song.mp3"}));
  actions.PlaySoundFile("/f/song.mp3", true);
  EXPECT_EQ(host.log, QStringList({"play /f/Song.mp3", "play /f/song.mp3"}));
  // Stopped, the same file plays again.
  host.playing = false;
  // This call comes from the user, so it also turns FSoundStartedAuto from true, left by the
  // folder's calls, to false.
  actions.PlaySoundFile("/f/song.mp3", false);
  EXPECT_EQ(host.log.size(), 3);
  EXPECT_FALSE(S.FSoundStartedAuto);
}

// A folder's settings through the lookup into the actions.
class FolderSoundToActions : public TFolderSoundHost {
public:
  // Keeps a reference, so the actions must outlive this host; the tests pass the fixture's member.
  explicit FolderSoundToActions(TMusicActions& actions) : actions(actions) {}
  void Repaint() override {}
  // The result is the state of the message's check box, not an answer to a question. Each text is
  // kept so that a test can count how often the user was bothered.
  bool ShowCheckMessage(const QString&, const QString& text, const QString&) override
  {
    messages << text;
    return checkBox;
  }
  void PlaySoundFile(const QString& f, bool byFolder) override { actions.PlaySoundFile(f, byFolder); }
  TMusicActions& actions;
  QStringList messages;
  bool checkBox = false;
};

TEST_F(MusicActionsTest, FolderSettingsPlayFromTheSubFolderWithoutChangingTheCurrentFolder)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath("sounds"));
  testenv::WriteFile(dir.filePath("sounds/intro.mp3"), "ID3");
  // The file name is relative to the folder that holds the settings. The lookup must resolve it
  // there without switching the process's current folder, which is compared before and after.
  testenv::WriteFile(dir.filePath("picrova.ini"), "[SoundSetup]\nFileNameMP3=sounds/intro.mp3\n");
  FolderSoundToActions soundHost(actions);
  const QString before = QDir::currentPath();
  PlayFolderSound(dir.path(), S.FShowSoundErrors, soundHost);
  EXPECT_EQ(QDir::currentPath(), before);
  EXPECT_EQ(host.log, QStringList({"play " + dir.filePath("sounds/intro.mp3")}));
  EXPECT_TRUE(S.FSoundStartedAuto);
  EXPECT_TRUE(host.recentFile.isEmpty()) << "a folder's sound is no recent file";
}

// A play list named in the settings takes the explorer's path instead of the small player's: the
// old list is cleared first, then the new one is loaded with automatic start.
TEST_F(MusicActionsTest, FolderPlayListIsLoadedAndStartedInTheExplorer)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testenv::WriteFile(dir.filePath("party.m3u"), "#EXTM3U\n");
  testenv::WriteFile(dir.filePath("picrova.ini"), "[SoundSetup]\nFileNameMP3=party.m3u\n");
  FolderSoundToActions soundHost(actions);
  PlayFolderSound(dir.path(), S.FShowSoundErrors, soundHost);
  EXPECT_EQ(host.log, QStringList({"clear", "load " + dir.filePath("party.m3u") + " 1"}));
}

// The first call reports with the box unchecked, the second with it checked, which clears
// FShowSoundErrors through the argument. The third then stays silent, so three calls give two
// messages.
TEST_F(MusicActionsTest, MissingFolderSoundAsksUntilTheBoxIsCheckedAndPlaysNothing)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testenv::WriteFile(dir.filePath("picrova.ini"), "[SoundSetup]\nFileNameMP3=gone.mp3\n");
  FolderSoundToActions soundHost(actions);
  PlayFolderSound(dir.path(), S.FShowSoundErrors, soundHost);
  soundHost.checkBox = true;
  PlayFolderSound(dir.path(), S.FShowSoundErrors, soundHost);
  PlayFolderSound(dir.path(), S.FShowSoundErrors, soundHost);
  EXPECT_EQ(soundHost.messages.size(), 2);
  EXPECT_FALSE(S.FShowSoundErrors);
  EXPECT_TRUE(host.log.isEmpty());
}

// ---- the music folder actions

class MusicFolderTest : public MusicActionsTest {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works on an invalid
  // temporary folder.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QTemporaryDir dir;
};

// The folder is passed without a trailing slash and appears with one everywhere. The slide show
// stops before the page changes, and the browse comes last.
TEST_F(MusicFolderTest, FolderGoesToThePageTheRecentListsAndTheExplorer)
{
  EXPECT_TRUE(actions.MRUFolderMP3(dir.path()));
  const QString folder = dir.path() + "/";
  EXPECT_EQ(host.log, QStringList({"stop show", "music page", "browse " + folder}));
  EXPECT_EQ(host.recentMusicFolder, folder);
  EXPECT_EQ(host.initialDir, folder);
  EXPECT_EQ(host.updates, 1);
  EXPECT_EQ(host.pumps, 0);
}

// The slide show is stopped before the folder is checked, so that one line is logged even for a
// refusal; page, recent list and explorer stay untouched.
TEST_F(MusicFolderTest, MissingFolderIsRefused)
{
  EXPECT_FALSE(actions.MRUFolderMP3(dir.path() + "/gone"));
  EXPECT_EQ(host.log, QStringList({"stop show"}));
  EXPECT_TRUE(host.recentMusicFolder.isEmpty());
}

// Both choices succeed at once and are recorded as recent, but the explorer is left alone until
// the scan ends. The second choice replaces the first as the waiting folder, so just one browse
// follows.
TEST_F(MusicFolderTest, ARunningScanIsCancelledAndTheFolderChosenLastIsBrowsedAtItsEnd)
{
  QTemporaryDir second;
  ASSERT_TRUE(second.isValid());
  host.scanning = true;
  host.busy = true;
  // Two quick choices while the scan runs: neither waits in a loop, and
  // the scan is told to stop.
  EXPECT_TRUE(actions.MRUFolderMP3(dir.path()));
  EXPECT_TRUE(actions.MRUFolderMP3(second.path()));
  EXPECT_EQ(host.pumps, 0);
  EXPECT_TRUE(S.FCancelMP3Browse);
  EXPECT_TRUE(host.log.filter(QRegularExpression("^browse ")).isEmpty())
      << host.log.join(u'|').toStdString();
  EXPECT_EQ(host.recentMusicFolder, second.path() + "/");

  // The flags must drop before the end is reported, because the waiting folder is browsed from
  // within BrowseCompleted.
  host.scanning = false;
  host.busy = false;
  actions.BrowseCompleted();
  EXPECT_FALSE(S.FCancelMP3Browse);
  EXPECT_EQ(host.log.filter("browse"), QStringList({"browse " + second.path() + "/"}));
  // A later end browses nothing more.
  actions.BrowseCompleted();
  EXPECT_EQ(host.log.filter("browse").size(), 1);
}

// Closing drops the waiting folder instead of starting a new browse, while the cancel request is
// still cleared.
TEST_F(MusicFolderTest, ClosingBeforeTheScanEndsBrowsesNothing)
{
  host.scanning = true;
  actions.MRUFolderMP3(dir.path());
  S.FClosing = true;
  host.scanning = false;
  actions.BrowseCompleted();
  EXPECT_TRUE(host.log.filter("browse").isEmpty());
  EXPECT_FALSE(S.FCancelMP3Browse);
}

TEST_F(MusicFolderTest, BrowseAsksForAMusicFolderWithoutBoxAndOpensIt)
{
  host.explorerFolder = "/music/";
  host.chosen = dir.path();
  actions.BrowseMusicFolder();
  ASSERT_EQ(host.browserCalls.size(), 1u);
  EXPECT_EQ(host.browserCalls[0].prompt, "Please select music folder:");
  EXPECT_EQ(host.browserCalls[0].start, "/music/");
  EXPECT_EQ(host.log.last(), "browse " + dir.path() + "/");
}

// Nothing is logged at all: a cancelled dialog does not even stop the slide show.
TEST_F(MusicFolderTest, CancelledBrowseOpensNothing)
{
  actions.BrowseMusicFolder();
  EXPECT_EQ(host.browserCalls.size(), 1u);
  EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(MusicFolderTest, SyncActionsOpenTheOtherSidesFolder)
{
  S.FPath = dir.path() + "/";
  actions.ActFileSyncMP3Execute();
  EXPECT_TRUE(host.log.contains("browse " + S.FPath));
  // The browse above moved the fake explorer to S.FPath, so it gets a different folder here;
  // otherwise the second half could not tell the two sides apart.
  host.explorerFolder = "/music/x/";
  actions.ActFileSyncBMPExecute();
  EXPECT_EQ(host.log.last(), "image folder /music/x/");
}

TEST_F(MusicActionsTest, PlayListSwitchLoadsAndStarts)
{
  actions.LoadPlayListAndPlay("/p/list.m3u");
  EXPECT_EQ(host.log, QStringList({"load /p/list.m3u 1"}));
}

// The play list waits for the scan to end and is loaded once; the second completion finds nothing
// left to do.
TEST_F(MusicActionsTest, PlayListSwitchDuringTheStartUpBrowseLoadsWhenItEnds)
{
  host.scanning = true;
  actions.LoadPlayListAndPlay("/p/list.m3u");
  EXPECT_TRUE(host.log.isEmpty());
  host.scanning = false;
  actions.BrowseCompleted();
  EXPECT_EQ(host.log.filter("load"), QStringList({"load /p/list.m3u 1"}));
  actions.BrowseCompleted();
  EXPECT_EQ(host.log.filter("load").size(), 1);
}

// Each completion carries out one waiting item, the folder before the play list even though the
// play list was asked for first. The fake's browse reports no end of its own, so the test calls
// BrowseCompleted again to let the play list follow.
TEST_F(MusicFolderTest, AFolderChosenBeforeThePlayListSwitchRanIsBrowsedFirst)
{
  host.scanning = true;
  actions.LoadPlayListAndPlay("/p/list.m3u");
  actions.MRUFolderMP3(dir.path());
  host.scanning = false;
  actions.BrowseCompleted();
  // The pattern leaves out lines such as "stop show" and "music page", so just the order of
  // browsing and loading is compared.
  EXPECT_EQ(host.log.filter(QRegularExpression("^(browse|load)")),
            QStringList({"browse " + dir.path() + "/"}));
  actions.BrowseCompleted();
  EXPECT_EQ(host.log.filter(QRegularExpression("^(browse|load)")),
            QStringList({"browse " + dir.path() + "/", "load /p/list.m3u 1"}));
}

}  // namespace
