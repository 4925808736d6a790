/*
 * Keeps one memory block over a wrapped device, so that many small reads or writes become few
 * large ones. Start plus cursor is the position callers see; FDataLeft counts the bytes still to
 * read in a read block but the free room in a write block. Reads load a new block when FDataLeft
 * is 0, writes flush when the rest does not fit. QIODevice keeps a position of its own, which
 * seeks and explicit flushes must bring back in step.
 */
#include "printing/stream_cache.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kFallbackCacheSize = 131072;
// Largest step to which a read block's start is rounded down. A smaller cache uses its own size as
// the step, so the offset from start to position stays below the cache size and a block can reach
// the position.
constexpr qint64 kMaxRoundSize = 1024;

qint64 CacheSizeOrDefault(qint64 size)
{
  return size > 0 ? size : kFallbackCacheSize;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCachedStream

TCachedStream::TCachedStream(QIODevice* stream, bool streamOwner, bool isWrite, qint64 cacheSize)
    : FStream(stream),
      FStreamOwner(streamOwner),
      FIsWrite(isWrite),
      FCacheSize(CacheSizeOrDefault(cacheSize)),
      FCache(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(FCacheSize))),
      FRoundSize(std::min(FCacheSize, kMaxRoundSize))
{
  if (streamOwner)
    FOwnedStream.reset(stream);
}

TCachedStream::TCachedStream(std::unique_ptr<QIODevice> stream, bool isWrite, qint64 cacheSize)
    : TCachedStream(stream.get(), true, isWrite, cacheSize)
{
  stream.release();  // now held by FOwnedStream
}

TCachedStream::~TCachedStream() = default;

qint64 TCachedStream::size() const
{
  return FStream ? FStream->size() : 0;
}

bool TCachedStream::SeekWrapped(qint64 position)
{
  return FStream && FStream->isOpen() && position >= 0 && FStream->seek(position) && FStream->pos() == position;
}

bool TCachedStream::PlaceBlock(qint64 position)
{
  if (FIsWrite) {
    FCachePosition = 0;
    FDataLeft = FCacheSize;
    FStrmPosStart = position;
  } else {
    // With a step of 1024, position 2500 gives start 2048 and cursor 452; their sum is unchanged,
    // and nothing is loaded until a read finds FDataLeft at 0.
    FCachePosition = position % FRoundSize;
    FDataLeft = 0;
    FStrmPosStart = position - FCachePosition;
  }
  FStrmPosEnd = FStrmPosStart + FDataLeft;
  return SeekWrapped(FStrmPosStart);
}

void TCachedStream::SyncDevicePos()
{
  if (isOpen())
    QIODevice::seek(Position());
}

// Bytes still held in a write block are dropped, not flushed, because PlaceBlock resets the
// cursor. A device that cannot be truncated is rewound all the same.
bool TCachedStream::Reset()
{
  bool emptied = true;
  if (FIsWrite) {
    if (auto* file = qobject_cast<QFileDevice*>(FStream))
      emptied = file->resize(0);
    else if (auto* buffer = qobject_cast<QBuffer*>(FStream))
      buffer->buffer().clear();
    else
      emptied = false;  // a device we cannot truncate
  }
  const bool placed = PlaceBlock(0);
  SyncDevicePos();
  return emptied && placed;
}

// ---------------------------------------------------------------------------
// TReadCacheStream

TReadCacheStream::TReadCacheStream(QIODevice* stream, bool streamOwner, qint64 memorySize)
    : TCachedStream(stream, streamOwner, false, memorySize)
{
  if (FStream)
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  PlaceBlock(0);
}

