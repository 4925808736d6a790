#pragma once
// The slide show of the main window: one show at a time over the folder's
// entries (the selected ones when there are several), started at once or
// when the current image has been loaded, each slide made the current entry
// as it is shown, the menu away and the image full screen meanwhile, and
// the screen saver held off while the show runs in the full-screen image
// window. The show itself is a TSlideShowRun that a factory makes, so that
// tests hand in one of their own; the real one runs a TThSlideShow.
#include "app/logic/full_screen.h"
#include "app/logic/mainstate.h"
#include "imaging/loading/slide_show.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TBitmap;
class TSlideShowRun;

// What a show is made with. The events come on the main thread; the end
// comes after the show's thread has ended, outside its own end signal, so
// that the handler may free the show.
struct TSlideShowSetup {
  const TBmpFileList* List = nullptr;  // copied by the show
  QString StartFileName;
  std::uint32_t Interval = 0;  // ms
  bool AutoRestart = false;
  // A slide to show, or none for the announcement of one still loading.
  std::function<void(const QString& AFileName, const TBitmap* ABitmap)> OnNextSlide;
  std::function<void(TSlideShowRun* ASender)> OnTerminate;
};

// One show as the window sees it.
class TSlideShowRun {
public:
  // A show still running is told to stop and waited for.
  virtual ~TSlideShowRun() = default;
  virtual void Start() = 0;
  [[nodiscard]] virtual bool Started() const = 0;
  // Asks the show to end soon; its end is still reported.
  virtual void Terminate() = 0;
  // The show ended by itself after its last slide.
  [[nodiscard]] virtual bool AutoCompleted() const = 0;
  // Its thread runs.
  [[nodiscard]] virtual bool Running() const = 0;
};

using TSlideShowFactory = std::function<std::unique_ptr<TSlideShowRun>(const TSlideShowSetup&)>;

// The show on a TThSlideShow whose slides come through the loader factory.
class TThreadSlideShowRun : public TSlideShowRun {
public:
  explicit TThreadSlideShowRun(const TSlideShowSetup& ASetup,
                               TSlideLoaderFactory ALoads = StartImageSlideLoad);
  ~TThreadSlideShowRun() override;

  void Start() override;
  [[nodiscard]] bool Started() const override { return FStarted; }
  void Terminate() override { FShow->Terminate(); }
  [[nodiscard]] bool AutoCompleted() const override { return FShow->AutoCompleted(); }
  [[nodiscard]] bool Running() const override { return FShow->isRunning(); }

private:
  // The end is posted to it, and dropped with the run.
  QObject FContext;
  std::unique_ptr<TThSlideShow> FShow;
  bool FStarted = false;
};

std::unique_ptr<TSlideShowRun> CreateThreadSlideShow(const TSlideShowSetup& ASetup);

class TSlideShowHost {
public:
  virtual ~TSlideShowHost() = default;
  // The entries' Selected flags from the list.
  virtual void MarkSelectedEntries() = 0;
  // A load of an image is queued or posted.
  [[nodiscard]] virtual bool ImageLoadUnderWay() const = 0;
  virtual void ClearView() = 0;
  virtual void ShowViewMessage(const QString& AMessage) = 0;
  // The view shows the slide at its set scale.
  virtual void ShowSlide(const TBitmap& ABitmap) = 0;
  virtual void ShowMainMenu(bool AShow) = 0;
  [[nodiscard]] virtual int ListSelectedCount() const = 0;
  virtual void ClearListSelection() = 0;
  virtual void SyncListSelection() = 0;
  virtual void InhibitScreenSaver(bool AOn) = 0;
  virtual void UpdateItems() = 0;
};

class TSlideShowControl {
public:
  TSlideShowControl(TMainState& AState, TSlideShowHost& AHost, TFullScreenControl& AFullScreen,
                    TSlideShowFactory AFactory = CreateThreadSlideShow);
  TSlideShowControl(const TSlideShowControl&) = delete;
  TSlideShowControl& operator=(const TSlideShowControl&) = delete;
  ~TSlideShowControl();

  // A show exists: made, running or told to stop and not yet ended.
  [[nodiscard]] bool SlideShowRunning() const { return FSlideShow != nullptr; }
  // Its thread still runs (the end of the window waits for it).
  [[nodiscard]] bool SlideShowThreadRunning() const;

  // Nothing when the show is already in that state. Off tells the show to
  // stop; its end handler does the rest.
  void SetSlideShow(bool AOn);
  // F10.
  void ActSlideShowExecute();
  // The show's events.
  void SlideShowNextSlide(const QString& AFileName, const TBitmap* ABitmap);
  void SlideShowTerminate(TSlideShowRun* ASender);
  // The end of an image load starts a show that waits for it.
  void StartSuspendedShow();

  // The screen saver and the monitor's power-off are held off while the
  // preference asks for it, a show runs and the full-screen image window is
  // open.
  [[nodiscard]] bool ScreenSaverHeldOff() const;
  // Hands that rule to the host; the window runs it as its items change.
  void AppEventsMessage();

private:
  TMainState& S;
  TSlideShowHost& FHost;
  TFullScreenControl& FFullScreen;
  TSlideShowFactory FFactory;
  std::unique_ptr<TSlideShowRun> FSlideShow;
};
