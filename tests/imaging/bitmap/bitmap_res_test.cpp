/*
 * Checks how a bitmap picture keeps, defaults and stores its resolution in pixels per metre, and
 * how bitmaps are written as BMP files. Header fields are read straight from the written bytes at
 * fixed offsets, while Qt's own BMP reader decodes the same bytes to check the pixels. Loading is
 * fed both with files the picture saved itself and with tiny files built by hand for a chosen
 * header length. A zero resolution is the case to watch: assigning replaces it with the screen
 * default, while setting or loading keeps it.
 */
#include "imaging/bitmap/bitmap_res.h"

#include "imaging/readers/format_registry.h"
#include "imaging/bitmap/image_writers.h"

#include "tests/support/test_env.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Joins the bytes lowest first, so the result is the little-endian BMP field whatever the byte
// order of the host. The caller must make sure that data holds offset + 4 bytes.
std::uint32_t U32(const QByteArray& data, int offset)
{
  // Read as unsigned bytes, because char may be signed and a byte such as 0xF8 would then fill the
  // upper bits with ones.
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData() + offset);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

std::uint16_t U16(const QByteArray& data, int offset)
{
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData() + offset);
  return std::uint16_t(p[0] | p[1] << 8);
}

// The reverse of U32: 11811 is 0x2E23 and is stored as 23 2E 00 00. The callers size the array
// before they write into it.
void Put32(QByteArray& data, int offset, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    data[offset + i] = char(v >> (8 * i));
}

QImage Colours(int width, int height)
{
  QImage image(width, height, QImage::Format_RGB32);
  // The fixed seed makes equal calls give equal pixels, so a failure can be repeated.
  QRandomGenerator random(5);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
  return image;
}

// A palette image with `colours` entries whose pixels use all of them.
TBitmap Indexed(int width, int height, int colours, TPixelFormat tag)
{
  QImage image(width, height, QImage::Format_Indexed8);
  QVector<QRgb> table;
  // qRgb keeps the low eight bits of each channel, so the sums may leave 0 to 255: entry 24 has
  // green 255 - 264 = -9, stored as 247.
  for (int i = 0; i < colours; ++i)
    table.push_back(qRgb(i * 37 % 256, 255 - i * 11, i * 5));
  image.setColorTable(table);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.scanLine(y)[x] = uchar((x + 3 * y) % colours);
  // QImage has no four-bit format, so the depth wanted travels in the tag while the pixels stay
  // one byte each.
  return TBitmap(image, tag);
}

// The bitmap goes in before the resolution, since the setters also pass a positive value on to the
// image the picture holds at that moment.
void Fill(TBitmapRes& res, const TBitmap& bitmap, int x, int y)
{
  res.Bitmap() = bitmap;
  res.SetXPelsPerMeter(x);
  res.SetYPelsPerMeter(y);
}

TEST(BitmapRes, NewBitmapsAndAssignTakeTheScreenDefault)
{
  // The offscreen screen has 96 dpi: 96 / 0.0254 = 3779.5 rounds to 3780.
  EXPECT_EQ(ScreenPelsPerMeter(), 3780);
  TBitmapRes fresh;
  EXPECT_EQ(fresh.XPelsPerMeter(), 3780);
  EXPECT_EQ(fresh.YPelsPerMeter(), 3780);

  // Both values must be positive to be taken over. One bad value discards the pair, so 11811 with
  // 0 gives 3780 for both.
  struct {
    const char* name;
    int x, y;
    int expectX, expectY;
  } const rows[] = {
    {"print resolution", 11811, 2835, 11811, 2835},
    {"zero", 0, 0, 3780, 3780},
    {"one zero", 11811, 0, 3780, 3780},
    {"negative", -5, 11811, 3780, 3780},
  };
  for (const auto& row : rows) {
    TBitmapRes source;
    Fill(source, TBitmap(Colours(3, 2)), row.x, row.y);
    TBitmapRes target;
    // Moves the target off the default, so that a 3780 found later must come from Assign.
    target.SetXPelsPerMeter(1);
    target.Assign(source);
    EXPECT_EQ(target.XPelsPerMeter(), row.expectX) << row.name;
    EXPECT_EQ(target.YPelsPerMeter(), row.expectY) << row.name;
    EXPECT_EQ(target.Image().pixel(1, 1), source.Image().pixel(1, 1)) << row.name;
  }

  // A plain bitmap picture brings no resolution, whatever its bitmap holds.
  TBitmapPicture plain;
  plain.Bitmap() = TBitmap(Colours(2, 2));
  plain.Bitmap().XPelsPerMeter = 11811;
  TBitmapRes target;
  // 500 is neither the default nor the 11811 of the plain bitmap, so the check tells a reset from
  // a value left over or copied.
  Fill(target, TBitmap(Colours(1, 1)), 500, 500);
  target.Assign(plain);
  EXPECT_EQ(target.XPelsPerMeter(), 3780);
  EXPECT_EQ(target.Width(), 2);
}

