// Golden tests of our readers of the JPEG 2000 family: tiny files laid out
// byte by byte beside the pixels they must give.
#include "imaging/readers/jp2_image.h"

#include "tests/imaging/jp2_fixtures.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

using jp2fix::BE16;
using jp2fix::BE32;

// Gives the readers unsigned bytes, so values from 0x80 up do not turn negative where char is
// signed.
std::span<const std::uint8_t> Bytes(const QByteArray& data)
{
  return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

// Pixels as grey levels (8-bit results) or RGB values (colour results), row by row.
std::vector<QRgb> Pixels(const QImage& image)
{
  // For colour images pixel() also returns an opacity of 0xFF in the top byte; the mask removes it
  // so that results compare equal to plain 0xRRGGBB values.
  std::vector<QRgb> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      out.push_back(image.format() == QImage::Format_Indexed8 ? QRgb(image.pixelIndex(x, y))
                                                              : image.pixel(x, y) & 0xFFFFFF);
  return out;
}

struct TGoldenRow {
  const char* name;
  QByteArray file;
  int width, height;
  QImage::Format format;
  std::vector<QRgb> pixels;  // grey levels for Indexed8, else 0xRRGGBB
};
// PrintToStringParamName takes the test name from the printed form of a row, so that form must be
// unique within a suite and hold only letters, digits and underscores.
PICROVA_PRINT_ROW_BY_NAME(TGoldenRow)

class JP2Readers : public testing::TestWithParam<TGoldenRow> {};

// Width and height are compared apart from the pixels because the flat pixel list alone could not
// tell a 3 x 2 image from a 2 x 3 one.
TEST_P(JP2Readers, GiveTheirGoldenPixels)
{
  const TGoldenRow& row = GetParam();
  TJP2Image picture;
  picture.LoadFromBytes(row.file);
  const QImage& image = picture.Image();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), row.width);
  EXPECT_EQ(image.height(), row.height);
  EXPECT_EQ(image.format(), row.format);
  EXPECT_EQ(Pixels(image), row.pixels);
}

// Writes eight big-endian words, 32 bytes in all, then the map and the pixels. Both lengths are
// taken from the arrays passed in, so a file with a false length has to be put together by hand.
// Row padding is the caller's task.
QByteArray Sun(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t type,
               std::uint32_t mapType, const QByteArray& map, const QByteArray& pixels)
{
  return BE32(0x59A66A95u) + BE32(width) + BE32(height) + BE32(depth) +
         BE32(std::uint32_t(pixels.size())) + BE32(type) + BE32(mapType) +
         BE32(std::uint32_t(map.size())) + map + pixels;
}

// Keeps zero bytes, which a plain string literal would end at. Values must lie in 0 to 255, since
// the cast keeps the low eight bits.
QByteArray Raw(std::initializer_list<int> bytes)
{
  QByteArray out;
  for (int b : bytes)
    out += char(b);
  return out;
}

constexpr auto Grey = QImage::Format_Indexed8;
constexpr auto Colour = QImage::Format_RGB888;

