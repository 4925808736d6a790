/*
 * Builds small cell files in memory and checks the image TAutodeskGraphic makes of them, or the
 * error text it raises. Cell writes a whole file, and the error rows shorten its result or give
 * sizes that the pixels do not match.
 */
#include "imaging/readers/autodesk_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using namespace readertest;

namespace {

// A cell: the 32-byte header, 256 six-bit triples (entry i = (i, 63 - i, 1)
// for the first 64, the rest 0), then the pixels.
QByteArray Cell(int width, int height, const QByteArray& pixels)
{
  TFileBuilder f;
  // The fields take 12 bytes and the padding fills the header to 32; with 768 palette bytes the
  // pixels start at 800.
  f.Word(0x9119).Word(width).Word(height).Word(0).Word(0).Byte(8).Byte(0).PadTo(32);
  for (int i = 0; i < 256; ++i) {
    if (i < 64)
      f.Bytes({i, 63 - i, 1});
    else
      f.Bytes({0, 0, 0});
  }
  return f.Append(pixels);
}

TEST(AutodeskGraphic, LoadsTheRowsTopDownWithTheScaledPalette)
{
  // The explicit length is needed because the literal starts with a zero byte. Palette values are
  // scaled by 4, so index 0x3F, stored as (63, 0, 1), becomes (252, 0, 4).
  const QByteArray file = Cell(3, 2, QByteArray("\x00\x01\x3F\x02\x03\x04", 6));
  ASSERT_TRUE(TAutodeskGraphic::CanLoad(Memory(file), file.size()));
  TAutodeskGraphic cell;
  ASSERT_EQ(LoadError(cell, file), "");
  EXPECT_EQ(cell.Image().format(), QImage::Format_Indexed8);
  ExpectPixels(cell.Image(),
               3,
               2,
               {qRgb(0, 252, 4),
                qRgb(4, 248, 4),
                qRgb(252, 0, 4),
                qRgb(8, 244, 4),
                qRgb(12, 240, 4),
                qRgb(16, 236, 4)});
  const TImageProperties& p = cell.ImageProperties();
  EXPECT_EQ(p.ColorScheme, TColorScheme::csIndexed);
  EXPECT_EQ(p.BitsPerPixel, 8);
}

class AutodeskErrors : public testing::TestWithParam<TErrorRow> {};

TEST_P(AutodeskErrors, RaiseTheFormatError)
{
  ExpectLoadError<TAutodeskGraphic>(GetParam());
}

const std::string kInvalid = InvalidText("Autodesk");

// The palette case ends at byte 732 of 800. The last case claims 3,600,000,000 pixels, more than a
// signed 32-bit product can hold, with four bytes of data.
INSTANTIATE_TEST_SUITE_P(
  Files,
  AutodeskErrors,
  testing::Values(TErrorRow{"header_cut_short", Cell(2, 2, "abcd").left(4), kInvalid},
                  TErrorRow{"palette_cut_short", Cell(2, 2, "abcd").left(32 + 700), kInvalid},
                  TErrorRow{"pixels_cut_short", Cell(2, 2, "abc"), kInvalid},
                  TErrorRow{"no_pixels_at_all", Cell(0, 5, ""), kInvalid},
                  TErrorRow{"too_large_for_the_data", Cell(60000, 60000, "abcd"), kInvalid}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
