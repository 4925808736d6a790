/*
 * Checks the GIF reader on files that BuildGif lays out from a TGifShape, so a test changes a few
 * fields of a working picture and loads the result. Successful loads are compared by palette index
 * as well as by colour, since several tables here give different indexes the same colour. Further
 * tests cover transparency, interlacing, progress events, sub-block splitting, clipping to the
 * screen and the files that must be refused with one fixed message. The pixel data is packed by a
 * separate LZW encoder, and the same small fixtures serve the prefix and fuzz seed tests at the
 * end.
 */
#include "imaging/readers/gif_graphic.h"

#include "tests/imaging/gif_lzw_encoder.h"
#include "tests/imaging/reader_fixture_checks.h"
#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using readertest::TFileBuilder;

const QString kInvalidGif = QStringLiteral("Cannot load image. Invalid or unexpected GIF image format.");

// A GIF file with one image, laid out field by field.
struct TGifShape {
  const char* version = "89a";
  int screenWidth = 4;
  int screenHeight = 3;
  std::vector<QRgb> globalTable;
  QByteArray extensions;  // raw bytes between the screen and the image
  bool image = true;
  int left = 0;           // the frame's place on the screen
  int top = 0;
  int width = 4;          // as stored in the image descriptor (0 allowed)
  int height = 3;
  int pixelWidth = 4;     // the size the pixel data is made for
  int pixelHeight = 3;
  std::vector<QRgb> localTable;
  bool interlaced = false;
  std::vector<std::uint8_t> pixels;  // in stored order
  int codeSize = 2;
  // Must lie between 1 and 255: the length is written as one byte, and 0 would keep the loop in
  // BuildGif from advancing.
  int subBlockSize = 255;
  bool trailer = true;
};

// A colour table flag byte for a table of 2^(n+1) entries.
int TableBits(const std::vector<QRgb>& table)
{
  // Finds the smallest n for which 2 << n reaches the table's size: 4 colours give 1, 16 give 3,
  // 256 give 7. An empty table gives 0 just as two colours do, so callers test for emptiness
  // before they set the 0x80 flag.
  int bits = 0;
  while ((2 << bits) < int(table.size()))
    ++bits;
  return bits;
}

void AppendTable(TFileBuilder& out, const std::vector<QRgb>& table)
{
  // The flag byte can state powers of two alone, so a table of 5 colours would be written as 8
  // entries, the last three black.
  const int entries = 2 << TableBits(table);
  for (int i = 0; i < entries; ++i) {
    const QRgb c = i < int(table.size()) ? table[std::size_t(i)] : qRgb(0, 0, 0);
    out.Byte(qRed(c)).Byte(qGreen(c)).Byte(qBlue(c));
  }
}

QByteArray BuildGif(const TGifShape& shape)
{
  TFileBuilder out;
  // The signature, version, screen size, flag byte and two zero bytes take 13 bytes, so a global
  // table starts at offset 13.
  out.Text("GIF").Text(shape.version).Word(shape.screenWidth).Word(shape.screenHeight);
  out.Byte(shape.globalTable.empty() ? 0 : 0x80 | TableBits(shape.globalTable)).Byte(0).Byte(0);
  if (!shape.globalTable.empty())
    AppendTable(out, shape.globalTable);
  out.Append(shape.extensions);
  if (shape.image) {
    // 0x40 marks the frame as interlaced and 0x80 announces a local table. The flag does not
    // reorder anything here: an interlaced shape must bring its pixels already in pass order.
    int flags = shape.interlaced ? 0x40 : 0;
    if (!shape.localTable.empty())
      flags |= 0x80 | TableBits(shape.localTable);
    out.Byte(',').Word(shape.left).Word(shape.top).Word(shape.width).Word(shape.height).Byte(flags);
    if (!shape.localTable.empty())
      AppendTable(out, shape.localTable);
    out.Byte(shape.codeSize);
    const std::vector<std::uint8_t> packed =
      gifcodec::LzwEncode(shape.pixels, shape.codeSize, true);
    // Each sub-block is a length byte followed by that many bytes. 600 packed bytes at a size of
    // 255 would become blocks of 255, 255 and 90; the zero length written after the loop ends the
    // chain.
    for (std::size_t at = 0; at < packed.size(); at += std::size_t(shape.subBlockSize)) {
      const std::size_t length = std::min(packed.size() - at, std::size_t(shape.subBlockSize));
      out.Byte(int(length));
      out.Append(QByteArray(reinterpret_cast<const char*>(packed.data()) + at, qsizetype(length)));
    }
    out.Byte(0);
  }
  if (shape.trailer)
    out.Byte(';');
  return out.Data();
}

