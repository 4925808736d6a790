#pragma once
// The ".lox" line index beside a text file: 14-byte little-endian records
// (byte position, colour, stored length) back to back, record n for line
// n + 1, without header or gaps.
#include <QString>

#include <cstdint>
#include <memory>

class QFile;
class QIODevice;

struct TTextLineEntry {
  std::int64_t FilePos = 0;  // first byte of the line, its prefix included
  std::int32_t Color = 0;    // blue-green-red, 0 = default
  std::uint16_t Len = 0;     // bytes as stored, prefix and terminator included
};

constexpr int kTextLineEntrySize = 14;
// A stored line can be at most this long, because Len has 16 bits.
constexpr int kMaxStoredLineLength = 65535;

void EncodeTextLineEntry(const TTextLineEntry& entry, char* out);
TTextLineEntry DecodeTextLineEntry(const char* in);

// The path with the extension of its file name replaced by `extension`
// (".lox"), or `extension` added when the name has none.
QString ChangeFileExt(const QString& fileName, const QString& extension);
// The index beside a text file: its path with the extension ".lox".
QString IndexFileNameFor(const QString& textFileName);

// The absolute, cleaned form of a path; its case and its links as written.
QString ExpandFileName(const QString& fileName);

enum class TStreamMode { smNone, smRead, smWrite };

class TStreamIdx {
public:
  static constexpr int kCacheSize = 65536;

  explicit TStreamIdx(const QString& AFileName);
  ~TStreamIdx();
  TStreamIdx(const TStreamIdx&) = delete;
  TStreamIdx& operator=(const TStreamIdx&) = delete;

  // Creates the folders and creates or empties the file, for writing at its
  // end. With `exclusive` the file must not exist yet: it is made with
  // O_EXCL|O_NOFOLLOW and mode 0600.
  bool OpenCreate(bool exclusive = false);
  // Opens or creates the file keeping its records, for writing at its end.
  // A torn record at the end (a write cut short) is cut off, so that new
  // records stay aligned.
  bool OpenAppend();
  // A new, uniquely named index in the run's private temporary folder. It
  // is removed when this object closes it for good (Close or destruction);
  // reopening it by name (OpenRead, OpenAppend) keeps it.
  bool OpenWriteTempFile();
  // Opens the file read-only (others may go on writing it).
  bool OpenRead();

  bool Read(TTextLineEntry& ATextLineEntry);
  bool Write(const TTextLineEntry& ATextLineEntry);
  // Write mode, before a cache wrapper: keeps only the first `Value` records
  // and goes on writing behind them.
  bool TruncateSets(int Value);
  // Read mode only: positions on record `Value`.
  bool SetSetIndex(int Value);
  // Records in the file; -1 when nothing is open.
  int SetsOnFile() const;
  // Passes on what a write cache holds; a plain file is also synced to disk.
  bool Flush();
  // Puts a 64 KiB read or write cache (by the mode) over the open file.
  void CreateCacheWrapper();
  // Closes for good: a temporary index is removed.
  void Close();

  int SetIndex() const { return FSetIndex; }
  const QString& FileName() const { return FFileName; }
  TStreamMode StreamMode() const { return FStreamMode; }
  bool TempFile() const { return FTempFile; }
  bool IsOpen() const { return FStream != nullptr; }
  int SetSize() const { return FSetSize; }
  // errno of the last failed open (EEXIST when an exclusive create found a file).
  int LastError() const { return FLastError; }

private:
  // Closes the handle only; the file stays.
  void CloseStream();
  void RemoveTempFile();
  void Adopt(std::unique_ptr<QFile> file, TStreamMode mode, int setIndex);
  std::unique_ptr<QFile> OpenByName(bool forWriting);

  std::unique_ptr<QIODevice> FStream;
  QFile* FFile = nullptr;  // the file below a cache wrapper, or FStream itself
  bool FCached = false;
  TStreamMode FStreamMode = TStreamMode::smNone;
  int FSetIndex = -1;
  QString FFileName;
  int FSetSize = kTextLineEntrySize;
  bool FTempFile = false;
  int FLastError = 0;
};
