/*
 * Checks the PSP reader against files assembled in memory. A TPsp value describes an image, and
 * Build turns it into bytes: signature, attribute block, optional palette, raw extra blocks, then
 * the nested layer and channel blocks. Load feeds those bytes to a TPSPGraphic and gives back the
 * exception text, so an empty result means success. The golden tests compare pixels and
 * properties, the refusal table compares error texts, and the last tests cut the fixtures short
 * and hand them on as fuzz seeds. Since the builders are shared, a change to one alters the input
 * of many tests.
 */
#include "imaging/readers/psp_graphic.h"

#include "tests/imaging/reader_fixture_checks.h"
#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;

namespace {

const QString kInvalid = InvalidFormatText("PSP");

// ---- building files

struct TChannel {
  int type;  // 0 composite, 1 red, 2 green, 3 blue
  QByteArray plane;
  QByteArray stored;  // when set, stored as it stands instead of packing the plane
  // A negative value writes the true plane size. Zero or more is written as given, so a test can
  // declare a length that disagrees with the data.
  int unpackedSize = -1;
};

struct TLayer {
  int type = 1;  // raster in later versions; version 3 marks raster with 0
  std::vector<TChannel> channels;
};

// The defaults describe a 3 × 2, 8-bit, uncompressed version 5 image, so a test sets only what it
// is about. Nothing here is checked for consistency, which lets the refusal cases build
// contradictory files.
struct TPsp {
  int major = 5;
  int width = 3;
  int height = 2;
  int bitDepth = 8;
  // 0 is raw, 1 run-length and 2 LZ77. Other codes reach the header but leave the planes raw, as
  // Stored has no packer for them.
  int compression = 0;
  bool grey = false;
  double resolution = 72;
  // 1 gives the resolution per inch and 2 per centimetre; HeaderProperties relies on both.
  int metric = 1;
  std::vector<QRgb> palette;
  std::vector<TLayer> layers;
  QByteArray extraBlocks;  // raw blocks before the layers
};

// Wraps data in a block header: 4 bytes of marker, a 2-byte id and a 4-byte length, so 10 bytes in
// all. Version 3 carries a second length field, which makes it 14. Offsets such as the + 10 in the
// refusal table count on the 10-byte form.
QByteArray Block(int major, int id, const QByteArray& data)
{
  TFileBuilder f;
  f.Text("~BK").Byte(0).Word(id);
  if (major == 3)
    f.Long(std::uint32_t(data.size()));
  return f.Long(std::uint32_t(data.size())).Append(data);
}

// Packs as the run-length scheme: a count below 128 leads literals, 128 + n fills n.
QByteArray PackRLE(const QByteArray& plane)
{
  QByteArray out;
  qsizetype i = 0;
  while (i < plane.size()) {
    qsizetype run = 1;
    // The cap of 127 keeps 128 + run within one byte, at most 255. A longer run is simply split
    // over several pairs.
    while (i + run < plane.size() && run < 127 && plane[i + run] == plane[i])
      ++run;
    if (run >= 2) {
      out.append(char(128 + run)).append(plane[i]);
      i += run;
    } else {
      // Literals go out one at a time, which is valid though not compact. The plane 0 1 2 3 3 1
      // becomes 1 0, 1 1, 1 2, 130 3, 1 1, ten bytes for six.
      out.append(char(1)).append(plane[i]);
      ++i;
    }
  }
  return out;
}

QByteArray Deflate(const QByteArray& plane)
{
  // size goes in as the room available and comes out as the length used, hence the resize
  // afterwards. compressBound gives the worst case, so the buffer cannot be too small.
  uLongf size = compressBound(uLong(plane.size()));
  QByteArray out(qsizetype(size), '\0');
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                      reinterpret_cast<const Bytef*>(plane.constData()), uLong(plane.size()), 9),
            Z_OK);
  out.resize(qsizetype(size));
  return out;
}

QByteArray Stored(const TPsp& p, const TChannel& c)
{
  // Tests for null, not for empty: a default QByteArray means "pack the plane", while an empty but
  // non-null one is written as zero bytes.
  if (!c.stored.isNull())
    return c.stored;
  switch (p.compression) {
  case 1:
    return PackRLE(c.plane);
  case 2:
    return Deflate(c.plane);
  default:
    return c.plane;
  }
}

