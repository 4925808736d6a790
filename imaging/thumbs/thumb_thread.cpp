#include "imaging/thumbs/thumb_thread.h"

#include "imaging/bitmap/bitmap_res.h"
#include "imaging/bitmap/bitmap_shrink.h"
#include "imaging/readers/graphic_loader.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/thumbs/thumb_cache_file.h"

#include <QPainter>
#include <QPen>
#include <QScopeGuard>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

QImage RedCrossImage(int Width, int Height)
{
  if (Width <= 0 || Height <= 0 || !IsImageSizeAllowed(Width, Height))
    return QImage();
  QImage image(Width, Height, QImage::Format_RGB888);
  if (image.isNull())
    return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::red, 5));
  painter.drawLine(0, 0, Width - 1, Height - 1);
  painter.drawLine(Width - 1, 0, 0, Height - 1);
  return image;
}

TThumbThread::TThumbThread(int AID, const TBmpFileList& AFileList, std::uint32_t AThumbWidth,
                           std::uint32_t AThumbHeight, QObject* parent)
    : TEndingThread(true, parent), FThumbWidth(AThumbWidth), FThumbHeight(AThumbHeight), FID(AID)
{
  FFileList.AssignMissingImages(AFileList);
}

TThumbThread::~TThumbThread()
{
  StopAndWait();
}

namespace {

// What a builder and its workers share: the entries to build in list order,
// the next one a worker takes, and each one's result until it is handed over.
struct TBuildQueue {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<TBmpFileEntry*> entries;
  std::vector<std::unique_ptr<TJPGEntry>> results;
  std::vector<char> done;
  std::size_t next = 0;
  std::size_t delivered = 0;
  // Results may wait for their turn this far past the last one handed over:
  // enough to keep every worker busy, few enough to hold little.
  std::size_t ahead = 1;
  bool stop = false;
  // The builder's stop request: no worker takes another entry after it.
  std::function<bool()> stopRequested;
};

class TThumbWorker : public TThreadEx {
public:
  using TMake = std::function<std::unique_ptr<TJPGEntry>(const TBmpFileEntry&)>;

  TThumbWorker(TBuildQueue& queue, TMake make) : FQueue(queue), FMake(std::move(make)) {}
  ~TThumbWorker() override { wait(); }

protected:
  void run() override
  {
    TBuildQueue& q = FQueue;
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock<std::mutex> guard(q.lock);
        q.changed.wait(guard, [&] {
          return q.stop || q.next >= q.entries.size() || q.next < q.delivered + q.ahead;
        });
        if (q.stop || q.next >= q.entries.size())
          return;
        if (q.stopRequested()) {
          // The builder may be waiting for an entry that nobody now takes.
          guard.unlock();
          q.changed.notify_all();
          return;
        }
        k = q.next++;
      }
      std::unique_ptr<TJPGEntry> result;
      try {
        result = FMake(*q.entries[k]);
      } catch (...) {
        // The entry stays without a thumbnail, as on one thread; its turn
        // must still come, or the builder would wait for it for ever.
      }
      {
        const std::lock_guard<std::mutex> guard(q.lock);
        q.results[k] = std::move(result);
        q.done[k] = 1;
      }
      q.changed.notify_all();
    }
  }

private:
  TBuildQueue& FQueue;
  TMake FMake;
};

bool NeedsThumbnail(const TBmpFileEntry& entry)
{
  // Sound files are drawn by the grid itself.
  return !entry.JPGEntry && (entry.FileType == tfbImage || entry.FileType == tfbUnknown);
}

}  // namespace

int ThumbBuilderWorkerCount()
{
  int count = std::max(1, QThread::idealThreadCount() - 1);
  bool ok = false;
  const int limit = qEnvironmentVariableIntValue("PICROVA_THUMB_WORKERS", &ok);
  if (ok && limit >= 1)
    count = std::min(count, limit);
  return count;
}

void TThumbThread::Execute()
{
  if (!FOnThumbReady || FFileList.Count() == 0)
    return;
  if (FWorkerCount > 1)
    BuildOnWorkers();
  else
    BuildInPlace();
}

void TThumbThread::BuildInPlace()
{
  for (int i = 0; i < FFileList.Count() && !Terminated(); ++i) {
    TBmpFileEntry& entry = *FFileList.Items(i);
    if (!NeedsThumbnail(entry))
      continue;
    try {
      const std::unique_ptr<TJPGEntry> thumbnail = MakeThumbnail(entry);
      if (thumbnail && !Terminated())
        FOnThumbReady(this, &entry, thumbnail.get());
    } catch (const std::exception&) {
      // One file that cannot be made into a thumbnail must not end the
      // fill: its entry stays without one.
    }
  }
}

