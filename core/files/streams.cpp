/*
 * Moves bytes between Qt streams: plain copies, zlib and gzip compression, Base64 text, and stream
 * classes over a memory block or a part of another stream. The stream functions do the work in
 * blocks, and the byte-array functions wrap their data in QBuffers and call them. Copying takes
 * shorter ways when one side lives in memory, and SetStreamSize knows how to resize the kinds of
 * stream used here. Compression and decompression report failures by exceptions, while copying
 * reports a shortfall through its count. TOffsetStream keeps its own position and that of the
 * stream below in step, so reads and writes have to pass through its methods.
 */
#include "core/files/streams.h"

#include "core/file_replace.h"

#include <QFileDevice>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Small enough for zlib's 32-bit counters, and the size of both the input and the output buffers.
constexpr qint64 kBlockSize = 65536;

// The bytes of a stream that lives in memory, from its start.
struct MemoryView {
  // Borrowed from the stream: the pointer holds only until the storage is resized or the stream
  // goes away.
  const char* data = nullptr;
  qint64 size = 0;
};

bool MemoryOf(QIODevice& stream, MemoryView& view)
{
  // A stream that is not open for reading is refused, so that the direct access cannot get round
  // its open mode.
  if (!stream.isReadable())
    return false;
  if (auto* buffer = dynamic_cast<QBuffer*>(&stream)) {
    view = {buffer->data().constData(), buffer->data().size()};
    return true;
  }
  if (auto* memory = dynamic_cast<TMemoryReadStream*>(&stream)) {
    view = {memory->Memory(), memory->size()};
    return true;
  }
  return false;
}

// The storage of a memory stream that may grow.
QByteArray* GrowableMemoryOf(QIODevice& stream)
{
  // TMemoryReadStream is left out, because its block has a fixed size.
  auto* buffer = dynamic_cast<QBuffer*>(&stream);
  return buffer && buffer->isWritable() ? &buffer->buffer() : nullptr;
}

int ZLevel(TZCompressionLevel level)
{
  switch (level) {
  case zcNone: return Z_NO_COMPRESSION;
  case zcFastest: return Z_BEST_SPEED;
  case zcMax: return Z_BEST_COMPRESSION;
  case zcDefault: break;
  }
  // Reached by zcDefault and by a value outside the enumeration.
  return Z_DEFAULT_COMPRESSION;
}

QString ZMessage(const z_stream& z, int code)
{
  // zlib sets msg only for some errors; zError supplies a general text for the code otherwise.
  return QString::fromLatin1(z.msg ? z.msg : zError(code));
}

// Reports the stages of one compression; the end stage also when it fails.
class ProgressReport {
public:
  // Its lifetime marks the compression: stage 0 is reported here, stage 1 from Running and stage 2
  // by the destructor, also while an exception unwinds. The callback must therefore not throw at
  // stage 2, as an exception leaving a destructor ends the program.
  ProgressReport(TStreamProgressProc proc, void* userData, QIODevice& source, qint64 sourceSize)
      : FProc(proc), FUserData(userData), FSource(source), FSize(sourceSize)
  {
    Call(0, 0);
  }
  ~ProgressReport() { Call(2, 100); }
  ProgressReport(const ProgressReport&) = delete;
  ProgressReport& operator=(const ProgressReport&) = delete;

  void Running()
  {
    // Without a known size, as with a sequential source, no percentage is reported. At position
    // 65536 of 262144 the callback gets 25. The clamp covers a source that grows while it is read.
    if (FSize > 0)
      Call(1, int(std::clamp<qint64>(FSource.pos() * 100 / FSize, 0, 100)));
  }

private:
  void Call(int stage, int percent)
  {
    if (FProc)
      FProc(FUserData, &FSource, stage, percent, 0);
  }

  TStreamProgressProc FProc;
  void* FUserData;
  QIODevice& FSource;
  qint64 FSize;
};