TReadCacheStream::TReadCacheStream(const QString& fileName)
    : TCachedStream(std::make_unique<QFile>(fileName), false, kDefaultCacheSize)
{
  if (FStream->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  PlaceBlock(0);
}

bool TReadCacheStream::seek(qint64 position)
{
  if (position < 0)
    return false;
  if (position == Position())
    return QIODevice::seek(position);
  bool landed = true;
  // The end is included: a seek to it leaves FDataLeft at 0, so the next read loads. In a block
  // from 2048 to 3000, a seek to 2500 gives cursor 452 and 500 bytes left.
  if (position >= FStrmPosStart && position <= FStrmPosEnd) {
    FCachePosition = position - FStrmPosStart;
    FDataLeft = FStrmPosEnd - position;
  } else {
    landed = PlaceBlock(position);
  }
  return QIODevice::seek(position) && landed;
}

bool TReadCacheStream::LoadBlock()
{
  const qint64 position = Position();
  const qint64 start = position - position % FRoundSize;
  if (!SeekWrapped(start))
    return false;
  qint64 got = 0;
  // One read per block; a device that hands out less than asked is read on
  // until the block reaches past the position, so the rounding down cannot
  // leave us reading the same short piece again and again.
  while (got <= position - start && got < FCacheSize) {
    const qint64 n = FStream->read(FCache.get() + got, FCacheSize - got);
    if (n <= 0)
      break;
    got += n;
  }
  FStrmPosStart = start;
  FStrmPosEnd = start + got;
  FCachePosition = position - start;
  // When the device ends before the position, the cursor stays past the
  // valid bytes so that the position does not move.
  FDataLeft = std::max<qint64>(got - FCachePosition, 0);
  return FDataLeft > 0;
}

qint64 TReadCacheStream::readData(char* data, qint64 maxSize)
{
  qint64 done = 0;
  while (done < maxSize) {
    // The end is not remembered, so a later read tries again and finds bytes appended meanwhile.
    if (FDataLeft == 0 && !LoadBlock())
      break;
    const qint64 n = std::min(FDataLeft, maxSize - done);
    std::memcpy(data + done, FCache.get() + FCachePosition, static_cast<std::size_t>(n));
    FCachePosition += n;
    FDataLeft -= n;
    done += n;
  }
  return done;
}

qint64 TReadCacheStream::writeData(const char*, qint64)
{
  return 0;
}

// ---------------------------------------------------------------------------
// TWriteCacheStream

TWriteCacheStream::TWriteCacheStream(QIODevice* stream, bool streamOwner, qint64 memorySize)
    : TCachedStream(stream, streamOwner, true, memorySize)
{
  if (FStream)
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  PlaceBlock(FStream ? FStream->pos() : 0);
  SyncDevicePos();
}

TWriteCacheStream::TWriteCacheStream(const QString& fileName, qint64 memorySize)
    : TCachedStream(std::make_unique<QFile>(fileName), true, memorySize)
{
  if (FStream->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  PlaceBlock(0);
}

TWriteCacheStream::~TWriteCacheStream()
{
  // The flush belongs here and not in the base destructor: it needs this class's handlers and the
  // wrapped device, which the base may own and free.
  if (IsData())
    FlushBlock();
}

void TWriteCacheStream::close()
{
  if (IsData())
    FlushBlock();
  QIODevice::close();
}

bool TWriteCacheStream::FlushBlock()
{
  if (!SeekWrapped(FStrmPosStart))
    return false;
  bool complete = true;
  if (FCachePosition > 0) {
    bool process = true;
    if (OnBeforeFlush)
      OnBeforeFlush(*this, process);
    // A failed write returns -1 and counts as 0. With 100 bytes held at 1000 and 60 written, the
    // start becomes 1060 and the block is emptied, so the position falls from 1100 to 1060.
    const qint64 written = std::max<qint64>(FStream->write(FCache.get(), FCachePosition), 0);
    complete = written == FCachePosition;
    FStrmPosStart += written;
    FStrmPosEnd = FStrmPosStart + FCacheSize;
    FCachePosition = 0;
    if (process && OnAfterFlush)
      OnAfterFlush(*this);
  }
  FDataLeft = FCacheSize;
  return complete;
}

bool TWriteCacheStream::Flush()
{
  const bool complete = FlushBlock();
  // A short write moves the position back to what really reached the device.
  SyncDevicePos();
  return complete;
}

bool TWriteCacheStream::seek(qint64 position)
{
  if (position < 0)
    return false;
  if (position == Position())
    return QIODevice::seek(position);
  // Pending bytes belong at the old start, so they must go out before PlaceBlock replaces it.
  // QIODevice's seek runs even if either step failed, keeping both positions equal.
  const bool flushed = FlushBlock();
  const bool placed = PlaceBlock(position);
  return QIODevice::seek(position) && flushed && placed;
}

qint64 TWriteCacheStream::writeData(const char* data, qint64 maxSize)
{
  qint64 done = 0;
  while (done < maxSize) {
    // Flushing early keeps small records whole: 9,362 records of 14 bytes fill 131,068 of 131,072
    // bytes, and the next one starts a fresh block. A write larger than the block is cut into
    // pieces.
    if (FDataLeft < maxSize - done && !FlushBlock())
      return done;
    const qint64 n = std::min(FDataLeft, maxSize - done);
    std::memcpy(FCache.get() + FCachePosition, data + done, static_cast<std::size_t>(n));
    FCachePosition += n;
    FDataLeft -= n;
    done += n;
  }
  return done;
}

qint64 TWriteCacheStream::readData(char*, qint64)
{
  return 0;
}