TEST(BitmapRes, ZeroIsKeptWhileTheImageHoldsTheLastPositiveValue)
{
  TBitmapRes res;
  Fill(res, TBitmap(Colours(2, 2)), 11811, 11811);
  EXPECT_EQ(res.Image().dotsPerMeterX(), 11811);
  // From here the picture and its image disagree on purpose. Code that must tell zero from a real
  // resolution has to ask the picture.
  res.SetXPelsPerMeter(0);
  EXPECT_EQ(res.XPelsPerMeter(), 0);
  EXPECT_EQ(res.Image().dotsPerMeterX(), 11811);
}

struct TDepthRow {
  const char* name;
  TBitmap bitmap;
  int bitCount;
  // Value of the header's compression field: 0 for plain pixels, 3 when colour masks follow the
  // header.
  int compression;
  // Palette entries expected in the file, 0 for depths without a palette.
  int paletteSize;
};
PICROVA_PRINT_ROW_BY_NAME(TDepthRow)

class BmpDepths : public testing::TestWithParam<TDepthRow> {};

TEST_P(BmpDepths, QtReadsBackEveryPixelAndTheHeaderFields)
{
  const TDepthRow& row = GetParam();
  const QByteArray bmp = WriteBmp(row.bitmap, 11811, 2835);
  ASSERT_EQ(bmp.left(2), "BM");
  EXPECT_EQ(U32(bmp, 2), std::uint32_t(bmp.size()));
  // The information header starts at 14, behind the file header, so a field at offset n of it is
  // read at 14 + n.
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U16(bmp, 28), row.bitCount);
  EXPECT_EQ(U32(bmp, 30), std::uint32_t(row.compression));
  EXPECT_EQ(U32(bmp, 38), 11811u);
  EXPECT_EQ(U32(bmp, 42), 2835u);
  EXPECT_EQ(U32(bmp, 46), std::uint32_t(row.paletteSize));
  // Rows are padded to four bytes: 5 pixels of 24 bits take 120 bits, (120 + 31) / 32 * 4 = 16
  // bytes, one of them padding.
  const int stride = (row.bitmap.Width() * row.bitCount + 31) / 32 * 4;
  EXPECT_EQ(U32(bmp, 34), std::uint32_t(stride * row.bitmap.Height()));
  // The pixels must end exactly where the file ends.
  EXPECT_EQ(U32(bmp, 10) + U32(bmp, 34), std::uint32_t(bmp.size()));

  const QImage back = QImage::fromData(bmp, "BMP");
  ASSERT_FALSE(back.isNull());
  ASSERT_EQ(back.size(), row.bitmap.Image().size());
  // Both sides are brought to one format, so palette images are compared by colour and not by
  // index.
  const QImage expected = row.bitmap.Image().convertToFormat(QImage::Format_ARGB32);
  const QImage actual = back.convertToFormat(QImage::Format_ARGB32);
  // 16-bit pixels keep 5 bits per channel (6 for green in 5-6-5).
  const int redShift = row.bitCount == 16 ? 3 : 0;
  const int greenShift = row.bitCount == 16 ? (row.compression == 3 ? 2 : 3) : 0;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) {
      const QRgb want = expected.pixel(x, y);
      const QRgb got = actual.pixel(x, y);
      ASSERT_EQ(qRed(got) >> redShift, qRed(want) >> redShift) << x << "," << y;
      ASSERT_EQ(qGreen(got) >> greenShift, qGreen(want) >> greenShift) << x << "," << y;
      ASSERT_EQ(qBlue(got) >> redShift, qBlue(want) >> redShift) << x << "," << y;
    }
  if (row.bitCount == 32) {
    // Qt reads 32-bit BI_RGB as opaque; the alpha bytes are in the file.
    const int y = row.bitmap.Height() - 1 - 1;
    // Rows are stored bottom up, so image row 1 of 3 is file row 3 - 1 - 1 = 1. With a stride of
    // 20 the alpha of pixel (1, 1) lies 20 + 4 + 3 = 27 bytes into the pixels.
    EXPECT_EQ(std::uint8_t(bmp[int(U32(bmp, 10)) + y * stride + 1 * 4 + 3]), 40);
  }
}

// The one translucent pixel and its alpha of 40 are tied to the last check of the depth test;
// change them together.
TBitmap WithAlpha()
{
  QImage image = Colours(5, 3).convertToFormat(QImage::Format_ARGB32);
  image.setPixel(1, 1, qRgba(10, 20, 30, 40));
  return TBitmap(image);
}

