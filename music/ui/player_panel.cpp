/*
 * Runs one title at a time on FPlayer and keeps the buttons, bars and title line in step with it.
 * Each title goes through OpenFile, whether it comes from the owner, from the end of the last
 * title, from a cross-fade or from the return after a tag edit. From then on TimerTick drives the
 * display and asks for a cross-fade when one is due, while the players' callbacks handle the end
 * of a title. FPlayer exists from the constructor on, as StartCrossFade replaces it at once after
 * moving it to FFadeOut. FOpening holds back ticks and the end of a fade-out while a file is being
 * opened.
 */
#include "music/ui/player_panel.h"

#include "core/controls/color.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/message_dlg.h"
#include "music/player_bitmaps.h"
#include "music/player_panel_rules.h"
#include "music/ui/focus_button.h"
#include "music/ui/sound_tracker.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QTimer>

namespace {

constexpr int kPanelHeight = 70;
constexpr int kPanelMinWidth = 220;
constexpr int kMargin = 4;
constexpr int kButtonSize = 24;
constexpr int kTimeWidth = 50;
constexpr int kBarHeight = 12;

// Counts a nested open for its scope.
class TOpeningScope {
public:
  // A count and not a flag: if one open starts inside another it runs 0, 1, 2, 1, 0, so the end of
  // the inner one does not release the work that waits for the outer one.
  explicit TOpeningScope(int& count) : FCount(count) { ++FCount; }
  ~TOpeningScope() { --FCount; }
  // A copy would count down a second time for one count up.
  TOpeningScope(const TOpeningScope&) = delete;
  TOpeningScope& operator=(const TOpeningScope&) = delete;

private:
  int& FCount;
};

QLabel* CreateCreamLabel(QWidget* parent, Qt::Alignment alignment)
{
  auto* label = new QLabel(parent);
  // Plain text: a name such as "<none>" must never be read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  label->setAlignment(alignment);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, color::ToQColor(color::clCream));
  label->setPalette(colors);
  // Transparent: the panel's picture shows behind the text.
  label->setAutoFillBackground(false);
  return label;
}

// The strip of a button: its four resource images side by side.
TBitmap LoadGlyphStrip(TPlayerGlyph glyph)
{
  // The images take places 0, 1, 2 and so on, in the order PlayerGlyphResourceNames gives them, so
  // that order decides which picture stands where in the strip.
  TBitmap strip;
  int n = 0;
  for (const QString& name : PlayerGlyphResourceNames(glyph)) {
    TBitmap image;
    LoadBitmapResource(name, image, false);
    TFocusButton::DrawGlyphNo(strip, image, n++);
  }
  return strip;
}

}  // namespace

TPnPlayerMP3::TPnPlayerMP3(QWidget* parent, TAudioPlayerFactory factory)
    : QWidget(parent), FFactory(std::move(factory)), FFileName(kPlayerNoFile)
{
  InitPlayerBitmaps();
  QPalette colors = palette();
  colors.setColor(QPalette::Window, color::ToQColor(color::clMoneyGreen));
  setPalette(colors);
  // Qt no longer clears the background before painting, so paintEvent has to cover every pixel
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The height is fixed because LayoutControls counts from kPanelHeight and not from the current
  // height.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setMinimumSize(kPanelMinWidth, kPanelHeight);
  resize(kPanelMinWidth, kPanelHeight);

  LoadBitmapResource(kPlayerBackgroundResource, FBackground, false);
  FPlayGlyph = LoadGlyphStrip(TPlayerGlyph::Play);
  FPauseGlyph = LoadGlyphStrip(TPlayerGlyph::Pause);

  FTicker = CreateCreamLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
  FPosition = new TSoundTracker(this);
  FPosition->ColorSlide =
      color::FromQColor(QApplication::palette().color(QPalette::Highlight));
  // An empty range: the bar draws no slide until OpenFile sets the length.
  FPosition->Setup(0, 0);
  FPosition->OnPosChange = [this](TSoundTracker*) { PositionChange(); };
  FTime = CreateCreamLabel(this, Qt::AlignCenter);
  FTime->hide();

  FPlayButton = new TFocusButton(this);
  FPlayButton->SetTransparent(true);
  FPlayButton->SetGlyph(FPlayGlyph);
  FPlayButton->OnClick = [this](TFocusButton*) { PlayClick(); };
  FStopButton = new TFocusButton(this);
  FStopButton->SetTransparent(true);
  FStopButton->SetGlyph(LoadGlyphStrip(TPlayerGlyph::Stop));
  FStopButton->OnClick = [this](TFocusButton*) { StopClick(); };

  FVolume = new TSoundTracker(this);
  FVolume->Setup(0, 100);
  FVolume->StepSize = 10;
  FVolume->WantTracking = true;
  FVolume->OnPosChange = [this](TSoundTracker*) { VolumeChange(); };
  FVolume->hide();

  FTimer = new QTimer(this);
  FTimer->setInterval(kTimerInterval);
  connect(FTimer, &QTimer::timeout, this, [this] { TimerTick(); });

  // Has to come before UpdateItems, which asks the player for its state.
  FPlayer = NewPlayer();
  ShowTicker(FFileName);
  // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
  // made here.
  LayoutControls();
  UpdateItems();
}