// A graphic control extension with the transparency flag and index.
QByteArray GraphicControl(bool flag, int index)
{
  TFileBuilder out;
  // The four data bytes are the flags, a two-byte delay of 0 and the index. The index is written
  // even when the flag is clear, which lets a test show that the flag decides.
  out.Byte('!').Byte(0xF9).Byte(4).Byte(flag ? 1 : 0).Word(0).Byte(index).Byte(0);
  return out.Data();
}

const std::vector<QRgb> kGlobal = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0),
                                   qRgb(0, 0, 255)};
// Three rows of four, none equal to another, so a flipped or shifted row shows up in the
// comparison.
const std::vector<std::uint8_t> kPixels = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};

// The starting point for most tests: a 4 x 3 frame filling a 4 x 3 screen, with a four-entry table
// that the default code size of 2 just covers.
TGifShape PlainShape()
{
  TGifShape shape;
  shape.globalTable = kGlobal;
  shape.pixels = kPixels;
  return shape;
}

// The palette indexes of an Indexed8 image, row by row.
std::vector<std::uint8_t> Indexes(const QImage& image)
{
  std::vector<std::uint8_t> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      out.push_back(std::uint8_t(image.pixelIndex(x, y)));
  return out;
}

void Load(TGIFGraphic& gif, const QByteArray& bytes)
{
  readerfix::LoadExact(gif, bytes, 0);
}

TEST(GIFGraphic, GlobalTableImage)
{
  TGIFGraphic gif;
  Load(gif, BuildGif(PlainShape()));
  const QImage& image = gif.Image();
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  EXPECT_EQ(gif.Bitmap().PixelFormat(), TPixelFormat::pf8bit);
  ASSERT_EQ(image.size(), QSize(4, 3));
  EXPECT_EQ(Indexes(image), kPixels);
  // These positions hold the indexes 1, 2 and 3, so the three checks catch swapped colour channels
  // in the table.
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_FALSE(gif.GetTransparent());

  const TImageProperties& p = gif.ImageProperties();
  EXPECT_EQ(p.Version, 89u);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csIndexed);
  EXPECT_EQ(p.BitsPerSample, 2);
  EXPECT_EQ(p.BitsPerPixel, 2);
  EXPECT_EQ(p.Compression, TCompressionType::ctLZW);
  EXPECT_FALSE(p.LocalColorTable);
  EXPECT_FALSE(p.Interlaced);
  EXPECT_EQ(p.ImageCount, 0u);
}

TEST(GIFGraphic, LocalTableReplacesTheGlobalOne)
{
  TGifShape shape = PlainShape();
  shape.version = "87a";
  // Entry i is (16 i, 100, 255 - 16 i), so index 15 at the top left must show as (240, 100, 15).
  // The global table stays in the file, and the reader has to get past it to reach the frame.
  for (int i = 0; i < 16; ++i)
    shape.localTable.push_back(qRgb(i * 16, 100, 255 - i * 16));
  // Indexes up to 15 need four bits, so the code size rises along with the table.
  shape.codeSize = 4;
  shape.pixels = {15, 14, 13, 12, 0, 1, 2, 3, 8, 8, 8, 8};
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  const QImage& image = gif.Image();
  EXPECT_EQ(Indexes(image), shape.pixels);
  EXPECT_EQ(image.colorCount(), 16);
  EXPECT_EQ(image.pixel(0, 0), qRgb(240, 100, 15));
  EXPECT_EQ(image.pixel(0, 2), qRgb(128, 100, 127));
  const TImageProperties& p = gif.ImageProperties();
  EXPECT_EQ(p.Version, 87u);
  EXPECT_TRUE(p.LocalColorTable);
  EXPECT_EQ(p.BitsPerSample, 4);
}

