#include "imaging/thumbs/jpg_buffer.h"

#include "core/text/bd_timer.h"
#include "core/files/file_helpers.h"
#include "core/file_replace.h"
#include "core/message_sink.h"
#include "core/files/streams.h"
#include "imaging/readers/fit_graphic.h"

#include <QFile>
#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kProgressMs = 200;
constexpr int kEntriesPerClockCheck = 100;
// Pending entries read at a time where nothing waits for them.
constexpr int kEntriesPerSlice = 512;

using TEntries = std::vector<std::unique_ptr<TJPGEntry>>;

int RoundPercent(double value)
{
  return int(std::llrint(value));
}

// What stands at a cache file's name, seen without following a link.
struct TTargetState {
  bool exists = false;
  // A regular file the user may not write: the user's choice to keep it.
  bool readOnly = false;
};

TTargetState ExamineTarget(const QString& target)
{
  TTargetState state;
  struct stat st {};
  const QByteArray path = QFile::encodeName(target);
  if (::lstat(path.constData(), &st) != 0)
    return state;
  state.exists = true;
  state.readOnly = S_ISREG(st.st_mode) && ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0;
  return state;
}

// Whether the cache file at `target` has a valid header that counts
// `count` entries. A vanished, unreadable or damaged file does not.
bool HeaderCountIs(const QString& target, std::size_t count)
{
  try {
    const std::unique_ptr<TJPGStreamer> file =
      TJPGStreamer::CreateAsFileStream(target, TJPGFileMode::jfmOpenRead);
    return file->ReadHeader() && file->HdDirCount() == count;
  } catch (const EStreamError&) {
    return false;
  }
}

// Writes the entries (which it takes) as a new cache file beside `target`
// and puts it in the target's place in one step; the old file stays as it
// was when anything fails. The folder may be anyone's: a link planted at the
// cache's name is replaced, never written through.
bool ReplaceCacheFile(const QString& target, TEntries& entries)
{
  TSiblingFile sibling = TSiblingFile::Create(target, false);
  if (!sibling.IsOpen())
    return false;
  bool ok = true;
  {
    // The stream writes through the descriptor that made the file.
    QFile stream;
    ok = stream.open(sibling.Handle(), QIODevice::ReadWrite | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle);
    try {
      TJPGStreamer file(&stream);
      for (std::unique_ptr<TJPGEntry>& entry : entries)
        if (!(ok = ok && file.Add(std::move(entry))))
          break;
      ok = ok && file.UpdateFile();
    } catch (const EStreamError&) {
      ok = false;
    }
  }
  entries.clear();
  if (!ok || !sibling.Commit(false))
    return false;
  // Leftovers of a write that was killed before its rename.
  RemoveStaleSiblings(target);
  return true;
}

}  // namespace

TJPGBuffer::TJPGBuffer(int AWidth, int AHeight)
{
  SetDrawWidth(AWidth, AHeight);
}

TJPGBuffer::~TJPGBuffer() = default;

bool TJPGBuffer::Open(const QString& AFileName, TJPGFileMode mode)
{
  CloseFile();
  FFileName = AFileName;
  try {
    FJPGStreamer = TJPGStreamer::CreateAsFileStream(AFileName, mode);
  } catch (const EStreamError&) {
    FJPGStreamer.reset();
  }
  return true;
}

bool TJPGBuffer::OpenCreate(const QString& AFileName)
{
  return Open(AFileName, TJPGFileMode::jfmCreate);
}

bool TJPGBuffer::OpenReadOnly(const QString& AFileName)
{
  return Open(AFileName, TJPGFileMode::jfmOpenRead);
}

void TJPGBuffer::SetDrawWidth(int AWidth, int AHeight)
{
  FDrawWidth = std::uint32_t(std::max(AWidth, 0));
  FDrawHeight = std::uint32_t(std::max(AHeight, 0));
}

bool TJPGBuffer::LoadFolderFiles(const QStringList& S, const TProgressEventCancel& AOnProgress)
{
  BeginLoadFolderFiles(S, AOnProgress);
  int failed = 0;
  while (ReadPendingEntries(kEntriesPerSlice, failed, false) > 0) {
  }
  for (TJPGEntry* entry : TakeFailedEntries()) {
    DeleteEntry(entry);
    DefaultBeep();
  }
  return true;
}

