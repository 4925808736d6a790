#include "imaging/thumbs/thumb_cache_reader.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

// Thumbnails copied at a time: few enough that the paint never waits long
// for the stream, many enough that a slice costs little besides its reads.
constexpr int kSliceEntries = 256;

}  // namespace

TThumbCachePrefetch::TThumbCachePrefetch(const QString& AFolder, int ADecodeFirst)
    : FFolder(AFolder), FShared(std::make_shared<TShared>())
{
  FDone = QtConcurrent::run([shared = FShared, AFolder, ADecodeFirst] {
    TFolderThumbCache& result = shared->Result;
    result = ReadFolderThumbCache(AFolder, ADecodeFirst, &shared->Hurry);
    // The fill's lookups need the directory in name order and its table:
    // made here, while the main thread lists the folder.
    if (result.File) {
      result.File->Directory().ValidateSortFullName();
      result.Names = std::make_unique<TJPGNameIndex>(result.File->Directory());
    }
  });
}

TThumbCachePrefetch::~TThumbCachePrefetch()
{
  FShared->Hurry.store(true);
  FDone.waitForFinished();
}

TFolderThumbCache TThumbCachePrefetch::TakeResult()
{
  FShared->Hurry.store(true);
  // A task the pool has not begun runs here.
  FDone.waitForFinished();
  return std::move(FShared->Result);
}

TThumbCacheReader::TThumbCacheReader(TBmpFileImageList& AList, QObject* parent)
    : TEndingThread(true, parent), FList(AList)
{
}

TThumbCacheReader::~TThumbCacheReader()
{
  StopAndWait();
}

void TThumbCacheReader::Execute()
{
  while (!Terminated()) {
    int failed = 0;
    if (FList.ReadPendingThumbnails(kSliceEntries, failed) == 0)
      break;
    if (FOnSliceRead)
      FOnSliceRead(this, failed);
  }
}
