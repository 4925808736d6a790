/*
 * Checks the TIFF reader on pages that are mostly written in memory, by the fixture's WriteTiff or
 * byte by byte in StripsTiff where strips must share data. The golden, tile and alpha tests
 * compare pixels, either with computed colours or between two ways of storing the same page.
 * Others look at the properties, the progress events, libtiff's messages and loads on several
 * threads. The error tests patch tags or damage data. The bounds tests expect a page or tile
 * larger than its data can decode to to be refused, and TBufferCountingTIFFGraphic shows there
 * that no buffer was announced first.
 */
#include "imaging/readers/tiff_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/imaging/tiff_fixtures.h"
#include "tests/support/test_env.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <unistd.h>

#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace readertest;
using tifftest::GreyRamp;
using tifftest::GreyRampPixels;
using tifftest::Page;
using tifftest::TTiffPage;
using tifftest::WriteTiff;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A ramp of 1-bit pixels: pixel x of row y is set when (x + y) % 3 == 0.
Bytes BitRamp(int width, int height)
{
  // Rows are rounded up to whole bytes and filled from the high bit down, as TIFF packs them by
  // default. At width 10, row 0 sets pixels 0, 3, 6 and 9, which gives the bytes 0x92 and 0x40.
  const int rowBytes = (width + 7) / 8;
  Bytes b(std::size_t(rowBytes * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x + y) % 3 == 0)
        b[std::size_t(y * rowBytes + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
  return b;
}

// Repeats the condition of BitRamp, so the two must change together. A caller swaps the two
// colours for a min-is-white page, where a set bit is black.
std::vector<QRgb> BitRampPixels(int width, int height, QRgb set, QRgb clear)
{
  std::vector<QRgb> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back((x + y) % 3 == 0 ? set : clear);
  return pixels;
}

// A 16-entry colour map: entry i = (17 i, 255 - 17 i, 128), as 16-bit values.
std::vector<std::uint16_t> ColorMap(int bits)
{
  // A TIFF colour map holds all reds, then all greens, then all blues, which is why the three
  // values of entry i lie n apart.
  const int n = 1 << bits;
  std::vector<std::uint16_t> map(std::size_t(3 * n));
  for (int i = 0; i < n; ++i) {
    // Times 257 widens a byte to 16 bits exactly: 255 becomes 65535. The factor 17 reaches 255 at
    // i = 15, so the ramp is meant for at most 4 bits.
    map[std::size_t(i)] = std::uint16_t(17 * i * 257);
    map[std::size_t(n + i)] = std::uint16_t((255 - 17 * i) * 257);
    map[std::size_t(2 * n + i)] = std::uint16_t(128 * 257);
  }
  return map;
}

// The 8-bit colour that entry i of ColorMap must come out as; keep the two formulas alike.
QRgb MapEntry(int i)
{
  return qRgb(17 * i, 255 - 17 * i, 128);
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// The expected pixels start at the top row of the shown picture, also where the orientation stores
// the bottom row first.
struct TTiffRow {
  const char* name;
  TTiffPage page;
  QImage::Format format;
  std::vector<QRgb> expected;
  // Kept last with a default, so the little-endian rows can leave it out.
  bool bigEndian = false;
};
PICROVA_PRINT_ROW_BY_NAME(TTiffRow)

class TiffGolden : public testing::TestWithParam<TTiffRow> {};

// The same bytes go through CanLoad and then a full load, so a page that loads but is not
// recognised fails as well.
TEST_P(TiffGolden, LoadsThePage)
{
  const TTiffRow& row = GetParam();
  const QByteArray file = WriteTiff(row.page, row.bigEndian);
  // Stops here if the fixture wrote nothing, so that a writing problem is not taken for a fault of
  // the reader.
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(TTIFFGraphic::CanLoad(Memory(file), file.size()));
  TTIFFGraphic tiff;
  ASSERT_EQ(LoadError(tiff, file), "");
  EXPECT_EQ(tiff.Image().format(), row.format);
  ExpectPixels(tiff.Image(), int(row.page.width), int(row.page.height), row.expected);
  EXPECT_FALSE(tiff.HasProgressSections());
}

// Samples of fewer than 8 bits are packed from the high bits down and grey is stretched to 255:
// 0b00011011 holds 0, 1, 2 and 3, shown as 0, 85, 170 and 255. Sixteen-bit samples are given low
// byte first, so 0x00, 0x80 is 0x8000 and shows as 128. A fully clear pixel is expected as zeros,
// because its colour is lost once multiplied by an alpha of 0.
INSTANTIATE_TEST_SUITE_P(
  Pages,
  TiffGolden,
  testing::Values(
    TTiffRow{"grey_one_strip",
             {.width = 3, .height = 4, .pixels = GreyRamp(3, 4)},
             QImage::Format_Indexed8,
             GreyRampPixels(3, 4)},
    // Strips of two rows, the last one short.
    TTiffRow{"grey_strips",
             {.width = 3, .height = 5, .rowsPerStrip = 2, .pixels = GreyRamp(3, 5)},
             QImage::Format_Indexed8,
             GreyRampPixels(3, 5)},
    TTiffRow{"grey_big_endian",
             {.width = 3, .height = 2, .pixels = GreyRamp(3, 2)},
             QImage::Format_Indexed8,
             GreyRampPixels(3, 2),
             true},
    // Orientation 4 is stored bottom row first: flipped top to bottom.
    TTiffRow{"grey_bottom_left",
             {.width = 3,
              .height = 4,
              .orientation = ORIENTATION_BOTLEFT,
              .rowsPerStrip = 3,
              .pixels = GreyRamp(3, 4)},
             QImage::Format_Indexed8,
             GreyRampPixels(3, 4, true)},
    TTiffRow{
      "grey_bottom_right",
      {.width = 2, .height = 2, .orientation = ORIENTATION_BOTRIGHT, .pixels = GreyRamp(2, 2)},
      QImage::Format_Indexed8,
      GreyRampPixels(2, 2, true)},
    // Orientation 2 is shown as it is stored.
    TTiffRow{
      "grey_top_right",
      {.width = 3, .height = 2, .orientation = ORIENTATION_TOPRIGHT, .pixels = GreyRamp(3, 2)},
      QImage::Format_Indexed8,
      GreyRampPixels(3, 2)},
    TTiffRow{"grey_packbits",
             {.width = 9,
              .height = 3,
              .compression = COMPRESSION_PACKBITS,
              .rowsPerStrip = 2,
              .pixels = GreyRamp(9, 3)},
             QImage::Format_Indexed8,
             GreyRampPixels(9, 3)},
    TTiffRow{"grey_lzw_predictor",
             {.width = 9,
              .height = 3,
              .compression = COMPRESSION_LZW,
              .predictor = 2,
              .pixels = GreyRamp(9, 3)},
             QImage::Format_Indexed8,
             GreyRampPixels(9, 3)},
    TTiffRow{
      "grey_deflate",
      {.width = 9, .height = 3, .compression = COMPRESSION_ADOBE_DEFLATE, .pixels = GreyRamp(9, 3)},
      QImage::Format_Indexed8,
      GreyRampPixels(9, 3)},
    // A flat grey survives JPEG unchanged.
    TTiffRow{"grey_jpeg",
             {.width = 16, .height = 8, .compression = COMPRESSION_JPEG, .pixels = Bytes(128, 100)},
             QImage::Format_Indexed8,
             std::vector<QRgb>(128, Grey(100))},
    TTiffRow{"black_is_zero_bits",
             {.width = 10, .height = 3, .bits = 1, .pixels = BitRamp(10, 3)},
             QImage::Format_Mono,
             BitRampPixels(10, 3, kWhite, kBlack)},
    TTiffRow{"white_is_zero_bits",
             {.width = 10,
              .height = 3,
              .bits = 1,
              .photometric = PHOTOMETRIC_MINISWHITE,
              .pixels = BitRamp(10, 3)},
             QImage::Format_Mono,
             BitRampPixels(10, 3, kBlack, kWhite)},
    TTiffRow{"fax_group_3",
             {.width = 40,
              .height = 6,
              .bits = 1,
              .photometric = PHOTOMETRIC_MINISWHITE,
              .compression = COMPRESSION_CCITTFAX3,
              .pixels = BitRamp(40, 6)},
             QImage::Format_Mono,
             BitRampPixels(40, 6, kBlack, kWhite)},
    TTiffRow{"fax_group_3_two_dimensional",
             {.width = 40,
              .height = 6,
              .bits = 1,
              .photometric = PHOTOMETRIC_MINISWHITE,
              .compression = COMPRESSION_CCITTFAX3,
              .group3Options = GROUP3OPT_2DENCODING,
              .pixels = BitRamp(40, 6)},
             QImage::Format_Mono,
             BitRampPixels(40, 6, kBlack, kWhite)},
    TTiffRow{"fax_group_4",
             {.width = 40,
              .height = 6,
              .bits = 1,
              .photometric = PHOTOMETRIC_MINISWHITE,
              .compression = COMPRESSION_CCITTFAX4,
              .pixels = BitRamp(40, 6)},
             QImage::Format_Mono,
             BitRampPixels(40, 6, kBlack, kWhite)},
    // The bits of a file filled from the least significant bit on.
    TTiffRow{"bits_reversed_fill_order",
             {.width = 10,
              .height = 3,
              .bits = 1,
              .fillOrder = FILLORDER_LSB2MSB,
              .pixels = BitRamp(10, 3)},
             QImage::Format_Mono,
             BitRampPixels(10, 3, kWhite, kBlack)},
    TTiffRow{"two_bit_grey",
             {.width = 5, .height = 1, .bits = 2, .pixels = {0b00011011, 0b11000000}},
             QImage::Format_Indexed8,
             {Grey(0), Grey(85), Grey(170), Grey(255), Grey(255)}},
    TTiffRow{"four_bit_palette",
             {.width = 3,
              .height = 1,
              .bits = 4,
              .photometric = PHOTOMETRIC_PALETTE,
              .colorMap = ColorMap(4),
              .pixels = {0x0F, 0x70}},
             QImage::Format_Indexed8,
             {MapEntry(0), MapEntry(15), MapEntry(7)}},
    TTiffRow{"eight_bit_palette",
             {.width = 2,
              .height = 1,
              .photometric = PHOTOMETRIC_PALETTE,
              .colorMap =
                [] {
                  // 768 is 3 x 256: red of entry i at i, green at 256 + i and blue at 512 + i. The
                  // entries left at zero are black, so a lookup in the wrong place shows.
                  std::vector<std::uint16_t> m(768, 0);
                  m[200] = 0xFFFF;      // red of entry 200
                  m[256 + 3] = 0x8080;  // green of entry 3
                  return m;
                }(),
              .pixels = {200, 3}},
             QImage::Format_Indexed8,
             {qRgb(255, 0, 0), qRgb(0, 128, 0)}},
    // Tiles of 16 x 16 over 20 x 18: the last tile column and row are partial.
    TTiffRow{
      "grey_tiles",
      {.width = 20, .height = 18, .tileWidth = 16, .tileLength = 16, .pixels = GreyRamp(20, 18)},
      QImage::Format_Indexed8,
      GreyRampPixels(20, 18)},
    TTiffRow{"grey_tiles_bottom_left",
             {.width = 20,
              .height = 18,
              .orientation = ORIENTATION_BOTLEFT,
              .tileWidth = 16,
              .tileLength = 16,
              .pixels = GreyRamp(20, 18)},
             QImage::Format_Indexed8,
             GreyRampPixels(20, 18, true)},
    // 1-bit tiles: the last column holds 4 pixels, half a byte.
    TTiffRow{"bit_tiles",
             {.width = 36,
              .height = 5,
              .bits = 1,
              .tileWidth = 16,
              .tileLength = 16,
              .pixels = BitRamp(36, 5)},
             QImage::Format_Mono,
             BitRampPixels(36, 5, kWhite, kBlack)},
    TTiffRow{"four_bit_palette_tiles",
             {.width = 17,
              .height = 2,
              .bits = 4,
              .photometric = PHOTOMETRIC_PALETTE,
              .tileWidth = 16,
              .tileLength = 16,
              .colorMap = ColorMap(4),
              .pixels = {0x01,
                         0x23,
                         0x45,
                         0x67,
                         0x89,
                         0xAB,
                         0xCD,
                         0xEF,
                         0xF0,
                         0x11,
                         0x11,
                         0x11,
                         0x11,
                         0x11,
                         0x11,
                         0x11,
                         0x11,
                         0x20}},
             QImage::Format_Indexed8,
             [] {
               // Seventeen 4-bit pixels take nine bytes a row, the last half byte being padding.
               // Row 0 counts from 0 to 15 and ends with 15, row 1 is sixteen times 1 and then 2,
               // so the pixel in the second tile column differs from a plain continuation of the
               // first.
               std::vector<QRgb> v;
               for (int i = 0; i < 16; ++i)
                 v.push_back(MapEntry(i));
               v.push_back(MapEntry(15));
               for (int i = 0; i < 16; ++i)
                 v.push_back(MapEntry(1));
               v.push_back(MapEntry(2));
               return v;
             }()},
    // Red stays red: libtiff's red, green, blue bytes reach the right channels.
    TTiffRow{"rgb_lzw",
             {.width = 3,
              .height = 1,
              .samples = 3,
              .photometric = PHOTOMETRIC_RGB,
              .compression = COMPRESSION_LZW,
              .pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255}},
             QImage::Format_RGB32,
             {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
    TTiffRow{"rgb_separate_planes",
             {.width = 2,
              .height = 1,
              .samples = 3,
              .photometric = PHOTOMETRIC_RGB,
              .planar = PLANARCONFIG_SEPARATE,
              .pixels = {10, 20, 30, 40, 50, 60}},
             QImage::Format_RGB32,
             {qRgb(10, 30, 50), qRgb(20, 40, 60)}},
    TTiffRow{"rgb_tiles_bottom_left",
             {.width = 17,
              .height = 2,
              .samples = 3,
              .photometric = PHOTOMETRIC_RGB,
              .orientation = ORIENTATION_BOTLEFT,
              .tileWidth = 16,
              .tileLength = 16,
              .pixels =
                [] {
                  // Three bytes per pixel and 17 pixels per row, so row 1 starts at byte 51.
                  Bytes b(17 * 2 * 3, 0);
                  b[0] = 255;                    // row 0, pixel 0 red
                  b[17 * 3 + 16 * 3 + 2] = 255;  // row 1, pixel 16 blue
                  return b;
                }()},
             QImage::Format_RGB32,
             [] {
               // The stored rows come out swapped: stored row 1 is on top, which puts its blue
               // pixel 16 at index 16, and the red pixel 0 of stored row 0 at index 17. Blue lies
               // in the second, partial tile, so the placing of both tile columns is tested.
               std::vector<QRgb> v(34, kBlack);
               v[16] = qRgb(0, 0, 255);
               v[17] = qRgb(255, 0, 0);
               return v;
             }()},
    TTiffRow{"rgb_sixteen_bits",
             {.width = 1,
              .height = 1,
              .bits = 16,
              .samples = 3,
              .photometric = PHOTOMETRIC_RGB,
              .pixels = {0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00}},
             QImage::Format_RGB32,
             {qRgb(255, 128, 0)}},
    TTiffRow{"grey_sixteen_bits",
             {.width = 2, .height = 1, .bits = 16, .pixels = {0x00, 0x00, 0xFF, 0xFF}},
             QImage::Format_RGB32,
             {kBlack, kWhite}},
    TTiffRow{"rgba_opaque_and_clear",
             {.width = 2,
              .height = 1,
              .samples = 4,
              .photometric = PHOTOMETRIC_RGB,
              .extraSamples = {EXTRASAMPLE_UNASSALPHA},
              .pixels = {10, 20, 30, 255, 200, 100, 50, 0}},
             QImage::Format_ARGB32,
             {qRgba(10, 20, 30, 255), qRgba(0, 0, 0, 0)}},
    // An extra sample of no stated meaning is not alpha.
    TTiffRow{"rgb_with_unspecified_extra",
             {.width = 1,
              .height = 1,
              .samples = 4,
              .photometric = PHOTOMETRIC_RGB,
              .extraSamples = {EXTRASAMPLE_UNSPECIFIED},
              .pixels = {10, 20, 30, 0}},
             QImage::Format_RGB32,
             {qRgb(10, 20, 30)}},
    TTiffRow{"cmyk",
             {.width = 2,
              .height = 1,
              .samples = 4,
              .photometric = PHOTOMETRIC_SEPARATED,
              .pixels = {0, 0, 0, 0, 0, 0, 0, 255}},
             QImage::Format_RGB32,
             {kWhite, kBlack}}),
  [](const auto& info) { return std::string(info.param.name); });

// The same picture stored in 16 x 16 tiles and in strips of 5 rows, for every
// sample size the reader takes, at a width that leaves a partial last tile
// column (37) and at one that does not (32).
struct TTileRow {
  // Built from layout, width and codec, so it tells the rows apart in a failure, for example
  // grey2_width37_lzw.
  std::string name;
  std::uint16_t bits;
  std::uint16_t samples;
  std::vector<std::uint16_t> extraSamples;
  std::uint32_t width;
  std::uint16_t compression;
};
PICROVA_PRINT_ROW_BY_NAME(TTileRow)

std::vector<TTileRow> TileRows()
{
  // Local to the function, since only the flattened rows leave it.
  struct TLayout {
    const char* name;
    std::uint16_t bits;
    std::uint16_t samples;
    std::vector<std::uint16_t> extra = {};
  };
  struct TCodec {
    const char* name;
    std::uint16_t compression;
  };
  std::vector<TTileRow> rows;
  // Eleven layouts, two widths and three codecs make 66 rows. An extra sample appears once as
  // alpha and once without a meaning, because the two must be shown differently.
  for (const TLayout& layout : {TLayout{"grey1", 1, 1},
                               TLayout{"grey2", 2, 1},
                               TLayout{"grey4", 4, 1},
                               TLayout{"grey8", 8, 1},
                               TLayout{"grey16", 16, 1},
                               TLayout{"grey_alpha8", 8, 2, {EXTRASAMPLE_UNASSALPHA}},
                               TLayout{"grey_alpha16", 16, 2, {EXTRASAMPLE_UNASSALPHA}},
                               TLayout{"grey_extra8", 8, 2, {EXTRASAMPLE_UNSPECIFIED}},
                               TLayout{"grey_extra16", 16, 2, {EXTRASAMPLE_UNSPECIFIED}},
                               TLayout{"rgb8", 8, 3},
                               TLayout{"rgb16", 16, 3}})
    for (const std::uint32_t width : {37u, 32u})
      for (const TCodec codec : {TCodec{"none", COMPRESSION_NONE},
                                 TCodec{"deflate", COMPRESSION_ADOBE_DEFLATE},
                                 TCodec{"lzw", COMPRESSION_LZW}})
        rows.push_back({std::string(layout.name) + "_width" + std::to_string(width) + "_" +
                          codec.name,
                        layout.bits,
                        layout.samples,
                        layout.extra,
                        width,
                        codec.compression});
  return rows;
}

class TiffTiles : public testing::TestWithParam<TTileRow> {};

// The strips serve as the reference, so no expected colours are needed for the many sample
// layouts. The test only proves that both ways agree; that strips are read correctly is shown by
// the golden rows.
TEST_P(TiffTiles, ReadAsTheSamePictureInStrips)
{
  const TTileRow& row = GetParam();
  TTiffPage page{.width = row.width,
                 .height = 20,
                 .bits = row.bits,
                 .samples = row.samples,
                 .photometric = std::uint16_t(row.samples == 3 ? PHOTOMETRIC_RGB
                                                               : PHOTOMETRIC_MINISBLACK),
                 .compression = row.compression,
                 .extraSamples = row.extraSamples};
  // Every byte differs from its neighbours, so a sample taken from the
  // wrong place shows.
  page.pixels.resize(tifftest::RowBytes(page) * page.height);
  // The cast keeps the value modulo 256. The term i / 7 is needed because i * 73 alone would
  // repeat every 256 bytes.
  for (std::size_t i = 0; i < page.pixels.size(); ++i)
    page.pixels[i] = std::uint8_t(i * 73 + i / 7);
  // Both pages are copies with the same pixels and differ only in how these are cut up.
  TTiffPage strips = page;
  strips.rowsPerStrip = 5;
  TTiffPage tiles = page;
  tiles.tileWidth = 16;
  tiles.tileLength = 16;

  TTIFFGraphic fromStrips;
  ASSERT_EQ(LoadError(fromStrips, WriteTiff(strips)), "");
  TTIFFGraphic fromTiles;
  ASSERT_EQ(LoadError(fromTiles, WriteTiff(tiles)), "");
  // Must hold before the pixels are compared, as the loop below uses one index for both vectors.
  ASSERT_EQ(fromTiles.Image().size(), fromStrips.Image().size());
  EXPECT_EQ(fromTiles.Image().format(), fromStrips.Image().format());
  const std::vector<QRgb> expected = Pixels(fromStrips.Image());
  const std::vector<QRgb> actual = Pixels(fromTiles.Image());
  // A reference of a single colour would match tiles taken from any place, so it has to hold at
  // least two.
  ASSERT_GT(std::set<QRgb>(expected.begin(), expected.end()).size(), 1u);
  // The loop counts every wrong pixel but describes only the first. The increment sits behind the
  // comparison, so it runs for differing pixels only; index 40 at width 37 is reported as 3, 1.
  int wrong = 0;
  std::string first;
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (actual[i] != expected[i] && wrong++ == 0)
      first = "first at " + std::to_string(i % row.width) + ", " + std::to_string(i / row.width) +
              ": " + RgbText(actual[i]) + " for " + RgbText(expected[i]);
  EXPECT_EQ(wrong, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(SampleSizes,
                         TiffTiles,
                         testing::ValuesIn(TileRows()),
                         [](const auto& info) { return info.param.name; });

TEST(TIFFGraphic, HalfTransparentPixelsKeepTheirAlpha)
{
  // libtiff premultiplies unassociated alpha; the bitmap holds it straight again.
  const QByteArray file = WriteTiff({.width = 1,
                                     .height = 1,
                                     .samples = 4,
                                     .photometric = PHOTOMETRIC_RGB,
                                     .extraSamples = {EXTRASAMPLE_UNASSALPHA},
                                     .pixels = {200, 100, 50, 128}});
  TTIFFGraphic tiff;
  ASSERT_EQ(LoadError(tiff, file), "");
  // The way through premultiplied bytes loses a little: 200 at alpha 128 is stored as 100, and 100
  // * 255 / 128 gives 199. The tolerance of 2 allows for that, while alpha itself has to be exact.
  const QRgb c = tiff.Image().pixel(0, 0);
  EXPECT_EQ(qAlpha(c), 128);
  EXPECT_NEAR(qRed(c), 200, 2);
  EXPECT_NEAR(qGreen(c), 100, 2);
  EXPECT_NEAR(qBlue(c), 50, 2);
  EXPECT_TRUE(tiff.ImageProperties().HasAlpha);
}

TEST(TIFFGraphic, EveryPageLoadsByItsIndex)
{
  // Each page has its own grey, so the pixel checked below tells which page was really read.
  const QByteArray file = WriteTiff(std::vector<TTiffPage>{Page(10), Page(20), Page(30)});
  TTIFFGraphic tiff;
  // One reader loads the pages in turn, so a page must not show anything left from the one before.
  for (int index = 0; index < 3; ++index) {
    ASSERT_EQ(LoadError(tiff, file, index), "");
    EXPECT_EQ(tiff.ImageProperties().ImageCount, 3u);
    EXPECT_EQ(tiff.Image().pixel(1, 0), Grey(10 * (index + 1))) << index;
  }
  // A page that is not there is no silent fall-back to another.
  EXPECT_EQ(LoadError(tiff, file, 3), InvalidText("TIF/TIFF"));
  EXPECT_EQ(LoadError(tiff, file, -1), InvalidText("TIF/TIFF"));
  // The two refused loads above must also leave no progress section open.
  EXPECT_FALSE(tiff.HasProgressSections());
}

// The page asked for sits between two others with different values, so reading the wrong directory
// would show in nearly every check.
TEST(TIFFGraphic, PropertiesDescribeTheAskedPage)
{
  const QByteArray file =
    WriteTiff(std::vector<TTiffPage>{Page(1),
                                     {.width = 7,
                                      .height = 5,
                                      .bits = 1,
                                      .photometric = PHOTOMETRIC_MINISWHITE,
                                      .compression = COMPRESSION_CCITTFAX3,
                                      .orientation = ORIENTATION_BOTLEFT,
                                      .tileWidth = 16,
                                      .tileLength = 16,
                                      .xResolution = 100,
                                      .yResolution = 50,
                                      .resolutionUnit = RESUNIT_CENTIMETER,
                                      .fillOrder = FILLORDER_LSB2MSB,
                                      .group3Options = GROUP3OPT_2DENCODING},
                                     {.width = 2,
                                      .height = 2,
                                      .samples = 4,
                                      .photometric = PHOTOMETRIC_RGB,
                                      .extraSamples = {EXTRASAMPLE_ASSOCALPHA},
                                      .xResolution = 300,
                                      .yResolution = 300,
                                      .resolutionUnit = RESUNIT_INCH}});
  TTIFFGraphic tiff;
  ASSERT_TRUE(tiff.ReadImageProperties(Memory(file), file.size(), 1));
  // A reference into the reader: the checks after the second ReadImageProperties see the new
  // values through it.
  const TImageProperties& p = tiff.ImageProperties();
  EXPECT_EQ(p.Version, 42u);
  EXPECT_EQ(p.ImageCount, 3u);
  EXPECT_EQ(p.Width, 7);
  EXPECT_EQ(p.Height, 5);
  EXPECT_EQ(p.Orientation, ORIENTATION_BOTLEFT);
  EXPECT_EQ(p.BitsPerPixel, 1);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csG);
  // The codec alone would be ctFax3; the two-dimensional bit in the group 3 options makes the
  // difference.
  EXPECT_EQ(p.Compression, TCompressionType::ct2DFax3);
  EXPECT_TRUE(p.Options.testFlag(TImageOption::ioTiled));
  EXPECT_TRUE(p.Options.testFlag(TImageOption::ioMinIsWhite));
  EXPECT_TRUE(p.Options.testFlag(TImageOption::ioReversed));
  // Resolutions are reported per inch: 100 and 50 per centimetre times 2.54 give 254 and 127.
  EXPECT_FLOAT_EQ(p.XResolution, 254);
  EXPECT_FLOAT_EQ(p.YResolution, 127);
  EXPECT_FALSE(p.HasAlpha);

  // Page 2 has to clear what page 1 set, such as the tiled option and the fax compression, and its
  // resolution is already per inch and stays 300.
  ASSERT_TRUE(tiff.ReadImageProperties(Memory(file), file.size(), 2));
  EXPECT_EQ(p.ColorScheme, TColorScheme::csRGBA);
  EXPECT_EQ(p.SamplesPerPixel, 4);
  EXPECT_EQ(p.BitsPerPixel, 32);
  EXPECT_TRUE(p.HasAlpha);
  EXPECT_FLOAT_EQ(p.XResolution, 300);
  EXPECT_EQ(p.Compression, TCompressionType::ctNone);
  EXPECT_FALSE(p.Options.testFlag(TImageOption::ioTiled));
}

struct TCompressionRow {
  const char* name;
  std::uint16_t compression;
  // Names the scheme only; the page's other values play no part in these rows.
  TCompressionType expected;
};
PICROVA_PRINT_ROW_BY_NAME(TCompressionRow)

class TiffCompressions : public testing::TestWithParam<TCompressionRow> {};

TEST_P(TiffCompressions, AreNamedInTheProperties)
{
  const TCompressionRow& row = GetParam();
  // The fax codecs take 1-bit pixels only, so the page is written with 1 bit for them and 8 for
  // the rest.
  const bool fax = row.compression == COMPRESSION_CCITTRLE ||
                   row.compression == COMPRESSION_CCITTFAX3 ||
                   row.compression == COMPRESSION_CCITTFAX4;
  const QByteArray file = WriteTiff(
    {.width = 8, .height = 2, .bits = std::uint16_t(fax ? 1 : 8), .compression = row.compression});
  TTIFFGraphic tiff;
  ASSERT_TRUE(tiff.ReadImageProperties(Memory(file), file.size(), 0));
  EXPECT_EQ(tiff.ImageProperties().Compression, row.expected);
  // The load follows on the same reader, which shows that reading the properties first does not
  // get in its way and that the codec can be decoded as well as named.
  EXPECT_EQ(LoadError(tiff, file), "");
}

// The two deflate tags, the registered one and the older one, are both reported as ctLZ77.
INSTANTIATE_TEST_SUITE_P(
  Codecs,
  TiffCompressions,
  testing::Values(
    TCompressionRow{"none", COMPRESSION_NONE, TCompressionType::ctNone},
    TCompressionRow{"fax_rle", COMPRESSION_CCITTRLE, TCompressionType::ctFaxRLE},
    TCompressionRow{"fax3", COMPRESSION_CCITTFAX3, TCompressionType::ctFax3},
    TCompressionRow{"fax4", COMPRESSION_CCITTFAX4, TCompressionType::ctFax4},
    TCompressionRow{"lzw", COMPRESSION_LZW, TCompressionType::ctLZW},
    TCompressionRow{"jpeg", COMPRESSION_JPEG, TCompressionType::ctJPEG},
    TCompressionRow{"deflate", COMPRESSION_ADOBE_DEFLATE, TCompressionType::ctLZ77},
    TCompressionRow{"old_deflate", COMPRESSION_DEFLATE, TCompressionType::ctLZ77},
    TCompressionRow{"packbits", COMPRESSION_PACKBITS, TCompressionType::ctPackedBits}),
  [](const auto& info) { return std::string(info.param.name); });

// A fax page whose only strip is damaged in its middle.
QByteArray DamagedFax()
{
  // The damage starts at byte 12, so the first four bytes of the strip stay as written and
  // decoding starts on good code words.
  QByteArray file = WriteTiff({.width = 64,
                               .height = 32,
                               .bits = 1,
                               .photometric = PHOTOMETRIC_MINISWHITE,
                               .compression = COMPRESSION_CCITTFAX4,
                               .pixels = BitRamp(64, 32)});
  // libtiff writes the strip right behind the 8-byte header; these zeros
  // give bad code words and nothing worse.
  for (int i = 12; i < 20; ++i)
    file[i] = 0;
  return file;
}

// Fax damage is not treated as a failed load: the error is empty and the image keeps its full
// size.
TEST(TIFFGraphic, ADamagedFaxStripStillShowsWhatWasDecoded)
{
  TTIFFGraphic tiff;
  ASSERT_EQ(LoadError(tiff, DamagedFax()), "");
  EXPECT_EQ(tiff.Width(), 64);
  EXPECT_EQ(tiff.Height(), 32);
  // What libtiff decoded is there: black lines and white ones.
  bool black = false;
  // Both colours are looked for because an image that was made but never filled would have just
  // one.
  bool white = false;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      black = black || tiff.Image().pixel(x, y) == kBlack;
      white = white || tiff.Image().pixel(x, y) == kWhite;
    }
  EXPECT_TRUE(black);
  EXPECT_TRUE(white);
}

// Everything libtiff says while this runs, on the process's error output.
template<class F>
std::string StandardError(F&& run)
{
  // Sends text that is still buffered to the real error output before it is redirected.
  std::fflush(stderr);
  // Keeps a second descriptor for the real error output, the only way back to it after dup2 has
  // replaced descriptor 2.
  const int saved = dup(2);
  std::FILE* capture = std::tmpfile();
  // Redirects the descriptor and not just a stream, so output written past stdio is caught too.
  // This holds for the whole process, so text from other threads would be captured as well. The
  // callable has to return normally, since the restoring is done by the plain lines after it.
  dup2(fileno(capture), 2);
  run();
  // Flushes while descriptor 2 still leads to the capture file, otherwise buffered text would go
  // to the real output and be missed.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  // The descriptors share one file position, which stands at the end after the writes.
  std::rewind(capture);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, capture))
    text += buffer;
  // Closing a file from tmpfile also deletes it.
  std::fclose(capture);
  return text;
}

TEST(TIFFGraphic, LibtiffPrintsNothingOfItsOwn)
{
  // Byte 2 is the low byte of the version word in a little-endian file, so this turns 42 into 43.
  QByteArray notTiff = WriteTiff(Page(5));
  notTiff[2] = 43;
  // The loads cover a page with decoder complaints, a header with another version and a file cut
  // after 40 bytes. Their results are ignored here because only the printed text counts.
  const std::string printed = StandardError([&] {
    TTIFFGraphic tiff;
    LoadError(tiff, DamagedFax());
    LoadError(tiff, notTiff);
    LoadError(tiff, WriteTiff(Page(5)).left(40));
  });
  EXPECT_EQ(printed, "");
}

TEST(TIFFGraphic, WarningsGoToTheReadersDebugCategory)
{
  // A Qt message handler is a plain function pointer, so the lambda cannot capture anything; a
  // static is visible to it without a capture.
  static std::vector<QString> messages;
  // The static outlives the test, so a repeated run in one process would otherwise start with old
  // messages.
  messages.clear();
  // Messages of a disabled category never reach the handler, so debug output has to be switched on
  // first.
  QLoggingCategory::setFilterRules(QStringLiteral("picrova.imaging.readers.debug=true"));
  const QtMessageHandler previous = qInstallMessageHandler(
    [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      if (type == QtDebugMsg && context.category == QLatin1String("picrova.imaging.readers"))
        messages.push_back(text);
    });
  TTIFFGraphic tiff;
  LoadError(tiff, DamagedFax());
  // The handler applies to the whole process, so the previous one goes back before the checks,
  // whose own output must not end up in the list.
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  // The page gives many messages, so one of each kind is enough. The second is matched from the
  // start of the text, so nothing may be put in front of libtiff's wording.
  bool premature = false;
  bool badCode = false;
  for (const QString& m : messages) {
    premature = premature || m.contains(QLatin1String("Premature EOL"));
    badCode = badCode || m.startsWith(QLatin1String("Bad code word at line"));
  }
  EXPECT_TRUE(premature);
  EXPECT_TRUE(badCode);
}

// libtiff reports errors through handlers, and this test would notice if a message from one
// thread's bad file reached another thread's good load.
TEST(TIFFGraphic, LoadsOnSeveralThreadsKeepTheirOwnErrors)
{
  const QByteArray good = WriteTiff({.width = 3, .height = 4, .pixels = GreyRamp(3, 4)});
  QByteArray bad = WriteTiff(Page(5));
  bad[2] = 43;
  // The threads only count here, and the one check is made after they have finished. The counter
  // is atomic because several of them may add to it at once.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        TTIFFGraphic tiff;
        // Adding the thread number shifts the pattern, so while some threads load the good file
        // others load the bad one. Each thread does 10 of each, 160 loads in all.
        const std::string error = LoadError(tiff, (t + i) % 2 ? good : bad);
        if (error.empty() != bool((t + i) % 2))
          ++wrong;
      }
    });
  // The lambdas hold references to the files and the counter, so the threads must end before the
  // count is read and the locals go.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(TIFFGraphic, LoadingReportsNestedSectionsEndingAtOneHundred)
{
  std::vector<std::pair<TProgressStage, int>> events;
  std::vector<QString> messages;
  TTIFFGraphic tiff;
  tiff.OnProgress =
    [&](TGraphic&, TProgressStage stage, int percent, bool, const QRect&, const QString& message) {
      events.emplace_back(stage, percent);
      messages.push_back(message);
    };
  // One row per strip gives four strips, so the loading has several steps to report.
  tiff.LoadFromBytes(
    WriteTiff({.width = 3, .height = 4, .rowsPerStrip = 1, .pixels = GreyRamp(3, 4)}));
  // Asserted because front() and back() are not allowed on an empty vector.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front().first, TProgressStage::psStarting);
  EXPECT_EQ(events.back().first, TProgressStage::psEnding);
  EXPECT_EQ(events.back().second, 100);
  EXPECT_NE(std::find(messages.begin(), messages.end(), kStagePreparing), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), kStageLoadingData), messages.end());
  // The percentages belong to the whole load: a nested section that starts must not take the value
  // back to 0.
  for (std::size_t i = 1; i < events.size(); ++i)
    EXPECT_GE(events[i].second, events[i - 1].second);
}

