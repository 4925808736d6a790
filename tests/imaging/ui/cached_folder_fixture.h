#pragma once
// Folders whose thumbnails are in their cache file, made in code for the
// tests of the cached open: many small files, and the cache file a close of
// the grid would have written for them.
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/thumbs/thumb_cache_reader.h"

#include <QColor>
#include <QSize>
#include <QSemaphore>
#include <QString>

#include <atomic>

namespace cachedfix {

// `count` files <prefix>_000.jpg, ... in the folder (made when missing),
// their content no image: a build of one gives the red cross. All get the
// same last-write time, so that copies of a folder cache alike. Appended to
// `list` in name order.
void MakeFiles(const QString& folder, const QString& prefix, int count, TBmpFileList& list);
// The folder's cache file with a thumbnail of one colour (of that size, as
// its image's) for each of these files, as their folder's: bare names
// lower-cased, in name order.
void WriteCache(const QString& folder, const TBmpFileList& files, QColor colour,
                QSize size = QSize(16, 12));
// Both: a folder of `count` files, every one cached.
void MakeCachedFolder(const QString& folder, const QString& prefix, int count, QColor colour,
                      TBmpFileList& list, QSize size = QSize(16, 12));

// Holds a grid's cache reader after its first slice until Release (or until
// it is told to stop), for a look at the grid while the read is under way.
// The grid's ThumbnailsRead calls Pass after its own.
class TReadGate {
public:
  void Pass(TThumbCacheReader* reader);
  // Waits until the first slice is read; false when it never was.
  bool WaitHeld();
  void Release() { FGate.release(); }

private:
  QSemaphore FGate;
  std::atomic<int> FSlices{0};
};

}  // namespace cachedfix
