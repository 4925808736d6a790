#pragma once
// TPnPlayerMP3: the small player panel: a scrolling title line, a position
// bar, play/pause and stop buttons, a volume bar and the time, over an audio
// player. When a title ends it asks its owner for the next one, and with
// the cross-fade on it starts that one while the old title plays out on a
// second player.
#include "core/bitmap.h"
#include "music/mp3_tag.h"
#include "music/ui/media_player.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTimer;
class TFocusButton;
class TSoundTracker;

// Asks the owner for the title after the current one; an empty name means
// none.
using TNextTitleEvent = std::function<void(QObject* sender, QString& fileName)>;
using TPanelNotifyEvent = std::function<void(QObject* sender)>;
// Makes the players of a panel.
using TAudioPlayerFactory = std::function<std::unique_ptr<TAudioPlayer>()>;

class TPnPlayerMP3 : public QWidget {
  Q_OBJECT
public:
  static constexpr int kTimerInterval = 250;

  // Without a factory the panel plays on TSimpleMediaPlayer.
  explicit TPnPlayerMP3(QWidget* parent = nullptr, TAudioPlayerFactory factory = {});
  ~TPnPlayerMP3() override;

  const QString& FileName() const { return FFileName; }
  // Opens the file and, with AutoStart, plays it.
  void SetFileName(const QString& fileName);
  bool Playing() const;
  TAudioPlayer* Player() const { return FPlayer.get(); }
  // The previous title's player while a cross-fade lets it play out.
  TAudioPlayer* FadeOutPlayer() const { return FFadeOut.get(); }

  void Reset();
  void UpdateItems();
  // Closes the file so its tag can be rewritten, and reopens it afterwards
  // at the same place.
  void StopForTagEdit();
  void ResumeAfterTagEdit();

  const TBitmap& BackgroundBitmap() const { return FBackground; }
  void SetBackgroundBitmap(const TBitmap& bitmap);

  bool AutoStart = true;
  bool AutoReset = true;
  bool UseCrossFade = false;
  int CrossFadeMS = 5000;

  TNextTitleEvent OnNextTitle;
  TPanelNotifyEvent OnSongComplete;

  // The timer's work, one call per 250 ms tick.
  void TimerTick();

  // ---- what it shows, for its owner's checks and its tests
  const QString& TickerText() const { return FTickerText; }
  const TMP3Tag& Tag() const { return FTag; }
  QLabel* TickerLabel() const { return FTicker; }
  QLabel* TimeLabel() const { return FTime; }
  TSoundTracker* PositionBar() const { return FPosition; }
  TSoundTracker* VolumeBar() const { return FVolume; }
  TFocusButton* PlayButton() const { return FPlayButton; }
  TFocusButton* StopButton() const { return FStopButton; }
  QTimer* Timer() const { return FTimer; }
  // The strip the play button shows: pause while playing, else play.
  bool ShowsPauseGlyph() const { return FShownState == State_Running; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  std::unique_ptr<TAudioPlayer> NewPlayer();
  void OpenFile(const QString& fileName, bool autoStart);
  void StartCrossFade(const QString& fileName);
  void PlayComplete();
  void FadeOutComplete();
  void RetireFadeOut();
  void ShowError(const QString& message);
  void ShowTicker(const QString& text);
  void UpdatePlayGlyph();
  void PlayClick();
  void StopClick();
  void PositionChange();
  void VolumeChange();
  void LayoutControls();

  TAudioPlayerFactory FFactory;
  std::unique_ptr<TAudioPlayer> FPlayer;
  std::unique_ptr<TAudioPlayer> FFadeOut;
  // Players freed from within their own completion wait for the next turn
  // of the event loop.
  std::vector<std::unique_ptr<TAudioPlayer>> FRetired;

  QString FFileName;
  QString FTickerText;
  TMP3Tag FTag;

  QLabel* FTicker;
  TSoundTracker* FPosition;
  QLabel* FTime;
  TFocusButton* FPlayButton;
  TFocusButton* FStopButton;
  TSoundTracker* FVolume;
  QTimer* FTimer;

  bool FTagEdit = false;
  bool FTagEditPlaying = false;
  std::int64_t FTagEditPosition = 0;
  int FOpening = 0;

  TBitmap FBackground;
  TBitmap FPlayGlyph;
  TBitmap FPauseGlyph;
  TFilterState FShownState = State_Stopped;
};