class TiffErrors : public testing::TestWithParam<TErrorRow> {};

// Each raises an error with a text (libtiff's own, or the format error) and
// leaves the reader as usable as before.
TEST_P(TiffErrors, RaiseAnError)
{
  // The same reader takes the bad file and then a good one, so the last check fails if the error
  // left something behind.
  TTIFFGraphic tiff;
  const std::string error = LoadError(tiff, GetParam().file);
  EXPECT_FALSE(error.empty());
  // An empty text in the row means that any message will do, since the wording comes from libtiff.
  if (!GetParam().error.empty()) {
    EXPECT_EQ(error, GetParam().error);
  }
  EXPECT_FALSE(tiff.HasProgressSections());
  EXPECT_EQ(LoadError(tiff, WriteTiff(Page(9))), "");
}

// Works on a copy, so the shared kGrey stays intact for the other rows. The bytes replace existing
// ones from the offset on, which must lie inside the file.
QByteArray Patched(QByteArray file, int offset, std::initializer_list<int> bytes)
{
  for (int b : bytes)
    file[offset++] = char(b);
  return file;
}

// Reports a tag that is not in the directory as a failure. Otherwise the file would stay unpatched
// and the row would test something other than its name says.
void SetTagValue(QByteArray& file, int tag, std::uint32_t value)
{
  if (!tifftest::SetTagValue(file, tag, value))
    ADD_FAILURE() << "no tag " << tag;
}