// Writes one layer block with its channel blocks nested inside. Version 3 has a fixed 256-byte
// name field and no chunk lengths; the later layout puts a length before each chunk, and that
// length counts its own 4 bytes.
QByteArray LayerBlock(const TPsp& p, const TLayer& layer)
{
  TFileBuilder f;
  // Of these 115 bytes only the first, the layer type, is set. The rest stay zero.
  QByteArray info(115, '\0');
  info[0] = char(layer.type);
  if (p.major == 3) {
    f.Text("Layer").PadTo(256).Append(info).Word(1).Word(int(layer.channels.size()));
  } else {
    // 4 for the length itself, 2 for the name's length, 5 for "Layer" and 115 for the info, 126
    // together. A different name needs both fives changed.
    f.Long(4 + 2 + 5 + 115).Word(5).Text("Layer").Append(info);
    f.Long(8).Word(1).Word(int(layer.channels.size()));
  }
  for (const TChannel& c : layer.channels) {
    const QByteArray stored = Stored(p, c);
    TFileBuilder channel;
    // The 16 covers this length, the two sizes of 4 bytes each, and two words. The plane data
    // follows outside the chunk.
    if (p.major != 3)
      channel.Long(16);
    channel.Long(std::uint32_t(stored.size()));
    channel.Long(std::uint32_t(c.unpackedSize >= 0 ? c.unpackedSize : c.plane.size()));
    channel.Word(1).Word(c.type).Append(stored);
    f.Append(Block(p.major, 0x11, channel));
  }
  return Block(p.major, 4, f);
}

// Body of the attribute block. The fields take 42 bytes, and from version 4 on a 4-byte length
// precedes them, which gives the 46. Adding a field means raising that number too.
QByteArray Attributes(const TPsp& p)
{
  TFileBuilder a;
  if (p.major != 3)
    a.Long(46);
  a.Long(std::uint32_t(p.width)).Long(std::uint32_t(p.height))
    .Append(readerfix::DoubleLE(p.resolution)).Byte(p.metric).Word(p.compression)
    .Word(p.bitDepth).Word(1).Long(0).Byte(p.grey ? 1 : 0).Long(0).Long(0)
    .Word(int(p.layers.size())).Long(0);
  return a;
}

QByteArray Build(const TPsp& p)
{
  TFileBuilder f;
  // The signature text takes 27 bytes and is padded to 32, then two words hold the version. The
  // header thus ends at byte 36, and byte 32 is the low byte of the major version; WithMajor and
  // the truncation cases use these offsets.
  f.Text("Paint Shop Pro Image File\n\x1a").PadTo(32).Word(p.major).Word(0);
  f.Append(Block(p.major, 0, Attributes(p)));
  if (!p.palette.empty()) {
    TFileBuilder palette;
    if (p.major != 3)
      palette.Long(8);
    palette.Long(std::uint32_t(p.palette.size()));
    // Entries are stored blue first with a zero fourth byte, the reverse of the order in which
    // qRgb takes its arguments.
    for (const QRgb c : p.palette)
      palette.Bytes({qBlue(c), qGreen(c), qRed(c), 0});
    f.Append(Block(p.major, 2, palette));
  }
  f.Append(p.extraBlocks);
  QByteArray layers;
  for (const TLayer& layer : p.layers)
    layers += LayerBlock(p, layer);
  // Without layers the layer start block is left out altogether instead of being written empty.
  if (!p.layers.empty())
    f.Append(Block(p.major, 3, layers));
  return f;
}

// Turns a refusal into a value that tests can compare. Only exceptions derived from std::exception
// are caught; another kind would end the test as a failure.
QByteArray Load(TPSPGraphic& psp, const QByteArray& file)
{
  try {
    readerfix::LoadExact(psp, file, 0);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

const std::vector<QRgb> kPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 128, 0),
                                    qRgb(1, 2, 3)};

// A 3 × 2 palette image with one composite channel.
TPsp PaletteImage(int major, int compression = 0)
{
  TPsp p;
  p.major = major;
  p.compression = compression;
  p.palette = kPalette;
  // The raster mark depends on the version: 0 in version 3, 1 later. With the wrong one the reader
  // would find no raster layer and leave the image blank.
  p.layers = {{major == 3 ? 0 : 1, {{0, Raw({0, 1, 2, 3, 3, 1})}}}};
  return p;
}

// Filled from kPalette at start-up, so it has to stay below it. Objects in one source file are
// initialised in the order they appear.
const std::vector<QRgb> kPalettePixels = {kPalette[0], kPalette[1], kPalette[2],
                                          kPalette[3], kPalette[3], kPalette[1]};

