/*
 * Checks quarter turns and mirror flips of bitmaps at stored depths from one to 32 bits. A
 * generated pattern is turned, each source pixel is looked up at the place where it must land, and
 * the remaining bitmap fields are compared with the source. Pixels are compared as stored, so a
 * changed palette index is noticed even where the colour would look the same. Smaller tests fix
 * the direction with a six-pixel image and cover row padding and the empty bitmap. The functions
 * change the bitmap they are given, so the tests keep an untouched source beside it.
 */
#include "imaging/bitmap/bitmap_rotation.h"

#include "tests/support/test_env.h"

#include <QImage>

#include <gtest/gtest.h>


namespace {

// The value of one pixel as the format stores it: the palette index for 1,
// 4 and 8 bits, the raw colour otherwise.
unsigned PixelValue(const QImage& image, int x, int y)
{
  if (image.depth() <= 8)
    return unsigned(image.pixelIndex(x, y));
  // The raw word is compared because pixel() would first widen the 5- and 6-bit channels to 8
  // bits. QImage aligns its rows to four bytes, so they can be read as 16-bit words.
  if (image.format() == QImage::Format_RGB555 || image.format() == QImage::Format_RGB16)
    return reinterpret_cast<const quint16*>(image.constScanLine(y))[x];
  return image.pixel(x, y);
}

// Every pixel different from its neighbours, with the alpha varied too.
TBitmap Pattern(TPixelFormat format, int width, int height)
{
  // pfCustom serves only as a marker in these tests: the bitmap itself is tagged pf32bit, and the
  // alpha flag selects the image format.
  const bool alpha = format == TPixelFormat::pfCustom;
  const TPixelFormat tag = alpha ? TPixelFormat::pf32bit : format;
  QImage image(width, height, TBitmap::ImageFormatFor(tag, alpha));
  const int colours = tag == TPixelFormat::pf1bit ? 2 : tag == TPixelFormat::pf4bit ? 16 : 256;
  // The table has to be set before the pixels, as setPixel refuses indexes an eight-bit image has
  // no entry for. Red equals the index, so no two entries are alike.
  if (image.depth() <= 8) {
    QVector<QRgb> table;
    for (int i = 0; i < colours; ++i)
      table.append(qRgb(i, 255 - i, (i * 7) & 255));
    image.setColorTable(table);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // In a four-bit image 7 wide, pixel (0, 1) has n = 7 and gets index (7 * 5 + 1) % 16 = 4.
      // The added y shifts the sequence from row to row.
      const int n = y * width + x;
      if (image.depth() <= 8)
        image.setPixel(x, y, uint((n * 5 + y) % colours));
      else
        image.setPixel(x, y, qRgba((n * 37) & 255, (n * 11 + 3) & 255, (n * 5 + 90) & 255,
                                   alpha ? (n * 23 + 1) & 255 : 255));
    }
  TBitmap bitmap(image, tag);
  // The two values differ so that an exchange of the axes would show.
  bitmap.XPelsPerMeter = 1000;
  bitmap.YPelsPerMeter = 2000;
  bitmap.Transparent = true;
  bitmap.TransparentColor = 0x123456;
  return bitmap;
}

// One image to turn. Width and height differ in the rows below, so a turn that failed to exchange
// them is caught by the size checks.
struct TurnRow {
  const char* name;
  TPixelFormat format;  // pfCustom: 32 bits with alpha
  int width;
  int height;
};
PICROVA_PRINT_ROW_BY_NAME(TurnRow)

class BitmapTurn : public ::testing::TestWithParam<TurnRow> {};

void ExpectSameFields(const TBitmap& turned, const TBitmap& source)
{
  // The tag is checked apart from the image format, because four-bit and eight-bit bitmaps share
  // one QImage format.
  EXPECT_EQ(turned.PixelFormat(), source.PixelFormat());
  EXPECT_EQ(turned.Image().format(), source.Image().format());
  EXPECT_EQ(turned.Image().colorTable(), source.Image().colorTable());
  // The resolution stays with its axis: X remains 1000 and Y 2000 although width and height change
  // places.
  EXPECT_EQ(turned.XPelsPerMeter, source.XPelsPerMeter);
  EXPECT_EQ(turned.YPelsPerMeter, source.YPelsPerMeter);
  EXPECT_EQ(turned.Transparent, source.Transparent);
  EXPECT_EQ(turned.TransparentColor, source.TransparentColor);
}

// Counter-clockwise (x, y) lands on (y, width - 1 - x), clockwise on
// (height - 1 - y, x).
void CheckTurn(const TurnRow& row, bool clockwise)
{
  const TBitmap source = Pattern(row.format, row.width, row.height);
  TBitmap turned = source;
  if (clockwise)
    RotateBitmapThreeQuarters(turned);
  else
    RotateBitmapQuarter(turned);
  // These stop the test on a wrong size, since the loop below would then read outside the turned
  // image.
  ASSERT_EQ(turned.Width(), row.height);
  ASSERT_EQ(turned.Height(), row.width);
  ExpectSameFields(turned, source);
  for (int y = 0; y < row.height; ++y)
    for (int x = 0; x < row.width; ++x) {
      // In a 3 x 2 source, pixel (0, 0) lands on (0, 2) counter-clockwise and on (1, 0) clockwise.
      const int tx = clockwise ? row.height - 1 - y : y;
      const int ty = clockwise ? x : row.width - 1 - x;
      ASSERT_EQ(PixelValue(turned.Image(), tx, ty), PixelValue(source.Image(), x, y))
          << "source pixel " << x << "," << y;
    }
}

TEST_P(BitmapTurn, QuarterMovesEveryPixelCounterClockwise)
{
  CheckTurn(GetParam(), false);
}

TEST_P(BitmapTurn, ThreeQuartersMovesEveryPixelClockwise)
{
  CheckTurn(GetParam(), true);
}

TEST_P(BitmapTurn, ATurnAndItsInverseRestoreTheImage)
{
  const TurnRow& row = GetParam();
  const TBitmap source = Pattern(row.format, row.width, row.height);
  TBitmap bitmap = source;
  RotateBitmapQuarter(bitmap);
  RotateBitmapThreeQuarters(bitmap);
  EXPECT_EQ(bitmap.Image(), source.Image());
  // The opposite order starts from the bitmap already restored, so an error left by the first pair
  // would carry over into this one.
  RotateBitmapThreeQuarters(bitmap);
  RotateBitmapQuarter(bitmap);
  EXPECT_EQ(bitmap.Image(), source.Image());
  // Four quarter turns come round as well.
  for (int i = 0; i < 4; ++i)
    RotateBitmapQuarter(bitmap);
  EXPECT_EQ(bitmap.Image(), source.Image());
  EXPECT_EQ(bitmap.PixelFormat(), source.PixelFormat());
}

// Odd sizes leave padding bits and bytes at the end of each row, which a
// turn must neither read as pixels nor leave set.
INSTANTIATE_TEST_SUITE_P(
    Formats, BitmapTurn,
    ::testing::Values(TurnRow{"mono_3x2", TPixelFormat::pf1bit, 3, 2},
                      TurnRow{"mono_11x19", TPixelFormat::pf1bit, 11, 19},
                      TurnRow{"mono_17x8", TPixelFormat::pf1bit, 17, 8},
                      TurnRow{"four_bit_7x5", TPixelFormat::pf4bit, 7, 5},
                      TurnRow{"eight_bit_9x4", TPixelFormat::pf8bit, 9, 4},
                      TurnRow{"fifteen_bit_5x3", TPixelFormat::pf15bit, 5, 3},
                      TurnRow{"sixteen_bit_3x6", TPixelFormat::pf16bit, 3, 6},
                      TurnRow{"rgb24_7x3", TPixelFormat::pf24bit, 7, 3},
                      TurnRow{"rgb32_6x5", TPixelFormat::pf32bit, 6, 5},
                      TurnRow{"argb32_5x7", TPixelFormat::pfCustom, 5, 7},
                      TurnRow{"one_row", TPixelFormat::pf24bit, 9, 1},
                      TurnRow{"one_column", TPixelFormat::pf1bit, 1, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapTurn, TopRowBecomesLeftColumnReadFromBottomToTop)
{
  // 3 x 2: a b c / d e f turns left into c f / b e / a d.
  QImage image(3, 2, QImage::Format_RGB888);
  // Only red differs, which is enough to tell the six pixels apart.
  const QRgb a = qRgb(1, 0, 0), b = qRgb(2, 0, 0), c = qRgb(3, 0, 0);
  const QRgb d = qRgb(4, 0, 0), e = qRgb(5, 0, 0), f = qRgb(6, 0, 0);
  image.setPixel(0, 0, a);
  image.setPixel(1, 0, b);
  image.setPixel(2, 0, c);
  image.setPixel(0, 1, d);
  image.setPixel(1, 1, e);
  image.setPixel(2, 1, f);
  TBitmap bitmap(image);
  RotateBitmapQuarter(bitmap);
  ASSERT_EQ(bitmap.Width(), 2);
  ASSERT_EQ(bitmap.Height(), 3);
  const QImage& t = bitmap.Image();
  // The top left pixel goes to (0, 3 - 1 - 0) = (0, 2), the bottom of the left column, and the
  // lower row fills the right column in the same way.
  EXPECT_EQ(t.pixel(0, 2), a);
  EXPECT_EQ(t.pixel(0, 1), b);
  EXPECT_EQ(t.pixel(0, 0), c);
  EXPECT_EQ(t.pixel(1, 2), d);
  EXPECT_EQ(t.pixel(1, 1), e);
  EXPECT_EQ(t.pixel(1, 0), f);
}

TEST(BitmapTurn, MonoPaddingStaysClear)
{
  // A black 8 x 3 image turned becomes 3 wide: the five padding bits of
  // every row must be 0, so that rows compare and save cleanly.
  QImage image(8, 3, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // Sets each pixel to index 1, which is black in this table, so a stray source bit copied into
  // the padding would be a 1 and show up.
  image.fill(1);
  TBitmap bitmap(image);
  RotateBitmapQuarter(bitmap);
  // Format_Mono puts the leftmost pixel in the highest bit: three set pixels and five clear
  // padding bits are 1110 0000, or 0xE0. One byte holds the whole row.
  for (int y = 0; y < bitmap.Height(); ++y)
    EXPECT_EQ(bitmap.Image().constScanLine(y)[0], 0xE0) << "row " << y;
}

// Turning or flipping a bitmap without pixels must simply do nothing.
TEST(BitmapTurn, EmptyBitmapStaysEmpty)
{
  TBitmap bitmap;
  RotateBitmapQuarter(bitmap);
  RotateBitmapThreeQuarters(bitmap);
  MirrorBitmap(bitmap, true, true);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(BitmapMirror, FlipsKeepTheFourBitTag)
{
  TBitmap source = Pattern(TPixelFormat::pf4bit, 5, 3);
  TBitmap h = source;
  // The first flag flips left to right, the second top to bottom.
  MirrorBitmap(h, true, false);
  TBitmap v = source;
  MirrorBitmap(v, false, true);
  TBitmap both = source;
  MirrorBitmap(both, true, true);
  // The tag is checked on its own, since a flip that rebuilt the bitmap from the image alone would
  // have only the Indexed8 format to go by.
  for (const TBitmap* b : {&h, &v, &both}) {
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf4bit);
    EXPECT_EQ(b->XPelsPerMeter, 1000);
  }
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // With 5 columns x lands on 4 - x, so column 2 stays in place, as does row 1 of 3 when
      // flipped top to bottom.
      EXPECT_EQ(PixelValue(h.Image(), 4 - x, y), PixelValue(source.Image(), x, y));
      EXPECT_EQ(PixelValue(v.Image(), x, 2 - y), PixelValue(source.Image(), x, y));
      EXPECT_EQ(PixelValue(both.Image(), 4 - x, 2 - y), PixelValue(source.Image(), x, y));
    }
}

}  // namespace
