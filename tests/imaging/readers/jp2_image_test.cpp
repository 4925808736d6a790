/*
 * Encodes small pictures with the jp2fix helpers, loads them through TJP2Image and compares the
 * pixels with values worked out from the same formulas. Around that path the tests pin the steps
 * it leans on: sniffing of the first bytes, the YCbCr tables, the size check made before decoding
 * and the lookup by file extension. Damaged data must leave a picture unchanged without an
 * exception, while CMYK colours must raise EJP2ColourError, so the two outcomes are tested apart.
 * No test depends on another; each builds its own input.
 */
#include "imaging/readers/jp2_image.h"

#include "imaging/readers/format_registry.h"
#include "tests/imaging/jp2_fixtures.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QColorSpace>

#include <gtest/gtest.h>

namespace {

using jp2fix::Encode;
using jp2fix::Make;

// The span points into the array and owns nothing, so the array must outlive its use. A temporary
// passed in lives until the end of the full expression, which is long enough for a call that takes
// the span as an argument.
std::span<const std::uint8_t> Bytes(const QByteArray& data)
{
  return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

// Loads through the picture, as the loader does.
QImage Load(const QByteArray& data)
{
  // A load that fails without an exception leaves this new picture empty, so callers see a null
  // image. The returned QImage keeps its pixels after the picture is gone.
  TJP2Image picture;
  picture.LoadFromBytes(data);
  return picture.Image();
}

TEST(JP2Sniffing, TheFormatComesFromTheFirstBytes)
{
  // Rows with a zero byte need the explicit length, because a plain literal would end at the first
  // zero. The last four rows pin what must not match, such as MIF followed by a space instead of a
  // line feed.
  struct {
    const char* name;
    QByteArray data;
    TJP2Format format;
  } const rows[] = {
    {"jp2", QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12), TJP2Format::jfJP2},
    {"code stream", QByteArray("\xff\x4f\xff\x51", 4), TJP2Format::jfJ2K},
    {"pgm", "P5 1 1 255\n", TJP2Format::jfPNM},
    {"pbm text", "P1\n", TJP2Format::jfPNM},
    {"sun", QByteArray("\x59\xa6\x6a\x95", 4), TJP2Format::jfSunRaster},
    {"mif", "MIF\ncomponent", TJP2Format::jfMIF},
    {"pgx", "PG ML + 8 1 1\n", TJP2Format::jfPGX},
    {"pgx tab", "PG\tLM 8 1 1\n", TJP2Format::jfPGX},
    {"P7 is not ours", "P7 WIDTH", TJP2Format::jfUnknown},
    {"MIF without line feed", "MIF component", TJP2Format::jfUnknown},
    {"jpeg", "\xff\xd8\xff\xe0", TJP2Format::jfUnknown},
    {"empty", "", TJP2Format::jfUnknown},
  };
  for (const auto& row : rows)
    EXPECT_EQ(SniffJP2Format(Bytes(row.data)), row.format) << row.name;
}

TEST(JP2Mapping, YCbCrTablesRoundHalfToEven)
{
  // The index is the stored chroma sample, with 128 standing for no colour. The green tables hold
  // values that are already negated, so a conversion adds them and never subtracts.
  const TYCbCrTables& t = YCbCrTables();
  EXPECT_EQ(t.CrToRed[128], 0);
  EXPECT_EQ(t.CrToRed[255], 178);     // 1.402 * 127 = 178.05
  EXPECT_EQ(t.CrToRed[0], -179);      // -179.46
  EXPECT_EQ(t.CbToBlue[0], -227);     // -226.82
  // 221.5 lies halfway between two integers and 222 is the even one. Rounding half up gives 222 as
  // well, so this entry rules out truncation but not that rule.
  EXPECT_EQ(t.CbToBlue[253], 222);    // 1.772 * 125 = 221.5
  EXPECT_EQ(t.CrToGreen[0], 91);      // -round(-91.41)
  EXPECT_EQ(t.CrToGreen[255], -91);   // -round(90.69)
  EXPECT_EQ(t.CbToGreen[0], 44);      // -round(-44.05)
  EXPECT_EQ(t.CbToGreen[200], -25);   // -round(24.78)
}

TEST(JP2Image, GreyEightBitsComeThroughExactly)
{
  const auto grey = Make(7, 5, [](int x, int y) { return x * 30 + y; });
  jp2fix::TEncodeOptions options;
  options.space = OPJ_CLRSPC_GRAY;
  const QImage image = Load(Encode({grey}, options));
  // Checked first because pixelIndex has a meaning only for indexed images. The ASSERT forms stop
  // the test here, before a wrong size could lead to reads outside the image.
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  ASSERT_EQ(image.size(), QSize(7, 5));
  EXPECT_EQ(image.colorCount(), 256);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(image.pixelIndex(x, y), x * 30 + y);
}

TEST(JP2Image, SixteenBitGreyIsScaledByItsMaximum)
{
  // A raw code stream: its colour space is unspecified, one component is grey.
  const std::int32_t values[] = {0, 257, 65535, 32768};
  const auto grey = Make(4, 1, [&](int x, int) { return values[x]; }, 16);
  jp2fix::TEncodeOptions options;
  options.codec = OPJ_CODEC_J2K;
  options.space = OPJ_CLRSPC_UNSPECIFIED;
  const QImage image = Load(Encode({grey}, options));
  ASSERT_EQ(image.width(), 4);
  EXPECT_EQ(image.pixelIndex(0, 0), 0);
  EXPECT_EQ(image.pixelIndex(1, 0), 1);  // 257 * 255 / 65535
  EXPECT_EQ(image.pixelIndex(2, 0), 255);
  // 32768 * 255 / 65535 is 127.502, and the division drops the fraction.
  EXPECT_EQ(image.pixelIndex(3, 0), 127);
}

TEST(JP2Image, SignedSamplesAreOffset)
{
  const std::int32_t values[] = {-128, -1, 0, 127};
  // The last two arguments ask for 8 bits and signed samples. Half the range, 128, is added before
  // scaling, so -128 becomes 0 and 127 becomes 255.
  const auto grey = Make(4, 1, [&](int x, int) { return values[x]; }, 8, true);
  jp2fix::TEncodeOptions options;
  options.codec = OPJ_CODEC_J2K;
  options.space = OPJ_CLRSPC_UNSPECIFIED;
  const QImage image = Load(Encode({grey}, options));
  ASSERT_EQ(image.width(), 4);
  EXPECT_EQ(image.pixelIndex(0, 0), 0);
  EXPECT_EQ(image.pixelIndex(1, 0), 127);  // (-1 + 128) * 255 div 255
  EXPECT_EQ(image.pixelIndex(2, 0), 128);
  EXPECT_EQ(image.pixelIndex(3, 0), 255);
}

TEST(JP2Image, RgbComesOutAsRgb888)
{
  // Red changes with both axes, green with x alone and blue with y alone, so swapped channels or
  // swapped axes give a wrong pixel.
  const auto r = Make(3, 2, [](int x, int y) { return 200 + x + y; });
  const auto g = Make(3, 2, [](int x, int) { return 10 * x; });
  const auto b = Make(3, 2, [](int, int y) { return 99 - y; });
  const QImage image = Load(Encode({r, g, b}));
  ASSERT_EQ(image.format(), QImage::Format_RGB888);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      ASSERT_EQ(image.pixel(x, y), qRgb(200 + x + y, 10 * x, 99 - y));
  EXPECT_EQ(image.constScanLine(1)[0], 201);  // red first
}

TEST(JP2Image, SubsampledChromaIsRepeatedOverItsPixels)
{
  // 4:2:0 on an odd size: 5 x 5 luma, 3 x 3 chroma; the last chroma column
  // and row stand for one pixel each.
  auto y = Make(5, 5, [](int, int) { return 100; });
  auto g = Make(3, 3, [](int x, int yy) { return 10 + x + 3 * yy; });
  auto b = Make(3, 3, [](int x, int yy) { return 50 + x + 3 * yy; });
  // A step of 2 in both directions makes one sample cover 2 x 2 pixels. The steps must be set
  // before Encode reads the components.
  g.dx = g.dy = b.dx = b.dy = 2;
  const QImage image = Load(Encode({y, g, b}));
  ASSERT_EQ(image.size(), QSize(5, 5));
  for (int py = 0; py < 5; ++py)
    for (int px = 0; px < 5; ++px) {
      // Pixel (3, 2) falls in chroma column 1 and row 1, so cell is 1 + 3 * 1 = 4 and the pixel is
      // (100, 14, 54). Pixel (4, 4) gives cell 8, the last sample.
      const int cell = px / 2 + 3 * (py / 2);
      ASSERT_EQ(image.pixel(px, py), qRgb(100, 10 + cell, 50 + cell)) << px << "," << py;
    }
}

TEST(JP2Image, YccIsConvertedWithTheTables)
{
  auto y = Make(4, 4, [](int x, int yy) { return 60 + 20 * x + yy; });
  auto cb = Make(2, 2, [](int x, int) { return x ? 200 : 90; });
  auto cr = Make(2, 2, [](int, int yy) { return yy ? 30 : 160; });
  cb.dx = cb.dy = cr.dx = cr.dy = 2;
  jp2fix::TEncodeOptions options;
  options.space = OPJ_CLRSPC_SYCC;
  const QImage image = Load(Encode({y, cb, cr}, options));
  ASSERT_EQ(image.size(), QSize(4, 4));
  // The expected colours come from the same tables the code under test uses, so this test covers
  // the choice of entries, the sums and the clamping. The table values themselves are pinned in
  // YCbCrTablesRoundHalfToEven.
  const TYCbCrTables& t = YCbCrTables();
  for (int py = 0; py < 4; ++py)
    for (int px = 0; px < 4; ++px) {
      // At pixel (0, 0) Y is 60, Cb 90 and Cr 160. Red is 60 + 45 = 105, green 60 + 13 - 23 = 50,
      // and blue 60 - 67 = -7, which the clamp turns into 0.
      const int Y = 60 + 20 * px + py, Cb = px / 2 ? 200 : 90, Cr = py / 2 ? 30 : 160;
      const QRgb expected = qRgb(std::clamp(Y + t.CrToRed[Cr], 0, 255),
                                 std::clamp(Y + t.CbToGreen[Cb] + t.CrToGreen[Cr], 0, 255),
                                 std::clamp(Y + t.CbToBlue[Cb], 0, 255));
      ASSERT_EQ(image.pixel(px, py), expected) << px << "," << py;
    }
}

TEST(JP2Image, OpacityMakesA32BitTransparentBitmapAnOtherExtraDoesNot)
{
  const auto r = Make(2, 2, [](int x, int) { return 10 + x; });
  const auto g = Make(2, 2, [](int, int y) { return 20 + y; });
  const auto b = Make(2, 2, [](int, int) { return 30; });
  auto a = Make(2, 2, [](int x, int y) { return x * 100 + y * 50; });
  // This flag marks the fourth component as opacity; its samples alone do not.
  a.alpha = true;
  TJP2Image picture;
  picture.LoadFromBytes(Encode({r, g, b, a}));
  ASSERT_EQ(picture.Image().format(), QImage::Format_ARGB32);
  EXPECT_TRUE(picture.GetTransparent());
  // The format is not premultiplied, so the colours come back exactly even though the opacity is
  // 150.
  EXPECT_EQ(picture.Image().pixel(1, 1), qRgba(11, 21, 30, 150));
  EXPECT_EQ(picture.Bitmap().PixelFormat(), TPixelFormat::pf32bit);

  // The same samples without the flag: any difference between the two results comes from the flag
  // alone.
  auto extra = a;
  extra.alpha = false;
  TJP2Image plain;
  plain.LoadFromBytes(Encode({r, g, b, extra}));
  EXPECT_EQ(plain.Image().format(), QImage::Format_RGB888);
  EXPECT_FALSE(plain.GetTransparent());
  EXPECT_EQ(plain.Image().pixel(1, 1), qRgb(11, 21, 30));
}

TEST(JP2Image, ColourBoxes)
{
  const auto r = Make(2, 1, [](int x, int) { return x ? 200 : 40; });
  const auto g = Make(2, 1, [](int, int) { return 60; });
  const auto b = Make(2, 1, [](int, int) { return 50; });
  // Later steps replace just the colour box of this file, so the samples stay the same and a
  // changed result must come from the box.
  const QByteArray srgb = Encode({r, g, b});
  ASSERT_EQ(Load(srgb).pixel(1, 0), qRgb(200, 60, 50));

  // CIELab is not shown: the picture stays empty.
  EXPECT_TRUE(Load(jp2fix::ReplaceColourBox(srgb, jp2fix::EnumeratedColour(14))).isNull());
  // CMYK is not shown either, and says so.
  TJP2Image cmyk;
  // LoadFromBytes lets this error through, unlike the CIELab case above, which ends in an empty
  // picture without an exception.
  EXPECT_THROW(cmyk.LoadFromBytes(jp2fix::ReplaceColourBox(srgb, jp2fix::EnumeratedColour(12))),
               EJP2ColourError);
  EXPECT_TRUE(cmyk.Empty());

  // An embedded RGB profile is converted to sRGB.
  const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  ASSERT_FALSE(adobe.isEmpty());
  const QImage converted = Load(jp2fix::ReplaceColourBox(srgb, jp2fix::ProfileColour(adobe)));
  ASSERT_EQ(converted.size(), QSize(2, 1));
  QImage expected(2, 1, QImage::Format_RGB32);
  expected.setPixel(0, 0, qRgb(40, 60, 50));
  expected.setPixel(1, 0, qRgb(200, 60, 50));
  // setColorSpace only labels the pixels and convertToColorSpace then changes them, so the label
  // has to come first.
  expected.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
  expected.convertToColorSpace(QColorSpace::SRgb);
  EXPECT_EQ(converted.pixel(1, 0), expected.pixel(1, 0));
  // Without this line the test would also pass if neither side converted anything.
  EXPECT_NE(converted.pixel(1, 0), qRgb(200, 60, 50));
  EXPECT_EQ(converted.format(), QImage::Format_RGB888);

  // A profile Qt cannot read leaves the samples as they are.
  const QImage kept = Load(jp2fix::ReplaceColourBox(srgb, jp2fix::ProfileColour("not a profile")));
  EXPECT_EQ(kept.pixel(1, 0), qRgb(200, 60, 50));
}

// A CMYK picture as other programs write it: four components of 256 x 256
// and the colour box that names CMYK. Its load fails with an error that
// names the reason, for the view to show.
TEST(JP2Image, CmykFailsWithAClearError)
{
  std::vector<jp2fix::TComponent> inks;
  for (int ink = 0; ink < 4; ++ink)
    inks.push_back(Make(256, 256, [ink](int x, int y) { return (x + y + 60 * ink) % 256; }));
  const QByteArray data = jp2fix::ReplaceColourBox(Encode(inks), jp2fix::EnumeratedColour(12));
  TJP2Image picture;
  // A try block is used because the message is checked too. A load that returns normally reaches
  // ADD_FAILURE, and an exception of another type leaves the test, which GoogleTest reports as a
  // failure.
  try {
    picture.LoadFromBytes(data);
    ADD_FAILURE() << "no error";
  } catch (const EJP2ColourError& e) {
    EXPECT_EQ(e.Message(), "Cannot show the JPEG 2000 image: its CMYK colours are not supported.");
  }
  EXPECT_TRUE(picture.Empty());
}

TEST(JP2Image, TilesAreDecoded)
{
  const auto grey = Make(40, 30, [](int x, int y) { return (x * 7 + y * 3) % 256; });
  jp2fix::TEncodeOptions options;
  options.space = OPJ_CLRSPC_GRAY;
  // Tiles of 16 x 16 cut 40 x 30 pixels into 3 x 2 tiles, the last column 8 wide and the last row
  // 14 high. Pixel (39, 29) lies in the last, partial tile and must be 360 % 256 = 104.
  options.tileWidth = 16;
  options.tileHeight = 16;
  const QImage image = Load(Encode({grey}, options));
  ASSERT_EQ(image.size(), QSize(40, 30));
  EXPECT_EQ(image.pixelIndex(39, 29), (39 * 7 + 29 * 3) % 256);
}

TEST(JP2Image, GarbageAndTruncatedStreamsLeaveThePictureAsItWas)
{
  const auto grey = Make(16, 16, [](int x, int y) { return x * y; });
  jp2fix::TEncodeOptions options;
  options.space = OPJ_CLRSPC_GRAY;
  const QByteArray good = Encode({grey}, options);
  options.codec = OPJ_CODEC_J2K;
  const QByteArray stream = Encode({grey}, options);

  QByteArray flipped = good;
  // Inverts every third byte of the second half and leaves the first half intact, so the damage
  // lies well past the start of the file.
  for (qsizetype i = good.size() / 2; i < good.size(); i += 3)
    flipped[i] = char(~flipped[i]);
  const QByteArray cases[] = {
    good.left(good.size() / 2), good.left(40), stream.left(50), stream.left(4), flipped,
    QByteArray(300, '\xff'), QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12), QByteArray(),
  };
  // Each case starts from a picture that already holds the good image. Its size and its last
  // pixel, 15 * 15 = 225, must survive the failed load, so nothing may be replaced before decoding
  // has succeeded.
  for (const QByteArray& data : cases) {
    TJP2Image picture;
    picture.LoadFromBytes(good);
    ASSERT_EQ(picture.Width(), 16);
    EXPECT_NO_THROW(picture.LoadFromBytes(data));
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Image().pixelIndex(15, 15), 225);
  }
  TJP2Image fresh;
  fresh.LoadFromBytes(QByteArray(100, 'x'));
  EXPECT_TRUE(fresh.Empty());
}