// A 3 × 2 RGB image.
TPsp RGBImage(int compression = 0)
{
  TPsp p;
  p.bitDepth = 24;
  p.compression = compression;
  // Planes are separate, so pixel x takes byte x of each. The last pixel reads 9, 8 and 70, which
  // differs from its neighbours only in blue and so shows a plane that ends early or is shifted.
  p.layers = {{1,
               {{1, Raw({255, 0, 0, 9, 9, 9})},
                {2, Raw({0, 255, 0, 8, 8, 8})},
                {3, Raw({0, 0, 255, 7, 7, 70})}}}};
  return p;
}

const std::vector<QRgb> kRGBPixels = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                      qRgb(9, 8, 7),   qRgb(9, 8, 7),   qRgb(9, 8, 70)};

// ---- golden tests

struct TLayoutCase {
  const char* name;
  int major;
  int compression;
};
PICROVA_PRINT_ROW_BY_NAME(TLayoutCase)

class PSPPaletteLayouts : public ::testing::TestWithParam<TLayoutCase> {};

// The same picture goes through each layout and packing, so a row that fails points to that
// version's block headers or to its unpacking.
TEST_P(PSPPaletteLayouts, LoadAlike)
{
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(PaletteImage(GetParam().major, GetParam().compression))),
            QByteArray());
  EXPECT_EQ(psp.Image().format(), QImage::Format_Indexed8);
  ExpectPixels(psp.Image(), 3, 2, kPalettePixels);
  EXPECT_EQ(psp.ImageProperties().Version, std::uint32_t(GetParam().major));
}

INSTANTIATE_TEST_SUITE_P(Rows, PSPPaletteLayouts,
                         ::testing::Values(TLayoutCase{"Version3", 3, 0},
                                           TLayoutCase{"Version4", 4, 0},
                                           TLayoutCase{"Version5", 5, 0},
                                           TLayoutCase{"Version3RLE", 3, 1},
                                           TLayoutCase{"Version5LZ77", 5, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TCompressionCase {
  const char* name;
  int compression;
  TCompressionType type;
};
PICROVA_PRINT_ROW_BY_NAME(TCompressionCase)

class PSPRGBChannels : public ::testing::TestWithParam<TCompressionCase> {};

// The planes are identical in all rows and only the packing differs, so the expected pixels are
// shared. The reported compression is what tells the rows apart.
TEST_P(PSPRGBChannels, GiveTheSamePixels)
{
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(RGBImage(GetParam().compression))), QByteArray());
  EXPECT_EQ(psp.Image().format(), QImage::Format_RGB888);
  ExpectPixels(psp.Image(), 3, 2, kRGBPixels);
  EXPECT_EQ(psp.ImageProperties().Compression, GetParam().type);
  EXPECT_EQ(psp.ImageProperties().ColorScheme, TColorScheme::csRGB);
  EXPECT_EQ(psp.ImageProperties().BitsPerPixel, 24);
}

INSTANTIATE_TEST_SUITE_P(Rows, PSPRGBChannels,
                         ::testing::Values(TCompressionCase{"Raw", 0, TCompressionType::ctNone},
                                           TCompressionCase{"RLE", 1, TCompressionType::ctRLE},
                                           TCompressionCase{"LZ77", 2, TCompressionType::ctLZ77}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row takes width / 2 + 1 bytes in whole numbers. For 11 that is 5 + 1, and for 10 also 5 + 1,
// although 10 pixels would fit in 5. A reader that rounded up instead would start the second row
// of the 10-pixel image one byte early.
TEST(PSPGraphic, FourBitRowsTakeHalfTheWidthPlusOne)
{
  // 11 and 10 pixels both take 6 bytes a row.
  std::vector<QRgb> palette;
  for (int i = 0; i < 16; ++i)
    palette.push_back(qRgb(i * 16, 0, 255 - i * 16));
  for (const int width : {11, 10}) {
    SCOPED_TRACE(width);
    TPsp p;
    p.width = width;
    p.height = 2;
    p.bitDepth = 4;
    p.palette = palette;
    // The high half of a byte is the left pixel, so the first row counts 0 to 11 and the second 15
    // down to 4. At width 10 the last byte of each row, 0xAB and 0x54, is padding.
    const QByteArray rows = Raw({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xFE, 0xDC, 0xBA, 0x98,
                                 0x76, 0x54});
    p.layers = {{1, {{0, rows}}}};
    TPSPGraphic psp;
    ASSERT_EQ(Load(psp, Build(p)), QByteArray());
    EXPECT_EQ(psp.Bitmap().PixelFormat(), TPixelFormat::pf4bit);
    const QImage& image = psp.Image();
    ASSERT_EQ(image.size(), QSize(width, 2));
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(image.pixelIndex(x, 0), x) << "x " << x;
      EXPECT_EQ(image.pixelIndex(x, 1), 15 - x) << "x " << x;
    }
  }
}

TEST(PSPGraphic, OneBitImage)
{
  TPsp p;
  p.width = 10;
  p.bitDepth = 1;
  p.palette = {qRgb(255, 255, 255), qRgb(0, 0, 200)};
  // Two bytes a row, highest bit first. 0x81 0x40 gives 1000 0001 01, so pixels 0, 7 and 9 are
  // blue; the six bits left over are padding. 0x00 0xC0 sets only pixels 8 and 9.
  p.layers = {{1, {{0, Raw({0x81, 0x40, 0x00, 0xC0})}}}};
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(p)), QByteArray());
  const QRgb w = qRgb(255, 255, 255);
  const QRgb b = qRgb(0, 0, 200);
  ExpectPixels(psp.Image(), 10, 2,
               {b, w, w, w, w, w, w, b, w, b,  //
                w, w, w, w, w, w, w, w, b, b});
}

