#pragma once
// The thumbnail cache file "picrovai.dat" that each folder keeps, and the same
// format as the working buffer of all open folders: a 256-byte header, the
// JPEG thumbnails one after another from offset 256 (each behind its u32
// length), and a zlib directory (level 9) of 2048-byte records at the end.
// TJPGEntry is one thumbnail with the identity of its image file,
// TJPGEntryList the directory, TJPGStreamer the file with its seek lock.
#include "core/bitmap.h"
#include "core/date_time.h"
#include "core/text/gen_utils.h"

#include <QByteArray>
#include <QIODevice>
#include <QRecursiveMutex>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TJPEGImage;

inline constexpr char kThumbCacheFileName[] = "picrovai.dat";
inline constexpr char kThumbCacheMagic[] = "Orvane Picrova Index File\x1B";
inline constexpr std::uint16_t kThumbCacheVersion = 258;
inline constexpr std::uint32_t kThumbCacheHeaderSize = 256;
inline constexpr int kThumbCacheRecordSize = 2048;
inline constexpr int kThumbCacheNameBytes = 1023;
// The largest side a stored thumbnail may have: well above the largest
// thumbnail box, far below a photo.
inline constexpr int kMaxThumbnailSide = 1024;
// Offsets in the format are 32-bit.
inline constexpr std::uint64_t kThumbCacheMaxOffset = 0xFFFFFFFFu;

// The letters A to Z lowered; every other character stays.
QString LowerCaseAZ(QStringView text);
// Ordinal comparison of UTF-16 code units with A to Z folded to a to z:
// negative, 0 or positive.
int CompareTextAZ(QStringView a, QStringView b);
// Plain ordinal comparison: negative, 0 or positive.
int CompareOrdinal(QStringView a, QStringView b);
// Where the file name part of a path begins (after its last "/").
qsizetype FileNameStart(QStringView path);
// Whether a name read from a cache file can stand for a file of its folder:
// not empty, not "." or "..", no "/", "\" or NUL.
bool IsSafeStoredName(const QString& name);
// Decodes thumbnail data at best quality, as an entry's GetBitmap does;
// false for no data. A damaged thumbnail raises the JPEG codec's error.
bool DecodeThumbnailData(const QByteArray& AData, TBitmap& ABitmap);

// What this run has done with cache files so far: the directories read and
// the thumbnails decoded (from any file, on any thread). A benchmark that
// times opens sees from them that every open read and decoded afresh.
struct TThumbCacheCounts {
  std::uint64_t DirectoriesRead = 0;
  std::uint64_t ThumbnailsDecoded = 0;
};
[[nodiscard]] TThumbCacheCounts ThumbCacheCounts();

class TJPGEntry {
public:
  // A thumbnail made now: modified, no data, thumbnail size and position 0.
  TJPGEntry(const QString& AFileName, TDateTime AFileDateUTC, std::int64_t AFileSize,
            std::uint32_t AOrgWidth, std::uint32_t AOrgHeight, bool ARedCross);
  ~TJPGEntry();
  TJPGEntry(const TJPGEntry&) = delete;
  TJPGEntry& operator=(const TJPGEntry&) = delete;

  // A copy of AEntry (everything but its ID) whose data is written into
  // AStream at its position: the u32 length, then the bytes; the copy's data
  // is a window onto AStream right behind the length. An entry without data
  // gives a copy without data and writes nothing. None when the write fails.
  // AStream must be guarded by its owner's lock while this runs.
  static std::unique_ptr<TJPGEntry> CreateAsCopyToOffsetStream(const TJPGEntry& AEntry,
                                                                QIODevice& AStream);

