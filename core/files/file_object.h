#pragma once
// TFile: a thin file object with Boolean results instead of exceptions, the
// last system error, and a stack of written headers that can be patched once
// the data behind them is known (formats whose header holds the size of what
// follows).
//
// Sharing is advisory, between the program's own processes: an open with
// fsNone takes an exclusive flock(2) on the file, every other sharing a
// shared one, so two instances never write the same cache file at once. An
// open refused by a lock fails with EBUSY.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include <sys/stat.h>

class QFile;
class QIODevice;

enum TFileShare { fsNone, fsRead, fsWrite, fsReadWrite };
enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TFile {
public:
  struct THeaderSaveInfo {
    const void* Buffer = nullptr;  // the caller's header bytes, kept valid until patched
    std::int32_t Size = 0;
    std::int64_t FPos = 0;  // where the header was written
  };

  explicit TFile(const QString& AFileName);
  virtual ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // Open an existing file (read, or read-write); never create one. False
  // without touching Error() when the name is empty, "<none>" or names no
  // file.
  bool OpenRead(TFileShare Share);
  bool OpenWrite(TFileShare Share);
  bool OpenReadShareDenyNone();
  // A new empty file in place of any old one; when another of our processes
  // holds the old one open, or it is write-protected, the old file is opened
  // and emptied instead (which fails where writing is not allowed). A link
  // of that name is replaced, never written through.
  bool OpenCreate();
  // At position 0: by seeking when open, by OpenWrite(fsRead) when closed.
  bool Reset();
  bool TruncateFile();

  // False when closed or when the resulting position would be negative.
  virtual bool Seek(std::int64_t Position, TSeekOrigin Origin);
  // True only when exactly Size bytes were transferred.
  bool Write(const void* Buffer, int Size);
  bool Read(void* Buffer, int Size);
  virtual bool Close();

  [[nodiscard]] QString GetErrorMessage() const;
  [[nodiscard]] std::int64_t Size() const;
  [[nodiscard]] std::int64_t FilePos() const;
  // Last-write time as a packed DOS date and time in local time; -1 when it
  // cannot be given, 0 when closed.
  [[nodiscard]] std::int32_t Date() const;
  bool SetDate(std::int32_t Value);
  bool FlushFileBuffers();
  // The file ends at the current position.
  bool SetEndOfFile();
  bool GetFileInfo(struct stat& FileInfo) const;

  // Writes a header and remembers where; UpdateHeader pops the most recent
  // one, stores in TotalSize the bytes from that header to the current
  // position and writes the header again from its buffer (so a size field
  // inside it passed as TotalSize ends up patched), then returns to where it
  // was. Pairs nest last-in first-out. With the file closed or nothing on
  // the stack nothing changes; a failed seek or rewrite, or a size beyond
  // 32 bits, gives false.
  bool WriteMarkHeader(const void* Buffer, int Size);
  bool UpdateHeader(std::int32_t& TotalSize);

  // Copies through a 1 MiB buffer; Count 0 copies the whole source from its
  // beginning. The result is the number of bytes copied (0 when closed).
  std::int64_t StreamToFile(QIODevice* Source, std::int64_t Count);
  std::int64_t FileToStream(QIODevice* Target, std::int64_t Count);

  // UTF-16 code units, little-endian, no byte-order mark, no terminator.
  bool WriteString(const QString& S);
  // Bytes as they are.
  bool WriteString(const QByteArray& S);
  bool WriteBytes(const QByteArray& B);

  [[nodiscard]] QIODevice* Stream() const;
  [[nodiscard]] bool IsOpen() const { return fStream != nullptr; }
  [[nodiscard]] int Error() const { return FError; }
  [[nodiscard]] const QString& FileName() const { return FFileName; }
  [[nodiscard]] std::size_t HeaderDepth() const { return FHdStack.size(); }

protected:
  int FError = 0;
  QString FFileName;
  std::vector<THeaderSaveInfo> FHdStack;

private:
  bool OpenExisting(bool write, TFileShare share);
  bool Attach(int fd);
  int Handle() const;

  std::unique_ptr<QFile> fStream;
};
