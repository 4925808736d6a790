/*
 * Makes the inputs of the player suites and simulates playback without sound. Encoded files come
 * from a GStreamer pipeline run as a separate process, the small ones from one frame repeated, and
 * tags go through the program's own reader and writer. The fake player keeps no running counter:
 * its place is a base plus the clock ticks since it last started, so it moves only when the clock
 * does. Each fake enters itself in a log that, like the clock, must outlive it.
 */
#include "tests/music/ui/player_fixtures.h"

#include "music/mp3_tag.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>

namespace playerfix {

// The length is rounded to whole buffers: 2.0 s gives 88200 / 1024 = 86.13, so 86 buffers or about
// 1.997 s.
QString EncodeMp3(const QString& path, TMp3Kind kind, double seconds)
{
  // audiotestsrc sends 1024 samples per buffer.
  const int buffers = static_cast<int>(std::lround(seconds * 44100 / 1024));
  QStringList args{"-q",
                   "audiotestsrc",
                   QStringLiteral("num-buffers=%1").arg(buffers),
                   "!",
                   "audio/x-raw,rate=44100,channels=2",
                   "!",
                   "lamemp3enc"};
  if (kind == TMp3Kind::Cbr)
    args << "target=bitrate" << "bitrate=128" << "cbr=true";
  else
    args << "target=quality" << "quality=4";
  if (kind == TMp3Kind::VbrXing)
    args << "!" << "xingmux";
  args << "!" << "filesink" << QStringLiteral("location=%1").arg(path);
  QProcess gst;
  gst.start("gst-launch-1.0", args);
  if (!gst.waitForStarted(10000))
    return "gst-launch-1.0 does not start: " + gst.errorString();
  if (!gst.waitForFinished(30000)) {
    gst.kill();
    gst.waitForFinished(1000);
    return "gst-launch-1.0 did not finish";
  }
  if (gst.exitStatus() != QProcess::NormalExit || gst.exitCode() != 0)
    return "gst-launch-1.0 failed: " + QString::fromLocal8Bit(gst.readAllStandardError());
  if (QFileInfo(path).size() <= 0)
    return "gst-launch-1.0 wrote nothing";
  return {};
}

void WriteFramesMp3(const QString& path, int frames)
{
  // The frame size is 144 * 128000 / 44100 = 417.96, cut to 417 as no padding byte is added.
  QByteArray frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\x00';
  testenv::WriteFile(path, frame.repeated(frames));
}

TAudioOutputs::TAudioOutputs(bool exist)
{
  SetAudioOutputCheck([exist] { return exist; });
}

TAudioOutputs::~TAudioOutputs()
{
  // Clears the check instead of putting an earlier one back, so two of these objects must not
  // overlap.
  SetAudioOutputCheck({});
}

void WriteTag(const QString& path, const QString& title, const QString& artist,
              const QString& album)
{
  TMP3Tag tag;
  // Reading first keeps the tag's other fields. A failed ASSERT leaves only this helper; the
  // caller runs on.
  ASSERT_TRUE(ReadMP3Tag(path, tag)) << path.toStdString();
  tag.Title = title;
  tag.Artist = artist;
  tag.Album = album;
  ASSERT_TRUE(WriteMP3Tag(path, tag, uoWhenNoTranslation)) << path.toStdString();
}

TFakePlayer::TFakePlayer(const TTickClock& clock, TLog& log) : FClock(clock), FLog(log)
{
  ++FLog.created;
  FLog.alive.push_back(this);
}

TFakePlayer::~TFakePlayer()
{
  FLog.alive.erase(std::remove(FLog.alive.begin(), FLog.alive.end(), this), FLog.alive.end());
}

bool TFakePlayer::Open()
{
  // A missing file fails silently and leaves an open title as it was, whereas a name in
  // FLog.failing closes that title and reports an error.
  if (!QFileInfo(FFileName).isFile())
    return false;
  Close();
  ++Opens;
  if (FLog.failing.contains(FFileName)) {
    Error(QStringLiteral("Error playing file: 1"));
    return false;
  }
  const auto length = FLog.lengths.find(FFileName);
  FLength = length != FLog.lengths.end() ? length->second : FLog.DefaultLength;
  FOpen = true;
  FMode = State_Stopped;
  FBase = 0;
  return true;
}

void TFakePlayer::Close()
{
  if (!FOpen)
    return;
  Stop();
  FOpen = false;
  FMode = State_Stopped;
  FBase = 0;
}

void TFakePlayer::Play()
{
  if (!FOpen) {
    Error(QStringLiteral("No file open"));
    return;
  }
  // Going on would renew the start tick and lose the time played so far.
  if (FMode == State_Running)
    return;
  FMode = State_Running;
  FStartTick = FClock.Now();
}

void TFakePlayer::Stop()
{
  if (!Playing())
    return;
  // As the back end does, a stop rewinds.
  FMode = State_Stopped;
  FBase = 0;
}

void TFakePlayer::Pause()
{
  if (FMode == State_Paused) {
    Play();
  } else if (FMode == State_Running) {
    // Read before the mode changes, since Position() adds the elapsed ticks only while running.
    FBase = Position();
    FMode = State_Paused;
  }
}

std::int64_t TFakePlayer::Position() const
{
  if (!FOpen)
    return 0;
  std::int64_t position = FBase;
  if (FMode == State_Running)
    position += FClock.Now() - FStartTick;
  return std::min(position, FLength);
}

void TFakePlayer::SetPosition(std::int64_t ms)
{
  if (!FOpen) {
    Error(QStringLiteral("No file open"));
    return;
  }
  FBase = ms;
  // Without a new start tick, the time already played would be added to the new place.
  FStartTick = FClock.Now();
}

void TFakePlayer::Finish()
{
  // The state settles before the event, so a handler finds the player stopped at its end but still
  // open.
  FBase = FLength;
  FMode = State_Stopped;
  if (OnPlayComplete)
    OnPlayComplete(nullptr);
  // Touches the player after its event, as the real one's caller does: a
  // panel that freed it inside the event shows up under the sanitizer.
  ++Completions;
}

void TFakePlayer::Error(const QString& message)
{
  if (OnError)
    OnError(nullptr, message);
  else
    throw EMCIDeviceError(message);
}

}  // namespace playerfix
