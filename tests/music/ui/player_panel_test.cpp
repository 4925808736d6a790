/*
 * Checks the player panel twice: with fake players on a clock moved by hand, and with the real
 * back end playing encoded files. In the first setting the panel gets its players from a factory,
 * and the tests reach them through the panel or the shared log. A test sets the panel's options
 * and callbacks, opens a file, advances the clock and ticks the panel itself, then ends a title
 * with Finish(). A player that ended while fading out is freed only when the event loop runs,
 * which is why some tests wait for 0 ms. In the second setting real time passes, so the checks
 * allow for its pace.
 */
#include "music/ui/player_panel.h"

#include "core/controls/draw_helpers.h"
#include "core/message_sink.h"
#include "music/player_bitmaps.h"
#include "music/player_panel_rules.h"
#include "music/ui/focus_button.h"
#include "music/ui/sound_tracker.h"
#include "tests/music/ui/player_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

using playerfix::TFakePlayer;

// The ticker holds its text three times in a row, so expected texts are written once and tripled
// here.
QString Thrice(const QString& once)
{
  return once + once + once;
}

// The first image of a button's strip is the resource's normal image.
QImage FirstImage(const TFocusButton& button)
{
  // The strip holds four images of equal width side by side, so a quarter of it is one image.
  const QImage& strip = button.Glyph().Image();
  return strip.copy(0, 0, strip.width() / 4, strip.height());
}

QImage ResourceImage(const QString& name)
{
  InitPlayerBitmaps();
  TBitmap bitmap;
  LoadBitmapResource(name, bitmap, false);
  return bitmap.Image();
}

// A panel without a file: nothing open, nothing to click, no time shown.
void ExpectNoFile(const TPnPlayerMP3& panel)
{
  EXPECT_EQ(panel.FileName(), "<none>");
  EXPECT_EQ(panel.TickerLabel()->text(), "<none>");
  EXPECT_FALSE(panel.Player()->IsOpen());
  EXPECT_FALSE(panel.Timer()->isActive());
  // isHidden() asks whether the widget itself was hidden, so this does not pass merely because the
  // panel is not on screen.
  EXPECT_TRUE(panel.TimeLabel()->isHidden());
  EXPECT_TRUE(panel.TimeLabel()->text().isEmpty());
  EXPECT_TRUE(panel.VolumeBar()->isHidden());
  EXPECT_EQ(panel.PositionBar()->Max(), 0);
  EXPECT_FALSE(panel.PlayButton()->isEnabled());
  EXPECT_FALSE(panel.StopButton()->isEnabled());
  EXPECT_FALSE(panel.ShowsPauseGlyph());
}

// Fixture with a shown panel whose players are all fakes. The fakes refer to the clock and the
// log, and the callbacks to the counters, so the panel has to go before any of these.
class PlayerPanel : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    a = dir.filePath("a.mp3");
    b = dir.filePath("b.mp3");
    // The files must exist for the fake's Open() and for the tags, but their ten frames do not set
    // the playing time: that comes from log.lengths, here 20 s and 30 s.
    playerfix::WriteFramesMp3(a, 10);
    playerfix::WriteFramesMp3(b, 10);
    playerfix::WriteTag(a, "Tune", "Band", "Record");
    playerfix::WriteTag(b, "Other");
    log.lengths[a] = 20000;
    log.lengths[b] = 30000;
    // The panel calls this whenever it needs another player, so log.created counts the players it
    // asked for.
    panel = std::make_unique<TPnPlayerMP3>(
        nullptr, [this] { return std::make_unique<TFakePlayer>(clock, log); });
    panel->resize(300, 70);
    panel->show();
    panel->OnSongComplete = [this](QObject* sender) {
      EXPECT_EQ(sender, panel.get());
      ++songsComplete;
    };
  }

  // nextNames is declared after the panel and would be destroyed before it; freeing the panel here
  // keeps everything its callbacks use alive until it is gone.
  void TearDown() override { panel.reset(); }

  // The cast holds because the factory makes nothing but TFakePlayer; a null pointer stays null,
  // which FadeOut() relies on.
  TFakePlayer* Fake() const { return static_cast<TFakePlayer*>(panel->Player()); }
  TFakePlayer* FadeOut() const { return static_cast<TFakePlayer*>(panel->FadeOutPlayer()); }

  // The clock moves on, then the timer ticks once.
  void Tick(std::uint32_t ms = TPnPlayerMP3::kTimerInterval)
  {
    // The clock moves first because the tick reads the player's position. Calling TimerTick()
    // directly spares the test from waiting in real time.
    clock.Advance(ms);
    panel->TimerTick();
  }

  // Names the next titles in order, then none; counts the questions.
  void NextTitles(QStringList names)
  {
    nextNames = std::move(names);
    panel->OnNextTitle = [this](QObject* sender, QString& name) {
      EXPECT_EQ(sender, panel.get());
      ++nextAsked;
      // An empty name tells the panel that no title follows.
      name = nextNames.isEmpty() ? QString() : nextNames.takeFirst();
    };
  }

  // The member hides the free function of the same name, so the call needs the leading colons;
  // without them it would not compile.
  void ExpectNoFile() { ::ExpectNoFile(*panel); }

  QTemporaryDir dir;
  QString a, b;
  TManualTickClock clock{1000};
  TFakePlayer::TLog log;
  TRecordingMessageSink sink;
  TScopedMessageSink scopedSink{&sink};
  std::unique_ptr<TPnPlayerMP3> panel;
  QStringList nextNames;
  int nextAsked = 0;
  int songsComplete = 0;
};

