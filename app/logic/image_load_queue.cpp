/*
 * Turns requests to show a file or page into loader jobs and hands their results to the window.
 * PostDelayedLoad posts an event, WMDelayedLoad takes the current list entry from it to LoadImage,
 * and ImageLoaderTerminate removes the ended job, shows its result and starts what waits. FLoaders
 * owns the jobs until their end is reported, and stopped jobs stay in it until then. The handlers
 * share TMainState and may run nested, because two of the methods process events while they wait.
 */
#include "app/logic/image_load_queue.h"

#include "app/logic/path_compare.h"
#include "core/files/file_helpers.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

namespace {

class TDelayedLoadEvent : public QEvent {
public:
  explicit TDelayedLoadEvent(int APage) : QEvent(TImageLoadQueue::kDelayedLoadEvent), Page(APage) {}
  const int Page;
};

}  // namespace

// Registered at run time, so the number does not clash with other event types registered in the
// process.
const QEvent::Type TImageLoadQueue::kDelayedLoadEvent =
    static_cast<QEvent::Type>(QEvent::registerEventType());

TImageLoadQueue::TImageLoadQueue(TMainState& AState, TImageLoadHost& AHost, QObject* AParent)
    : QObject(AParent), S(AState), FHost(AHost)
{
}

TImageLoadQueue::~TImageLoadQueue()
{
  QCoreApplication::removePostedEvents(this, kDelayedLoadEvent);
}

void TImageLoadQueue::TerminateLoaders()
{
  for (const auto& loader : FLoaders)
    loader->Terminate();
}

// A negative index loads the file afresh and clears its turns and flips. An index from 0 up is a
// page of the file: the turns are kept and FSubImg has them applied when the page is shown.
void TImageLoadQueue::LoadImage(const QString& AFileName, int ImageIndex)
{
  TerminateLoaders();
  S.FFileName = AFileName;
  if (!S.FSorting)
    FHost.ShowLoading(AFileName);
  S.FInLoading = true;
  TCounterGuard inProcedure(S.FInProcedure);
  // Ending loaders leave the list through the event loop.
  if (int(FLoaders.size()) > kMaxQueued)
    while (int(FLoaders.size()) > kQueuedAfterWait && !S.FClosing)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 250);
  S.FFileSize = 0;
  S.FSubImg = ImageIndex >= 0;
  if (ImageIndex < 0) {
    S.FImgRot = 0;
    S.FImgFlip = 0;
  }
  std::unique_ptr<TImageLoaderJob> loader = FHost.CreateLoader(AFileName, std::max(ImageIndex, 0));
  if (!loader)
    return;
  // With other jobs in the list the new one waits for ImageLoaderTerminate to start it.
  if (FLoaders.empty())
    loader->Start();
  // Stops jobs that were queued while events were processed above. The new job is not in the list
  // yet and so is spared.
  TerminateLoaders();
  FLoaders.push_back(std::move(loader));
}

void TImageLoadQueue::PostDelayedLoad(int APage)
{
  // Qt does not tell how many events it removed, so the queue keeps its own count.
  const int removed = FPendingPosts;
  QCoreApplication::removePostedEvents(this, kDelayedLoadEvent);
  FPendingPosts = 0;
  for (int i = 0; i < removed; ++i)
    FHost.Beep();
  if (S.FClosing)
    return;
  QCoreApplication::postEvent(this, new TDelayedLoadEvent(APage));
  ++FPendingPosts;
}

bool TImageLoadQueue::event(QEvent* AEvent)
{
  if (AEvent->type() != kDelayedLoadEvent)
    return QObject::event(AEvent);
  // Lowered before the load, so that a post made during it does not beep for the event being
  // handled.
  FPendingPosts = std::max(0, FPendingPosts - 1);
  WMDelayedLoad(static_cast<TDelayedLoadEvent*>(AEvent)->Page);
  return true;
}

