#pragma once
// Stream utilities on QIODevice: copying between streams (without a buffer
// when one side is in memory), zlib and gzip compression of streams and byte
// arrays with an optional progress callback, Base64, and three streams: a
// view of a foreign memory block, a window onto part of another stream and a
// memory stream over a byte array.
#include "core/date_time.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <stdexcept>

class EStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Errors of the zlib coder.
class EZLibError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class ECompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};
class EDecompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};

enum TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Progress of a compression: the user data, the source stream, the stage
// (0 start, 1 running, 2 end), the percentage done (0..100) and a further
// number that is always 0.
using TStreamProgressProc = void (*)(void* userData, QIODevice* source, int stage, int percent,
                                     int reserved);

// Copies `count` bytes from the source's position (0: the whole source from
// its start, or everything left in a sequential source) and returns the
// number copied; a short read of a file or memory stream (nothing read from a
// sequential one) ends the copy without an error. A memory
// source is written in one call; a growable memory destination is read into
// directly.
qint64 CopyStreamData(QIODevice& source, QIODevice& dest, qint64 count);

// Sets the size of a file, a memory buffer or a TOffsetStream; false for
// other devices and on failure.
bool SetStreamSize(QIODevice& stream, qint64 size);

// Compresses the source from its position into `dest` (nothing at all for an
// empty source): a zlib stream, or with `gzip` a gzip stream whose header
// carries the file name (UTF-8) and the date-time as seconds since 1970 (0
// for the date-time 0). The destination's size is then cut to its position.
// Raises ECompressionError, or EStreamError when the destination refuses data.
void CompressStream(QIODevice& source, QIODevice& dest, TZCompressionLevel level = zcDefault,
                    TDateTime gzipDateTime = 0, const QString& gzipFileName = QString(),
                    bool gzip = false, TStreamProgressProc progress = nullptr,
                    void* userData = nullptr);
// Decompresses zlib or gzip data (told apart by the header) from the
// source's position into `dest`. Raises EDecompressionError for damaged or
// cut data.
void DecompressStream(QIODevice& source, QIODevice& dest, TStreamProgressProc progress = nullptr,
                      void* userData = nullptr);

QByteArray CompressBytes(const QByteArray& bytes, TZCompressionLevel level = zcDefault,
                         bool gzip = false, TDateTime gzipDateTime = 0,
                         const QString& gzipFileName = QString(),
                         TStreamProgressProc progress = nullptr, void* userData = nullptr);
QByteArray DecompressBytes(const QByteArray& bytes, TStreamProgressProc progress = nullptr,
                           void* userData = nullptr);
// zlib forms of byte strings; DecompressString gives an empty result for
// data it cannot decompress.
QByteArray CompressString(const QByteArray& bytes, TZCompressionLevel level = zcDefault);
QByteArray DecompressString(const QByteArray& bytes);

// Base64 in lines of at most 76 characters separated by CR LF; decoding
// skips line breaks (and any other character outside the alphabet).
QString Base64EncodeStream(QIODevice& stream);
QByteArray Base64Encode(const QByteArray& bytes);
QByteArray Base64Decode(const QByteArray& text);
QByteArray Base64DecodeBytes(const QByteArray& text);

// Creates or replaces the file with the bytes in one step; false on any
// failure (the old file then stays as it was).
bool WriteBytesToFile(const QString& fileName, const QByteArray& bytes);
QByteArray BytesToString(const QByteArray& bytes);

// A stream over a memory block of the caller's, which it neither owns nor
// frees. Writes change the block in place and never grow it.
class TMemoryReadStream : public QIODevice {
public:
  TMemoryReadStream(void* buffer, qint64 size, QObject* parent = nullptr);
  // Read-only over constant memory.
  TMemoryReadStream(const void* buffer, qint64 size, QObject* parent = nullptr);

  const char* Memory() const { return FMemory; }
  // Overwrites the block at the position; 0 for a count of 0 or less; raises
  // EStreamError "Out of memory while expanding memory stream" (and writes
  // nothing) when the bytes would run past the end.
  qint64 Write(const void* data, qint64 count);

  qint64 size() const override { return FSize; }
  bool isSequential() const override { return false; }

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

private:
  char* FMemory;
  qint64 FSize;
};

// A window onto another stream (not owned) that starts at an offset in it.
// While no size is set the window reaches to the other stream's end. With
// `alwaysSetPos` the other stream is placed before every read and write (for
// windows that share it); with `adjustRefSize` setting the size grows it.
// Reads stop at the end of a set size; writes past it move that end.
class TOffsetStream : public QIODevice {
public:
  TOffsetStream(QIODevice* refStream, qint64 offset, bool alwaysSetPos = false,
                bool adjustRefSize = false, QObject* parent = nullptr);
  // The window starts at the other stream's position; both flags off.
  static std::unique_ptr<TOffsetStream> CreateFromPos(QIODevice* refStream);

  // The new window position, or -1 (position unchanged) for a negative one.
  qint64 Seek(qint64 offset, TSeekOrigin origin);
  bool SetSize(qint64 size);
  QIODevice* RefStream() const { return FRefStream; }
  qint64 Offset() const { return FOffset; }

  qint64 size() const override;
  qint64 pos() const override { return FPosition; }
  bool seek(qint64 pos) override;
  bool isSequential() const override { return false; }

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

private:
  QIODevice* FRefStream;
  qint64 FOffset;
  qint64 FPosition = 0;
  qint64 FSize = -1;
  bool FSetPos;
  bool FSetRefSize;
};

// A memory stream whose storage is a byte array; opened for reading and
// writing at position 0 over a copy-on-write reference to `data`.
class TRawByteStringStream : public QBuffer {
public:
  explicit TRawByteStringStream(const QByteArray& data = QByteArray(), QObject* parent = nullptr);
  // The bytes up to the stream's size.
  QByteArray DataString() const { return data(); }
};
