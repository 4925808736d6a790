#include "imaging/thumb_cache_reader.h"

namespace {

// Thumbnails copied at a time: few enough that the paint never waits long
// for the stream, many enough that a slice costs little besides its reads.
constexpr int kSliceEntries = 256;

}  // namespace

TThumbCachePrefetch::TThumbCachePrefetch(const QString& AFolder, QObject* parent)
    : TEndingThread(false, parent), FFolder(AFolder)
{
}

TThumbCachePrefetch::~TThumbCachePrefetch()
{
  StopAndWait();
}

TFolderThumbCache TThumbCachePrefetch::TakeResult()
{
  return std::move(FResult);
}

void TThumbCachePrefetch::run()
{
  FResult = ReadFolderThumbCache(FFolder);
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
