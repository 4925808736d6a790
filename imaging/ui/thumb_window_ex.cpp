#include "imaging/ui/thumb_window_ex.h"

#include "core/message_sink.h"
#include "imaging/thumbs/thumb_cache_file.h"

#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace {

// Pending thumbnails read at a time on the main thread.
constexpr int kSliceInPlace = 512;

}  // namespace

// ---------------------------------------------------------------- TThumbWindow

TThumbWindow::TThumbWindow(QWidget* parent)
    : QAbstractScrollArea(parent)
{
  FFileList = std::make_unique<TBmpFileImageList>(FThumbWidth, FThumbHeight);
}

TThumbWindow::~TThumbWindow() = default;

void TThumbWindow::SetThumbWidthHeight(int AThumbWidth, int AThumbHeight)
{
  if (AThumbWidth == FThumbWidth && AThumbHeight == FThumbHeight)
    return;
  TerminateThread();
  FThumbWidth = AThumbWidth;
  FThumbHeight = AThumbHeight;
  FFileList->SetThumbWidthHeight(AThumbWidth, AThumbHeight);
}

bool TThumbWindow::LoadImageFile(const QString&, TBitmapRes&, int,
                                 const TThImageLoader::TProgressEvent&)
{
  return false;
}

void TThumbWindow::TerminateThread() {}

bool TThumbWindow::CanClose()
{
  return true;
}

void TThumbWindow::RepaintEntry(int Index)
{
  if (Index >= 0 && Index < FFileList->Count())
    viewport()->update();
}

void TThumbWindow::ThumbnailsArrived()
{
  if (isVisible())
    viewport()->update();
}

// ---------------------------------------------------------------- TThumbWindowEx

TThumbWindowEx::TThumbWindowEx(QWidget* parent) : TThumbWindow(parent) {}

TThumbWindowEx::~TThumbWindowEx()
{
  StopReader();
  FPrefetch.reset();
  const QList<TThumbThread*> threads = FThreadList;
  FThreadList.clear();
  for (TThumbThread* thread : threads) {
    thread->SetOnTerminate({});
    thread->Terminate();
  }
  // They never wait for the main thread (a repaint is only queued), so a
  // plain wait ends; deleting them drops their queued end events.
  for (TThumbThread* thread : threads) {
    thread->wait();
    delete thread;
  }
}

bool TThumbWindowEx::LoadImageFile(const QString& FileName, TBitmapRes& Bitmap, int ImageIndex,
                                   const TThImageLoader::TProgressEvent& OnProgress)
{
  return LoadImageToBitmap(FileName, Bitmap, ImageIndex, OnProgress);
}

void TThumbWindowEx::TerminateThread()
{
  FWaitingBuilder.reset();
  for (qsizetype i = FThreadList.size(); i-- > 0;)
    FThreadList[i]->Terminate();
}

bool TThumbWindowEx::ThreadsRunning() const
{
  return !FThreadList.isEmpty() || FReader;
}

void TThumbWindowEx::PrefetchThumbnails(const QString& AFolder)
{
  FPrefetch.reset();
  if (AFolder.isEmpty())
    return;
  FPrefetch = std::make_unique<TThumbCachePrefetch>(AFolder, ScreenCapacity());
}

void TThumbWindowEx::LoadThumbnails(const TProgressEventCancel& LoadProgress)
{
  TFolderThumbCache prefetched;
  if (FPrefetch) {
    // Started when the folder was asked for; most of it is done by now.
    prefetched = FPrefetch->TakeResult();
    FPrefetch.reset();
  }
  const auto [first, count] = CellsOnScreen();
  FFileList->BeginLoadThumbnails(LoadProgress, std::move(prefetched), first, count);
  // What is on screen is decoded at once, so the first paint shows it; the
  // reader brings the data, and the rest.
  if (count > 0)
    FFileList->ShowPendingThumbnails(count);
}

void TThumbWindowEx::ReadRestInPlace()
{
  int failed = 0;
  while (FFileList->ReadPendingThumbnails(kSliceInPlace, failed) > 0) {
  }
  {
    const std::lock_guard<QRecursiveMutex> grid(FLock);
    FFileList->DropFailedThumbnails();
  }
  for (int i = 0; i < failed; ++i)
    DefaultBeep();
}

void TThumbWindowEx::StartReader()
{
  if (FReader || !FFileList->ThumbnailsPending())
    return;
  FReader = new TThumbCacheReader(*FFileList, this);
  FReader->SetOnSliceRead(
    [this](TThumbCacheReader* sender, int failed) { ThumbnailsRead(sender, failed); });
  FReader->SetOnTerminate([this](TThumbCacheReader* sender) { ReaderTerminated(sender); });
  FReader->start();
}

void TThumbWindowEx::ThumbnailsRead(TThumbCacheReader*, int AFailed)
{
  if (AFailed > 0) {
    const std::lock_guard<QRecursiveMutex> grid(FLock);
    FFileList->DropFailedThumbnails();
  }
  // A worker never paints; it holds no lock while this waits in the queue.
  QMetaObject::invokeMethod(
    this,
    [this, AFailed] {
      for (int i = 0; i < AFailed; ++i)
        DefaultBeep();
      ThumbnailsArrived();
    },
    Qt::QueuedConnection);
}