TEST(PSPGraphic, GreyImageWithoutPalette)
{
  TPsp p;
  p.grey = true;
  p.layers = {{1, {{0, Raw({0, 100, 255, 1, 2, 3})}}}};
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(p)), QByteArray());
  EXPECT_EQ(psp.ImageProperties().ColorScheme, TColorScheme::csG);
  ExpectPixels(psp.Image(), 3, 2, {Grey(0), Grey(100), Grey(255), Grey(1), Grey(2), Grey(3)});
}

// The colour scheme still reports grey, yet the pixels come from the file's palette and not from a
// grey ramp.
TEST(PSPGraphic, GreyImageTakesThePaletteItBrings)
{
  TPsp p = PaletteImage(5);
  p.grey = true;
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(p)), QByteArray());
  EXPECT_EQ(psp.ImageProperties().ColorScheme, TColorScheme::csG);
  ExpectPixels(psp.Image(), 3, 2, kPalettePixels);
}

TEST(PSPGraphic, PaletteOfAnRGBImageIsNotDrawn)
{
  TPsp p = RGBImage();
  p.palette = kPalette;
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(p)), QByteArray());
  EXPECT_EQ(psp.Image().format(), QImage::Format_RGB888);
  ExpectPixels(psp.Image(), 3, 2, kRGBPixels);
}

TEST(PSPGraphic, FourChannelsGiveAnOpaque32BitImage)
{
  TPsp p = RGBImage();
  // The extra plane is a composite filled with ones. It must neither alter the colours nor end up
  // as the fourth byte of a pixel.
  p.layers[0].channels.push_back({0, Raw({1, 1, 1, 1, 1, 1})});
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(p)), QByteArray());
  EXPECT_EQ(psp.Image().format(), QImage::Format_RGB32);
  EXPECT_EQ(psp.Bitmap().PixelFormat(), TPixelFormat::pf32bit);
  ExpectPixels(psp.Image(), 3, 2, kRGBPixels);
  // The byte beside blue, green and red is the opaque value of the format.
  EXPECT_EQ(psp.Image().constScanLine(0)[3], 0xFF);
}

TEST(PSPGraphic, FirstRasterLayerIsShown)
{
  for (const int major : {3, 5}) {
    SCOPED_TRACE(major);
    TPsp p = PaletteImage(major);
    TLayer vector;
    // Type 1 means vector in version 3 but raster in version 5, so a reader that ignored the
    // version would show the wrong layer here.
    vector.type = major == 3 ? 1 : 3;
    vector.channels = {{0, Raw({3, 3, 3, 3, 3, 3})}};
    TLayer second = p.layers[0];
    // Each layer has its own indices, so the pixels reveal which one was drawn: all 3 for the
    // vector layer, 2 and 1 for the second raster layer.
    second.channels[0].plane = Raw({2, 2, 2, 1, 1, 1});
    p.layers = {vector, p.layers[0], second};
    TPSPGraphic psp;
    ASSERT_EQ(Load(psp, Build(p)), QByteArray());
    ExpectPixels(psp.Image(), 3, 2, kPalettePixels);
  }
}

