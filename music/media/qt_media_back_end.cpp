// The sound back end on Qt Multimedia, built as the module the media player
// opens at its first title: only this file links the media framework.
#include "music/media/media_back_end.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

namespace {

// TQtMediaBackEnd converts states between the two sets of enums by a plain cast, so each value
// here has to equal the framework's own. A framework that renumbered one would stop the build at
// these lines; without them the player would silently report, for example, a stalled title as a
// loaded one.
static_assert(int(TMediaStatus::NoMedia) == QMediaPlayer::NoMedia);
static_assert(int(TMediaStatus::Loading) == QMediaPlayer::LoadingMedia);
static_assert(int(TMediaStatus::Loaded) == QMediaPlayer::LoadedMedia);
static_assert(int(TMediaStatus::Stalled) == QMediaPlayer::StalledMedia);
static_assert(int(TMediaStatus::Buffering) == QMediaPlayer::BufferingMedia);
static_assert(int(TMediaStatus::Buffered) == QMediaPlayer::BufferedMedia);
static_assert(int(TMediaStatus::EndOfMedia) == QMediaPlayer::EndOfMedia);
static_assert(int(TMediaStatus::Invalid) == QMediaPlayer::InvalidMedia);
static_assert(int(meNoError) == QMediaPlayer::NoError);
static_assert(int(meResourceError) == QMediaPlayer::ResourceError);
static_assert(int(meFormatError) == QMediaPlayer::FormatError);
static_assert(int(meNetworkError) == QMediaPlayer::NetworkError);
static_assert(int(meAccessDeniedError) == QMediaPlayer::AccessDeniedError);
static_assert(int(TPlaybackState::Stopped) == QMediaPlayer::StoppedState);
static_assert(int(TPlaybackState::Playing) == QMediaPlayer::PlayingState);
static_assert(int(TPlaybackState::Paused) == QMediaPlayer::PausedState);

// The output is made with the back end and lives as long as it does, while the player on it can be
// replaced or dropped between titles. The volume belongs to the output, so it can be read and set
// without a player and carries over to the next one.
class TQtMediaBackEnd final : public TMediaBackEnd {
public:
  TQtMediaBackEnd() : FOutput(std::make_unique<QAudioOutput>()) {}
  // The player goes before the output it is attached to.
  ~TQtMediaBackEnd() override { FPlayer.reset(); }

  bool HasAudioOutput() const override
  {
    // Without a device the framework still plays, into a sink nobody
    // hears, and the counter runs as if it sounded.
    return !QMediaDevices::audioOutputs().isEmpty() &&
           !QMediaDevices::defaultAudioOutput().isNull();
  }

  void MakePlayer() override
  {
    // The new player is constructed before the assignment destroys the old one, so for a moment
    // both exist. The old player's connections go with it.
    FPlayer = std::make_unique<QMediaPlayer>();
    // Without an attached output the player never plays.
    FPlayer->setAudioOutput(FOutput.get());
    QMediaPlayer* player = FPlayer.get();
    // The player is both sender and context of the three connections, so they end when it is
    // destroyed, and the captured back end outlives them. The handlers are looked up at each
    // event: one that is set after this call still takes effect, and an empty one is skipped,
    // since calling an empty std::function throws.
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [this](QMediaPlayer::MediaStatus status) {
                       if (OnStatusChanged)
                         OnStatusChanged(static_cast<TMediaStatus>(status));
                     });
    QObject::connect(player, &QMediaPlayer::durationChanged, player, [this](qint64 duration) {
      if (OnDurationChanged)
        OnDurationChanged(duration);
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [this](QMediaPlayer::Error error, const QString&) {
                       // The error converts to the plain int that OnError takes, with the values
                       // checked above; the framework's message text is not passed on.
                       if (OnError)
                         OnError(error);
                     });
  }
  void DropPlayer() override { FPlayer.reset(); }
  bool HasPlayer() const override { return FPlayer != nullptr; }

  // From here to Duration the player is used without a test for null, so the caller must have
  // called MakePlayer, and not DropPlayer since.
  bool IsAvailable() const override { return FPlayer->isAvailable(); }
  TMediaStatus Status() const override { return static_cast<TMediaStatus>(FPlayer->mediaStatus()); }
  TPlaybackState State() const override
  {
    return static_cast<TPlaybackState>(FPlayer->playbackState());
  }
  void SetSource(QIODevice* device, const QUrl& url) override { FPlayer->setSourceDevice(device, url); }
  // A null URL makes the player discard its media and stop reading, which ends its use of a device
  // given to SetSource.
  void ClearSource() override { FPlayer->setSource(QUrl()); }
  void Play() override { FPlayer->play(); }
  void Pause() override { FPlayer->pause(); }
  void Stop() override { FPlayer->stop(); }
  std::int64_t Position() const override { return FPlayer->position(); }
  void SetPosition(std::int64_t ms) override { FPlayer->setPosition(ms); }
  std::int64_t Duration() const override { return FPlayer->duration(); }

  float Volume() const override { return FOutput->volume(); }
  void SetVolume(float gain) override { FOutput->setVolume(gain); }

private:
  std::unique_ptr<QAudioOutput> FOutput;
  std::unique_ptr<QMediaPlayer> FPlayer;
};

}  // namespace

// C linkage keeps the name unmangled, so that it matches kMakeMediaBackEndRoutine when the loader
// looks it up, and default visibility exports it even from a module built with hidden symbols. The
// two names must change together.
extern "C" __attribute__((visibility("default"))) TMediaBackEnd* PicrovaMakeMediaBackEnd()
{
  return std::make_unique<TQtMediaBackEnd>().release();
}
