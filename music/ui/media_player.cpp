#include "music/ui/media_player.h"

#include "core/system/startup_services.h"
#include "music/tags/mpeg_audio.h"
#include "music/media/media_back_end.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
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

bool HasAudioOutput(const TMediaBackEnd& backEnd)
{
  if (const TAudioOutputCheck& check = AudioOutputCheckSeam())
    return check();
  return backEnd.HasAudioOutput();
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

bool TSimpleMediaPlayer::CreateBackEnd()
{
  if (!FBackEnd) {
    try {
      FBackEnd = MakeMediaBackEnd();
    } catch (const EDelayLoadError& e) {
      DoError(QStringLiteral("Could not load the audio back end: %1")
                  .arg(QString::fromStdString(e.what())));
      return false;
    }
    FBackEnd->SetVolume(FGain);
    FBackEnd->OnStatusChanged = [this](TMediaStatus status) {
      MediaStatusChanged(status);
      emit BackEndStatusChanged();
    };
    FBackEnd->OnDurationChanged = [this](std::int64_t duration) { DurationChanged(duration); };
    FBackEnd->OnError = [this](int error) {
      Error = error;
      emit BackEndError();
    };
  }
  FBackEnd->MakePlayer();
  return true;
}

bool TSimpleMediaPlayer::HasBackEnd() const
{
  return FBackEnd && FBackEnd->HasPlayer();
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
  Error = meNoError;
  if (!HasBackEnd() && !CreateBackEnd())
    return false;
  if (!FBackEnd->IsAvailable()) {
    DoError(QStringLiteral("Could not create audio back end"));
    return false;
  }
  auto source = std::make_unique<QFile>(file.absoluteFilePath());
  if (!HasAudioOutput(*FBackEnd) || !source->open(QIODevice::ReadOnly)) {
    Error = meResourceError;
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
    switch (FBackEnd->Status()) {
    case TMediaStatus::Loaded:
    case TMediaStatus::Buffering:
    case TMediaStatus::Buffered:
      loaded = true;
      break;
    case TMediaStatus::Invalid:
      failed = true;
      break;
    default:
      break;
    }
    if (loaded || failed)
      loop.quit();
  };
  const QMetaObject::Connection status =
      connect(this, &TSimpleMediaPlayer::BackEndStatusChanged, &loop, check);
  QTimer timeout;
  timeout.setSingleShot(true);
  connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  // An error alone does not decide: one about this file is followed by
  // InvalidMedia, and a late one about the file played before is not. A
  // short grace ends the wait when neither the file nor its failure comes.
  const QMetaObject::Connection error = connect(this, &TSimpleMediaPlayer::BackEndError, &loop, [&] {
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
  FBackEnd->SetSource(FSource.get(), QUrl::fromLocalFile(file.absoluteFilePath()));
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
    if (Error == meNoError)
      Error = meResourceError;
    // The failed pipeline goes on delivering late errors, which would fail
    // the next file; the next open makes a new player that starts clean.
    FBackEnd->DropPlayer();
    FSource.reset();
    ++FOpenSerial;
    DoError(QStringLiteral("Error playing file: %1").arg(Error));
    return false;
  }
  ++FOpenSerial;
  Error = meNoError;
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
  FBackEnd->Stop();
  FBackEnd->ClearSource();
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
    FBackEnd->Play();
}

void TSimpleMediaPlayer::Stop()
{
  if (Playing())
    FBackEnd->Stop();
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
    FBackEnd->Pause();
}

TFilterState TSimpleMediaPlayer::Mode() const
{
  if (!FIsOpen)
    return State_Stopped;
  switch (FBackEnd->State()) {
  case TPlaybackState::Playing:
    return State_Running;
  case TPlaybackState::Paused:
    return State_Paused;
  case TPlaybackState::Stopped:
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
  return FBackEnd->Position();
}

void TSimpleMediaPlayer::SetPosition(std::int64_t ms)
{
  RequireOpen();
  if (!FIsOpen)
    return;
  const std::int64_t position = std::max<std::int64_t>(ms, 0);
  // The back end drops a seek made before it knows the duration and plays
  // on from the start; such a seek waits for the duration.
  if (FBackEnd->Duration() <= 0) {
    FPendingPosition = position;
    return;
  }
  FPendingPosition.reset();
  FBackEnd->SetPosition(position);
}

std::int64_t TSimpleMediaPlayer::Length() const
{
  if (!FIsOpen)
    return 0;
  const std::int64_t duration = FBackEnd->Duration();
  return duration > 0 ? duration : FHeaderLength;
}

int TSimpleMediaPlayer::Volume() const
{
  return LevelToVolume(GainToLevel(FBackEnd ? FBackEnd->Volume() : FGain));
}

void TSimpleMediaPlayer::SetVolume(int volume)
{
  FGain = LevelToGain(VolumeToLevel(volume));
  if (FBackEnd)
    FBackEnd->SetVolume(FGain);
}

void TSimpleMediaPlayer::DoError(const QString& message)
{
  if (OnError) {
    OnError(this, message);
    return;
  }
  throw EMCIDeviceError(message);
}

void TSimpleMediaPlayer::MediaStatusChanged(TMediaStatus status)
{
  if (status != TMediaStatus::EndOfMedia || !FIsOpen)
    return;
  // Delivered like a posted message: after the back end's signal has
  // returned, so the handlers may restart, reopen or free this player.
  const std::uint64_t serial = FOpenSerial;
  QMetaObject::invokeMethod(this, [this, serial] { PlayCompleted(serial); },
                            Qt::QueuedConnection);
}

void TSimpleMediaPlayer::DurationChanged(std::int64_t duration)
{
  if (duration <= 0 || !FPendingPosition || !FIsOpen)
    return;
  const std::int64_t position = *FPendingPosition;
  FPendingPosition.reset();
  FBackEnd->SetPosition(position);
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
