#include "music/ui/media_player.h"

#include "music/media/media_back_end.h"
#include "tests/music/ui/player_fixtures.h"
#include "tests/support/fresh_process.h"
#include "tests/support/loaded_libraries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

using playerfix::TMp3Kind;

// Waits on the back end guard only against a hang: on a loaded machine its
// pace is no measure of anything.
constexpr int kHangMs = 60000;

// ---- the volume mapping

struct VolumeRow {
  const char* name;
  int volume;
  int level;
  int readBack;
};
PICROVA_PRINT_ROW_BY_NAME(VolumeRow)

class PlayerVolume : public ::testing::TestWithParam<VolumeRow> {};

TEST_P(PlayerVolume, LevelAndReadBackAlsoThroughTheOutput)
{
  const VolumeRow& row = GetParam();
  EXPECT_EQ(VolumeToLevel(row.volume), row.level);
  EXPECT_EQ(LevelToVolume(row.level), row.readBack);
  // The gain handed to the back end comes back as the same level.
  TSimpleMediaPlayer player;
  player.SetVolume(row.volume);
  EXPECT_EQ(player.Volume(), row.readBack);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlayerVolume,
                         ::testing::Values(VolumeRow{"silence", 0, -10000, 0},
                                           VolumeRow{"one", 1, -8495, 1},
                                           VolumeRow{"ten", 10, -4793, 10},
                                           VolumeRow{"half", 50, -1462, 50},
                                           VolumeRow{"ninety_nine_is_full", 99, 0, 99},
                                           VolumeRow{"hundred_reads_99", 100, 0, 99},
                                           VolumeRow{"top_of_the_scale", 255, 0, 99},
                                           VolumeRow{"below_zero_is_silence", -5, -10000, 0}));

TEST(PlayerVolume, GainOfALevel)
{
  EXPECT_EQ(LevelToGain(-10000), 0.0f) << "silence is exactly no gain";
  EXPECT_FLOAT_EQ(LevelToGain(0), 1.0f);
  EXPECT_FLOAT_EQ(LevelToGain(-2000), 0.1f);
  EXPECT_EQ(GainToLevel(0.0f), -10000);
  EXPECT_EQ(GainToLevel(1.0f), 0);
  EXPECT_EQ(GainToLevel(0.1f), -2000);
  EXPECT_EQ(GainToLevel(LevelToGain(-1462)), -1462);
}

// ---- on the real back end, with files made once for the suite

struct TFiles {
  QTemporaryDir dir;
  QString cbr1;      // one second, constant bit rate
  QString cbr2;      // two seconds, constant bit rate
  QString cbr4;      // four seconds, constant bit rate
  QString vbrXing2;  // two seconds with a Xing header
  QString vbr2;      // two seconds without one
  QString random;
  QString error;
};

class MediaPlayer : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    files = std::make_unique<TFiles>();
    const QString& d = files->dir.path();
    files->cbr1 = d + "/one.mp3";
    files->cbr2 = d + "/cbr.mp3";
    files->cbr4 = d + "/four.mp3";
    files->vbrXing2 = d + "/vbr xing.mp3";
    files->vbr2 = d + "/vbr.mp3";
    files->random = d + "/random.mp3";
    for (const auto& [path, kind, seconds] :
         {std::tuple{files->cbr1, TMp3Kind::Cbr, 1.0}, {files->cbr2, TMp3Kind::Cbr, 2.0},
          {files->cbr4, TMp3Kind::Cbr, 4.0},
          {files->vbrXing2, TMp3Kind::VbrXing, 2.0}, {files->vbr2, TMp3Kind::Vbr, 2.0}}) {
      files->error = playerfix::EncodeMp3(path, kind, seconds);
      if (!files->error.isEmpty())
        return;
    }
    QByteArray noise(20000, '\0');
    quint32 x = 2463534242u;
    for (char& c : noise) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    testenv::WriteFile(files->random, noise);
  }
  static void TearDownTestSuite() { files.reset(); }

  void SetUp() override
  {
    ASSERT_TRUE(files->error.isEmpty()) << files->error.toStdString();
    player.OnError = [this](QObject* sender, const QString& message) {
      EXPECT_EQ(sender, &player);
      errors << message;
    };
    player.OnPlayComplete = [this](QObject* sender) {
      EXPECT_EQ(sender, &player);
      ++completions;
      modeAtCompletion = player.Mode();
    };
  }

  void OpenAndPlay(const QString& file)
  {
    player.SetFileName(file);
    ASSERT_TRUE(player.Open()) << errors.join("; ").toStdString();
    player.Play();
    ASSERT_TRUE(QTest::qWaitFor([this] { return player.Playing(); }, kHangMs));
  }

  // Runs the event loop until `done`, keeping each position read while the
  // title plays: where playback went says more than how long it took.
  template <class TDone>
  bool PlayUntil(TDone done)
  {
    return QTest::qWaitFor(
        [&] {
          if (player.Mode() == State_Running)
            positions.push_back(player.Position());
          return done();
        },
        kHangMs);
  }

  // Whether a position from `low` up to below `high` was read.
  bool Read(std::int64_t low, std::int64_t high = std::numeric_limits<std::int64_t>::max()) const
  {
    return std::any_of(positions.begin(), positions.end(),
                       [&](std::int64_t p) { return p >= low && p < high; });
  }

  static std::unique_ptr<TFiles> files;
  // The machine may have no sound device; the back end then plays into a
  // sink of its own at the same pace.
  playerfix::TAudioOutputs outputs{true};
  TSimpleMediaPlayer player;
  QStringList errors;
  int completions = 0;
  TFilterState modeAtCompletion = State_Running;
  std::vector<std::int64_t> positions;
};