TEST(GIFGraphic, ZeroSizeInTheDescriptorTakesTheScreenSize)
{
  TGifShape shape = PlainShape();
  shape.width = 0;
  shape.height = 0;
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  EXPECT_EQ(gif.Image().size(), QSize(4, 3));
  EXPECT_EQ(Indexes(gif.Image()), kPixels);
}

struct TTransparencyCase {
  const char* name;
  QByteArray extensions;
  int transparentIndex;  // -1: the image is opaque
};
PICROVA_PRINT_ROW_BY_NAME(TTransparencyCase)

class GIFTransparency : public ::testing::TestWithParam<TTransparencyCase> {};

TEST_P(GIFTransparency, MarksOnlyTheNamedEntry)
{
  const TTransparencyCase& row = GetParam();
  TGifShape shape = PlainShape();
  // Entry 3 repeats the colour of entry 0: only the named index is marked.
  shape.globalTable = {qRgb(10, 20, 30), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(10, 20, 30)};
  shape.extensions = row.extensions;
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  const QImage& image = gif.Image();
  ASSERT_EQ(image.colorCount(), 4);
  // In the opaque rows the value is compared with itself, so this line restricts the index just
  // where a transparent entry is expected.
  EXPECT_EQ(gif.TransparentColorIndex(), row.transparentIndex >= 0 ? row.transparentIndex
                                                                   : gif.TransparentColorIndex());
  // Transparency lives in the alpha of the palette entry: the marked one gets 0 and the others
  // keep 255, while the pixel indexes checked at the end stay as stored.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(qAlpha(image.color(i)), i == row.transparentIndex ? 0 : 255) << "entry " << i;
  EXPECT_EQ(gif.GetTransparent(), row.transparentIndex >= 0);
  if (row.transparentIndex >= 0) {
    EXPECT_EQ(gif.Bitmap().TransparentMode, TTransparentMode::tmFixed);
    EXPECT_EQ(gif.Bitmap().TransparentColor,
              color::FromQRgb(shape.globalTable[std::size_t(row.transparentIndex)]));
  }
  EXPECT_EQ(Indexes(image), kPixels);
}

