// Pictures to look at: with PICROVA_SHOT_DIR set, the player panel in a
// window of its own playing a generated MP3 with a tag, the same panel
// paused, and the panel with no file, written there as PNG files. Run on a
// real display (xvfb-run with QT_QPA_PLATFORM=xcb).
#include "music/ui/player_panel.h"

#include "core/message_sink.h"
#include "music/ui/focus_button.h"
#include "tests/music/ui/player_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(PlayerPanelLook, WritesThePanelPlayingPausedAndEmpty)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString song = dir.filePath("evening.mp3");
  const QString error = playerfix::EncodeMp3(song, playerfix::TMp3Kind::Cbr, 3.0);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  playerfix::WriteTag(song, "Evening Tune", "Orvane Quartet", "Harbour Lights");

  TRecordingMessageSink sink;
  TScopedMessageSink scopedSink(&sink);
  // A machine without a sound device plays into the back end's own sink.
  playerfix::TAudioOutputs outputs(true);
  TPnPlayerMP3 panel;
  panel.setWindowTitle("Player");
  panel.resize(380, 70);
  panel.move(20, 20);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

  panel.SetFileName(song);
  ASSERT_TRUE(panel.Playing());
  panel.Player()->SetVolume(60);
  QTest::qWait(1300);
  ASSERT_TRUE(panel.grab().save(target + "/player_panel_playing.png"));

  QTest::mouseClick(panel.PlayButton(), Qt::LeftButton);
  EXPECT_EQ(panel.Player()->Mode(), State_Paused);
  QTest::qWait(400);
  ASSERT_TRUE(panel.grab().save(target + "/player_panel_paused.png"));

  panel.Reset();
  QTest::qWait(100);
  ASSERT_TRUE(panel.grab().save(target + "/player_panel_none.png"));
  EXPECT_TRUE(sink.Messages().empty());
}

}  // namespace