// Builds the start of a raw code stream: the two opening markers and the size segment, with no
// image data after it. That is enough for code that reads sizes, and it lets a test claim huge
// dimensions in a few bytes.
QByteArray CodeStreamWithSize(std::uint32_t width, std::uint32_t height, std::uint32_t tile,
                              std::uint32_t components)
{
  using jp2fix::BE16;
  using jp2fix::BE32;
  QByteArray siz = BE16(0) + BE32(width) + BE32(height) + BE32(0) + BE32(0) + BE32(tile) +
                   BE32(tile) + BE32(0) + BE32(0) + BE16(components);
  for (std::uint32_t c = 0; c < components; ++c)
    siz += QByteArray("\x07\x01\x01", 3);
  // The segment length counts its own two bytes: three components give 36 + 9 + 2 = 47. The field
  // has 16 bits, so 21832 components are the most it can describe.
  return QByteArray("\xff\x4f\xff\x51", 4) + BE16(std::uint32_t(siz.size() + 2)) + siz;
}

TEST(JP2Size, HeadersThatWouldCostTooMuchAreRefusedFirst)
{
  // A header can be readable and still be refused, hence two flags. The row with 2 x 2 tiles
  // claims 500 * 500 = 250000 tiles for a million pixels.
  struct {
    const char* name;
    QByteArray data;
    bool valid;
    bool allowed;
  } const rows[] = {
    {"one tile", CodeStreamWithSize(1000, 1000, 1000, 3), true, true},
    {"16 x 16 tiles", CodeStreamWithSize(1000, 1000, 64, 3), true, true},
    {"a tile per 4 pixels", CodeStreamWithSize(1000, 1000, 2, 3), true, false},
    {"many components", CodeStreamWithSize(256, 256, 64, 16384), true, false},
    {"over the cap", CodeStreamWithSize(70000, 10, 70000, 1), true, false},
    {"no components", CodeStreamWithSize(10, 10, 10, 0), false, false},
  };
  for (const auto& row : rows) {
    TJ2KSize size;
    EXPECT_EQ(ReadJ2KSize(Bytes(row.data), TJP2Format::jfJ2K, size), row.valid) << row.name;
    // size is meaningful only after a successful read, so the allowed flag of an invalid row is
    // not looked at.
    if (row.valid) {
      EXPECT_EQ(IsJ2KSizeAllowed(size), row.allowed) << row.name;
    }
  }
  TJ2KSize size;
  ASSERT_TRUE(ReadJ2KSize(Bytes(CodeStreamWithSize(1000, 1000, 4, 4)), TJP2Format::jfJ2K, size));
  EXPECT_EQ(size.Tiles, 250u * 250u);
  EXPECT_EQ(size.Components, 4u);

  // Such a stream is refused before the decoder sees it (the decoder's
  // header alone would take gigabytes).
  EXPECT_TRUE(Load(CodeStreamWithSize(1000, 1000, 1, 3) + QByteArray(100, '\0')).isNull());
  TJP2ComponentSet set;
  // Called directly, the reader reports the refusal as an exception; the load above turned the
  // same refusal into an empty picture.
  EXPECT_THROW(ReadOpenJpegComponents(Bytes(CodeStreamWithSize(1000, 1000, 1, 3)),
                                      TJP2Format::jfJ2K, set),
               EInvalidGraphic);
}