// IndexBeyondTable names entry 5 of a four-entry table, which leaves the image opaque. The byte
// arrays pass their length because they contain zeros. In AfterComment the literal is split before
// "abc", since a, b and c are hex digits and would otherwise be read as part of the \x03 escape.
INSTANTIATE_TEST_SUITE_P(
  Rows, GIFTransparency,
  ::testing::Values(
    TTransparencyCase{"IndexZero", GraphicControl(true, 0), 0},
    TTransparencyCase{"IndexTwo", GraphicControl(true, 2), 2},
    TTransparencyCase{"FlagClear", GraphicControl(false, 2), -1},
    TTransparencyCase{"IndexBeyondTable", GraphicControl(true, 5), -1},
    TTransparencyCase{"NoControlBlock", QByteArray(), -1},
    // A block of another length does not carry the index.
    TTransparencyCase{"WrongLength", QByteArray("!\xF9\x05\x01\x00\x00\x02\x00\x00", 9), -1},
    TTransparencyCase{"AfterComment",
                      QByteArray("!\xFE\x03" "abc" "\x00", 7) + GraphicControl(true, 1), 1}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(GIFGraphic, InterlacedRowsGoToTheirPasses)
{
  // Ten rows whose pixels hold their row number, stored in pass order.
  TGifShape shape;
  // The 16 entries share one colour, so a misplaced row can be seen in the indexes but not in the
  // colours.
  shape.globalTable.resize(16, qRgb(1, 2, 3));
  shape.screenWidth = shape.width = shape.pixelWidth = 3;
  shape.screenHeight = shape.height = shape.pixelHeight = 10;
  shape.interlaced = true;
  shape.codeSize = 4;
  // Ten rows arrive in four passes: 0 and 8, then 4, then 2 and 6, then the odd rows.
  for (const int row : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9})
    shape.pixels.insert(shape.pixels.end(), 3, std::uint8_t(row));
  TGIFGraphic gif;
  std::vector<readerfix::TProgressRecord> events;
  readerfix::RecordProgress(gif, events);
  Load(gif, BuildGif(shape));
  const QImage& image = gif.Image();
  ASSERT_EQ(image.size(), QSize(3, 10));
  // Each row was filled with its own number, so after the passes are undone row y must read y.
  for (int y = 0; y < 10; ++y)
    EXPECT_EQ(image.pixelIndex(2, y), y) << "row " << y;
  EXPECT_TRUE(gif.ImageProperties().Interlaced);

  // Only the fourth pass (the odd rows) reports rows.
  std::vector<int> transferRows;
  for (const auto& e : events)
    if (e.stage == TProgressStage::psRunning && e.message == kStageTransfering)
      transferRows.push_back(e.percent);
  // The percentage is the row number over the ten rows: row 1 reports 10 and row 9 reports 90.
  EXPECT_EQ(transferRows, (std::vector<int>{10, 30, 50, 70, 90}));
}

TEST(GIFGraphic, StagesOfAPlainImage)
{
  TGIFGraphic gif;
  std::vector<readerfix::TProgressRecord> events;
  readerfix::RecordProgress(gif, events);
  Load(gif, BuildGif(PlainShape()));
  std::vector<QString> starts;
  int rows = 0;
  for (const auto& e : events) {
    if (e.stage == TProgressStage::psStarting)
      starts.push_back(e.message);
    if (e.stage == TProgressStage::psRunning && e.message == kStageTransfering)
      ++rows;
  }
  EXPECT_EQ(starts, (std::vector<QString>{kStagePreparing, kStageLoadingData, kStageTransfering}));
  // A picture that is not interlaced reports each of its three rows, unlike the interlaced one
  // above.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(events.back().stage, TProgressStage::psEnding);
}

struct TSplitCase {
  const char* name;
  int subBlockSize;
};
PICROVA_PRINT_ROW_BY_NAME(TSplitCase)

class GIFSubBlocks : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(GIFSubBlocks, JoinToTheSameImage)
{
  // A picture big enough for a few sub-blocks of any size.
  TGifShape shape;
  // A distinct colour for each of the 256 indexes goes with the code size of 8, which the pixel
  // formula below needs because it yields values up to 255.
  shape.globalTable.resize(256, qRgb(0, 0, 0));
  for (int i = 0; i < 256; ++i)
    shape.globalTable[std::size_t(i)] = qRgb(i, 255 - i, i / 2);
  shape.screenWidth = shape.width = 40;
  shape.screenHeight = shape.height = 30;
  shape.codeSize = 8;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      shape.pixels.push_back(std::uint8_t((x * 7 + y * 13 + x * y) & 0xFF));
  shape.subBlockSize = GetParam().subBlockSize;
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  EXPECT_EQ(Indexes(gif.Image()), shape.pixels);
}

// With a code size of 8 the LZW codes are at least 9 bits long, so in blocks of one byte no code
// fits in a single block and the reader must carry bits from one to the next.
INSTANTIATE_TEST_SUITE_P(Rows, GIFSubBlocks,
                         ::testing::Values(TSplitCase{"OneByte", 1}, TSplitCase{"Seven", 7},
                                           TSplitCase{"Full", 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GIFGraphic, ExtensionsOfEveryKindArePassedOver)
{
  // The commas and semicolons inside the blocks are the bytes that start an image and end the
  // file. A reader that searched for them instead of following the block lengths would stop in the
  // middle of an extension.
  TGifShape shape = PlainShape();
  TFileBuilder ext;
  // Plain text: a 12-byte block, then text sub-blocks holding "," and ";".
  ext.Byte('!').Byte(0x01).Byte(12).Text(",,,,,,,,,,,,").Byte(3).Text(",;,").Byte(0);
  // Application block with its data sub-block.
  ext.Byte('!').Byte(0xFF).Byte(11).Text("NETSCAPE2.0").Byte(3).Byte(1).Word(0).Byte(0);
  // A label nobody defines, whose data holds an image separator.
  ext.Byte('!').Byte(0x42).Byte(2).Text(",,").Byte(0);
  shape.extensions = ext.Data();
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  EXPECT_EQ(gif.Image().size(), QSize(4, 3));
  EXPECT_EQ(Indexes(gif.Image()), kPixels);
}

TEST(GIFGraphic, WithoutAnyColourTableTheIndexesGetTheDefaultColours)
{
  TGifShape shape = PlainShape();
  shape.globalTable.clear();
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  const QImage& image = gif.Image();
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  EXPECT_EQ(Indexes(image), kPixels);
  EXPECT_TRUE(PaletteCoversIndexes(image));
  // Without a table, index 0 shows black and 1 white, while 2 and 3 show the grey of their own
  // number.
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2, 0), qRgb(2, 2, 2));
  EXPECT_EQ(image.pixel(3, 0), qRgb(3, 3, 3));
  // The format's default colours serve for the transparency too.
  shape.extensions = GraphicControl(true, 1);
  // The same reader loads again, now with entry 1 named as transparent, so the default colours
  // must be in place when the transparency is applied.
  Load(gif, BuildGif(shape));
  EXPECT_TRUE(gif.GetTransparent());
  EXPECT_EQ(qAlpha(gif.Image().color(1)), 0);
}

TEST(GIFGraphic, IndexesPastTheTableShowBlack)
{
  // A four-entry table, data of 3-bit codes that use indexes up to 7.
  TGifShape shape = PlainShape();
  // Three bits are needed for the index 7, although the table has entries 0 to 3 alone.
  shape.codeSize = 3;
  shape.pixels = {0, 7, 2, 3, 5, 2, 1, 0, 1, 1, 2, 2};
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  const QImage& image = gif.Image();
  // The stored indexes are kept and the palette is made long enough for them: 7 at (1, 0) and 5 at
  // (0, 1) show black, while 2 still shows the table's green.
  EXPECT_EQ(Indexes(image), shape.pixels);
  EXPECT_TRUE(PaletteCoversIndexes(image));
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(2, 0), qRgb(0, 255, 0));
}