// Scaling is sample * 255 / maximum with the fraction dropped: 7 of 15 gives 119 and 50 of 100
// gives 127. A maximum above 255 means two bytes per sample, high byte first, so 0x01 0xF4 is 500
// and 500 of 1000 gives 127.
INSTANTIATE_TEST_SUITE_P(
  Pnm, JP2Readers,
  testing::Values(
    // In a bitmap 1 is black; text digits need no separators.
    TGoldenRow{"pbm_text", "P1\n3 2\n010\n1 1 0", 3, 2, Grey, {255, 0, 255, 0, 0, 255}},
    // A raw bitmap 10 wide has 2 bytes per row.
    TGoldenRow{"pbm_raw_ten_wide", "P4 10 2\n" + Raw({0x80, 0x40, 0xFF, 0xC0}), 10, 2, Grey,
               {0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // A maximum of 15 scales to the full range.
    TGoldenRow{"pgm_text_max_15", "P2 3 1 15\n0 7 15", 3, 1, Grey, {0, 119, 255}},
    // A maximum that is no power of two less one scales by itself.
    TGoldenRow{"pgm_text_max_100", "P2 3 1 100\n0 50 100", 3, 1, Grey, {0, 127, 255}},
    TGoldenRow{"pgm_raw_max_255", "P5 3 1 255\n" + Raw({0, 128, 255}), 3, 1, Grey, {0, 128, 255}},
    TGoldenRow{"pgm_raw_16_bit", "P5 2 1 65535\n" + Raw({0x80, 0x00, 0xFF, 0xFF}), 2, 1, Grey,
               {127, 255}},
    TGoldenRow{"pgm_raw_max_1000", "P5 2 1 1000\n" + Raw({0x01, 0xF4, 0x03, 0xE8}), 2, 1, Grey,
               {127, 255}},
    TGoldenRow{"ppm_text_comments", "P3 # colour\n2 1 255 # max\n255 0 10  1 2 3\n", 2, 1, Colour,
               {0xFF000A, 0x010203}},
    TGoldenRow{"ppm_raw_one_line_header", "P6 2 1 255\n" + Raw({9, 8, 7, 200, 100, 50}), 2, 1,
               Colour, {0x090807, 0xC86432}}),
  testing::PrintToStringParamName());

// Some padding bytes, such as 0xFF and 99, are not zero, so a reader that takes padding for
// samples fails. In the mapped row the reds are 10, 20, the greens 30, 40 and the blues 50, 60, so
// index 1 gives (20, 40, 60), which is 0x14283C.
INSTANTIATE_TEST_SUITE_P(
  SunRaster, JP2Readers,
  testing::Values(
    // Depth 1, rows padded to 16 bits; 1 is black.
    TGoldenRow{"mono", Sun(3, 2, 1, 1, 0, {}, Raw({0xA0, 0xFF, 0x40, 0x00})), 3, 2, Grey,
               {0, 255, 0, 255, 0, 255}},
    TGoldenRow{"grey_odd_width", Sun(3, 1, 8, 1, 0, {}, Raw({10, 20, 30, 99})), 3, 1, Grey,
               {10, 20, 30}},
    TGoldenRow{"old_type_0", Sun(2, 1, 8, 0, 0, {}, Raw({1, 2})), 2, 1, Grey, {1, 2}},
    // All reds, all greens, all blues.
    TGoldenRow{"mapped", Sun(2, 1, 8, 1, 1, Raw({10, 20, 30, 40, 50, 60}), Raw({1, 0})), 2, 1,
               Colour, {0x14283C, 0x0A1E32}},
    TGoldenRow{"bgr_odd_width", Sun(1, 2, 24, 1, 0, {}, Raw({1, 2, 3, 0, 4, 5, 6, 0})), 1, 2,
               Colour, {0x030201, 0x060504}},
    TGoldenRow{"pad_then_bgr", Sun(2, 1, 32, 1, 0, {}, Raw({0xFF, 1, 2, 3, 0, 7, 8, 9})), 2, 1,
               Colour, {0x030201, 0x090807}},
    // A raw colour map is skipped, not applied.
    TGoldenRow{"raw_map_skipped", Sun(1, 1, 8, 1, 2, Raw({1, 2, 3}), Raw({77, 0})), 1, 1, Grey, {77}}),
  testing::PrintToStringParamName());

// Sun rasters of one 5 x 3 picture per depth in each type: rows padded to
// 16 bits in types 1 and 3, red first in type 3, and in type 2 the rows of
// type 1 without their padding, run-length encoded as one stream.
constexpr int kSunWidth = 5;
// The width of 5 makes rows of 5 bytes at depth 8 and 15 bytes at depth 24. Both are odd, so the
// padding to 16 bits is exercised at each depth.
constexpr int kSunHeight = 3;
// Four entries, stored as planes: entry i has its red at i, its green at 4 + i and its blue at 8 +
// i.
const QByteArray kSunMap = Raw({0, 200, 40, 90, /* greens */ 10, 128, 250, 60,
                                /* blues */ 20, 30, 128, 255});

// Row 0 is five times 2 and row 1 begins with 2, so without padding the run is six long and
// crosses the row boundary. Results stay within 0 to 3, the entries of kSunMap.
int SunIndex(int x, int y)
{
  return y == 0 ? 2 : (x + 2 * y) % 4;
}

// Places 128, the escape byte of the run-length coding, among the samples. Pixel (2, 1) has both
// blue and green at 128, so in blue-first order two such bytes follow each other and each must be
// escaped by itself.
QRgb SunColour(int x, int y)
{
  return qRgb(40 * x + 10, y == 1 ? 128 : 60 * y, x == 2 ? 128 : 200 - 30 * x);
}

// The stored bytes of the picture at a depth, row by row, each row padded
// to `pad` bytes.
QByteArray SunRows(int depth, bool redFirst, int pad)
{
  QByteArray rows;
  for (int y = 0; y < kSunHeight; ++y) {
    QByteArray row;
    // The leftmost pixel is the highest bit. Row 0 sets x = 0 and x = 3, which gives 0x90. The one
    // byte holds at most eight pixels, enough for kSunWidth.
    if (depth == 1) {
      row = QByteArray(1, '\0');
      for (int x = 0; x < kSunWidth; ++x)
        if ((x + y) % 3 == 0)
          row[0] = char(row[0] | (0x80 >> x));
    }
    // The depth test in the loop condition skips this loop for bitmaps, whose row is already built
    // above.
    for (int x = 0; depth > 1 && x < kSunWidth; ++x) {
      if (depth == 8) {
        row += char(SunIndex(x, y));
        continue;
      }
      const QRgb c = SunColour(x, y);
      row += redFirst ? Raw({qRed(c), qGreen(c), qBlue(c)}) : Raw({qBlue(c), qGreen(c), qRed(c)});
    }
    // With pad 2, 5 bytes grow to 6 and 15 to 16. With pad 1 nothing is added, which is the layout
    // the run-length type needs.
    while (row.size() % pad)
      row += '\0';
    rows += row;
  }
  return rows;
}

// Runs of three bytes or more as 0x80, count less one, value; a single
// 0x80 as 0x80, 0; every other byte as itself.
QByteArray SunRunLength(const QByteArray& data)
{
  QByteArray out;
  for (qsizetype i = 0; i < data.size();) {
    qsizetype n = 1;
    // A run stops at 256 because its count less one has to fit in one byte.
    while (i + n < data.size() && data[i + n] == data[i] && n < 256)
      ++n;
    if (n >= 3) {
      // Six bytes of 2 become 0x80, 5, 2. The count byte is at least 2 here, so it cannot be
      // confused with the 0 that marks a single 0x80.
      out += Raw({0x80, int(n - 1), std::uint8_t(data[i])});
    } else {
      // A run of two saves nothing, so one byte is written and the loop looks at the second one
      // afresh.
      n = 1;
      out += std::uint8_t(data[i]) == 0x80 ? Raw({0x80, 0}) : data.mid(i, 1);
    }
    i += n;
  }
  return out;
}

// Derives both the stored file and the expected pixels from the same picture formulas, so the
// types differ in layout only and must all give the same image at a given depth.
TGoldenRow SunTypeRow(const char* name, int depth, std::uint32_t type)
{
  const bool runs = type == 2;
  // Runs are encoded over the joined rows, so the padding must be left out before encoding, not
  // after.
  const QByteArray rows = SunRows(depth, type == 3, runs ? 1 : 2);
  const QByteArray map = depth == 8 ? kSunMap : QByteArray();
  std::vector<QRgb> pixels;
  for (int y = 0; y < kSunHeight; ++y)
    for (int x = 0; x < kSunWidth; ++x) {
      if (depth == 1) {
        pixels.push_back((x + y) % 3 == 0 ? 0 : 255);
      } else if (depth == 8) {
        const int i = SunIndex(x, y);
        // char may be signed, so the casts keep entries such as 250 from turning negative. Index 2
        // gives (40, 250, 128). The map keeps its red, green, blue order in type 3 too.
        pixels.push_back(qRgb(std::uint8_t(kSunMap[i]), std::uint8_t(kSunMap[4 + i]),
                              std::uint8_t(kSunMap[8 + i])) & 0xFFFFFF);
      } else {
        pixels.push_back(SunColour(x, y) & 0xFFFFFF);
      }
    }
  // For run-length files the length word is that of the encoded bytes, since Sun measures the
  // array it is given.
  return TGoldenRow{name, Sun(kSunWidth, kSunHeight, std::uint32_t(depth), type,
                              depth == 8 ? 1 : 0, map, runs ? SunRunLength(rows) : rows),
                    kSunWidth, kSunHeight, depth == 1 ? Grey : Colour, pixels};
}

INSTANTIATE_TEST_SUITE_P(
  SunRasterTypes, JP2Readers,
  testing::Values(SunTypeRow("standard_1_bit", 1, 1), SunTypeRow("standard_8_bit_mapped", 8, 1),
                  SunTypeRow("standard_24_bit", 24, 1), SunTypeRow("rgb_order_1_bit", 1, 3),
                  SunTypeRow("rgb_order_8_bit_mapped", 8, 3), SunTypeRow("rgb_order_24_bit", 24, 3),
                  SunTypeRow("run_length_1_bit", 1, 2),
                  SunTypeRow("run_length_8_bit_mapped", 8, 2),
                  SunTypeRow("run_length_24_bit", 24, 2)),
  testing::PrintToStringParamName());

// In the 12-bit row the low byte comes first: 0xFF 0x0F is 4095, the maximum, and 0x00 0x08 is
// 2048, which gives 2048 * 255 / 4095 = 127. Signed samples are shifted by half the range first,
// so the byte 0xFF, which is -1, gives 127.
INSTANTIATE_TEST_SUITE_P(
  Pgx, JP2Readers,
  testing::Values(
    TGoldenRow{"big_endian_8", "PG ML + 8 3 1\n" + Raw({0, 100, 255}), 3, 1, Grey, {0, 100, 255}},
    TGoldenRow{"little_endian_12", "PG LM 12 2 1\n" + Raw({0xFF, 0x0F, 0x00, 0x08}), 2, 1, Grey,
               {255, 127}},
    TGoldenRow{"signed_8", "PG ML -8 3 1\n" + Raw({0x80, 0xFF, 0x7F}), 3, 1, Grey, {0, 127, 255}},
    TGoldenRow{"signed_16_cr_lf", "PG ML - 16 2 1\r\n" + Raw({0x80, 0x00, 0x7F, 0xFF}), 2, 1,
               Grey, {0, 255}}),
  testing::PrintToStringParamName());

// Does not compare the number of samples with the size; the caller must pass width * height of
// them.
QByteArray Pgm(int width, int height, std::initializer_list<int> samples)
{
  return QByteArray("P5 ") + QByteArray::number(width) + " " + QByteArray::number(height) +
         " 255\n" + Raw(samples);
}

// The images follow the end line back to back, one per component in order, so each reader must
// report exactly where its image stops. In the first row the PGM gives red, the PGX green and the
// Sun raster blue: 10, 30, 50 make 0x0A1E32.
INSTANTIATE_TEST_SUITE_P(
  Mif, JP2Readers,
  testing::Values(
    TGoldenRow{"three_formats_in_turn",
               "MIF\n# red, green, blue\ncomponent width=2 height=1 prec=8\n"
               "component width=2 height=1 \\\n prec=8 sgnd=0\n"
               "component tlx=0 tly=0 sampperx=1 samppery=1 width=2 height=1\nend\n" +
                 Pgm(2, 1, {10, 20}) + "PG ML 8 2 1\n" + Raw({30, 40}) +
                 Sun(2, 1, 8, 1, 0, {}, Raw({50, 60})),
               2, 1, Colour, {0x0A1E32, 0x14283C}},
    // Signed: 2^(prec-1) comes off the stored samples, the mapping adds it back.
    TGoldenRow{"signed_grey", "MIF\ncomponent width=3 height=1 prec=8 sgnd=1\nend\n" +
                                Pgm(3, 1, {0, 128, 255}),
               3, 1, Grey, {0, 128, 255}},
    TGoldenRow{"text_samples_then_raw", "MIF\ncomponent width=2 height=1\ncomponent width=2 height=1\n"
                                        "component width=2 height=1\nend\n"
                                        "P2 2 1 255\n1 2\nP5 2 1 255\n" +
                                          Raw({3, 4}) + "\n" + Pgm(2, 1, {5, 6}),
               2, 1, Colour, {0x010305, 0x020406}}),
  testing::PrintToStringParamName());

TEST(JP2ReaderErrors, BadFilesAreRefusedWithTheFormatError)
{
  // The row with the long map is built by hand because Sun would write the true length. In 32
  // bits, 0xFFFFFFF0 plus the 32 header bytes wraps round to 16, so a length check done that way
  // would let it pass. The huge PPM claims 768 million bytes of samples and has none.
  struct {
    const char* name;
    QByteArray file;
  } const rows[] = {
    {"pnm ends early", "P5 3 3 255\n\x01\x02"},
    {"pnm text ends early", "P2 3 1 255\n1 2"},
    {"pnm text garbage", "P2 2 1 255\n1 x"},
    {"pnm over the cap", "P5 70000 1 255\n\x01"},
    {"pnm huge within the cap, no data", "P6 16000 16000 255\n"},
    {"sun run-length data ends early", Sun(4, 4, 8, 2, 0, {}, Raw({0x80, 3, 7}))},
    {"sun run-length data ends in a run's escape", Sun(2, 1, 8, 2, 0, {}, Raw({1, 0x80}))},
    {"sun type 4", Sun(2, 1, 8, 4, 0, {}, Raw({1, 2}))},
    {"sun depth 4", Sun(2, 1, 4, 1, 0, {}, Raw({0x12, 0}))},
    {"sun truncated pixels", Sun(4, 4, 24, 1, 0, {}, Raw({1, 2, 3}))},
    {"sun map longer than the file", BE32(0x59A66A95u) + BE32(1) + BE32(1) + BE32(8) + BE32(1) +
                                       BE32(1) + BE32(1) + BE32(0xFFFFFFF0u) + Raw({0, 0})},
    {"sun index past the map", Sun(1, 1, 8, 1, 1, Raw({1, 2, 3}), Raw({5, 0}))},
    {"pgx precision 0", "PG ML 0 1 1\n\x01"},
    {"pgx precision 32", "PG ML 32 1 1\n\x01\x01\x01\x01"},
    {"pgx zero width", "PG ML 8 0 1\n"},
    {"pgx truncated", "PG ML 16 2 2\n\x01\x02"},
    {"pgx byte order", "PG XY 8 1 1\n\x01"},
    {"mif component data in a file", "MIF\ncomponent width=1 height=1 data=/etc/passwd\nend\n"},
    {"mif inside mif", "MIF\ncomponent width=1 height=1\nend\nMIF\ncomponent width=1 height=1\nend\n" +
                         Pgm(1, 1, {1})},
    {"mif with a code stream", "MIF\ncomponent width=1 height=1\nend\n" + Raw({0xFF, 0x4F, 0xFF, 0x51})},
    {"mif samples of another size", "MIF\ncomponent width=2 height=1\nend\n" + Pgm(1, 1, {1})},
    {"mif without end", "MIF\ncomponent width=1 height=1\n" + Pgm(1, 1, {1})},
    {"mif unknown field", "MIF\ncomponent width=1 height=1 colour=red\nend\n" + Pgm(1, 1, {1})},
    {"mif step 0", "MIF\ncomponent width=1 height=1 sampperx=0\nend\n" + Pgm(1, 1, {1})},
    {"mif missing samples", "MIF\ncomponent width=1 height=1\ncomponent width=1 height=1\nend\n" +
                              Pgm(1, 1, {1})},
    {"mif no components", "MIF\nend\n"},
    {"mif precision 40", "MIF\ncomponent width=1 height=1 prec=40\nend\n" + Pgm(1, 1, {1})},
  };
  for (const auto& row : rows) {
    // The same file goes through both entry points: the decoder must throw, while the picture must
    // catch the error, stay empty and keep the text for LoadFailure.
    EXPECT_THROW(DecodeJP2Family(Bytes(row.file)), EInvalidGraphic) << row.name;
    TJP2Image picture;
    EXPECT_NO_THROW(picture.LoadFromBytes(row.file)) << row.name;
    EXPECT_TRUE(picture.Empty()) << row.name;
    // The message the loader shows for the empty picture.
    EXPECT_TRUE(picture.LoadFailure().startsWith("Cannot load image.")) << row.name;
  }
}

// The return value is the offset just past the image. Bytes are added after each image to show
// that a reader neither takes them in nor objects to them.
TEST(JP2ReaderErrors, EachReaderTellsWhereItsImageEnded)
{
  TJP2ComponentSet set;
  const QByteArray pgm = Pgm(2, 2, {1, 2, 3, 4});
  EXPECT_EQ(ReadPnmComponents(Bytes(pgm + "tail"), set), pgm.size());
  const QByteArray text = "P2 2 1 9\n3 4";
  // The line feed that ends the last number is consumed with it, hence one more than the text; the
  // next image then starts at its P.
  EXPECT_EQ(ReadPnmComponents(Bytes(text + "\nP5"), set), text.size() + 1);
  const QByteArray sun = Sun(3, 1, 8, 1, 0, {}, Raw({1, 2, 3, 0}));
  EXPECT_EQ(ReadSunRasterComponents(Bytes(sun + "xx"), set), sun.size());
  // Three stored bytes stand for four pixels, so the end must follow from the bytes read and not
  // from the image size.
  const QByteArray runs = Sun(4, 1, 8, 2, 0, {}, Raw({0x80, 3, 7}));
  EXPECT_EQ(ReadSunRasterComponents(Bytes(runs + "xx"), set), runs.size());
  // Nine bits need two bytes per sample, here low byte first, so the samples are 1 and 2.
  const QByteArray pgx = "PG LM 9 2 1\n" + Raw({1, 0, 2, 0});
  EXPECT_EQ(ReadPgxComponents(Bytes(pgx + "x"), set), pgx.size());
  // The set has been through five reads by now. One component shows that a reader replaces the
  // contents and does not append to them.
  ASSERT_EQ(set.Components.size(), 1u);
  EXPECT_EQ(set.Components[0].Precision, 9);
  EXPECT_EQ(set.Components[0].Data[1], 2);
}

TEST(JP2Mapping, MifSamplingStepsRepeatTheSamples)
{
  // A colour image with half-size second and third components.
  const QByteArray file = "MIF\ncomponent width=2 height=2\n"
                          "component width=1 height=1 sampperx=2 samppery=2\n"
                          "component width=1 height=1 sampperx=2 samppery=2\nend\n" +
                          Pgm(2, 2, {1, 2, 3, 4}) + Pgm(1, 1, {50}) + Pgm(1, 1, {60});
  // Decoding directly, and not through a picture, lets a failure show up as its exception instead
  // of as an empty image.
  const QImage image = DecodeJP2Family(Bytes(file)).Image();
  ASSERT_EQ(image.size(), QSize(2, 2));
  // The single samples 50 and 60 serve all four pixels, so only the red value changes, from 1 here
  // to 4 at the opposite corner.
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x01323Cu);
  EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x04323Cu);
}

}  // namespace
