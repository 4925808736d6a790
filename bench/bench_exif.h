#pragma once
// A camera's EXIF block for the benchmarks' photos: little-endian TIFF data
// with the tags a camera writes and a maker note of a given size, and the
// splice that puts it first in a JPEG file, as cameras do.
#include <QByteArray>

#include <cstdint>
#include <vector>

// Little-endian TIFF data with the tags a camera writes, values after each
// directory.
class TExifBuilder {
public:
  struct TTag {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    QByteArray value;  // as stored, any length
  };

  static QByteArray U16(std::uint16_t v)
  {
    QByteArray out(2, '\0');
    out[0] = char(v & 0xFF);
    out[1] = char(v >> 8);
    return out;
  }
  static QByteArray U32(std::uint32_t v) { return U16(std::uint16_t(v & 0xFFFF)) + U16(std::uint16_t(v >> 16)); }
  static TTag Short(std::uint16_t tag, std::uint16_t v) { return {tag, 3, 1, U16(v)}; }
  static TTag Long(std::uint16_t tag, std::uint32_t v) { return {tag, 4, 1, U32(v)}; }
  static TTag Ratio(std::uint16_t tag, std::uint32_t n, std::uint32_t d) { return {tag, 5, 1, U32(n) + U32(d)}; }
  static TTag Text(std::uint16_t tag, const char* text)
  {
    const QByteArray bytes = QByteArray(text) + '\0';
    return {tag, 2, std::uint32_t(bytes.size()), bytes};
  }

  // Directories in order; `pointer` entries (8769) are patched to the next.
  static QByteArray Build(const std::vector<std::vector<TTag>>& dirs)
  {
    QByteArray out = QByteArray("II") + U16(42) + U32(8);
    std::vector<qsizetype> pointerFields;
    for (std::size_t d = 0; d < dirs.size(); ++d) {
      const std::vector<TTag>& tags = dirs[d];
      if (d > 0)
        for (const qsizetype field : pointerFields)
          out.replace(field, 4, U32(std::uint32_t(out.size())));
      pointerFields.clear();
      const qsizetype start = out.size();
      qsizetype data = start + 2 + qsizetype(tags.size()) * 12 + 4;
      QByteArray values;
      out += U16(std::uint16_t(tags.size()));
      for (const TTag& t : tags) {
        out += U16(t.tag) + U16(t.type) + U32(t.count);
        if (t.tag == 0x8769) {
          pointerFields.push_back(out.size());
          out += U32(0);
        } else if (t.value.size() <= 4) {
          out += t.value + QByteArray(4 - t.value.size(), '\0');
        } else {
          out += U32(std::uint32_t(data + values.size()));
          values += t.value;
          if (values.size() % 2)
            values += '\0';
        }
      }
      out += U32(0);
      out += values;
    }
    return out;
  }
};

inline QByteArray CameraExif(int makerNoteBytes = 2000, int width = 4000, int height = 3000)
{
  using B = TExifBuilder;
  QByteArray makerNote(makerNoteBytes, '\0');
  for (int i = 0; i < makerNote.size(); ++i)
    makerNote[i] = char(i * 31);
  return B::Build({
    {B::Text(0x010F, "Orvane"), B::Text(0x0110, "Test Camera 4000"), B::Short(0x0112, 1),
     B::Ratio(0x011A, 72, 1), B::Ratio(0x011B, 72, 1), B::Short(0x0128, 2),
     B::Text(0x0131, "Firmware 1.2.3"), B::Text(0x0132, "2019:07:14 15:20:01"),
     {0x8769, 4, 1, {}}},
    {B::Ratio(0x829A, 1, 250), B::Ratio(0x829D, 28, 10), B::Short(0x8827, 200),
     {0x9000, 7, 4, "0230"}, B::Text(0x9003, "2019:07:14 15:20:01"),
     B::Text(0x9004, "2019:07:14 15:20:01"), {0x9204, 10, 1, B::U32(0xFFFFFFFF) + B::U32(3)},
     B::Short(0x9207, 5), B::Short(0x9209, 16), B::Ratio(0x920A, 50, 1),
     {0x927C, 7, std::uint32_t(makerNote.size()), makerNote}, B::Short(0xA001, 1),
     B::Long(0xA002, std::uint32_t(width)), B::Long(0xA003, std::uint32_t(height)), B::Ratio(0xA20E, 4000, 1),
     B::Ratio(0xA20F, 4000, 1), B::Short(0xA402, 0), B::Short(0xA403, 0)},
  });
}

// The JPEG file with the EXIF block in place of its JFIF segment.
inline QByteArray WithExifBlock(const QByteArray& bytes, const QByteArray& exif)
{
  qsizetype rest = 2;
  if (std::uint8_t(bytes[2]) == 0xFF && std::uint8_t(bytes[3]) == 0xE0)
    rest = 4 + (std::uint8_t(bytes[4]) << 8 | std::uint8_t(bytes[5]));
  const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
  const int length = int(payload.size()) + 2;
  QByteArray app1("\xFF\xE1", 2);
  app1 += char(length >> 8);
  app1 += char(length & 0xFF);
  return bytes.left(2) + app1 + payload + bytes.mid(rest);
}
