/*
 * Keeps lists of record pointers, either borrowed or owned, and sorts, searches and filters them.
 * The virtual AddEntry and InsertEntry make the difference: the base stores the pointer it is
 * given, the owning list stores a copy, so AddFromList, Search and Query serve both kinds.
 * AppendPointer and InsertPointer add the duration to the total and set FSortRequired, which makes
 * FastFindIndex sort again before its binary search. A reference list is not told when the owner
 * frees a record, so it has to be cleared or refilled before its pointers are used again.
 */
#include "music/mp3_tag_list.h"

#include "music/m3u_playlist.h"
#include "music/mp3_texts.h"
#include "music/tags/tag_io.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

QString FileNameOnly(const QString& path)
{
  // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
  return path.mid(path.lastIndexOf(u'/') + 1);
}

QString FolderOf(const QString& path)
{
  // The trailing slash stays: "/m/a.mp3" gives "/m/", and a name without a slash gives an empty
  // folder.
  return path.left(path.lastIndexOf(u'/') + 1);
}

QString TitleKey(const TMP3Tag& t)
{
  return t.Title.isEmpty() ? FileNameOnly(t.FileName) : t.Title;
}

// Ordinal, case-sensitive: file names that differ in case are two files.
int Compare(const QString& a, const QString& b)
{
  return QString::compare(a, b, Qt::CaseSensitive);
}

template <class T>
int CompareNumbers(T a, T b)
{
  // Compared rather than subtracted, because the difference of two 32-bit values can overflow.
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareBy(TMP3SortBy sortBy, const TMP3Tag& a, const TMP3Tag& b)
{
  int c = 0;
  switch (sortBy) {
  case sbInternal:
  case sbFolder:
  case sbFileName:
    return Compare(a.FileName, b.FileName);
  case sbTitle:
    // A tie falls through to the next key: title, artist, album, then track number. Sorting by
    // artist enters this chain at the artist, sorting by album at the album.
    if ((c = Compare(TitleKey(a), TitleKey(b))) != 0)
      return c;
    [[fallthrough]];
  case sbArtist:
    if ((c = Compare(a.Artist, b.Artist)) != 0)
      return c;
    [[fallthrough]];
  case sbAlbum:
    if ((c = Compare(a.Album, b.Album)) != 0)
      return c;
    return CompareNumbers(a.Track, b.Track);
  case sbDuration:
    return CompareNumbers(a.Duration, b.Duration);
  case sbGenre:
    return Compare(a.Genre, b.Genre);
  case sbYear:
    return Compare(a.Year, b.Year);
  case sbTrack:
    return CompareNumbers(a.Track, b.Track);
  case sbBitRate:
    return CompareNumbers(a.BitRate, b.BitRate);
  case sbSampleRate:
    return CompareNumbers(a.SampleRate, b.SampleRate);
  }
  return 0;
}

void SortItems(QList<PMP3Tag>& items, TMP3SortBy sortBy)
{
  // This key leaves the order as it stands; sorting by file name is what sbInternal does.
  if (sortBy == sbFileName)
    return;
  // The sort is stable, so records that compare equal, such as all those of one genre, keep the
  // order they had before.
  std::stable_sort(items.begin(), items.end(), [sortBy](PMP3Tag a, PMP3Tag b) {
    return CompareBy(sortBy, *a, *b) < 0;
  });
}

// Lower case for the letters A to Z only.
QString LowerAZ(QString text)
{
  for (QChar& c : text) {
    if (c >= u'A' && c <= u'Z')
      c = QChar(c.unicode() + 32);
  }
  return text;
}

// Each value is compared only with the last one kept, so equal values must be neighbours to be
// listed once: a, a, b gives a, b, but a, b, a gives all three.
template <class Value>
void DistinctValues(const QList<PMP3Tag>& sorted, QStringList& out, Value value, bool skipEmpty)
{
  out.clear();
  for (PMP3Tag t : sorted) {
    const QString v = value(*t);
    if (skipEmpty && v.isEmpty())
      continue;
    if (out.isEmpty() || out.last() != v)
      out.append(v);
  }
}

}  // namespace

// ---- TMP3TagRefList ----

