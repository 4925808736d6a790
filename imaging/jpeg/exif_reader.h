#pragma once
// The EXIF reader: the tags of a JPEG file's EXIF block as "Name=value" lines,
// in the order they are met. Keeps no state between calls; any thread may
// call it on its own file.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

enum class TEndian { Little, Big };

// A read outside the file or outside the EXIF block's 64 KB.
class EExifError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Where the reader's bytes come from: a file by its descriptor, a device, or
// bytes in memory.
class TExifSource {
public:
  virtual ~TExifSource() = default;
  // Asked once per reading.
  [[nodiscard]] virtual std::int64_t Size() const = 0;
  // Up to count bytes at pos into out; the count read, 0 when nothing could
  // be read there.
  virtual std::int64_t ReadAt(std::int64_t pos, std::uint8_t* out, std::int64_t count) = 0;
  // All the bytes, when they lie in memory already (nothing is copied
  // then); null otherwise.
  [[nodiscard]] virtual const std::uint8_t* Memory() const { return nullptr; }
};

// A byte reader with a switchable byte order over a source read in a few
// windows: the head of the file, and the block the caller keeps (Keep),
// are read once; any other byte asked for is read with the bytes around it.
// The source stays the caller's.
class TmdFileStream {
public:
  TmdFileStream(TExifSource& source, QString name);
  // Over an open random-access device, which stays the caller's.
  TmdFileStream(QIODevice& device, QString name);
  virtual ~TmdFileStream();
  TmdFileStream(const TmdFileStream&) = delete;
  TmdFileStream& operator=(const TmdFileStream&) = delete;

  // The byte at Position; Position advances. Throws EExifError
  // "Out of bounds" when no byte can be read there.
  std::uint8_t GetByte();
  std::uint8_t GetChar() { return GetByte(); }
  // Two and four bytes in Endian order.
  std::uint16_t GetWord();
  std::uint32_t GetInt();
  // Up to count bytes as characters 0..255; stops early at the end of the
  // file. Returns the count read.
  int Read(QString& buffer, int count);
  // Exactly count bytes from Position on; Position advances. Throws
  // EExifError as GetByte does, before anything is allocated when they
  // cannot all be read.
  std::vector<std::uint8_t> ReadBytes(std::uint64_t count);
  // The same into bytes, whose room is kept for the next.
  void ReadBytes(std::uint64_t count, std::vector<std::uint8_t>& bytes);
  // Sets Position only; the bytes are read by the next read.
  virtual void Seek(std::int64_t pos);
  // Moves Position to the next occurrence of the byte; false at the end.
  bool SeekByte(std::uint8_t byte);
  // The last byte asked for could not be read (as after the end of the
  // file); also at the start of an empty file.
  bool Eof() const { return FEof; }
  // Reads the bytes from start to end (what of them the file holds) in one
  // go, if they are not at hand, and keeps them for the reads that follow.
  void Keep(std::int64_t start, std::int64_t end);

  std::int64_t Position() const { return FPos; }
  TEndian Endian() const { return FEndian; }
  void SetEndian(TEndian endian) { FEndian = endian; }
  const QString& Name() const { return FName; }

protected:
  // Refuses every read and seek beyond `limit` with the error `what` (a
  // literal). The bound is an upper one, so that a run of bytes is checked
  // at its two ends.
  void SetReadLimit(std::int64_t limit, const char* what)
  {
    FLimit = limit;
    FLimitError = what;
  }
  // Called before every byte is read at pos.
  void CheckRead(std::int64_t pos) const
  {
    if (pos > FLimit)
      throw EExifError(FLimitError);
  }
  // Hands up to count bytes one by one to take, as Read does; returns the
  // count handed.
  template<class Take>
  int ReadEach(int count, Take take);

private:
  // The first read of a file takes a page: the start of image and, in a
  // camera's file, the whole of a small EXIF block behind it. A byte asked
  // for elsewhere brings as much along. The page lies in the stream itself;
  // a longer read gets a block on the heap.
  static constexpr std::int64_t kPage = 4096;
  struct TWindow {
    std::int64_t Start = 0;
    std::int64_t Used = 0;
    const std::uint8_t* Bytes = nullptr;
    std::array<std::uint8_t, kPage> Page;
    std::unique_ptr<std::uint8_t[]> Room;
    std::int64_t RoomSize = 0;

