/*
 * Checks a reader that takes a bitmap thumbnail out of a drawing file, on files assembled in
 * memory. ArtsAndLetters writes the head, the mark, a bitmap header, the colour table and the
 * pixels, and the tests vary those parts. The golden rows compare decoded pixels, two tests read
 * the properties without loading, and the last suite feeds damaged or unsupported files that must
 * leave the image empty without an error. The rows that patch or cut a file use fixed offsets, so
 * a change to the layout in ArtsAndLetters must be carried into them.
 */
#include "imaging/readers/ged_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;

namespace {

// The defaults describe an uncompressed 2 x 2 bitmap of 8 bits, so a row names just the fields it
// changes, in declaration order as designated initialisers require. A negative height means rows
// stored top-down.
struct TDibSpec {
  int width = 2;
  int height = 2;
  int bits = 8;
  int compression = 0;
  int imageSize = 0;
  int headerSize = 40;
};

// The drawing file's head as both the content test and the reader want it,
// with the thumbnail's mark at 127, then the bitmap.
QByteArray ArtsAndLetters(const TDibSpec& d, const QByteArray& colours, const QByteArray& pixels)
{
  TFileBuilder f;
  f.Text("A&L-").Byte(0).Text("ARTS & LETTERS").PadTo(31);
  f.Byte(140).Byte('_').PadTo(50).Byte(140).Byte(0).Byte(95).Byte(0).Byte(72).PadTo(127);
  // The mark and the four zero bytes fill 127 to 132, so the bitmap header starts at 133 and,
  // being 40 bytes long, puts the colour table at 173.
  f.Text("Q1").Long(0);
  f.Long(std::uint32_t(d.headerSize)).Long(std::uint32_t(d.width)).Long(std::uint32_t(d.height));
  f.Word(1).Word(d.bits).Long(std::uint32_t(d.compression)).Long(std::uint32_t(d.imageSize));
  f.Long(0).Long(0).Long(0).Long(0);
  return f.Append(colours).Append(pixels);
}

// A colour table of `count` entries, entry i = (10 i, 20 + i, 200 - i), blue first.
QByteArray Colours(int count)
{
  TFileBuilder f;
  // 10 * i fits a byte up to i = 25; the indexes drawn by the golden rows stop at 10.
  for (int i = 0; i < count; ++i)
    f.Bytes({200 - i, 20 + i, 10 * i, 0});
  return f;
}

// Repeats the formula of Colours in red, green, blue order, so an expected pixel is named by its
// index: Entry(3) is (30, 23, 197).
QRgb Entry(int i)
{
  return qRgb(10 * i, 20 + i, 200 - i);
}

struct TGEDRow {
  const char* name;
  TDibSpec dib;
  QByteArray colours;
  QByteArray pixels;
  std::vector<QRgb> expected;
};
PICROVA_PRINT_ROW_BY_NAME(TGEDRow)

class GEDGolden : public testing::TestWithParam<TGEDRow> {};

TEST_P(GEDGolden, DrawsTheThumbnail)
{
  const TGEDRow& row = GetParam();
  const QByteArray file = ArtsAndLetters(row.dib, row.colours, row.pixels);
  ASSERT_TRUE(TGEDGraphic::CanLoad(Memory(file), file.size()));
  TGEDGraphic ged;
  ASSERT_EQ(LoadError(ged, file), "");
  EXPECT_EQ(ged.Image().format(), QImage::Format_RGB32);
  ExpectPixels(ged.Image(), row.dib.width, std::abs(row.dib.height), row.expected);
}

// In four_bits the high half of a byte comes first: 0x5A gives 5 and 10, 0x30 gives 3. In one_bit,
// 0xA0 is 1010 0000, hence entries 1, 0, 1. The 7s of run_length_eight are stored first and so
// land in the bottom row. run_length_four leaves imageSize at 0, so the reader has to accept
// packed data of no stated size.
INSTANTIATE_TEST_SUITE_P(
  Files,
  GEDGolden,
  testing::Values(
    // Rows bottom-up, each padded to 4 bytes.
    TGEDRow{"eight_bits",
            {},
            Colours(256),
            Raw({1, 2, 0, 0, 3, 4, 0, 0}),
            {Entry(3), Entry(4), Entry(1), Entry(2)}},
    TGEDRow{"eight_bits_top_down",
            {.height = -2},
            Colours(256),
            Raw({1, 2, 0, 0, 3, 4, 0, 0}),
            {Entry(1), Entry(2), Entry(3), Entry(4)}},
    TGEDRow{"four_bits",
            {.width = 3, .height = 1, .bits = 4},
            Colours(16),
            Raw({0x5A, 0x30, 0, 0}),
            {Entry(5), Entry(10), Entry(3)}},
    TGEDRow{"one_bit",
            {.width = 3, .height = 1, .bits = 1},
            Colours(2),
            Raw({0xA0, 0, 0, 0}),
            {Entry(1), Entry(0), Entry(1)}},
    TGEDRow{"true_colour",
            {.width = 1, .height = 1, .bits = 24},
            {},
            Raw({10, 20, 30, 0}),
            {qRgb(30, 20, 10)}},
    // Run-length 8: two of 7, end of line, one 9 and a literal 5, end of bitmap.
    TGEDRow{"run_length_eight",
            {.compression = 1, .imageSize = 12},
            Colours(256),
            Raw({2, 7, 0, 0, 1, 9, 1, 5, 0, 0, 0, 1}),
            {Entry(9), Entry(5), Entry(7), Entry(7)}},
    // Run-length 4: three pixels alternating 1 and 2.
    TGEDRow{"run_length_four",
            {.width = 3, .height = 1, .bits = 4, .compression = 2},
            Colours(16),
            Raw({3, 0x12, 0, 1}),
            {Entry(1), Entry(2), Entry(1)}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(GEDGraphic, PropertiesDescribeTheThumbnail)
{
  // The pixel data is a single byte, so the properties must come from the headers without
  // unpacking anything. The height of -3 is reported as 3.
  const QByteArray file =
    ArtsAndLetters({.width = 5, .height = -3, .bits = 4, .compression = 2}, Colours(16), "x");
  TGEDGraphic ged;
  ASSERT_TRUE(ged.ReadImageProperties(Memory(file), file.size(), 0));
  const TImageProperties& p = ged.ImageProperties();
  EXPECT_EQ(p.Width, 5);
  EXPECT_EQ(p.Height, 3);
  EXPECT_EQ(p.BitsPerPixel, 4);
  EXPECT_EQ(p.BitsPerSample, 4);
  EXPECT_EQ(p.SamplesPerPixel, 1);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csIndexed);
  EXPECT_EQ(p.Compression, TCompressionType::ctRLE);
}

TEST(GEDGraphic, AnOldDrawingHasNoThumbnailAndTheOthersOnlyTheBaseProperties)
{
  QByteArray file = ArtsAndLetters({}, Colours(256), Raw({1, 2, 0, 0, 3, 4, 0, 0}));
  TGEDGraphic ged;
  // The good file holds 140 here. Refusing 132 and accepting 133 pins the limit between the two;
  // at 133 the changed mark hides the thumbnail, so the call succeeds with a width of 0.
  file[50] = char(132);
  EXPECT_FALSE(ged.ReadImageProperties(Memory(file), file.size(), 0));
  file[50] = char(133);
  file[127] = 'R';
  EXPECT_TRUE(ged.ReadImageProperties(Memory(file), file.size(), 0));
  EXPECT_EQ(ged.ImageProperties().Width, 0);
  EXPECT_EQ(ged.ImageProperties().FileGamma, 1.0f);
}

struct TEmptyRow {
  const char* name;
  QByteArray file;
};
PICROVA_PRINT_ROW_BY_NAME(TEmptyRow)

class GEDEmpty : public testing::TestWithParam<TEmptyRow> {};

TEST_P(GEDEmpty, LeavesTheImageEmptyWithoutAnError)
{
  TGEDGraphic ged;
  // A good load comes first because a fresh reader is empty anyway: the second load has to clear
  // an image that was there.
  ASSERT_EQ(LoadError(ged, ArtsAndLetters({}, Colours(256), Raw({1, 2, 0, 0, 3, 4, 0, 0}))), "");
  ASSERT_FALSE(ged.Empty());
  EXPECT_EQ(LoadError(ged, GetParam().file), "");
  EXPECT_TRUE(ged.Empty());
}

QByteArray WithByte(QByteArray file, int offset, int value)
{
  file[offset] = char(value);
  return file;
}

const QByteArray kGood = ArtsAndLetters({}, Colours(256), Raw({1, 2, 0, 0, 3, 4, 0, 0}));

// The cut rows keep 30 of the 40 header bytes, 500 of the 1024 colour table bytes and 7 of the 8
// pixel bytes. packed_pixels_past_the_end states 100 bytes and holds 2.
INSTANTIATE_TEST_SUITE_P(
  Files,
  GEDEmpty,
  testing::Values(
    TEmptyRow{"old_drawing", WithByte(kGood, 50, 100)},
    TEmptyRow{"no_mark", WithByte(kGood, 127, 'X')},
    TEmptyRow{"mark_outside_the_file", WithByte(kGood.left(60), 54, 255)},
    TEmptyRow{"header_cut_short", kGood.left(127 + 6 + 30)},
    TEmptyRow{"colour_table_cut_short", kGood.left(127 + 6 + 40 + 500)},
    TEmptyRow{"pixels_cut_short", kGood.left(kGood.size() - 1)},
    TEmptyRow{"packed_pixels_past_the_end",
              ArtsAndLetters({.compression = 1, .imageSize = 100}, Colours(256), Raw({0, 1}))},
    // 5000 x 5000 pixels from an end of bitmap: nothing is made for them.
    TEmptyRow{"run_length_beyond_its_bytes",
              ArtsAndLetters({.width = 5000, .height = 5000, .compression = 1, .imageSize = 2},
                             Colours(256), Raw({0, 1}))},
    TEmptyRow{"other_header_size",
              ArtsAndLetters({.headerSize = 108}, Colours(256), Raw({1, 2, 0, 0, 3, 4, 0, 0}))},
    TEmptyRow{"size_outside_the_cap",
              ArtsAndLetters({.width = 70000, .height = 1, .bits = 1}, Colours(2), {})},
    TEmptyRow{"negative_width", ArtsAndLetters({.width = -2}, Colours(256), {})}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