PMP3Tag TMP3TagRefList::GetEntry(int index) const
{
  return index >= 0 && index < FItems.size() ? FItems[index] : nullptr;
}

PMP3Tag TMP3TagRefList::LastTag() const
{
  return FItems.isEmpty() ? nullptr : FItems.last();
}

void TMP3TagRefList::Clear()
{
  // Only the pointers are dropped here; the records belong to another list.
  FItems.clear();
  PlayLists.clear();
  FTotalDuration = 0;
  FSortRequired = false;
}

void TMP3TagRefList::FastAssign(const TMP3TagRefList& source)
{
  if (&source == this)
    return;
  FItems = source.FItems;
  FTotalDuration = source.FTotalDuration;
  PlayLists = source.PlayLists;
  FSortRequired = true;
}

void TMP3TagRefList::Sortby(TMP3SortBy sortBy)
{
  SortItems(FItems, sortBy);
  // File name order is the only one the binary search in FastFindIndex can use, so a sort by any
  // other key leaves the flag set.
  FSortRequired = sortBy != sbInternal;
}

void TMP3TagRefList::Reverse()
{
  // Equal records change places too, so a second call restores the exact order.
  std::reverse(FItems.begin(), FItems.end());
  FSortRequired = true;
}

void TMP3TagRefList::AppendPointer(PMP3Tag tag)
{
  FItems.append(tag);
  FTotalDuration += tag->Duration;
  // Any record that joins may break the file name order that the binary
  // search relies on.
  FSortRequired = true;
}

void TMP3TagRefList::InsertPointer(int index, PMP3Tag tag)
{
  // The index must lie from 0 to Count, which InsertFromListAt and InsertTag check before they
  // come here.
  FItems.insert(index, tag);
  FTotalDuration += tag->Duration;
  FSortRequired = true;
}

void TMP3TagRefList::AddEntry(PMP3Tag tag)
{
  AppendPointer(tag);
}

void TMP3TagRefList::InsertEntry(int index, PMP3Tag tag)
{
  InsertPointer(index, tag);
}

void TMP3TagRefList::AddFromList(const TMP3TagRefList& source)
{
  // Looping over a copy of the pointer list lets the source be this very list, which grows during
  // the loop.
  const QList<PMP3Tag> items = source.FItems;
  for (PMP3Tag t : items)
    AddEntry(t);
}

void TMP3TagRefList::InsertFromListAt(int index, const TMP3TagRefList& source)
{
  if (index < 0 || index >= FItems.size())
    return;
  const QList<PMP3Tag> items = source.FItems;
  // The index advances with each record to keep the source's order: x, y inserted at 1 into a, b
  // gives a, x, y, b.
  for (PMP3Tag t : items)
    InsertEntry(index++, t);
}

void TMP3TagRefList::MoveTagsTo(int index, const TMP3TagRefList& source)
{
  if (index < 0 || index >= FItems.size())
    return;
  const QList<PMP3Tag> items = source.FItems;
  for (PMP3Tag t : items) {
    // Records are matched by pointer, so a copy with the same contents is not found and is passed
    // over.
    const qsizetype current = FItems.indexOf(t);
    if (current < 0)
      continue;
    FItems.move(current, index);
    if (current > index)
      ++index;
  }
  FSortRequired = true;
}

int TMP3TagRefList::FastFindIndex(const QString& fileName)
{
  // This may reorder the list, so row indexes taken before the call may then point to other
  // records.
  if (FSortRequired)
    Sortby(sbInternal);
  if (fileName.isEmpty() || FItems.isEmpty())
    return -1;
  // The search has to use the same Compare as the sbInternal sort. Of several records with the
  // same file name it finds the first.
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), fileName,
                                   [](PMP3Tag t, const QString& name) {
                                     return Compare(t->FileName, name) < 0;
                                   });
  if (it == FItems.end() || Compare((*it)->FileName, fileName) != 0)
    return -1;
  return static_cast<int>(it - FItems.begin());
}

QList<PMP3Tag> TMP3TagRefList::SortedCopy(TMP3SortBy sortBy) const
{
  // Sorting a copy leaves the order of the list itself alone while a filter collects its values.
  QList<PMP3Tag> items = FItems;
  SortItems(items, sortBy);
  return items;
}