TPnPlayerMP3::~TPnPlayerMP3()
{
  // The timer is a child that QWidget's destructor deletes, after the players are already gone;
  // once stopped it can't tick into them.
  FTimer->stop();
}

std::unique_ptr<TAudioPlayer> TPnPlayerMP3::NewPlayer()
{
  // Both callbacks capture the panel, which owns the player. StartCrossFade later swaps
  // OnPlayComplete on the player that fades out, but its errors still come to ShowError.
  std::unique_ptr<TAudioPlayer> player =
      FFactory ? FFactory() : std::make_unique<TSimpleMediaPlayer>();
  player->OnPlayComplete = [this](QObject*) { PlayComplete(); };
  player->OnError = [this](QObject*, const QString& message) { ShowError(message); };
  return player;
}

void TPnPlayerMP3::SetFileName(const QString& fileName)
{
  OpenFile(fileName, AutoStart);
}

bool TPnPlayerMP3::Playing() const
{
  return FPlayer->Playing();
}

void TPnPlayerMP3::OpenFile(const QString& fileName, bool autoStart)
{
  // Stays false until the back end reports success; the scope below ends before the result is
  // used, so Reset and the steps after a good open run with FOpening counted down again.
  bool opened = false;
  {
    // The back end answers in a local loop that still serves timers and
    // queued calls; the panel's own work waits until the file is open.
    TOpeningScope opening(FOpening);
    // During a tag edit the time, the bars and the title line stay as they are, so the user sees
    // no break while the same file is closed and reopened.
    if (!FTagEdit) {
      FTimer->stop();
      FTime->hide();
      FVolume->hide();
      FTime->clear();
      FPosition->Setup(0, 0);
    }
    FFileName = fileName;
    if (!FTagEdit) {
      // repaint draws at once; update would only queue the painting behind the open that follows.
      ShowTicker(StartingTickerText(fileName));
      repaint();
    }
    if (FPlayer->IsOpen())
      FPlayer->Stop();
    // Paths keep their case: only the very same name is the same file.
    if (FFadeOut && FFadeOut->FileName() == fileName) {
      // Happens when the next title is the same file, as in a list of one: the old player lets go
      // of the file before the new one opens it, and the title isn't heard twice.
      FFadeOut->Stop();
      FFadeOut.reset();
    }
    FPlayer->SetFileName(fileName);
    opened = FPlayer->Open();
  }
  if (!opened) {
    // A failed open leaves the panel without a file, with the timer stopped and the buttons
    // disabled.
    Reset();
    return;
  }
  const std::int64_t length = FPlayer->Length();
  if (!FTagEdit)
    FPosition->Setup(0, length);
  // Cleared before and after a failed read, so neither the last title's tag nor a half-read one
  // gets into the title line.
  FTag = TMP3Tag();
  if (!ReadMP3Tag(fileName, FTag))
    FTag = TMP3Tag();
  // Only stored here; the label keeps the starting text until a tick shows this one.
  FTickerText = BuildTickerText(FTag, fileName, length);
  FTimer->start();
  if (autoStart) {
    FPlayer->Play();
    // Empty until the first tick writes the time, so the last title's time never shows.
    FTime->clear();
    FTime->show();
    FVolume->show();
  }
  UpdateItems();
}

