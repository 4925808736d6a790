/*
 * Holds a file list whose entries FItems owns, and converts file times to TDateTime in UTC and
 * local time. Every add, delete or clear goes through Changed(), which marks two caches stale: the
 * counts by type and FSortArray, an index sorted by path. Both are rebuilt at the next lookup or
 * count, so those calls write to the list too and need the same locking as a change. Entries only
 * point to their thumbnails, so copies made for another list normally drop that link.
 */
#include "imaging/thumbs/bmp_file_list.h"

#include "imaging/thumbs/thumb_cache_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>

namespace {

constexpr double kUnixEpochDate = 25569.0;  // 1970-01-01 as a TDateTime
constexpr double kSecondsPerDay = 86400.0;
// File times outside these years have no date (as the system's own file
// time conversions give none).
constexpr std::int64_t kFirstSecond = -11644473600LL;  // 1601-01-01 00:00:00 UTC
constexpr std::int64_t kEndSecond = 253402300800LL;    // 10000-01-01 00:00:00 UTC
// Same moments as the two constants above: -11644473600 / 86400 + 25569 = -109205.
constexpr double kFirstDate = -109205.0;                // 1601-01-01
constexpr double kEndDate = 2958466.0;                  // 10000-01-01

// Seconds since 1970 (wall clock of some zone) to a TDateTime. Before
// 1899-12-30 the encoding keeps a positive time fraction, which the
// foundation's conversion knows.
TDateTime EpochToDate(std::int64_t seconds, long nanoseconds)
{
  if (seconds < kFirstSecond || seconds >= kEndSecond)
    return 0;
  // Linear day count: 43200 seconds after the epoch gives 25569.5. It equals the TDateTime
  // encoding only from day 0 on. 1899-12-29 06:00 is -0.75 here but must be encoded as -1.25, so
  // negative results take the conversion below, to the millisecond.
  const double days = kUnixEpochDate + (double(seconds) + double(nanoseconds) * 1e-9) / kSecondsPerDay;
  if (days >= 0)
    return days;
  return datetime::UtcFromEpochMs(seconds * 1000 + nanoseconds / 1000000);
}

// The zone offset in force at a moment, by the C library's rules.
bool LocalOffset(std::int64_t seconds, long* offset)
{
  if (seconds < kFirstSecond || seconds >= kEndSecond)
    return false;
  const std::time_t t = static_cast<std::time_t>(seconds);
  struct tm fields {};
  if (!::localtime_r(&t, &fields))
    return false;
  *offset = fields.tm_gmtoff;
  return true;
}

// A total order on dates, so a NaN read from a damaged cache file cannot
// break the sort: NaN sorts first.
int CompareDates(double a, double b)
{
  const bool na = std::isnan(a);
  const bool nb = std::isnan(b);
  if (na || nb)
    return na == nb ? 0 : (na ? -1 : 1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

QStringView FolderPart(const QString& path)
{
  return QStringView(path).left(FileNameStart(path));
}

QStringView NamePart(const QString& path)
{
  return QStringView(path).mid(FileNameStart(path));
}

// Includes the dot: "a.tar.gz" gives ".gz", and a name without a dot gives an empty view.
// Searching the name part alone keeps a dot in a folder name from counting. Like the two views
// above, it points into path, which must outlive it.
QStringView ExtensionPart(const QString& path)
{
  const QStringView name = NamePart(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QStringView() : name.mid(dot);
}

// Apart from sbInternal, the text orders ignore the case of A to Z. Name and location use each
// other as tie-breaker, so equal names are grouped by folder.
int CompareBy(TSortBy sortBy, const TBmpFileEntry& a, const TBmpFileEntry& b)
{
  int c = 0;
  switch (sortBy) {
  case sbInternal: return CompareOrdinal(a.FileName, b.FileName);
  case sbName:
    c = CompareTextAZ(NamePart(a.FileName), NamePart(b.FileName));
    return c != 0 ? c : CompareTextAZ(FolderPart(a.FileName), FolderPart(b.FileName));
  case sbLocation:
    c = CompareTextAZ(FolderPart(a.FileName), FolderPart(b.FileName));
    return c != 0 ? c : CompareTextAZ(NamePart(a.FileName), NamePart(b.FileName));
  case sbTime: return CompareDates(a.FileDateUTC, b.FileDateUTC);
  case sbSize: return a.FileSize < b.FileSize ? -1 : (a.FileSize > b.FileSize ? 1 : 0);
  case sbType:
    c = CompareTextAZ(ExtensionPart(a.FileName), ExtensionPart(b.FileName));
    return c != 0 ? c : CompareTextAZ(a.FileName, b.FileName);
  default: return 0;
  }
}

// The name index order: ignoring the case of A to Z, ties by the exact path,
// so an exact match can be found first.
int CompareIndexKeys(QStringView a, QStringView b)
{
  const int c = CompareTextAZ(a, b);
  return c != 0 ? c : CompareOrdinal(a, b);
}

}  // namespace

TDateTime FileTimeToUtcDate(const struct timespec& time)
{
  return EpochToDate(time.tv_sec, time.tv_nsec);
}

TDateTime FileTimeToLocalDate(const struct timespec& time)
{
  long offset = 0;
  if (!LocalOffset(time.tv_sec, &offset))
    return 0;
  std::int64_t local = 0;
  // The shifted time may leave the allowed years even when the UTC time did not; EpochToDate then
  // gives 0 as well.
  if (__builtin_add_overflow(std::int64_t(time.tv_sec), std::int64_t(offset), &local))
    return 0;
  return EpochToDate(local, time.tv_nsec);
}

TDateTime UtcDateToLocalDate(TDateTime utc)
{
  // Also keeps NaN and infinity away from the integer conversion below, where they would be
  // undefined.
  if (!std::isfinite(utc) || utc < kFirstDate || utc >= kEndDate)
    return 0;
  const std::int64_t ms = utc >= 0
                            ? std::int64_t(std::floor((utc - kUnixEpochDate) * kSecondsPerDay * 1000.0))
                            : datetime::EpochMsFromUtc(utc);
  // Rounds down for times before 1970 too, where plain division would round toward zero: -1500 ms
  // gives second -2, leaving a remainder of +500 ms for the last line.
  const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  long offset = 0;
  if (!LocalOffset(seconds, &offset))
    return 0;
  // Adding the offset is valid only while both dates are on the non-negative side, where the
  // encoding is linear. Otherwise the date is encoded anew from the shifted seconds.
  const double local = utc + double(offset) / kSecondsPerDay;
  if (utc >= 0 && local >= 0)
    return local;
  return EpochToDate(seconds + offset, long((ms - seconds * 1000) * 1000000));
}

// ---------------------------------------------------------------- TBmpFileList

void TBmpFileList::Changed()
{
  FCountValid = false;
  FSortArrayValid = false;
}

void TBmpFileList::Delete(int index)
{
  FItems.Delete(index);
  Changed();
}

// The assigning methods call this and not the virtual Clear(), whose override in TBmpFileImageList
// also deletes the buffer file.
void TBmpFileList::ClearEntries()
{
  FItems.Clear();
  Changed();
}

void TBmpFileList::Clear()
{
  ClearEntries();
}

void TBmpFileList::ClearSelected()
{
  for (TBmpFileEntry* entry : FItems)
    entry->Selected = false;
  FFirstSelected = -1;
  FLastSelected = -1;
}

// Index must be below Count(); -1 selects nothing. FFirstSelected stays at the first pick until
// the selection is cleared: 3, then 7 without Exclusive, leaves first 3 and last 7.
void TBmpFileList::SelectIndexEntry(int Index, bool Exclusive)
{
  if (Exclusive)
    ClearSelected();
  if (Index >= 0)
    Items(Index)->Selected = true;
  if (FFirstSelected == -1)
    FFirstSelected = Index;
  FLastSelected = Index;
}

void TBmpFileList::GetFileNames(QStringList& AStringList) const
{
  AStringList.clear();
  for (const TBmpFileEntry* entry : FItems)
    AStringList.append(entry->FileName);
}

void TBmpFileList::GetTypedFileNames(TBmpFileTypes FileTypes, QStringList& AStringList) const
{
  AStringList.clear();
  for (const TBmpFileEntry* entry : FItems)
    if (FileTypes.Contains(entry->FileType))
      AStringList.append(entry->FileName);
}

int TBmpFileList::SelCount() const
{
  int count = 0;
  for (const TBmpFileEntry* entry : FItems)
    count += entry->Selected ? 1 : 0;
  return count;
}

bool TBmpFileList::EntriesEqual(const TBmpFileEntry& Entry1, const TBmpFileEntry& Entry2)
{
  return CompareTextAZ(Entry1.FileName, Entry2.FileName) == 0 &&
         Entry1.FileSize == Entry2.FileSize && Entry1.FileDateUTC == Entry2.FileDateUTC;
}

// Paths are not compared, so the caller must already have matched the two by name. A NaN date
// never matches, which makes UpdateRebuildFlag mark the record.
bool TBmpFileList::EntriesEqualJPG(const TBmpFileEntry& BMPEntry, const TJPGEntry& JPGEntry)
{
  // 30 seconds: file systems that keep 2-second times, and copies that
  // round them, still match.
  return BMPEntry.FileSize == JPGEntry.FileSize() &&
         std::fabs(BMPEntry.FileDateUTC - JPGEntry.FileDateUTC()) < 1.0 / 2880.0;
}

// With keepLink the thumbnail must belong to a buffer that this list may point into and that
// outlives the link.
void TBmpFileList::AddCopy(const TBmpFileEntry& entry, bool keepLink)
{
  auto copy = std::make_unique<TBmpFileEntry>(entry);
  if (!keepLink)
    copy->JPGEntry = nullptr;
  FItems.Add(std::move(copy));
  Changed();
}

void TBmpFileList::Assign(const TBmpFileList& Source)
{
  ClearEntries();
  for (const TBmpFileEntry* entry : Source.FItems)
    AddCopy(*entry, false);
}

// Entries marked Rebuild also lose their link here. TThumbThread skips entries that have one, so
// it would otherwise never rebuild them.
void TBmpFileList::AssignMissingImages(const TBmpFileList& Source)
{
  ClearEntries();
  for (const TBmpFileEntry* entry : Source.FItems)
    if (!entry->JPGEntry || entry->Rebuild)
      AddCopy(*entry, false);
}

void TBmpFileList::DeleteUnselectedEntries()
{
  // Runs backwards so that a deletion does not shift the entries still to be checked.
  for (int i = Count() - 1; i >= 0; --i)
    if (!FItems[i]->Selected)
      FItems.Delete(i);
  Changed();
}

void TBmpFileList::AddFile(const QString& AFileName, const struct timespec& AFileTime,
                           std::int64_t AFileSize, TBmpFileType AFileType)
{
  auto entry = std::make_unique<TBmpFileEntry>();
  entry->FileName = AFileName;
  entry->FileDateUTC = FileTimeToUtcDate(AFileTime);
  entry->FileDateLocal = FileTimeToLocalDate(AFileTime);
  entry->FileSize = AFileSize;
  entry->FileType = AFileType;
  FItems.Add(std::move(entry));
  Changed();
}

// The ID is carried over so that a picture can be made by ID instead of from a file, as
// TThumbThread's load callback does.
void TBmpFileList::AddByJPGEntry(const TJPGEntry& AJPGEntry)
{
  auto entry = std::make_unique<TBmpFileEntry>();
  entry->FileName = AJPGEntry.FileName();
  entry->FileDateUTC = AJPGEntry.FileDateUTC();
  entry->FileDateLocal = UtcDateToLocalDate(AJPGEntry.FileDateUTC());
  entry->FileSize = AJPGEntry.FileSize();
  entry->FileType = tfbImage;
  entry->ID = static_cast<std::uint32_t>(AJPGEntry.ID());
  FItems.Add(std::move(entry));
  Changed();
}

void TBmpFileList::AddFromList(const TJPGEntryList& AList)
{
  for (int i = 0; i < AList.Count(); ++i)
    AddByJPGEntry(*AList[i]);
}

// Sorts positions, not entries, so the visible order stays: paths "b", "a" give the index {1, 0}.
void TBmpFileList::ValidateSortArray()
{
  if (FSortArrayValid && FSortArray.size() == FItems.size())
    return;
  FSortArray.resize(FItems.size());
  std::iota(FSortArray.begin(), FSortArray.end(), 0);
  std::sort(FSortArray.begin(), FSortArray.end(), [this](int a, int b) {
    return CompareIndexKeys(FItems[a]->FileName, FItems[b]->FileName) < 0;
  });
  FSortArrayValid = true;
}

int TBmpFileList::FastFindIndexByFileName(const QString& AFileName)
{
  ValidateSortArray();
  const int count = int(FSortArray.size());
  int at = 0;
  if (BinarySearchIndex(count, at, [&](int i) {
        return CompareIndexKeys(FItems[FSortArray[size_t(i)]]->FileName, AFileName);
      }))
    return FSortArray[size_t(at)];
  // The paths equal ignoring case stand together around where the exact
  // path would be.
  for (const int i : {at, at - 1})
    if (i >= 0 && i < count && CompareTextAZ(FItems[FSortArray[size_t(i)]]->FileName, AFileName) == 0)
      return FSortArray[size_t(i)];
  return -1;
}

PBmpFileEntry TBmpFileList::FastFindEntryByFileName(const QString& AFileName)
{
  const int index = FastFindIndexByFileName(AFileName);
  return index >= 0 ? FItems[index] : nullptr;
}

// Only unlinks the thumbnail; the object stays with its owner.
void TBmpFileList::ThumbModified(const QString& AFileName)
{
  if (PBmpFileEntry entry = FastFindEntryByFileName(AFileName)) {
    entry->Rebuild = true;
    entry->JPGEntry = nullptr;
  }
}

void TBmpFileList::SortList(TSortBy SortBy, bool SortForward)
{
  switch (SortBy) {
  case sbInternal:
  case sbName:
  case sbTime:
  case sbLocation:
  case sbSize:
  case sbType:
    FItems.Sort([SortBy](const TBmpFileEntry* a, const TBmpFileEntry* b) {
      return CompareBy(SortBy, *a, *b);
    });
    // Reverses the ascending result by swapping from both ends; with five entries the middle one
    // stays.
    if (!SortForward)
      for (int i = 0, j = Count() - 1; i < j; ++i, --j)
        FItems.Exchange(i, j);
    break;
  case sbScramble: {
    std::mt19937 random(
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const int count = Count();
    // An empty list never enters the loop, so the range 0 to count - 1 is always valid.
    // SortForward has no effect here.
    for (int i = 0; i < count; ++i)
      FItems.Exchange(i, std::uniform_int_distribution<int>(0, count - 1)(random));
    break;
  }
  default: return;
  }
  // The index holds positions, which have moved. The counts do not depend on order and stay valid.
  FSortArrayValid = false;
}

void TBmpFileList::UpdateCounts()
{
  if (FCountValid)
    return;
  std::fill(std::begin(FCounts), std::end(FCounts), 0);
  for (const TBmpFileEntry* entry : FItems)
    if (entry->FileType >= 0 && entry->FileType < kBmpFileTypeCount)
      ++FCounts[entry->FileType];
  FCountValid = true;
}

int TBmpFileList::ImageCount()
{
  UpdateCounts();
  return FCounts[tfbImage];
}

int TBmpFileList::SoundCount()
{
  UpdateCounts();
  return FCounts[tfbSoundMP3] + FCounts[tfbSoundWAV] + FCounts[tfbSoundMID];
}
