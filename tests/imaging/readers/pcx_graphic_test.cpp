/*
 * Assembles PCX files byte by byte and compares the loaded pixels, properties or error text with
 * what each table row expects. A TPCXSpec describes the header, PCX turns it into 128 bytes
 * followed by pixel data and an optional tail, and EndPalette supplies such a tail for 8-bit
 * images. The golden rows cover the accepted mixes of depth, planes, palette and packing, and the
 * error rows change little from a valid file so that one cause stands out.
 */
#include "imaging/readers/pcx_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;

namespace {

// The defaults describe one unpacked row of two 8-bit pixels, and rows name only what differs.
// xMax and yMax are inclusive, so xMax = 1 means a width of 2. Designated initialisers must follow
// the order of declaration, so moving a field here breaks the rows that use it.
struct TPCXSpec {
  int manufacturer = 10;
  int version = 5;
  int encoding = 0;
  int bits = 8;
  int xMin = 0, yMin = 0, xMax = 1, yMax = 0;
  int planes = 1;
  int bytesPerLine = 2;
  int paletteType = 1;
  std::vector<int> palette16;  // red, green, blue bytes of the first entries
};

QByteArray PCX(const TPCXSpec& s, const QByteArray& pixels, const QByteArray& tail = {})
{
  TFileBuilder f;
  f.Byte(s.manufacturer).Byte(s.version).Byte(s.encoding).Byte(s.bits);
  // Four bytes and six words fill the first 16 bytes, so the palette that follows lands at offset
  // 16. The resolution is fixed at 300 by 150, which the properties test relies on.
  f.Word(s.xMin).Word(s.yMin).Word(s.xMax).Word(s.yMax).Word(300).Word(150);
  for (int v : s.palette16)
    f.Byte(v);
  // A full palette of 48 bytes ends at offset 64 and a shorter one is padded, so the plane count
  // is at 65 in either case. The line length follows at 66 and the palette type at 68.
  f.PadTo(65).Byte(s.planes).Word(s.bytesPerLine).Word(s.paletteType).PadTo(128);
  return f.Append(pixels).Append(tail);
}

// The 769-byte block at the end of 8-bit files: entry i = (i, 255 - i, 7).
QByteArray EndPalette()
{
  TFileBuilder f;
  // The value 12 marks the start of the palette; 256 entries of three bytes come after it.
  f.Byte(12);
  for (int i = 0; i < 256; ++i)
    f.Bytes({i, 255 - i, 7});
  return f;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

struct TPCXRow {
  const char* name;
  TPCXSpec spec;
  QByteArray pixels;
  QByteArray tail;
  QImage::Format format;
  std::vector<QRgb> expected;
};
PICROVA_PRINT_ROW_BY_NAME(TPCXRow)

class PCXGolden : public testing::TestWithParam<TPCXRow> {};

// Besides the pixels this checks the image format, so that a palette image widened to true colour
// would fail even with the right colours.
TEST_P(PCXGolden, LoadsThePixels)
{
  const TPCXRow& row = GetParam();
  const QByteArray file = PCX(row.spec, row.pixels, row.tail);
  // Screen captures are found by their extension only.
  EXPECT_EQ(TPCXGraphic::CanLoad(Memory(file), file.size()), row.spec.manufacturer == 10);
  TPCXGraphic pcx;
  ASSERT_EQ(LoadError(pcx, file), "");
  EXPECT_EQ(pcx.Image().format(), row.format);
  ExpectPixels(pcx.Image(),
               row.spec.xMax - row.spec.xMin + 1,
               row.spec.yMax - row.spec.yMin + 1,
               row.expected);
}

// In a packed file a byte from 0xC0 up holds a count in its low six bits: 0xC3, 9 gives three
// nines, which fill row 0 and the first pixel of row 1. Smaller depths are read from the high bits
// down, so 0x1B gives entries 0, 1, 2, 3. With four planes the first pixel has its bit set in
// planes 0 and 3, hence index 1 + 8 = 9. A 4-bit grey palette steps by 17, so 0xF1 gives 255 and
// 17. For true colour each row stores its red line, then green, then blue.
INSTANTIATE_TEST_SUITE_P(
  Files,
  PCXGolden,
  testing::Values(
    TPCXRow{"eight_bits_with_end_palette",
            {.yMax = 1},
            Raw({1, 2, 3, 4}),
            EndPalette(),
            QImage::Format_Indexed8,
            {qRgb(1, 254, 7), qRgb(2, 253, 7), qRgb(3, 252, 7), qRgb(4, 251, 7)}},
    // A run of 0xC3: three bytes of 9, then a literal 0x20; the window need
    // not start at 0.
    TPCXRow{"eight_bits_run_length",
            {.encoding = 1, .xMin = 10, .yMin = 5, .xMax = 11, .yMax = 6},
            Raw({0xC3, 9, 0x20}),
            EndPalette(),
            QImage::Format_Indexed8,
            {qRgb(9, 246, 7), qRgb(9, 246, 7), qRgb(9, 246, 7), qRgb(32, 223, 7)}},
    // Without the end block the image has no palette of its own: grey.
    TPCXRow{"eight_bits_without_end_palette",
            {},
            Raw({0x30, 0x90}),
            {},
            QImage::Format_Indexed8,
            {Grey(0x30), Grey(0x90)}},
    TPCXRow{"eight_bits_grey_palette_type",
            {.paletteType = 2},
            Raw({0x30, 0x90}),
            {},
            QImage::Format_Indexed8,
            {Grey(0x30), Grey(0x90)}},
    TPCXRow{"one_bit",
            {.bits = 1, .xMax = 9, .bytesPerLine = 2},
            Raw({0xA0, 0x40}),
            {},
            QImage::Format_Mono,
            {kWhite, kBlack, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}},
    // A CGA image: 16 entries stretched from the four header colours.
    TPCXRow{"two_bits_header_colours",
            {.bits = 2,
             .xMax = 3,
             .bytesPerLine = 2,
             .palette16 = {10, 0, 0, 0, 20, 0, 0, 0, 30, 40, 40, 40}},
            Raw({0x1B, 0}),
            {},
            QImage::Format_Indexed8,
            {qRgb(10, 0, 0), qRgb(0, 20, 0), qRgb(0, 0, 30), qRgb(40, 40, 40)}},
    TPCXRow{"four_bits_header_colours",
            {.bits = 4,
             .xMax = 2,
             .bytesPerLine = 2,
             .palette16 = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}},
            Raw({0x52, 0x30}),
            {},
            QImage::Format_Indexed8,
            {Grey(5), Grey(2), Grey(3)}},
    TPCXRow{"four_bits_grey_palette_type",
            {.bits = 4, .xMax = 1, .paletteType = 2},
            Raw({0xF1, 0}),
            {},
            QImage::Format_Indexed8,
            {Grey(255), Grey(17)}},
    // Version 3 names no palette: the display's 16 colours.
    TPCXRow{"version_three_system_palette",
            {.version = 3, .bits = 4, .xMax = 1},
            Raw({0x7A, 0}),
            {},
            QImage::Format_Indexed8,
            {qRgb(192, 192, 192), qRgb(0, 255, 0)}},
    // Four 1-bit planes: plane 0 gives bit 0 of each index.
    TPCXRow{"four_planes_of_one_bit",
            {.bits = 1,
             .xMax = 2,
             .planes = 4,
             .bytesPerLine = 2,
             .palette16 = {0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,  4,  4,  5,
                           5,  5,  6,  6,  6,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10,
                           10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15}},
            Raw({0xA0, 0, 0x60, 0, 0x20, 0, 0xC0, 0}),
            {},
            QImage::Format_Indexed8,
            {Grey(9), Grey(10), Grey(7)}},
    TPCXRow{"three_planes_true_colour",
            {.xMax = 1, .planes = 3},
            Raw({255, 0, 0, 255, 0, 10}),
            {},
            QImage::Format_RGB888,
            {qRgb(255, 0, 0), qRgb(0, 255, 10)}},
    // Runs may carry on into the next row.
    TPCXRow{"true_colour_runs_across_planes",
            {.encoding = 1, .xMax = 1, .yMax = 1, .planes = 3},
            Raw({0xC6, 50, 0xC6, 60}),
            {},
            QImage::Format_RGB888,
            {qRgb(50, 50, 50), qRgb(50, 50, 50), qRgb(60, 60, 60), qRgb(60, 60, 60)}},
    // The screen-capture maker reads the same way.
    TPCXRow{"screen_capture",
            {.manufacturer = 205},
            Raw({0x11, 0x22}),
            {},
            QImage::Format_Indexed8,
            {Grey(0x11), Grey(0x22)}}),
  [](const auto& info) { return std::string(info.param.name); });

// Both window edges count: 12 - 3 + 1 = 10 and 6 - 2 + 1 = 5. The ten data bytes are far fewer
// than the 150 that the image unpacks to, and the properties are still read.
TEST(PCXGraphic, PropertiesDescribeTheHeader)
{
  const QByteArray file = PCX(
    {.encoding = 1, .xMin = 3, .yMin = 2, .xMax = 12, .yMax = 6, .planes = 3, .bytesPerLine = 10},
    QByteArray(10, '\0'));
  TPCXGraphic pcx;
  ASSERT_TRUE(pcx.ReadImageProperties(Memory(file), file.size(), 0));
  const TImageProperties& p = pcx.ImageProperties();
  EXPECT_EQ(p.Width, 10);
  EXPECT_EQ(p.Height, 5);
  EXPECT_EQ(p.SamplesPerPixel, 3);
  EXPECT_EQ(p.BitsPerPixel, 24);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csRGB);
  EXPECT_EQ(p.Compression, TCompressionType::ctRLE);
  EXPECT_EQ(p.XResolution, 300);
  EXPECT_EQ(p.YResolution, 150);
}