void TThumbWindowEx::StopReader()
{
  if (!FReader)
    return;
  TThumbCacheReader* reader = std::exchange(FReader, nullptr);
  reader->SetOnTerminate({});
  reader->Terminate();
  reader->wait();
  // Deleting it drops its queued end event.
  delete reader;
}

void TThumbWindowEx::FinishReading()
{
  if (!FReader)
    return;
  StopReader();
  ReadRestInPlace();
  ThumbnailsArrived();
  LaunchWaitingBuilder();
}

void TThumbWindowEx::ReaderTerminated(TThumbCacheReader* Sender)
{
  if (Sender == FReader)
    FReader = nullptr;
  LaunchWaitingBuilder();
  ReportCanClose();
}

void TThumbWindowEx::LaunchWaitingBuilder()
{
  if (!FWaitingBuilder)
    return;
  const TWaitingBuilder waiting = *std::exchange(FWaitingBuilder, std::nullopt);
  LaunchBuilder(waiting.ID, waiting.Factory);
}

void TThumbWindowEx::ReportCanClose()
{
  if (!ThreadsRunning() && FOnCanClose)
    FOnCanClose(this);
}

void TThumbWindowEx::ThreadCreateThumbNailsList(const TBmpFileList& AFileList,
                                                bool CheckRebuildSize,
                                                const TProgressEventCancel& LoadProgress,
                                                const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic)
{
  TerminateThread();
  StopReader();
  {
    // An earlier builder may be delivering right now: the list is replaced
    // between two deliveries, never during one.
    std::lock_guard<QRecursiveMutex> grid(FLock);
    FFileList->Assign(AFileList, false);
    FFocusedIndex = -1;
    FKeyIndex = -1;
  }
  FFileList->SetThumbWidthHeight(FThumbWidth, FThumbHeight);
  LoadThumbnails(LoadProgress);
  FFileList->UpdateRebuildFlag(CheckRebuildSize);
  StartReader();
  StartBuilder(AOnCreateLoadGraphic);
  viewport()->update();
}

void TThumbWindowEx::ThreadUpdateThumbNailsList(const TBmpFileList& AFileList,
                                                bool CheckRebuildSize,
                                                const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic)
{
  TerminateThread();
  StopReader();
  {
    std::lock_guard<QRecursiveMutex> grid(FLock);
    FFileList->UpdateFrom(AFileList);
  }
  FFileList->SetThumbWidthHeight(FThumbWidth, FThumbHeight);
  FFileList->VerifyBufferFile();
  FFileList->UpdateRebuildFlag(CheckRebuildSize);
  // The thumbnails of the last fill still to be read.
  StartReader();
  StartBuilder(AOnCreateLoadGraphic);
  FFocusedIndex = -1;
  FKeyIndex = -1;
  viewport()->update();
}

void TThumbWindowEx::StartBuilder(const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic)
{
  ++FThreadID;
  if (FReader)
    FWaitingBuilder = TWaitingBuilder{FThreadID, AOnCreateLoadGraphic};
  else
    LaunchBuilder(FThreadID, AOnCreateLoadGraphic);
}

void TThumbWindowEx::LaunchBuilder(int AID,
                                   const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic)
{
  TThumbThread* thread;
  {
    // Older builders may be storing thumbnails into the list meanwhile.
    std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
    thread = new TThumbThread(AID, *FFileList, std::uint32_t(std::max(FThumbWidth, 0)),
                              std::uint32_t(std::max(FThumbHeight, 0)), this);
  }
  thread->SetOnThumbReady([this](TThumbThread* sender, PBmpFileEntry entry, TJPGEntry* thumbnail) {
    UpdateEntry(sender, entry, thumbnail);
  });
  thread->SetOnTerminate([this](TThumbThread* sender) { ThumbThreadTerminated(sender); });
  thread->SetOnLoadImage(AOnCreateLoadGraphic);
  // A new folder waits for its thumbnails on every core but the main one.
  thread->SetWorkerCount(ThumbBuilderWorkerCount());
  FThreadList.append(thread);
  thread->start();
}

void TThumbWindowEx::ThumbThreadTerminated(TThumbThread* Sender)
{
  FThreadList.removeAll(Sender);
  ReportCanClose();
}

void TThumbWindowEx::UpdateEntry(TThumbThread*, PBmpFileEntry ABMPEntry, TJPGEntry* AJPGEntry)
{
  if (!ABMPEntry || !AJPGEntry)
    return;
  int index;
  {
    std::lock_guard<QRecursiveMutex> grid(FLock);
    std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
    index = FFileList->FastFindIndexByFileName(ABMPEntry->FileName);
    // Paths keep their case: a name that differs only in case is another
    // file and must not show this one's thumbnail.
    if (index >= 0 && FFileList->Items(index)->FileName != ABMPEntry->FileName)
      index = -1;
    if (index >= 0)
      FFileList->UpdateJPGEntry(index, AJPGEntry);
  }
  if (index < 0)
    return;
  // A worker never paints, and it holds no lock the main thread might need
  // while this waits in the queue.
  QMetaObject::invokeMethod(
    this,
    [this, index] {
      if (isVisible())
        RepaintEntry(index);
    },
    Qt::QueuedConnection);
}