// Except at 32 bits, the widths leave rows that need padding. The 200-colour row expects 8 bits in
// spite of its four-bit tag, since four bits hold only 16 indexes.
INSTANTIATE_TEST_SUITE_P(
  Rows, BmpDepths,
  testing::Values(
    TDepthRow{"mono_odd_width", TBitmap(Colours(13, 3).convertToFormat(QImage::Format_Mono)), 1, 0, 2},
    TDepthRow{"four_bit", Indexed(7, 4, 16, TPixelFormat::pf4bit), 4, 0, 16},
    TDepthRow{"four_bit_few_colours", Indexed(5, 2, 3, TPixelFormat::pf4bit), 4, 0, 3},
    TDepthRow{"four_bit_tag_over_256", Indexed(5, 2, 200, TPixelFormat::pf4bit), 8, 0, 200},
    TDepthRow{"eight_bit", Indexed(9, 5, 256, TPixelFormat::pf8bit), 8, 0, 256},
    TDepthRow{"fifteen_bit", TBitmap(Colours(5, 3).convertToFormat(QImage::Format_RGB555)), 16, 0, 0},
    TDepthRow{"sixteen_bit", TBitmap(Colours(5, 3).convertToFormat(QImage::Format_RGB16)), 16, 3, 0},
    TDepthRow{"rgb888", TBitmap(Colours(5, 3).convertToFormat(QImage::Format_RGB888)), 24, 0, 0},
    TDepthRow{"bgr888", TBitmap(Colours(6, 2).convertToFormat(QImage::Format_BGR888)), 24, 0, 0},
    TDepthRow{"argb32", WithAlpha(), 32, 0, 0}),
  testing::PrintToStringParamName());

TEST(BitmapRes, SixteenBitsCarryTheirMasks)
{
  const QByteArray bmp = WriteBmp(TBitmap(Colours(2, 2).convertToFormat(QImage::Format_RGB16)), 0, 0);
  // The masks follow the 54 bytes of headers, red first, so the pixels begin at 54 + 3 * 4 = 66.
  EXPECT_EQ(U32(bmp, 54), 0xF800u);
  EXPECT_EQ(U32(bmp, 58), 0x07E0u);
  EXPECT_EQ(U32(bmp, 62), 0x001Fu);
  EXPECT_EQ(U32(bmp, 10), 66u);
}

TEST(BitmapRes, IndexesPastThePaletteGetEntries)
{
  QImage image(3, 1, QImage::Format_Indexed8);
  image.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
  image.scanLine(0)[0] = 0;
  image.scanLine(0)[1] = 1;
  // Written through scanLine because setPixel refuses an index past the table. The file then needs
  // entries 0 to 9, ten in all, and the added ones are black.
  image.scanLine(0)[2] = 9;
  const QByteArray bmp = WriteBmp(TBitmap(image, TPixelFormat::pf8bit), 0, 0);
  EXPECT_EQ(U32(bmp, 46), 10u);
  const QImage back = QImage::fromData(bmp, "BMP");
  EXPECT_EQ(back.pixel(2, 0), qRgb(0, 0, 0));
  EXPECT_EQ(back.pixel(1, 0), qRgb(4, 5, 6));
}

TEST(BitmapRes, SaveAndLoadKeepTheResolution)
{
  TBitmapRes res;
  Fill(res, TBitmap(Colours(4, 3)), 11811, 11811);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  res.SaveToStream(out);
  TBitmapRes back;
  back.LoadFromBytes(out.data());
  EXPECT_EQ(back.XPelsPerMeter(), 11811);
  EXPECT_EQ(back.YPelsPerMeter(), 11811);
  EXPECT_EQ(back.Image().pixel(3, 2), res.Image().pixel(3, 2));
  // Loading must set the resolution on the image too, not only in the picture.
  EXPECT_EQ(back.Image().dotsPerMeterX(), 11811);
}

TEST(BitmapRes, TheRegistryHandsBmpFilesToIt)
{
  TFileFormatList list;
  RegisterReaderFileFormats(list);
  RegisterThumbnailFileFormats(list);
  // The upper-case extension checks that the lookup ignores case.
  const TGraphicClass* c = list.GraphicFromExtension("scan.BMP");
  ASSERT_EQ(c, &TBitmapRes::Class);
  TBitmapRes res;
  Fill(res, TBitmap(Colours(2, 2)), 11811, 5905);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  res.SaveToStream(out);
  const auto picture = c->Create();
  picture->LoadFromBytes(out.data());
  // The registry creates pictures through a base type, so the cast both proves the class and gives
  // access to the resolution.
  const auto* loaded = dynamic_cast<const TBitmapRes*>(picture.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->XPelsPerMeter(), 11811);
  EXPECT_EQ(loaded->YPelsPerMeter(), 5905);
}