void WriteOut(QIODevice& dest, const unsigned char* data, qint64 size)
{
  // A short write counts as a failure, since the compressed data would have a gap. Size 0 is
  // normal: zlib often takes input without giving output yet.
  if (size > 0 && dest.write(reinterpret_cast<const char*>(data), size) != size)
    throw EStreamError("Stream write error: " + dest.errorString().toStdString());
}

// gzip keeps seconds since 1970 in 32 bits; 0 stands for "no time".
uLong GzipTime(TDateTime dateTime)
{
  if (dateTime == 0)
    return 0;
  // Fractions of a second are cut off, so 1999 ms gives 1. Times up to 1970 or past 4294967295
  // seconds do not fit the field and become "no time".
  const std::int64_t seconds = datetime::EpochMsFromUtc(dateTime) / 1000;
  return seconds > 0 && seconds <= std::numeric_limits<std::uint32_t>::max() ? uLong(seconds) : 0;
}

}  // namespace

qint64 CopyStreamData(QIODevice& source, QIODevice& dest, qint64 count)
{
  if (count < 0)
    return 0;
  // A count of 0 asks for the whole stream, from its start and not from the current position.
  // Where the size is unknown or the rewind fails, count stays 0, and the loop at the end reads
  // until nothing more comes.
  if (count == 0 && !source.isSequential()) {
    count = source.size();
    if (count < 0 || !source.seek(0))
      count = 0;
  }

  MemoryView memory;
  // A source in memory is written straight from its storage, with no buffer between. Its position
  // is not moved by that, so it is set by hand afterwards, and only as far as the bytes were
  // taken.
  if (count > 0 && MemoryOf(source, memory)) {
    const qint64 position = source.pos();
    const qint64 n = std::min(count, std::max<qint64>(0, memory.size - position));
    if (n == 0)
      return 0;
    const qint64 written = dest.write(memory.data + position, n);
    if (written <= 0)
      return 0;
    source.seek(position + written);
    return written;
  }

  // A growable target is enlarged first, and the source reads directly into it. With 10 bytes
  // held, position 8 and count 5 it grows to 13; if only 3 bytes arrive, it is cut to 11.
  if (QByteArray* storage = count > 0 ? GrowableMemoryOf(dest) : nullptr) {
    const qint64 position = dest.pos();
    const qint64 oldSize = storage->size();
    if (position + count > oldSize)
      storage->resize(position + count);
    const qint64 got = std::max<qint64>(0, source.read(storage->data() + position, count));
    // Only the room made for the copy is given back; bytes that were there
    // beyond it stay.
    storage->resize(std::max(oldSize, position + got));
    // The bytes went in without the buffer's own write, so its position has to be moved past them
    // here.
    dest.seek(position + got);
    return got;
  }

  std::vector<char> buffer(size_t(count > 0 && count < kBlockSize ? count : kBlockSize));
  qint64 done = 0;
  while (count == 0 || done < count) {
    const qint64 want = count == 0 ? kBlockSize : std::min<qint64>(kBlockSize, count - done);
    const qint64 got = source.read(buffer.data(), want);
    if (got <= 0)
      break;
    // Only bytes that arrived in the target are counted. After a short write the source may
    // already stand further on than the count says.
    const qint64 written = dest.write(buffer.data(), got);
    if (written > 0)
      done += written;
    // A file or memory stream that gives fewer bytes than asked is at its
    // end; a pipe-like stream hands out what it has and ends with nothing.
    if (written != got || (got < want && !source.isSequential()))
      break;
  }
  return done;
}

