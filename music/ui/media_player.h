#pragma once
// TSimpleMediaPlayer: plays one audio file on the sound back end's player
// with an audio output of its own: open, play, pause, stop, seek in milliseconds,
// length, state, volume on a 0-100 scale, and a completion event delivered
// on the main thread. TAudioPlayer is what the player panel needs of it, so
// the panel can run on another player in its tests.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QFile;
class TMediaBackEnd;
enum class TMediaStatus;

// A failure of the player that nobody handles.
class EMCIDeviceError : public std::runtime_error {
public:
  explicit EMCIDeviceError(const QString& message)
      : std::runtime_error(message.toStdString()), FMessage(message)
  {
  }
  const QString& Message() const { return FMessage; }

private:
  QString FMessage;
};

// The playback states.
enum TFilterState { State_Stopped, State_Paused, State_Running };

using TErrorMessageEvent = std::function<void(QObject* sender, const QString& message)>;
using TPlayerNotifyEvent = std::function<void(QObject* sender)>;

// Whether the sound back end offers an output device to play into; a test
// hands in its own answer. An empty one restores the back end's.
using TAudioOutputCheck = std::function<bool()>;
void SetAudioOutputCheck(TAudioOutputCheck check);

// The volume in hundredths of a decibel (-10000 silence, 0 full) for a value
// from 0 to 255; every value from 99 up is full volume.
int VolumeToLevel(int volume);
// The value of a level; 0 for silence, 99 for full volume.
int LevelToVolume(int level);
// The linear gain of a level (0 exactly for silence) and back.
float LevelToGain(int level);
int GainToLevel(float gain);

class TAudioPlayer {
public:
  virtual ~TAudioPlayer() = default;

  virtual QString FileName() const = 0;
  virtual void SetFileName(const QString& fileName) = 0;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual bool Playing() const = 0;
  virtual TFilterState Mode() const = 0;

  virtual std::int64_t Position() const = 0;
  virtual void SetPosition(std::int64_t ms) = 0;
  virtual std::int64_t Length() const = 0;
  void Rewind() { SetPosition(0); }

  virtual int Volume() const = 0;
  virtual void SetVolume(int volume) = 0;

  TErrorMessageEvent OnError;
  TPlayerNotifyEvent OnPlayComplete;
};

class TSimpleMediaPlayer : public QObject, public TAudioPlayer {
  Q_OBJECT
public:
  explicit TSimpleMediaPlayer(QObject* parent = nullptr);
  ~TSimpleMediaPlayer() override;
  TSimpleMediaPlayer(const TSimpleMediaPlayer&) = delete;
  TSimpleMediaPlayer& operator=(const TSimpleMediaPlayer&) = delete;

  QString FileName() const override { return FFileName; }
  void SetFileName(const QString& fileName) override { FFileName = fileName; }
  // Opens FileName: false without a message when the file does not exist,
  // false with a message when the back end cannot be loaded, there is no
  // sound output or the back end cannot play it.
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return FIsOpen; }

  void Play() override;
  // Only while playing; a paused title stays paused.
  void Stop() override;
  // Resumes when paused, pauses when playing.
  void Pause() override;
  void PauseOnly();
  void Resume() { Play(); }
  bool Playing() const override { return FIsOpen && Mode() == State_Running; }
  TFilterState Mode() const override;

  std::int64_t Position() const override;
  void SetPosition(std::int64_t ms) override;
  // The back end's duration, or the one the file's MPEG header gives while
  // the back end has none yet.
  std::int64_t Length() const override;

  int Volume() const override;
  void SetVolume(int volume) override;

  // Whether the back end has been made (by the first open).
  bool HasBackEnd() const;

  // The last error the back end reported (a TMediaError value).
  int Error = 0;
  bool AutoRepeat = false;

  // How long Open waits for the back end.
  static constexpr int kOpenTimeoutMs = 10000;
  // How long Open still waits for the file after the back end reported an
  // error without giving up on the file.
  static constexpr int kErrorGraceMs = 1000;

signals:
  // The back end's events as the open waits for them.
  void BackEndStatusChanged();
  void BackEndError();

private:
  bool CreateBackEnd();
  void DoError(const QString& message);
  void RequireOpen();
  void MediaStatusChanged(TMediaStatus status);
  void DurationChanged(std::int64_t duration);
  void PlayCompleted(std::uint64_t openSerial);

  // The output and the player attached to it are made by the first open;
  // until then the volume is kept here.
  float FGain = 1.0f;
  // What the back end reads the open title from: it outlives the player.
  std::unique_ptr<QFile> FSource;
  std::unique_ptr<TMediaBackEnd> FBackEnd;
  QString FFileName;
  bool FIsOpen = false;
  bool FOpening = false;
  // Counts opens and closes, so a completion queued for an earlier file is
  // dropped.
  std::uint64_t FOpenSerial = 0;
  std::int64_t FHeaderLength = 0;
  std::optional<std::int64_t> FPendingPosition;
};
