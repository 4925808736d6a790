// The BMP writer and the reader of the resolution fields of a BMP header.
#include "imaging/graphic.h"
#include "imaging/bitmap/image_writers.h"
#include "imaging/readers/reader_graphic.h"

#include <QVector>

#include <cstring>
#include <utility>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Writes byte by byte, low byte first, so the result depends neither on the host's byte order nor
// on the alignment of p.
void PutU16(std::uint8_t* p, std::uint32_t v)
{
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v)
{
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

// The depth and the pixel layout of a bitmap without palette; any depth
// the file cannot hold goes in 24 bits.
struct TDirectLayout {
  int bits;
  QImage::Format format;
};

// 15 is a marker for the 5-5-5 layout and not a depth for the file; WriteBmp turns it into 16.
TDirectLayout DirectLayoutFor(TPixelFormat format)
{
  switch (format) {
  case TPixelFormat::pf15bit:
    return {15, QImage::Format_RGB555};
  case TPixelFormat::pf16bit:
    return {16, QImage::Format_RGB16};
  case TPixelFormat::pf32bit:
    return {32, QImage::Format_ARGB32};
  default:
    return {24, QImage::Format_BGR888};
  }
}

}  // namespace

// Brings the pixels into a layout close to the file's, computes all sizes, then fills one zeroed
// buffer with headers, masks or palette, and rows. Both exceptions thrown here come before that
// buffer is allocated.
QByteArray WriteBmp(const TBitmap& bitmap, std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter)
{
  if (bitmap.Empty())
    throw EInvalidGraphic(QStringLiteral("Cannot save an empty bitmap."));
  const QImage& source = bitmap.Image();
  const int width = source.width();
  const int height = source.height();

  QImage pixels;
  QVector<QRgb> palette;
  int bits = 0;
  if (IsIndexedPixelFormat(bitmap.PixelFormat())) {
    TIndexedPixels indexed = IndexedPixelsOf(bitmap);
    pixels = std::move(indexed.Image);
    palette = std::move(indexed.Palette);
    bits = indexed.Bits;
  } else {
    const TDirectLayout layout = DirectLayoutFor(bitmap.PixelFormat());
    bits = layout.bits;
    pixels = source.convertToFormat(layout.format);
  }

  // Uncompressed 16-bit BMP data means 5-5-5 by definition, so only the 5-6-5 layout needs the bit
  // field type and its three 4-byte masks.
  const int fileBits = bits == 15 ? 16 : bits;
  const std::uint32_t compression = bits == 16 ? kBiBitfields : kBiRgb;
  const int masksSize = bits == 16 ? 12 : 0;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes. The 64-bit arithmetic keeps the size test below meaningful for large
  // images.
  const std::int64_t stride = (std::int64_t(width) * fileBits + 31) / 32 * 4;
  const std::int64_t imageSize = stride * height;
  const std::int64_t offBits =
    kFileHeaderSize + kInfoHeaderSize + masksSize + std::int64_t(palette.size()) * 4;
  const std::int64_t fileSize = offBits + imageSize;
  if (fileSize > 0x7FFFFFFF)
    throw EImageSizeError("Image size out of range");

  // The zeros are needed: the reserved header fields, the fourth byte of each palette entry and
  // the row padding are never written, and the 4-bit case ORs into its bytes.
  QByteArray data(qsizetype(fileSize), '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(data.data());
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out + 2, std::uint32_t(fileSize));
  PutU32(out + 10, std::uint32_t(offBits));
  std::uint8_t* info = out + kFileHeaderSize;
  PutU32(info + 0, kInfoHeaderSize);
  PutU32(info + 4, std::uint32_t(width));
  PutU32(info + 8, std::uint32_t(height));  // positive: rows bottom-up
  PutU16(info + 12, 1);
  PutU16(info + 14, std::uint32_t(fileBits));
  PutU32(info + 16, compression);
  PutU32(info + 20, std::uint32_t(imageSize));
  PutU32(info + 24, std::uint32_t(xPelsPerMeter));
  PutU32(info + 28, std::uint32_t(yPelsPerMeter));
  PutU32(info + 32, std::uint32_t(palette.size()));
  std::uint8_t* p = info + kInfoHeaderSize;
  if (bits == 16) {
    // Red, green and blue masks of the 5-6-5 layout, in the order the format expects.
    PutU32(p, 0xF800);
    PutU32(p + 4, 0x07E0);
    PutU32(p + 8, 0x001F);
    p += 12;
  }
  for (QRgb c : palette) {
    p[0] = std::uint8_t(qBlue(c));
    p[1] = std::uint8_t(qGreen(c));
    p[2] = std::uint8_t(qRed(c));
    p += 4;
  }

  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = pixels.constScanLine(y);
    // Image row 0 goes to the end of the data, to match the positive height in the header.
    std::uint8_t* row = out + offBits + stride * (height - 1 - y);
    switch (bits) {
    case 1:
      std::memcpy(row, in, std::size_t(width + 7) / 8);
      // With a width of 10, two bits of the last byte are used: 0xFF00 >> 2 is 0x3FC0, whose low
      // byte 0xC0 keeps just the top two.
      if (width % 8)  // bits past the last pixel are 0
        row[width / 8] &= std::uint8_t(0xFF00 >> (width % 8));
      break;
    // The left pixel takes the high half of the byte: indices 3 and 10 become 0x3A.
    // IndexedPixelsOf reports 4 bits only for palettes of at most 16 entries, so each index fits.
    case 4:
      for (int x = 0; x < width; ++x)
        row[x / 2] |= std::uint8_t(x % 2 ? in[x] & 0x0F : in[x] << 4);
      break;
    case 8:
      std::memcpy(row, in, std::size_t(width));
      break;
    case 15:
    case 16: {
      // QImage holds these pixels as words in host order; PutU16 stores them low byte first.
      const auto* words = reinterpret_cast<const std::uint16_t*>(in);
      for (int x = 0; x < width; ++x)
        PutU16(row + 2 * x, words[x]);
      break;
    }
    case 24:
      // Format_BGR888 already has the file's byte order, so the row is copied without its QImage
      // padding.
      std::memcpy(row, in, std::size_t(width) * 3);
      break;
    case 32: {
      const auto* argb = reinterpret_cast<const QRgb*>(in);
      for (int x = 0; x < width; ++x) {
        row[4 * x] = std::uint8_t(qBlue(argb[x]));
        row[4 * x + 1] = std::uint8_t(qGreen(argb[x]));
        row[4 * x + 2] = std::uint8_t(qRed(argb[x]));
        row[4 * x + 3] = std::uint8_t(qAlpha(argb[x]));
      }
      break;
    }
    default:
      break;
    }
  }
  return data;
}

// On false the two results are left untouched, so the caller has to supply its own values. The 54
// bytes required are exactly what TBitmapRes::LoadFromStream peeks.
bool ReadBmpResolution(const std::uint8_t* data, std::int64_t size, std::int32_t& xPelsPerMeter,
                       std::int32_t& yPelsPerMeter)
{
  if (!data || size < kFileHeaderSize + kInfoHeaderSize)
    return false;
  const std::uint8_t* info = data + kFileHeaderSize;
  const auto headerSize = LELong(info);
  // A core header (12 bytes) and anything shorter than 40 bytes has no resolution.
  if (headerSize < kInfoHeaderSize)
    return false;
  xPelsPerMeter = std::int32_t(LELong(info + 24));
  yPelsPerMeter = std::int32_t(LELong(info + 28));
  return true;
}