bool TJPGBuffer::BeginLoadFolderFiles(const QStringList& S, const TProgressEventCancel& AOnProgress,
                                      TFolderThumbCache APrefetched)
{
  if (!FJPGStreamer)
    return true;
  TBdTimer timer;
  timer.SetTime(kProgressMs);
  bool cancelled = false;
  const qsizetype n = S.size();
  for (qsizetype i = 0; i < n && !cancelled; ++i) {
    const QString folder = S[i].endsWith(u'/') ? S[i] : S[i] + u'/';
    const int percent = RoundPercent((double(i) * 100 + 100) / double(n));
    const auto report = [&] {
      if (AOnProgress && timer.TimeOut()) {
        AOnProgress(this, percent, folder, cancelled);
        timer.Restart();
      }
    };
    report();
    if (cancelled)
      break;

    TFolderThumbCache cache = APrefetched.File && APrefetched.Folder == folder
                                ? std::move(APrefetched)
                                : ReadFolderThumbCache(folder);
    if (!cache.File)
      continue;
    const std::shared_ptr<TJPGStreamer> source(std::move(cache.File));
    std::vector<std::unique_ptr<TJPGEntry>> entries = source->Directory().TakeAll();
    for (std::size_t j = 0; j < entries.size(); ++j) {
      // Reading the clock for every entry would cost more than the entry.
      if (j % kEntriesPerClockCheck == 0)
        report();
      const std::uint64_t pos = entries[j]->DataPos();
      // Data that cannot lie in the file's data area is not looked for.
      if (pos < kThumbCacheHeaderSize || pos + 4 > source->NextFreePos()) {
        DefaultBeep();
      } else {
        const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
        FPending.Add(FJPGStreamer->AddPending(std::move(entries[j])), source,
                     std::uint32_t(pos));
      }
      if (cancelled)
        break;
    }
  }
  return true;
}

std::vector<TJPGBuffer::TFetched> TJPGBuffer::FetchPending(
  int AMax, bool AOnlyDecoded, bool ADecode, std::vector<TThumbPendingReads::TRead>& AReads)
{
  if (!FJPGStreamer)
    return {};
  std::vector<bool> shown;
  {
    const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
    AReads = FPending.Take(AMax, AOnlyDecoded);
    // Some were decoded already while the folder was listed.
    for (const TThumbPendingReads::TRead& read : AReads)
      shown.push_back(read.Entry->Bitmap() != nullptr);
  }
  std::vector<TFetched> got(AReads.size());
  std::vector<std::size_t> decode;
  for (std::size_t i = 0; i < AReads.size(); ++i) {
    // Only the pictures are wanted, and this one is there already.
    if (AOnlyDecoded && shown[i])
      continue;
    // Each source file has its own lock; the buffer's is not held.
    if (!AReads[i].Source->ReadDataAt(AReads[i].Pos, got[i].Data))
      got[i].Data.clear();
    else if (ADecode && AReads[i].Decode && !shown[i])
      decode.push_back(i);
  }
  // What is on screen is decoded here, so that the paint only draws it.
  std::vector<QByteArray> data;
  for (const std::size_t i : decode)
    data.push_back(got[i].Data);
  std::vector<std::unique_ptr<TBitmap>> bitmaps = DecodeThumbnails(data);
  for (std::size_t k = 0; k < decode.size(); ++k)
    got[decode[k]].Bitmap = std::move(bitmaps[k]);
  return got;
}

