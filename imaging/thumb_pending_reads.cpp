/*
 * Decodes batches of thumbnails in parallel, reads a folder's thumbnail directory and keeps the
 * queue of thumbnail reads still to be done. In that queue FReads holds the state of each entry
 * and FQueue only the order, so FQueue may hold stale or repeated entries, which Take drops. A
 * taken entry stays in FReads until it is removed, cleared or collected as failed, and Return
 * makes it available again. The queue's methods take no lock themselves.
 */
#include "imaging/thumb_pending_reads.h"

#include "core/streams.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace {

std::unique_ptr<TBitmap> DecodeOne(const QByteArray& data)
{
  auto bitmap = std::make_unique<TBitmap>();
  try {
    if (DecodeThumbnailData(data, *bitmap))
      return bitmap;
  } catch (const std::exception&) {
    // A damaged thumbnail: the paint finds out again and draws nothing.
  }
  return nullptr;
}

// What the caller and its helpers share; the helpers keep it alive, so one
// that finishes after the caller has gone writes into it harmlessly.
struct TDecodeWork {
  enum : int { kFree, kTaken, kDone };
  explicit TDecodeWork(const std::vector<QByteArray>& data)
      : Data(data), Bitmaps(data.size()), State(data.size())
  {
  }
  // Decodes items until none is free; the caller's results go to `own`.
  void Share(std::vector<std::unique_ptr<TBitmap>>* own)
  {
    // Next deals out each index once, so threads share the items without a lock.
    for (std::size_t i; (i = Next.fetch_add(1)) < Data.size();) {
      int expected = kFree;
      if (!State[i].compare_exchange_strong(expected, kTaken))
        continue;
      if (own) {
        (*own)[i] = DecodeOne(Data[i]);
        State[i].store(kDone);
      } else {
        Bitmaps[i] = DecodeOne(Data[i]);
        // The release pairs with the acquire in DecodeThumbnails: whoever sees kDone also sees the
        // finished bitmap.
        State[i].store(kDone, std::memory_order_release);
      }
    }
  }
  // Its own copy of the list, since a helper may still read it after the caller has returned.
  const std::vector<QByteArray> Data;
  std::vector<std::unique_ptr<TBitmap>> Bitmaps;
  std::vector<std::atomic<int>> State;
  std::atomic<std::size_t> Next{0};
};

}  // namespace

std::vector<std::unique_ptr<TBitmap>> DecodeThumbnails(const std::vector<QByteArray>& AData)
{
  constexpr std::size_t kItemsPerHelper = 16;
  std::vector<std::unique_ptr<TBitmap>> result(AData.size());
  const auto work = std::make_shared<TDecodeWork>(AData);
  // With 8 ideal threads, 40 items get min(7, 3, 2) = 2 helpers; fewer than 16 items get none.
  const std::size_t helpers =
    std::min<std::size_t>({std::size_t(std::max(QThread::idealThreadCount() - 1, 0)), 3,
                           AData.size() / kItemsPerHelper});
  for (std::size_t h = 0; h < helpers; ++h)
    (void)QtConcurrent::run([work] { work->Share(nullptr); });
  work->Share(&result);
  for (std::size_t i = 0; i < AData.size(); ++i) {
    if (result[i])
      continue;
    // An item that failed to decode is also kDone, so its null is taken over and it is not tried
    // again.
    if (work->State[i].load(std::memory_order_acquire) == TDecodeWork::kDone)
      result[i] = std::move(work->Bitmaps[i]);
    else
      result[i] = DecodeOne(AData[i]);  // a helper's, not finished yet
  }
  return result;
}

// Folder is set on every path and ends in a slash; File stays null when the cache cannot be opened
// or loaded.
TFolderThumbCache ReadFolderThumbCache(const QString& AFolder)
{
  TFolderThumbCache cache;
  cache.Folder = AFolder.endsWith(u'/') ? AFolder : AFolder + u'/';
  std::unique_ptr<TJPGStreamer> file;
  try {
    file = TJPGStreamer::CreateAsFileStream(cache.Folder + QLatin1String(kThumbCacheFileName),
                                            TJPGFileMode::jfmOpenRead);
  } catch (const EStreamError&) {
    return cache;  // no cache file, or none we may read
  }
  if (!file->Load(false))
    return cache;
  TJPGEntryList& directory = file->Directory();
  for (int i = 0; i < directory.Count(); ++i)
    directory[i]->SetFileName(cache.Folder + directory[i]->FileName());
  cache.File = std::move(file);
  return cache;
}

