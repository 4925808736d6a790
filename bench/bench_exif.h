/*
 * Builds EXIF blocks in memory and splices them into JPEG bytes. The small factories turn numbers
 * and texts into TTag entries, Build lays lists of these out as linked TIFF directories, and the
 * two camera functions supply fixed lists for it. WithExifBlock then wraps the result in an APP1
 * segment. Offsets inside the block count from its own first byte, so it can be placed anywhere in
 * a file unchanged.
 */
#pragma once
// A camera's EXIF block for the benchmarks' photos: little-endian TIFF data
// with the tags a camera writes and a maker note of a given size, and the
// splice that puts it first in a JPEG file, as cameras do.
#include <QByteArray>

#include <cstdint>
#include <deque>
#include <vector>

// Little-endian TIFF data with the tags a camera writes, values after each
// directory.
class TExifBuilder {
public:
  // The count is in items of the type, while Build goes by the bytes in value: a rational has
  // count 1 but 8 bytes.
  struct TTag {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    QByteArray value;  // as stored, any length
  };

  // Low byte first: 0x0112 is stored as 12 01.
  static QByteArray U16(std::uint16_t v)
  {
    QByteArray out(2, '\0');
    out[0] = char(v & 0xFF);
    out[1] = char(v >> 8);
    return out;
  }
  // The low half goes first, so 4000 (0x0FA0) becomes A0 0F 00 00.
  static QByteArray U32(std::uint32_t v) { return U16(std::uint16_t(v & 0xFFFF)) + U16(std::uint16_t(v >> 16)); }
  static TTag Short(std::uint16_t tag, std::uint16_t v) { return {tag, 3, 1, U16(v)}; }
  static TTag Long(std::uint16_t tag, std::uint32_t v) { return {tag, 4, 1, U32(v)}; }
  static TTag Ratio(std::uint16_t tag, std::uint32_t n, std::uint32_t d) { return {tag, 5, 1, U32(n) + U32(d)}; }
  static TTag Text(std::uint16_t tag, const char* text)
  {
    // TIFF counts the closing NUL of a text, so "25" has count 3.
    const QByteArray bytes = QByteArray(text) + '\0';
    return {tag, 2, std::uint32_t(bytes.size()), bytes};
  }