int TJPGBuffer::ReadPendingEntries(int AMax, int& AFailed, bool ADecode)
{
  std::vector<TThumbPendingReads::TRead> reads;
  std::vector<TFetched> got = FetchPending(AMax, false, ADecode, reads);
  if (reads.empty())
    return 0;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  std::vector<TJPGEntry*> entries;
  std::vector<QByteArray> data;
  std::vector<std::size_t> from;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    TJPGEntry* entry = reads[i].Entry;
    // Gone meanwhile (replaced by a builder, or dropped).
    if (!FPending.Contains(entry))
      continue;
    if (got[i].Data.isEmpty()) {
      FPending.Fail(entry);
      ++AFailed;
      continue;
    }
    entries.push_back(entry);
    data.push_back(std::move(got[i].Data));
    from.push_back(i);
  }
  const std::size_t stored = FJPGStreamer->StoreEntriesData(entries, data);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (k < stored) {
      if (got[from[k]].Bitmap && !entries[k]->Bitmap())
        entries[k]->SetDecodedBitmap(std::move(got[from[k]].Bitmap));
      FPending.Remove(entries[k]);
    } else {
      FPending.Fail(entries[k]);
      ++AFailed;
    }
  }
  return int(reads.size());
}

int TJPGBuffer::DecodePendingEntries(int AMax)
{
  std::vector<TThumbPendingReads::TRead> reads;
  std::vector<TFetched> got = FetchPending(AMax, true, true, reads);
  if (reads.empty())
    return 0;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  for (std::size_t i = 0; i < reads.size(); ++i)
    if (got[i].Bitmap && FPending.Contains(reads[i].Entry))
      reads[i].Entry->SetDecodedBitmap(std::move(got[i].Bitmap));
  // Their data follows first of all, with the next slice.
  FPending.Return(reads);
  return int(reads.size());
}

std::vector<TJPGEntry*> TJPGBuffer::TakeFailedEntries()
{
  if (!FJPGStreamer)
    return {};
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  return FPending.TakeFailed();
}

bool TJPGBuffer::EntriesPending() const
{
  if (!FJPGStreamer)
    return false;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  return !FPending.Empty();
}

bool TJPGBuffer::EntryPending(const TJPGEntry* AEntry) const
{
  if (!FJPGStreamer)
    return false;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  return FPending.Contains(AEntry);
}

bool TJPGBuffer::EntryAwaited(const TJPGEntry* AEntry) const
{
  if (!FJPGStreamer)
    return false;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  return FPending.Contains(AEntry) && !AEntry->Bitmap();
}

void TJPGBuffer::OrderPending(const std::vector<TJPGEntry*>& AEntries, int ADecode)
{
  if (!FJPGStreamer)
    return;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  FPending.Order(AEntries, ADecode);
}

void TJPGBuffer::PrioritizePending(const std::vector<TJPGEntry*>& AEntries)
{
  if (!FJPGStreamer)
    return;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  FPending.Prioritize(AEntries);
}

bool TJPGBuffer::SaveFolderFiles(const TProgressEventCancel& AOnProgress)
{
  if (!FThumbsSave || !FJPGStreamer)
    return false;
  std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  // A close during the read still writes every thumbnail; one whose data
  // could not be read has none and is left out, as the merge leaves it out.
  int failed = 0;
  while (ReadPendingEntries(kEntriesPerSlice, failed, false) > 0) {
  }
  FPending.Clear();
  TBdTimer timer;
  timer.SetTime(kProgressMs);

  TJPGEntryList& directory = FJPGStreamer->Directory();
  // Name order puts each folder's entries together (folders told apart by
  // their exact spelling).
  directory.ValidateSortFullName();
  TEntries entries = directory.TakeAll();
  const auto total =
    std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e->HasData(); });
  qint64 done = 0;
  bool cancelled = false;

  std::size_t i = 0;
  while (i < entries.size() && !cancelled) {
    const QString folder = entries[i]->ExactPath().toString();
    const QString target = folder + QLatin1String(kThumbCacheFileName);
    bool changed = false;
    TEntries list;
    for (; i < entries.size() && entries[i]->ExactPath() == folder; ++i) {
      std::unique_ptr<TJPGEntry> entry = std::move(entries[i]);
      if (!entry->HasData())
        continue;
      // The file holds bare names, lower-cased as the format has them.
      entry->SetFileName(LowerCaseAZ(entry->ExactName()));
      changed = changed || entry->Modified();
      list.push_back(std::move(entry));
    }
    const bool hadEntries = !list.empty();
    const TTargetState state = ExamineTarget(target);
    // Only a folder of an absolute path has a place for its file.
    const bool placed = folder.startsWith(u'/');
    if (hadEntries && placed) {
      // A file that vanished or became unreadable counts as changed: the
      // thumbnails would be lost otherwise.
      changed = changed || !HeaderCountIs(target, list.size());
      done += qint64(list.size());
      if (changed && !state.readOnly && CanWriteToFolder(target))
        ReplaceCacheFile(target, list);
    }
    list.clear();
    if (state.exists && !hadEntries && placed && !state.readOnly)
      ::unlink(QFile::encodeName(target).constData());

    if (AOnProgress && timer.TimeOut()) {
      AOnProgress(this, total > 0 ? RoundPercent(double(done) * 100 / double(total)) : 100,
                  folder, cancelled);
      timer.Restart();
    }
  }
  // A cancel leaves the folders not yet written in the buffer.
  for (; i < entries.size(); ++i)
    directory.Add(std::move(entries[i]), true);
  if (AOnProgress)
    AOnProgress(this, 100, QString(), cancelled);
  return true;
}

