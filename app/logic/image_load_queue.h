#pragma once
// The queue of image loaders of the main window: a selection change posts a
// delayed load (a newer post replaces the pending one, with a beep for each
// one replaced), a load stops every older queued loader, and one loader
// decodes at a time, so scrolling through a folder decodes at most the image
// in progress and the last one asked for. Every handler runs on the main
// thread; the loaders' threads stay behind TImageLoaderJob.
#include "app/logic/mainstate.h"

#include <QEvent>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// One loader: decodes a page of a file on its own thread once started and
// reports its end through TImageLoadQueue::ImageLoaderTerminate. The queue
// owns its jobs; a job's destructor waits for its thread.
class TImageLoaderJob {
public:
  virtual ~TImageLoaderJob() = default;
  virtual void Start() = 0;
  [[nodiscard]] virtual bool Started() const = 0;
  // Asks the thread to stop; its end is still reported.
  virtual void Terminate() = 0;
  [[nodiscard]] virtual bool Terminated() const = 0;
  [[nodiscard]] virtual QString FileName() const = 0;
  [[nodiscard]] virtual int ImageIndex() const = 0;
  [[nodiscard]] virtual int ImageCount() const = 0;
  [[nodiscard]] virtual bool HasBitmap() const = 0;
  // Why a load gave no bitmap; empty when it was stopped or gave one.
  [[nodiscard]] virtual QString ErrorText() const = 0;
};

// What the queue does to the window.
class TImageLoadHost {
public:
  virtual ~TImageLoadHost() = default;
  // A loader for the page (-1: the first page, loaded as a whole).
  virtual std::unique_ptr<TImageLoaderJob> CreateLoader(const QString& AFileName, int APage) = 0;
  virtual void Beep() = 0;
  // "Loading %s, please wait ..." in the status bar, busy cursor.
  virtual void ShowLoading(const QString& AFileName) = 0;
  // Status bar back to its panels, the progress bar gone.
  virtual void EndLoading() = 0;
  // The view gets the loader's bitmap, turned by the quarter turns and
  // flipped (bit 1 horizontally, bit 2 vertically) when ATransform is set.
  virtual void ShowBitmap(TImageLoaderJob& AJob, bool ATransform, int ARotation, int AFlip) = 0;
  virtual void ClearView() = 0;
  // The emptied view says why the file could not be shown.
  virtual void ShowLoadError(const QString& AText) = 0;
  // The view holds a valid bitmap of a file that is not a sound file.
  [[nodiscard]] virtual bool ShowsImage() const = 0;
  virtual void AddRecentImage(const QString& AFileName) = 0;
  virtual void LoadEnded() = 0;  // UpdatePageButton, UpdateItems, default cursor...
  virtual void SyncListSelection() = 0;
  virtual void StopSlideShow() = 0;
  // A slide show that waits for the current image starts.
  virtual void StartSuspendedSlideShow() = 0;
  // The cursor of the full screen as it stands (none or the default one).
  virtual void SetDefaultCursor() = 0;
  // The print switch's preview of the shown bitmap.
  virtual void CommandLinePrint() = 0;
};

class TImageLoadQueue : public QObject {
  Q_OBJECT
public:
  static const QEvent::Type kDelayedLoadEvent;
  // Enough queued requests to wait for the queue to drain, and how far.
  static constexpr int kMaxQueued = 20;
  static constexpr int kQueuedAfterWait = 5;

  TImageLoadQueue(TMainState& AState, TImageLoadHost& AHost, QObject* AParent = nullptr);
  ~TImageLoadQueue() override;

  void LoadImage(const QString& AFileName, int ImageIndex);
  void PostDelayedLoad(int APage);
  void WMDelayedLoad(int APage);
  void TerminateLoaders();
  // Called on the main thread when a loader's thread has ended.
  void ImageLoaderTerminate(TImageLoaderJob* AJob);
  // TabImageShow: a forced load once the image page shows.
  void TabImageShow();
  // Processes events until the view shows the current file, the load for it
  // ended without it, nothing is queued for it, the current file changed or
  // closing began; true when the last load that ended was of the current
  // file (a failed one too: the caller still checks the view's bitmap).
  bool EnsureImageLoaded();

  void ActViewPgNextExecute();
  void ActViewPgPrevExecute();

  [[nodiscard]] int QueuedCount() const { return int(FLoaders.size()); }
  [[nodiscard]] int PendingPosts() const { return FPendingPosts; }

protected:
  bool event(QEvent* AEvent) override;

private:
  TMainState& S;
  TImageLoadHost& FHost;
  std::vector<std::unique_ptr<TImageLoaderJob>> FLoaders;
  int FPendingPosts = 0;
};
