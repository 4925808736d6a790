#pragma once
// The thumbnail grid's control. TThumbWindow holds the grid's file list with
// its thumbnail buffer and the grid lock; TThumbWindowEx adds the builder
// threads: each fill of the grid starts one new builder and tells the
// earlier ones to stop, without waiting for them. Builders deliver on their
// own threads under the grid lock; the cell is repainted on the main thread.
// A fill reads the cache files' directories at once (the folder's own one
// maybe while it was being listed) and their thumbnails' data on a reader
// thread, what is on screen first; the builder starts once that read is
// done, so it never builds a thumbnail that is still to be read.
// Lock order: grid, then file list, then cache stream.
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "imaging/loading/image_loader.h"
#include "imaging/thumbs/thumb_cache_reader.h"
#include "imaging/thumbs/thumb_thread.h"
#include "imaging/ui/thumb_printing.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QRecursiveMutex>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TPreviewDialog;

class TThumbWindow : public QAbstractScrollArea {
  Q_OBJECT

public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TThumbWindow(QWidget* parent = nullptr);
  ~TThumbWindow() override;

  // The grid lock: held by a builder while it stores a thumbnail, and by
  // the main thread while it replaces the list.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }
  QRecursiveMutex& GridLock() { return FLock; }

  TBmpFileImageList& FileList() { return *FFileList; }

  [[nodiscard]] int ThumbWidth() const { return FThumbWidth; }
  [[nodiscard]] int ThumbHeight() const { return FThumbHeight; }
  // A new size tells the builders to stop; the next fill uses it.
  void SetThumbWidthHeight(int AThumbWidth, int AThumbHeight);

  [[nodiscard]] int SelectedIndex() const { return FFocusedIndex; }

  // Called when the last builder has ended (the main window then completes
  // a pending close).
  void SetOnCanClose(TNotifyEvent value) { FOnCanClose = std::move(value); }

  virtual bool LoadImageFile(const QString& FileName, TBitmapRes& Bitmap, int ImageIndex,
                             const TThImageLoader::TProgressEvent& OnProgress);
  virtual void TerminateThread();
  // The cells on screen, whole or in part: the first entry and how many;
  // none here.
  virtual std::pair<int, int> CellsOnScreen() { return {0, 0}; }
  // How many cells a screen holds, whatever the list; none here.
  virtual int ScreenCapacity() { return 0; }
  virtual bool CanClose();

protected:
  // Repaints the cell of one entry; on the main thread only.
  virtual void RepaintEntry(int Index);
  // Thumbnails read from the cache files have arrived; on the main thread.
  virtual void ThumbnailsArrived();

  QRecursiveMutex FLock;
  std::unique_ptr<TBmpFileImageList> FFileList;
  TNotifyEvent FOnCanClose;
  int FFocusedIndex = -1;
  int FKeyIndex = -1;
  int FThumbWidth = 140;
  int FThumbHeight = 140;
};

class TThumbWindowEx : public TThumbWindow {
  Q_OBJECT

public:
  explicit TThumbWindowEx(QWidget* parent = nullptr);
  // Tells the builders to stop and waits for them: a running thread is
  // never destroyed, and none may deliver into a grid that is gone.
  ~TThumbWindowEx() override;

  bool LoadImageFile(const QString& FileName, TBitmapRes& Bitmap, int ImageIndex,
                     const TThImageLoader::TProgressEvent& OnProgress) override;
  // Tells every builder to stop, the newest first, and one waiting for the
  // cache read not to start; does not wait. The read goes on: it is short.
  void TerminateThread() override;
  bool CanClose() override { return !ThreadsRunning(); }
  // Builders or the cache read (a prefetch is waited for where it matters).
  [[nodiscard]] bool ThreadsRunning() const;

  // A folder is about to be listed for a new fill: its cache file's
  // directory is read meanwhile, on a thread of its own, for the fill to
  // take. Another prefetch or a fill without this folder drops it.
  void PrefetchThumbnails(const QString& AFolder);

  // A new list: cached thumbnails from the folders' cache files at once
  // (LoadProgress while they are merged), a builder for the rest.
  void ThreadCreateThumbNailsList(const TBmpFileList& AFileList, bool CheckRebuildSize,
                                  const TProgressEventCancel& LoadProgress,
                                  const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic = {});
  // A changed list of the same folders: unchanged files keep their
  // thumbnails, a builder makes the others.
  void ThreadUpdateThumbNailsList(const TBmpFileList& AFileList, bool CheckRebuildSize,
                                  const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic = {});

