#pragma once
// Fixtures of the JPEG and EXIF suites, built in code: TIFF data of an EXIF
// block laid out byte by byte in either byte order, and JPEG files around it.
#include <QByteArray>
#include <QImage>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <ostream>
#include <vector>

// Readable failure messages for texts and line lists.
inline void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& lines, std::ostream* out)
{
  *out << "{";
  for (const QString& line : lines)
    *out << "\n  \"" << line.toStdString() << '"';
  *out << " }";
}

namespace jpegfix {

// One directory entry; `field` is the 4-byte value field as stored.
struct TEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  QByteArray field;
};

// The TIFF data of an EXIF block. Everything is placed at explicit offsets
// (counted from the byte-order mark), so a test can point anywhere.
class TTiffBlock {
public:
  explicit TTiffBlock(bool little, std::uint32_t ifd0 = 8);

  bool Little() const { return FLittle; }
  QByteArray U16(std::uint16_t value) const;
  QByteArray U32(std::uint32_t value) const;

  // An entry whose value sits in the field: a 16-bit value (padded with
  // zeros), a 32-bit value, or raw bytes (padded to 4).
  TEntry Short(std::uint16_t tag, std::uint16_t value, std::uint16_t type = 3) const;
  TEntry Long(std::uint16_t tag, std::uint32_t value, std::uint16_t type = 4) const;
  TEntry Inline(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                const QByteArray& bytes) const;
  // An entry whose field is an offset to its values.
  TEntry Far(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
             std::uint32_t offset) const;

  // Writes bytes at an offset, growing the block with zeros as needed.
  void Put(std::uint32_t offset, const QByteArray& bytes);
  // A directory: count, entries, next-directory offset.
  void Dir(std::uint32_t offset, const std::vector<TEntry>& entries, std::uint32_t next = 0);
  // Fractions (pairs of 32-bit values) at an offset.
  void Rationals(std::uint32_t offset, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& values);

  const QByteArray& Data() const { return FData; }

private:
  bool FLittle;
  QByteArray FData;
};

// A JPEG segment: FF, marker, big-endian length, payload.
QByteArray Segment(std::uint8_t marker, const QByteArray& payload);
// The APP1 payload of an EXIF block around its TIFF data.
QByteArray ExifPayload(const QByteArray& tiff);
// SOI, the segments, EOI: enough for the EXIF reader.
QByteArray MinimalJpeg(const std::vector<QByteArray>& segments);

// A picture with plenty of detail (so compression has work to do).
QImage TestPicture(int width, int height, QImage::Format format = QImage::Format_RGB888);
// Encodes with libjpeg directly (independent of the codec under test);
// subsampling 0 = 4:4:4, 1 = 4:2:2, 2 = 4:2:0. No JFIF APP0 unless asked.
QByteArray EncodeReference(const QImage& image, int quality = 90, int subsampling = 2,
                           bool progressive = false, bool jfif = false);
// A CMYK JPEG of one colour (inverted CMYK as Adobe writes it, given as the
// stored bytes), with an Adobe APP14 marker.
QByteArray EncodeCmyk(int width, int height, const std::uint8_t storedCmyk[4]);
// A JPEG written with the libjpeg API: colour with the luminance's sampling
// factors (chroma 1x1), or grey; restart markers, arithmetic coding,
// optimised tables and progression as asked.
struct TEncodeOptions {
  int lumaH = 2;
  int lumaV = 2;
  bool grey = false;
  unsigned restartInterval = 0;  // in MCUs
  bool arithmetic = false;
  bool optimize = false;
  bool progressive = false;
  int quality = 90;
};
QByteArray EncodeWith(const QImage& image, const TEncodeOptions& options);
// The same at quality 75 with the given sampling (e.g. 3x1, a layout with
// no common name).
QByteArray EncodeWithSampling(const QImage& image, int lumaH, int lumaV);
// One lossless transform by the library itself (a tjTransform code such as
// TJXOP_ROT270), with the partial edge blocks trimmed, as the command-line
// tool of the same library does with -trim.
QByteArray TransformReference(const QByteArray& jpeg, int operation);
// The library's own decoding at an eighth, to 24-bit RGB.
QImage DecodeReferenceEighth(const QByteArray& jpeg);
// Per channel of two images of one size, both taken as 24-bit RGB: the mean
// absolute difference and the largest. Images of two sizes fail the test.
struct TImageDifference {
  double mean = 0;
  int largest = 0;
};
TImageDifference Difference(const QImage& a, const QImage& b);
// Inserts segments right after SOI.
QByteArray InsertAfterSoi(const QByteArray& jpeg, const std::vector<QByteArray>& segments);
// The payload of the first segment with the marker, empty when none.
QByteArray FirstSegmentPayload(const QByteArray& jpeg, std::uint8_t marker);
// The markers of the APPn/COM segments before the first SOS, in order.
std::vector<std::uint8_t> MarkerList(const QByteArray& jpeg);

}  // namespace jpegfix
