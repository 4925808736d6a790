#include "imaging/loading/slide_show.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// Bounds the memory to three decoded pictures besides the one on screen.
constexpr std::size_t kMaxPreparedSlides = 3;
// Sleeps and waits are cut into steps this long, so that a stop request
// takes effect soon whatever the show is waiting for.
constexpr unsigned kStepMs = 100;

// One slide handed to the main thread. The show thread waits for it to be
// shown, but gives it up while it is still queued once told to stop: the
// main thread may itself be waiting for the show, without handling events.
struct THandover {
  enum class TState { Pending, Running, Done, Cancelled };
  QMutex Lock;
  QWaitCondition Changed;
  TState State = TState::Pending;
  std::exception_ptr Error;
};

// TThImageLoader made in the show thread: its end event would be queued to
// a thread without an event loop, so the end of its work is taken from its
// own thread, where the picture is taken over before the slide is told.
class TImageSlideLoad : public TSlideLoad {
public:
  TImageSlideLoad(const QString& FileName, TDone done)
      : FLoader(std::make_unique<TThImageLoader>(FileName, false, true, 0))
  {
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto finish = [once, done = std::move(done)](std::unique_ptr<TBitmapRes> bitmap) {
      if (!once->exchange(true))
        done(std::move(bitmap));
    };
    TThImageLoader* loader = FLoader.get();
    QObject::connect(
        loader, &QThread::finished, loader, [loader, finish] { finish(loader->TakeBitmap()); },
        Qt::DirectConnection);
    loader->start();
    // A thread that could not be made never sends its end.
    if (!loader->isRunning() && !loader->isFinished())
      finish(nullptr);
  }
  // The loader's destructor stops its work and waits for it.
  ~TImageSlideLoad() override = default;

  void Stop() override { FLoader->Terminate(); }

private:
  std::unique_ptr<TThImageLoader> FLoader;
};

bool IsSoundFile(TBmpFileType type)
{
  return type == tfbSoundMP3 || type == tfbSoundWAV || type == tfbSoundMID;
}

}  // namespace

// ---------------------------------------------------------------- event

void TManualResetEvent::Set()
{
  QMutexLocker lock(&FLock);
  FSet = true;
  FCondition.wakeAll();
}

void TManualResetEvent::Reset()
{
  QMutexLocker lock(&FLock);
  FSet = false;
}

bool TManualResetEvent::IsSet() const
{
  QMutexLocker lock(&FLock);
  return FSet;
}

bool TManualResetEvent::Wait(unsigned long ms)
{
  QMutexLocker lock(&FLock);
  if (!FSet)
    FCondition.wait(&FLock, QDeadlineTimer(qint64(ms)));
  return FSet;
}

// ---------------------------------------------------------------- loads

std::unique_ptr<TSlideLoad> StartImageSlideLoad(const QString& FileName, TSlideLoad::TDone done)
{
  return std::make_unique<TImageSlideLoad>(FileName, std::move(done));
}

// ---------------------------------------------------------------- show

TThSlideShow::TThSlideShow(const TBmpFileList& ASlideList, const QString& StartFileName,
                           TSlideLoaderFactory loaderFactory, const TTickClock* clock)
    : TEndingThread<TThSlideShow>(true), FLoaderFactory(std::move(loaderFactory)), FClock(clock)
{
  FSlideList.Assign(ASlideList);
  if (FSlideList.SelCount() < 2) {
    FIndex = std::max(0, FSlideList.FastFindIndexByFileName(StartFileName));
  } else {
    FSlideList.DeleteUnselectedEntries();
    FIndex = FSlideList.FastFindIndexByFileName(StartFileName);
  }
  for (int i = FSlideList.Count() - 1; i >= 0; --i) {
    if (!IsSoundFile(FSlideList[i]->FileType))
      continue;
    FSlideList.Delete(i);
    // The start entry itself counts too: the slide after it is then the
    // next one, not skipped.
    if (i <= FIndex)
      --FIndex;
  }
  FStartIndex = FIndex;
}

TThSlideShow::~TThSlideShow()
{
  StopAndWait();
  ClearCache();
}

int TThSlideShow::NextIndex(int position) const
{
  if (FSlideList.Count() == 0)
    return -1;
  if (position + 1 < FSlideList.Count())
    return position + 1;
  return AutoRestart() ? 0 : -1;
}

bool TThSlideShow::LoaderRunning() const
{
  return !FSlideCache.empty() && !FSlideCache.back()->EvReady.IsSet();
}