TEST_F(PlayerPanel, StartsWithNoFile)
{
  EXPECT_EQ(panel->size(), QSize(300, 70));
  EXPECT_EQ(panel->minimumWidth(), 220);
  EXPECT_TRUE(panel->AutoStart);
  EXPECT_TRUE(panel->AutoReset);
  EXPECT_FALSE(panel->UseCrossFade);
  EXPECT_EQ(panel->CrossFadeMS, 5000);
  ExpectNoFile();
  EXPECT_EQ(FirstImage(*panel->PlayButton()), ResourceImage("bmpPlayerPlayNormal"));
  EXPECT_EQ(FirstImage(*panel->StopButton()), ResourceImage("bmpPlayerStopNormal"));
  EXPECT_EQ(panel->Timer()->interval(), 250);
}

TEST_F(PlayerPanel, OpensPlaysAndScrollsTheTicker)
{
  panel->SetFileName(a);
  EXPECT_EQ(panel->FileName(), a);
  ASSERT_TRUE(Fake()->IsOpen());
  EXPECT_TRUE(panel->Playing());
  EXPECT_EQ(panel->Tag().Title, "Tune");
  // 20000 ms are shown as 0:20, and the album stands in brackets because the tag has one.
  const QString text = Thrice("   Band   -   Tune (Album: Record)   <0:20>   * * *");
  EXPECT_EQ(panel->TickerText(), text);
  EXPECT_EQ(panel->PositionBar()->Max(), 20000);
  EXPECT_TRUE(panel->Timer()->isActive());
  EXPECT_TRUE(panel->TimeLabel()->isVisible());
  EXPECT_TRUE(panel->TimeLabel()->text().isEmpty()) << "empty until the first tick";
  EXPECT_TRUE(panel->VolumeBar()->isVisible());
  EXPECT_TRUE(panel->PlayButton()->isEnabled());
  EXPECT_TRUE(panel->StopButton()->isEnabled());
  EXPECT_TRUE(panel->ShowsPauseGlyph());
  EXPECT_EQ(FirstImage(*panel->PlayButton()), ResourceImage("bmpPlayerPauseNormal"));

  // The first tick shows the text unshifted and the time at 250 ms, 0:00. The next one shifts it
  // by a single character although 1000 ms pass, and 1250 ms read as 0:01.
  Tick();
  EXPECT_EQ(panel->TickerLabel()->text(), text);
  EXPECT_EQ(panel->TimeLabel()->text(), "0:00");
  Tick(1000);
  EXPECT_EQ(panel->TickerLabel()->text(), text.mid(1) + text.left(1)) << "one character a tick";
  EXPECT_EQ(panel->TimeLabel()->text(), "0:01");
  EXPECT_EQ(panel->PositionBar()->Position(), 1250);
  Fake()->SetVolume(40);
  Tick();
  EXPECT_EQ(panel->VolumeBar()->Position(), 40) << "the bar shows the player's volume";
}

