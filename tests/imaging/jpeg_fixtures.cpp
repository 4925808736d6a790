/*
 * Builds EXIF and JPEG bytes for tests, makes reference results with the JPEG library and measures
 * how far two images differ. A TTiffBlock is filled at chosen offsets, its data is wrapped by
 * ExifPayload and Segment, and MinimalJpeg or InsertAfterSoi puts the segment into a file.
 * Encoding and transforming go through the TurboJPEG API, while the encoder with detailed options
 * and the eighth-size decoder drive the libjpeg API directly. FindSegment and MarkerList walk the
 * header segments of finished files by their length fields.
 */
#include "tests/imaging/jpeg_fixtures.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdio>
#include <jpeglib.h>

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace jpegfix {

// Writes the 8-byte header: byte-order mark, 42 and the offset of the first directory. The offset
// is only recorded, so the caller must place a directory there with Dir.
TTiffBlock::TTiffBlock(bool little, std::uint32_t ifd0) : FLittle(little)
{
  Put(0, QByteArray(little ? "II" : "MM") + U16(42) + U32(ifd0));
}

// Byte order is decided here alone, and the other writers build on it: 0x0112 becomes 12 01 in a
// little-endian block and 01 12 in a big-endian one.
QByteArray TTiffBlock::U16(std::uint16_t value) const
{
  QByteArray out(2, '\0');
  out[FLittle ? 0 : 1] = char(value & 0xFF);
  out[FLittle ? 1 : 0] = char(value >> 8);
  return out;
}

QByteArray TTiffBlock::U32(std::uint32_t value) const
{
  const QByteArray low = U16(std::uint16_t(value & 0xFFFF));
  const QByteArray high = U16(std::uint16_t(value >> 16));
  return FLittle ? low + high : high + low;
}

// The value fills the first two bytes of the field in both byte orders. Big-endian 6 is 00 06 00
// 00, whereas Long would store 00 00 00 06.
TEntry TTiffBlock::Short(std::uint16_t tag, std::uint16_t value, std::uint16_t type) const
{
  return {tag, type, 1, U16(value) + QByteArray(2, '\0')};
}

TEntry TTiffBlock::Long(std::uint16_t tag, std::uint32_t value, std::uint16_t type) const
{
  return {tag, type, 1, U32(value)};
}

// Bytes are stored as given, without swapping, and anything past the fourth is dropped. The count
// is not derived from them, so a test can make the two disagree.
TEntry TTiffBlock::Inline(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                          const QByteArray& bytes) const
{
  QByteArray field = bytes.left(4);
  field.append(QByteArray(4 - field.size(), '\0'));
  return {tag, type, count, field};
}

TEntry TTiffBlock::Far(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                       std::uint32_t offset) const
{
  return {tag, type, count, U32(offset)};
}

void TTiffBlock::Put(std::uint32_t offset, const QByteArray& bytes)
{
  // The block never shrinks, and bytes already there are overwritten. Putting 4 bytes at offset 20
  // of an 8-byte block appends 16 zeros, then fills the last 4.
  const qsizetype end = qsizetype(offset) + bytes.size();
  if (FData.size() < end)
    FData.append(QByteArray(end - FData.size(), '\0'));
  std::memcpy(FData.data() + offset, bytes.constData(), size_t(bytes.size()));
}

// Takes 2 + 12 * n + 4 bytes when each field holds 4 bytes: two entries at offset 8 end at 38, the
// first offset free for far values. Entries keep the order given; nothing sorts them by tag.
void TTiffBlock::Dir(std::uint32_t offset, const std::vector<TEntry>& entries, std::uint32_t next)
{
  QByteArray bytes = U16(std::uint16_t(entries.size()));
  for (const TEntry& entry : entries)
    bytes += U16(entry.tag) + U16(entry.type) + U32(entry.count) + entry.field;
  bytes += U32(next);
  Put(offset, bytes);
}

void TTiffBlock::Rationals(std::uint32_t offset,
                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& values)
{
  QByteArray bytes;
  for (const auto& [numerator, denominator] : values)
    bytes += U32(numerator) + U32(denominator);
  Put(offset, bytes);
}

QByteArray Segment(std::uint8_t marker, const QByteArray& payload)
{
  // The length counts its own two bytes but not the marker, so a payload may have at most 65533
  // bytes. For 300 bytes it is 302, written as 01 2E.
  const int length = int(payload.size()) + 2;
  QByteArray out;
  out += char(0xFF);
  out += char(marker);
  out += char(length >> 8);
  out += char(length & 0xFF);
  return out + payload;
}

QByteArray ExifPayload(const QByteArray& tiff)
{
  // The explicit size keeps the two zero bytes; without it the text would end at the first one.
  return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray MinimalJpeg(const std::vector<QByteArray>& segments)
{
  QByteArray out("\xFF\xD8", 2);
  for (const QByteArray& segment : segments)
    out += segment;
  return out + QByteArray("\xFF\xD9", 2);
}

QImage TestPicture(int width, int height, QImage::Format format)
{
  QImage image(width, height, QImage::Format_RGB888);
  // A fixed seed gives the same picture on every run, so comparisons are repeatable.
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) & 0x1F);
      // The ramp plus noise of 0 to 31 wraps at 256, which adds hard edges: 255 + 10 is stored as
      // 9. The max avoids dividing by zero when the picture is one pixel wide.
      row[3 * x] = std::uint8_t((x * 255 / std::max(1, width - 1) + noise) & 0xFF);
      row[3 * x + 1] = std::uint8_t((y * 255 / std::max(1, height - 1)) & 0xFF);
      row[3 * x + 2] = std::uint8_t(((x + y) * 4 + noise) & 0xFF);
    }
  }
  return format == QImage::Format_RGB888 ? image : image.convertToFormat(format);
}