bool SetStreamSize(QIODevice& stream, qint64 size)
{
  if (size < 0)
    return false;
  // The order of the casts does not matter, as the three classes are unrelated. For a window this
  // sets the window's size, and the stream below changes only as SetSize decides.
  if (auto* file = dynamic_cast<QFileDevice*>(&stream))
    return file->resize(size);
  if (auto* window = dynamic_cast<TOffsetStream*>(&stream))
    return window->SetSize(size);
  if (auto* buffer = dynamic_cast<QBuffer*>(&stream)) {
    // The array is resized directly, which QBuffer does not notice, so a position beyond the new
    // end is pulled back: from 10 to 4 when the size becomes 4.
    const qint64 position = buffer->pos();
    buffer->buffer().resize(size);
    buffer->seek(std::min(position, size));
    return true;
  }
  return false;
}

void CompressStream(QIODevice& source, QIODevice& dest, TZCompressionLevel level,
                    TDateTime gzipDateTime, const QString& gzipFileName, bool gzip,
                    TStreamProgressProc progress, void* userData)
{
  const qint64 sourceSize = source.isSequential() ? 0 : source.size();
  // An empty source leaves the target untouched, without even a header, and the callback is not
  // called.
  if (!source.isSequential() && sourceSize <= 0)
    return;
  ProgressReport report(progress, userData, source, sourceSize);

  z_stream z{};
  // 15 is the largest window; adding 16 makes zlib write a gzip wrapper in place of its own.
  int code = deflateInit2(&z, ZLevel(level), Z_DEFLATED, gzip ? 15 + 16 : 15, 8,
                          Z_DEFAULT_STRATEGY);
  if (code != Z_OK)
    throw ECompressionError("Compression error: " + ZMessage(z, code).toStdString());
  // Declared only after a successful init, so that deflateEnd runs for a valid state, on normal
  // return and on each throw below.
  struct Ender {
    z_stream* z;
    ~Ender() { deflateEnd(z); }
  } ender{&z};

  // zlib keeps pointers to the header and the name and reads them during the later deflate calls,
  // so both have to live until the loop is done.
  QByteArray name = gzipFileName.toUtf8();
  name.append('\0');
  gz_header header{};
  if (gzip) {
    // An empty name is still written (as its terminating zero) so the header
    // always has the file-name flag.
    header.name = reinterpret_cast<Bytef*>(name.data());
    header.time = GzipTime(gzipDateTime);
    header.os = 3;
    // Accepted only between the init and the first deflate call.
    code = deflateSetHeader(&z, &header);
    if (code != Z_OK)
      throw ECompressionError("Compression error: " + ZMessage(z, code).toStdString());
  }

  std::vector<unsigned char> in(kBlockSize);
  std::vector<unsigned char> out(kBlockSize);
  int flush = Z_NO_FLUSH;
  do {
    const qint64 got = source.read(reinterpret_cast<char*>(in.data()), kBlockSize);
    if (got < 0)
      throw EStreamError("Stream read error: " + source.errorString().toStdString());
    z.next_in = in.data();
    z.avail_in = uInt(got);
    // A read of nothing marks the end: one more round with empty input and Z_FINISH makes zlib
    // write what it still holds and the trailer.
    flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer means more may be waiting, so deflate is called again until it leaves
    // room. Only then is the input used up and may the buffer be refilled.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      code = deflate(&z, flush);
      // Z_BUF_ERROR is let through: it arises harmlessly when the last call filled the output
      // exactly and nothing was left over.
      if (code == Z_STREAM_ERROR)
        throw ECompressionError("Compression error: " + ZMessage(z, code).toStdString());
      WriteOut(dest, out.data(), qint64(out.size() - z.avail_out));
    } while (z.avail_out == 0);
    report.Running();
  } while (flush != Z_FINISH);
  if (code != Z_STREAM_END)
    throw ECompressionError("Compression error: " + ZMessage(z, code).toStdString());
  // Cuts off older contents that reach beyond the new data. A sequential target has no size to
  // set.
  if (!dest.isSequential())
    SetStreamSize(dest, dest.pos());
}

