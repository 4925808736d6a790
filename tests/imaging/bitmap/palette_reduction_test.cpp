/*
 * Checks how bitmaps are brought down to fewer colours and what becomes of their transparent
 * colour on the way. A generated photo with over a thousand colours goes through the reduction,
 * and the result is judged by its table size, its mean colour error and the one pixel painted in
 * the transparent colour. Further tests cover pictures that need no reduction, targets that are
 * merely converted, and the snapping of the transparent colour to a shade the format can hold. The
 * last one drives the quantizer directly, in order: custom colour, image, palette, then index
 * lookups.
 */
#include "imaging/bitmap/palette_reduction.h"

#include "imaging/bitmap/image_writers.h"

#include "tests/support/test_env.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A photo-like picture: smooth gradients with noise on top, many colours.
QImage Photo(int width, int height, QImage::Format format = QImage::Format_RGB888)
{
  // Drawn in 32 bits and converted at the end, so the formats start from the same picture. The %
  // 256 lets bright edges wrap to dark: at width 96, x = 95 gives 252, and noise of 19 makes 271,
  // stored as 15.
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(21);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 255 / width + random.bounded(20)) % 256,
                                (y * 255 / height + random.bounded(20)) % 256,
                                ((x + y) * 127 / (width + height) + random.bounded(40)) % 256));
  return image.convertToFormat(format);
}

// Compares whole ARGB values, so two pixels that differ in alpha alone would count twice.
int DistinctColours(const QImage& image)
{
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      colours.insert(image.pixel(x, y));
  return int(colours.size());
}

// The mean absolute difference per channel, on the scale 0 to 255: a single pixel off by 3, 0 and
// 6 gives 3.0. Both images must have the same size, and an empty one would divide by zero.
double MeanError(const QImage& a, const QImage& b)
{
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

struct TLimitRow {
  const char* name;
  TPixelFormat format;
  // Upper bound of the colour table; the test also wants more than half of it used, so 129 to 256
  // entries or 9 to 16.
  int colours;
  QImage::Format sourceFormat;
  double maxError;
};
PICROVA_PRINT_ROW_BY_NAME(TLimitRow)

class ReductionLimits : public testing::TestWithParam<TLimitRow> {};

TEST_P(ReductionLimits, PaletteWithinTheLimitAndTheTransparentColourExact)
{
  const TLimitRow& row = GetParam();
  const QImage photo = Photo(96, 64, row.sourceFormat);
  // With no more colours than the table holds there would be nothing to reduce, and the checks
  // below would prove little.
  ASSERT_GT(DistinctColours(photo), 1000);
  // A transparent colour the photo does not hold in this exact shade.
  const TColor transparent = color::RGB(250, 3, 251);
  TBitmap bitmap(photo);
  bitmap.Transparent = true;
  bitmap.TransparentMode = TTransparentMode::tmFixed;
  bitmap.TransparentColor = transparent;
  // Painted into the bitmap's own image; photo keeps its old pixel, which is why the comparison
  // picture further down is painted again.
  bitmap.Image().setPixel(5, 7, color::ToQRgb(transparent));
  // Two different values, so that swapped axes would show.
  bitmap.XPelsPerMeter = 11811;
  bitmap.YPelsPerMeter = 2835;

  SetPixelFormatReduced(bitmap, row.format);
  const QImage& out = bitmap.Image();
  EXPECT_EQ(bitmap.PixelFormat(), row.format);
  EXPECT_EQ(out.format(), QImage::Format_Indexed8);
  EXPECT_EQ(out.size(), photo.size());
  EXPECT_LE(out.colorCount(), row.colours);
  EXPECT_GT(out.colorCount(), row.colours / 2);
  EXPECT_EQ(bitmap.TransparentColor, transparent);
  EXPECT_EQ(out.pixel(5, 7), color::ToQRgb(transparent));
  EXPECT_TRUE(bitmap.Transparent);
  EXPECT_EQ(bitmap.XPelsPerMeter, 11811);
  EXPECT_EQ(bitmap.YPelsPerMeter, 2835);
  // Only the pixel that has the transparent colour maps to its entry.
  int transparentPixels = 0;
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x)
      transparentPixels += out.pixel(x, y) == color::ToQRgb(transparent);
  EXPECT_EQ(transparentPixels, 1);
  QImage original = photo.convertToFormat(QImage::Format_RGB32);
  original.setPixel(5, 7, color::ToQRgb(transparent));
  EXPECT_LT(MeanError(original, out), row.maxError);
}