std::unique_ptr<TFiles> MediaPlayer::files;

TEST_F(MediaPlayer, OpensAValidFileButNeitherAMissingOneNorRandomBytes)
{
  player.SetFileName(files->dir.path() + "/missing.mp3");
  EXPECT_FALSE(player.Open());
  EXPECT_TRUE(errors.isEmpty()) << "a missing file is no error to show";
  EXPECT_FALSE(player.IsOpen());

  player.SetFileName(files->dir.path());
  EXPECT_FALSE(player.Open()) << "a folder is no file";

  player.SetFileName(files->random);
  EXPECT_FALSE(player.Open());
  EXPECT_FALSE(player.IsOpen());
  ASSERT_EQ(errors.size(), 1);
  EXPECT_NE(player.Error, 0);
  EXPECT_EQ(errors[0], QStringLiteral("Error playing file: %1").arg(player.Error));

  errors.clear();
  player.SetFileName(files->cbr1);
  // Only the player's answer opens a title; its time-out answers false.
  ASSERT_TRUE(player.Open());
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(player.IsOpen());
  EXPECT_EQ(player.Mode(), State_Stopped);
  EXPECT_EQ(player.Position(), 0);

  player.Close();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.Length(), 0);
  EXPECT_EQ(player.Mode(), State_Stopped);
}

// The back end costs a good part of the program's start, and a player that
// never plays never makes it; the volume set before goes into it.
TEST_F(MediaPlayer, TheFirstOpenMakesTheBackEndWithTheVolumeSetBefore)
{
  EXPECT_FALSE(player.HasBackEnd());
  player.SetVolume(50);
  EXPECT_EQ(player.Volume(), 50);
  player.SetFileName(files->dir.path() + "/missing.mp3");
  EXPECT_FALSE(player.Open());
  EXPECT_FALSE(player.HasBackEnd()) << "a file that is not there needs no back end";

  player.SetFileName(files->cbr1);
  ASSERT_TRUE(player.Open()) << errors.join("; ").toStdString();
  EXPECT_TRUE(player.HasBackEnd());
  EXPECT_EQ(player.Volume(), 50);
  player.SetVolume(10);
  EXPECT_EQ(player.Volume(), 10);

  // A file the back end refuses leaves it for a clean one at the next open.
  player.SetFileName(files->random);
  EXPECT_FALSE(player.Open());
  player.SetFileName(files->cbr1);
  ASSERT_TRUE(player.Open()) << errors.join("; ").toStdString();
  EXPECT_EQ(player.Volume(), 10);
}

// In a process of its own, which has opened no title before: the media
// framework and everything beneath it come with the first title, and none
// of it with the player, its volume or a file that is not there.
class MediaModuleLoading : public MediaPlayer {};

TEST_F(MediaModuleLoading, TheFrameworkIsLoadedByTheFirstTitleNotByTheStart)
{
  if (testenv::RanInFreshProcess())
    return;
  EXPECT_FALSE(LibraryIsLoaded("libQt6Multimedia.so"));
  EXPECT_FALSE(LibraryIsLoaded("libpulse.so"));
  player.SetVolume(30);
  player.SetFileName(files->dir.path() + "/missing.mp3");
  EXPECT_FALSE(player.Open());
  EXPECT_FALSE(LibraryIsLoaded("libQt6Multimedia.so"));

  player.SetFileName(files->cbr1);
  ASSERT_TRUE(player.Open()) << errors.join("; ").toStdString();
  EXPECT_TRUE(LibraryIsLoaded("libQt6Multimedia.so"));
  EXPECT_TRUE(LibraryIsLoaded(QFileInfo(MediaModuleFile()).fileName().toStdString()));
  EXPECT_EQ(player.Volume(), 30);
}