void TThumbThread::BuildOnWorkers()
{
  TBuildQueue q;
  for (int i = 0; i < FFileList.Count(); ++i)
    if (TBmpFileEntry* entry = FFileList.Items(i); NeedsThumbnail(*entry))
      q.entries.push_back(entry);
  if (q.entries.empty() || Terminated())
    return;
  q.results.resize(q.entries.size());
  q.done.assign(q.entries.size(), 0);
  const std::size_t workerCount = std::min<std::size_t>(std::size_t(FWorkerCount), q.entries.size());
  q.ahead = 2 * workerCount;
  q.stopRequested = [this] { return Terminated(); };

  std::vector<std::unique_ptr<TThumbWorker>> workers;
  // Also when this ends by an exception: workers waiting for their turn
  // would wait for ever, and the workers' end is waited for.
  const auto stopWorkers = [&q] {
    {
      const std::lock_guard<std::mutex> guard(q.lock);
      q.stop = true;
    }
    q.changed.notify_all();
  };
  const auto stopOnExit = qScopeGuard(stopWorkers);
  for (std::size_t i = 0; i < workerCount; ++i) {
    workers.push_back(std::make_unique<TThumbWorker>(
      q, [this](const TBmpFileEntry& entry) { return MakeThumbnail(entry); }));
    workers.back()->start();
  }
  for (std::size_t k = 0; k < q.entries.size(); ++k) {
    std::unique_ptr<TJPGEntry> thumbnail;
    {
      // A stop ends the picture at hand at its next progress report, so
      // this turn comes soon also then; after a stop no worker takes an
      // entry still untaken.
      std::unique_lock<std::mutex> guard(q.lock);
      q.changed.wait(guard, [&] { return q.done[k] != 0 || (k >= q.next && Terminated()); });
      if (q.done[k] == 0)
        break;
      thumbnail = std::move(q.results[k]);
      q.delivered = k + 1;
    }
    q.changed.notify_all();
    if (Terminated())
      break;
    if (thumbnail) {
      try {
        FOnThumbReady(this, q.entries[k], thumbnail.get());
      } catch (const std::exception&) {
        // As on one thread: the entry stays without a thumbnail.
      }
    }
    if (Terminated())
      break;
  }
  stopWorkers();
  // Each ends after the picture at hand, which the stop cuts short.
  workers.clear();
}

std::unique_ptr<TJPGEntry> TThumbThread::MakeThumbnail(const TBmpFileEntry& entry) const
{
  const int boxWidth = int(std::min<std::uint32_t>(FThumbWidth, kMaxImageSide));
  const int boxHeight = int(std::min<std::uint32_t>(FThumbHeight, kMaxImageSide));
  const TGraphicProgressEvent onProgress = [this](TGraphic&, TProgressStage, int, bool,
                                                  const QRect&, const QString&) {
    if (Terminated())
      throw EGraphicAbort();
  };

  std::unique_ptr<TGraphic> picture;
  int imageCount = 0;
  bool failure = entry.FileType != tfbImage;
  if (!failure) {
    try {
      picture = FOnLoadImage ? FOnLoadImage(entry.ID, onProgress)
                             : LoadGraphicFromFile(entry.FileName, 0, imageCount,
                                                   QSize(boxWidth, boxHeight), onProgress);
    } catch (const EGraphicAbort&) {
      return nullptr;
    } catch (const std::exception&) {
      failure = true;
    }
    if (!picture || picture->Empty())
      failure = true;
  }
  if (Terminated())
    return nullptr;

  // The source size: a JPEG's as decoded at its reduced scale.
  int sourceWidth = 0;
  int sourceHeight = 0;
  if (!failure) {
    sourceWidth = picture->Width();
    sourceHeight = picture->Height();
    // A JPEG that cannot be decoded, also one refused for its size or its
    // number of scans, is a failure like an unreadable file: marked so that
    // a fill that checks the cached thumbnails tries it again.
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.get());
        jpeg && !DecodeJpegPicture(*jpeg)) {
      if (Terminated())
        return nullptr;
      failure = true;
    }
  }
  if (Terminated())
    return nullptr;
  if (failure) {
    auto placeholder = std::make_unique<TBitmapRes>();
    placeholder->Bitmap().SetImage(RedCrossImage(boxWidth, boxHeight));
    if (sourceWidth <= 0 || sourceHeight <= 0) {
      sourceWidth = boxWidth;
      sourceHeight = boxHeight;
    }
    picture = std::move(placeholder);
  }

  bool fromPalette = false;
  std::unique_ptr<TBitmapRes> bitmap = PictureToBitmapRes(*picture, &fromPalette);
  picture.reset();
  if (Terminated())
    return nullptr;
  if (!ShrinkBitmapToFit(bitmap->Bitmap(), boxWidth, boxHeight, fromPalette, false))
    return nullptr;
  if (Terminated())
    return nullptr;

  auto thumbnail = std::make_unique<TJPGEntry>(entry.FileName, entry.FileDateUTC, entry.FileSize,
                                               std::uint32_t(sourceWidth),
                                               std::uint32_t(sourceHeight), failure);
  thumbnail->SetBitmap(bitmap->Bitmap());
  thumbnail->SetImageCount(imageCount);
  return thumbnail;
}
