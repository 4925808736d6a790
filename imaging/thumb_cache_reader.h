#pragma once
// The threads that read a grid fill's thumbnail caches. TThumbCachePrefetch
// reads one folder's cache directory while the main thread lists that
// folder; TThumbCacheReader copies the pending thumbnails' data into the
// grid's buffer after the fill, slice by slice, what is on screen first.
// Neither touches a widget.
#include "imaging/bmp_file_image_list.h"
#include "imaging/image_loader.h"
#include "imaging/thumb_pending_reads.h"

#include <QString>

#include <functional>

class TThumbCachePrefetch : public TEndingThread<TThumbCachePrefetch> {
public:
  // Created suspended; its owner frees it.
  explicit TThumbCachePrefetch(const QString& AFolder, QObject* parent = nullptr);
  // A prefetch still running is waited for.
  ~TThumbCachePrefetch() override;

  [[nodiscard]] const QString& Folder() const { return FFolder; }
  // Once it has ended: the folder's cache, handed over once.
  TFolderThumbCache TakeResult();

protected:
  void run() override;

private:
  QString FFolder;
  TFolderThumbCache FResult;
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
