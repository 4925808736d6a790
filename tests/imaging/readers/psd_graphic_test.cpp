/*
 * Builds Photoshop documents in memory, loads them with TPSDGraphic and compares pixels, layers,
 * properties and error texts. A test fills a TPsd and perhaps some TLayer values; Record and
 * LayerSection turn the layers into bytes, Build writes the whole file, and Load returns the error
 * text or nothing. The builders work out lengths and counts from the data they get, so a test that
 * wants a wrong length has to write it by hand or cut the finished file. Some of the files double
 * as seeds of the fuzz target and are compared with the committed ones.
 */
#include "imaging/readers/psd_graphic.h"

#include "tests/imaging/reader_fixture_checks.h"
#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;

namespace {

// Damaged structure and an unsupported compression have separate texts, so a refusal also shows
// which check ended the load.
const QString kCorrupt = QStringLiteral("Image is invalid. Layer data is corrupt.");
const QString kUnsupported =
  QStringLiteral("Cannot load image. The compression scheme is not supported for PSD/PDD files.");

// ---- building documents

struct TPsd {
  // The defaults describe a 2 x 2 RGB document with 8 bits a sample and raw data. Its image then
  // has to hold 12 bytes, three planes of four samples.
  int mode = 3;
  int channels = 3;
  int width = 2;
  int height = 2;
  int depth = 8;
  // Each of these three sections is stored after its own length, which Build adds. An empty one
  // becomes a length of 0.
  QByteArray colorData;
  QByteArray resources;
  QByteArray layers;  // the layer and mask section without its length
  int compression = 0;
  // The samples behind the compression word, plane after plane. It starts empty, so a test that
  // loads the picture has to fill it, while one that reads only the properties can leave it so.
  QByteArray image;
  const char* signature = "8BPS";
};

QByteArray Build(const TPsd& d)
{
  // The fixed header takes 26 bytes: signature, version and filler up to 12, then channels,
  // height, width, depth and mode. The height comes before the width.
  TFileBuilder f;
  f.Text(d.signature).WordBE(1).PadTo(12).WordBE(d.channels).LongBE(std::uint32_t(d.height));
  f.LongBE(std::uint32_t(d.width)).WordBE(d.depth).WordBE(d.mode);
  // The order of the sections is fixed by the format: color data, resources, layers. A reader
  // finds the next one only through the length of the one before.
  for (const QByteArray* section : {&d.colorData, &d.resources, &d.layers})
    f.LongBE(std::uint32_t(section->size())).Append(*section);
  // The compression word stands once, in front of the image data, and covers all planes of the
  // composite.
  return f.WordBE(d.compression).Append(d.image);
}

// PackBits, with fill runs for three or more equal bytes.
QByteArray PackBits(const QByteArray& row)
{
  // Both kinds of run are led by one count byte. For example 9 9 9 5 5 becomes 0xFE 9 for the
  // three equal bytes and 0x01 5 5 for the pair, which stays literal because a fill would not make
  // it shorter.
  QByteArray out;
  qsizetype i = 0;
  while (i < row.size()) {
    qsizetype run = 1;
    // A run stops at 128 bytes, the most that one count byte can express. A longer stretch of
    // equal bytes goes on in the next round.
    while (i + run < row.size() && run < 128 && row[i + run] == row[i])
      ++run;
    if (run >= 3) {
      // A fill of n bytes is stored as 1 - n, so 3 gives -2 (0xFE) and 128 gives -127 (0x81). The
      // value -128 does not arise.
      out.append(char(1 - run)).append(row[i]);
      i += run;
      continue;
    }
    // At least one byte is taken here: a fill of three at position i would have been handled
    // above, so the test for three equal bytes cannot succeed at once and the outer loop moves on.
    qsizetype literal = 0;
    while (i + literal < row.size() && literal < 128) {
      // The literal ends just before three equal bytes, so that they can become a fill. The bound
      // on i + literal + 2 keeps the look ahead inside the row.
      if (i + literal + 2 < row.size() && row[i + literal] == row[i + literal + 1] &&
          row[i + literal] == row[i + literal + 2])
        break;
      ++literal;
    }
    // A literal of n bytes is stored as n - 1, which gives 0 to 127.
    out.append(char(literal - 1)).append(row.mid(i, literal));
    i += literal;
  }
  return out;
}

// Planes of `rowBytes`-byte rows, packed: the row length table, then the rows.
QByteArray PackedPlanes(const std::vector<QByteArray>& planes, int rowBytes)
{
  // Table and rows are collected apart, since the lengths of the rows of every plane come before
  // the first packed row.
  TFileBuilder table;
  QByteArray rows;
  for (const QByteArray& plane : planes)
    for (qsizetype at = 0; at < plane.size(); at += rowBytes) {
      // Each row is packed by itself, so no run crosses from one row into the next and each length
      // in the table covers exactly one row.
      const QByteArray packed = PackBits(plane.mid(at, rowBytes));
      table.WordBE(int(packed.size()));
      rows += packed;
    }
  return table.Data() + rows;
}

QByteArray Joined(const std::vector<QByteArray>& planes)
{
  // Raw data has no table: the planes simply follow each other, each with its rows from top to
  // bottom.
  QByteArray out;
  for (const QByteArray& plane : planes)
    out += plane;
  return out;
}

QByteArray Unicode(const QString& text)
{
  // The length counts UTF-16 units, not bytes, and no terminating zero is added. "Hello" takes 4 +
  // 10 = 14 bytes.
  TFileBuilder f;
  f.LongBE(std::uint32_t(text.size()));
  for (const QChar c : text)
    f.WordBE(c.unicode());
  return f;
}

// An identifier: four characters after a 0 length, others after their length.
QByteArray Id(const QByteArray& text)
{
  // A four-character text such as "None" gets the length 0, so a reader has to take 0 as four
  // characters. "bounds" is stored with its length of 6.
  TFileBuilder f;
  if (text.size() == 4)
    return f.LongBE(0).Append(text);
  return f.LongBE(std::uint32_t(text.size())).Append(text);
}

QByteArray Block(const char* key, const QByteArray& data)
{
  // The key has to be four characters long, as it is written without a length. Nothing is added
  // behind data of odd size.
  return TFileBuilder().Text("8BIM").Text(key).LongBE(std::uint32_t(data.size())).Append(data);
}

struct TLayer {
  // The sides are document coordinates, and right and bottom lie just outside the layer: the
  // defaults make 2 x 2 pixels.
  int top = 0;
  int left = 0;
  int bottom = 2;
  int right = 2;
  // Identifiers 0, 1 and 2 are the colour planes, 3 is the black plane of CMYK, -1 is the
  // transparency and -2 the user mask. The data starts with its own compression word, so each
  // channel can use a different one.
  std::vector<std::pair<int, QByteArray>> channels;  // identifier, data with compression
  const char* signature = "8BIM";
  const char* blend = "norm";
  int opacity = 255;
  int clipping = 0;
  int flags = 0;
  // The mask, the ranges and the additional blocks are given as finished bytes; Record adds the
  // lengths of the first two, and Block has already put one into each additional block.
  QByteArray mask;
  QByteArray ranges;
  QByteArray name = "Layer";
  QByteArray additional;
};

QByteArray RawChannel(const QByteArray& samples)
{
  // A raw channel is the word 0 and the samples. With no samples only these two bytes remain,
  // which is how a layer without pixels is stored.
  return TFileBuilder().WordBE(0).Append(samples);
}

QByteArray PackedChannel(const QByteArray& samples, int rowBytes)
{
  // The row length table belongs to this one channel, unlike the composite, where a single table
  // serves all planes.
  return TFileBuilder().WordBE(1).Append(PackedPlanes({samples}, rowBytes));
}

QByteArray Record(const TLayer& l)
{
  TFileBuilder f;
  // The sides go out in the order top, left, bottom, right. The casts keep the bits of negative
  // coordinates, so -1 is stored as 0xFFFFFFFF.
  f.LongBE(std::uint32_t(l.top)).LongBE(std::uint32_t(l.left)).LongBE(std::uint32_t(l.bottom));
  f.LongBE(std::uint32_t(l.right)).WordBE(int(l.channels.size()));
  // Only the identifier and the length of each channel are in the record; the length includes the
  // two bytes of compression. The data itself follows after the last record, so these lengths are
  // what a reader uses to tell the channels apart.
  for (const auto& [id, data] : l.channels)
    f.WordBE(id).LongBE(std::uint32_t(data.size()));
  f.Text(l.signature).Text(l.blend).Byte(l.opacity).Byte(l.clipping).Byte(l.flags).Byte(0);
  // The rest of the record is built apart because its total length has to be written before it.
  TFileBuilder extra;
  extra.LongBE(std::uint32_t(l.mask.size())).Append(l.mask);
  extra.LongBE(std::uint32_t(l.ranges.size())).Append(l.ranges);
  extra.Byte(int(l.name.size())).Append(l.name);
  // The name with its length byte is filled up to a multiple of four. "Layer" takes 1 + 5 = 6
  // bytes and becomes 8, so with an empty mask and empty ranges the additional blocks start at 4 +
  // 4 + 8 = 16.
  extra.PadTo(4 + l.mask.size() + 4 + l.ranges.size() + (1 + l.name.size() + 3) / 4 * 4);
  extra.Append(l.additional);
  return f.LongBE(std::uint32_t(extra.Size())).Append(extra);
}

// The layer and mask section: the layer info (count, records, channel data)
// in its block, then the global mask block.
QByteArray LayerSection(const std::vector<TLayer>& layers, const QByteArray& globalMask = {},
                        int countSign = 1)
{
  // All records come first and all channel data after them, in the same order of layers and
  // channels. The two loops must not be merged.
  TFileBuilder info;
  // A countSign of -1 stores the count as a negative number, which the format allows; its absolute
  // value is the number of layers.
  info.WordBE(countSign * int(layers.size()));
  for (const TLayer& l : layers)
    info.Append(Record(l));
  for (const TLayer& l : layers)
    for (const auto& channel : l.channels)
      info.Append(channel.second);
  TFileBuilder section;
  // The length of the layer info does not include its own four bytes. The length of the global
  // mask is written even when there is none, as 0.
  section.LongBE(std::uint32_t(info.Size())).Append(info);
  return section.LongBE(std::uint32_t(globalMask.size())).Append(globalMask);
}

QByteArray Load(TPSDGraphic& psd, const QByteArray& file)
{
  // An exception becomes its text and success becomes an empty array, so one comparison covers
  // both outcomes, and an unexpected error shows its message in the test output.
  try {
    readerfix::LoadExact(psd, file, 0);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// ---- composites

struct TCompositeCase {
  // One document of two rows with its expected result; the height is not a field, as it stays at
  // the default of TPsd.
  const char* name;
  int mode;
  int channels;
  int depth;
  int width;
  // Each plane has to hold whole rows, because PackedPlanes cuts it every rowBytes bytes.
  std::vector<QByteArray> planes;  // rows of (width × depth + 7) div 8 bytes, 2 rows
  QByteArray colorData;
  QImage::Format format;
  std::vector<QRgb> pixels;
};
PICROVA_PRINT_ROW_BY_NAME(TCompositeCase)

class PSDComposite : public ::testing::TestWithParam<TCompositeCase> {};

TEST_P(PSDComposite, RawAndPackedGiveTheSamePixels)
{
  const TCompositeCase& row = GetParam();
  // Rows start on a byte: ten pixels of one bit take (10 + 7) / 8 = 2 bytes, one pixel of 16 bits
  // takes 2 as well.
  const int rowBytes = (row.width * row.depth + 7) / 8;
  // The same planes are stored in both ways and must give the same format and pixels, so a
  // difference points at the unpacking and not at the colour conversion.
  for (const int compression : {0, 1}) {
    SCOPED_TRACE(compression == 0 ? "raw" : "PackBits");
    TPsd d;
    d.mode = row.mode;
    d.channels = row.channels;
    d.depth = row.depth;
    d.width = row.width;
    d.colorData = row.colorData;
    d.compression = compression;
    d.image = compression == 0 ? Joined(row.planes) : PackedPlanes(row.planes, rowBytes);
    TPSDGraphic psd;
    ASSERT_EQ(Load(psd, Build(d)), QByteArray());
    EXPECT_EQ(psd.Image().format(), row.format);
    ExpectPixels(psd.Image(), row.width, 2, row.pixels);
    // The layer section of these documents is empty, so the picture comes from the composite
    // alone.
    EXPECT_EQ(psd.Layers().Count(), 0);
  }
}

QByteArray Palette()
{
  // The table is planar: 256 red values, then 256 green, then 256 blue. Index 200 is therefore
  // (200, 55, 100), and the three ramps differ so that a mixed-up plane shows.
  QByteArray data(768, '\0');
  for (int i = 0; i < 256; ++i) {
    data[i] = char(i);
    data[256 + i] = char(255 - i);
    data[512 + i] = char(i / 2);
  }
  return data;
}

// The red survives an alpha of 0, so the expected colours are not multiplied by their alpha.
const QRgb kTransparentRed = qRgba(255, 0, 0, 0);

// Samples of 16 bits are scaled by 255 / 65535 and rounded down, not cut to their high byte:
// 0xFF00 gives 254 and 0x8000 gives 127. In the Bitmap case 0xA0 0x40 reads 1010 0000 01, so
// pixels 0, 2 and 9 are black. Lab with 128 in both colour planes is neutral, from black at 0 to
// white at 255.
INSTANTIATE_TEST_SUITE_P(
  Modes, PSDComposite,
  ::testing::Values(
    // Bitmap mode: 1 is black.
    TCompositeCase{"Bitmap", 0, 1, 1, 10,
                   {Raw({0xA0, 0x40, 0x00, 0xC0})},
                   {},
                   QImage::Format_Mono,
                   {Grey(0), Grey(255), Grey(0), Grey(255), Grey(255), Grey(255), Grey(255),
                    Grey(255), Grey(255), Grey(0), Grey(255), Grey(255), Grey(255), Grey(255),
                    Grey(255), Grey(255), Grey(255), Grey(255), Grey(0), Grey(0)}},
    TCompositeCase{"Grey", 1, 1, 8, 3,
                   {Raw({0, 128, 255, 7, 8, 9})},
                   {},
                   QImage::Format_Indexed8,
                   {Grey(0), Grey(128), Grey(255), Grey(7), Grey(8), Grey(9)}},
    TCompositeCase{"Duotone", 8, 1, 8, 2, {Raw({10, 20, 30, 40})}, {},
                   QImage::Format_Indexed8, {Grey(10), Grey(20), Grey(30), Grey(40)}},
    // The grey plane of a grey document with alpha is its picture.
    TCompositeCase{"GreyWithAlpha", 1, 2, 8, 2,
                   {Raw({50, 60, 70, 80}), Raw({0, 0, 0, 0})},
                   {},
                   QImage::Format_Indexed8,
                   {Grey(50), Grey(60), Grey(70), Grey(80)}},
    TCompositeCase{"Indexed", 2, 1, 8, 2, {Raw({0, 1, 200, 255})}, Palette(),
                   QImage::Format_Indexed8,
                   {qRgb(0, 255, 0), qRgb(1, 254, 0), qRgb(200, 55, 100), qRgb(255, 0, 127)}},
    TCompositeCase{"RGB", 3, 3, 8, 2,
                   {Raw({255, 0, 0, 10}), Raw({0, 255, 0, 20}), Raw({0, 0, 255, 30})},
                   {},
                   QImage::Format_RGB888,
                   {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30)}},
    TCompositeCase{"Multichannel", 7, 3, 8, 2,
                   {Raw({1, 2, 3, 4}), Raw({5, 6, 7, 8}), Raw({9, 10, 11, 12})},
                   {},
                   QImage::Format_RGB888,
                   {qRgb(1, 5, 9), qRgb(2, 6, 10), qRgb(3, 7, 11), qRgb(4, 8, 12)}},
    TCompositeCase{"RGB16", 3, 3, 16, 1,
                   {Raw({0xFF, 0xFF, 0x00, 0x00}), Raw({0xFF, 0x00, 0x80, 0x00}),
                    Raw({0x00, 0xFF, 0xFF, 0xFF})},
                   {},
                   QImage::Format_RGB888,
                   {qRgb(255, 254, 0), qRgb(0, 127, 255)}},
    TCompositeCase{"RGBA", 3, 4, 8, 2,
                   {Raw({255, 0, 0, 0}), Raw({0, 255, 0, 0}), Raw({0, 0, 255, 0}),
                    Raw({0, 128, 255, 255})},
                   {},
                   QImage::Format_ARGB32,
                   {kTransparentRed, qRgba(0, 255, 0, 128), qRgb(0, 0, 255), qRgb(0, 0, 0)}},
    // A fifth channel is not drawn: the first four are RGBA.
    TCompositeCase{"RGBWithFiveChannels", 3, 5, 8, 2,
                   {Raw({255, 0, 0, 0}), Raw({0, 255, 0, 0}), Raw({0, 0, 255, 0}),
                    Raw({0, 128, 255, 255}), Raw({9, 9, 9, 9})},
                   {},
                   QImage::Format_ARGB32,
                   {kTransparentRed, qRgba(0, 255, 0, 128), qRgb(0, 0, 255), qRgb(0, 0, 0)}},
    // Stored 255 is no ink: white; 0 in K is black; 0 in C is full cyan.
    TCompositeCase{"CMYK", 4, 4, 8, 2,
                   {Raw({255, 255, 0, 255}), Raw({255, 255, 255, 0}),
                    Raw({255, 255, 255, 255}), Raw({255, 0, 255, 255})},
                   {},
                   QImage::Format_RGB888,
                   {Grey(255), Grey(0), qRgb(0, 255, 255), qRgb(255, 0, 255)}},
    TCompositeCase{"Lab", 9, 3, 8, 2,
                   {Raw({255, 0, 255, 0}), Raw({128, 128, 128, 128}),
                    Raw({128, 128, 128, 128})},
                   {},
                   QImage::Format_RGB888,
                   {Grey(255), Grey(0), Grey(255), Grey(0)}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(PSDGraphic, HeaderProperties)
{
  // The image stays empty here, since the properties need only the header and the compression word
  // behind the three sections.
  TPsd d;
  d.mode = 0;
  d.channels = 1;
  d.depth = 1;
  d.width = 10;
  d.compression = 1;
  const QByteArray file = Build(d);
  TPSDGraphic psd;
  ASSERT_TRUE(psd.ReadImageProperties(Memory(file), file.size(), 0));
  const TImageProperties& p = psd.ImageProperties();
  // Only the bitmap mode counts 0 as white. The RGB document below reports big endian alone.
  EXPECT_EQ(p.Options, TImageOptions(TImageOption::ioBigEndian) | TImageOption::ioMinIsWhite);
  EXPECT_EQ(p.Width, 10);
  EXPECT_EQ(p.Height, 2);
  EXPECT_EQ(p.BitsPerSample, 1);
  EXPECT_EQ(p.SamplesPerPixel, 1);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csG);
  EXPECT_EQ(p.Compression, TCompressionType::ctPackedBits);
  EXPECT_EQ(psd.Channels(), 1);
  EXPECT_EQ(psd.Mode(), 0);

  // The same graphic reads a second header, so values left over from the first one would show.
  d.mode = 3;
  d.channels = 7;
  d.depth = 16;
  d.compression = 3;
  const QByteArray rgb = Build(d);
  ASSERT_TRUE(psd.ReadImageProperties(Memory(rgb), rgb.size(), 0));
  EXPECT_EQ(psd.ImageProperties().Options, TImageOptions(TImageOption::ioBigEndian));
  // Seven channels are stored but at most four are drawn: the properties report four samples and 4
  // * 16 = 64 bits a pixel, while Channels keeps the count from the file.
  EXPECT_EQ(psd.ImageProperties().SamplesPerPixel, 4);
  EXPECT_EQ(psd.ImageProperties().BitsPerPixel, 64);
  EXPECT_EQ(psd.ImageProperties().ColorScheme, TColorScheme::csRGBA);
  // This compression is reported as a property although no picture is loaded from such data here.
  EXPECT_EQ(psd.ImageProperties().Compression, TCompressionType::ctPredictedZip);
  EXPECT_EQ(psd.Channels(), 7);
}

struct TSchemeCase {
  // A pair of mode and channel count with the scheme it leads to.
  const char* name;
  int mode;
  int channels;
  TColorScheme scheme;
};
PICROVA_PRINT_ROW_BY_NAME(TSchemeCase)

class PSDScheme : public ::testing::TestWithParam<TSchemeCase> {};

TEST_P(PSDScheme, ByModeAndChannels)
{
  // The function is called directly, without a file, so pairs can be tried that need no matching
  // pixel data.
  EXPECT_EQ(PSDColorScheme(std::uint16_t(GetParam().mode), GetParam().channels),
            GetParam().scheme);
}

// The rows sit at the edges of each mode: too few colour planes, such as two for RGB or three for
// CMYK, lead to csUnknown, and so does one channel too many for grey, indexed or Lab. A fifth CMYK
// channel is accepted.
INSTANTIATE_TEST_SUITE_P(
  Rows, PSDScheme,
  ::testing::Values(TSchemeCase{"BitmapAny", 0, 3, TColorScheme::csG},
                    TSchemeCase{"GreyThree", 1, 3, TColorScheme::csUnknown},
                    TSchemeCase{"IndexedTwo", 2, 2, TColorScheme::csIndexedA},
                    TSchemeCase{"IndexedThree", 2, 3, TColorScheme::csUnknown},
                    TSchemeCase{"RGBTwo", 3, 2, TColorScheme::csUnknown},
                    TSchemeCase{"MultichannelFour", 7, 4, TColorScheme::csRGBA},
                    TSchemeCase{"CMYKThree", 4, 3, TColorScheme::csUnknown},
                    TSchemeCase{"CMYKFive", 4, 5, TColorScheme::csCMYK},
                    TSchemeCase{"LabFour", 9, 4, TColorScheme::csUnknown},
                    TSchemeCase{"ModeFive", 5, 1, TColorScheme::csUnknown}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(PSDGraphic, OtherSchemesKeepTheSizeAndDrawNothing)
{
  // Mode 5 leads to csUnknown. Loading still succeeds and gives an image of the right size, but
  // the samples of 9 are not copied: each index stays 0.
  TPsd d;
  d.mode = 5;
  d.channels = 1;
  d.image = Raw({9, 9, 9, 9});
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  ASSERT_EQ(psd.Image().size(), QSize(2, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(psd.Image().pixelIndex(x, y), 0);
}

// ---- image resources

TEST(PSDGraphic, GridAndGuidesFromTheImageResources)
{
  // Positions are stored in units of 1/32: 18 * 32 comes back as 18, 16 as 0.5 and 10 * 32 + 16 =
  // 336 as 10.5. The byte behind each guide is 1 for a horizontal one.
  TFileBuilder grid;
  grid.LongBE(1).LongBE(18 * 32).LongBE(24 * 32).LongBE(2);
  grid.LongBE(16).Byte(1).LongBE(10 * 32 + 16).Byte(0);
  // The reader has to step over the first resource by its name and length to reach 1032; a wrong
  // step would leave the grid unread.
  TFileBuilder resources;
  // A resource with a three-character name (padded) and odd data (padded) first.
  resources.Text("8BIM").WordBE(1005).Byte(3).Text("abc").LongBE(3).Text("xyz").Byte(0);
  // An empty name still takes two bytes, the length 0 and one filler byte.
  resources.Text("8BIM").WordBE(1032).Byte(0).Byte(0).LongBE(std::uint32_t(grid.Size()));
  resources.Append(grid);
  TPsd d;
  d.resources = resources;
  // Three planes of four zero samples, enough for the default 2 x 2 document.
  d.image = QByteArray(12, '\0');
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  const TPSDGridSettings& settings = psd.GridSettings();
  EXPECT_FLOAT_EQ(settings.HorizontalCycle, 18);
  EXPECT_FLOAT_EQ(settings.VerticalCycle, 24);
  ASSERT_EQ(settings.Guides.size(), 2u);
  EXPECT_FLOAT_EQ(settings.Guides[0].Location, 0.5f);
  EXPECT_TRUE(settings.Guides[0].IsHorizontal);
  EXPECT_FLOAT_EQ(settings.Guides[1].Location, 10.5f);
  EXPECT_FALSE(settings.Guides[1].IsHorizontal);
}

TEST(PSDGraphic, GuideCountBeyondTheResourceIsCorrupt)
{
  TFileBuilder grid;
  // The resource announces 1000 guides but has the five bytes of just one. The count must be
  // checked against the bytes present before it is used for reading.
  grid.LongBE(1).LongBE(32).LongBE(32).LongBE(1000).LongBE(16).Byte(1);
  TFileBuilder resources;
  resources.Text("8BIM").WordBE(1032).Byte(0).Byte(0).LongBE(std::uint32_t(grid.Size()));
  resources.Append(grid);
  TPsd d;
  d.resources = resources;
  d.image = QByteArray(12, '\0');
  TPSDGraphic psd;
  EXPECT_EQ(Load(psd, Build(d)), kCorrupt.toUtf8());
}

// ---- layers

QByteArray RGBPlanes(int r, int g, int b)
{
  // Four samples for each plane, which fits a 2 x 2 document or layer of 8 bits in a single
  // colour.
  return QByteArray(4, char(r)) + QByteArray(4, char(g)) + QByteArray(4, char(b));
}

// A text layer's type tool block with nested descriptors of every shape.
QByteArray TypeTool()
{
  // The text descriptor starts with a name, a class identifier and the number of items. The 6 has
  // to match the items appended below, as the warp data follows directly and has no length in
  // front of it.
  TFileBuilder text;
  text.Append(Unicode("")).Append(Id("TxLr")).LongBE(6);
  text.Append(Id("Txt ")).Text("TEXT").Append(Unicode("Hello"));
  text.Append(Id("textGridding")).Text("enum").Append(Id("textGridding")).Append(Id("None"));
  text.Append(Id("Ornt")).Text("Enmr").Append(Unicode("")).Append(Id("Ornt")).Append(Id("Ornt"))
    .Append(Id("Hrzn"));
  // An object holds a complete descriptor of its own, again with name, class and count, so the
  // reader has to call itself for it.
  text.Append(Id("bounds")).Text("Objc").Append(Unicode("")).Append(Id("bounds")).LongBE(2);
  text.Append(Id("Left")).Text("UntF").Text("#Pnt").Append(readerfix::DoubleBE(-1.5));
  // The values of a list have a type but no key, unlike the items of a descriptor.
  text.Append(Id("Top ")).Text("VlLs").LongBE(3);
  text.Text("long").LongBE(42).Text("bool").Byte(1).Text("doub").Append(readerfix::DoubleBE(2.25));
  text.Append(Id("EngineData")).Text("tdta").LongBE(3).Text("abc");
  // A reference is a list too, but each of its three entries has its own layout: a property with
  // class and key, a relative one with an offset, and an index with a number.
  text.Append(Id("null")).Text("obj ").LongBE(3);
  text.Text("prop").Append(Unicode("p")).Append(Id("Lyr ")).Append(Id("Key "));
  text.Text("rele").Append(Unicode("r")).Append(Id("Lyr ")).LongBE(7);
  text.Text("indx").LongBE(5);
  // The warp descriptor covers two more types, a class and an alias. The alias carries its length,
  // so its bytes can be taken without looking into them.
  TFileBuilder warp;
  warp.Append(Unicode("")).Append(Id("warp")).LongBE(2);
  warp.Append(Id("warpStyle")).Text("GlbC").Append(Unicode("g")).Append(Id("warpNone"));
  warp.Append(Id("alias")).Text("alis").LongBE(4).Text("zzzz");
  TFileBuilder block;
  block.WordBE(1);
  // The six numbers of the transform end with the shift, which comes back as TX = 12 and TY = 34.
  for (const double v : {1.0, 0.0, 0.0, 1.0, 12.0, 34.0})
    block.Append(readerfix::DoubleBE(v));
  block.WordBE(50).LongBE(16).Append(text).WordBE(1).LongBE(16).Append(warp);
  // The warp rectangle lies behind both descriptors, in the order left, top, right, bottom. Its
  // right values of 100 and 50 show that the descriptors were read to their exact end.
  for (const double v : {0.0, 1.0, 100.0, 50.0})
    block.Append(readerfix::DoubleBE(v));
  return block;
}

std::vector<TLayer> TwoLayers()
{
  TLayer back;
  // The transparency is stored first, before the colours, so channels must be found by their
  // identifier and not by their position.
  back.channels = {{-1, RawChannel(Raw({255, 255, 128, 0}))},
                   {0, RawChannel(Raw({255, 0, 0, 10}))},
                   {1, RawChannel(Raw({0, 255, 0, 20}))},
                   {2, RawChannel(Raw({0, 0, 255, 30}))}};
  // The short form of a mask: four sides, default colour, flags and two filler bytes, 20 bytes in
  // all.
  back.mask = TFileBuilder().LongBE(1).LongBE(2).LongBE(3).LongBE(4).Byte(255).Byte(0x05)
                .WordBE(0);
  // The first eight bytes are the grey ranges, source then destination. The next eight belong to
  // channel 0, and nothing is stored for the other three channels, which keep their zeros.
  back.ranges = TFileBuilder().Bytes({1, 2, 3, 4, 5, 6, 7, 8}).Bytes({0, 0, 255, 255})
                  .Bytes({10, 20, 30, 40});
  back.name = "Back";
  // The Unicode name in this block takes the place of "Back" from the record, as the test of the
  // layers checks.
  back.additional = Block("luni", Unicode(QStringLiteral("Hintergr\u00FCnd")));
  TLayer title;
  // These sides make a layer 2 pixels wide and 1 high that reaches beyond the right edge of the 2
  // x 2 document. Its picture keeps its full size all the same.
  title.top = 1;
  title.left = 1;
  title.bottom = 2;
  title.right = 3;
  title.channels = {{0, PackedChannel(Raw({9, 9}), 2)},
                    {1, PackedChannel(Raw({8, 7}), 2)},
                    {2, PackedChannel(Raw({6, 6}), 2)}};
  title.blend = "mul ";
  title.opacity = 128;
  title.clipping = 1;
  title.flags = 0x03;
  // The long form of a mask has 36 bytes: a second set of flags, the background of the user mask
  // and four more sides follow the first 18.
  TFileBuilder longMask;
  longMask.LongBE(0).LongBE(0).LongBE(1).LongBE(2).Byte(0).Byte(0x02).Byte(0).Byte(77);
  longMask.LongBE(0).LongBE(0).LongBE(0).LongBE(0);
  title.mask = longMask;
  title.name = "Title";
  // The type tool block makes this a text layer. The block behind it checks that the reader goes
  // on by the stored length.
  title.additional = Block("TySh", TypeTool()) + Block("lyid", TFileBuilder().LongBE(9));
  return {back, title};
}

TEST(PSDGraphic, LayerSectionWithMasksRangesNamesAndTypeTool)
{
  TPsd d;
  // The global mask takes 16 bytes: colour space 3, four components, opacity 50, kind 128 and
  // three filler bytes.
  d.layers = LayerSection(TwoLayers(),
                          TFileBuilder().WordBE(3).WordBE(1).WordBE(2).WordBE(3).WordBE(4)
                            .WordBE(50).Byte(128).Bytes({0, 0, 0}));
  d.image = RGBPlanes(1, 2, 3);
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  // The composite is read from behind the layer section.
  ExpectPixels(psd.Image(), 2, 2, std::vector<QRgb>(4, qRgb(1, 2, 3)));

  const TPhotoshopLayers& layers = psd.Layers();
  ASSERT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers.OverlayColorSpace(), 3);
  EXPECT_EQ(layers.ColorComponents(), (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(layers.LayerMaskOpacity(), 50);
  EXPECT_EQ(layers.Kind(), 128);

  // Layers keep the order of their records, so index 0 is the one written first.
  const TPhotoshopLayer& back = layers[0];
  EXPECT_EQ(back.Graphic(), &psd);
  EXPECT_EQ(back.Name(), QStringLiteral("Hintergr\u00FCnd"));
  EXPECT_EQ(back.BlendMode(), TPSDLayerBlendMode::lbmNormal);
  EXPECT_EQ(back.Type(), TPSDLayerType::ltBitmap);
  EXPECT_EQ(back.MaskData().Bounds.Top, 1);
  EXPECT_EQ(back.MaskData().Bounds.Right, 4);
  EXPECT_EQ(back.MaskData().DefaultColor, 255);
  // The flag byte 0x05 has bits 0 and 2 set, which stand for the relative position and the
  // inversion.
  EXPECT_EQ(back.MaskData().Flags,
            TPSDLayerMaskFlags(TPSDLayerMaskFlag::lmfRelativePosition) |
              TPSDLayerMaskFlag::lmfInvertMask);
  EXPECT_EQ(back.CompositeGrayBlendSource().Black1, 1);
  // The destination range is the second group of four bytes, 5 to 8, and White2 is the last of
  // them.
  EXPECT_EQ(back.CompositeGrayBlendDestination().White2, 8);
  ASSERT_EQ(back.Channels().size(), 4u);
  EXPECT_EQ(back.Channels()[0].BlendSourceRange.White1, 255);
  EXPECT_EQ(back.Channels()[0].BlendTargetRange.Black2, 20);
  // The ranges ended after channel 0, so this one has the 0 it started with.
  EXPECT_EQ(back.Channels()[1].BlendSourceRange.White1, 0);
  EXPECT_TRUE(back.Channels()[0].Data.empty());  // freed after the layer was drawn
  EXPECT_EQ(back.Image().format(), QImage::Format_ARGB32);
  // The alpha comes from channel -1, whose samples are 255, 255, 128 and 0. The last pixel keeps
  // its colour (10, 20, 30) although it is fully transparent.
  ExpectPixels(back.Image(), 2, 2,
               {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgba(0, 0, 255, 128), qRgba(10, 20, 30, 0)});

  const TPhotoshopLayer& title = layers[1];
  EXPECT_EQ(title.Name(), QStringLiteral("Title"));
  EXPECT_EQ(title.BlendMode(), TPSDLayerBlendMode::lbmMultiply);
  EXPECT_EQ(title.Opacity(), 128);
  EXPECT_EQ(title.Clipping(), TPSDLayerClipping::lcNonBase);
  // The flag byte 0x03 sets the two lowest bits, protected transparency and hidden. A hidden layer
  // still gets its picture.
  EXPECT_EQ(title.Options(), TPSDLayerOptions(TPSDLayerOption::loTransparencyProtected) |
                               TPSDLayerOption::loHidden);
  EXPECT_EQ(title.MaskData().Flags, TPSDLayerMaskFlags(TPSDLayerMaskFlag::lmfMaskDisabled));
  EXPECT_EQ(title.MaskData().UserMaskBackground, 77);
  // Three colour channels without transparency: a 24-bit bitmap.
  EXPECT_EQ(title.Image().format(), QImage::Format_RGB888);
  ExpectPixels(title.Image(), 2, 1, {qRgb(9, 8, 6), qRgb(9, 7, 6)});

  EXPECT_EQ(title.Type(), TPSDLayerType::ltText);
  const TPSDTypeToolInfo& type = title.TypeToolInfo();
  EXPECT_EQ(type.Transform.TX, 12.0);
  EXPECT_EQ(type.Transform.TY, 34.0);
  EXPECT_EQ(type.WarpRectangle.Right, 100.0);
  EXPECT_EQ(type.WarpRectangle.Bottom, 50.0);
  const TPSDDescriptor& text = type.TextDescriptor;
  EXPECT_EQ(text.ClassID2, "TxLr");
  // From here on the items are checked in the order in which TypeTool wrote them.
  ASSERT_EQ(text.Items.size(), 6u);
  EXPECT_EQ(text.Items[0].Key, "Txt ");
  EXPECT_EQ(text.Items[0].Data.ItemType, TPSDItemType::itTEXT);
  EXPECT_EQ(text.Items[0].Data.Name, "Hello");
  EXPECT_EQ(text.Items[1].Key, "textGridding");
  EXPECT_EQ(text.Items[1].Data.EnumValue, "None");
  EXPECT_EQ(text.Items[2].Data.ItemType, TPSDItemType::itEnmr);
  EXPECT_EQ(text.Items[2].Data.EnumValue, "Hrzn");
  const TPSDItemData& bounds = text.Items[3].Data;
  ASSERT_EQ(bounds.ItemType, TPSDItemType::itObjc);
  // A nested object is held through a pointer, so it is checked before it is followed.
  ASSERT_NE(bounds.Descriptor, nullptr);
  ASSERT_EQ(bounds.Descriptor->Items.size(), 2u);
  EXPECT_EQ(bounds.Descriptor->Items[0].Data.Units, "#Pnt");
  EXPECT_EQ(bounds.Descriptor->Items[0].Data.Value, -1.5);
  const TPSDItemData& list = bounds.Descriptor->Items[1].Data;
  ASSERT_EQ(list.List.size(), 3u);
  EXPECT_EQ(list.List[0].IntValue, 42);
  EXPECT_TRUE(list.List[1].BoolValue);
  EXPECT_EQ(list.List[2].Value, 2.25);
  EXPECT_EQ(text.Items[4].Data.Data, QByteArray("abc"));
  // Each entry of a reference fills other fields: the property its key, the relative one its
  // offset, the index its number.
  const TPSDItemData& reference = text.Items[5].Data;
  ASSERT_EQ(reference.List.size(), 3u);
  EXPECT_EQ(reference.List[0].KeyID, "Key ");
  EXPECT_EQ(reference.List[1].Offset, 7);
  EXPECT_EQ(reference.List[2].IntValue, 5);
  ASSERT_EQ(type.WarpDescriptor.Items.size(), 2u);
  EXPECT_EQ(type.WarpDescriptor.Items[0].Data.ClassID, "warpNone");
}

TEST(PSDGraphic, EmptyLayerSectionReadsTheComposite)
{
  TPsd d;
  // The layers stay empty, so the section is only a length of 0 and the compression word follows
  // at once.
  d.image = RGBPlanes(7, 8, 9);
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  ExpectPixels(psd.Image(), 2, 2, std::vector<QRgb>(4, qRgb(7, 8, 9)));
  EXPECT_EQ(psd.Layers().Count(), 0);
}

TEST(PSDGraphic, EmptyLayerInfoWithAGlobalMask)
{
  TPsd d;
  // The layer info has the length 0 and therefore not even a count. The global mask behind it is
  // 16 bytes long and is still read.
  d.layers = TFileBuilder().LongBE(0).LongBE(16).WordBE(1).WordBE(5).WordBE(6).WordBE(7)
               .WordBE(8).WordBE(100).Byte(1).Bytes({0, 0, 0});
  d.image = RGBPlanes(7, 8, 9);
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  ExpectPixels(psd.Image(), 2, 2, std::vector<QRgb>(4, qRgb(7, 8, 9)));
  EXPECT_EQ(psd.Layers().Count(), 0);
  EXPECT_EQ(psd.Layers().LayerMaskOpacity(), 100);
}

TEST(PSDGraphic, NegativeLayerCountCountsAndPaddingBehindTheLayerInfo)
{
  std::vector<TLayer> layers = TwoLayers();
  // The count is stored as -2 and must come out as two layers.
  QByteArray section = LayerSection(layers, {}, -1);
  // Two bytes of padding inside the layer info block.
  const quint32 infoLength = quint32(BELong(Memory(section)));
  // The padding goes between the last channel and the length of the global mask. The block length
  // has to grow by the same two bytes, so that the end of the block is found from it and not from
  // where the channel data stops.
  section.insert(4 + infoLength, QByteArray(2, '\0'));
  TFileBuilder patched;
  patched.Append(section).SetLongBE(0, infoLength + 2);
  TPsd d;
  d.layers = patched;
  d.image = RGBPlanes(4, 5, 6);
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  EXPECT_EQ(psd.Layers().Count(), 2);
  ExpectPixels(psd.Image(), 2, 2, std::vector<QRgb>(4, qRgb(4, 5, 6)));
}

TEST(PSDGraphic, LayerWithoutTransparencyIsOpaque)
{
  // Colour channels and a user mask: four channels, RGBA by count, but no -1.
  TLayer layer;
  // If the mask were taken for alpha, its zeros would make the layer invisible. The image is
  // expected without an alpha channel, in RGB32.
  layer.channels = {{0, RawChannel(Raw({1, 2, 3, 4}))},
                    {1, RawChannel(Raw({5, 6, 7, 8}))},
                    {2, RawChannel(Raw({9, 10, 11, 12}))},
                    {-2, RawChannel(Raw({0, 0, 0, 0}))}};
  TPsd d;
  d.layers = LayerSection({layer});
  d.image = RGBPlanes(0, 0, 0);
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  const QImage& image = psd.Layers()[0].Image();
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  ExpectPixels(image, 2, 2, {qRgb(1, 5, 9), qRgb(2, 6, 10), qRgb(3, 7, 11), qRgb(4, 8, 12)});
}

TEST(PSDGraphic, SixteenBitLayerChannelsHoldTwoBytesASample)
{
  TLayer layer;
  // The layer is 3 pixels wide over a document of one pixel, since the size of a layer does not
  // depend on that of the document.
  layer.right = 3;
  layer.bottom = 1;
  // The middle channel is packed and its neighbours are raw, so the compression is read for each
  // channel. A row has 3 * 2 = 6 bytes, and 0x8000 becomes 127 as it does in a composite.
  layer.channels = {{0, RawChannel(Raw({0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00}))},
                    {1, PackedChannel(Raw({0x00, 0x00, 0xFF, 0xFF, 0x80, 0x00}), 6)},
                    {2, RawChannel(Raw({0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}))}};
  TPsd d;
  d.depth = 16;
  d.width = 1;
  d.height = 1;
  d.layers = LayerSection({layer});
  d.image = Raw({0, 0, 0, 0, 0, 0});
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  ExpectPixels(psd.Layers()[0].Image(), 3, 1,
               {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(127, 127, 255)});
}

TEST(PSDGraphic, CMYKLayerIsInvertedAndConverted)
{
  TLayer layer;
  // Stored 255 means no ink. Pixel 1 has 0 in channel 0 and becomes cyan, pixel 2 has 0 in channel
  // 3 and becomes black, and the others stay white.
  layer.channels = {{-1, RawChannel(Raw({255, 255, 255, 255}))},
                    {0, RawChannel(Raw({255, 0, 255, 255}))},
                    {1, RawChannel(Raw({255, 255, 255, 255}))},
                    {2, RawChannel(Raw({255, 255, 255, 255}))},
                    {3, RawChannel(Raw({255, 255, 0, 255}))}};
  TPsd d;
  d.mode = 4;
  d.channels = 4;
  d.layers = LayerSection({layer});
  // Four planes of four samples, all without ink, so the composite is white.
  d.image = QByteArray(16, char(255));
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  ExpectPixels(psd.Layers()[0].Image(), 2, 2,
               {Grey(255), qRgb(0, 255, 255), Grey(0), Grey(255)});
  ExpectPixels(psd.Image(), 2, 2, std::vector<QRgb>(4, Grey(255)));
}

TEST(PSDGraphic, IrrelevantAndEmptyLayersGetNoBitmap)
{
  TLayer irrelevant;
  // Bit 0x10 marks the pixel data as irrelevant and 0x08 says that this mark is valid. The layer
  // also lacks its third colour channel, which is no error here because nothing is drawn from it.
  irrelevant.flags = 0x18;
  irrelevant.channels = {{0, RawChannel(Raw({1, 1, 1, 1}))},
                         {1, RawChannel(Raw({1, 1, 1, 1}))}};
  TLayer empty;
  empty.bottom = 0;
  empty.right = 0;
  // A layer of 0 x 0 pixels has channels that consist of the compression word alone. In a layer
  // with pixels this would be refused.
  empty.channels = {{-1, RawChannel({})}, {0, RawChannel({})}};
  TPsd d;
  d.layers = LayerSection({irrelevant, empty});
  d.image = RGBPlanes(3, 3, 3);
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  ASSERT_EQ(psd.Layers().Count(), 2);
  EXPECT_TRUE(psd.Layers()[0].Options().testFlag(TPSDLayerOption::loIrrelevantData));
  EXPECT_TRUE(psd.Layers()[0].Image().isNull());
  EXPECT_TRUE(psd.Layers()[1].Image().isNull());
  ExpectPixels(psd.Image(), 2, 2, std::vector<QRgb>(4, Grey(3)));
}

// A group as it is stored: its closing divider first, then the layers
// inside, then the layer that opens it; the dividers have no pixels.
TEST(PSDGraphic, GroupsAndZeroSidedLayersAreReadWithoutPixels)
{
  // A divider is an empty layer with an "lsct" block. In this test type 3 stands for the closing
  // one and type 1 for the layer that opens the group.
  const auto divider = [](const char* name, int type) {
    TLayer l;
    l.bottom = 0;
    l.right = 0;
    l.channels = {{-1, RawChannel({})}, {0, RawChannel({})}, {1, RawChannel({})},
                  {2, RawChannel({})}};
    l.name = name;
    l.additional = Block("lsct", TFileBuilder().LongBE(std::uint32_t(type)));
    return l;
  };
  TLayer inside;
  for (const int id : {0, 1, 2})
    inside.channels.push_back({id, RawChannel(Raw({7, 7, 7, 7}))});
  // A zero side whatever the other: what its channels hold is passed over.
  TLayer zeroWidth;
  // The width is 0 and the height is just above 2^30. The channels hold packed rows with wrong
  // lengths, too few raw samples and an unsupported compression, each of which would end the load
  // of a layer with pixels.
  zeroWidth.left = 5;
  zeroWidth.right = 5;
  zeroWidth.bottom = 1073741825;
  zeroWidth.channels = {{0, TFileBuilder().WordBE(1).Bytes({0, 9, 0, 9}).Data()},
                        {1, RawChannel(Raw({1, 2}))},
                        {2, TFileBuilder().WordBE(2).Bytes({7}).Data()}};
  zeroWidth.name = "Adjustment";
  TPsd d;
  d.layers = LayerSection({divider("</Layer group>", 3), inside, zeroWidth,
                           divider("Group", 1)});
  d.image = RGBPlanes(3, 3, 3);
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  ASSERT_EQ(psd.Layers().Count(), 4);
  EXPECT_EQ(psd.Layers()[0].Name(), QStringLiteral("</Layer group>"));
  EXPECT_EQ(psd.Layers()[3].Name(), QStringLiteral("Group"));
  // Layers without pixels keep their place in the list and their names, but have a null image, and
  // their channels hold no data. Only index 1 is drawn.
  for (const int i : {0, 2, 3}) {
    EXPECT_TRUE(psd.Layers()[i].Image().isNull()) << i;
    for (const TPSDChannel& channel : psd.Layers()[i].Channels())
      EXPECT_TRUE(channel.Data.empty()) << i;
  }
  ExpectPixels(psd.Layers()[1].Image(), 2, 2, std::vector<QRgb>(4, Grey(7)));
  ExpectPixels(psd.Image(), 2, 2, std::vector<QRgb>(4, Grey(3)));
}

// Files the fuzzer made, each with a layer whose size its channels' few
// bytes cannot back: one 0 pixels wide and 1,073,741,825 high, one of
// 1794 x 65037 pixels with 6 bytes a channel. The first layer has no pixels,
// as groups have: that file ends at its merged image, whose compression is
// none the reader knows (771).
TEST(PSDGraphic, LayersBeyondTheirDataFromTheFuzzerCostNothing)
{
  // The seed name is also the file name, with dashes for underscores: layer_zero_width is read
  // from psd-layer-zero-width.psd.
  struct TFuzzFile {
    const char* seed;
    QString error;
  };
  const TFuzzFile files[] = {{"layer_zero_width", kUnsupported}, {"layer_data_short", kCorrupt}};
  std::vector<readerfix::TSeed> seeds;
  for (const TFuzzFile& f : files) {
    const QString name = QStringLiteral("psd-%1.psd").arg(QString::fromLatin1(f.seed).replace('_', '-'));
    const QByteArray bytes = testenv::ReadFile(testenv::DataPath(name));
    // Stops the test when the data file is absent or empty, so that this is not mistaken for an
    // error of the reader.
    ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
    TPSDGraphic psd;
    EXPECT_EQ(QString::fromUtf8(Load(psd, bytes)), f.error) << f.seed;
    seeds.push_back({f.seed, readerfix::SeedBytes(0, bytes)});
  }
  readerfix::ExpectSeedsCommitted("psd_fuzz", seeds);

  // With a raw merged image in place of the unknown one, the file loads.
  const QByteArray zeroWidth = testenv::ReadFile(testenv::DataPath("psd-layer-zero-width.psd"));
  // The last three bytes begin with the compression word. They are replaced by a raw compression
  // of 0 and the 12 samples of a 2 x 2 picture, which leaves the layers as they were.
  const qsizetype composite = zeroWidth.size() - 3;
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, zeroWidth.left(composite) + QByteArray(2, '\0') + RGBPlanes(4, 5, 6)),
            QByteArray());
  ASSERT_EQ(psd.Layers().Count(), 2);
  EXPECT_EQ(psd.Layers()[1].Bounds().Width(), 0);
  EXPECT_EQ(psd.Layers()[1].Bounds().Height(), 1073741825);
  EXPECT_TRUE(psd.Layers()[1].Image().isNull());
  EXPECT_EQ(psd.Layers()[0].Image().size(), QSize(2, 2));
  ExpectPixels(psd.Image(), 2, 2, std::vector<QRgb>(4, qRgb(4, 5, 6)));
}

TEST(PSDGraphic, ProgressRunsInOneOuterSection)
{
  TPsd d;
  // Two layers and a composite are loaded, which is several steps of work, yet they have to appear
  // as one run to whoever listens.
  d.layers = LayerSection(TwoLayers());
  d.image = RGBPlanes(1, 2, 3);
  TPSDGraphic psd;
  std::vector<readerfix::TProgressRecord> events;
  readerfix::RecordProgress(psd, events);
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  int starts = 0;
  int ends = 0;
  int last = 0;
  bool monotonic = true;
  for (const auto& e : events) {
    // A comparison adds 1 or 0, so these two lines count the events of each stage.
    starts += e.stage == TProgressStage::psStarting;
    ends += e.stage == TProgressStage::psEnding;
    // Equal percentages in a row are allowed, only a step back is not. Once it has happened the
    // flag stays false.
    monotonic = monotonic && e.percent >= last;
    last = e.percent;
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(events.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(events.back().percent, 100);
}

// ---- refusals

struct TRefusalCase {
  // The name becomes part of the test name, so it has to be unique within the table and made of
  // letters, digits or underscores.
  const char* name;
  QByteArray file;
  QString error;
};
PICROVA_PRINT_ROW_BY_NAME(TRefusalCase)

class PSDRefusal : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(PSDRefusal, EndsTheLoadWithItsText)
{
  TPSDGraphic psd;
  // The whole text is compared. An empty result, meaning that the file loaded, fails as well
  // because each row expects a message.
  EXPECT_EQ(QString::fromUtf8(Load(psd, GetParam().file)), GetParam().error);
}

QByteArray WithLayers(const std::vector<TLayer>& layers)
{
  TPsd d;
  d.layers = LayerSection(layers);
  // The composite is complete and valid, so a refusal comes from the layers.
  d.image = RGBPlanes(0, 0, 0);
  return Build(d);
}

TLayer PlainLayer()
{
  // The starting point of the refusal rows: 2 x 2 pixels, three raw colour channels, no fault.
  // Each row then changes one thing.
  TLayer layer;
  layer.channels = {{0, RawChannel(Raw({1, 2, 3, 4}))},
                    {1, RawChannel(Raw({1, 2, 3, 4}))},
                    {2, RawChannel(Raw({1, 2, 3, 4}))}};
  return layer;
}

QByteArray LayerWith(void (*change)(TLayer&))
{
  TLayer layer = PlainLayer();
  // The change is made before the bytes are written, so the stored lengths and counts follow it.
  // The parameter is a plain function pointer, which means that the lambdas cannot capture
  // anything.
  change(layer);
  return WithLayers({layer});
}

// A plain layer of that size whose every channel is the given data.
QByteArray LayerOfSize(int width, int height, const QByteArray& channelData)
{
  // Top and left stay 0, so right and bottom are the width and the height. The data has to include
  // its compression word.
  TLayer layer = PlainLayer();
  layer.right = width;
  layer.bottom = height;
  for (auto& channel : layer.channels)
    channel.second = channelData;
  return WithLayers({layer});
}

// A text layer whose text descriptor holds the given items.
QByteArray TextLayerWithItems(std::uint32_t count, const QByteArray& items)
{
  TFileBuilder block;
  // The filler stands for the six numbers of the transform, 48 bytes of zeros.
  block.WordBE(1).PadTo(2 + 48).WordBE(50).LongBE(16);
  // The count is a separate argument, so it can promise more items than there are bytes.
  block.Append(Unicode("")).Append(Id("TxLr")).LongBE(count).Append(items);
  block.WordBE(1).LongBE(16).Append(Unicode("")).Append(Id("warp")).LongBE(0);
  // The four numbers of the warp rectangle, 32 bytes, again zeros.
  block.PadTo(block.Size() + 32);
  TLayer layer = PlainLayer();
  layer.additional = Block("TySh", block);
  return WithLayers({layer});
}

QByteArray NestedLists(int depth)
{
  TFileBuilder items;
  items.Append(Id("deep")).Text("VlLs");
  // Each round opens a list whose single value is another list, and the count of 0 at the end
  // closes the innermost one. A depth of 20 is accepted and 40 is refused, which keeps a small
  // file from driving the recursion without bound.
  for (int i = 0; i < depth; ++i)
    items.LongBE(1).Text("VlLs");
  items.LongBE(0);
  return TextLayerWithItems(1, items);
}

// A 2 × 2 black RGB document, changed.
QByteArray DocumentWith(void (*change)(TPsd&))
{
  TPsd d;
  // The image is set before the change, so a row can shorten it or replace it. A change of size
  // without new data leaves the 12 bytes too short.
  d.image = RGBPlanes(0, 0, 0);
  change(d);
  return Build(d);
}

QByteArray LowerCaseSignature()
{
  return DocumentWith([](TPsd& d) { d.signature = "8bps"; });
}

// Rows with kCorrupt or kUnsupported have a header that was accepted; the last two fail at the
// header and get the text for an invalid format. LayerSectionBeyondTheData cuts 330 bytes, the 18
// behind the layer info and 312 of channel data, so the stored length points past the end. In
// PackedRowsBeyondTheChannel the table promises two rows of 9 bytes and none follow.
INSTANTIATE_TEST_SUITE_P(
  Rows, PSDRefusal,
  ::testing::Values(
    TRefusalCase{"LayerSignature", LayerWith([](TLayer& l) { l.signature = "8BIX"; }), kCorrupt},
    TRefusalCase{"InvertedBounds", LayerWith([](TLayer& l) { l.bottom = -1; }), kCorrupt},
    TRefusalCase{"InvertedSides", LayerWith([](TLayer& l) { l.left = 5; }), kCorrupt},
    TRefusalCase{"LayerOverTheSizeCap",
                 LayerWith([](TLayer& l) {
                   // One side alone is over the limit, while the number of pixels is small.
                   l.right = 70000;
                   l.bottom = 1;
                 }),
                 kCorrupt},
    TRefusalCase{"MissingColourChannel",
                 LayerWith([](TLayer& l) { l.channels[2].first = -1; }), kCorrupt},
    TRefusalCase{"ColourChannelWithoutData",
                 LayerWith([](TLayer& l) { l.channels[1].second = Raw({0, 0}); }), kCorrupt},
    TRefusalCase{"ZipLayerChannel",
                 LayerWith([](TLayer& l) { l.channels[0].second[1] = 2; }), kUnsupported},
    TRefusalCase{"LayerSectionBeyondTheData",
                 LayerWith([](TLayer& l) { l.channels[2].second += QByteArray(300, '\0'); })
                   .chopped(330),
                 kCorrupt},
    TRefusalCase{"PackedRowsBeyondTheChannel",
                 LayerWith([](TLayer& l) { l.channels[0].second = Raw({0, 1, 0, 9, 0, 9}); }),
                 kCorrupt},
    TRefusalCase{"RawChannelShorterThanItsLayer",
                 LayerWith([](TLayer& l) { l.channels[1].second = RawChannel(Raw({1, 2, 3})); }),
                 kCorrupt},
    // 1794 x 65037 pixels over 4 bytes a channel: refused before 117 MB are
    // made for each.
    TRefusalCase{"TallLayerOverAFewRawBytes",
                 LayerOfSize(1794, 65037, RawChannel(Raw({1, 2, 3, 4}))), kCorrupt},
    // A run of 2 bytes makes at most 128: a row of 200 needs 4.
    TRefusalCase{"PackedRowTooShortForItsWidth",
                 LayerOfSize(200, 1, TFileBuilder().WordBE(1).WordBE(2).Bytes({0x81, 5})),
                 kCorrupt},
    TRefusalCase{"MaskShorterThanItsFields",
                 LayerWith([](TLayer& l) { l.mask = QByteArray(10, '\0'); }), kCorrupt},
    TRefusalCase{"ExtraDataBeyondTheRecords",
                 LayerWith([](TLayer& l) { l.additional = Block("luni", Unicode("x")).chopped(2); }),
                 kCorrupt},
    TRefusalCase{"UnknownDescriptorType",
                 TextLayerWithItems(1, Id("bad ") + QByteArray("what") + QByteArray(8, '\0')),
                 kCorrupt},
    TRefusalCase{"ItemCountBeyondTheData", TextLayerWithItems(100000, QByteArray(20, '\0')),
                 kCorrupt},
    TRefusalCase{"RawDataLengthBeyondTheBlock",
                 TextLayerWithItems(1, Id("data") + TFileBuilder().Text("tdta").LongBE(5000).Data()),
                 kCorrupt},
    TRefusalCase{"NestingTooDeep", NestedLists(40), kCorrupt},
    TRefusalCase{"LayerInfoBeyondItsSection",
                 DocumentWith([](TPsd& d) { d.layers = TFileBuilder().LongBE(1000).WordBE(1); }),
                 kCorrupt},
    TRefusalCase{"LayerCountBeyondTheData",
                 DocumentWith([](TPsd& d) {
                   // The info block has room for the count only, yet the count asks for 500
                   // records.
                   d.layers = TFileBuilder().LongBE(2).WordBE(500).LongBE(0);
                 }),
                 kCorrupt},
    TRefusalCase{"ZipComposite", DocumentWith([](TPsd& d) { d.compression = 2; }),
                 kUnsupported},
    TRefusalCase{"TruncatedComposite", DocumentWith([](TPsd& d) { d.image.chop(1); }),
                 kCorrupt},
    TRefusalCase{"TruncatedPackedComposite",
                 DocumentWith([](TPsd& d) {
                   d.compression = 1;
                   // The 12 samples are cut into six rows of two, the same bytes as three planes
                   // of two rows each. The last byte of the last row is then missing.
                   d.image = PackedPlanes({RGBPlanes(1, 2, 3)}, 2).chopped(1);
                 }),
                 kCorrupt},
    // A header of 200 megapixels over the data of four: refused before
    // anything is allocated for it.
    TRefusalCase{"RawCompositeBeyondItsData", DocumentWith([](TPsd& d) {
                   // Each side passes the check of the header, unlike 70000 in the last row, so
                   // the refusal comes from comparing the size with the data.
                   d.width = 20000;
                   d.height = 10000;
                 }),
                 kCorrupt},
    TRefusalCase{"PackedCompositeBeyondItsData", DocumentWith([](TPsd& d) {
                   d.compression = 1;
                   // The table has six row lengths, but the size set below would need 10000 * 3 =
                   // 30000 of them.
                   d.image = PackedPlanes({RGBPlanes(1, 2, 3)}, 2);
                   d.width = 20000;
                   d.height = 10000;
                 }),
                 kCorrupt},
    TRefusalCase{"LowerCaseSignature", LowerCaseSignature(), InvalidFormatText("PSD or PDD")},
    TRefusalCase{"DocumentOverTheSizeCap", DocumentWith([](TPsd& d) { d.width = 70000; }),
                 InvalidFormatText("PSD or PDD")}),
  [](const auto& info) { return std::string(info.param.name); });

// A layer of the largest size whose colour channels hold only their
// compression: refused before a bitmap of 805 MB is made for it, and a seed
// of the fuzz target.
TEST(PSDGraphic, ALayerWhoseChannelsHoldNoPixelsIsRefused)
{
  // Both sides are within the limit, so only the missing samples can end the load. The file is
  // built once and serves as the committed seed too, so a change to the builders changes the seed.
  const QByteArray file = LayerOfSize(16384, 16384, Raw({0, 0}));
  TPSDGraphic psd;
  EXPECT_EQ(QString::fromUtf8(Load(psd, file)), kCorrupt);
  readerfix::ExpectSeedsCommitted(
    "psd_fuzz", {{"layer_channels_without_pixels", readerfix::SeedBytes(0, file)}});
}

// The fewest bytes the runs allow for a row are enough: 256 bytes from two
// fills of 128.
TEST(PSDGraphic, PackedRowsOfTheFewestBytesFillTheLayer)
{
  TLayer wide;
  wide.right = 256;
  wide.bottom = 1;
  // The count byte 0x81 is -127 and repeats its sample 128 times. Channel 2 gives 128 samples of
  // 20 and then 128 of 21, from the four bytes that the table announces.
  for (const int id : {0, 1, 2})
    wide.channels.push_back(
      {id, TFileBuilder().WordBE(1).WordBE(4).Bytes({0x81, 10 * id, 0x81, 10 * id + 1}).Data()});
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, WithLayers({wide})), QByteArray());
  const QImage& image = psd.Layers()[0].Image();
  ASSERT_EQ(image.size(), QSize(256, 1));
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 10, 20));
  // Pixels 127 and 128 are the last of the first fill and the first of the second, where a count
  // that is off by one would show.
  EXPECT_EQ(image.pixel(127, 0), qRgb(0, 10, 20));
  EXPECT_EQ(image.pixel(128, 0), qRgb(1, 11, 21));
  EXPECT_EQ(image.pixel(255, 0), qRgb(1, 11, 21));
}

TEST(PSDGraphic, NestingWithinTheLimitLoads)
{
  TPSDGraphic psd;
  // The counterpart to NestingTooDeep, so that the limit does not shut out moderate nesting.
  EXPECT_EQ(Load(psd, NestedLists(20)), QByteArray());
}

TEST(PSDGraphic, LowerCaseSignaturePassesTheContentTestOnly)
{
  const QByteArray file = LowerCaseSignature();
  // The content test ignores the case of the signature and the header check does not, so a file
  // can be recognised and still fail to load.
  EXPECT_TRUE(TPSDGraphic::CanLoad(Memory(file), file.size()));
  TPSDGraphic psd;
  EXPECT_FALSE(psd.ReadImageProperties(Memory(file), file.size(), 0));
}

TEST(PSDGraphic, ReloadStartsWithoutTheOldLayers)
{
  TPsd d;
  d.layers = LayerSection(TwoLayers());
  d.image = RGBPlanes(1, 2, 3);
  TPSDGraphic psd;
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  ASSERT_EQ(psd.Layers().Count(), 2);
  // The second file has no layer section at all. The list must be emptied by the load itself, as
  // no new layers replace the old ones.
  d.layers.clear();
  ASSERT_EQ(Load(psd, Build(d)), QByteArray());
  EXPECT_EQ(psd.Layers().Count(), 0);
}

// ---- every prefix, and the fuzz seeds

std::vector<readerfix::TSeed> Fixtures()
{
  // The layered fixture brings masks, names, blend ranges and a type tool block. Its global mask
  // has 13 bytes, the fields without the filler at the end.
  TPsd layered;
  layered.layers = LayerSection(TwoLayers(), TFileBuilder().WordBE(0).PadTo(13));
  layered.image = RGBPlanes(1, 2, 3);
  TPsd packed;
  packed.compression = 1;
  packed.mode = 4;
  packed.channels = 4;
  // Rows of two bytes, as the planes are 2 x 2 with 8 bits. A pair of equal bytes stays literal,
  // so each row takes three packed bytes.
  packed.image = PackedPlanes({Raw({0, 0, 9, 9}), Raw({1, 2, 3, 4}), Raw({255, 255, 255, 255}),
                               Raw({7, 7, 7, 7})},
                              2);
  TPsd indexed;
  indexed.mode = 2;
  indexed.channels = 1;
  // Four bytes for each colour component instead of 256, and the indices 0 to 3 stay within them.
  indexed.colorData = QByteArray(12, '\x40');
  indexed.image = Raw({0, 1, 2, 3});
  TPsd grid;
  // The resource is 21 bytes long, four numbers of four bytes and one guide of five, so the last
  // zero is the filler byte behind data of odd length. The guide lies at 64 / 32 = 2.
  grid.resources = TFileBuilder().Text("8BIM").WordBE(1032).Byte(0).Byte(0).LongBE(21)
                     .LongBE(1).LongBE(32).LongBE(32).LongBE(1).LongBE(64).Byte(1).Byte(0);
  grid.image = RGBPlanes(5, 5, 5);
  // The names are used in the messages of the tests below and go along with the files to the seed
  // check.
  return {{"layered", Build(layered)},
          {"cmyk_packed", Build(packed)},
          {"indexed", Build(indexed)},
          {"grid", Build(grid)}};
}

TEST(PSDGraphic, FixturesLoad)
{
  // The whole fixtures have to load without an error, otherwise the test of their prefixes would
  // begin with broken files.
  for (const auto& [name, file] : Fixtures()) {
    TPSDGraphic psd;
    EXPECT_EQ(Load(psd, file), QByteArray()) << name.toStdString();
    EXPECT_EQ(psd.Image().size(), QSize(2, 2)) << name.toStdString();
  }
}

TEST(PSDGraphic, NoPrefixOfAFixtureTripsTheReader)
{
  // One graphic is handed over for all the fixtures, with no fresh one made here for each file.
  TPSDGraphic psd;
  readerfix::ExpectNoFixturePrefixTrips(psd, Fixtures());
}

TEST(PSDGraphic, FuzzSeedsAreTheFixtures)
{
  // The seeds are tied to the builders: a change to a fixture or to a function that writes it also
  // changes the bytes compared here.
  readerfix::ExpectFixturesSeeded("psd_fuzz", Fixtures());
}

}  // namespace