void TMP3TagRefList::FilterFolders(QStringList& folders) const
{
  DistinctValues(SortedCopy(sbFolder), folders, [](const TMP3Tag& t) { return FolderOf(t.FileName); },
                 true);
}

void TMP3TagRefList::FilterArtists(QStringList& artists) const
{
  // Empty values are kept, so records without an artist get an entry of their own.
  DistinctValues(SortedCopy(sbArtist), artists, [](const TMP3Tag& t) { return t.Artist; }, false);
}

void TMP3TagRefList::FilterAlbums(QStringList& albums) const
{
  DistinctValues(SortedCopy(sbAlbum), albums, [](const TMP3Tag& t) { return t.Album; }, false);
}

void TMP3TagRefList::FilterGenres(QStringList& genres) const
{
  DistinctValues(SortedCopy(sbGenre), genres, [](const TMP3Tag& t) { return t.Genre; }, false);
}

bool TMP3TagRefList::ANDSearch(const QStringList& words, QString text)
{
  for (const QString& word : words) {
    const qsizetype at = text.indexOf(word);
    if (at < 0)
      return false;
    // A found word is cut out so that it cannot count twice: "la la" matches "la la land" but not
    // "land". With no words at all every text matches.
    text.remove(at, word.size());
  }
  return true;
}

template <class Field>
void TMP3TagRefList::Search(const QString& search, TMP3TagRefList& target, Field field) const
{
  // Clearing the target would empty this list before it is read.
  if (&target == this)
    return;
  target.Clear();
  QStringList words;
  SplitText(u' ', LowerAZ(search), words);
  for (PMP3Tag t : FItems) {
    if (ANDSearch(words, LowerAZ(music_io::TrimControls(field(*t)))))
      target.AddEntry(t);
  }
  target.Sortby(sbTitle);
}

void TMP3TagRefList::SearchTitles(const QString& search, TMP3TagRefList& target) const
{
  Search(search, target, [](const TMP3Tag& t) { return TitleKey(t); });
}

void TMP3TagRefList::SearchArtists(const QString& search, TMP3TagRefList& target) const
{
  Search(search, target, [](const TMP3Tag& t) { return t.Artist; });
}

void TMP3TagRefList::SearchAlbums(const QString& search, TMP3TagRefList& target) const
{
  Search(search, target, [](const TMP3Tag& t) { return t.Album; });
}

template <class Match>
void TMP3TagRefList::Query(TMP3TagRefList& target, Match match) const
{
  if (&target == this)
    return;
  target.Clear();
  for (PMP3Tag t : FItems) {
    if (match(*t))
      target.AddEntry(t);
  }
}

void TMP3TagRefList::QueryFolder(const QString& folder, TMP3TagRefList& target) const
{
  // The whole folder must match, trailing slash included, so records in subfolders are left out.
  Query(target, [&](const TMP3Tag& t) { return FolderOf(t.FileName) == folder; });
}

void TMP3TagRefList::QueryArtist(const QString& artist, TMP3TagRefList& target) const
{
  Query(target, [&](const TMP3Tag& t) { return t.Artist.compare(artist, Qt::CaseInsensitive) == 0; });
}

void TMP3TagRefList::QueryAlbum(const QString& album, TMP3TagRefList& target) const
{
  Query(target, [&](const TMP3Tag& t) { return t.Album.compare(album, Qt::CaseInsensitive) == 0; });
}

void TMP3TagRefList::QueryGenre(const QString& genre, TMP3TagRefList& target) const
{
  Query(target, [&](const TMP3Tag& t) { return t.Genre.compare(genre, Qt::CaseInsensitive) == 0; });
}

void TMP3TagRefList::QueryPlayList(const QString& m3uFile, TMP3TagRefList& target)
{
  if (&target == this)
    return;
  // Cleared before the file is loaded, so the target is left empty when loading throws.
  target.Clear();
  QStringList files;
  LoadM3UPlayList(m3uFile, files);
  for (const QString& file : files) {
    // Files that have no record in this list are skipped, and a file named twice is added twice.
    // The lookup may sort this list, which is why this query is not const.
    const int index = FastFindIndex(file);
    if (index >= 0)
      target.AddEntry(FItems[index]);
  }
}