void TImageLoadQueue::WMDelayedLoad(int APage)
{
  TCounterGuard loadCounter(S.FLoadImageCtr);
  TCounterGuard inProcedure(S.FInProcedure);
  TerminateLoaders();
  if (S.FClosing)
    return;
  FHost.SyncListSelection();
  // A call nested in another one finds the counter at 2 and loads nothing.
  if (S.FClosing || S.FLoadImageCtr != 1)
    return;
  // FIndex counts from 1, the list from 0; 0 means no entry and loads nothing.
  if (S.FIndex >= 1 && S.FIndex <= S.FFileList.Count())
    LoadImage(S.FFileList[S.FIndex - 1]->FileName, APage);
}

void TImageLoadQueue::ImageLoaderTerminate(TImageLoaderJob* AJob)
{
  TCounterGuard inProcedure(S.FInProcedure);
  const auto found = std::find_if(FLoaders.begin(), FLoaders.end(),
                                  [AJob](const auto& loader) { return loader.get() == AJob; });
  if (found == FLoaders.end())
    return;
  // Out of the list first, so that whatever the view does with it, the
  // queue moves on; the job lives until this handler ends.
  std::unique_ptr<TImageLoaderJob> job = std::move(*found);
  FLoaders.erase(found);
  // A stopped job only leaves the list; view and state stay as they are.
  if (!job->Terminated()) {
    FHost.EndLoading();
    S.FFileNameLoaded = job->FileName();
    S.FImgCount = job->ImageCount();
    S.FImgIndex = job->ImageIndex();
    S.FInLoading = false;
    if (job->HasBitmap()) {
      S.FFileSize = GetFileSize64(S.FFileName);
      // Brings any sum of quarter turns into 0 to 3: 7 gives 3, and -1 gives 3 as well, where %
      // alone would leave -1.
      FHost.ShowBitmap(*job, S.FSubImg, ((S.FImgRot % 4) + 4) % 4, S.FImgFlip);
    } else {
      FHost.ClearView();
      if (!job->ErrorText().isEmpty())
        FHost.ShowLoadError(job->ErrorText());
    }
    FHost.StartSuspendedSlideShow();
    FHost.LoadEnded();
    FHost.SyncListSelection();
    FHost.SetDefaultCursor();
    if (job->HasBitmap() && FHost.ShowsImage())
      FHost.AddRecentImage(job->FileName());
  }
  // Stopped jobs that never ran are started too, because a job leaves the list only when its end
  // is reported.
  for (const auto& loader : FLoaders)
    if (!loader->Started())
      loader->Start();
  // The print switch is served once, at the first loader end; a failed load
  // prints nothing, so that its own error stands alone.
  if (S.FSwPrint) {
    S.FSwPrint = false;
    if (FHost.ShowsImage())
      FHost.CommandLinePrint();
  }
}

void TImageLoadQueue::TabImageShow()
{
  if (S.FForceLoad)
    PostDelayedLoad(-1);
}

bool TImageLoadQueue::EnsureImageLoaded()
{
  if (SameFileName(S.FFileName, S.FFileNameLoaded))
    return true;
  const QString wanted = S.FFileName;
  // Without this flag TabImageShow posts nothing.
  S.FForceLoad = true;
  TabImageShow();
  // Ends also when the load fails (the view then holds some other file or
  // none), when the user picks another file, and when the window closes.
  while (!S.FClosing && SameFileName(S.FFileName, wanted) &&
         !SameFileName(S.FFileName, S.FFileNameLoaded) &&
         (FPendingPosts > 0 || !FLoaders.empty()))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  S.FForceLoad = false;
  return SameFileName(S.FFileName, S.FFileNameLoaded);
}

void TImageLoadQueue::ActViewPgNextExecute()
{
  // Pages count from 0: of 3 pages, index 2 is the last and posts nothing. The page posted is
  // never negative, so turns and flips are kept.
  if (S.FImgIndex < S.FImgCount - 1) {
    FHost.StopSlideShow();
    PostDelayedLoad(S.FImgIndex + 1);
  }
}

void TImageLoadQueue::ActViewPgPrevExecute()
{
  if (S.FImgIndex > 0) {
    FHost.StopSlideShow();
    PostDelayedLoad(S.FImgIndex - 1);
  }
}
