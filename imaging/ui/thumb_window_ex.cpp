#include "imaging/ui/thumb_window_ex.h"

#include "imaging/thumb_cache_file.h"

#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <mutex>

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

// ---------------------------------------------------------------- TThumbWindowEx

TThumbWindowEx::TThumbWindowEx(QWidget* parent) : TThumbWindow(parent) {}

TThumbWindowEx::~TThumbWindowEx()
{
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
  for (qsizetype i = FThreadList.size(); i-- > 0;)
    FThreadList[i]->Terminate();
}

void TThumbWindowEx::ThreadCreateThumbNailsList(const TBmpFileList& AFileList,
                                                bool CheckRebuildSize,
                                                const TProgressEventCancel& LoadProgress,
                                                const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic)
{
  TerminateThread();
  {
    // An earlier builder may be delivering right now: the list is replaced
    // between two deliveries, never during one.
    std::lock_guard<QRecursiveMutex> grid(FLock);
    FFileList->Assign(AFileList, false);
    FFocusedIndex = -1;
    FKeyIndex = -1;
  }
  FFileList->SetThumbWidthHeight(FThumbWidth, FThumbHeight);
  FFileList->LoadThumbnails(LoadProgress);
  FFileList->UpdateRebuildFlag(CheckRebuildSize);
  StartBuilder(AOnCreateLoadGraphic);
  viewport()->update();
}

void TThumbWindowEx::ThreadUpdateThumbNailsList(const TBmpFileList& AFileList,
                                                bool CheckRebuildSize,
                                                const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic)
{
  TerminateThread();
  {
    std::lock_guard<QRecursiveMutex> grid(FLock);
    FFileList->UpdateFrom(AFileList);
  }
  FFileList->SetThumbWidthHeight(FThumbWidth, FThumbHeight);
  FFileList->VerifyBufferFile();
  FFileList->UpdateRebuildFlag(CheckRebuildSize);
  StartBuilder(AOnCreateLoadGraphic);
  FFocusedIndex = -1;
  FKeyIndex = -1;
  viewport()->update();
}

void TThumbWindowEx::StartBuilder(const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic)
{
  ++FThreadID;
  TThumbThread* thread;
  {
    // Older builders may be storing thumbnails into the list meanwhile.
    std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
    thread = new TThumbThread(FThreadID, *FFileList, std::uint32_t(std::max(FThumbWidth, 0)),
                              std::uint32_t(std::max(FThumbHeight, 0)), this);
  }
  thread->SetOnThumbReady([this](TThumbThread* sender, PBmpFileEntry entry, TJPGEntry* thumbnail) {
    UpdateEntry(sender, entry, thumbnail);
  });
  thread->SetOnTerminate([this](TThumbThread* sender) { ThumbThreadTerminated(sender); });
  thread->SetOnLoadImage(AOnCreateLoadGraphic);
  FThreadList.append(thread);
  thread->start();
}

void TThumbWindowEx::ThumbThreadTerminated(TThumbThread* Sender)
{
  FThreadList.removeAll(Sender);
  if (FThreadList.isEmpty() && FOnCanClose)
    FOnCanClose(this);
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