  // The builders' delivery, on their threads: stores a copy of the
  // thumbnail for the entry of exactly that path and has its cell
  // repainted. Virtual for tests that need to stand in the delivery's way.
  virtual void UpdateEntry(TThumbThread* Sender, PBmpFileEntry ABMPEntry, TJPGEntry* AJPGEntry);
  // The cache reader's report after each slice, on its thread: drops the
  // thumbnails whose data could not be read (AFailed of them) and has the
  // cells repainted. Virtual for tests that need to stand in the read's way.
  virtual void ThumbnailsRead(TThumbCacheReader* Sender, int AFailed);

  // The fill counter: the number of the newest builder.
  [[nodiscard]] int ThreadID() const { return FThreadID; }

  // ---- printing (thumb_printing.cpp). Both print routines do nothing while
  // a print of the grid runs; a printer's refusal raises out of them.
  // Folder, title with date and time, and "page / pages" at the output's
  // bottom edge.
  void PrintPageFooter(TTargetInfo& TargetInfo, const QString& AFolder, int Page, int PageCount);
  // A contact sheet: thumbnails of PrintSize millimetres, PrintOffset
  // millimetres apart, with their names; full images on the printer unless
  // QuickPrint. An empty Folder prints no footer.
  void PrintThumbnails(TPreviewDialog* Sender, TTargetInfo& TargetInfo, double PrintSize,
                       double PrintOffset, bool QuickPrint, const QString& Folder);
  // Cards of XCount by YCount cells a page, each picture turned to suit its
  // cell; with OneImagePerPage every image fills a page of its own.
  void PrintCards(TPreviewDialog* Sender, TTargetInfo& TargetInfo, int XCount, int YCount,
                  const QString& Folder, bool OneImagePerPage, TPrintImageInfos Infos);
  void SetOnPrintFileInfo(TPrintInfoLineEvent value) { FOnPrintFileInfo = std::move(value); }
  void SetOnPrintInfoBlock(TPrintInfoBlockEvent value) { FOnPrintInfoBlock = std::move(value); }
  [[nodiscard]] bool Printing() const { return FPrinting; }

protected:
  // Tells the cache reader to stop and waits for it (the rest stays pending:
  // SaveFolderFiles reads it); never under the grid's lock.
  void StopReader();

private:
  struct TPrintFile;
  std::vector<TPrintFile> PrintFiles(bool selectedOnly) const;
  TBitmap PrintPicture(const TPrintFile& file, TPreviewDialog* Sender, bool full, int page,
                       int number, int onPage);

  TPrintInfoLineEvent FOnPrintFileInfo;
  TPrintInfoBlockEvent FOnPrintInfoBlock;
  bool FPrinting = false;

  // The fill's builder: started now, or once the cache read is done.
  void StartBuilder(const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic);
  void LaunchBuilder(int AID, const TThumbThread::TOnCreateLoadGraphic& AOnCreateLoadGraphic);
  void ThumbThreadTerminated(TThumbThread* Sender);
  // The cache read of a fill: its directories at once, its data on a reader.
  void LoadThumbnails(const TProgressEventCancel& LoadProgress);
  void StartReader();
  // The pending thumbnails read on this thread, the failed ones dropped
  // with a beep each.
  void ReadRestInPlace();
  // The rest of the read in place (before printing): every thumbnail known.
  void FinishReading();
  void LaunchWaitingBuilder();
  void ReaderTerminated(TThumbCacheReader* Sender);
  void ReportCanClose();

  int FThreadID = 0;
  // The builders that have not ended; each frees itself after its end event.
  QList<TThumbThread*> FThreadList;
  // The reader of the fill's cached thumbnails; frees itself after its end
  // event.
  TThumbCacheReader* FReader = nullptr;
  std::unique_ptr<TThumbCachePrefetch> FPrefetch;
  struct TWaitingBuilder {
    int ID;
    TThumbThread::TOnCreateLoadGraphic Factory;
  };
  std::optional<TWaitingBuilder> FWaitingBuilder;
};