TEST(PSPGraphic, HeaderProperties)
{
  TPsp p = PaletteImage(5);
  p.resolution = 100;
  p.metric = 2;
  const QByteArray file = Build(p);
  TPSPGraphic psp;
  ASSERT_TRUE(psp.ReadImageProperties(Memory(file), file.size(), 0));
  const TImageProperties& props = psp.ImageProperties();
  EXPECT_EQ(props.Version, 5u);
  EXPECT_EQ(props.Width, 3);
  EXPECT_EQ(props.Height, 2);
  // 100 dots per centimetre times 2.54 is 254 per inch.
  EXPECT_FLOAT_EQ(props.XResolution, 254);
  EXPECT_FLOAT_EQ(props.YResolution, 254);
  EXPECT_EQ(props.ColorScheme, TColorScheme::csIndexed);
  EXPECT_EQ(props.BitsPerSample, 8);
  EXPECT_EQ(props.SamplesPerPixel, 1);
  p.metric = 1;
  // Properties can be read for a compression that a load refuses; the JPEGChannel case below
  // covers the refusal. The same object is read twice, so the second result must replace the
  // first.
  p.compression = 3;
  const QByteArray inches = Build(p);
  ASSERT_TRUE(psp.ReadImageProperties(Memory(inches), inches.size(), 0));
  EXPECT_FLOAT_EQ(psp.ImageProperties().XResolution, 100);
  EXPECT_EQ(psp.ImageProperties().Compression, TCompressionType::ctJPEG);
}

TEST(PSPGraphic, BlocksOfOtherKindsArePassedOver)
{
  TPsp p = PaletteImage(5);
  // One unknown block has a body and the other is empty, so skipping has to work for a length of
  // zero as well.
  p.extraBlocks = Block(5, 1, QByteArray(20, 'x')) + Block(5, 9, QByteArray());
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(p)), QByteArray());
  ExpectPixels(psp.Image(), 3, 2, kPalettePixels);
}

TEST(PSPGraphic, NoRasterLayerLeavesTheImageBlank)
{
  TPsp p = PaletteImage(5);
  p.layers[0].type = 2;
  TPSPGraphic psp;
  ASSERT_EQ(Load(psp, Build(p)), QByteArray());
  // With nothing drawn, each pixel keeps index 0, which is the first palette entry, black.
  ExpectPixels(psp.Image(), 3, 2, std::vector<QRgb>(6, kPalette[0]));
}

struct TContentCase {
  const char* name;
  QByteArray file;
  bool loads;
};
PICROVA_PRINT_ROW_BY_NAME(TContentCase)

class PSPContentTest : public ::testing::TestWithParam<TContentCase> {};

TEST_P(PSPContentTest, MatchesTheSignatureAndVersion)
{
  const QByteArray& file = GetParam().file;
  EXPECT_EQ(TPSPGraphic::CanLoad(Memory(file), file.size()), GetParam().loads);
}

QByteArray WithMajor(int major)
{
  QByteArray file = Build(PaletteImage(5));
  // Only the low byte is replaced, which is enough for versions below 128. The blocks keep the
  // version 5 layout, so the version number alone decides the outcome.
  file[32] = char(major);
  return file;
}

