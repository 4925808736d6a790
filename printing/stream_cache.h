#pragma once
// Memory windows over another device: many small reads or writes (the 14-byte
// records of a line index) become one read or write of the wrapped device per
// block. Each wrapper is itself a QIODevice, opened Unbuffered so that its
// block is the only cache, and may own the device it wraps.
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

class TCachedStream : public QIODevice {
  Q_OBJECT

public:
  ~TCachedStream() override;

  // A write cache first empties the wrapped device; then the block is placed
  // at position 0. False when the device could not be emptied or positioned.
  bool Reset();

  bool isSequential() const override { return false; }
  qint64 pos() const override { return Position(); }
  qint64 size() const override;

  QIODevice* WrappedStream() const { return FStream; }
  qint64 CacheSize() const { return FCacheSize; }
  qint64 RoundSize() const { return FRoundSize; }

protected:
  // cacheSize <= 0 means the default of 131,072 bytes.
  TCachedStream(QIODevice* stream, bool streamOwner, bool isWrite, qint64 cacheSize);
  TCachedStream(std::unique_ptr<QIODevice> stream, bool isWrite, qint64 cacheSize);

  qint64 Position() const { return FStrmPosStart + FCachePosition; }
  // Moves the (emptied) block to `position` and the wrapped device to the
  // block's start; true when that landed.
  bool PlaceBlock(qint64 position);
  // Positions the wrapped device exactly; false unless it is there afterwards.
  bool SeekWrapped(qint64 position);
  // Keeps QIODevice's own position in step with the block's.
  void SyncDevicePos();

  std::unique_ptr<QIODevice> FOwnedStream;
  QIODevice* FStream = nullptr;
  bool FStreamOwner = false;
  bool FIsWrite = false;
  qint64 FCacheSize = 0;
  std::unique_ptr<char[]> FCache;
  qint64 FRoundSize = 0;
  qint64 FStrmPosStart = 0;
  qint64 FStrmPosEnd = 0;
  qint64 FCachePosition = 0;
  qint64 FDataLeft = 0;
};

// Reads ahead in blocks that start at multiples of RoundSize(); reads and
// seeks inside the loaded block are served from memory. Read-only.
class TReadCacheStream : public TCachedStream {
  Q_OBJECT

public:
  static constexpr qint64 kDefaultCacheSize = 131072;

  TReadCacheStream(QIODevice* stream, bool streamOwner, qint64 memorySize = kDefaultCacheSize);
  // Opens the file read-only (others may go on writing it) and owns it; the
  // wrapper stays closed when the file cannot be opened.
  explicit TReadCacheStream(const QString& fileName);

  bool seek(qint64 position) override;

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

private:
  // Loads the block that holds the current position; false when the wrapped
  // device cannot be positioned or has nothing more there.
  bool LoadBlock();
};

// Collects writes and passes them on when the block is full, on Flush(), on
// a seek elsewhere and when the wrapper is closed or destroyed. Only
// sequential writing is meant (the line index appends). Write-only.
class TWriteCacheStream : public TCachedStream {
  Q_OBJECT

public:
  static constexpr qint64 kDefaultCacheSize = 131072;

  // Before the block's bytes go out; `process` starts true and, when the
  // handler clears it, the after-flush event is not raised.
  using THandleFlushEvent = std::function<void(TWriteCacheStream& sender, bool& process)>;
  using TNotifyEvent = std::function<void(TWriteCacheStream& sender)>;

  // memorySize 0 means the default. The block starts at the wrapped
  // device's current position.
  TWriteCacheStream(QIODevice* stream, bool streamOwner, qint64 memorySize = 0);
  // Opens or creates the file for reading and writing and owns it; the
  // wrapper stays closed when the file cannot be opened.
  explicit TWriteCacheStream(const QString& fileName, qint64 memorySize = 0);
  ~TWriteCacheStream() override;

  // Writes the block out; true when every byte of it was written.
  bool Flush();
  bool IsData() const { return FCachePosition > 0; }

  bool seek(qint64 position) override;
  void close() override;

  THandleFlushEvent OnBeforeFlush;
  TNotifyEvent OnAfterFlush;

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

private:
  bool FlushBlock();
};
