#include "imaging/thumbs/thumb_pending_reads.h"

#include "core/files/streams.h"
#include "imaging/thumbs/folder_scan.h"

#include <QFile>
#include <QFuture>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // Decodes items until none is free or it is stopped; the caller's results
  // go to `own`, and it passes a stop on from `stop`.
  void Share(std::vector<std::unique_ptr<TBitmap>>* own, const std::atomic<bool>* stop)
  {
    for (std::size_t i; !Stopped.load() && (i = Next.fetch_add(1)) < Data.size();) {
      if (stop && stop->load()) {
        Stopped.store(true);
        break;
      }
      int expected = kFree;
      if (!State[i].compare_exchange_strong(expected, kTaken))
        continue;
      if (own) {
        (*own)[i] = DecodeOne(Data[i]);
        State[i].store(kDone);
      } else {
        Bitmaps[i] = DecodeOne(Data[i]);
        State[i].store(kDone, std::memory_order_release);
      }
    }
  }
  const std::vector<QByteArray> Data;
  std::vector<std::unique_ptr<TBitmap>> Bitmaps;
  std::vector<std::atomic<int>> State;
  std::atomic<std::size_t> Next{0};
  // The helpers see the caller's stop only here: what it watches may be
  // gone when one of them comes to it.
  std::atomic<bool> Stopped{false};
};

struct TFirstThumbnail {
  std::uint32_t Pos;
  std::uint32_t Size;
  std::shared_ptr<TBitmap> Bitmap;
};

// The first data entries of the cache file open as `fd`, walked from the
// start of the data area with pread (the file's position is the directory
// reader's), at most `count`, until a length that cannot be; decoded.
std::vector<TFirstThumbnail> DecodeFirstThumbnails(int fd, int count, const std::atomic<bool>* stop)
{
  std::vector<TFirstThumbnail> first;
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return first;
  std::vector<QByteArray> data;
  std::uint64_t pos = kThumbCacheHeaderSize;
  while (int(first.size()) < count && pos + 4 <= std::uint64_t(st.st_size) &&
         pos + 4 <= kThumbCacheMaxOffset) {
    unsigned char length[4];
    if (::pread(fd, length, 4, off_t(pos)) != 4)
      break;
    const std::uint32_t n = qFromLittleEndian<std::uint32_t>(length);
    if (n == 0 || pos + 4 + n > std::uint64_t(st.st_size))
      break;
    QByteArray bytes(qsizetype(n), Qt::Uninitialized);
    if (::pread(fd, bytes.data(), n, off_t(pos + 4)) != qint64(n))
      break;
    first.push_back({std::uint32_t(pos), n, nullptr});
    data.push_back(std::move(bytes));
    pos += 4 + std::uint64_t(n);
  }
  std::vector<std::unique_ptr<TBitmap>> bitmaps = DecodeThumbnails(data, stop);
  for (std::size_t i = 0; i < first.size(); ++i)
    first[i].Bitmap = std::move(bitmaps[i]);
  return first;
}

// The most records a folder's cache file can need: ten for each of its
// images and a thousand besides.
std::uint32_t MostFolderCacheRecords(std::int64_t AFolderImages)
{
  constexpr std::int64_t kPerFile = 10;
  constexpr std::int64_t kBesides = 1000;
  return std::uint32_t(std::min<std::int64_t>(AFolderImages * kPerFile + kBesides, UINT32_MAX));
}

// The entries of a folder that may have a cache record: those named with an
// image format's extension, whatever the list shows of the others, so that
// a crowd of other files cannot make room for a damaged count. Names only,
// nothing is looked up.
std::int64_t FolderImageCount(const QString& AFolder)
{
  QStringList extensions;
  GetGraphicExtensions(extensions);
  QSet<QByteArray> images;
  for (const QString& extension : extensions)
    images.insert(QFile::encodeName(extension).toLower());
  DIR* dir = ::opendir(QFile::encodeName(AFolder).constData());
  if (!dir)
    return 0;
  std::int64_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const char* dot = std::strrchr(entry->d_name, '.');
    if (entry->d_type == DT_DIR || !dot || !images.contains(QByteArray(dot + 1).toLower()))
      continue;
    ++count;
  }
  ::closedir(dir);
  return count;
}

}  // namespace

