#pragma once
// A cache file whose directory counts millions of records, every one the
// same name, as small as deflate can make it: its count fits the stream, so
// only a bound on what a folder can need refuses it. Made in a moment: one
// slice of records is deflated once, ended by a full flush so that it stands
// alone, and repeated; the checksum is combined, not computed over the
// gigabytes the directory inflates to.
#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace crowdedfix {

inline constexpr int kRecordBytes = 2048;
inline constexpr std::uint32_t kHeaderBytes = 256;

namespace detail {

// Deflates `in` (level 9) into the stream's output with this flush.
inline QByteArray Deflate(z_stream& z, const QByteArray& in, int flush)
{
  QByteArray out(qsizetype(deflateBound(&z, uLong(in.size())) + 64), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, flush);
  out.truncate(out.size() - qsizetype(z.avail_out));
  return out;
}

}  // namespace detail

// The whole file: header, no data, and a directory of `records` records
// named `name`.
inline QByteArray CrowdedCacheFile(std::uint32_t records, const QByteArray& name)
{
  constexpr std::uint32_t kSlice = 512;
  QByteArray record(kRecordBytes, '\0');
  std::memcpy(record.data(), name.constData(), size_t(name.size()));
  const QByteArray slice = record.repeated(kSlice);
  const std::uint32_t slices = records / kSlice;
  const QByteArray tail = record.repeated(records % kSlice);

  z_stream z{};
  deflateInit(&z, 9);
  QByteArray directory;
  if (slices > 0) {
    // The first slice carries the stream's header; the next one, deflated
    // from the same reset state, is what every further slice deflates to.
    directory = detail::Deflate(z, slice, Z_FULL_FLUSH);
    const QByteArray again = detail::Deflate(z, slice, Z_FULL_FLUSH);
    directory.reserve(directory.size() + again.size() * qsizetype(slices) + 1024);
    for (std::uint32_t i = 1; i < slices; ++i)
      directory += again;
  }
  QByteArray end = detail::Deflate(z, tail, Z_FINISH);
  deflateEnd(&z);

  const auto sum = [](const QByteArray& bytes) {
    return adler32(1, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
  };
  uLong checksum = 1;  // of nothing
  const uLong sliceSum = sum(slice);
  for (std::uint32_t i = 0; i < slices; ++i)
    checksum = adler32_combine(checksum, sliceSum, z_off_t(slice.size()));
  checksum = adler32_combine(checksum, sum(tail), z_off_t(tail.size()));
  qToBigEndian<std::uint32_t>(std::uint32_t(checksum), end.data() + end.size() - 4);
  directory += end;

  QByteArray header(kHeaderBytes, '\0');
  const char magic[] = "Orvane Picrova Index File\x1B";
  std::memcpy(header.data(), magic, sizeof magic - 1);
  qToLittleEndian<std::uint16_t>(258, header.data() + 32);
  qToLittleEndian<std::uint16_t>(256, header.data() + 34);
  qToLittleEndian<std::uint32_t>(kHeaderBytes + std::uint32_t(directory.size()), header.data() + 36);
  qToLittleEndian<std::uint32_t>(kHeaderBytes, header.data() + 40);
  qToLittleEndian<std::uint32_t>(kHeaderBytes, header.data() + 44);
  qToLittleEndian<std::uint32_t>(records, header.data() + 48);
  return header + directory;
}

}  // namespace crowdedfix