// An 8 x 8 grey page with the strip at 8 and its directory behind it.
const QByteArray kGrey = WriteTiff({.width = 8, .height = 8, .pixels = GreyRamp(8, 8)});

// Rows with {} accept any message, because the fault may be found by libtiff. Rows with
// InvalidText are those the reader has to refuse itself. The 70000-pixel row has its full 8750
// bytes (70000 / 8), so only the size can be the reason there.
INSTANTIATE_TEST_SUITE_P(
  Files,
  TiffErrors,
  testing::Values(
    TErrorRow{"not_a_tiff", Patched(kGrey, 0, {'X', 'X'}), {}},
    TErrorRow{"other_version", Patched(kGrey, 2, {43}), {}},
    TErrorRow{"directory_outside_the_file", Patched(kGrey, 4, {0xFF, 0xFF, 0, 0}), {}},
    TErrorRow{"header_cut_short", kGrey.left(6), {}},
    TErrorRow{"directory_cut_short", kGrey.left(kGrey.size() - 30), {}},
    // The strip moved so near the end that its bytes are not all there.
    TErrorRow{"strip_cut_short",
              [] {
                // The strip keeps its length of 64 bytes but now starts 20 bytes before the end.
                QByteArray file = kGrey;
                SetTagValue(file, TIFFTAG_STRIPOFFSETS, std::uint32_t(file.size() - 20));
                return file;
              }(),
              {}},
    TErrorRow{
      "damaged_lzw_strip",
      [] {
        QByteArray file = WriteTiff(
          {.width = 64, .height = 64, .compression = COMPRESSION_LZW, .pixels = GreyRamp(64, 64)});
        // The strip starts at byte 8, so its first code is overwritten too: nine one-bits are 511,
        // where an LZW strip has to begin with the clear code 256.
        for (int i = 8; i < 60; ++i)
          file[i] = char(0xFF);
        return file;
      }(),
      {}},
    // 16 megapixels declared over a few hundred bytes: refused before
    // libtiff or the bitmap makes anything of that size.
    TErrorRow{"page_beyond_its_data",
              [] {
                // Only the size tags change. The strip still holds 64 bytes, against the
                // 16,000,000 that 4000 x 4000 grey pixels need.
                QByteArray file = kGrey;
                SetTagValue(file, TIFFTAG_IMAGEWIDTH, 4000);
                SetTagValue(file, TIFFTAG_IMAGELENGTH, 4000);
                return file;
              }(),
              InvalidText("TIF/TIFF")},
    TErrorRow{"page_beyond_its_deflate_data",
              [] {
                // Compressed data may be smaller than the page, so its length alone proves
                // nothing. Deflate yields at most about 1032 bytes for each stored one, and the
                // few bytes of an 8 x 8 page stay far below 16,000,000 even so.
                QByteArray file = WriteTiff({.width = 8,
                                             .height = 8,
                                             .compression = COMPRESSION_ADOBE_DEFLATE,
                                             .pixels = GreyRamp(8, 8)});
                SetTagValue(file, TIFFTAG_IMAGEWIDTH, 4000);
                SetTagValue(file, TIFFTAG_IMAGELENGTH, 4000);
                return file;
              }(),
              InvalidText("TIF/TIFF")},
    // A 16 x 16 page in one tile of 16384 x 16384: refused before the 268 MB
    // of the tile's buffer are made (libtiff would then find its data short).
    TErrorRow{"tile_beyond_its_data",
              [] {
                // The tiled page is written properly first and its tile size raised afterwards, so
                // the directory stays well formed and only the claim is wrong.
                QByteArray file = WriteTiff({.width = 16,
                                             .height = 16,
                                             .tileWidth = 16,
                                             .tileLength = 16,
                                             .pixels = GreyRamp(16, 16)});
                SetTagValue(file, TIFFTAG_TILEWIDTH, 16384);
                SetTagValue(file, TIFFTAG_TILELENGTH, 16384);
                return file;
              }(),
              InvalidText("TIF/TIFF")},
    TErrorRow{"size_outside_the_cap",
              WriteTiff({.width = 70000, .height = 1, .bits = 1, .pixels = Bytes(8750, 0)}),
              InvalidText("TIF/TIFF")},
    // A scheme libtiff has no decoder for is refused before anything is
    // made for the page.
    TErrorRow{"compression_without_a_decoder",
              [] {
                QByteArray file = kGrey;
                SetTagValue(file, TIFFTAG_COMPRESSION, 6145);
                return file;
              }(),
              InvalidText("TIF/TIFF")},
    // Two files of a few hundred bytes with a 16 x 16 page in one tile of
    // 16384 x 16384, of a scheme without a decoder and of JPEG.
    TErrorRow{"found_tile_of_unknown_compression",
              testenv::ReadFile(testenv::DataPath("tiff-tile-unknown-compression.tif")),
              InvalidText("TIF/TIFF")},
    TErrorRow{"found_tile_of_jpeg_compression",
              testenv::ReadFile(testenv::DataPath("tiff-tile-jpeg-compression.tif")),
              InvalidText("TIF/TIFF")}),
  [](const auto& info) { return std::string(info.param.name); });