void TThumbPendingReads::Add(TJPGEntry* AEntry, std::shared_ptr<TJPGStreamer> ASource,
                             std::uint32_t APos)
{
  FReads[AEntry] = TInfo{AEntry, std::move(ASource), APos};
  FQueue.push_back(AEntry);
}

bool TThumbPendingReads::Contains(const TJPGEntry* AEntry) const
{
  return FReads.count(AEntry) > 0;
}

void TThumbPendingReads::Remove(const TJPGEntry* AEntry)
{
  // The entry's place in FQueue stays behind; it is only looked up as a key, never dereferenced.
  FReads.erase(AEntry);
  if (FReads.empty())
    FQueue.clear();
}

void TThumbPendingReads::Clear()
{
  FReads.clear();
  FQueue.clear();
}

void TThumbPendingReads::Order(const std::vector<TJPGEntry*>& AEntries, int ADecode)
{
  // A fresh number for each call marks what is already placed, so a repeated entry is queued once.
  const unsigned order = ++FOrder;
  std::deque<TJPGEntry*> queue;
  for (TJPGEntry* entry : AEntries) {
    const auto found = FReads.find(entry);
    if (found == FReads.end() || found->second.Taken || found->second.Placed == order)
      continue;
    found->second.Placed = order;
    // Only entries placed here use up ADecode: with 2, the first two pending ones are decoded and
    // the rest are not.
    found->second.Decode = ADecode-- > 0;
    queue.push_back(entry);
  }
  // Whatever AEntries did not name follows in its old order and keeps its Decode flag.
  for (TJPGEntry* entry : FQueue) {
    const auto found = FReads.find(entry);
    if (found != FReads.end() && !found->second.Taken && found->second.Placed != order) {
      found->second.Placed = order;
      queue.push_back(entry);
    }
  }
  FQueue = std::move(queue);
}

void TThumbPendingReads::Prioritize(const std::vector<TJPGEntry*>& AEntries)
{
  // Pushing to the front from last to first leaves AEntries in its own order. The older places
  // remain in the queue, and Take skips them once the entry is taken.
  for (auto it = AEntries.rbegin(); it != AEntries.rend(); ++it) {
    const auto found = FReads.find(*it);
    if (found == FReads.end() || found->second.Taken)
      continue;
    found->second.Decode = true;
    FQueue.push_front(*it);
  }
}

std::vector<TThumbPendingReads::TRead> TThumbPendingReads::Take(int AMax, bool AOnlyDecoded)
{
  std::vector<TRead> reads;
  while (!FQueue.empty() && int(reads.size()) < AMax) {
    const auto found = FReads.find(FQueue.front());
    if (found == FReads.end() || found->second.Taken) {
      FQueue.pop_front();
      continue;
    }
    TInfo& info = found->second;
    // A batch has one Decode value throughout: decoded, decoded, undecoded gives a batch of two,
    // then one of one.
    if ((AOnlyDecoded && !info.Decode) || (!reads.empty() && info.Decode != reads.front().Decode))
      break;
    FQueue.pop_front();
    info.Taken = true;
    reads.push_back({info.Entry, info.Source, info.Pos, info.Decode});
  }
  return reads;
}

void TThumbPendingReads::Return(const std::vector<TRead>& AReads)
{
  // Walked backwards so that the batch regains its order at the front; entries removed meanwhile
  // are skipped.
  for (auto it = AReads.rbegin(); it != AReads.rend(); ++it) {
    const auto found = FReads.find(it->Entry);
    if (found == FReads.end())
      continue;
    found->second.Taken = false;
    // A returned entry loses its decode request, so a Take with AOnlyDecoded stops at it until
    // Order or Prioritize sets the flag again.
    found->second.Decode = false;
    FQueue.push_front(it->Entry);
  }
}

void TThumbPendingReads::Fail(const TJPGEntry* AEntry)
{
  const auto found = FReads.find(AEntry);
  // Only marks the entry, which still counts as contained until TakeFailed collects it.
  if (found != FReads.end())
    found->second.Failed = true;
}

std::vector<TJPGEntry*> TThumbPendingReads::TakeFailed()
{
  std::vector<TJPGEntry*> failed;
  for (auto it = FReads.begin(); it != FReads.end();) {
    if (it->second.Failed) {
      failed.push_back(it->second.Entry);
      // erase returns the next position, which keeps the walk valid.
      it = FReads.erase(it);
    } else {
      ++it;
    }
  }
  if (FReads.empty())
    FQueue.clear();
  return failed;
}