// A module that is not there is an error on opening a title, said once per
// open, and the player opens the title once the module is found again.
class MediaModuleMissing : public MediaPlayer {
protected:
  void TearDown() override { SetMediaModuleFile({}); }
};

TEST_F(MediaModuleMissing, ATitleOpensNothingAndSaysWhyUntilTheModuleIsFound)
{
  const QString missing = files->dir.path() + "/no-such-module.so";
  SetMediaModuleFile(missing);
  player.SetVolume(20);
  player.SetFileName(files->cbr1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(player.Open());
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.HasBackEnd());
    EXPECT_EQ(player.Mode(), State_Stopped);
    EXPECT_EQ(player.Length(), 0);
    ASSERT_EQ(errors.size(), attempt + 1);
    EXPECT_TRUE(errors.back().startsWith("Could not load the audio back end: "))
        << errors.back().toStdString();
    EXPECT_TRUE(errors.back().contains(missing)) << errors.back().toStdString();
  }
  EXPECT_EQ(player.Volume(), 20);

  // Without a handler the error is the player's exception, not a crash.
  TSimpleMediaPlayer unhandled;
  unhandled.SetFileName(files->cbr1);
  EXPECT_THROW(unhandled.Open(), EMCIDeviceError);

  SetMediaModuleFile({});
  errors.clear();
  ASSERT_TRUE(player.Open()) << errors.join("; ").toStdString();
  EXPECT_TRUE(player.HasBackEnd());
  EXPECT_EQ(player.Volume(), 20);
}

TEST_F(MediaPlayer, NeedsAnOpenFileToPlayPauseOrSeek)
{
  player.Play();
  player.PauseOnly();
  player.SetPosition(100);
  EXPECT_EQ(errors, QStringList({"No file open", "No file open", "No file open"}));
  errors.clear();
  player.Stop();
  player.Pause();
  EXPECT_TRUE(errors.isEmpty()) << "stop and pause of nothing do nothing";
  EXPECT_EQ(player.Mode(), State_Stopped);
  EXPECT_FALSE(player.Playing());

  TSimpleMediaPlayer unhandled;
  try {
    unhandled.Play();
    FAIL() << "no exception";
  } catch (const EMCIDeviceError& e) {
    EXPECT_EQ(e.Message(), "No file open");
  }
}

struct LengthRow {
  const char* name;
  QString TFiles::*file;
  bool knownAtLoad;      // the back end's own duration before playback
  bool headerEstimate;   // the MPEG header alone tells the length
};
PICROVA_PRINT_ROW_BY_NAME(LengthRow)

class MediaPlayerLength : public MediaPlayer, public ::testing::WithParamInterface<LengthRow> {};