  // Directories in order; the pointer entries (8769 EXIF, 8825 GPS) lead,
  // in the order they come, to the directories after the first.
  static QByteArray Build(const std::vector<std::vector<TTag>>& dirs)
  {
    // The header takes 8 bytes, and its last field says that the first directory starts right
    // behind it, at offset 8.
    QByteArray out = QByteArray("II") + U16(42) + U32(8);
    std::deque<qsizetype> pointerFields;
    for (std::size_t d = 0; d < dirs.size(); ++d) {
      const std::vector<TTag>& tags = dirs[d];
      // The directory about to be written starts at the present end of the data, so the oldest
      // open pointer gets that offset. Pointer entries must therefore come in the same order as
      // the directories they lead to.
      if (d > 0 && !pointerFields.empty()) {
        out.replace(pointerFields.front(), 4, U32(std::uint32_t(out.size())));
        pointerFields.pop_front();
      }
      const qsizetype start = out.size();
      // Values start behind the 2-byte count, 12 bytes for each tag and the 4-byte link. With 9
      // tags at offset 8 that is 8 + 2 + 108 + 4 = 122.
      qsizetype data = start + 2 + qsizetype(tags.size()) * 12 + 4;
      QByteArray values;
      out += U16(std::uint16_t(tags.size()));
      // Entries are written in the order given; TIFF wants them ascending by tag, so the caller
      // lists them that way.
      for (const TTag& t : tags) {
        out += U16(t.tag) + U16(t.type) + U32(t.count);
        // The target's offset is not known yet: a zero holds the place, and its position is queued
        // for patching. The tag's own value is not used.
        if (t.tag == 0x8769 || t.tag == 0x8825) {
          pointerFields.push_back(out.size());
          out += U32(0);
        } else if (t.value.size() <= 4) {
          // Up to 4 bytes sit in the entry itself, at its start and filled up with zeros: the
          // short 1 becomes 01 00 00 00.
          out += t.value + QByteArray(4 - t.value.size(), '\0');
        } else {
          // With values from 122 on, "Orvane" and its NUL take 7 bytes there; the padding makes it
          // 8, so the next long value lands at 130.
          out += U32(std::uint32_t(data + values.size()));
          values += t.value;
          // TIFF wants values and directories at even offsets. The header and the directory sizes
          // are even, so evening out the values is enough.
          if (values.size() % 2)
            values += '\0';
        }
      }
      // No next directory: the later ones are reached through pointer entries alone.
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
  // As 31 is odd, the low byte runs through all 256 values before it repeats; index 9 gives 279 -
  // 256 = 23.
  for (int i = 0; i < makerNote.size(); ++i)
    makerNote[i] = char(i * 31);
  // Type 10 is a signed rational, so 0xFFFFFFFF over 3 under 0x9204 reads as -1/3.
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

// A camera's block without a maker note, as phones and many cameras write
// it (about 1 KB): camera, dates, exposure, and where the photo was taken.
inline QByteArray CameraExifWithoutMakerNote(int width = 4000, int height = 3000)
{
  using B = TExifBuilder;
  // Several rationals under one entry, with tag 0 until tagged() puts in the real number. The
  // latitude's three pairs read 52, 31 and 12.34.
  const auto rationals = [](std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values) {
    QByteArray bytes;
    for (const auto& [n, d] : values)
      bytes += B::U32(n) + B::U32(d);
    return B::TTag{0, 5, std::uint32_t(values.size()), bytes};
  };
  const auto tagged = [](std::uint16_t tag, B::TTag t) {
    t.tag = tag;
    return t;
  };
  // 0x8769 stands before 0x8825, so the second list becomes the EXIF directory and the third the
  // GPS one.
  return B::Build({
    {B::Text(0x010F, "Orvane"), B::Text(0x0110, "Test Camera 4000"), B::Short(0x0112, 1),
     B::Ratio(0x011A, 72, 1), B::Ratio(0x011B, 72, 1), B::Short(0x0128, 2),
     B::Text(0x0131, "Firmware 1.2.3"), B::Text(0x0132, "2019:07:14 15:20:01"),
     B::Text(0x013B, "A. Photographer"), B::Short(0x0213, 1),
     B::Text(0x8298, "Copyright 2019 A. Photographer"), {0x8769, 4, 1, {}}, {0x8825, 4, 1, {}}},
    {B::Ratio(0x829A, 1, 250), B::Ratio(0x829D, 28, 10), B::Short(0x8822, 2), B::Short(0x8827, 200),
     {0x9000, 7, 4, "0232"}, B::Text(0x9003, "2019:07:14 15:20:01"),
     B::Text(0x9004, "2019:07:14 15:20:01"), {0x9101, 7, 4, QByteArray("\1\2\3\0", 4)},
     {0x9201, 10, 1, B::U32(8) + B::U32(1)}, B::Ratio(0x9202, 30, 10),
     {0x9204, 10, 1, B::U32(0xFFFFFFFF) + B::U32(3)}, B::Ratio(0x9205, 28, 10),
     B::Short(0x9207, 5), B::Short(0x9209, 16), B::Ratio(0x920A, 50, 1),
     B::Text(0x9290, "25"), B::Text(0x9291, "25"), B::Text(0x9292, "25"),
     {0xA000, 7, 4, "0100"}, B::Short(0xA001, 1), B::Long(0xA002, std::uint32_t(width)),
     B::Long(0xA003, std::uint32_t(height)), B::Short(0xA217, 2), B::Short(0xA402, 0),
     B::Short(0xA403, 0), B::Short(0xA405, 75), B::Short(0xA406, 0)},
    {{0x0000, 1, 4, QByteArray("\2\3\0\0", 4)}, B::Text(0x0001, "N"),
     tagged(0x0002, rationals({{52, 1}, {31, 1}, {1234, 100}})), B::Text(0x0003, "E"),
     tagged(0x0004, rationals({{13, 1}, {24, 1}, {3456, 100}})), {0x0005, 1, 1, QByteArray(1, '\0')},
     B::Ratio(0x0006, 3450, 100), tagged(0x0007, rationals({{13, 1}, {20, 1}, {1, 1}})),
     B::Text(0x0012, "WGS-84"), B::Text(0x001D, "2019:07:14")},
  });
}

// The JPEG file with the EXIF block in place of its JFIF segment.
inline QByteArray WithExifBlock(const QByteArray& bytes, const QByteArray& exif)
{
  qsizetype rest = 2;
  // The segment's length counts its own two bytes but not the marker. A length of 16 gives 4 + 16
  // = 20, so bytes 2 to 19 are left out; with another marker at this place nothing is dropped.
  if (std::uint8_t(bytes[2]) == 0xFF && std::uint8_t(bytes[3]) == 0xE0)
    rest = 4 + (std::uint8_t(bytes[4]) << 8 | std::uint8_t(bytes[5]));
  // The size is given because the literal holds NULs, at which it would otherwise be cut.
  const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
  // The length has to fit 16 bits, so exif may be at most 65535 - 2 - 6 = 65527 bytes. JPEG stores
  // it high byte first, unlike the TIFF data inside.
  const int length = int(payload.size()) + 2;
  QByteArray app1("\xFF\xE1", 2);
  app1 += char(length >> 8);
  app1 += char(length & 0xFF);
  return bytes.left(2) + app1 + payload + bytes.mid(rest);
}