// A 2 x 1 24-bit BMP with the information header of the given length (its
// first 40 bytes as Windows lays them out, the rest zeros).
QByteArray BmpWithHeader(int headerSize, std::uint32_t xppm, std::uint32_t yppm)
{
  // Two pixels in blue, green, red order, the first being qRgb(3, 2, 1), and two bytes of row
  // padding. The length is given because the text would otherwise end at the first zero.
  const QByteArray pixels("\x01\x02\x03\x04\x05\x06\0\0", 8);
  QByteArray header(headerSize, '\0');
  Put32(header, 0, std::uint32_t(headerSize));
  if (headerSize == 12) {  // core header: 16-bit sizes, no resolution
    header[4] = 2;
    header[6] = 1;
    header[8] = 1;
    header[10] = 24;
  } else {
    Put32(header, 4, 2);
    Put32(header, 8, 1);
    header[12] = 1;
    header[14] = 24;
    // Offset 24 here is 38 in the file, where the written files are checked too.
    Put32(header, 24, xppm);
    Put32(header, 28, yppm);
  }
  QByteArray file("BM");
  file += QByteArray(12, '\0');
  // With a 40-byte header the file is 14 + 40 + 8 = 62 bytes long and its pixels start at 54.
  Put32(file, 2, std::uint32_t(14 + headerSize + pixels.size()));
  Put32(file, 10, std::uint32_t(14 + headerSize));
  return file + header + pixels;
}

TEST(BitmapRes, TheResolutionComesOnlyFromACompleteInformationHeader)
{
  struct {
    const char* name;
    QByteArray file;
    int expectX, expectY;
  } const rows[] = {
    {"core header", BmpWithHeader(12, 0, 0), 3780, 3780},
    {"information header", BmpWithHeader(40, 11811, 2835), 11811, 2835},
    {"zero stays zero", BmpWithHeader(40, 0, 0), 0, 0},
    {"version 4 header", BmpWithHeader(108, 5000, 6000), 5000, 6000},
  };
  for (const auto& row : rows) {
    TBitmapRes res;
    res.LoadFromBytes(row.file);
    EXPECT_EQ(res.Width(), 2) << row.name;
    EXPECT_EQ(res.Image().pixel(0, 0), qRgb(3, 2, 1)) << row.name;
    EXPECT_EQ(res.XPelsPerMeter(), row.expectX) << row.name;
    EXPECT_EQ(res.YPelsPerMeter(), row.expectY) << row.name;
  }

  std::int32_t x = 0, y = 0;
  const QByteArray full = BmpWithHeader(40, 1, 2);
  // Both headers must be complete, 14 + 40 = 54 bytes. With 53 the call fails although the
  // resolution fields already end at byte 46.
  EXPECT_FALSE(ReadBmpResolution(reinterpret_cast<const std::uint8_t*>(full.constData()), 53, x, y));
  EXPECT_TRUE(ReadBmpResolution(reinterpret_cast<const std::uint8_t*>(full.constData()), 54, x, y));
  EXPECT_EQ(y, 2);
}

TEST(BitmapRes, AFailedLoadLeavesThePictureAsItWas)
{
  TBitmapRes res;
  Fill(res, TBitmap(Colours(3, 3)), 1234, 4321);
  QByteArray broken = BmpWithHeader(40, 11811, 11811);
  broken[0] = 'X';
  // Cut inside the information header, and with a wrong signature, so that no image can be read
  // from it.
  broken.truncate(30);
  EXPECT_THROW(res.LoadFromBytes(broken), EInvalidGraphic);
  EXPECT_EQ(res.XPelsPerMeter(), 1234);
  EXPECT_EQ(res.Width(), 3);
}

TEST(BitmapRes, TheClipboardGetsThePixelsAndOurBmpWithTheResolution)
{
  TBitmapRes res;
  Fill(res, TBitmap(Colours(4, 2)), 11811, 2835);
  res.CopyToClipboard();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasFormat("image/bmp"));
  const QByteArray bmp = mime->data("image/bmp");
  EXPECT_EQ(U32(bmp, 38), 11811u);
  EXPECT_EQ(U32(bmp, 42), 2835u);
  const QImage image = qvariant_cast<QImage>(mime->imageData());
  EXPECT_EQ(image.pixel(3, 1), res.Image().pixel(3, 1));
  EXPECT_EQ(image.dotsPerMeterY(), 2835);

  // An empty picture must throw and leave the earlier clipboard contents in place.
  TBitmapRes empty;
  EXPECT_THROW(empty.CopyToClipboard(), EInvalidGraphic);
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/bmp"));
}

}  // namespace