  [[nodiscard]] int ID() const { return FID; }
  void SetID(int value) { FID = value; }
  [[nodiscard]] const QString& FileName() const { return FFileName; }
  // Also sets the lower-cased folder and name parts.
  void SetFileName(const QString& value);
  // SetFileName(AFolder + FileName()) for a name read from a cache file,
  // with AIntFolder, the folder lower-cased as SetFileName does it, shared
  // by every entry of that folder instead of made again for each one.
  void PutInFolder(const QString& AFolder, const QString& AIntFolder);
  [[nodiscard]] TDateTime FileDateUTC() const { return FFileDateUTC; }
  [[nodiscard]] std::int64_t FileSize() const { return FFileSize; }
  [[nodiscard]] const QString& IntName() const { return FIntName; }
  [[nodiscard]] const QString& IntPath() const { return FIntPath; }
  // The folder part with its real case (up to and with the last "/").
  [[nodiscard]] QStringView ExactPath() const
  {
    return QStringView(FFileName).left(FIntPath.size());
  }
  [[nodiscard]] QStringView ExactName() const
  {
    return QStringView(FFileName).mid(FIntPath.size());
  }
  [[nodiscard]] std::uint32_t OrgWidth() const { return FOrgWidth; }
  [[nodiscard]] std::uint32_t OrgHeight() const { return FOrgHeight; }
  [[nodiscard]] std::uint32_t Width() const { return FWidth; }
  [[nodiscard]] std::uint32_t Height() const { return FHeight; }
  [[nodiscard]] std::uint32_t DataPos() const { return FDataPos; }
  [[nodiscard]] std::uint32_t StreamSize() const { return FStreamSize; }
  [[nodiscard]] bool HasData() const { return FStreamSize > 0; }
  [[nodiscard]] bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  [[nodiscard]] bool RedCross() const { return FRedCross; }
  void SetRedCross(bool value) { FRedCross = value; }
  [[nodiscard]] bool Referenced() const { return FReferenced; }
  void SetReferenced(bool value) { FReferenced = value; }
  [[nodiscard]] TBitmap* Bitmap() const { return FBitmap.get(); }
  [[nodiscard]] int ImageCount() const { return FImgCount; }
  void SetImageCount(int value) { FImgCount = value; }

  // Makes the thumbnail from pixels: a progressive JPEG of quality 85; the
  // thumbnail size becomes the bitmap's. True when data resulted.
  bool SetBitmap(const QImage& ABitmap);
  bool SetBitmap(const TBitmap& ABitmap) { return SetBitmap(ABitmap.Image()); }
  // Loads the held data into a JPEG picture; false without data or when the
  // data is not a JPEG.
  bool GetJPGImage(TJPEGImage& AJPG) const;
  // Decodes the held data at best quality; false without data and for a
  // thumbnail of more than kMaxThumbnailSide on a side. A damaged thumbnail
  // raises the JPEG codec's error. For data that lives in a shared
  // file, go through the streamer, which holds its lock while reading.
  bool GetBitmap(TBitmap& ABitmap) const;
  // The held JPEG bytes (empty without data).
  [[nodiscard]] QByteArray JPGData() const;

  // Writes the u32 length and the data at AStream's position; DataPos takes
  // StartPos. False without data, and on a write error (DataPos then 0).
  bool SaveToStream(std::uint32_t StartPos, QIODevice& AStream);
  // Reads a u32 length and that many bytes. A length of 0, or one beyond
  // AMaxLength (beyond what the stream holds when AMaxLength < 0), is
  // refused before anything is allocated. On failure the entry holds no data.
  bool LoadFromStream(QIODevice& AStream, std::int64_t AMaxLength = -1);
  void ClearStream();
  void InternalClearBitmap();
  // Keeps a decoded copy of the data (Bitmap); the owner's lock guards it as
  // it guards the data.
  void SetDecodedBitmap(std::unique_ptr<TBitmap> ABitmap) { FBitmap = std::move(ABitmap); }
  // Whether a thumbnail for the box should be built again: a placeholder, a
  // thumbnail larger than the box, or one that fills neither its source's
  // size nor the box along its longer side.
  [[nodiscard]] bool RebuildRecommended(int AThumbWidth, int AThumbHeight) const;

private:
  friend class TJPGStreamer;
  void SetMemoryData(QByteArray bytes);

  int FID = 0;
  QString FFileName;
  TDateTime FFileDateUTC = 0;
  std::int64_t FFileSize = 0;
  QString FIntName;
  QString FIntPath;
  std::uint32_t FOrgWidth = 0;
  std::uint32_t FOrgHeight = 0;
  std::uint32_t FWidth = 0;
  std::uint32_t FHeight = 0;
  std::uint32_t FDataPos = 0;
  std::unique_ptr<QIODevice> FJPGStream;
  std::uint32_t FStreamSize = 0;
  bool FModified = true;
  bool FRedCross = false;
  bool FReferenced = false;
  std::unique_ptr<TBitmap> FBitmap;
  int FImgCount = 0;
};