// The printed form of a row becomes part of the test's name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
  Rows, ReductionLimits,
  testing::Values(TLimitRow{"eight_bit_from_rgb888", TPixelFormat::pf8bit, 256, QImage::Format_RGB888, 8},
                  TLimitRow{"eight_bit_from_argb32", TPixelFormat::pf8bit, 256, QImage::Format_ARGB32, 8},
                  TLimitRow{"four_bit_from_rgb32", TPixelFormat::pf4bit, 16, QImage::Format_RGB32, 25},
                  TLimitRow{"four_bit_from_bgr888", TPixelFormat::pf4bit, 16, QImage::Format_BGR888, 25}),
  testing::PrintToStringParamName());

TEST(PaletteReduction, FewColoursStayExact)
{
  QImage image(20, 10, QImage::Format_RGB888);
  // Five colours fit both tables. The last two differ by one step of blue, so merging near shades
  // would be caught.
  const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(12, 200, 99), qRgb(1, 2, 3),
                          qRgb(1, 2, 4)};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      image.setPixel(x, y, colours[(x * 3 + y) % 5]);
  for (TPixelFormat format : {TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
    TBitmap bitmap(image);
    SetPixelFormatReduced(bitmap, format);
    EXPECT_EQ(bitmap.Image().colorCount(), 5);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(bitmap.Image().pixel(x, y), image.pixel(x, y));
  }
}

TEST(PaletteReduction, OddWidthFourBitRowsEndWithAZeroNibble)
{
  QImage image(5, 2, QImage::Format_RGB888);
  image.fill(qRgb(200, 10, 10));
  // The last column differs between the two rows, so a wrong row order cannot pass.
  image.setPixel(4, 0, qRgb(10, 10, 200));
  image.setPixel(4, 1, qRgb(10, 200, 10));
  TBitmap bitmap(image);
  SetPixelFormatReduced(bitmap, TPixelFormat::pf4bit);
  const QByteArray bmp = WriteBmp(bitmap, 0, 0);
  // Two of the offset's four bytes are enough, as the headers and a table of at most 16 entries
  // stay far below 65,536 bytes.
  const int offset = std::uint8_t(bmp[10]) | std::uint8_t(bmp[11]) << 8;
  for (int row = 0; row < 2; ++row) {
    // Five pixels of 4 bits fill two and a half bytes, padded to 4 per row. Byte 2 holds the fifth
    // pixel in its high half and nothing in its low half.
    const std::uint8_t last = std::uint8_t(bmp[offset + row * 4 + 2]);
    EXPECT_EQ(last & 0x0F, 0) << row;
    const int y = 1 - row;  // bottom-up
    EXPECT_EQ(bitmap.Image().color(last >> 4), image.pixel(4, y));
  }
  const QImage back = QImage::fromData(bmp, "BMP");
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(back.pixel(x, 1), image.pixel(x, 1));
}