TEST_P(MediaPlayerLength, KnownFromTheStartAndOnceTheBackEndTells)
{
  const LengthRow& row = GetParam();
  player.SetFileName((*files).*row.file);
  ASSERT_TRUE(player.Open());
  // Before playback: the back end's value for a file with a Xing header,
  // the MPEG header's estimate otherwise, which only a constant bit rate
  // makes right; there is a length in every case.
  const std::int64_t atLoad = player.Length();
  EXPECT_GT(atLoad, 0);
  if (row.headerEstimate) {
    EXPECT_NEAR(atLoad, 2000, 150);
  }
  player.Play();
  // The back end tells once playback is under way.
  EXPECT_TRUE(QTest::qWaitFor([this] { return std::abs(player.Length() - 2000) <= 150; }, kHangMs));
  const std::int64_t length = player.Length();
  EXPECT_NEAR(length, 2000, 150);
  if (row.knownAtLoad) {
    EXPECT_EQ(length, atLoad);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MediaPlayerLength,
                         ::testing::Values(LengthRow{"cbr", &TFiles::cbr2, false, true},
                                           LengthRow{"vbr_with_xing", &TFiles::vbrXing2, true, true},
                                           LengthRow{"vbr_without_xing", &TFiles::vbr2, false, false}));

TEST_F(MediaPlayer, SeeksAlsoBeforeTheBackEndKnowsTheDuration)
{
  // Written before playback of a file whose duration comes only with it:
  // the write waits, reads back at once, and playback goes on from there.
  player.SetFileName(files->cbr4);
  ASSERT_TRUE(player.Open());
  player.SetPosition(2400);
  EXPECT_EQ(player.Position(), 2400);
  player.Play();
  ASSERT_TRUE(PlayUntil([this] { return player.Position() >= 2500 || completions > 0; }));
  // A loaded machine may hold the polls back until the title has ended: an
  // end with no position before the written one read went on from there too.
  EXPECT_TRUE(Read(2500, 4000) || completions > 0) << "playback went on from the written position";
  EXPECT_FALSE(Read(0, 2300)) << "and never from the start";

  // Once the duration is known the seek is the back end's at once.
  positions.clear();
  player.SetPosition(300);
  EXPECT_NEAR(player.Position(), 300, 60);
  // A loaded machine may still read the old place for a while: the wait is
  // for the new one, and only reaching the end without it fails.
  ASSERT_TRUE(PlayUntil([this] { return Read(400, 2400) || completions > 0; }));
  EXPECT_TRUE(Read(400, 2400)) << "playback went on from the new position";
  EXPECT_EQ(completions, 0);
}

TEST_F(MediaPlayer, PauseHoldsThePositionAndPauseTwiceResumes)
{
  OpenAndPlay(files->cbr4);
  ASSERT_TRUE(PlayUntil([this] { return player.Position() >= 200 || completions > 0; }));
  player.PauseOnly();
  ASSERT_EQ(player.Mode(), State_Paused);
  const std::int64_t held = player.Position();
  EXPECT_GE(held, 200);
  EXPECT_LT(held, 3900);
  // While another title plays on the same back end, the paused one does
  // not move on.
  TSimpleMediaPlayer other;
  other.SetFileName(files->cbr1);
  ASSERT_TRUE(other.Open());
  other.Play();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.Position() >= 300 || !other.Playing(); }, kHangMs));
  EXPECT_NEAR(player.Position(), held, 30) << "a paused title does not move on";
  other.Close();

  player.Stop();
  EXPECT_EQ(player.Mode(), State_Paused) << "stop acts only while playing";

  player.Pause();
  ASSERT_EQ(player.Mode(), State_Running);
  positions.clear();
  EXPECT_TRUE(PlayUntil([&] { return player.Position() > held + 100 || completions > 0; }));
  EXPECT_TRUE(Read(held + 100, 4000)) << "playback went on from where it was held";
  EXPECT_FALSE(Read(0, held - 30)) << "and never from the start";

  player.Pause();
  EXPECT_EQ(player.Mode(), State_Paused);
  player.Pause();
  EXPECT_EQ(player.Mode(), State_Running);
  player.Stop();
  EXPECT_EQ(player.Mode(), State_Stopped);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(MediaPlayer, OneEndEventAtEachEndOfTheTitle)
{
  OpenAndPlay(files->cbr2);
  ASSERT_TRUE(PlayUntil([this] { return completions > 0; }));
  // Played through, not skipped to its end.
  EXPECT_TRUE(Read(1000, 1600)) << "half of it";
  EXPECT_TRUE(Read(1600)) << "four fifths of it";
  EXPECT_EQ(modeAtCompletion, State_Stopped);
  EXPECT_EQ(player.Mode(), State_Stopped);
  EXPECT_TRUE(player.IsOpen()) << "the title stays open at its end";

  // A second end event for the same end would come before the end of a
  // second play-through.
  positions.clear();
  player.Rewind();
  player.Play();
  ASSERT_TRUE(PlayUntil([this] { return completions > 1; }));
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(Read(0, 1000)) << "from the start again";
  EXPECT_TRUE(Read(1600)) << "to the end again";
  EXPECT_EQ(player.Mode(), State_Stopped);
}

TEST_F(MediaPlayer, AutoRepeatStartsTheTitleAgain)
{
  player.AutoRepeat = true;
  OpenAndPlay(files->cbr2);
  ASSERT_TRUE(PlayUntil([this] { return completions > 0; }));
  EXPECT_EQ(modeAtCompletion, State_Running) << "restarted before the event";
  EXPECT_TRUE(Read(1600)) << "the first time to its end";
  positions.clear();
  ASSERT_TRUE(PlayUntil([this] { return completions > 1; }));
  EXPECT_TRUE(Read(0, 1000)) << "from the start again";
  EXPECT_TRUE(Read(1600)) << "to its end again";
  EXPECT_TRUE(player.Playing());
  player.Close();
}

TEST_F(MediaPlayer, WithoutASoundOutputOpensNothingAndSaysSo)
{
  OpenAndPlay(files->cbr2);
  SetAudioOutputCheck([] { return false; });
  player.SetFileName(files->cbr1);
  EXPECT_FALSE(player.Open());
  EXPECT_EQ(errors, QStringList({"Error playing file: 1"}));
  EXPECT_EQ(player.Error, 1);
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.Mode(), State_Stopped) << "the title played before stopped";
  EXPECT_EQ(player.Position(), 0);
  EXPECT_EQ(player.Length(), 0);
}

}  // namespace