struct TClipCase {
  const char* name;
  int screenWidth, screenHeight;
  int left, top;
  bool interlaced;
  QSize shown;  // the frame is 4 x 3, its pixels row * 4 + column
};
PICROVA_PRINT_ROW_BY_NAME(TClipCase)

class GIFClipping : public ::testing::TestWithParam<TClipCase> {};

TEST_P(GIFClipping, ShowsThePartOfTheFrameOnTheScreen)
{
  const TClipCase& row = GetParam();
  TGifShape shape;
  // One colour serves all 16 entries, so the checks below go by index. The largest index in a 4 x
  // 3 frame is 2 * 4 + 3 = 11, which fits the code size of 4.
  shape.globalTable.resize(16, qRgb(0, 0, 0));
  shape.codeSize = 4;
  shape.screenWidth = row.screenWidth;
  shape.screenHeight = row.screenHeight;
  shape.left = row.left;
  shape.top = row.top;
  shape.interlaced = row.interlaced;
  // Interlaced rows are stored in pass order: 0, 2, 1 for three rows.
  for (const int y : row.interlaced ? std::vector<int>{0, 2, 1} : std::vector<int>{0, 1, 2})
    for (int x = 0; x < 4; ++x)
      shape.pixels.push_back(std::uint8_t(y * 4 + x));
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  const QImage& image = gif.Image();
  ASSERT_EQ(image.size(), row.shown);
  EXPECT_EQ(gif.ImageProperties().Width, row.shown.width());
  EXPECT_EQ(gif.ImageProperties().Height, row.shown.height());
  // The image starts at the frame's corner and not at the screen's, so the expected index is the
  // same formula for any placement. A reader that forgot to skip the cut columns would be wrong
  // from the second row on.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      EXPECT_EQ(image.pixelIndex(x, y), y * 4 + x) << x << ", " << y;
}