// The schemes libtiff decodes, with the sample layout each takes.
struct TSchemeRow {
  // Used as the test name for both bounds tests of the suite.
  const char* name;
  std::uint16_t compression;
  // The defaults fit the schemes that take 8-bit grey; the fax rows set 1 bit, and the RGB rows
  // set three samples.
  std::uint16_t bits = 8;
  std::uint16_t samples = 1;
};
PICROVA_PRINT_ROW_BY_NAME(TSchemeRow)

const std::vector<TSchemeRow> kSchemes{
  {"none", COMPRESSION_NONE},
  {"packbits", COMPRESSION_PACKBITS},
  {"lzw", COMPRESSION_LZW},
  {"deflate", COMPRESSION_ADOBE_DEFLATE},
  {"fax_rle", COMPRESSION_CCITTRLE, 1},
  {"fax_group_3", COMPRESSION_CCITTFAX3, 1},
  {"fax_group_4", COMPRESSION_CCITTFAX4, 1},
  {"jpeg", COMPRESSION_JPEG},
  {"jpeg_rgb", COMPRESSION_JPEG, 8, 3},
  {"zstd", COMPRESSION_ZSTD},
  {"lzma", COMPRESSION_LZMA},
  {"webp", COMPRESSION_WEBP, 8, 3},
  {"lerc", COMPRESSION_LERC},
};