enum class TJpegListSort { jsNone, jsName, jsID, jsPos };

// The directory: an owning list of entries, with the order it is known to
// be in. The name order is the order of the lookups: the lower-cased folder,
// the folder as written, the lower-cased name, the name as written (each
// ordinal), so one folder's entries stand together and an exact match can
// be told from a match ignoring case.
class TJPGEntryList {
public:
  TJPGEntryList() = default;

  [[nodiscard]] int Count() const { return FItems.Count(); }
  [[nodiscard]] TJPGEntry* Items(int index) const { return FItems.Items(index); }
  TJPGEntry* operator[](int index) const { return FItems.Items(index); }
  [[nodiscard]] int IndexOf(const TJPGEntry* entry) const { return FItems.IndexOf(entry); }

  // Appends; without IDValid, or for ID 0, the entry gets the next ID; else
  // the next ID follows the highest seen. Returns the index.
  int Add(std::unique_ptr<TJPGEntry> AEntry, bool IDValid);
  void Delete(int index);
  std::unique_ptr<TJPGEntry> Extract(int index);
  // Takes every entry out; the list is empty afterwards.
  std::vector<std::unique_ptr<TJPGEntry>> TakeAll();
  void Clear();

  void ValidateSortFullName();
  void ValidateSortID();
  void InvalidateSort() { FSort = TJpegListSort::jsNone; }
  [[nodiscard]] TJpegListSort Sort() const { return FSort; }
  [[nodiscard]] int LastID() const { return FLastID; }
  [[nodiscard]] bool Changed() const { return FChanged; }
  void SetChanged(bool value) { FChanged = value; }

  // In name order: the index of the entry of exactly this path, else of one
  // equal to it ignoring the case of A to Z; -1 when none.
  [[nodiscard]] int FindByName(const QString& AFileName) const;
  // The name-order comparison of two entries.
  static int CompareNames(const TJPGEntry& a, const TJPGEntry& b);

private:
  TXObjectList<TJPGEntry> FItems;
  int FLastID = 0;
  TJpegListSort FSort = TJpegListSort::jsNone;
  bool FChanged = true;
};

// FindByName for many names in a row (a fill looks up every file of its
// folders): the same answers from a table made in one pass over a list in
// name order. It points at the list's entries, not into the list, so it
// serves while those entries live with their names, also once they have
// moved into another list in the same order.
class TJPGNameIndex {
public:
  explicit TJPGNameIndex(const TJPGEntryList& AList);
  // None for an empty name and "<none>", as the streamer's lookup.
  [[nodiscard]] TJPGEntry* Find(const QString& AFileName) const;
  // The entries it was made of.
  [[nodiscard]] int Count() const { return int(FEntries.size()); }

private:
  struct TKey {
    QStringView Path;  // lower-cased
    QStringView Name;  // lower-cased
    bool operator==(const TKey& other) const { return Path == other.Path && Name == other.Name; }
  };
  struct THash {
    std::size_t operator()(const TKey& key) const;
  };
  struct TChain {
    int First;
    int Last;
  };
  std::vector<TJPGEntry*> FEntries;
  // The entries equal ignoring case, in name order: the first is the answer
  // unless one is the very same path.
  std::unordered_map<TKey, TChain, THash> FChains;
  std::vector<int> FNext;
};

enum class TJPGFileMode {
  jfmCreate,    // a new empty file in place of any old one, for reading and writing
  jfmOpenRead,  // an existing regular file, read only
};

class TJPGStreamer {
public:
  // Over a caller's stream, which stays the caller's.
  explicit TJPGStreamer(QIODevice* AStream);
  // Opens the file and owns it; a symbolic link of that name is never
  // followed. Raises EStreamError when the file cannot be opened.
  static std::unique_ptr<TJPGStreamer> CreateAsFileStream(const QString& FileName,
                                                          TJPGFileMode Mode);
  ~TJPGStreamer();
  TJPGStreamer(const TJPGStreamer&) = delete;
  TJPGStreamer& operator=(const TJPGStreamer&) = delete;

