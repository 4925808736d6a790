#include "music/ui/media_player.h"

#include "music/tags/mpeg_audio.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSilence = -10000;

TAudioOutputCheck& AudioOutputCheckSeam()
{
  static TAudioOutputCheck check;
  return check;
}

// Without a device the back end still plays, into a sink nobody hears, and
// the counter runs as if it sounded.
bool HasAudioOutput()
{
  if (const TAudioOutputCheck& check = AudioOutputCheckSeam())
    return check();
  return !QMediaDevices::audioOutputs().isEmpty() &&
         !QMediaDevices::defaultAudioOutput().isNull();
}

}  // namespace

void SetAudioOutputCheck(TAudioOutputCheck check)
{
  AudioOutputCheckSeam() = std::move(check);
}

int VolumeToLevel(int volume)
{
  const double level = (std::log10(std::max(volume, 0) + 1.0) / 2 - 1) * 10000;
  return std::min(0, static_cast<int>(std::lrint(level)));
}

int LevelToVolume(int level)
{
  const int l = std::clamp(level, kSilence, 0);
  return static_cast<int>(std::lrint(std::pow(100.0, l / 10000.0 + 1))) - 1;
}

float LevelToGain(int level)
{
  if (level <= kSilence)
    return 0.0f;
  return static_cast<float>(std::pow(10.0, std::min(level, 0) / 2000.0));
}

int GainToLevel(float gain)
{
  if (!(gain > 0.0f))
    return kSilence;
  const double level = 2000.0 * std::log10(static_cast<double>(gain));
  return std::clamp(static_cast<int>(std::lrint(level)), kSilence, 0);
}

// The back end loads its media framework and connects to the sound server,
// a good part of the program's start; it is made when a title first opens.
TSimpleMediaPlayer::TSimpleMediaPlayer(QObject* parent) : QObject(parent) {}

void TSimpleMediaPlayer::CreateBackEnd()
{
  if (!FOutput) {
    FOutput = std::make_unique<QAudioOutput>();
    FOutput->setVolume(FGain);
  }
  FPlayer = std::make_unique<QMediaPlayer>();
  // Without an attached output the back end never plays.
  FPlayer->setAudioOutput(FOutput.get());
  connect(FPlayer.get(), &QMediaPlayer::mediaStatusChanged, this,
          [this](QMediaPlayer::MediaStatus status) { MediaStatusChanged(status); });
  connect(FPlayer.get(), &QMediaPlayer::durationChanged, this,
          [this](qint64 duration) { DurationChanged(duration); });
  connect(FPlayer.get(), &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error error, const QString&) { Error = error; });
}

TSimpleMediaPlayer::~TSimpleMediaPlayer()
{
  Close();
}

