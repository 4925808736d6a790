#include "imaging/thumbs/bmp_file_image_list.h"

#include "core/files/file_helpers.h"
#include "core/message_sink.h"

#include <QSet>

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

// Pending thumbnails read at a time where nothing waits for them.
constexpr int kThumbnailsPerSlice = 512;

}  // namespace

TBmpFileImageList::TBmpFileImageList(int AThumbWidth, int AThumbHeight)
    : FBuffer(std::make_unique<TJPGBuffer>(AThumbWidth, AThumbHeight)),
      FThumbWidth(AThumbWidth),
      FThumbHeight(AThumbHeight)
{
}

TBmpFileImageList::~TBmpFileImageList() = default;

void TBmpFileImageList::Clear()
{
  std::lock_guard<QRecursiveMutex> guard(FLock);
  ClearEntries();
  FBuffer->CloseFileDelete();
}

void TBmpFileImageList::SetThumbWidthHeight(int AThumbWidth, int AThumbHeight)
{
  std::lock_guard<QRecursiveMutex> guard(FLock);
  FThumbWidth = AThumbWidth;
  FThumbHeight = AThumbHeight;
  FBuffer->SetDrawWidth(AThumbWidth, AThumbHeight);
}

void TBmpFileImageList::Assign(const TBmpFileList& Source, bool KeepImageIndices)
{
  // A delivery of a builder thread never sees a half-replaced list.
  std::lock_guard<QRecursiveMutex> guard(FLock);
  if (&Source == this)
    return;
  if (KeepImageIndices)
    ClearEntries();
  else
    Clear();
  for (int i = 0; i < Source.Count(); ++i)
    AddCopy(*Source.Items(i), KeepImageIndices);
}

void TBmpFileImageList::UpdateFrom(const TBmpFileList& Source)
{
  std::lock_guard<QRecursiveMutex> guard(FLock);
  if (Count() == 0) {
    Assign(Source, false);
    return;
  }
  TBmpFileList result;
  for (int i = 0; i < Source.Count(); ++i) {
    const TBmpFileEntry& record = *Source.Items(i);
    const int index = FastFindIndexByFileName(record.FileName);
    // Only the very same path is the same file here; a name differing in
    // case is another file and must not take this one's record.
    const TBmpFileEntry* kept = index >= 0 ? Items(index) : nullptr;
    if (kept && kept->FileName == record.FileName && EntriesEqual(*kept, record))
      result.AddCopy(*kept, true);
    else
      result.AddCopy(record, false);
  }
  Assign(result, true);
}

void TBmpFileImageList::VerifyBufferFile()
{
  std::lock_guard<QRecursiveMutex> guard(FLock);
  if (FBuffer->StreamValid())
    return;
  const QString fileName = CreateTempFileName(QString(), QStringLiteral("picrova"));
  if (!fileName.isEmpty())
    FBuffer->OpenCreate(fileName);
}

void TBmpFileImageList::LoadThumbnails(const TProgressEventCancel& AOnProgress)
{
  BeginLoadThumbnails(AOnProgress);
  int failed = 0;
  while (ReadPendingThumbnails(kThumbnailsPerSlice, failed) > 0) {
  }
  DropFailedThumbnails();
  for (; failed > 0; --failed)
    DefaultBeep();
}