// ---- TMP3TagList ----

TMP3TagList::~TMP3TagList()
{
  FreeAll();
}

void TMP3TagList::FreeAll()
{
  // Each unique_ptr deletes its record at the end of its pass; the list holds dead pointers until
  // it is cleared below.
  for (PMP3Tag t : std::as_const(FItems))
    std::unique_ptr<TMP3Tag> owned(t);
  FItems.clear();
}

void TMP3TagList::Clear()
{
  // The records must be freed first, since the base class only drops the pointers and they could
  // not be reached afterwards.
  FreeAll();
  TMP3TagRefList::Clear();
}

void TMP3TagList::FastAssign(const TMP3TagRefList& source)
{
  if (&source == this)
    return;
  // This frees the list's own records before the source is read, so the source must not refer to
  // them.
  Clear();
  // Each record is copied through AddEntry, which also builds up the total again from zero.
  AddFromList(source);
  PlayLists = source.PlayLists;
  FSortRequired = true;
}

PMP3Tag TMP3TagList::Copy(const TMP3Tag& tag)
{
  return std::make_unique<TMP3Tag>(tag).release();  // freed by FreeAll or DeleteTags
}

void TMP3TagList::AddEntry(PMP3Tag tag)
{
  AppendPointer(Copy(*tag));
}

void TMP3TagList::InsertEntry(int index, PMP3Tag tag)
{
  InsertPointer(index, Copy(*tag));
}

PMP3Tag TMP3TagList::AddTag(const TMP3Tag& tag)
{
  AppendPointer(Copy(tag));
  return FItems.last();
}

bool TMP3TagList::AddTag(const QString& fileName)
{
  TMP3Tag tag;
  if (!ReadMP3Tag(fileName, tag))
    return false;
  AddTag(tag);
  return true;
}

void TMP3TagList::AddTags(const QStringList& fileNames)
{
  // The result is ignored, so a file that cannot be added does not stop the ones after it.
  for (const QString& name : fileNames)
    AddTag(name);
}

void TMP3TagList::AddM3U(const QString& m3uFile)
{
  QStringList files;
  // When this throws, nothing has been added yet.
  LoadM3UPlayList(m3uFile, files);
  AddTags(files);
}

PMP3Tag TMP3TagList::InsertTag(int index, const TMP3Tag& tag)
{
  if (index < 0 || index > FItems.size())
    return nullptr;
  InsertPointer(index, Copy(tag));
  return FItems[index];
}

void TMP3TagList::DeleteTags(const TMP3TagRefList& source)
{
  // The pointers are collected before anything is freed, so the source may even be this list. A
  // separate source still holds the freed pointers afterwards and must not follow them.
  QSet<PMP3Tag> doomed;
  for (PMP3Tag t : source.Items())
    doomed.insert(t);
  QList<PMP3Tag> kept;
  kept.reserve(FItems.size());
  for (PMP3Tag t : std::as_const(FItems)) {
    if (!doomed.contains(t)) {
      kept.append(t);
      continue;
    }
    // The duration has to be read before the record is freed on the next line.
    FTotalDuration -= t->Duration;
    std::unique_ptr<TMP3Tag> owned(t);
  }
  // The kept records stay in their order, so a file name order that held before still holds.
  FItems = kept;
}

void TMP3TagList::UpdateTag(PMP3Tag target, const TMP3Tag& values)
{
  if (target == &values)
    return;
  // Done before the assignment, while the target still has its old duration: a change from 200000
  // to 180000 ms lowers the total by 20000.
  FTotalDuration += static_cast<qint64>(values.Duration) - target->Duration;
  *target = values;
}

void TMP3TagList::AddPlayList(const QString& m3uFile)
{
  PlayLists.append(m3uFile);
}

void TMP3TagList::SortPlayLists()
{
  std::stable_sort(PlayLists.begin(), PlayLists.end(), [](const QString& a, const QString& b) {
    // The folder counts only between equal names: "/b/Ant.m3u" comes before "/a/bee.m3u".
    const int c = QString::compare(FileNameOnly(a), FileNameOnly(b), Qt::CaseInsensitive);
    if (c != 0)
      return c < 0;
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
}
