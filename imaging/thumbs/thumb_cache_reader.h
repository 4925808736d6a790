#pragma once
// The reads of a grid fill's thumbnail caches off the main thread.
// TThumbCachePrefetch reads one folder's cache directory while the main
// thread lists that folder; TThumbCacheReader, a worker thread, copies the
// pending thumbnails' data into the grid's buffer after the fill, slice by
// slice, what is on screen first. Neither touches a widget.
#include "imaging/thumbs/bmp_file_image_list.h"
#include "imaging/loading/image_loader.h"
#include "imaging/thumbs/thumb_pending_reads.h"

#include <QFuture>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TThumbCachePrefetch {
public:
  // Starts the read on a thread of the pool. The first ADecodeFirst
  // thumbnails of the file are decoded too (see ReadFolderThumbCache).
  TThumbCachePrefetch(const QString& AFolder, int ADecodeFirst);
  // Waits for a read under way; one not begun yet is done here.
  ~TThumbCachePrefetch();
  TThumbCachePrefetch(const TThumbCachePrefetch&) = delete;
  TThumbCachePrefetch& operator=(const TThumbCachePrefetch&) = delete;

  [[nodiscard]] const QString& Folder() const { return FFolder; }
  // The read, with its decoding, has ended.
  [[nodiscard]] bool Done() const { return FDone.isFinished(); }
  // For the fill, once: the folder's cache as read there, waited for; when
  // the pool has not got to it yet it is read here instead, as the fill
  // would without a prefetch. The thumbnails not decoded by then are left
  // to the fill.
  TFolderThumbCache TakeResult();

private:
  QString FFolder;
  // Shared with the pool's task, which may outlive a dropped prefetch.
  struct TShared {
    std::atomic<bool> Hurry{false};
    TFolderThumbCache Result;
  };
  std::shared_ptr<TShared> FShared;
  QFuture<void> FDone;
};

class TThumbCacheReader : public TEndingThread<TThumbCacheReader> {
public:
  // Called on the reader's thread after each slice with the number of
  // thumbnails in it whose data could not be read (pending until dropped).
  using TSliceEvent = std::function<void(TThumbCacheReader* Sender, int AFailed)>;

  // Created suspended; a started reader deletes itself after its end event.
  // AList must outlive it (its owner stops and waits for it first).
  explicit TThumbCacheReader(TBmpFileImageList& AList, QObject* parent = nullptr);
  // A reader still running is told to stop and waited for.
  ~TThumbCacheReader() override;

  // The work; run() calls it. It ends when nothing is pending any more, or
  // after the slice at hand once it is told to stop.
  void Execute();
  void SetOnSliceRead(TSliceEvent value) { FOnSliceRead = std::move(value); }

protected:
  void run() override { Execute(); }

private:
  TBmpFileImageList& FList;
  TSliceEvent FOnSliceRead;
};