// Picks the photometric from the sample layout: three samples are RGB, 1 bit is min-is-white as
// fax pages usually are, and the rest is min-is-black grey.
TTiffPage SchemePage(const TSchemeRow& row, std::uint32_t width, std::uint32_t height)
{
  TTiffPage page{.width = width,
                 .height = height,
                 .bits = row.bits,
                 .samples = row.samples,
                 .photometric = std::uint16_t(row.samples == 3 ? PHOTOMETRIC_RGB
                                              : row.bits == 1  ? PHOTOMETRIC_MINISWHITE
                                                               : PHOTOMETRIC_MINISBLACK),
                 .compression = row.compression};
  // Zero samples make one flat colour, which is a blank white page for the fax rows and a black
  // one for the others.
  page.pixels.assign(tifftest::RowBytes(page) * height, 0);
  return page;
}

class TiffSchemeBounds : public testing::TestWithParam<TSchemeRow> {};

// A 16 x 16 page in one tile of 16384 x 16384: more than the file's few
// hundred bytes can decode to in any scheme, refused before the tile's
// buffer is made.
TEST_P(TiffSchemeBounds, RefuseATileBeyondWhatTheFileCanDecodeTo)
{
  // If libtiff was built without this codec, the test stops here with the cause and does not go on
  // to a puzzling load error.
  ASSERT_TRUE(TIFFIsCODECConfigured(GetParam().compression));
  TTiffPage page = SchemePage(GetParam(), 16, 16);
  page.tileWidth = 16;
  page.tileLength = 16;
  QByteArray file = WriteTiff(page);
  ASSERT_FALSE(file.isEmpty());
  {
    // The page must load before its tags are changed, so the refusal below can only come from the
    // tile size. The block gives this check a reader of its own.
    TTIFFGraphic tiff;
    ASSERT_EQ(LoadError(tiff, file), "") << "the page as it was written";
  }
  // One tile now covers the whole 16 x 16 page, while the stored data is still that of the small
  // tile.
  SetTagValue(file, TIFFTAG_TILEWIDTH, 16384);
  SetTagValue(file, TIFFTAG_TILELENGTH, 16384);
  TTIFFGraphic tiff;
  EXPECT_EQ(LoadError(tiff, file), InvalidText("TIF/TIFF"));
  EXPECT_FALSE(tiff.HasProgressSections());
}

