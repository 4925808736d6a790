/*
 * Builds cache files in memory and takes them apart again, with every integer in little-endian
 * order. BuildCacheFile lays out a 256-byte header, then length-prefixed data entries, then the
 * compressed directory; ParseCacheFile goes the other way, from the header's dirPos through
 * Inflate to the records. RecordBytes and ParseCacheFile spell out the same field offsets
 * separately, so a change of layout has to be made in both. The last function runs a callback in a
 * forked process.
 */
#include "tests/imaging/thumb_cache_fixtures.h"

#include "tests/imaging/jpeg_fixtures.h"

#include <QImage>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

namespace cachefix {

QByteArray U32(std::uint32_t value)
{
  QByteArray bytes(4, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

QByteArray U16(std::uint16_t value)
{
  QByteArray bytes(2, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

QByteArray RecordBytes(const TRecord& record)
{
  // Zero-filled first, so a short name ends in zeros and the bytes no field covers (1061 to 1063,
  // and 1068 onwards) stay zero.
  QByteArray bytes(2048, '\0');
  std::memcpy(bytes.data(), record.name.constData(), size_t(std::min<qsizetype>(record.name.size(), 1024)));
  // The double travels as its raw 64 bits, so the byte order can be set without converting the
  // number.
  std::uint64_t dateBits = 0;
  std::memcpy(&dateBits, &record.date, 8);
  qToLittleEndian(dateBits, bytes.data() + 1024);
  qToLittleEndian(record.size, bytes.data() + 1032);
  qToLittleEndian(record.orgWidth, bytes.data() + 1040);
  qToLittleEndian(record.orgHeight, bytes.data() + 1044);
  qToLittleEndian(record.width, bytes.data() + 1048);
  qToLittleEndian(record.height, bytes.data() + 1052);
  qToLittleEndian(record.dataPos, bytes.data() + 1056);
  bytes[1060] = char(record.redCross);
  qToLittleEndian(record.id, bytes.data() + 1064);
  return bytes;
}

QByteArray HeaderBytes(std::uint32_t fileSize, std::uint32_t dirPos, std::uint32_t count,
                       std::uint16_t version, std::uint16_t headerSize)
{
  QByteArray header(256, '\0');
  const char magic[] = "Orvane Picrova Index File\x1B";
  // Copies 26 bytes without the literal's terminator; bytes 26 to 31 of the field stay zero.
  std::memcpy(header.data(), magic, sizeof magic - 1);
  qToLittleEndian(version, header.data() + 32);
  qToLittleEndian(headerSize, header.data() + 34);
  qToLittleEndian(fileSize, header.data() + 36);
  // The first data position is fixed at 256, even when a caller passes another headerSize.
  qToLittleEndian(std::uint32_t(256), header.data() + 40);
  qToLittleEndian(dirPos, header.data() + 44);
  qToLittleEndian(count, header.data() + 48);
  return header;
}

QByteArray Zlib9(const QByteArray& bytes)
{
  // compressBound gives the worst case; compress2 then overwrites size with the length really
  // used, and the buffer is cut to it.
  uLongf size = compressBound(uLong(bytes.size()));
  QByteArray out(qsizetype(size), '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()), 9) != Z_OK)
    return {};
  out.resize(qsizetype(size));
  return out;
}

bool Inflate(const QByteArray& bytes, QByteArray* out)
{
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    return false;
  out->clear();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z.avail_in = uInt(bytes.size());
  char buffer[65536];
  int code = Z_OK;
  // Cut input ends the loop too: once inflate can make no progress it returns Z_BUF_ERROR, so the
  // result is false. Bytes after the end of the stream are ignored.
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    code = inflate(&z, Z_NO_FLUSH);
    out->append(buffer, qsizetype(sizeof buffer - z.avail_out));
  } while (code == Z_OK);
  inflateEnd(&z);
  return code == Z_STREAM_END;
}

// Positions count from the start of the file. With data of 5, 0 and 3 bytes, the entries land at
// 256, 0 (none) and 265, the area is 16 bytes long and dirPos is 272.
TBuilt BuildCacheFile(std::vector<TRecord> records, const std::vector<QByteArray>& data)
{
  TBuilt built;
  QByteArray area;
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::uint32_t pos = 0;
    if (i < data.size() && !data[i].isEmpty()) {
      pos = std::uint32_t(256 + area.size());
      area += U32(std::uint32_t(data[i].size())) + data[i];
    }
    // Keeps the real position even when the record names its own, so a test can still find and
    // patch the entry.
    built.dataPos.push_back(pos);
    if (records[i].dataPos == 0)
      records[i].dataPos = pos;
  }
  QByteArray recordBytes;
  for (const TRecord& r : records)
    recordBytes += RecordBytes(r);
  built.dirPos = std::uint32_t(256 + area.size());
  const QByteArray directory = Zlib9(recordBytes);
  const std::uint32_t size = std::uint32_t(256 + area.size() + directory.size());
  built.bytes = HeaderBytes(size, built.dirPos, std::uint32_t(records.size())) + area + directory;
  return built;
}

TParsed ParseCacheFile(const QByteArray& bytes)
{
  TParsed parsed;
  if (bytes.size() < 256)
    return parsed;
  const char* p = bytes.constData();
  THeader& h = parsed.header;
  h.magic = bytes.left(32);
  h.version = qFromLittleEndian<std::uint16_t>(p + 32);
  h.headerSize = qFromLittleEndian<std::uint16_t>(p + 34);
  h.fileSize = qFromLittleEndian<std::uint32_t>(p + 36);
  h.firstData = qFromLittleEndian<std::uint32_t>(p + 40);
  h.dirPos = qFromLittleEndian<std::uint32_t>(p + 44);
  h.count = qFromLittleEndian<std::uint32_t>(p + 48);
  h.rest = bytes.mid(52, 204);
  if (h.dirPos > std::uint32_t(bytes.size()))
    return parsed;
  parsed.directory = bytes.mid(h.dirPos);
  QByteArray raw;
  // A directory must inflate to whole records. The header's count is not compared with their
  // number, so a test has to check that itself.
  if (!Inflate(parsed.directory, &raw) || raw.size() % 2048 != 0)
    return parsed;
  for (qsizetype at = 0; at < raw.size(); at += 2048) {
    const char* r = raw.constData() + at;
    TRecord record;
    record.name = QByteArray(r, 1024);
    std::uint64_t bits = qFromLittleEndian<std::uint64_t>(r + 1024);
    std::memcpy(&record.date, &bits, 8);
    record.size = qFromLittleEndian<std::int64_t>(r + 1032);
    record.orgWidth = qFromLittleEndian<std::uint32_t>(r + 1040);
    record.orgHeight = qFromLittleEndian<std::uint32_t>(r + 1044);
    record.width = qFromLittleEndian<std::uint32_t>(r + 1048);
    record.height = qFromLittleEndian<std::uint32_t>(r + 1052);
    record.dataPos = qFromLittleEndian<std::uint32_t>(r + 1056);
    record.redCross = std::uint8_t(r[1060]);
    record.id = qFromLittleEndian<std::uint32_t>(r + 1064);
    parsed.records.push_back(record);
  }
  parsed.ok = true;
  return parsed;
}

QByteArray DataAt(const QByteArray& file, std::uint32_t pos)
{
  // Widened before adding: in 32 bits, a position near the top of the range would wrap and pass
  // the check.
  if (qsizetype(pos) + 4 > file.size())
    return {};
  const std::uint32_t n = qFromLittleEndian<std::uint32_t>(file.constData() + pos);
  // A length that runs past the end gives just the bytes that are left.
  return file.mid(qsizetype(pos) + 4, qsizetype(n));
}

QByteArray StoredName(const TRecord& record)
{
  const qsizetype end = record.name.indexOf('\0');
  return end < 0 ? record.name : record.name.left(end);
}

QByteArray SolidJpeg(int width, int height, QColor color)
{
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(color);
  return jpegfix::EncodeReference(image, 95, 0);
}

int RunInChild(const std::function<int()>& body, bool unprivileged)
{
  // Flushed before the fork, otherwise the child would inherit buffered output and could write it
  // a second time.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first, since after setuid the process may no longer change it. A failed drop
    // exits with 99.
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace cachefix