// PlacedOverTheEdge leaves 10 - 7 = 3 columns and 10 - 8 = 2 rows. In InterlacedCut the hidden row
// 2 is stored before the visible row 1, so the passes must follow the frame's height of 3 and not
// the 2 rows shown. A screen of 0 x 0 cuts nothing, and the frame's position is ignored.
INSTANTIATE_TEST_SUITE_P(
  Rows, GIFClipping,
  ::testing::Values(TClipCase{"FitsTheScreen", 4, 3, 0, 0, false, {4, 3}},
                    TClipCase{"LargerThanTheScreen", 2, 2, 0, 0, false, {2, 2}},
                    TClipCase{"PlacedOverTheEdge", 10, 10, 7, 8, false, {3, 2}},
                    TClipCase{"InterlacedCut", 3, 2, 0, 0, true, {3, 2}},
                    TClipCase{"ScreenWithoutASize", 0, 0, 5, 5, false, {4, 3}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(GIFGraphic, AHugeFrameOnATinyScreenLoadsAsTheScreenShows)
{
  // A few bytes of data behind a frame of 141 megapixels: only the 2 x 2
  // part the screen shows is made.
  TGifShape shape = PlainShape();
  shape.screenWidth = 2;
  shape.screenHeight = 2;
  shape.width = 8466;
  shape.height = 16689;
  // Six pixels reach only the start of the first frame row, so the visible row 0 is 1, 2. Row 1
  // would begin at pixel 8466, which never arrives, and stays at index 0.
  shape.pixels = {1, 2, 3, 0, 1, 2};
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  EXPECT_EQ(gif.Image().size(), QSize(2, 2));
  EXPECT_EQ(Indexes(gif.Image()), (std::vector<std::uint8_t>{1, 2, 0, 0}));
}

TEST(GIFGraphic, TrailerFirstGivesAnEmpty8BitImage)
{
  TGifShape shape = PlainShape();
  // The file goes from the global table straight to the trailer. The screen still says 4 x 3, yet
  // the reported width is 0 because no frame was found.
  shape.image = false;
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  EXPECT_TRUE(gif.Empty());
  EXPECT_EQ(gif.Bitmap().PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(gif.ImageProperties().Width, 0);
}

TEST(GIFGraphic, ShortPixelDataLeavesTheRestAtIndexZero)
{
  TGifShape shape = PlainShape();
  // Half of the twelve pixels are stored, ending inside the second row. A shortfall of this size
  // is filled up, whereas FrameBeyondItsData below is refused.
  shape.pixels.resize(6);
  TGIFGraphic gif;
  Load(gif, BuildGif(shape));
  std::vector<std::uint8_t> expected(kPixels.begin(), kPixels.begin() + 6);
  expected.resize(12, 0);
  EXPECT_EQ(Indexes(gif.Image()), expected);
}

struct TRefusalCase {
  const char* name;
  QByteArray bytes;
};
PICROVA_PRINT_ROW_BY_NAME(TRefusalCase)

class GIFRefusal : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(GIFRefusal, RaisesTheFormatError)
{
  TGIFGraphic gif;
  try {
    // Only EInvalidGraphic is caught, so an error of another type fails the test as well as a load
    // that succeeds.
    Load(gif, GetParam().bytes);
    FAIL() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), kInvalidGif);
  }
}

QByteArray WithoutTail(int bytes)
{
  // The file ends with the last data bytes, the zero that closes the sub-blocks and the trailer.
  // Dropping 2 bytes removes the closing zero and the trailer; dropping 4 also cuts into a block
  // whose length byte still promises the full amount.
  const QByteArray file = BuildGif(PlainShape());
  return file.left(file.size() - bytes);
}

QByteArray HugeDescriptor()
{
  TGifShape shape = PlainShape();
  shape.screenWidth = shape.width = 65535;
  shape.screenHeight = shape.height = 65535;
  return BuildGif(shape);
}

// A frame the screen shows whole, of far more pixels than its few bytes of
// data could ever give.
QByteArray FrameBeyondItsData()
{
  TGifShape shape = PlainShape();
  shape.screenWidth = shape.width = 17993;
  shape.screenHeight = shape.height = 14648;
  return BuildGif(shape);
}

QByteArray FrameOffTheScreen()
{
  TGifShape shape = PlainShape();
  // The screen is 4 wide, so its columns are 0 to 3 and a frame starting at column 4 has nothing
  // to show.
  shape.left = 4;
  return BuildGif(shape);
}

// EndsInTheGlobalTable keeps 16 bytes, the 13 of the screen part and one entry of the table.
// EndsInAnExtension announces a comment block of 9 bytes and supplies 2.
INSTANTIATE_TEST_SUITE_P(
  Rows, GIFRefusal,
  ::testing::Values(TRefusalCase{"NotAGif", QByteArray("PNG89a").append(30, '\0')},
                    TRefusalCase{"EndsInTheSubBlocks", WithoutTail(4)},
                    TRefusalCase{"NoBlockTerminator", WithoutTail(2)},
                    TRefusalCase{"EndsInTheGlobalTable", BuildGif(PlainShape()).left(16)},
                    TRefusalCase{"EndsInAnExtension",
                                 QByteArray("GIF89a\x04\x00\x03\x00\x00\x00\x00!\xFE\x09zz", 18)},
                    TRefusalCase{"OverTheSizeCap", HugeDescriptor()},
                    TRefusalCase{"FrameBeyondItsData", FrameBeyondItsData()},
                    TRefusalCase{"FrameOffTheScreen", FrameOffTheScreen()}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(GIFGraphic, ReaderIsReusableAfterAFailure)
{
  TGIFGraphic gif;
  // The first load fails in the middle of the pixel data, so leftover decoder state would spoil
  // the good load that follows on the same object.
  EXPECT_THROW(Load(gif, WithoutTail(4)), EInvalidGraphic);
  Load(gif, BuildGif(PlainShape()));
  EXPECT_EQ(Indexes(gif.Image()), kPixels);
}

// Both tests below take their files from here, so a changed or added entry also changes what is
// expected of the seeds under "gif_fuzz".
std::vector<readerfix::TSeed> Fixtures()
{
  TGifShape transparent = PlainShape();
  transparent.extensions = GraphicControl(true, 0);
  TGifShape interlaced = PlainShape();
  interlaced.interlaced = true;
  TGifShape local = PlainShape();
  local.localTable = {qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3), qRgb(4, 4, 4)};
  // Two-byte blocks add sub-block boundaries that the other three fixtures, whose data fits one
  // block, do not have.
  local.subBlockSize = 2;
  return {{"global", BuildGif(PlainShape())},
          {"transparent", BuildGif(transparent)},
          {"interlaced", BuildGif(interlaced)},
          {"local_split", BuildGif(local)}};
}

TEST(GIFGraphic, NoPrefixOfAFixtureTripsTheReader)
{
  TGIFGraphic gif;
  readerfix::ExpectNoFixturePrefixTrips(gif, Fixtures());
}

TEST(GIFGraphic, FuzzSeedsAreTheFixtures)
{
  readerfix::ExpectFixturesSeeded("gif_fuzz", Fixtures());
}

}  // namespace
