#pragma once
// Fixtures of the thumbnail cache suites, independent of the streamer: cache
// files laid out byte by byte (header, data entries, a level-9 zlib
// directory of 2048-byte records) and a reader that takes a file apart the
// same way, so written files are checked by the test itself.
#include "core/text/bd_timer.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace cachefix {

struct TRecord {
  QByteArray name;  // stored bytes, at most 1024 of them are kept
  double date = 0;
  std::int64_t size = 0;
  std::uint32_t orgWidth = 0;
  std::uint32_t orgHeight = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t dataPos = 0;
  std::uint8_t redCross = 0;
  std::uint32_t id = 0;
};

struct THeader {
  QByteArray magic;  // the 32-byte field
  std::uint16_t version = 0;
  std::uint16_t headerSize = 0;
  std::uint32_t fileSize = 0;
  std::uint32_t firstData = 0;
  std::uint32_t dirPos = 0;
  std::uint32_t count = 0;
  QByteArray rest;  // bytes 52..255
};

QByteArray U32(std::uint32_t value);
QByteArray U16(std::uint16_t value);
QByteArray RecordBytes(const TRecord& record);
QByteArray HeaderBytes(std::uint32_t fileSize, std::uint32_t dirPos, std::uint32_t count,
                       std::uint16_t version = 258, std::uint16_t headerSize = 256);
QByteArray Zlib9(const QByteArray& bytes);
// Inflates one zlib stream; false for damaged or cut data.
bool Inflate(const QByteArray& bytes, QByteArray* out);

// A whole cache file: data[i] (when not empty) goes into the data area in
// order and record i's dataPos points to it unless the record names one.
struct TBuilt {
  QByteArray bytes;
  std::vector<std::uint32_t> dataPos;
  std::uint32_t dirPos = 0;
};
TBuilt BuildCacheFile(std::vector<TRecord> records, const std::vector<QByteArray>& data);

// The file taken apart; ok is false when the header or directory cannot be
// read.
struct TParsed {
  bool ok = false;
  THeader header;
  QByteArray directory;  // the compressed bytes as stored
  std::vector<TRecord> records;
};
TParsed ParseCacheFile(const QByteArray& bytes);
// The data entry at a position: its u32 length and bytes.
QByteArray DataAt(const QByteArray& file, std::uint32_t pos);
// The stored name of a record, up to its terminator.
QByteArray StoredName(const TRecord& record);

// A small JPEG of one colour, encoded with libjpeg directly.
QByteArray SolidJpeg(int width, int height, QColor color);

// A clock that moves on by a second at every reading: every paced progress
// report comes due.
class TRunningClock : public TTickClock {
public:
  std::uint32_t Now() const override { return fNow += 1000; }

private:
  mutable std::uint32_t fNow = 0;
};

// Runs `body` in a child process and gives its exit status (-1 when it did
// not exit). With `unprivileged`, a child of root becomes "nobody", so that
// file permissions bind it (folders it must reach have to allow it).
int RunInChild(const std::function<int()>& body, bool unprivileged);

}  // namespace cachefix