    [[nodiscard]] bool Holds(std::int64_t pos) const { return pos >= Start && pos - Start < Used; }
    [[nodiscard]] std::int64_t End() const { return Start + Used; }
    // Room for size bytes; what it held before is gone.
    std::uint8_t* RoomFor(std::int64_t size);
  };

  // Reads up to want bytes at pos into the window; false when nothing could
  // be read there.
  bool Fill(TWindow& window, std::int64_t pos, std::int64_t want);
  // Puts FPos inside a window, reading at least want bytes when it must;
  // false when no byte can be read there.
  bool Available(std::int64_t want = 0);
  // The count bytes from FPos when the window at hand holds them all and
  // the limit allows them; null otherwise (they are then read one by one).
  const std::uint8_t* AtHand(int count) const;

  QString FName;
  std::unique_ptr<TExifSource> FOwnedSource;
  TExifSource& FSource;
  // Taken once: a file's size is a system call for each question.
  std::int64_t FSize = 0;
  // The head of the file, then the block kept.
  TWindow FBlock;
  // The bytes read elsewhere.
  TWindow FSpare;
  TWindow* FAt = &FBlock;
  bool FEof = true;
  std::int64_t FPos = 0;
  TEndian FEndian = TEndian::Big;
  std::int64_t FLimit = INT64_MAX;
  const char* FLimitError = "";
};

// The stream of one EXIF block: every position is bounded to 64 KB past the
// TIFF header once that is found.
class TmdExifStream : public TmdFileStream {
public:
  using TmdFileStream::TmdFileStream;

  // Throws EExifError "Exif section out of bounds" beyond the 64 KB.
  void Seek(std::int64_t pos) override;

  std::uint32_t ExifOffset() const { return FExifOffset; }
  void SetExifOffset(std::uint32_t offset);

  // Reads the directory at Offset (relative to ExifOffset) of the kind
  // (0 IFD0/IFD1, 1 EXIF, 2 GPS, 3 interoperability) and the directories
  // chained after it; true when all of them were read.
  bool ReadIFD(std::uint32_t offset, int kind, QStringList& lines);

private:
  bool ReadIFDAt(std::uint32_t offset, int kind, QStringList& lines, int depth);
  bool ReadEntries(int kind, QStringList& lines, int depth);
  // The line "name=value" of an entry's value; known false for a type that
  // is not read.
  QString ReadLine(QLatin1StringView name, std::uint16_t type, std::uint32_t count,
                   std::uint32_t value, std::int64_t entryPos, bool& known);
  // The bytes of count elements of size bytes each at pos, in FRaw.
  const std::vector<std::uint8_t>& ReadElements(std::int64_t pos, std::uint32_t count,
                                                std::size_t size);
  // Counts bytes of entries and values read; throws EExifError as a read
  // beyond the block does once they pass what the block can hold.
  void Spend(std::int64_t bytes);

  std::uint32_t FExifOffset = 0;
  // Directories walked in this call, so a chain or pointer back to one of
  // them ends instead of looping.
  std::set<std::uint32_t> FVisited;
  std::int64_t FBytesRead = 0;
  // The bytes and the text of the value being read, their room kept from
  // one value to the next.
  std::vector<std::uint8_t> FRaw;
  std::string FText;
};

// The name of a tag within a directory kind; "Tag XXXX" when unknown.
QString ExifTagName(int kind, std::uint16_t tag);

// Appends the EXIF lines of a JPEG file to lines (never clears them); true
// when the whole first directory chain was read without fault. Errors while
// opening the file, or a read past its end before the EXIF block is found,
// throw EExifError. The file is opened once, as TRegularFile opens a file
// the user chose, and only the bytes up to the EXIF block and the block
// itself are read.
bool ReadExifTags(const QString& fileName, QStringList& lines);
// The same over a file's bytes already in memory (a picture loaded from
// it), over an open random-access device, and over any source.
bool ReadExifTags(QByteArrayView bytes, QStringList& lines);
bool ReadExifTags(QIODevice& device, QStringList& lines);
bool ReadExifTags(TExifSource& source, QStringList& lines);