// OtherText changes the final "e" of "File" at offset 24, so the whole text must match apart from
// case. HeaderOnly keeps signature and version but no block, and that is not enough.
INSTANTIATE_TEST_SUITE_P(
  Rows, PSPContentTest,
  ::testing::Values(TContentCase{"Version5", Build(PaletteImage(5)), true},
                    TContentCase{"Version3", Build(PaletteImage(3)), true},
                    TContentCase{"AnyCase", Build(PaletteImage(5)).replace(0, 5, "PAINT"), true},
                    TContentCase{"VersionTwo", WithMajor(2), false},
                    TContentCase{"OtherText", Build(PaletteImage(5)).replace(24, 1, "x"), false},
                    TContentCase{"HeaderOnly", Build(PaletteImage(5)).left(36), false}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(PSPGraphic, LowerCaseSignatureLoadsAndThePageIndexIsIgnored)
{
  const QByteArray file = Build(PaletteImage(5)).replace(0, 10, "paint shop");
  TPSPGraphic psp;
  // Called directly rather than through Load, so an exception fails the test by itself. The 4 is a
  // page index that a single-image file does not have.
  readerfix::LoadExact(psp, file, 4);
  ExpectPixels(psp.Image(), 3, 2, kPalettePixels);
}

TEST(PSPGraphic, StagesOfALoad)
{
  // A vector layer before the raster one: each layer is announced.
  TPsp p = PaletteImage(5);
  TLayer vector = p.layers[0];
  vector.type = 3;
  p.layers.insert(p.layers.begin(), vector);
  TPSPGraphic psp;
  std::vector<readerfix::TProgressRecord> events;
  readerfix::RecordProgress(psp, events);
  ASSERT_EQ(Load(psp, Build(p)), QByteArray());
  std::vector<QString> starts;
  int rows = 0;
  for (const auto& e : events) {
    if (e.stage == TProgressStage::psStarting)
      starts.push_back(e.message);
    if (e.stage == TProgressStage::psRunning && e.message == kStageTransfering)
      ++rows;
  }
  // Loading data appears twice because there are two layers, the skipped vector one included. The
  // transfer starts once and then reports each of the two image rows.
  EXPECT_EQ(starts, (std::vector<QString>{kStagePreparing, kStageLoadingData, kStageLoadingData,
                                          kStageTransfering}));
  EXPECT_EQ(rows, 2);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().stage, TProgressStage::psEnding);
}

// ---- refusals

struct TRefusalCase {
  const char* name;
  QByteArray file;
  QString error;
};
PICROVA_PRINT_ROW_BY_NAME(TRefusalCase)

class PSPRefusal : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(PSPRefusal, EndsTheLoadWithItsText)
{
  TPSPGraphic psp;
  EXPECT_EQ(QString::fromUtf8(Load(psp, GetParam().file)), GetParam().error);
}

// Takes a plain function pointer, so the lambdas in the table cannot capture anything.
QByteArray PaletteWith(void (*change)(TPsp&))
{
  TPsp p = PaletteImage(5);
  change(p);
  return Build(p);
}

// Clearing the palette stops Build from writing its own block. The raw one then lands in the same
// place, before the layers.
QByteArray WithPaletteBlock(const QByteArray& data)
{
  TPsp p = PaletteImage(5);
  p.palette.clear();
  p.extraBlocks = Block(5, 2, data);
  return Build(p);
}

// Each case spoils one thing in a file that otherwise loads, so the text can be traced to that
// check. PaletteOver256 brings the bytes for all 257 entries, leaving the count as the only fault.
// PaletteBeyondItsBlock declares 4 entries, 16 bytes, but holds 12; more file follows, so the
// limit has to be the block's end and not the file's.
INSTANTIATE_TEST_SUITE_P(
  Rows, PSPRefusal,
  ::testing::Values(
    TRefusalCase{"JPEGChannel",
                 PaletteWith([](TPsp& p) { p.compression = 3; }),
                 "Cannot load image. The compression scheme is not supported for PSP files."},
    TRefusalCase{"UnknownCompression", PaletteWith([](TPsp& p) { p.compression = 7; }),
                 "Cannot load image. The compression scheme is not supported for PSP files."},
    TRefusalCase{"PaletteOver256",
                 WithPaletteBlock(TFileBuilder().Long(8).Long(257).PadTo(8 + 257 * 4)), kInvalid},
    TRefusalCase{"PaletteBeyondItsBlock",
                 WithPaletteBlock(TFileBuilder().Long(8).Long(4).PadTo(8 + 12)), kInvalid},
    TRefusalCase{"PaletteChunkSmallerThanItsFields",
                 WithPaletteBlock(TFileBuilder().Long(4).Long(4).PadTo(8 + 16)), kInvalid},
    TRefusalCase{"LayerChunkSmallerThanItsFields",
                 [] {
                   QByteArray file = Build(PaletteImage(5));
                   // The layer chunk's size follows the block headers of the
                   // layer start and of the layer.
                   const qsizetype layer = file.lastIndexOf(QByteArray("~BK\0\x04\0", 6)) + 10;
                   // The length was 126 and fits in its low byte, so this makes it 2, less than
                   // the 4 bytes the length field itself takes.
                   file[layer] = 2;
                   return file;
                 }(),
                 kInvalid},
    TRefusalCase{"UnpackedLengthTooSmall",
                 PaletteWith([](TPsp& p) { p.layers[0].channels[0].unpackedSize = 5; }), kInvalid},
    TRefusalCase{"ChannelDataBeyondTheFile",
                 PaletteWith([](TPsp& p) { p.layers[0].channels[0].plane += QByteArray(9, 0); })
                   .chopped(5),
                 kInvalid},
    TRefusalCase{"MissingGreenPlane",
                 [] {
                   // Red and blue remain, so the planes that are there are sound and the refusal
                   // comes from the absent one.
                   TPsp p = RGBImage();
                   p.layers[0].channels.erase(p.layers[0].channels.begin() + 1);
                   return Build(p);
                 }(),
                 kInvalid},
    TRefusalCase{"MissingComposite",
                 PaletteWith([](TPsp& p) { p.layers[0].channels[0].type = 1; }), kInvalid},
    TRefusalCase{"SixteenBitDepth", PaletteWith([](TPsp& p) { p.bitDepth = 16; }),
                 "Invalid color format in PSP file."},
    TRefusalCase{"OverTheSizeCap", PaletteWith([](TPsp& p) { p.width = 70000; }), kInvalid},
    // 200 megapixels declared over a few bytes: refused before the bitmap
    // or a plane is allocated.
    TRefusalCase{"ImageBeyondItsData", PaletteWith([](TPsp& p) {
                   p.width = 20000;
                   p.height = 10000;
                 }),
                 kInvalid},
    TRefusalCase{"PackedImageBeyondItsData", [] {
                   // The packed plane is 10 bytes. A run-length pair yields at most 127 bytes, so
                   // these could never fill 200 million pixels.
                   TPsp p = PaletteImage(5, 1);
                   p.width = 20000;
                   p.height = 10000;
                   return Build(p);
                 }(),
                 kInvalid},
    TRefusalCase{"AttributesCutShort", Build(PaletteImage(5)).left(36 + 10 + 30), kInvalid},
    TRefusalCase{"VersionTwo", PaletteWith([](TPsp& p) { p.major = 2; }), kInvalid},
    TRefusalCase{"NotAPSPFile", QByteArray("Paint Shop Pro Image Fil!").append(40, '\0'),
                 kInvalid}),
  [](const auto& info) { return std::string(info.param.name); });

// ---- every prefix, and the fuzz seeds

std::vector<readerfix::TSeed> Fixtures()
{
  TPsp four = RGBImage(2);
  four.layers[0].channels.push_back({0, Raw({1, 1, 1, 1, 1, 1})});
  return {{"palette_v3", Build(PaletteImage(3))},
          {"palette_v5_rle", Build(PaletteImage(5, 1))},
          {"rgb_lz77", Build(RGBImage(2))},
          {"rgb_four_channels", Build(four)}};
}

TEST(PSPGraphic, NoPrefixOfAFixtureTripsTheReader)
{
  std::vector<readerfix::TSeed> files = Fixtures();
  TPsp grey;
  grey.major = 4;
  grey.grey = true;
  grey.compression = 1;
  grey.layers = {{1, {{0, Raw({0, 100, 255, 1, 2, 3})}}}};
  TPsp fourBits = PaletteImage(3, 2);
  fourBits.bitDepth = 4;
  // The 3 × 2 palette picture at 4 bits. Each row takes 3 / 2 + 1 = 2 bytes: 0x01 0x20 holds 0, 1,
  // 2 and 0x33 0x10 holds 3, 3, 1, each followed by one padding half.
  fourBits.layers[0].channels[0].plane = Raw({0x01, 0x20, 0x33, 0x10});
  TPsp layered = PaletteImage(5, 2);
  layered.layers.insert(layered.layers.begin(), {3, {{0, Raw({3, 3, 3, 3, 3, 3})}}});
  files.push_back({"grey_v4_rle", Build(grey)});
  files.push_back({"four_bits_v3_lz77", Build(fourBits)});
  files.push_back({"vector_layer_first", Build(layered)});
  TPSPGraphic psp;
  // Each whole file must load first. Otherwise its prefixes might all fail for the same early
  // reason and the check below would prove little.
  for (const auto& [name, file] : files)
    EXPECT_EQ(Load(psp, file), QByteArray()) << name.toStdString();
  readerfix::ExpectNoFixturePrefixTrips(psp, files);
}

TEST(PSPGraphic, FuzzSeedsAreTheFixtures)
{
  readerfix::ExpectFixturesSeeded("psp_fuzz", Fixtures());
}

}  // namespace