std::vector<std::unique_ptr<TBitmap>> DecodeThumbnails(const std::vector<QByteArray>& AData,
                                                       const std::atomic<bool>* AStop)
{
  constexpr std::size_t kItemsPerHelper = 16;
  std::vector<std::unique_ptr<TBitmap>> result(AData.size());
  const auto work = std::make_shared<TDecodeWork>(AData);
  const std::size_t helpers =
    std::min<std::size_t>({std::size_t(std::max(QThread::idealThreadCount() - 1, 0)), 3,
                           AData.size() / kItemsPerHelper});
  for (std::size_t h = 0; h < helpers; ++h)
    (void)QtConcurrent::run([work] { work->Share(nullptr, nullptr); });
  work->Share(&result, AStop);
  for (std::size_t i = 0; i < AData.size(); ++i) {
    if (result[i])
      continue;
    const int state = work->State[i].load(std::memory_order_acquire);
    if (state == TDecodeWork::kDone)
      result[i] = std::move(work->Bitmaps[i]);
    else if (state == TDecodeWork::kTaken && !work->Stopped.load())
      result[i] = DecodeOne(AData[i]);  // a helper's, not finished yet
  }
  // Whatever a helper is still at is not needed any more.
  work->Stopped.store(true);
  return result;
}

TFolderThumbCache ReadFolderThumbCache(const QString& AFolder, int ADecodeFirst,
                                       const std::atomic<bool>* AStop)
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
  if (!file->ReadHeader())
    return cache;
  // A count that no folder of this one's size can need is damage, refused
  // before the long inflation its stream may allow. This runs beside the
  // listing, before the listing's count exists: the folder's own entries
  // are counted, and only for a count above what a folder of no images may
  // have.
  if (file->HdDirCount() > MostFolderCacheRecords(0) &&
      file->HdDirCount() > MostFolderCacheRecords(FolderImageCount(cache.Folder)))
    return cache;
  // Beside the directory, which takes the longer: the same open file, so
  // both see the same one even if it is replaced meanwhile.
  QFuture<std::vector<TFirstThumbnail>> first;
  if (const auto* handle = qobject_cast<const QFile*>(file->Stream()); handle && ADecodeFirst > 0)
    first = QtConcurrent::run(DecodeFirstThumbnails, handle->handle(), ADecodeFirst, AStop);
  const bool loaded = file->ReadDirectory(cache.Folder);
  const std::vector<TFirstThumbnail> decoded =
    first.isValid() ? first.result() : std::vector<TFirstThumbnail>();
  if (!loaded)
    return cache;
  std::unordered_map<std::uint32_t, const TFirstThumbnail*> byPos;
  for (const TFirstThumbnail& one : decoded)
    // Read past where the directory says the data area ends: not data.
    if (one.Bitmap && std::uint64_t(one.Pos) + 4 + std::uint64_t(one.Size) <= file->NextFreePos())
      byPos.emplace(one.Pos, &one);
  TJPGEntryList& directory = file->Directory();
  if (!byPos.empty())
    for (int i = 0; i < directory.Count(); ++i) {
      TJPGEntry& entry = *directory[i];
      if (const auto found = byPos.find(entry.DataPos()); found != byPos.end())
        entry.SetDecodedBitmap(std::make_unique<TBitmap>(*found->second->Bitmap));
    }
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
  const unsigned order = ++FOrder;
  std::deque<TJPGEntry*> queue;
  for (TJPGEntry* entry : AEntries) {
    const auto found = FReads.find(entry);
    if (found == FReads.end() || found->second.Taken || found->second.Placed == order)
      continue;
    found->second.Placed = order;
    found->second.Decode = ADecode-- > 0;
    queue.push_back(entry);
  }
  // Every pending entry has its place already (a fill orders them all):
  // the old queue has none to add.
  if (queue.size() == FReads.size()) {
    FQueue = std::move(queue);
    return;
  }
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
  for (auto it = AReads.rbegin(); it != AReads.rend(); ++it) {
    const auto found = FReads.find(it->Entry);
    if (found == FReads.end())
      continue;
    found->second.Taken = false;
    found->second.Decode = false;
    FQueue.push_front(it->Entry);
  }
}

void TThumbPendingReads::Fail(const TJPGEntry* AEntry)
{
  const auto found = FReads.find(AEntry);
  if (found != FReads.end())
    found->second.Failed = true;
}

std::vector<TJPGEntry*> TThumbPendingReads::TakeFailed()
{
  std::vector<TJPGEntry*> failed;
  for (auto it = FReads.begin(); it != FReads.end();) {
    if (it->second.Failed) {
      failed.push_back(it->second.Entry);
      it = FReads.erase(it);
    } else {
      ++it;
    }
  }
  if (FReads.empty())
    FQueue.clear();
  return failed;
}
