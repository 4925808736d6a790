#pragma once
// TBmpFileList: the files of one or more folders as the file list view, the
// thumbnail grid, the slide show and the batch tools show them; one
// TBmpFileEntry per file, sortable by six keys or shuffled, with a lazily
// rebuilt name index for lookups in logarithmic time and lazy counts.
#include "core/date_time.h"
#include "core/text/gen_utils.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <vector>

class TJPGEntry;
class TJPGEntryList;

enum TBmpFileType { tfbImage, tfbSoundMP3, tfbSoundWAV, tfbSoundMID, tfbUnknown };
inline constexpr int kBmpFileTypeCount = 5;

// A set of file kinds.
class TBmpFileTypes {
public:
  constexpr TBmpFileTypes() = default;
  constexpr TBmpFileTypes(std::initializer_list<TBmpFileType> types)
  {
    for (const TBmpFileType t : types)
      FBits = std::uint8_t(FBits | (1u << t));
  }
  [[nodiscard]] constexpr bool Contains(TBmpFileType t) const { return (FBits >> t) & 1u; }

private:
  std::uint8_t FBits = 0;
};

struct TBmpFileEntry {
  QString FileName;              // full path
  TDateTime FileDateUTC = 0;     // last write, UTC; 0 when it could not be converted
  TDateTime FileDateLocal = 0;   // the same in local time; 0 when it could not be converted
  std::int64_t FileSize = 0;
  TJPGEntry* JPGEntry = nullptr;  // the thumbnail in the buffer; not owned
  QRect ImageRect;
  bool Selected = false;
  bool Rebuild = false;  // the thumbnail must be built again
  TBmpFileType FileType = tfbUnknown;
  std::uint32_t ID = 0;  // the thumbnail entry the record was made from, else 0
};
using PBmpFileEntry = TBmpFileEntry*;

enum TSortBy { sbNoSort, sbInternal, sbName, sbTime, sbLocation, sbSize, sbType, sbScramble };

enum TThumbFileFilter { ffImagesAndSounds, ffImages, ffImagesJPG, ffSounds, ffAll };

// Last-write time (as stat gives it) to a UTC date; 0 when it cannot be.
TDateTime FileTimeToUtcDate(const struct timespec& time);
// The same time in local time through the C library's zone rules; 0 when
// the conversion fails.
TDateTime FileTimeToLocalDate(const struct timespec& time);
// A UTC date to local time the same way; 0 when it cannot be converted.
TDateTime UtcDateToLocalDate(TDateTime utc);

class TBmpFileList {
public:
  TBmpFileList() = default;
  virtual ~TBmpFileList() = default;
  TBmpFileList(const TBmpFileList&) = delete;
  TBmpFileList& operator=(const TBmpFileList&) = delete;

  [[nodiscard]] int Count() const { return FItems.Count(); }
  // Out-of-range indexes raise std::out_of_range.
  [[nodiscard]] PBmpFileEntry Items(int index) const { return FItems.Items(index); }
  PBmpFileEntry operator[](int index) const { return FItems.Items(index); }
  void Delete(int index);
  virtual void Clear();

  void ClearSelected();
  void SelectIndexEntry(int Index, bool Exclusive);
  [[nodiscard]] int FirstSelected() const { return FFirstSelected; }
  [[nodiscard]] int LastSelected() const { return FLastSelected; }
  void GetFileNames(QStringList& AStringList) const;
  void GetTypedFileNames(TBmpFileTypes FileTypes, QStringList& AStringList) const;
  [[nodiscard]] int SelCount() const;

  // Names equal ignoring case, sizes equal, UTC dates exactly equal.
  static bool EntriesEqual(const TBmpFileEntry& Entry1, const TBmpFileEntry& Entry2);
  // Size equal to the thumbnail's and UTC dates less than 30 seconds apart.
  static bool EntriesEqualJPG(const TBmpFileEntry& BMPEntry, const TJPGEntry& JPGEntry);

  // Copies of every record of Source, without thumbnail links.
  void Assign(const TBmpFileList& Source);
  // Copies of the records of Source that have no thumbnail or must be rebuilt.
  void AssignMissingImages(const TBmpFileList& Source);
  void DeleteUnselectedEntries();
  void AddFile(const QString& AFileName, const struct timespec& AFileTime, std::int64_t AFileSize,
               TBmpFileType AFileType);
  void AddByJPGEntry(const TJPGEntry& AJPGEntry);
  void AddFromList(const TJPGEntryList& AList);

  // The entry of exactly this path when there is one, else one equal to it
  // ignoring the case of A to Z; -1 when none.
  int FastFindIndexByFileName(const QString& AFileName);
  PBmpFileEntry FastFindEntryByFileName(const QString& AFileName);
  // The file's thumbnail is to be built again.
  void ThumbModified(const QString& AFileName);

  void SortList(TSortBy SortBy, bool SortForward);

  [[nodiscard]] int ImageCount();
  [[nodiscard]] int SoundCount();
  [[nodiscard]] bool SortArrayValid() const { return FSortArrayValid; }
  void SetSortArrayValid(bool value) { FSortArrayValid = value; }

  // Appends a copy of a record, with or without its thumbnail link.
  void AddCopy(const TBmpFileEntry& entry, bool keepLink);

protected:
  // Frees every record, nothing else.
  void ClearEntries();
  void Changed();

private:
  void UpdateCounts();
  void ValidateSortArray();

  TXObjectList<TBmpFileEntry> FItems;
  int FFirstSelected = -1;
  int FLastSelected = -1;
  bool FCountValid = false;
  int FCounts[kBmpFileTypeCount] = {};
  std::vector<int> FSortArray;
  bool FSortArrayValid = false;
};