TEST_F(PlayerPanel, AMissingOrBrokenFileResetsThePanel)
{
  panel->SetFileName(a);
  ASSERT_TRUE(panel->Playing());
  panel->SetFileName(dir.filePath("missing.mp3"));
  ExpectNoFile();
  EXPECT_TRUE(sink.Messages().empty()) << "a missing file is no error to show";

  // This file exists, so the fake gets past its file check and reports an error, unlike the
  // missing one, which only returns false.
  log.failing << b;
  panel->SetFileName(b);
  ExpectNoFile();
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, "Error playing file: 1");
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
  EXPECT_EQ(sink.Messages()[0].buttons, TMsgDlgButtons(mbOK));
}

// One case of a title's end: whether a next title is offered, and whether the panel may reset
// itself. A next title wins over autoReset, which matters only when none is named.
struct EndRow {
  const char* name;
  bool next;
  bool autoReset;
};
PICROVA_PRINT_ROW_BY_NAME(EndRow)

class PlayerPanelEnd : public PlayerPanel, public ::testing::WithParamInterface<EndRow> {};

TEST_P(PlayerPanelEnd, AsksForTheNextTitleThenResetsOrRewinds)
{
  const EndRow& row = GetParam();
  panel->AutoReset = row.autoReset;
  NextTitles(row.next ? QStringList{b} : QStringList{});
  panel->SetFileName(a);
  Tick(5000);
  TFakePlayer* player = Fake();
  // Finish() leaves the player at 20000 ms, so a position of 0 further down can only come from the
  // panel rewinding it.
  player->Finish();
  EXPECT_EQ(nextAsked, 1);
  EXPECT_EQ(songsComplete, 1);
  EXPECT_EQ(Fake(), player) << "one player plays title after title";
  if (row.next) {
    EXPECT_EQ(panel->FileName(), b);
    EXPECT_TRUE(panel->Playing());
    // The second file's tag has no artist and no album, so the separator and the brackets are left
    // out too.
    EXPECT_EQ(panel->TickerText(), Thrice("   Other   <0:30>   * * *"));
  } else if (row.autoReset) {
    ExpectNoFile();
  } else {
    EXPECT_EQ(panel->FileName(), a);
    EXPECT_TRUE(player->IsOpen());
    EXPECT_EQ(player->Position(), 0) << "rewound";
    EXPECT_EQ(player->Mode(), State_Stopped);
    EXPECT_TRUE(panel->PlayButton()->isEnabled());
    EXPECT_FALSE(panel->ShowsPauseGlyph());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlayerPanelEnd,
                         ::testing::Values(EndRow{"next_title", true, true},
                                           EndRow{"next_title_without_reset", true, false},
                                           EndRow{"none_and_reset", false, true},
                                           EndRow{"none_and_rewind", false, false}));

TEST_F(PlayerPanel, CrossFadeStartsTheNextTitleWhileTheOldOnePlaysOut)
{
  panel->UseCrossFade = true;
  NextTitles({b});
  panel->SetFileName(a);
  TFakePlayer* old = Fake();
  old->SetVolume(30);
  // The clock goes to 14500 and the tick to 14750, leaving 5250 of 20000 ms. The next tick leaves
  // exactly 5000, which already starts the fade: the limit is inclusive.
  clock.Advance(14750 - TPnPlayerMP3::kTimerInterval);
  Tick();
  EXPECT_EQ(nextAsked, 0) << "5250 ms left";
  EXPECT_EQ(panel->FadeOutPlayer(), nullptr);
  Tick();
  EXPECT_EQ(nextAsked, 1) << "5000 ms left";
  ASSERT_EQ(FadeOut(), old);
  EXPECT_TRUE(old->Playing()) << "the old title plays on";
  EXPECT_NE(Fake(), old);
  EXPECT_EQ(Fake()->FileName(), b);
  EXPECT_TRUE(Fake()->Playing());
  EXPECT_EQ(Fake()->Volume(), 30) << "the next title keeps the volume";
  EXPECT_EQ(panel->FileName(), b);
  // Ten ticks bring the new title to 2500 of 30000 ms, far from its own fade, while the old one is
  // still fading out.
  for (int i = 0; i < 10; ++i)
    Tick();
  EXPECT_EQ(nextAsked, 1) << "asked once";

  old->Finish();
  EXPECT_EQ(songsComplete, 0) << "the old title's end is not the panel's";
  EXPECT_EQ(panel->FadeOutPlayer(), nullptr);
  EXPECT_EQ(log.alive.size(), 2u) << "freed once its own event has returned";
  // Finish() still touches the player after its event, so the panel must put off freeing it.
  // Running the event loop once carries that out.
  QTest::qWait(0);
  ASSERT_EQ(log.alive.size(), 1u);
  EXPECT_EQ(log.alive[0], Fake());
  EXPECT_TRUE(panel->Playing()) << "the new title plays on";
  EXPECT_EQ(panel->FileName(), b);

  Fake()->Finish();
  EXPECT_EQ(songsComplete, 1);
  ExpectNoFile();
}

TEST_F(PlayerPanel, CrossFadeWithoutANextTitleStartsNothing)
{
  panel->UseCrossFade = true;
  NextTitles({});
  panel->SetFileName(a);
  TFakePlayer* player = Fake();
  // The two ticks come at 16250 and 16500 ms, both within the last 5000. With no title named the
  // panel asks again at each tick and makes no second player.
  clock.Advance(16000);
  Tick();
  Tick();
  EXPECT_EQ(nextAsked, 2);
  EXPECT_EQ(panel->FadeOutPlayer(), nullptr);
  EXPECT_EQ(log.created, 1);
  EXPECT_EQ(Fake(), player);
  EXPECT_TRUE(player->Playing());
  player->Finish();
  EXPECT_EQ(nextAsked, 3) << "asked again at the end";
  EXPECT_EQ(songsComplete, 1);
  ExpectNoFile();
}

TEST_F(PlayerPanel, CrossFadeIntoThePausedTitleRewindsOrResetsAtTheOldOnesEnd)
{
  for (const bool autoReset : {false, true}) {
    SCOPED_TRACE(autoReset ? "reset" : "rewind");
    panel->Reset();
    panel->AutoReset = autoReset;
    panel->UseCrossFade = true;
    NextTitles({b});
    panel->SetFileName(a);
    clock.Advance(16000);
    Tick();
    ASSERT_NE(FadeOut(), nullptr);
    QTest::mouseClick(panel->PlayButton(), Qt::LeftButton);
    ASSERT_EQ(Fake()->Mode(), State_Paused);
    Tick(2000);
    // While the new title plays, the old one's end goes unnoticed. Here the new title is paused,
    // so nothing would be playing any more, and the panel treats this as its own end.
    FadeOut()->Finish();
    if (autoReset) {
      ExpectNoFile();
    } else {
      EXPECT_EQ(Fake()->FileName(), b);
      EXPECT_EQ(Fake()->Position(), 0);
    }
    // Lets the old player be freed before the next round.
    QTest::qWait(0);
  }
}

TEST_F(PlayerPanel, CrossFadeIntoTheSameFileStopsTheOldPlayer)
{
  // Paths keep their case: "A.mp3" is another file than "a.mp3".
  const QString upper = dir.filePath("A.mp3");
  playerfix::WriteFramesMp3(upper, 10);
  log.lengths[upper] = 20000;
  panel->UseCrossFade = true;
  NextTitles({upper, a});
  panel->SetFileName(a);
  clock.Advance(15000);
  Tick();
  // At 15250 of 20000 ms the fade has begun. Comparing the names without regard to case would have
  // stopped the old player here.
  ASSERT_NE(FadeOut(), nullptr);
  EXPECT_EQ(FadeOut()->FileName(), a);
  EXPECT_TRUE(FadeOut()->Playing()) << "another file's player plays on";
  FadeOut()->Finish();
  QTest::qWait(0);

  clock.Advance(15000);
  Tick();
  ASSERT_NE(FadeOut(), nullptr);
  EXPECT_EQ(FadeOut()->FileName(), upper);
  EXPECT_EQ(Fake()->FileName(), a);
  // Opening the fading title itself stops and frees its player.
  panel->SetFileName(upper);
  EXPECT_EQ(panel->FadeOutPlayer(), nullptr);
  // No wait is needed: this player is not inside its own event, so it is freed at once.
  EXPECT_EQ(log.alive.size(), 1u);
  EXPECT_TRUE(panel->Playing());
}

TEST_F(PlayerPanel, TagEditStopsAndResumesAtTheSamePlace)
{
  log.lengths[a] = 200000;
  panel->SetFileName(a);
  Tick(83000);
  ASSERT_EQ(panel->TimeLabel()->text(), "1:23");
  panel->StopForTagEdit();
  EXPECT_FALSE(Fake()->IsOpen()) << "closed, so the file can be rewritten";
  // Time passing during the edit must not count: the title resumes at 83000 ms, not at 88000.
  clock.Advance(5000);
  Tick();
  EXPECT_EQ(panel->TimeLabel()->text(), "1:23") << "the timer waits during the edit";
  playerfix::WriteTag(a, "New Name", "Band");
  panel->ResumeAfterTagEdit();
  ASSERT_TRUE(Fake()->IsOpen());
  EXPECT_TRUE(panel->Playing());
  EXPECT_EQ(Fake()->Position(), 83000);
  // The tag is read again on resuming. WriteTag() was given no album and so cleared it, and 200000
  // ms read as 3:20.
  EXPECT_EQ(panel->TickerText(), Thrice("   Band   -   New Name   <3:20>   * * *"));
  EXPECT_EQ(panel->PositionBar()->Max(), 200000);
  Tick();
  EXPECT_EQ(panel->TimeLabel()->text(), "1:23");
  EXPECT_TRUE(panel->TimeLabel()->isVisible());

  // A paused title comes back paused.
  QTest::mouseClick(panel->PlayButton(), Qt::LeftButton);
  ASSERT_EQ(Fake()->Mode(), State_Paused);
  panel->StopForTagEdit();
  panel->ResumeAfterTagEdit();
  // The reopened player is stopped rather than in the paused mode; what carries over is that it is
  // silent and stands at 83250 ms.
  EXPECT_EQ(Fake()->Mode(), State_Stopped);
  EXPECT_FALSE(panel->Playing());
  EXPECT_EQ(Fake()->Position(), 83250);
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PlayerPanel, ButtonsAndBarsDriveThePlayer)
{
  panel->SetFileName(a);
  Tick(3000);
  QTest::mouseClick(panel->PlayButton(), Qt::LeftButton);
  EXPECT_EQ(Fake()->Mode(), State_Paused);
  EXPECT_FALSE(panel->ShowsPauseGlyph());
  EXPECT_EQ(FirstImage(*panel->PlayButton()), ResourceImage("bmpPlayerPlayNormal"));
  QTest::mouseClick(panel->PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(panel->Playing()) << "play goes on after a pause";
  EXPECT_TRUE(panel->ShowsPauseGlyph());

  // Stop while paused: paused at the start.
  QTest::mouseClick(panel->PlayButton(), Qt::LeftButton);
  // The fake's Stop() ignores a paused player, so that call alone would leave it at 3000 ms. The
  // panel has to set the position to 0 as well, and the mode stays paused.
  QTest::mouseClick(panel->StopButton(), Qt::LeftButton);
  EXPECT_EQ(Fake()->Mode(), State_Paused);
  EXPECT_EQ(Fake()->Position(), 0);
  QTest::mouseClick(panel->PlayButton(), Qt::LeftButton);
  QTest::mouseClick(panel->StopButton(), Qt::LeftButton);
  EXPECT_EQ(Fake()->Mode(), State_Stopped);
  EXPECT_FALSE(panel->ShowsPauseGlyph());

  // A click on the position bar seeks there and plays.
  TSoundTracker* bar = panel->PositionBar();
  // The title is stopped at this point, so the click must both seek and start it. Half the width
  // stands for half of 20000 ms; the 200 ms leave room for whole pixels.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, 5));
  EXPECT_NEAR(static_cast<double>(Fake()->Position()), 10000.0, 200.0);
  EXPECT_TRUE(panel->Playing());
  EXPECT_TRUE(panel->ShowsPauseGlyph());

  TSoundTracker* volume = panel->VolumeBar();
  volume->SetPosition(50);
  // One key press takes 10 off the bar's 50 and passes the result on to the player.
  QTest::keyClick(volume, Qt::Key_Left);
  EXPECT_EQ(Fake()->Volume(), 40);
  EXPECT_TRUE(sink.Messages().empty());

  // Without a file the bar has nothing to seek in.
  panel->Reset();
  // The fake reports an error when asked to seek with no file open, so an empty sink shows that
  // the panel never asked.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, 5));
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PlayerPanel, TheTitleLineShowsNamesAsTheyAre)
{
  const QString tagged = dir.filePath("<b>odd<i>.mp3");
  playerfix::WriteFramesMp3(tagged, 10);
  panel->SetFileName(tagged);
  Tick();
  EXPECT_EQ(panel->TickerLabel()->textFormat(), Qt::PlainText);
  // Without a tag the file name stands in for the title, and 1:00 is the log's default length. A
  // label left to detect the format could take such a name for markup.
  EXPECT_TRUE(panel->TickerLabel()->text().startsWith("   <b>odd<i>.mp3   <1:00>"))
      << panel->TickerLabel()->text().toStdString();
}

// On the real back end, which on a machine without a sound device plays
// into a sink of its own at the same pace.
class PlayerPanelBackEnd : public ::testing::Test {
protected:
  // Encodes both titles anew for each test; a failed ASSERT here keeps the test body from running.
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    for (QString* file : {&first, &second}) {
      const QString error = playerfix::EncodeMp3(*file, playerfix::TMp3Kind::Cbr, 2.0);
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    panel.show();
  }

  std::string Messages() const
  {
    std::string text;
    for (const auto& message : sink.Messages())
      text += message.msg.toStdString() + "; ";
    return text;
  }

  // The order of the members matters: the paths are built from dir, and the output check and the
  // sink are in place before the panel is made and until it is gone.
  QTemporaryDir dir;
  QString first = dir.filePath("first.mp3");
  QString second = dir.filePath("second.mp3");
  playerfix::TAudioOutputs outputs{true};
  TRecordingMessageSink sink;
  TScopedMessageSink scopedSink{&sink};
  TPnPlayerMP3 panel;
};

TEST_F(PlayerPanelBackEnd, CrossFadeLetsBothTitlesPlayToTheirEnd)
{
  panel.UseCrossFade = true;
  // With titles of 2 s the fade begins at about 500 ms. The first title then ends when the second
  // is at about 1500 ms, already inside its own last 1500.
  panel.CrossFadeMS = 1500;
  QStringList next{second};
  // Each question: whether the title asked from still played, and where.
  struct TAsked {
    bool playing;
    std::int64_t position;
  };
  std::vector<TAsked> asked;
  panel.OnNextTitle = [&](QObject*, QString& name) {
    asked.push_back({panel.Playing(), panel.Player()->Position()});
    name = next.isEmpty() ? QString() : next.takeFirst();
  };
  int completed = 0;
  // Noted inside the completion event, because a check after the wait could not tell whether the
  // first title's player had gone by then.
  bool fadeOutGoneAtEnd = false;
  panel.OnSongComplete = [&](QObject*) {
    ++completed;
    fadeOutGoneAtEnd = panel.FadeOutPlayer() == nullptr;
  };
  panel.SetFileName(first);
  ASSERT_TRUE(panel.Playing()) << Messages();

  // Waits guard only against a hang: the back end's pace on a loaded
  // machine is no measure.
  ASSERT_TRUE(QTest::qWaitFor([&] { return completed > 0; }, 60000)) << Messages();
  // Asked again at each tick of the second title's last 1500 ms once the
  // first has gone, and at its end; how often depends on the pace.
  ASSERT_GE(asked.size(), 2u);
  EXPECT_TRUE(asked.front().playing) << "the fade began while the first title played";
  EXPECT_GE(asked.front().position, 400) << "within its last 1500 ms";
  // The last question comes from the end of the second title, when its player has already stopped.
  EXPECT_FALSE(asked.back().playing) << "asked again at the second title's end";
  EXPECT_EQ(completed, 1) << "the first title's end is not the panel's";
  EXPECT_TRUE(fadeOutGoneAtEnd) << "the first title played to its end, which alone frees it";
  EXPECT_EQ(panel.FadeOutPlayer(), nullptr);
  ExpectNoFile(panel);
  EXPECT_TRUE(sink.Messages().empty()) << Messages();
}

TEST_F(PlayerPanelBackEnd, WithoutASoundOutputSaysSoAndResets)
{
  panel.SetFileName(first);
  ASSERT_TRUE(panel.Playing()) << Messages();
  TAudioPlayer* player = panel.Player();

  // Replaces the check while the first title plays, so only the next open finds no output. The
  // fixture's outputs object clears this one too when it is destroyed.
  SetAudioOutputCheck([] { return false; });
  panel.SetFileName(second);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, "Error playing file: 1");
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
  EXPECT_EQ(sink.Messages()[0].buttons, TMsgDlgButtons(mbOK));
  // A failed open does not cost the panel its player: the same one stays, closed and ready for
  // another file.
  EXPECT_EQ(panel.Player(), player);
  EXPECT_EQ(player->Mode(), State_Stopped) << "the title played before stopped";
  EXPECT_FALSE(panel.Playing());
  ExpectNoFile(panel);
}

}  // namespace