namespace {

// Owns the handle so that it is destroyed when a throw leaves the function too. Copying is
// disabled because two owners would destroy it twice.
struct TjHandle {
  tjhandle h;
  explicit TjHandle(tjhandle handle) : h(handle)
  {
    if (!h)
      throw std::runtime_error("turbojpeg handle");
  }
  ~TjHandle() { tjDestroy(h); }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
};

QByteArray Compress(const unsigned char* pixels, int width, int pitch, int height, int format,
                    int samp, int quality, int flags)
{
  TjHandle tj(tjInitCompress());
  // A null pointer makes the library allocate the output, which must go back through tjFree once
  // it has been copied.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj.h, pixels, width, pitch, height, format, &out, &size, samp, quality,
                  flags) != 0) {
    tjFree(out);
    throw std::runtime_error(tjGetErrorStr2(tj.h));
  }
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  tjFree(out);
  return bytes;
}

}  // namespace

QByteArray TransformReference(const QByteArray& jpeg, int operation)
{
  TjHandle tj(tjInitTransform());
  tjtransform transform{};
  transform.op = operation;
  // Drops edge blocks that cannot be moved: a 100-pixel-wide 4:2:0 picture has 16-pixel units, so
  // a horizontal flip leaves 96 columns.
  transform.options = TJXOPT_TRIM;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjTransform(tj.h, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                  static_cast<unsigned long>(jpeg.size()), 1, &out, &size, &transform, 0) != 0) {
    tjFree(out);
    throw std::runtime_error(tjGetErrorStr2(tj.h));
  }
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  tjFree(out);
  return bytes;
}

namespace {

// Offset just past the first segment with the marker, or 0.
struct TSegmentSpan {
  qsizetype start = -1;  // at FF
  qsizetype end = -1;    // past the payload
};

// Starts behind the two SOI bytes and hops from segment to segment. It stops at SOS, since
// compressed data without length fields follows, or at EOI. A segment at 2 with length 16 gives
// start 2 and end 20; when nothing matches, both stay -1.
TSegmentSpan FindSegment(const QByteArray& jpeg, std::uint8_t marker)
{
  qsizetype pos = 2;
  while (pos + 4 <= jpeg.size() && std::uint8_t(jpeg[pos]) == 0xFF) {
    const std::uint8_t m = std::uint8_t(jpeg[pos + 1]);
    if (m == 0xDA || m == 0xD9)
      break;
    // The casts matter because char may be signed, and a length byte of 0x80 or more would turn
    // negative.
    const int length = std::uint8_t(jpeg[pos + 2]) << 8 | std::uint8_t(jpeg[pos + 3]);
    if (m == marker)
      return {pos, pos + 2 + length};
    pos += 2 + length;
  }
  return {};
}

}  // namespace

QByteArray EncodeReference(const QImage& image, int quality, int subsampling, bool progressive,
                           bool jfif)
{
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const int samp = subsampling == 0 ? TJSAMP_444 : subsampling == 1 ? TJSAMP_422 : TJSAMP_420;
  QByteArray bytes = Compress(rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                              TJPF_RGB, samp, quality, progressive ? TJFLAG_PROGRESSIVE : 0);
  // The library writes a JFIF APP0 by itself for these colour files, so it is cut out afterwards.
  if (!jfif) {
    const TSegmentSpan app0 = FindSegment(bytes, 0xE0);
    if (app0.start > 0)
      bytes.remove(app0.start, app0.end - app0.start);
  }
  return bytes;
}

QByteArray EncodeCmyk(int width, int height, const std::uint8_t storedCmyk[4])
{
  QByteArray pixels;
  for (int i = 0; i < width * height; ++i)
    pixels.append(reinterpret_cast<const char*>(storedCmyk), 4);
  return Compress(reinterpret_cast<const unsigned char*>(pixels.constData()), width, width * 4,
                  height, TJPF_CMYK, TJSAMP_444, 95, 0);
}