void TPnPlayerMP3::TimerTick()
{
  if (FOpening > 0)
    return;
  // One snapshot of the players and settings, so DecidePlayerTick judges the tick from values
  // alone.
  TPlayerTickState state;
  state.TagEdit = FTagEdit;
  state.FileOpen = FPlayer->IsOpen();
  state.Playing = FPlayer->Playing();
  state.Position = FPlayer->Position();
  state.Length = FPlayer->Length();
  state.UseCrossFade = UseCrossFade;
  state.FadeOutExists = FFadeOut != nullptr;
  state.CrossFadeMS = CrossFadeMS;
  const TPlayerTick tick = DecidePlayerTick(state);
  if (!tick.Work)
    return;
  if (tick.ShowPosition) {
    FTime->setText(tick.TimeText);
    FPosition->SetPosition(state.Position);
    // Shown first and scrolled afterwards, so a new title appears once from its beginning.
    ShowTicker(FTickerText);
    FTickerText = ScrollTickerText(FTickerText);
  }
  if (tick.AskNextTitle) {
    // An empty answer starts no fade: the title plays on, and PlayComplete asks again at its end.
    QString next;
    if (OnNextTitle)
      OnNextTitle(this, next);
    if (!next.isEmpty())
      StartCrossFade(next);
  }
  // After a cross-fade began above, FPlayer is already the new player. Setting the bar from code
  // doesn't fire OnPosChange, so the volume isn't sent back to the player.
  FVolume->SetPosition(FPlayer->Volume());
  UpdatePlayGlyph();
}

void TPnPlayerMP3::StartCrossFade(const QString& fileName)
{
  // The old player's completion is redirected to FadeOutComplete, so its end asks for no further
  // title and doesn't call OnSongComplete.
  FFadeOut = std::move(FPlayer);
  FFadeOut->OnPlayComplete = [this](QObject*) { FadeOutComplete(); };
  FPlayer = NewPlayer();
  // The next title keeps the volume the user set.
  FPlayer->SetVolume(FFadeOut->Volume());
  // AutoStart decides here too whether the new title plays at once.
  SetFileName(fileName);
}

void TPnPlayerMP3::PlayComplete()
{
  // The next title wins over AutoReset, and AutoReset over rewinding. OnSongComplete comes last,
  // when the panel already shows the outcome.
  QString next;
  if (OnNextTitle)
    OnNextTitle(this, next);
  if (!next.isEmpty())
    SetFileName(next);
  else if (AutoReset)
    Reset();
  else if (FPlayer->IsOpen())
    FPlayer->Rewind();
  UpdateItems();
  if (OnSongComplete)
    OnSongComplete(this);
}

void TPnPlayerMP3::FadeOutComplete()
{
  // Comes before the early return, so the finished player leaves FFadeOut even while the next
  // title plays on.
  RetireFadeOut();
  // A title being opened decides for itself how the panel goes on.
  if (FOpening > 0 || FPlayer->Playing())
    return;
  if (AutoReset)
    Reset();
  else if (FPlayer->IsOpen())
    FPlayer->Rewind();
  UpdateItems();
}

void TPnPlayerMP3::RetireFadeOut()
{
  if (!FFadeOut)
    return;
  // Called from the fade-out player's own completion: it is freed once that
  // call has returned.
  FRetired.push_back(std::move(FFadeOut));
  // The panel is the timer's context, so nothing runs if it is destroyed first; FRetired then
  // frees the players itself.
  QTimer::singleShot(0, this, [this] { FRetired.clear(); });
}

void TPnPlayerMP3::Reset()
{
  // Stopped first: a later tick would write the old FTickerText over the name shown below. A
  // player that is fading out isn't touched.
  FTimer->stop();
  FPlayer->Close();
  FFileName = kPlayerNoFile;
  ShowTicker(FFileName);
  FTime->hide();
  FTime->clear();
  FVolume->hide();
  FPosition->Setup(0, 0);
  UpdateItems();
}

void TPnPlayerMP3::UpdateItems()
{
  const bool open = FPlayer->IsOpen();
  FPlayButton->setEnabled(open);
  FStopButton->setEnabled(open);
  UpdatePlayGlyph();
}

void TPnPlayerMP3::UpdatePlayGlyph()
{
  // The strip is set only when running starts or ends, not on each tick; going from paused to
  // stopped keeps the play picture.
  const bool wasRunning = FShownState == State_Running;
  FShownState = FPlayer->Mode();
  const bool running = FShownState == State_Running;
  if (running != wasRunning)
    FPlayButton->SetGlyph(running ? FPauseGlyph : FPlayGlyph);
}

void TPnPlayerMP3::StopForTagEdit()
{
  FTagEdit = true;
  // Read before Stop and Close, which end the state that ResumeAfterTagEdit has to restore.
  // Closing directly instead of through Reset keeps FFileName for the reopening.
  FTagEditPlaying = FPlayer->Playing();
  FTagEditPosition = FPlayer->Position();
  FPlayer->Stop();
  FPlayer->Close();
}

