#include "imaging/readers/eps_graphic.h"
#include "imaging/readers/tiff_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/imaging/tiff_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;
using tifftest::GreyRamp;
using tifftest::GreyRampPixels;
using tifftest::Page;
using tifftest::TTiffPage;
using tifftest::WriteTiff;

namespace {

// The binary EPS header, a little PostScript, then the TIFF preview.
QByteArray EPS(const QByteArray& preview, std::uint32_t offset = 0, std::uint32_t length = 0)
{
  const QByteArray postscript("%!PS-Adobe-3.0 EPSF-3.0\nshowpage\n");
  TFileBuilder f;
  f.Bytes({0xC5, 0xD0, 0xD3, 0xC6}).Long(30).Long(std::uint32_t(postscript.size()));
  f.Long(0).Long(0);
  f.Long(offset ? offset : std::uint32_t(30 + postscript.size()));
  f.Long(length ? length : std::uint32_t(preview.size())).Word(0xFFFF);
  return f.Append(postscript).Append(preview);
}

TEST(EPSGraphic, ShowsTheFirstPageOfItsPreview)
{
  const QByteArray file = EPS(WriteTiff(
    std::vector<TTiffPage>{{.width = 3, .height = 4, .pixels = GreyRamp(3, 4)}, Page(200)}));
  ASSERT_TRUE(TEPSGraphic::CanLoad(Memory(file), file.size()));
  EXPECT_FALSE(TTIFFGraphic::CanLoad(Memory(file), file.size()));
  EXPECT_TRUE(TEPSGraphic::Class.InheritsFrom(TTIFFGraphic::Class));
  TEPSGraphic eps;
  for (int index : {0, 1, 5}) {
    ASSERT_EQ(LoadError(eps, file, index), "");
    ExpectPixels(eps.Image(), 3, 4, GreyRampPixels(3, 4));
  }
  EXPECT_EQ(eps.ImageProperties().ImageCount, 2u);
}

class EPSErrors : public testing::TestWithParam<TErrorRow> {};

TEST_P(EPSErrors, RaiseTheirError)
{
  ExpectLoadError<TEPSGraphic>(GetParam());
}

const QByteArray kPreview = WriteTiff(Page(7));
const std::string kInvalidEPS = InvalidText("EPS");

INSTANTIATE_TEST_SUITE_P(
  Files,
  EPSErrors,
  testing::Values(
    // Without the binary header the content test refuses the file, and the
    // reader by extension raises its format error.
    TErrorRow{"no_binary_header", QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n") + kPreview, kInvalidEPS},
    TErrorRow{"header_cut_short", EPS(kPreview).left(26), kInvalidEPS},
    TErrorRow{"preview_past_the_end",
              EPS(kPreview, 0, std::uint32_t(kPreview.size() + 1)),
              kInvalidEPS},
    // Offset and length that wrap around in 32 bits still lie outside.
    TErrorRow{"preview_wrapping_around", EPS(kPreview, 0xFFFFFFF0u, 0x20), kInvalidEPS},
    TErrorRow{"preview_inside_the_header", EPS(kPreview, 10, 8), kInvalidEPS},
    TErrorRow{"empty_preview",
              EPS(kPreview, 0, 0).replace(24, 4, QByteArray(4, '\0')),
              kInvalidEPS}),
  [](const auto& info) { return std::string(info.param.name); });

// A one-pixel page whose samples (40705 of 65534 bits each) declare a pixel
// of about 2.7 billion bits, written by hand: no TIFF library writes it.
QByteArray TiffOfHugeDepth()
{
  TFileBuilder f;
  f.Text("II").Word(42).Long(8);
  const std::uint32_t strip = 8 + 2 + 9 * 12 + 4;
  f.Word(9);
  const auto entry = [&f](int tag, int type, std::uint32_t value) {
    f.Word(tag).Word(type).Long(1);
    if (type == 3)
      f.Word(int(value)).Word(0);
    else
      f.Long(value);
  };
  entry(256, 4, 1);        // width
  entry(257, 4, 1);        // height
  entry(258, 3, 65534);    // bits per sample
  entry(259, 3, 1);        // no compression
  entry(262, 3, 2);        // RGB
  entry(273, 4, strip);    // strip offset
  entry(277, 3, 40705);    // samples per pixel
  entry(278, 4, 1);        // rows per strip
  entry(279, 4, 8);        // strip bytes
  f.Long(0);
  f.Append(QByteArray(8, '\0'));
  return f;
}

TEST(EPSGraphic, APreviewOfAHugeSampleDepthIsRefusedWithoutOverflow)
{
  const QByteArray preview = TiffOfHugeDepth();
  TTIFFGraphic tiff;
  ASSERT_TRUE(tiff.ReadImageProperties(Memory(preview), preview.size(), 0));
  EXPECT_EQ(tiff.ImageProperties().SamplesPerPixel, 255);
  EXPECT_EQ(tiff.ImageProperties().BitsPerSample, 255);
  EXPECT_EQ(tiff.ImageProperties().BitsPerPixel, 255) << "the most it holds";

  const QByteArray file = EPS(preview);
  ASSERT_TRUE(TEPSGraphic::CanLoad(Memory(file), file.size()));
  TEPSGraphic eps;
  EXPECT_FALSE(LoadError(eps, file).empty());
  EXPECT_TRUE(eps.Empty());
}

TEST(EPSGraphic, APreviewThatIsNoTiffRaisesLibtiffsError)
{
  TEPSGraphic eps;
  const std::string error = LoadError(eps, EPS(QByteArray(40, 'x')));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(eps.Empty());
}

}  // namespace