TJPGEntry* TJPGBuffer::FastFindEntryByName(const QString& AFileName)
{
  return FJPGStreamer ? FJPGStreamer->FastFindEntryByName(AFileName) : nullptr;
}

bool TJPGBuffer::GetBitmap(TJPGEntry* AEntry, TBitmap& ABitmap)
{
  return FJPGStreamer && FJPGStreamer->GetBitmap(AEntry, ABitmap);
}

void TJPGBuffer::DeleteUnreferenced()
{
  if (!FJPGStreamer)
    return;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  const TJPGEntryList& directory = FJPGStreamer->Directory();
  for (int i = 0; i < directory.Count(); ++i)
    if (!directory[i]->Referenced())
      FPending.Remove(directory[i]);
  FJPGStreamer->DeleteUnreferenced();
}

void TJPGBuffer::DeleteEntry(TJPGEntry* AEntry)
{
  if (!FJPGStreamer || !AEntry)
    return;
  const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
  FPending.Remove(AEntry);
  FJPGStreamer->DeleteEntry(AEntry);
}

TJPGEntry* TJPGBuffer::AddCopyOf(const TJPGEntry* AEntry)
{
  if (!FJPGStreamer || !AEntry)
    return nullptr;
  return FJPGStreamer->AddCopyOf(*AEntry);
}

void TJPGBuffer::CloseFile()
{
  FPending.Clear();
  FJPGStreamer.reset();
}

void TJPGBuffer::CloseFileDelete()
{
  CloseFile();
  if (FFileName.isEmpty())
    return;
  const QByteArray path = QFile::encodeName(FFileName);
  struct stat st {};
  if (::unlink(path.constData()) != 0 && ::lstat(path.constData(), &st) == 0)
    AddTempFileToDelete(FFileName);
}

void TJPGBuffer::DrawImage(TJPGEntry* AEntry, QPainter& ACanvas, int X, int Y, bool WantBevel)
{
  if (!AEntry || !FJPGStreamer)
    return;
  TBitmap bitmap;
  {
    // Decoded already when it was read for the screen.
    const std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
    if (AEntry->Bitmap())
      bitmap = *AEntry->Bitmap();
  }
  try {
    if (bitmap.Image().isNull() && !FJPGStreamer->GetBitmap(AEntry, bitmap))
      return;
  } catch (const std::exception&) {
    return;  // a damaged thumbnail draws nothing
  }
  // Thumbnails of large images fill the box; small images keep their size.
  const bool stretch = AEntry->OrgWidth() > FDrawWidth || AEntry->OrgHeight() > FDrawHeight;
  QRect rect;
  if (!FitGraphicRectCentered(bitmap.Image(), int(FDrawWidth), int(FDrawHeight), rect, stretch))
    return;
  rect.translate(X, Y);
  ACanvas.save();
  ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
  ACanvas.drawImage(rect, bitmap.Image());
  ACanvas.restore();
  if (WantBevel)
    qDrawShadeRect(&ACanvas, rect.adjusted(-1, -1, 1, 1), QPalette(), true, 1, 0, nullptr);
}
