/*
 * Feeds small netpbm files, written out as literals, to TPPMGraphic and checks what comes back.
 * Rows of files with known pixels go through ExpectGolden, rows of broken files go through
 * ExpectLoadError, and one plain test looks at the properties read from a header. The header is
 * given as text and raw samples as a list of byte values, which Bytes joins into one file. The
 * cases cover the digits 1 to 6, comments, bit-packed rows and samples of two bytes.
 */
#include "imaging/readers/ppm_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;

namespace {

// The text ends at its terminating zero, so binary samples go into the data list, which can hold
// any byte, 0 included. Text formats leave the list empty.
QByteArray Bytes(const char* text, std::initializer_list<int> data = {})
{
  TFileBuilder f;
  f.Text(text).Bytes(data);
  return f;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

class PPMGolden : public testing::TestWithParam<TGoldenRow> {};

TEST_P(PPMGolden, LoadsThePixels)
{
  ExpectGolden<TPPMGraphic>(GetParam());
}

// In the bitmap rows a 1 is black: 0x80 0x40 is 1000 0000 01 for ten pixels, black at both ends,
// and the last six bits of the second byte are filler. Samples of two bytes come down to one, and
// the middle value differs by format: 32768 gives 128 in the text row and 127 in the raw one,
// while 255 gives 0 in both.
INSTANTIATE_TEST_SUITE_P(
  Files,
  PPMGolden,
  testing::Values(
    TGoldenRow{"text_bitmap",
               Bytes("P1\n3 2\n1 0 1\n0 1 0\n"),
               3,
               2,
               QImage::Format_Mono,
               {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}},
    // The digits of a text bitmap need no separators.
    TGoldenRow{"text_bitmap_packed_digits",
               Bytes("P1 3 1\n011"),
               3,
               1,
               QImage::Format_Mono,
               {kWhite, kBlack, kBlack}},
    TGoldenRow{"text_bitmap_ten_wide",
               Bytes("P1 10 1 0000000001"),
               10,
               1,
               QImage::Format_Mono,
               {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack}},
    // The maximum value does not scale the samples: 15 stays dark.
    TGoldenRow{"text_grey_unscaled",
               Bytes("P2\n2 1\n15\n15 7\n"),
               2,
               1,
               QImage::Format_Indexed8,
               {Grey(15), Grey(7)}},
    TGoldenRow{"text_grey_comments_everywhere",
               Bytes("P2 # first\n# whole line\n2# after a number\n1\n255\n# before the data\n1 "
                     "#between samples\n200"),
               2,
               1,
               QImage::Format_Indexed8,
               {Grey(1), Grey(200)}},
    TGoldenRow{"text_colour",
               Bytes("P3 2 1 255\n255 0 0   0 128 255\n"),
               2,
               1,
               QImage::Format_RGB888,
               {qRgb(255, 0, 0), qRgb(0, 128, 255)}},
    TGoldenRow{"text_colour_wide",
               Bytes("P3 1 1 65535 65535 32768 255"),
               1,
               1,
               QImage::Format_RGB888,
               {qRgb(255, 128, 0)}},
    // Ten pixels: two bytes per row.
    TGoldenRow{"raw_bitmap_ten_wide",
               Bytes("P4\n10 2\n", {0x80, 0x40, 0xFF, 0xC0}),
               10,
               2,
               QImage::Format_Mono,
               {kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack,
                kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack}},
    TGoldenRow{"raw_grey",
               Bytes("P5\n2 2\n255\n", {1, 2, 3, 4}),
               2,
               2,
               QImage::Format_Indexed8,
               {Grey(1), Grey(2), Grey(3), Grey(4)}},
    // A header on one line; the one space after the maximum ends it, even
    // when the data starts with a byte that looks like white space.
    TGoldenRow{"raw_colour_header_on_one_line",
               Bytes("P6 2 1 255 ", {32, 10, 13, 9, 9, 9}),
               2,
               1,
               QImage::Format_RGB888,
               {qRgb(32, 10, 13), Grey(9)}},
    TGoldenRow{"raw_colour_comment_after_the_maximum",
               Bytes("P6 1 1 255#note\n", {7, 8, 9}),
               1,
               1,
               QImage::Format_RGB888,
               {qRgb(7, 8, 9)}},
    TGoldenRow{"raw_grey_wide",
               Bytes("P5 2 1 65535\n", {0x12, 0x34, 0xAB, 0xCD}),
               2,
               1,
               QImage::Format_Indexed8,
               {Grey(0x12), Grey(0xAB)}},
    TGoldenRow{"raw_colour_wide",
               Bytes("P6 1 1 65535\n", {0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF}),
               1,
               1,
               QImage::Format_RGB888,
               {qRgb(255, 127, 0)}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(PPMGraphic, PropertiesFollowTheDigit)
{
  // The expected bits per pixel are not stored, as they are the product of bits and samples: 8 * 3
  // = 24 for the P6 case.
  struct TCase {
    const char* file;
    int bits;
    int samples;
    TColorScheme scheme;
  };
  // The pixel data does not match the size on purpose. P6 at 7 x 3 needs 63 bytes and gets one,
  // yet the properties are read, because they come from the header alone. P4 has no maximum, so
  // its data follows the height directly.
  for (const TCase& c : {TCase{"P4 7 3 xxxxxx", 1, 1, TColorScheme::csIndexed},
                         TCase{"P2 7 3 255 1", 8, 1, TColorScheme::csIndexed},
                         TCase{"P6 7 3 255 x", 8, 3, TColorScheme::csRGB}}) {
    const QByteArray file(c.file);
    ASSERT_TRUE(TPPMGraphic::CanLoad(Memory(file), file.size())) << c.file;
    TPPMGraphic ppm;
    // The size is checked as 7 x 3 for every case, with unequal sides, so a swap of width and
    // height would show.
    ASSERT_TRUE(ppm.ReadImageProperties(Memory(file), file.size(), 0)) << c.file;
    const TImageProperties& p = ppm.ImageProperties();
    EXPECT_EQ(p.Width, 7);
    EXPECT_EQ(p.Height, 3);
    EXPECT_EQ(p.BitsPerSample, c.bits) << c.file;
    EXPECT_EQ(p.SamplesPerPixel, c.samples) << c.file;
    EXPECT_EQ(p.BitsPerPixel, c.bits * c.samples) << c.file;
    EXPECT_EQ(p.ColorScheme, c.scheme) << c.file;
    EXPECT_EQ(p.Compression, TCompressionType::ctNone);
  }
}

class PPMErrors : public testing::TestWithParam<TErrorRow> {};

TEST_P(PPMErrors, RaiseTheirError)
{
  ExpectLoadError<TPPMGraphic>(GetParam());
}

// Two texts tell the failures apart: kInvalid is for a header or a sample that makes no sense,
// kReadError for pixel data that ends too early. A header that is cut short counts as invalid, not
// as a read error.
const std::string kInvalid = InvalidText("PBM, PGM or PPM");
const std::string kReadError = "Stream read error in PPM file.";

// The cut files lack exactly what their size asks for: P6 at 2 x 1 needs 6 bytes and has 5, P4 at
// 10 x 2 needs two bytes for each row and has 3, P1 at 3 x 2 needs 6 digits and has 5. White space
// after the last sample still counts as the end of the data, whereas an x in place of a number is
// invalid. 65536 is the first maximum that does not fit in 16 bits.
INSTANTIATE_TEST_SUITE_P(
  Files,
  PPMErrors,
  testing::Values(
    TErrorRow{"other_digit", Bytes("P7 1 1 255 abc"), kInvalid},
    TErrorRow{"no_magic", Bytes("Q6 1 1 255 abc"), kInvalid},
    TErrorRow{"header_cut_short", Bytes("P6 2"), kInvalid},
    TErrorRow{"zero_width", Bytes("P5 0 1 255 a"), kInvalid},
    TErrorRow{"width_beyond_32_bits", Bytes("P5 99999999999 1 255 a"), kInvalid},
    TErrorRow{"maximum_beyond_16_bits", Bytes("P5 1 1 65536 ab"), kInvalid},
    TErrorRow{"size_outside_the_cap", Bytes("P5 70000 1 255 a"), kInvalid},
    TErrorRow{"raw_pixels_cut_short", Bytes("P6 2 1 255 ", {1, 2, 3, 4, 5}), kReadError},
    TErrorRow{"raw_bitmap_cut_short", Bytes("P4 10 2 ", {1, 2, 3}), kReadError},
    TErrorRow{"text_pixels_cut_short", Bytes("P2 3 1 255\n1 2\n   "), kReadError},
    TErrorRow{"text_bitmap_cut_short", Bytes("P1 3 2 1 0 1 0 1  "), kReadError},
    TErrorRow{"text_sample_no_number", Bytes("P2 2 1 255\n1 x\n"), kInvalid},
    TErrorRow{"text_sample_beyond_32_bits", Bytes("P2 2 1 255\n1 99999999999\n"), kInvalid},
    TErrorRow{"text_bit_no_digit", Bytes("P1 2 1 1 2 "), kInvalid}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