TEST(JP2Size, TheCodeStreamBoxOfAJp2File)
{
  const auto grey = Make(33, 17, [](int, int) { return 1; });
  jp2fix::TEncodeOptions options;
  options.space = OPJ_CLRSPC_GRAY;
  TJ2KSize size;
  // With this format the size has to be found inside the boxes of the file, not at its first byte.
  ASSERT_TRUE(ReadJ2KSize(Bytes(Encode({grey}, options)), TJP2Format::jfJP2, size));
  EXPECT_EQ(size.Width, 33u);
  EXPECT_EQ(size.Height, 17u);
  EXPECT_EQ(size.Tiles, 1u);
}

TEST(JP2Image, TheRegistryHandsTheFamilyToTheClass)
{
  TFileFormatList list;
  RegisterReaderFileFormats(list);
  RegisterThumbnailFileFormats(list);
  // The mixed case in a.J2K checks that the lookup ignores case. The comparison is by address, so
  // it must be the very same class object.
  for (const char* name : {"a.jp2", "a.J2K", "a.jpc", "a.pnm", "a.ras", "a.mif", "a.pgx"})
    EXPECT_EQ(list.GraphicFromExtension(name), &TJP2Image::Class) << name;
  EXPECT_STREQ(TJP2Image::Class.Name, "TJP2Image");
  EXPECT_TRUE(TJP2Image::Class.InheritsFrom(TBitmapPicture::Class));
  const auto picture = list.GraphicFromExtension("a.jp2")->Create();
  const auto grey = Make(3, 3, [](int x, int) { return x; });
  jp2fix::TEncodeOptions options;
  options.space = OPJ_CLRSPC_GRAY;
  // setData has no effect on an open QBuffer, so the data goes in before open.
  QBuffer buffer;
  buffer.setData(Encode({grey}, options));
  buffer.open(QIODevice::ReadOnly);
  picture->LoadFromStream(buffer);
  EXPECT_EQ(picture->Width(), 3);
}

}  // namespace