// A flat page packs tighter than any other: its bytes must still pass the
// bound of its scheme (for fax: a blank A4 page at 200 dpi).
TEST_P(TiffSchemeBounds, PassAFlatPage)
{
  // This is the counterpart of the test above: a bound set too tight would refuse real pages. The
  // 1728 x 2200 fax page decodes to 216 x 2200 = 475,200 bytes, the 1024 x 1024 grey one to
  // 1,048,576.
  const bool fax = GetParam().bits == 1;
  const TTiffPage page = SchemePage(GetParam(), fax ? 1728 : 1024, fax ? 2200 : 1024);
  const QByteArray file = WriteTiff(page);
  ASSERT_FALSE(file.isEmpty());
  TTIFFGraphic tiff;
  ASSERT_EQ(LoadError(tiff, file), "") << file.size() << " bytes";
  EXPECT_EQ(tiff.Image().size(), QSize(int(page.width), int(page.height)));
}

INSTANTIATE_TEST_SUITE_P(Schemes,
                         TiffSchemeBounds,
                         testing::ValuesIn(kSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

// Grey and palette pages with one extra sample of alpha, in strips and in
// tiles, at widths that leave a partial last tile column (15 of one tile, 17
// and 37) and one strip-page width alike: every pixel as the premultiplied
// colour worked out here from the stored samples (libtiff's rounding of
// unassociated alpha, associated alpha as stored).
enum class TAlphaLayout { Grey8Unassociated, Grey8Associated, Grey16Unassociated, PaletteExtra };

// The name joins the other three fields, for example palette_extra_tiles16_width17.
struct TAlphaRow {
  std::string name;
  TAlphaLayout layout;
  bool tiled;
  std::uint32_t width;
};
PICROVA_PRINT_ROW_BY_NAME(TAlphaRow)

std::vector<TAlphaRow> AlphaRows()
{
  // Local pairs of name and layout. With strips and tiles and three widths, the four layouts make
  // 24 rows.
  struct TLayoutName {
    const char* name;
    TAlphaLayout layout;
  };
  std::vector<TAlphaRow> rows;
  for (const TLayoutName layout : {TLayoutName{"grey8_unassociated", TAlphaLayout::Grey8Unassociated},
                                   TLayoutName{"grey8_associated", TAlphaLayout::Grey8Associated},
                                   TLayoutName{"grey16_unassociated", TAlphaLayout::Grey16Unassociated},
                                   TLayoutName{"palette_extra", TAlphaLayout::PaletteExtra}})
    for (const bool tiled : {false, true})
      for (const std::uint32_t width : {15u, 17u, 37u})
        rows.push_back({std::string(layout.name) + (tiled ? "_tiles16" : "_strips") + "_width" +
                          std::to_string(width),
                        layout.layout,
                        tiled,
                        width});
  return rows;
}

// The 127 rounds to nearest: 100 at alpha 128 is 12927 / 255 = 50. Alpha 255 returns the colour
// unchanged and alpha 0 gives 0. The test compares exactly, so this has to round as libtiff does.
int Premultiplied(int colour, int alpha)
{
  return (colour * alpha + 127) / 255;
}

// The colour map of the palette rows: entry i = (i, 255 - i, 7 i mod 256).
QRgb PaletteColour(int i)
{
  // Red and green run against each other and blue wraps around, so no two entries are alike. Entry
  // 100 is (100, 155, 188), as 700 mod 256 is 188.
  return qRgb(i, 255 - i, (7 * i) & 0xFF);
}

class TiffAlpha : public testing::TestWithParam<TAlphaRow> {};

// Builds the stored samples and the expected colours in one loop, from the same formulas, and then
// compares in premultiplied form.
TEST_P(TiffAlpha, PixelsAreTheStoredSamplesPremultiplied)
{
  const TAlphaRow& row = GetParam();
  constexpr std::uint32_t kHeight = 20;
  const bool sixteen = row.layout == TAlphaLayout::Grey16Unassociated;
  const bool palette = row.layout == TAlphaLayout::PaletteExtra;
  const bool associated = row.layout == TAlphaLayout::Grey8Associated;
  // Two samples per pixel: the grey value or palette index, and then alpha. The extra-sample tag
  // is what tells the reader whether the colour has already been multiplied.
  TTiffPage page{.width = row.width,
                 .height = kHeight,
                 .bits = std::uint16_t(sixteen ? 16 : 8),
                 .samples = 2,
                 .photometric = std::uint16_t(palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK),
                 .rowsPerStrip = 5,
                 .extraSamples = {std::uint16_t(associated ? EXTRASAMPLE_ASSOCALPHA
                                                           : EXTRASAMPLE_UNASSALPHA)}};
  if (row.tiled) {
    page.tileWidth = 16;
    page.tileLength = 16;
  }
  if (palette) {
    // Three runs of 256 values, red, green and blue, where the factor 257 makes full 16-bit values
    // out of bytes.
    page.colorMap.resize(3 * 256);
    for (int i = 0; i < 256; ++i) {
      const QRgb c = PaletteColour(i);
      page.colorMap[std::size_t(i)] = std::uint16_t(qRed(c) * 257);
      page.colorMap[std::size_t(256 + i)] = std::uint16_t(qGreen(c) * 257);
      page.colorMap[std::size_t(512 + i)] = std::uint16_t(qBlue(c) * 257);
    }
  }
  std::vector<QRgb> expected;
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < row.width; ++x) {
      // Every alpha from clear to opaque comes by, and neighbours differ.
      const int value = int(x * 73 + y * 29) & 0xFF;
      const int alpha = int(x * 41 + y * 97 + 17) & 0xFF;
      // A page with associated alpha stores colours already multiplied. The loop does that before
      // writing and expects the stored value back, without a second multiplication.
      const int stored = associated ? Premultiplied(value, alpha) : value;
      if (sixteen) {
        // Low bytes that would show if the high ones were not taken.
        for (const int sample : {value << 8 | (int(x * 13 + y) & 0xFF), alpha << 8 | (int(y * 7 + x) & 0xFF)}) {
          // Low byte first. The upper byte holds the value that is expected in the image.
          page.pixels.push_back(std::uint8_t(sample));
          page.pixels.push_back(std::uint8_t(sample >> 8));
        }
      } else {
        page.pixels.push_back(std::uint8_t(stored));
        page.pixels.push_back(std::uint8_t(alpha));
      }
      // In the palette layout the stored value is an index, so the colour is looked up before it
      // is multiplied; in the grey layouts it is the colour itself.
      const QRgb c = palette ? PaletteColour(value) : qRgb(value, value, value);
      expected.push_back(associated ? qRgba(stored, stored, stored, alpha)
                                    : qRgba(Premultiplied(qRed(c), alpha),
                                            Premultiplied(qGreen(c), alpha),
                                            Premultiplied(qBlue(c), alpha),
                                            alpha));
    }
  const QByteArray file = WriteTiff(page);
  ASSERT_FALSE(file.isEmpty());
  TTIFFGraphic tiff;
  ASSERT_EQ(LoadError(tiff, file), "");
  EXPECT_TRUE(tiff.ImageProperties().HasAlpha);
  // Straight alpha, as every picture with alpha is handed on.
  ASSERT_EQ(tiff.Image().format(), QImage::Format_ARGB32);
  // Dividing by a small alpha and rounding loses colour, so straight values cannot be compared
  // exactly. Multiplied again, they must give the very bytes that were expected.
  const QImage shown = tiff.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(shown.size(), QSize(int(row.width), int(kHeight)));
  int wrong = 0;
  std::string first;
  for (int y = 0; y < shown.height(); ++y) {
    // Scan lines are fetched one by one because a QImage row has its own stride. A pixel of this
    // format is a QRgb, so the cast reads it directly.
    const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb want = expected[std::size_t(y * shown.width() + x)];
      // The increment sits behind the comparison, so it counts wrong pixels only, and the text is
      // made for the first one.
      if (line[x] != want && wrong++ == 0)
        first = "first at " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                RgbText(line[x]) + " alpha " + std::to_string(qAlpha(line[x])) + " for " +
                RgbText(want) + " alpha " + std::to_string(qAlpha(want));
    }
  }
  EXPECT_EQ(wrong, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Layouts,
                         TiffAlpha,
                         testing::ValuesIn(AlphaRows()),
                         [](const auto& info) { return info.param.name; });

// The TIFF reader with the buffers its decode makes, as it tells them.
class TBufferCountingTIFFGraphic : public TTIFFGraphic {
public:
  // The sizes in the order the reader announces them; empty means that it gave up before the first
  // one.
  std::vector<std::int64_t> Buffers;

protected:
  // Records the size and does nothing else. The tests depend on the reader calling this before it
  // makes a decode buffer.
  void BufferAhead(std::int64_t bytes) override { Buffers.push_back(bytes); }
};

struct TPaddedRow {
  std::string name;
  std::uint16_t compression;
  // Length of the whole file in bytes, padding included.
  qsizetype size;
};
PICROVA_PRINT_ROW_BY_NAME(TPaddedRow)

std::vector<TPaddedRow> PaddedRows()
{
  // Four schemes and three sizes make 12 rows. For deflate, 270 KiB is where padding starts to
  // matter: 276,480 x 1032 is 285 million, above the 268 million bytes of the tile, while 4 KiB
  // stays far below.
  struct TScheme {
    const char* name;
    std::uint16_t compression;
  };
  std::vector<TPaddedRow> rows;
  for (const TScheme scheme : {TScheme{"lerc", COMPRESSION_LERC},
                               TScheme{"deflate", COMPRESSION_ADOBE_DEFLATE},
                               TScheme{"jpeg", COMPRESSION_JPEG},
                               TScheme{"none", COMPRESSION_NONE}})
    for (const qsizetype kib : {4, 270, 530})
      rows.push_back({std::string(scheme.name) + "_padded_to_" + std::to_string(kib) + "KiB",
                      scheme.compression,
                      kib * 1024});
  return rows;
}

class TiffPageBounds : public testing::TestWithParam<TPaddedRow> {};

// One tile of a 16 x 16 page that claims 16384 x 16384, in a file padded
// with bytes of no page: enough of them for the whole file to pass each
// scheme's bound, never the page's own few bytes.
TEST_P(TiffPageBounds, RefuseAHugeTileBeforeAnyBufferWhateverThePadding)
{
  ASSERT_TRUE(TIFFIsCODECConfigured(GetParam().compression));
  const QByteArray file = tifftest::PaddedHugeTile(GetParam().compression, GetParam().size);
  // Makes sure that the padding really brought the file to the wanted size, on which the meaning
  // of the row depends.
  ASSERT_EQ(file.size(), GetParam().size);
  TBufferCountingTIFFGraphic tiff;
  EXPECT_EQ(LoadError(tiff, file), InvalidText("TIF/TIFF"));
  // The right error alone would not show when the refusal came; the empty list shows that it came
  // before any buffer was announced.
  EXPECT_EQ(tiff.Buffers, std::vector<std::int64_t>{});
  EXPECT_FALSE(tiff.HasProgressSections());
}

INSTANTIATE_TEST_SUITE_P(Padding,
                         TiffPageBounds,
                         testing::ValuesIn(PaddedRows()),
                         [](const auto& info) { return info.param.name; });

// Each of the two schemes appears once in strips and once in tiles.
struct TRealPageRow {
  const char* name;
  std::uint16_t compression;
  bool tiled;
};
PICROVA_PRINT_ROW_BY_NAME(TRealPageRow)

class TiffRealPages : public testing::TestWithParam<TRealPageRow> {};

// A 300 x 200 page of varied grey, as a scan or a photo stores it: read
// whole, through buffers the seam above sees.
TEST_P(TiffRealPages, AreStillRead)
{
  // Neither layout divides the page evenly: strips of 16 rows leave a last one of 8, and tiles of
  // 64 leave a last column 44 wide and a last row 8 high.
  TTiffPage page{.width = 300,
                 .height = 200,
                 .compression = GetParam().compression,
                 .rowsPerStrip = 16};
  if (GetParam().tiled) {
    page.tileWidth = 64;
    page.tileLength = 64;
  }
  std::vector<QRgb> expected;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      // Mixes a curve, a slope and a bit pattern, so the page is varied and does not pack like a
      // flat one. At (10, 4) it is 14 + 12 + 14 = 40.
      const int v = (x * x / 7 + y * 3 + (x ^ y)) & 0xFF;
      page.pixels.push_back(std::uint8_t(v));
      expected.push_back(qRgb(v, v, v));
    }
  const QByteArray file = WriteTiff(page);
  ASSERT_FALSE(file.isEmpty());
  TBufferCountingTIFFGraphic tiff;
  ASSERT_EQ(LoadError(tiff, file), "");
  ExpectPixels(tiff.Image(), 300, 200, expected);
  // Shows that the hook is called for these layouts. Without it, the tests that expect an empty
  // list could pass because nothing was ever recorded.
  EXPECT_FALSE(tiff.Buffers.empty());
}