void DecompressStream(QIODevice& source, QIODevice& dest, TStreamProgressProc progress,
                      void* userData)
{
  const qint64 sourceSize = source.isSequential() ? 0 : source.size();
  if (!source.isSequential() && sourceSize <= 0)
    return;
  ProgressReport report(progress, userData, source, sourceSize);

  z_stream z{};
  // 15 + 32: a zlib or a gzip header, whichever the data starts with.
  int code = inflateInit2(&z, 15 + 32);
  if (code != Z_OK)
    throw EDecompressionError("Decompression error: " + ZMessage(z, code).toStdString());
  struct Ender {
    z_stream* z;
    ~Ender() { inflateEnd(z); }
  } ender{&z};

  std::vector<unsigned char> in(kBlockSize);
  std::vector<unsigned char> out(kBlockSize);
  // Tells a source that gave nothing at all, which is accepted, from one that broke off in the
  // middle, which is an error.
  qint64 total = 0;
  code = Z_OK;
  // Ends with the first complete stream. As input is read in blocks, the source may by then stand
  // beyond that stream's last byte.
  while (code != Z_STREAM_END) {
    const qint64 got = source.read(reinterpret_cast<char*>(in.data()), kBlockSize);
    if (got < 0)
      throw EStreamError("Stream read error: " + source.errorString().toStdString());
    if (got == 0) {
      if (total == 0)
        return;  // a sequential source with nothing in it
      throw EDecompressionError("Decompression error: the data ends before the stream");
    }
    total += got;
    z.next_in = in.data();
    z.avail_in = uInt(got);
    // Until inflate leaves room in the output it has taken all the input.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      code = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that inflate could not go on without more input, which the next read
      // brings. Output written before a failure stays in the target.
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
        throw EDecompressionError("Decompression error: " + ZMessage(z, code).toStdString());
      WriteOut(dest, out.data(), qint64(out.size() - z.avail_out));
    } while (code != Z_STREAM_END && z.avail_out == 0);
    report.Running();
  }
}

QByteArray CompressBytes(const QByteArray& bytes, TZCompressionLevel level, bool gzip,
                         TDateTime gzipDateTime, const QString& gzipFileName,
                         TStreamProgressProc progress, void* userData)
{
  // Empty input gives an empty result, because CompressStream writes nothing for it.
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  CompressStream(source, dest, level, gzipDateTime, gzipFileName, gzip, progress, userData);
  return dest.data();
}

QByteArray DecompressBytes(const QByteArray& bytes, TStreamProgressProc progress, void* userData)
{
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  DecompressStream(source, dest, progress, userData);
  return dest.data();
}

QByteArray CompressString(const QByteArray& bytes, TZCompressionLevel level)
{
  return CompressBytes(bytes, level);
}

QByteArray DecompressString(const QByteArray& bytes)
{
  // An empty result also comes from empty input; a caller who must tell the two apart needs
  // DecompressBytes, which throws.
  try {
    return DecompressBytes(bytes);
  } catch (const std::exception&) {
    // Damaged data, or more than memory holds: the empty answer says so.
    return QByteArray();
  }
}

QString Base64EncodeStream(QIODevice& stream)
{
  // Takes the stream from its current position to the end and holds it in memory as a whole.
  return QString::fromLatin1(Base64Encode(stream.readAll()));
}

QByteArray Base64Encode(const QByteArray& bytes)
{
  constexpr qsizetype kLine = 76;
  const QByteArray plain = bytes.toBase64();
  QByteArray out;
  // Room for the text and its line breaks: 60 bytes give 80 characters, reserved as 80 + 1 * 2 =
  // 82, which is one line of 76, CR LF and 4 more. No break follows the last line.
  out.reserve(plain.size() + plain.size() / kLine * 2);
  for (qsizetype i = 0; i < plain.size(); i += kLine) {
    if (i > 0)
      out.append("\r\n");
    out.append(plain.constData() + i, std::min(kLine, plain.size() - i));
  }
  return out;
}

QByteArray Base64Decode(const QByteArray& text)
{
  // Qt's default decoding skips characters outside the alphabet, so the line breaks Base64Encode
  // puts in do no harm.
  return QByteArray::fromBase64(text);
}