TEST(PaletteReduction, OtherTargetsConvertOnly)
{
  struct {
    const char* name;
    TBitmap bitmap;
    TPixelFormat target;
    QImage::Format expected;
    // Expected table size, 0 for formats without a table. With -1 the image itself must come out
    // unchanged.
    int colours;
  } const rows[] = {
    {"16 bit", TBitmap(Photo(8, 8)), TPixelFormat::pf16bit, QImage::Format_RGB16, 0},
    {"24 bit", TBitmap(Photo(8, 8, QImage::Format_RGB32)), TPixelFormat::pf24bit, QImage::Format_RGB888, 0},
    {"1 bit", TBitmap(Photo(8, 8)), TPixelFormat::pf1bit, QImage::Format_Mono, 2},
    {"8 bit from 8 bit", TBitmap(Photo(8, 8).convertToFormat(QImage::Format_Indexed8)),
     TPixelFormat::pf8bit, QImage::Format_Indexed8, -1},
  };
  for (const auto& row : rows) {
    TBitmap bitmap = row.bitmap;
    bitmap.XPelsPerMeter = 4000;
    SetPixelFormatReduced(bitmap, row.target);
    EXPECT_EQ(bitmap.PixelFormat(), row.target) << row.name;
    EXPECT_EQ(bitmap.Image().format(), row.expected) << row.name;
    EXPECT_EQ(bitmap.XPelsPerMeter, 4000) << row.name;
    if (row.colours >= 0)
      EXPECT_EQ(bitmap.Image().colorCount(), row.colours) << row.name;
    else
      EXPECT_EQ(bitmap.Image(), row.bitmap.Image()) << row.name;
  }

  // 8 bits asked of a 4-bit bitmap: nothing reduced, its 16 colours stay.
  TBitmap four(Photo(12, 12));
  SetPixelFormatReduced(four, TPixelFormat::pf4bit);
  // Going from 4 to 8 bits changes the format tag; both kinds are stored as Format_Indexed8, so
  // table and pixels can be compared directly.
  const QImage before = four.Image();
  SetPixelFormatReduced(four, TPixelFormat::pf8bit);
  EXPECT_EQ(four.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(four.Image().colorTable(), before.colorTable());
  EXPECT_EQ(four.Image(), before);
}

TEST(PaletteReduction, ConversionSnapsTheTransparentColour)
{
  TBitmap bitmap(Photo(4, 4));
  bitmap.Transparent = true;
  bitmap.TransparentMode = TTransparentMode::tmFixed;
  // Red 13 keeps its top five bits, 1, which widen to 8; green 77 keeps six, 19, and returns as
  // 77; blue 201 becomes 25 and then 206.
  bitmap.TransparentColor = color::RGB(13, 77, 201);
  SetPixelFormatReduced(bitmap, TPixelFormat::pf16bit);
  // 5-6-5 as Qt widens it back: the top bits repeated below.
  EXPECT_EQ(bitmap.TransparentColor, color::RGB(8, 77, 206));
}

TEST(PaletteReduction, SnappingByFormat)
{
  QImage palette(2, 2, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(0, 0, 0), qRgb(100, 100, 100), qRgb(250, 0, 0)});
  // All pixels use entry 1, the grey. The expected entry 2 is used by none, so the search has to
  // go through the table and not through the pixels.
  palette.fill(1);
  // Nearest is (250, 0, 0), at a squared distance of 1,400. In 16 bits the shade turns into (247,
  // 20, 24): 30 widens to 247, 5 to 20 and 3 to 24.
  const TColor wanted = color::RGB(240, 20, 30);
  const auto rgb16 = TBitmap(Photo(3, 3).convertToFormat(QImage::Format_RGB16));
  // Three rows copy this bitmap, and Qt images share their pixels until one is written. The check
  // at the end shows that snapping a copy left the source alone.
  const QRgb kept = rgb16.Image().pixel(0, 0);
  struct TRow {
    const char* name;
    TBitmap bitmap;
    bool transparent;
    TTransparentMode mode;
    TColor expected;
  } const rows[] = {
    {"palette takes the nearest entry", TBitmap(palette, TPixelFormat::pf8bit), true,
     TTransparentMode::tmFixed, color::RGB(250, 0, 0)},
    {"true colour keeps it", TBitmap(Photo(2, 2)), true, TTransparentMode::tmFixed, wanted},
    {"16 bit", rgb16, true, TTransparentMode::tmFixed, color::RGB(247, 20, 24)},
    {"not transparent", rgb16, false, TTransparentMode::tmFixed, wanted},
    {"colour from a pixel", rgb16, true, TTransparentMode::tmAuto, wanted},
  };
  for (const TRow& row : rows) {
    TBitmap bitmap = row.bitmap;
    bitmap.Transparent = row.transparent;
    bitmap.TransparentMode = row.mode;
    bitmap.TransparentColor = wanted;
    SnapTransparentColor(bitmap);
    EXPECT_EQ(bitmap.TransparentColor, row.expected) << row.name;
    EXPECT_EQ(bitmap.Image().pixel(0, 0), row.bitmap.Image().pixel(0, 0)) << row.name;
  }
  EXPECT_EQ(rgb16.Image().pixel(0, 0), kept);
}

TEST(PaletteReduction, SnappingAnEmptyBitmapMakesItOnePixel)
{
  TBitmap bitmap;
  // The format is set while there are no pixels yet, and the snapping must still follow it. The
  // side effect pinned here is that the bitmap then measures 1 x 1.
  bitmap.SetPixelFormat(TPixelFormat::pf16bit);
  bitmap.Transparent = true;
  bitmap.TransparentMode = TTransparentMode::tmFixed;
  bitmap.TransparentColor = color::RGB(13, 77, 201);
  SnapTransparentColor(bitmap);
  EXPECT_EQ(bitmap.Width(), 1);
  EXPECT_EQ(bitmap.Height(), 1);
  EXPECT_EQ(bitmap.TransparentColor, color::RGB(8, 77, 206));
}

TEST(OctreeQuantizer, CustomColourIsEntryZeroAndEveryColourMaps)
{
  // The limit of 16 includes the custom colour, which leaves at most 15 entries for the photo.
  TOctreeQuantizer quantizer(16);
  quantizer.AddCustomColor(qRgb(1, 2, 3));
  const QImage photo = Photo(40, 30, QImage::Format_RGB32);
  quantizer.AddImage(photo);
  const QVector<QRgb> palette = quantizer.Palette();
  ASSERT_LE(palette.size(), 16);
  EXPECT_EQ(palette[0], qRgb(1, 2, 3));
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) {
      const int index = quantizer.PaletteIndex(photo.pixel(x, y));
      // Entry 0 is kept for the custom colour: if a photo colour mapped there, its pixel would
      // take on that colour.
      ASSERT_GE(index, 1);
      ASSERT_LT(index, palette.size());
    }
  EXPECT_EQ(quantizer.PaletteIndex(qRgb(1, 2, 3)), 0);
}

}  // namespace