INSTANTIATE_TEST_SUITE_P(Schemes,
                         TiffRealPages,
                         testing::Values(TRealPageRow{"lerc_strips", COMPRESSION_LERC, false},
                                         TRealPageRow{"lerc_tiles", COMPRESSION_LERC, true},
                                         TRealPageRow{"deflate_strips", COMPRESSION_ADOBE_DEFLATE, false},
                                         TRealPageRow{"deflate_tiles", COMPRESSION_ADOBE_DEFLATE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Stores the low 16 bits, low byte first. The two bytes must already be there, since callers make
// room before they write.
void Put16(QByteArray& data, qsizetype at, std::uint32_t value)
{
  data[at] = char(value);
  data[at + 1] = char(value >> 8);
}

// The low half goes first, so the four bytes are little-endian as a whole: 42 becomes 2A 00 00 00.
void Put32(QByteArray& data, qsizetype at, std::uint32_t value)
{
  Put16(data, at, value & 0xFFFF);
  Put16(data, at + 2, value >> 16);
}

// Two strips may name the same bytes or overlap, which is what the tests below need and why they
// build their files by hand.
struct TStrip {
  std::uint32_t offset;  // within the strip data
  std::uint32_t bytes;
};

// A little-endian TIFF of one 8-bit grey page whose strips of `rowsPerStrip`
// rows name the given parts of `data`, which the file holds from byte 8 on.
QByteArray StripsTiff(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip,
                      std::uint16_t compression, const QByteArray& data,
                      const std::vector<TStrip>& strips)
{
  // The parts follow one another as header, strip data, the arrays of offsets and counts, and the
  // directory at the end. At least one strip must be given.
  QByteArray file("II");
  file += QByteArray(6, '\0');
  Put16(file, 2, 42);
  file += data;
  // Appends the values as 32-bit numbers and returns where they start, which is what the directory
  // needs to refer to them.
  const auto array = [&file](const std::vector<std::uint32_t>& values) {
    const auto at = std::uint32_t(file.size());
    for (const std::uint32_t v : values) {
      file += QByteArray(4, '\0');
      Put32(file, file.size() - 4, v);
    }
    return at;
  };
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
  for (const TStrip& s : strips) {
    // A strip's offset counts from the strip data, a TIFF offset from the start of the file, so
    // the 8 header bytes are added.
    offsets.push_back(8 + s.offset);
    counts.push_back(s.bytes);
  }
  const auto count = std::uint32_t(strips.size());
  // A single 32-bit value fits into the directory entry and must be stored there; only two or more
  // go into an array that the entry points to.
  const std::uint32_t offsetsAt = count > 1 ? array(offsets) : offsets[0];
  const std::uint32_t countsAt = count > 1 ? array(counts) : counts[0];
  struct TField {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
  };
  // TIFF wants the entries sorted by tag, so a new field has to go in at its place.
  const std::vector<TField> fields{{256, TIFF_LONG, 1, width},
                                   {257, TIFF_LONG, 1, height},
                                   {258, TIFF_SHORT, 1, 8},
                                   {259, TIFF_SHORT, 1, compression},
                                   {262, TIFF_SHORT, 1, PHOTOMETRIC_MINISBLACK},
                                   {273, TIFF_LONG, count, offsetsAt},
                                   {277, TIFF_SHORT, 1, 1},
                                   {278, TIFF_LONG, 1, rowsPerStrip},
                                   {279, TIFF_LONG, count, countsAt}};
  // The directory goes at the present end of the file, so its offset can be filled in only now,
  // after both arrays have been added.
  Put32(file, 4, std::uint32_t(file.size()));
  // A 2-byte count, 12 bytes per entry and a 4-byte offset of the next directory: 114 bytes for
  // nine fields. The last four stay zero, which marks the only page.
  QByteArray ifd(2 + 12 * qsizetype(fields.size()) + 4, '\0');
  Put16(ifd, 0, std::uint32_t(fields.size()));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const qsizetype at = 2 + 12 * qsizetype(i);
    Put16(ifd, at, fields[i].tag);
    Put16(ifd, at + 2, fields[i].type);
    Put32(ifd, at + 4, fields[i].count);
    // A lone SHORT takes the first two bytes of the four-byte value field, and the other two stay
    // zero.
    if (fields[i].type == TIFF_SHORT && fields[i].count == 1)
      Put16(ifd, at + 8, fields[i].value);
    else
      Put32(ifd, at + 8, fields[i].value);
  }
  return file + ifd;
}

// `count` strips of `bytes` bytes each, each starting `step` bytes after
// the one before.
std::vector<TStrip> Strips(std::uint32_t count, std::uint32_t bytes, std::uint32_t step)
{
  // A step of 0 puts the strips on the same bytes, and a step below the length makes them overlap.
  // Together they reach (count - 1) * step + bytes into the data, which the caller has to supply.
  std::vector<TStrip> strips;
  for (std::uint32_t i = 0; i < count; ++i)
    strips.push_back({i * step, bytes});
  return strips;
}

// 8-bit deflate data of `rows` rows of `width` grey samples x + 10 y.
QByteArray DeflatedRamp(int width, int rows)
{
  const std::vector<std::uint8_t> ramp = GreyRamp(width, rows);
  // Goes in as the room available, which compressBound makes large enough, and comes back from
  // compress2 as the length really used. The array is cut to that length afterwards; on failure it
  // is returned empty.
  uLongf size = compressBound(uLong(ramp.size()));
  QByteArray packed(qsizetype(size), '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, ramp.data(), uLong(ramp.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return {};
  packed.truncate(qsizetype(size));
  return packed;
}

struct TSharedStripRow {
  const char* name;
  // A function, so a file is built when its test runs and not already when the rows are listed.
  std::function<QByteArray()> file;
};
PICROVA_PRINT_ROW_BY_NAME(TSharedStripRow)

class TiffSharedStrips : public testing::TestWithParam<TSharedStripRow> {};

// Deflate pages of 16000 x 16000 grey (256,000,000 bytes) in 8-row strips
// of 128,000 bytes each, whose stored bytes would reach that only if every
// strip counted its bytes on its own: the bytes of the file the strips
// cover hold far less.
TEST_P(TiffSharedStrips, AreRefusedBeforeAnyBufferByTheBytesTheyCover)
{
  // The builder is called once, and the data it makes need not decode: the refusal has to come
  // from the sizes alone.
  const QByteArray file = GetParam().file();
  ASSERT_FALSE(file.isEmpty());
  TBufferCountingTIFFGraphic tiff;
  EXPECT_EQ(LoadError(tiff, file), InvalidText("TIF/TIFF"));
  // Shows that the tags were enough to decide, before the first decode buffer.
  EXPECT_EQ(tiff.Buffers, std::vector<std::int64_t>{});
  EXPECT_TRUE(tiff.Empty());
}

INSTANTIATE_TEST_SUITE_P(
  Layouts,
  TiffSharedStrips,
  testing::Values(
    // 16 KB in one strip for the whole page: 16.9 MB at most.
    TSharedStripRow{"one_strip",
                    [] {
                      return StripsTiff(16000, 16000, 16000, COMPRESSION_ADOBE_DEFLATE,
                                        QByteArray(16384, '\0'), Strips(1, 16384, 0));
                    }},
    // 2,000 strips naming the same 16 KB: 33 GB counted strip by strip.
    TSharedStripRow{"2000_strips_on_the_same_bytes",
                    [] {
                      return StripsTiff(16000, 16000, 8, COMPRESSION_ADOBE_DEFLATE,
                                        QByteArray(16384, '\0'), Strips(2000, 16384, 0));
                    }},
    // Strips of 128 bytes, each starting halfway into the one before:
    // 256,000 bytes counted strip by strip, 128,064 of the file.
    TSharedStripRow{"strips_overlapping_by_half",
                    [] {
                      // This case tells the two ways of counting apart: 256,000 x 1032 is 264
                      // million and would pass for the page's 256 million, while the 128,064 bytes
                      // really covered give only 132 million.
                      return StripsTiff(16000, 16000, 8, COMPRESSION_ADOBE_DEFLATE,
                                        QByteArray(2001 * 64, '\0'), Strips(2000, 128, 64));
                    }}),
  [](const auto& info) { return std::string(info.param.name); });

// Strips may name the same bytes where their rows are the same: such a page
// is read while its bytes can decode to it.
TEST(TIFFGraphic, StripsNamingTheSameBytesAreReadWithinTheBound)
{
  const QByteArray rows = DeflatedRamp(16, 8);
  ASSERT_FALSE(rows.isEmpty());
  const auto bytes = std::uint32_t(rows.size());
  // Three strips of 8 rows fill the 24 rows, each decoding the same data to 16 x 8 = 128 bytes, so
  // the page needs 384 bytes from one packed ramp.
  const QByteArray file =
    StripsTiff(16, 24, 8, COMPRESSION_ADOBE_DEFLATE, rows, Strips(3, bytes, 0));
  TTIFFGraphic tiff;
  ASSERT_EQ(LoadError(tiff, file), "");
  // The same eight rows are expected three times, one block below the other.
  std::vector<QRgb> expected;
  for (int strip = 0; strip < 3; ++strip)
    for (const QRgb c : GreyRampPixels(16, 8))
      expected.push_back(c);
  ExpectPixels(tiff.Image(), 16, 24, expected);
}

}  // namespace
