#pragma once
// TMediaBackEnd: the sound back end the media player plays on, an audio
// output and a player attached to it. The back end itself is a module of
// its own, which the loader below opens at the first title, so that a start
// does not load the media framework and the codec and sound server
// libraries beneath it.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;
class QUrl;

// The back end's media states, errors and playback states; the values are
// the framework's own, which the module checks at its build.
enum class TMediaStatus {
  NoMedia,
  Loading,
  Loaded,
  Stalled,
  Buffering,
  Buffered,
  EndOfMedia,
  Invalid
};
enum TMediaError { meNoError, meResourceError, meFormatError, meNetworkError, meAccessDeniedError };
enum class TPlaybackState { Stopped, Playing, Paused };

class TMediaBackEnd {
public:
  virtual ~TMediaBackEnd() = default;

  // Whether the sound server offers a device to play into.
  virtual bool HasAudioOutput() const = 0;

  // A new player on the output, in place of the one made before; the output
  // and its volume stay.
  virtual void MakePlayer() = 0;
  virtual void DropPlayer() = 0;
  virtual bool HasPlayer() const = 0;

  // The calls below need a player.
  virtual bool IsAvailable() const = 0;
  virtual TMediaStatus Status() const = 0;
  virtual TPlaybackState State() const = 0;
  // The device stays the caller's and must outlive its use as the source.
  virtual void SetSource(QIODevice* device, const QUrl& url) = 0;
  virtual void ClearSource() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual std::int64_t Position() const = 0;
  virtual void SetPosition(std::int64_t ms) = 0;
  virtual std::int64_t Duration() const = 0;

  // The output's linear gain.
  virtual float Volume() const = 0;
  virtual void SetVolume(float gain) = 0;

  // The player's events, on the main thread.
  std::function<void(TMediaStatus)> OnStatusChanged;
  std::function<void(std::int64_t)> OnDurationChanged;
  std::function<void(int)> OnError;
};

// The routine the module exports: a new back end with an output and no
// player, owned by the caller.
using TMakeMediaBackEnd = TMediaBackEnd* (*)();
inline constexpr char kMakeMediaBackEndRoutine[] = "PicrovaMakeMediaBackEnd";

// A back end from the module beside the program, which is opened by the
// first call; EDelayLoadError with the reason when it cannot be loaded.
std::unique_ptr<TMediaBackEnd> MakeMediaBackEnd();

// The module's file name as it is installed beside the program.
QString MediaModuleName();
// The module's file: beside the program unless a test names another one (the
// next back end is then made by that one); an empty name restores the
// default.
QString MediaModuleFile();
void SetMediaModuleFile(const QString& file);
