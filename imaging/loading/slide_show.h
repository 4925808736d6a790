#pragma once
// TThSlideShow: a slide show over a copy of the main window's file list. It
// loads the next pictures ahead (one loader at a time, at most three slides
// prepared) and hands each one to the main thread when the interval has
// passed and the slide is ready. Everything visible happens in OnNextSlide
// on the main thread; the show thread never touches a widget.
#include "core/text/bd_timer.h"
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/loading/image_loader.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

// An event that stays set until it is reset, waited for from any thread.
class TManualResetEvent {
public:
  void Set();
  void Reset();
  [[nodiscard]] bool IsSet() const;
  // True when the event is set within `ms` milliseconds.
  bool Wait(unsigned long ms);

private:
  mutable QMutex FLock;
  QWaitCondition FCondition;
  bool FSet = false;
};

// One load of a slide's picture. The show starts it through a
// TSlideLoaderFactory, which gets the function to call when the work has
// ended: exactly once, from any thread, with the picture or none (failed or
// stopped). Destroying a load waits for its work to end.
class TSlideLoad {
public:
  using TDone = std::function<void(std::unique_ptr<TBitmapRes> bitmap)>;
  virtual ~TSlideLoad() = default;
  // Asks the work to end soon; never waits.
  virtual void Stop() = 0;
};
using TSlideLoaderFactory =
    std::function<std::unique_ptr<TSlideLoad>(const QString& FileName, TSlideLoad::TDone done)>;
// Loads with TThImageLoader (first image, with EXIF).
std::unique_ptr<TSlideLoad> StartImageSlideLoad(const QString& FileName, TSlideLoad::TDone done);

struct TSlideRecord {
  std::unique_ptr<TBitmapRes> Bitmap;  // none until loaded, or when loading failed
  QString FileName;
  int Index = 0;  // the position in the slide list
  // Set when the slide's load has ended, on every path.
  TManualResetEvent EvReady;
  std::unique_ptr<TSlideLoad> Loader;
};

class TThSlideShow : public TEndingThread<TThSlideShow> {
public:
  // On the main thread; ABitmap is none for the announcement of a first
  // slide that is still loading.
  using TOnSlideEvent =
      std::function<void(TThSlideShow* Sender, const QString& AFileName, const TBitmap* ABitmap)>;

  // Created suspended, freeing itself after its end event. The clock is for
  // tests; none means the default clock.
  TThSlideShow(const TBmpFileList& ASlideList, const QString& StartFileName,
               TSlideLoaderFactory loaderFactory = StartImageSlideLoad,
               const TTickClock* clock = nullptr);
  ~TThSlideShow() override;

  [[nodiscard]] std::uint32_t Interval() const { return FInterval.load(); }
  void SetInterval(std::uint32_t value) { FInterval = value; }
  [[nodiscard]] bool AutoRestart() const { return FAutoRestart.load(); }
  void SetAutoRestart(bool value) { FAutoRestart = value; }
  // The show ended because every slide was shown.
  [[nodiscard]] bool AutoCompleted() const { return FAutoCompleted.load(); }
  // Milliseconds until the next slide is due; 0 when due.
  [[nodiscard]] std::uint32_t NextSlideInMS() const { return FNextSlideIn.load(); }
  // Set before the start.
  void SetOnNextSlide(TOnSlideEvent value) { FOnNextSlide = std::move(value); }

  // The slides after the selection and sound-file rules, and the start.
  [[nodiscard]] const TBmpFileList& SlideList() const { return FSlideList; }
  [[nodiscard]] int StartIndex() const { return FStartIndex; }

  void Execute();

protected:
  void run() override;

private:
  // -1 when there is none.
  int NextIndex(int position) const;
  bool LoaderRunning() const;
  void StartSlide(int index);
  // Hands a slide (or the announcement) to the main thread and waits until
  // it has been shown; gives up, showing nothing, once told to stop.
  void Handover(const QString& fileName, const TBitmap* bitmap);
  // Stops the running load and waits for every slide's event.
  void ClearCache();

  TBmpFileList FSlideList;
  TSlideLoaderFactory FLoaderFactory;
  std::deque<std::unique_ptr<TSlideRecord>> FSlideCache;
  std::atomic<std::uint32_t> FInterval{5000};
  TOnSlideEvent FOnNextSlide;
  int FIndex = 0;
  int FStartIndex = 0;
  std::atomic<std::uint32_t> FNextSlideIn{0};
  std::atomic<bool> FAutoRestart{false};
  std::atomic<bool> FAutoCompleted{false};
  const TTickClock* FClock;
};
