#pragma once
// The music index: TMP3TagRefList refers to records of another list (views:
// one folder, artist, album, genre or play list, search results);
// TMP3TagList owns its records (the index of all files, the play list).
// Both keep the total duration of what they hold and the M3U files found.
#include "music/mp3_tag.h"

#include <QList>
#include <QString>
#include <QStringList>

// The image side has a sort key of the same name: a window that shows both
// sees the two apart wherever it names one.
inline namespace mp3sort {
enum TMP3SortBy {
  sbInternal,
  sbFileName,
  sbTitle,
  sbFolder,
  sbArtist,
  sbAlbum,
  sbDuration,
  sbGenre,
  sbYear,
  sbTrack,
  sbBitRate,
  sbSampleRate,
};
}  // namespace mp3sort

class TMP3TagRefList {
public:
  TMP3TagRefList() = default;
  TMP3TagRefList(const TMP3TagRefList&) = delete;
  TMP3TagRefList& operator=(const TMP3TagRefList&) = delete;
  virtual ~TMP3TagRefList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  const QList<PMP3Tag>& Items() const { return FItems; }
  // nullptr when out of range.
  PMP3Tag GetEntry(int index) const;
  PMP3Tag LastTag() const;
  qint64 TotalDuration() const { return FTotalDuration; }
  bool SortRequired() const { return FSortRequired; }

  // Also clears the play lists, the total and the sort flag.
  virtual void Clear();
  // Takes the source's records, total and play lists.
  virtual void FastAssign(const TMP3TagRefList& source);
  void Sortby(TMP3SortBy sortBy);
  // The records in the opposite order (a descending view of a sort).
  void Reverse();
  virtual void AddFromList(const TMP3TagRefList& source);
  // Adds one record: a reference here, a copy in the owning list.
  void Add(PMP3Tag tag) { AddEntry(tag); }
  // Inserts the source's records from `index` on, for an index from 0 to
  // Count - 1; any other index does nothing.
  virtual void InsertFromListAt(int index, const TMP3TagRefList& source);
  // Moves each record of the source that is in this list to `index`, in the
  // source's order.
  void MoveTagsTo(int index, const TMP3TagRefList& source);
  // Index of the record with that exact file name, -1 when none; sorts the
  // list into file name order first when that order is not known to hold.
  int FastFindIndex(const QString& fileName);

  void FilterFolders(QStringList& folders) const;
  void FilterArtists(QStringList& artists) const;
  void FilterAlbums(QStringList& albums) const;
  void FilterGenres(QStringList& genres) const;

  // Every word occurs in the text, a word given twice twice.
  static bool ANDSearch(const QStringList& words, QString text);
  // The target is another list; it is cleared, filled and sorted by title.
  void SearchTitles(const QString& search, TMP3TagRefList& target) const;
  void SearchArtists(const QString& search, TMP3TagRefList& target) const;
  void SearchAlbums(const QString& search, TMP3TagRefList& target) const;

  // The target is another list; it is cleared and filled in this list's order.
  void QueryFolder(const QString& folder, TMP3TagRefList& target) const;
  void QueryArtist(const QString& artist, TMP3TagRefList& target) const;
  void QueryAlbum(const QString& album, TMP3TagRefList& target) const;
  void QueryGenre(const QString& genre, TMP3TagRefList& target) const;
  // The records of the play list's files, in its order; throws
  // std::runtime_error when the play list cannot be read.
  void QueryPlayList(const QString& m3uFile, TMP3TagRefList& target);

  QStringList PlayLists;

protected:
  // How a record of another list joins this one: by reference here, as a
  // copy in the owning list.
  virtual void AddEntry(PMP3Tag tag);
  virtual void InsertEntry(int index, PMP3Tag tag);
  void AppendPointer(PMP3Tag tag);
  void InsertPointer(int index, PMP3Tag tag);

  QList<PMP3Tag> FItems;
  qint64 FTotalDuration = 0;
  bool FSortRequired = false;

private:
  template <class Field>
  void Search(const QString& search, TMP3TagRefList& target, Field field) const;
  template <class Match>
  void Query(TMP3TagRefList& target, Match match) const;
  QList<PMP3Tag> SortedCopy(TMP3SortBy sortBy) const;
};

class TMP3TagList : public TMP3TagRefList {
public:
  TMP3TagList() = default;
  ~TMP3TagList() override;

  // Appends a copy and returns it.
  PMP3Tag AddTag(const TMP3Tag& tag);
  // Reads the file's tag and appends it when the file exists.
  bool AddTag(const QString& fileName);
  void AddTags(const QStringList& fileNames);
  // Loads the play list and adds its files; throws std::runtime_error when it
  // cannot be read.
  void AddM3U(const QString& m3uFile);
  // Inserts a copy at an index from 0 to Count; nullptr for any other.
  PMP3Tag InsertTag(int index, const TMP3Tag& tag);
  // Removes and frees each record of this list that the source refers to.
  void DeleteTags(const TMP3TagRefList& source);
  // Puts the values into one of this list's records, which stays the same
  // object (views hold it), and keeps the total duration right.
  void UpdateTag(PMP3Tag target, const TMP3Tag& values);
  void AddPlayList(const QString& m3uFile);
  // By file name without folder, ties by the full name, ignoring case.
  void SortPlayLists();

  void Clear() override;
  // Takes copies of the source's records.
  void FastAssign(const TMP3TagRefList& source) override;

protected:
  void AddEntry(PMP3Tag tag) override;
  void InsertEntry(int index, PMP3Tag tag) override;

private:
  static PMP3Tag Copy(const TMP3Tag& tag);
  void FreeAll();
};