  // Reads the header and the directory; with FullLoad also the data of every
  // entry that holds none. True when they (and with FullLoad all data) read.
  // With AFolder (its trailing "/" included) the entries are named by their
  // full paths in it, as PutInFolder names them.
  bool Load(bool FullLoad, const QString& AFolder = QString());
  // The header alone: magic, 258 and 256; takes the directory offset and the
  // record count.
  bool ReadHeader();
  // The directory the header names: refused, before anything is inflated,
  // when it lies outside the file or when its record count could not fit in
  // the compressed bytes at deflate's highest ratio; no more than the count's
  // records are inflated. AFolder as for Load.
  bool ReadDirectory(const QString& AFolder = QString());
  // Reads an entry's data from this file; refused for a position outside the
  // data area and for a length that runs past it.
  bool LoadEntryData(TJPGEntry& AEntry);

  void LockSeek() { FLockSeek.lock(); }
  void UnlockSeek() { FLockSeek.unlock(); }
  QRecursiveMutex& SeekLock() { return FLockSeek; }

  // Appends the entry with a new ID and writes its data at the end of the
  // data area. Refused (false, nothing kept or written) for an entry without
  // data, when the data would end past the 32-bit offsets, or on a write
  // error.
  bool Add(std::unique_ptr<TJPGEntry> AEntry);
  // Appends a copy (new ID) whose data is written into this file; none for
  // the same reasons Add refuses.
  TJPGEntry* AddCopyOf(const TJPGEntry& AEntry);
  // Appends (new ID) an entry whose data is still in another cache file: it
  // holds none here and its position is cleared, so nothing is ever read for
  // it from this file before StoreEntriesData; a decoded copy of that data
  // it holds stays. Returns the entry.
  TJPGEntry* AddPending(std::unique_ptr<TJPGEntry> AEntry);
  // Writes the data of entries of this directory that hold none (AData[i]
  // for AEntries[i]) one after another at the end of the data area, in one
  // write; each entry's data becomes a window onto its part. Returns how
  // many of the first entries got theirs: none on a write error, the ones
  // before an empty data or before the 32-bit offsets run out.
  std::size_t StoreEntriesData(const std::vector<TJPGEntry*>& AEntries,
                               const std::vector<QByteArray>& AData);
  // The data entry at a position of this file (its u32 length, then the
  // bytes), within the bounds LoadEntryData keeps; false when it is not there.
  bool ReadDataAt(std::uint32_t APos, QByteArray& AData);
  // Decodes an entry, reading its data from the file first when it holds
  // none; false for none, without data, or too large (as the entry's
  // GetBitmap). A damaged thumbnail raises the JPEG codec's error.
  bool GetBitmap(TJPGEntry* AEntry, TBitmap& ABitmap);
  // Writes the directory and the header unless they are known to match.
  bool UpdateFile();
  // The entry of a file: the exact path when it is there, else one equal
  // ignoring the case of A to Z; none for an empty name and "<none>".
  TJPGEntry* FastFindEntryByName(const QString& AFileName);
  void DeleteUnreferenced();
  void DeleteEntry(TJPGEntry* AEntry);

  TJPGEntryList& Directory() { return FDirectory; }
  [[nodiscard]] QIODevice* Stream() const { return FStream; }
  [[nodiscard]] int Count() const { return FDirectory.Count(); }
  [[nodiscard]] bool DirValid() const { return FDirValid; }
  [[nodiscard]] std::uint32_t NextFreePos() const { return FNextFreePos; }
  [[nodiscard]] std::uint32_t HdDirCount() const { return FHdDirCount; }

private:
  TJPGStreamer(std::unique_ptr<QIODevice> AStream);
  bool WriteEntryData(TJPGEntry& AEntry);
  bool WriteDirectory();
  bool WriteHeader();
  bool Fits(const TJPGEntry& AEntry) const;
  // The entries of ACount directory records (those whose names are safe),
  // named in AFolder (AIntFolder lower-cased), appended to AEntries. Any
  // thread may make them: it touches nothing but them.
  static void MakeEntries(const char* ARecords, int ACount, const QString& AFolder,
                          const QString& AIntFolder,
                          std::vector<std::unique_ptr<TJPGEntry>>& AEntries);

  std::unique_ptr<QIODevice> FOwnedStream;
  QIODevice* FStream;
  bool FStreamOwner;
  QRecursiveMutex FLockSeek;
  TJPGEntryList FDirectory;
  bool FDirValid = false;
  std::uint32_t FNextFreePos = kThumbCacheHeaderSize;
  std::uint32_t FHdDirCount = 0;
};