QByteArray Base64DecodeBytes(const QByteArray& text)
{
  return Base64Decode(text);
}

bool WriteBytesToFile(const QString& fileName, const QByteArray& bytes)
{
  return ReplaceFileContents(fileName, bytes, false);
}

QByteArray BytesToString(const QByteArray& bytes)
{
  // The arrays share their data until one of them is changed, so this costs no copy of the bytes.
  return bytes;
}

// --- TMemoryReadStream -----------------------------------------------------

namespace {
const char kOutOfMemory[] = "Out of memory while expanding memory stream";
}

TMemoryReadStream::TMemoryReadStream(void* buffer, qint64 size, QObject* parent)
    : QIODevice(parent), FMemory(static_cast<char*>(buffer)), FSize(std::max<qint64>(0, size))
{
  // The block is used in place, not copied, and has to outlive the use of this stream. Unbuffered,
  // so that reads see the memory as it is now and not an earlier read-ahead.
  open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TMemoryReadStream::TMemoryReadStream(const void* buffer, qint64 size, QObject* parent)
    : QIODevice(parent),
      FMemory(static_cast<char*>(const_cast<void*>(buffer))),
      FSize(std::max<qint64>(0, size))
{
  // The constness is cast away only to share one field with the other constructor; the read-only
  // mode keeps writes from reaching the block.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 TMemoryReadStream::Write(const void* data, qint64 count)
{
  if (count <= 0)
    return 0;
  if (!isWritable())
    throw EStreamError("Stream write error: the memory is read-only");
  // Checked before anything is written, so a write that does not fit changes nothing: 3 bytes at
  // position 8 of 10 throw. Comparing with the room left avoids the overflow that adding count to
  // the position could cause.
  if (pos() > FSize || count > FSize - pos())
    throw EStreamError(kOutOfMemory);
  return write(static_cast<const char*>(data), count);
}

qint64 TMemoryReadStream::readData(char* data, qint64 maxSize)
{
  // QIODevice moves the position after this returns. At or past the end the answer is 0 bytes, not
  // an error.
  const qint64 position = pos();
  const qint64 n = std::min(maxSize, std::max<qint64>(0, FSize - position));
  if (n > 0)
    std::memcpy(data, FMemory + position, size_t(n));
  return n;
}

qint64 TMemoryReadStream::writeData(const char* data, qint64 size)
{
  const qint64 position = pos();
  if (size <= 0)
    return 0;
  // Tested again here because QIODevice's own write comes in without passing Write; it gets -1 and
  // an error text where Write throws.
  if (position > FSize || size > FSize - position) {
    setErrorString(QString::fromLatin1(kOutOfMemory));
    return -1;
  }
  std::memcpy(FMemory + position, data, size_t(size));
  return size;
}

// --- TOffsetStream ---------------------------------------------------------

TOffsetStream::TOffsetStream(QIODevice* refStream, qint64 offset, bool alwaysSetPos,
                             bool adjustRefSize, QObject* parent)
    : QIODevice(parent),
      FRefStream(refStream),
      FOffset(std::max<qint64>(0, offset)),
      FSetPos(alwaysSetPos),
      FSetRefSize(adjustRefSize)
{
  // The window takes over reading and writing from the other stream as it is opened now; with that
  // one closed, the window stays closed too. Other flags, such as appending, are masked out.
  const OpenMode mode = refStream->openMode() & QIODevice::ReadWrite;
  if (mode != QIODevice::NotOpen) {
    // Unbuffered: a read-ahead would move the other stream behind our back.
    open(mode | QIODevice::Unbuffered);
    Seek(0, TSeekOrigin::soBeginning);
  }
}

std::unique_ptr<TOffsetStream> TOffsetStream::CreateFromPos(QIODevice* refStream)
{
  // The window starts where the other stream stands. It does not reposition that stream before
  // each access, so nobody else may move it in between.
  return std::make_unique<TOffsetStream>(refStream, refStream->pos(), false, false);
}

qint64 TOffsetStream::size() const
{
  // A negative FSize means the window has no end of its own: it reaches to the end of the other
  // stream and grows with it.
  if (FSize >= 0)
    return FSize;
  return std::max<qint64>(0, FRefStream->size() - FOffset);
}

qint64 TOffsetStream::Seek(qint64 offset, TSeekOrigin origin)
{
  qint64 base = 0;
  switch (origin) {
  case TSeekOrigin::soBeginning: base = 0; break;
  case TSeekOrigin::soCurrent:
    // Asking for the current position moves neither stream.
    if (offset == 0)
      return FPosition;
    base = FPosition;
    break;
  case TSeekOrigin::soEnd: base = FSize >= 0 ? FSize : FRefStream->size() - FOffset; break;
  default: return -1;
  }
  qint64 result = 0;
  qint64 inRef = 0;
  // Both sums are checked before any position changes, so a refused seek leaves everything where
  // it was. With offset 100 and a window of 50, Seek(-10, soEnd) gives 40, which is 140 in the
  // other stream.
  if (__builtin_add_overflow(base, offset, &result) || result < 0 ||
      __builtin_add_overflow(FOffset, result, &inRef))
    return -1;
  FPosition = result;
  // The base class is named on purpose: this class's own seek calls Seek and would recurse without
  // end.
  QIODevice::seek(result);
  FRefStream->seek(inRef);
  return result;
}

bool TOffsetStream::seek(qint64 pos)
{
  return Seek(pos, TSeekOrigin::soBeginning) >= 0;
}

bool TOffsetStream::SetSize(qint64 size)
{
  // The second test keeps FOffset + size below from overflowing.
  if (size < 0 || size > std::numeric_limits<qint64>::max() - FOffset)
    return false;
  FSize = size;
  // The other stream is only ever lengthened here: with offset 100 and size 50, one of 120 bytes
  // grows to 150, while one of 200 is left alone.
  if (FSetRefSize && FOffset + size > FRefStream->size()) {
    if (!SetStreamSize(*FRefStream, FOffset + size))
      return false;
    // The resize may have moved the other stream's position, so it is set to match the window's
    // again.
    Seek(FPosition, TSeekOrigin::soBeginning);
  }
  return true;
}

qint64 TOffsetStream::readData(char* data, qint64 maxSize)
{
  // Needed when others also use the stream below, as its position may have changed since the last
  // access.
  if (FSetPos)
    FRefStream->seek(FOffset + FPosition);
  // A window with a size ends there, whatever follows in the other stream.
  if (FSize >= 0)
    maxSize = std::min(maxSize, std::max<qint64>(0, FSize - FPosition));
  if (maxSize == 0)
    return 0;
  const qint64 got = FRefStream->read(data, maxSize);
  if (got < 0)
    return -1;
  // Advances by what was really read, since a later repositioning computes its target from
  // FPosition.
  FPosition += got;
  return got;
}

qint64 TOffsetStream::writeData(const char* data, qint64 size)
{
  if (FSetPos)
    FRefStream->seek(FOffset + FPosition);
  const qint64 written = FRefStream->write(data, size);
  if (written < 0)
    return -1;
  FPosition += written;
  // A write is not stopped at the window's end but widens it: 5 bytes at position 8 of a window of
  // 10 make its size 13.
  if (FSize >= 0 && FPosition > FSize)
    FSize = FPosition;
  return written;
}

// --- TRawByteStringStream --------------------------------------------------

TRawByteStringStream::TRawByteStringStream(const QByteArray& data, QObject* parent)
    : QBuffer(parent)
{
  // Has to come before the open, because QBuffer refuses new data while it is open. The position
  // then starts at 0, so a first write overwrites the given bytes and does not append to them.
  setData(data);
  open(QIODevice::ReadWrite);
}