// The call order matters: jpeg_set_defaults needs the input colour space and resets sampling,
// restart interval and coding flags, so the options are applied after it and before
// jpeg_start_compress.
QByteArray EncodeWith(const QImage& image, const TEncodeOptions& options)
{
  const QImage source =
    image.convertToFormat(options.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // fixtures are valid: errors end the test run
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(source.width());
  cinfo.image_height = JDIMENSION(source.height());
  cinfo.input_components = options.grey ? 1 : 3;
  cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (!options.grey) {
    // Chroma stays at 1x1, so the luma factors set the ratio: 2x2 halves chroma in both
    // directions. Grey has a single component and keeps its defaults.
    cinfo.comp_info[0].h_samp_factor = options.lumaH;
    cinfo.comp_info[0].v_samp_factor = options.lumaV;
    for (int c = 1; c < 3; ++c)
      cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  }
  cinfo.restart_interval = options.restartInterval;
  cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
  cinfo.optimize_coding = options.optimize ? TRUE : FALSE;
  if (options.progressive)
    jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The API takes a non-const row although it only reads it. Writing the row advances
    // next_scanline, which ends the loop.
    JSAMPROW row = const_cast<JSAMPROW>(source.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The pointer and size are final only after jpeg_finish_compress. Destroying the compressor does
  // not release this buffer, hence the free below.
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  free(out);
  return bytes;
}

QByteArray EncodeWithSampling(const QImage& image, int lumaH, int lumaV)
{
  TEncodeOptions options;
  options.lumaH = lumaH;
  options.lumaV = lumaV;
  options.quality = 75;
  return EncodeWith(image, options);
}

QImage DecodeReferenceEighth(const QByteArray& jpeg)
{
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // fixtures are valid: errors end the test run
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Scale and output colours must be set after the header is read, which resets them, and before
  // decompression starts, which computes the output size. Sizes round up: 100 pixels become 13.
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  cinfo.out_color_space = JCS_EXT_RGB;
  jpeg_start_decompress(&cinfo);
  QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Rows are addressed singly because QImage pads them to 4 bytes: 13 pixels take 39 bytes but
    // occupy 40.
    JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

TImageDifference Difference(const QImage& a, const QImage& b)
{
  const QImage x = a.convertToFormat(QImage::Format_RGB888);
  const QImage y = b.convertToFormat(QImage::Format_RGB888);
  EXPECT_EQ(x.size(), y.size());
  // EXPECT_EQ records the failure but does not return, so this exit keeps the loops from reading
  // past the smaller image. The huge values also fail a caller's upper limits.
  if (x.size() != y.size())
    return {1e9, 255};
  TImageDifference d;
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const uchar* p = x.constScanLine(row);
    const uchar* q = y.constScanLine(row);
    // Counts channel bytes, leaving out row padding. In a 2x1 image with one channel off by 6, the
    // mean is 6 / 6 = 1 and the largest is 6.
    for (int i = 0; i < x.width() * 3; ++i) {
      const int diff = std::abs(int(p[i]) - int(q[i]));
      sum += diff;
      d.largest = std::max(d.largest, diff);
    }
  }
  d.mean = sum / (double(x.width()) * x.height() * 3);
  return d;
}

// The new segments come before those already in the file, including an APP0.
QByteArray InsertAfterSoi(const QByteArray& jpeg, const std::vector<QByteArray>& segments)
{
  QByteArray out = jpeg.left(2);
  for (const QByteArray& segment : segments)
    out += segment;
  return out + jpeg.mid(2);
}

QByteArray FirstSegmentPayload(const QByteArray& jpeg, std::uint8_t marker)
{
  const TSegmentSpan span = FindSegment(jpeg, marker);
  if (span.start < 0)
    return {};
  // Skips the marker and length, 4 bytes in all. A segment with no payload also gives an empty
  // result, so it looks the same as a missing one.
  return jpeg.mid(span.start + 4, span.end - span.start - 4);
}

std::vector<std::uint8_t> MarkerList(const QByteArray& jpeg)
{
  std::vector<std::uint8_t> markers;
  qsizetype pos = 2;
  while (pos + 4 <= jpeg.size() && std::uint8_t(jpeg[pos]) == 0xFF) {
    const std::uint8_t m = std::uint8_t(jpeg[pos + 1]);
    if (m == 0xDA || m == 0xD9)
      break;
    // Other segments, such as tables and frame headers, are stepped over without being listed.
    // Repeated markers are kept, so tests can check both count and order.
    if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE)
      markers.push_back(m);
    const int length = std::uint8_t(jpeg[pos + 2]) << 8 | std::uint8_t(jpeg[pos + 3]);
    pos += 2 + length;
  }
  return markers;
}

}  // namespace jpegfix
