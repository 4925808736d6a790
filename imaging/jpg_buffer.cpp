#include "imaging/jpg_buffer.h"

#include "core/bd_timer.h"
#include "core/file_helpers.h"
#include "core/file_replace.h"
#include "core/message_sink.h"
#include "core/streams.h"
#include "imaging/fit_graphic.h"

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

    std::unique_ptr<TJPGStreamer> source;
    try {
      source = TJPGStreamer::CreateAsFileStream(folder + QLatin1String(kThumbCacheFileName),
                                                TJPGFileMode::jfmOpenRead);
    } catch (const EStreamError&) {
      continue;  // no cache file, or none we may read
    }
    if (!source->Load(false))
      continue;
    TJPGEntryList& directory = source->Directory();
    for (int j = 0; j < directory.Count(); ++j) {
      // Reading the clock for every entry would cost more than the entry.
      if (j % kEntriesPerClockCheck == 0)
        report();
      TJPGEntry& entry = *directory[j];
      if (source->LoadEntryData(entry)) {
        entry.SetFileName(folder + entry.FileName());
        AddCopyOf(&entry);
      } else {
        DefaultBeep();
      }
      entry.ClearStream();
      if (cancelled)
        break;
    }
  }
  return true;
}

bool TJPGBuffer::SaveFolderFiles(const TProgressEventCancel& AOnProgress)
{
  if (!FThumbsSave || !FJPGStreamer)
    return false;
  std::lock_guard<QRecursiveMutex> guard(FJPGStreamer->SeekLock());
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
  if (FJPGStreamer)
    FJPGStreamer->DeleteUnreferenced();
}

void TJPGBuffer::DeleteEntry(TJPGEntry* AEntry)
{
  if (FJPGStreamer && AEntry)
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
  try {
    if (!FJPGStreamer->GetBitmap(AEntry, bitmap))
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