void TThSlideShow::StartSlide(int index)
{
  auto record = std::make_unique<TSlideRecord>();
  record->FileName = FSlideList[index]->FileName;
  record->Index = index;
  TSlideRecord* slide = record.get();
  FSlideCache.push_back(std::move(record));
  try {
    slide->Loader = FLoaderFactory(slide->FileName, [slide](std::unique_ptr<TBitmapRes> bitmap) {
      slide->Bitmap = std::move(bitmap);
      slide->EvReady.Set();
    });
  } catch (...) {
    // Counts as a failed load: skipped.
  }
  if (!slide->Loader)
    slide->EvReady.Set();
}

void TThSlideShow::Handover(const QString& fileName, const TBitmap* bitmap)
{
  if (Terminated())
    return;
  auto handover = std::make_shared<THandover>();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, handover, fileName, bitmap] {
        {
          QMutexLocker lock(&handover->Lock);
          // Pending means the show thread is still waiting for this call,
          // so the show is alive.
          if (handover->State != THandover::TState::Pending)
            return;
          if (Terminated()) {
            handover->State = THandover::TState::Cancelled;
            handover->Changed.wakeAll();
            return;
          }
          handover->State = THandover::TState::Running;
        }
        try {
          FOnNextSlide(this, fileName, bitmap);
        } catch (...) {
          handover->Error = std::current_exception();
        }
        QMutexLocker lock(&handover->Lock);
        handover->State = THandover::TState::Done;
        handover->Changed.wakeAll();
      },
      Qt::QueuedConnection);
  QMutexLocker lock(&handover->Lock);
  for (;;) {
    if (handover->State == THandover::TState::Done) {
      if (handover->Error)
        std::rethrow_exception(handover->Error);
      return;
    }
    if (handover->State == THandover::TState::Cancelled)
      return;
    if (handover->State == THandover::TState::Pending && Terminated()) {
      handover->State = THandover::TState::Cancelled;
      return;
    }
    handover->Changed.wait(&handover->Lock, QDeadlineTimer(qint64(kStepMs)));
  }
}

void TThSlideShow::Execute()
{
  const TTickClock& clock = FClock ? *FClock : DefaultTickClock();
  std::uint32_t startTick = clock.Now();
  if (!FOnNextSlide || FSlideList.Count() <= 1)
    return;
  FAutoCompleted = false;
  // The first slide waits a second interval when it is not on screen yet.
  bool extraInterval = false;
  if (FIndex < 0) {
    FIndex = 0;
    extraInterval = true;
    Handover(FSlideList[0]->FileName, nullptr);
  } else {
    // The start file is on screen already.
    FIndex = NextIndex(FIndex);
  }
  while (!Terminated()) {
    if (!LoaderRunning() && FIndex >= 0 && FSlideCache.size() < kMaxPreparedSlides) {
      StartSlide(FIndex);
      FIndex = NextIndex(FIndex);
    }
    const std::uint64_t interval = Interval();
    const std::uint64_t due = extraInterval ? 2 * interval : interval;
    // Differences of the 32-bit tick count are right across its wrap.
    const std::uint32_t elapsed = clock.Now() - startTick;
    if (elapsed < due) {
      const std::uint64_t left = due - elapsed;
      FNextSlideIn = std::uint32_t(std::min<std::uint64_t>(left, UINT32_MAX));
      SleepNow(unsigned(std::min<std::uint64_t>(left, kStepMs)));
      continue;
    }
    FNextSlideIn = 0;
    if (FSlideCache.empty()) {
      FAutoCompleted = true;
      Terminate();
      break;
    }
    TSlideRecord& slide = *FSlideCache.front();
    while (!slide.EvReady.Wait(kStepMs) && !Terminated()) {
    }
    if (Terminated())
      break;
    if (slide.Bitmap) {
      startTick = clock.Now();
      extraInterval = false;
      Handover(slide.FileName, &slide.Bitmap->Bitmap());
    }
    // A slide that failed is dropped at once: the next one follows as soon
    // as it is ready, without another interval.
    FSlideCache.pop_front();
  }
}

void TThSlideShow::run()
{
  try {
    Execute();
  } catch (...) {
    // An error of the show's own handler ends the show; nothing may leave
    // the thread.
  }
  try {
    ClearCache();
  } catch (...) {
  }
}

void TThSlideShow::ClearCache()
{
  for (const auto& slide : FSlideCache)
    if (slide->Loader && !slide->EvReady.IsSet())
      slide->Loader->Stop();
  while (!FSlideCache.empty()) {
    TSlideRecord& slide = *FSlideCache.front();
    while (!slide.EvReady.Wait(kStepMs)) {
    }
    FSlideCache.pop_front();
  }
}