void TPnPlayerMP3::ResumeAfterTagEdit()
{
  // Opened without autostart so that the seek comes before Play and the beginning isn't heard.
  // FTagEdit is cleared only afterwards, because OpenFile reads it to leave the display alone.
  OpenFile(FFileName, false);
  if (FPlayer->IsOpen()) {
    FPlayer->SetPosition(FTagEditPosition);
    if (FTagEditPlaying)
      FPlayer->Play();
  }
  FTagEdit = false;
  UpdateItems();
}

void TPnPlayerMP3::SetBackgroundBitmap(const TBitmap& bitmap)
{
  FBackground = bitmap;
  update();
}

void TPnPlayerMP3::ShowError(const QString& message)
{
  ShowMessageDlg(message, mtError, mbOK, 0);
}

void TPnPlayerMP3::ShowTicker(const QString& text)
{
  FTicker->setText(text);
}

void TPnPlayerMP3::PlayClick()
{
  if (!FPlayer->IsOpen())
    return;
  if (FPlayer->Playing())
    FPlayer->Pause();
  else
    FPlayer->Play();
  // A file opened without autostart has both still hidden.
  FTime->show();
  FVolume->show();
  UpdateItems();
}

void TPnPlayerMP3::StopClick()
{
  if (!FPlayer->IsOpen())
    return;
  FPlayer->Stop();
  FPlayer->SetPosition(0);
  UpdateItems();
}

void TPnPlayerMP3::PositionChange()
{
  // The bar of a panel without a file has nothing to seek in.
  if (!FPlayer->IsOpen())
    return;
  // Seeking also starts the title, even if it was paused or stopped.
  FPlayer->SetPosition(FPosition->Position());
  FPlayer->Play();
  UpdateItems();
}

void TPnPlayerMP3::VolumeChange()
{
  // Reaches the current player only; one that is fading out keeps its volume. As the bar tracks,
  // this runs at each move of a drag.
  FPlayer->SetVolume(static_cast<int>(FVolume->Position()));
}

QSize TPnPlayerMP3::sizeHint() const
{
  return QSize(kPanelMinWidth, kPanelHeight);
}

QSize TPnPlayerMP3::minimumSizeHint() const
{
  return QSize(kPanelMinWidth, kPanelHeight);
}

void TPnPlayerMP3::paintEvent(QPaintEvent* /*event*/)
{
  QPainter painter(this);
  if (FBackground.Empty())
    painter.fillRect(rect(), palette().color(QPalette::Window));
  else
    painter.drawTiledPixmap(rect(), QPixmap::fromImage(FBackground.Image()));
  // The lowered outer bevel.
  const QRect r = rect();
  painter.setPen(color::ToQColor(ButtonShadowColor()));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn second, so the light colour takes the corners at the top right and bottom left.
  painter.setPen(color::ToQColor(ButtonHighlightColor()));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

void TPnPlayerMP3::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  LayoutControls();
}

void TPnPlayerMP3::LayoutControls()
{
  const int w = width();
  FTicker->setGeometry(kMargin, 3, w - 2 * kMargin, 17);
  FPosition->setGeometry(kMargin, 22, w - 2 * kMargin, kBarHeight);
  // 70 - 4 - 24 - 2 = 40, below the position bar, which ends at 34.
  const int buttonsTop = kPanelHeight - kMargin - kButtonSize - 2;
  FPlayButton->setGeometry(kMargin, buttonsTop, kButtonSize, kButtonSize);
  FStopButton->setGeometry(kMargin + kButtonSize + 2, buttonsTop, kButtonSize, kButtonSize);
  const int timeLeft = w - kMargin - kTimeWidth;
  FTime->setGeometry(timeLeft, buttonsTop, kTimeWidth, kButtonSize);
  // QRect's right() is the last column inside, hence the + 1: the stop button covers 30 to 53, so
  // the volume bar starts at 60. At the minimum width of 220 the time starts at 166 and the bar
  // gets 166 - 6 - 60 = 100 pixels; a narrower panel shrinks it to 0, never below.
  const int volumeLeft = FStopButton->geometry().right() + 1 + 6;
  FVolume->setGeometry(volumeLeft, buttonsTop + (kButtonSize - kBarHeight) / 2,
                       std::max(0, timeLeft - 6 - volumeLeft), kBarHeight);
}