TEST(PCXGraphic, AFileOfAnotherMakerPassesTheContentTestAndLoadsNothing)
{
  const QByteArray file = PCX({.manufacturer = 12}, Raw({1, 2}));
  EXPECT_TRUE(TPCXGraphic::CanLoad(Memory(file), file.size()));
  TPCXGraphic pcx;
  // A valid file is loaded first, so that the empty result below shows the second load dropping
  // the earlier image and not just an object that never had one.
  ASSERT_EQ(LoadError(pcx, PCX({}, Raw({1, 2}))), "");
  EXPECT_EQ(LoadError(pcx, file), "");
  EXPECT_TRUE(pcx.Empty());
}

class PCXErrors : public testing::TestWithParam<TErrorRow> {};

TEST_P(PCXErrors, RaiseTheirError)
{
  ExpectLoadError<TPCXGraphic>(GetParam());
}

// kInvalid goes with a header or data that does not fit together, kColourFormat with a mix of bits
// and planes that has no pixel layout.
const std::string kInvalid = InvalidText("PCX or SCR");
const std::string kColourFormat = "Invalid color format in PCX file.";

// The lengths are chosen around what each header asks for. Two rows of two bytes need 4, but one
// file has 3 and the packed one unpacks to 3. The 10000 × 10000 image needs 100,000,000 bytes and
// 0xFF, 0 yields 63. A 1-bit row of nine pixels needs 2 bytes where the header says 1. The colour
// format rows carry all the data their headers ask for, so a length check cannot be what refuses
// them.
INSTANTIATE_TEST_SUITE_P(
  Files,
  PCXErrors,
  testing::Values(
    TErrorRow{"header_cut_short", PCX({}, {}).left(100), kInvalid},
    TErrorRow{"pixels_cut_short", PCX({.yMax = 1}, Raw({1, 2, 3})), kInvalid},
    TErrorRow{"packed_pixels_cut_short", PCX({.encoding = 1, .yMax = 1}, Raw({0xC3, 1})), kInvalid},
    // So many rows from so few packed bytes: refused before anything is made.
    TErrorRow{
      "packed_data_too_small_for_the_image",
      PCX({.encoding = 1, .xMax = 9999, .yMax = 9999, .bytesPerLine = 10000}, Raw({0xFF, 0})),
      kInvalid},
    TErrorRow{"window_right_before_left", PCX({.xMin = 5, .xMax = 4}, Raw({1, 2})), kInvalid},
    TErrorRow{"window_bottom_before_top", PCX({.yMin = 3, .yMax = 1}, Raw({1, 2})), kInvalid},
    TErrorRow{"line_shorter_than_the_width",
              PCX({.xMax = 2, .bytesPerLine = 2}, Raw({1, 2, 3})),
              kInvalid},
    TErrorRow{"one_bit_line_shorter_than_the_width",
              PCX({.bits = 1, .xMax = 8, .bytesPerLine = 1}, Raw({1, 2})),
              kInvalid},
    TErrorRow{"two_planes_of_one_bit",
              PCX({.bits = 1, .planes = 2}, Raw({1, 2, 3, 4})),
              kColourFormat},
    TErrorRow{"four_planes_of_two_bits",
              PCX({.bits = 2, .planes = 4}, QByteArray(8, '\0')),
              kColourFormat},
    TErrorRow{"sixteen_bits",
              PCX({.bits = 16, .bytesPerLine = 4}, QByteArray(4, '\0')),
              kColourFormat}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