bool TSimpleMediaPlayer::Open()
{
  if (FOpening)
    return false;
  const QFileInfo file(FFileName);
  if (!file.isFile())
    return false;
  Close();
  Error = QMediaPlayer::NoError;
  if (!FPlayer)
    CreateBackEnd();
  if (!FPlayer->isAvailable()) {
    DoError(QStringLiteral("Could not create audio back end"));
    return false;
  }
  auto source = std::make_unique<QFile>(file.absoluteFilePath());
  if (!HasAudioOutput() || !source->open(QIODevice::ReadOnly)) {
    Error = QMediaPlayer::ResourceError;
    DoError(QStringLiteral("Error playing file: %1").arg(Error));
    return false;
  }
  // The back end learns the length of a file without a Xing header only
  // once playback runs; the header's estimate serves until then.
  TMPEGaudio header;
  FHeaderLength = header.ReadFromFile(FFileName) && header.Valid()
                      ? std::llrint(header.Duration() * 1000)
                      : 0;

  FOpening = true;
  QEventLoop loop;
  bool loaded = false;
  bool failed = false;
  const auto check = [&] {
    switch (FPlayer->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
      loaded = true;
      break;
    case QMediaPlayer::InvalidMedia:
      failed = true;
      break;
    default:
      break;
    }
    if (loaded || failed)
      loop.quit();
  };
  const QMetaObject::Connection status =
      connect(FPlayer.get(), &QMediaPlayer::mediaStatusChanged, &loop, check);
  QTimer timeout;
  timeout.setSingleShot(true);
  connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  // An error alone does not decide: one about this file is followed by
  // InvalidMedia, and a late one about the file played before is not. A
  // short grace ends the wait when neither the file nor its failure comes.
  const QMetaObject::Connection error = connect(FPlayer.get(), &QMediaPlayer::errorOccurred, &loop, [&] {
    if (loaded || failed)
      return;
    const int left = timeout.isActive() ? timeout.remainingTime() : kOpenTimeoutMs;
    timeout.start(std::min(left, kErrorGraceMs));
  });
  // The back end reads through a file of ours, never a URL: nothing is ever
  // fetched. Given a file name it starts decoding on threads of its own
  // while it still sets the source up, and on a loaded machine the two now
  // and then lock each other; what it reads from a device is served by
  // this thread's event loop, once the source is set.
  FSource = std::move(source);
  FPlayer->setSourceDevice(FSource.get(), QUrl::fromLocalFile(file.absoluteFilePath()));
  check();
  if (!loaded && !failed) {
    if (!timeout.isActive())
      timeout.start(kOpenTimeoutMs);
    // Timers and queued calls go on; the user cannot act meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  disconnect(status);
  disconnect(error);
  FOpening = false;

  if (!loaded || failed) {
    if (Error == QMediaPlayer::NoError)
      Error = QMediaPlayer::ResourceError;
    // The failed pipeline goes on delivering late errors, which would fail
    // the next file; the next open makes a new back end that starts clean.
    FPlayer.reset();
    FSource.reset();
    ++FOpenSerial;
    DoError(QStringLiteral("Error playing file: %1").arg(Error));
    return false;
  }
  ++FOpenSerial;
  Error = QMediaPlayer::NoError;
  FIsOpen = true;
  return true;
}

void TSimpleMediaPlayer::Close()
{
  if (!FIsOpen)
    return;
  Stop();
  FIsOpen = false;
  ++FOpenSerial;
  FPendingPosition.reset();
  FHeaderLength = 0;
  // Lets go of the file, so it can be rewritten.
  FPlayer->stop();
  FPlayer->setSource(QUrl());
  FSource.reset();
}

void TSimpleMediaPlayer::RequireOpen()
{
  if (!FIsOpen)
    DoError(QStringLiteral("No file open"));
}

void TSimpleMediaPlayer::Play()
{
  RequireOpen();
  if (FIsOpen)
    FPlayer->play();
}

void TSimpleMediaPlayer::Stop()
{
  if (Playing())
    FPlayer->stop();
}

void TSimpleMediaPlayer::Pause()
{
  switch (Mode()) {
  case State_Paused:
    Resume();
    break;
  case State_Running:
    PauseOnly();
    break;
  case State_Stopped:
    break;
  }
}

void TSimpleMediaPlayer::PauseOnly()
{
  RequireOpen();
  if (FIsOpen)
    FPlayer->pause();
}

TFilterState TSimpleMediaPlayer::Mode() const
{
  if (!FIsOpen)
    return State_Stopped;
  switch (FPlayer->playbackState()) {
  case QMediaPlayer::PlayingState:
    return State_Running;
  case QMediaPlayer::PausedState:
    return State_Paused;
  case QMediaPlayer::StoppedState:
    break;
  }
  return State_Stopped;
}

std::int64_t TSimpleMediaPlayer::Position() const
{
  if (!FIsOpen)
    return 0;
  if (FPendingPosition)
    return *FPendingPosition;
  return FPlayer->position();
}

void TSimpleMediaPlayer::SetPosition(std::int64_t ms)
{
  RequireOpen();
  if (!FIsOpen)
    return;
  const std::int64_t position = std::max<std::int64_t>(ms, 0);
  // The back end drops a seek made before it knows the duration and plays
  // on from the start; such a seek waits for the duration.
  if (FPlayer->duration() <= 0) {
    FPendingPosition = position;
    return;
  }
  FPendingPosition.reset();
  FPlayer->setPosition(position);
}

std::int64_t TSimpleMediaPlayer::Length() const
{
  if (!FIsOpen)
    return 0;
  const qint64 duration = FPlayer->duration();
  return duration > 0 ? duration : FHeaderLength;
}

int TSimpleMediaPlayer::Volume() const
{
  return LevelToVolume(GainToLevel(FOutput ? FOutput->volume() : FGain));
}

void TSimpleMediaPlayer::SetVolume(int volume)
{
  FGain = LevelToGain(VolumeToLevel(volume));
  if (FOutput)
    FOutput->setVolume(FGain);
}

void TSimpleMediaPlayer::DoError(const QString& message)
{
  if (OnError) {
    OnError(this, message);
    return;
  }
  throw EMCIDeviceError(message);
}

void TSimpleMediaPlayer::MediaStatusChanged(int status)
{
  if (status != QMediaPlayer::EndOfMedia || !FIsOpen)
    return;
  // Delivered like a posted message: after the back end's signal has
  // returned, so the handlers may restart, reopen or free this player.
  const std::uint64_t serial = FOpenSerial;
  QMetaObject::invokeMethod(this, [this, serial] { PlayCompleted(serial); },
                            Qt::QueuedConnection);
}

void TSimpleMediaPlayer::DurationChanged(qint64 duration)
{
  if (duration <= 0 || !FPendingPosition || !FIsOpen)
    return;
  const std::int64_t position = *FPendingPosition;
  FPendingPosition.reset();
  FPlayer->setPosition(position);
}

void TSimpleMediaPlayer::PlayCompleted(std::uint64_t openSerial)
{
  if (openSerial != FOpenSerial || !FIsOpen)
    return;
  // A seek that never found a duration ends with the title.
  FPendingPosition.reset();
  if (AutoRepeat) {
    Rewind();
    Play();
  }
  if (OnPlayComplete)
    OnPlayComplete(this);
}