void TBmpFileImageList::BeginLoadThumbnails(const TProgressEventCancel& AOnProgress,
                                            TFolderThumbCache APrefetched, int AFirst,
                                            int ADecode)
{
  VerifyBufferFile();
  std::lock_guard<QRecursiveMutex> guard(FLock);

  // Each folder once, by its exact path. A folder's files mostly follow one
  // another: the one before is looked at before the set.
  QSet<QString> seen;
  QStringList folders;
  QStringView last;
  for (int i = 0; i < Count(); ++i) {
    const QString& name = Items(i)->FileName;
    const QStringView folder = QStringView(name).left(FileNameStart(name));
    if (folder.isEmpty() || (!last.isNull() && folder == last))
      continue;
    last = folder;
    const QString path = folder.toString();
    if (!seen.contains(path)) {
      seen.insert(path);
      folders.append(path);
    }
  }
  std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
    const int c = CompareTextAZ(a, b);
    return c != 0 ? c < 0 : CompareOrdinal(a, b) < 0;
  });
  // The prefetch's name table is of its folder's entries alone.
  const std::unique_ptr<TJPGNameIndex> prefetchedNames = std::move(APrefetched.Names);
  const bool onlyPrefetched = prefetchedNames && FBuffer->Streamer() &&
                              FBuffer->Streamer()->Count() == 0 && folders.size() == 1 &&
                              folders.front() == APrefetched.Folder;
  FBuffer->BeginLoadFolderFiles(folders, AOnProgress, std::move(APrefetched));

  TJPGStreamer* streamer = FBuffer->Streamer();
  if (!streamer) {
    for (int i = 0; i < Count(); ++i)
      Items(i)->JPGEntry = nullptr;
    return;
  }
  std::lock_guard<QRecursiveMutex> streamGuard(streamer->SeekLock());
  TJPGEntryList& directory = streamer->Directory();
  for (int i = 0; i < directory.Count(); ++i)
    directory[i]->SetReferenced(false);
  directory.ValidateSortFullName();
  // When the buffer holds just that folder's entries, every one of them in
  // the table's order, the table made beside the listing gives the answers
  // a new one would.
  std::optional<TJPGNameIndex> made;
  const TJPGNameIndex& names = onlyPrefetched && prefetchedNames->Count() == directory.Count()
                                 ? *prefetchedNames
                                 : made.emplace(directory);
  for (int i = 0; i < Count(); ++i) {
    TBmpFileEntry& record = *Items(i);
    record.JPGEntry = nullptr;
    // A thumbnail serves one record only ("A.jpg" and "a.jpg" may both find
    // the cached "a.jpg"): replacing it for one must not free it under the
    // other.
    TJPGEntry* thumbnail = names.Find(record.FileName);
    if (thumbnail && !thumbnail->Referenced()) {
      record.JPGEntry = thumbnail;
      record.Rebuild = false;
      thumbnail->SetReferenced(true);
    }
  }
  FBuffer->DeleteUnreferenced();

  std::vector<TJPGEntry*> order;
  order.reserve(std::size_t(Count()));
  const int first = std::clamp(AFirst, 0, Count());
  for (int i = first; i < Count(); ++i)
    order.push_back(Items(i)->JPGEntry);
  for (int i = 0; i < first; ++i)
    order.push_back(Items(i)->JPGEntry);
  FBuffer->OrderPending(order, ADecode);
}

int TBmpFileImageList::ReadPendingThumbnails(int AMax, int& AFailed)
{
  return FBuffer->ReadPendingEntries(AMax, AFailed);
}

int TBmpFileImageList::DropFailedThumbnails()
{
  std::lock_guard<QRecursiveMutex> guard(FLock);
  // Under the list lock nothing else frees a thumbnail of the buffer.
  const std::vector<TJPGEntry*> failed = FBuffer->TakeFailedEntries();
  if (failed.empty())
    return 0;
  const std::unordered_set<const TJPGEntry*> gone(failed.begin(), failed.end());
  for (int i = 0; i < Count(); ++i)
    if (gone.count(Items(i)->JPGEntry) > 0)
      Items(i)->JPGEntry = nullptr;
  for (TJPGEntry* entry : failed)
    FBuffer->DeleteEntry(entry);
  return int(failed.size());
}

void TBmpFileImageList::UpdateRebuildFlag(bool CheckSize)
{
  std::lock_guard<QRecursiveMutex> guard(FLock);
  for (int i = 0; i < Count(); ++i) {
    TBmpFileEntry& record = *Items(i);
    if (!record.JPGEntry)
      continue;
    if (CheckSize)
      record.Rebuild = record.JPGEntry->RebuildRecommended(FThumbWidth, FThumbHeight);
    record.Rebuild = record.Rebuild || !EntriesEqualJPG(record, *record.JPGEntry);
  }
}

TJPGEntry* TBmpFileImageList::UpdateJPGEntry(int Index, const TJPGEntry* AJPGEntry)
{
  std::lock_guard<QRecursiveMutex> guard(FLock);
  if (Index < 0 || Index >= Count())
    return nullptr;
  TBmpFileEntry& record = *Items(Index);
  if (record.JPGEntry) {
    FBuffer->DeleteEntry(record.JPGEntry);
    record.JPGEntry = nullptr;
  }
  TJPGEntry* copy = FBuffer->AddCopyOf(AJPGEntry);
  record.JPGEntry = copy;
  if (copy) {
    // Just built: not to be built again.
    record.Rebuild = false;
    copy->SetReferenced(true);
  }
  return copy;
}

bool TBmpFileImageList::GetBitmap(TJPGEntry* AEntry, TBitmap& ABitmap)
{
  return FBuffer->GetBitmap(AEntry, ABitmap);
}
