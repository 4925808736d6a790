/*
 * Checks the Targa reader on files that Targa() puts together in memory from a spec, a colour map
 * and pixel bytes. The golden rows fix the image format and the pixels for the various image types
 * and depths, and the placement rows store one picture in the four row and column orders and
 * expect the same result each time. Other tests cover the properties read from the header, the
 * progress events and what happens to bad input. Data that is too short leaves the image empty
 * without an error, while a bad size or depth raises one.
 */
#include "imaging/readers/targa_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace readertest;

namespace {

// The defaults describe an uncompressed 24-bit image of 2 x 2, stored bottom row first, which
// kRows24 fills exactly. A test names only the fields in which it differs.
struct TTargaSpec {
  // 1 is colour-mapped, 2 true colour and 3 grey; 9, 10 and 11 are the same three with run-length
  // packets.
  int imageType = 2;
  int colorMapType = 0;
  // Written to the header as given and not taken from the map bytes, so a row can promise more
  // entries than it supplies.
  int mapLength = 0;
  int mapEntrySize = 0;
  int width = 2;
  int height = 2;
  int depth = 24;
  // The low four bits count the attribute bits of a pixel, bit 4 (0x10) stores columns from right
  // to left and bit 5 (0x20) stores the top row first.
  int descriptor = 0;
  QByteArray id;
};

// The header is 18 bytes: 3 for the identification length and the two types, 5 for the colour map
// and 10 for the image. The identification, the map and the pixels must follow in this order,
// because their lengths alone tell a reader where the next part starts.
QByteArray Targa(const TTargaSpec& s, const QByteArray& map, const QByteArray& pixels)
{
  TFileBuilder f;
  f.Byte(int(s.id.size())).Byte(s.colorMapType).Byte(s.imageType);
  f.Word(0).Word(s.mapLength).Byte(s.mapEntrySize);
  f.Word(0).Word(0).Word(s.width).Word(s.height).Byte(s.depth).Byte(s.descriptor);
  return f.Append(s.id).Append(map).Append(pixels);
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);

// File rows of a 2 x 2 24-bit image: blue, green, red bytes per pixel.
const QByteArray kRows24 = Raw({0, 0, 255, 0, 255, 0, /* row 2 */ 255, 0, 0, 255, 255, 255});

// The map and the pixels are raw file bytes, so their order is the file's own: blue, green, red,
// and the row order that the descriptor gives.
struct TTargaRow {
  const char* name;
  TTargaSpec spec;
  QByteArray map;
  QByteArray pixels;
  QImage::Format format;
  std::vector<QRgb> expected;  // top row first
};
PICROVA_PRINT_ROW_BY_NAME(TTargaRow)

class TargaGolden : public testing::TestWithParam<TTargaRow> {};

// An empty string from LoadError means that the load raised nothing. It is asserted before the
// image is looked at, so a failed load shows its message instead of a list of wrong pixels.
TEST_P(TargaGolden, LoadsThePixels)
{
  const TTargaRow& row = GetParam();
  const QByteArray file = Targa(row.spec, row.map, row.pixels);
  ASSERT_TRUE(TTargaGraphic::CanLoad(Memory(file), file.size()));
  TTargaGraphic targa;
  ASSERT_EQ(LoadError(targa, file), "");
  EXPECT_EQ(targa.Image().format(), row.format);
  ExpectPixels(targa.Image(), row.spec.width, row.spec.height, row.expected);
}

// A packet byte with the top bit set is a run of its low seven bits plus one: 0x81 repeats a pixel
// twice, 0x83 four times. Without that bit it counts literals the same way, so 0x01 is followed by
// two pixels. Full red in 15 bits (0x7C00) is expected as 255 from an RGB555 image but as 31 * 8 =
// 248 from a colour map entry.
INSTANTIATE_TEST_SUITE_P(
  Files,
  TargaGolden,
  testing::Values(
    // Descriptor 0: the last file row is the top row of the picture.
    TTargaRow{"true_colour_bottom_up",
              {},
              {},
              kRows24,
              QImage::Format_RGB888,
              {kBlue, kWhite, kRed, kGreen}},
    TTargaRow{"true_colour_top_down",
              {.descriptor = 0x20},
              {},
              kRows24,
              QImage::Format_RGB888,
              {kRed, kGreen, kBlue, kWhite}},
    TTargaRow{"identification_field_skipped",
              {.descriptor = 0x20, .id = "picture"},
              {},
              kRows24,
              QImage::Format_RGB888,
              {kRed, kGreen, kBlue, kWhite}},
    // Two bytes per 15-bit pixel, x rrrrr ggggg bbbbb, little-endian.
    TTargaRow{"fifteen_bits",
              {.width = 3, .height = 1, .depth = 15, .descriptor = 0x20},
              {},
              Raw({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}),
              QImage::Format_RGB555,
              {kRed, kGreen, kBlue}},
    // The fourth byte is not shown.
    TTargaRow{"thirty_two_bits",
              {.width = 2, .height = 1, .depth = 32, .descriptor = 0x20},
              {},
              Raw({10, 20, 30, 0, 40, 50, 60, 128}),
              QImage::Format_RGB32,
              {qRgb(30, 20, 10), qRgb(60, 50, 40)}},
    // Eight attribute bits in the descriptor: the fourth byte is alpha.
    TTargaRow{"thirty_two_bits_with_alpha",
              {.width = 3, .height = 1, .depth = 32, .descriptor = 0x28},
              {},
              Raw({10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}),
              QImage::Format_ARGB32,
              {qRgba(30, 20, 10, 0), qRgba(60, 50, 40, 128), qRgba(90, 80, 70, 255)}},
    TTargaRow{"thirty_two_bits_alpha_bottom_up_run_length",
              {.imageType = 10, .height = 2, .depth = 32, .descriptor = 0x08},
              {},
              Raw({0x81, 1, 2, 3, 64, 0x81, 4, 5, 6, 200}),
              QImage::Format_ARGB32,
              {qRgba(6, 5, 4, 200), qRgba(6, 5, 4, 200), qRgba(3, 2, 1, 64), qRgba(3, 2, 1, 64)}},
    // Any other count of attribute bits: opaque.
    TTargaRow{"thirty_two_bits_four_attribute_bits",
              {.width = 1, .height = 1, .depth = 32, .descriptor = 0x24},
              {},
              Raw({10, 20, 30, 0}),
              QImage::Format_RGB32,
              {qRgb(30, 20, 10)}},
    // Grey then alpha, a byte each, in every 16-bit grey pixel.
    TTargaRow{"grey_with_alpha",
              {.imageType = 3, .width = 3, .height = 1, .depth = 16, .descriptor = 0x28},
              {},
              Raw({0x00, 0xFF, 0x80, 0x40, 0xFF, 0x00}),
              QImage::Format_ARGB32,
              {qRgba(0, 0, 0, 255), qRgba(0x80, 0x80, 0x80, 0x40), qRgba(255, 255, 255, 0)}},
    TTargaRow{"grey_with_alpha_run_length_bottom_up",
              {.imageType = 11, .width = 2, .height = 2, .depth = 16, .descriptor = 0x08},
              {},
              Raw({0x81, 0x10, 0x20, 0x01, 0x30, 0x40, 0x50, 0x60}),
              QImage::Format_ARGB32,
              {qRgba(0x30, 0x30, 0x30, 0x40), qRgba(0x50, 0x50, 0x50, 0x60),
               qRgba(0x10, 0x10, 0x10, 0x20), qRgba(0x10, 0x10, 0x10, 0x20)}},
    TTargaRow{"colour_map_24",
              {.imageType = 1,
               .colorMapType = 1,
               .mapLength = 2,
               .mapEntrySize = 24,
               .width = 3,
               .height = 1,
               .depth = 8},
              Raw({0, 0, 255, 255, 0, 0}),
              Raw({1, 0, 1}),
              QImage::Format_Indexed8,
              {kBlue, kRed, kBlue}},
    TTargaRow{"colour_map_32",
              {.imageType = 1,
               .colorMapType = 1,
               .mapLength = 2,
               .mapEntrySize = 32,
               .width = 2,
               .height = 1,
               .depth = 8},
              Raw({0, 255, 0, 9, 10, 20, 30, 9}),
              Raw({1, 0}),
              QImage::Format_Indexed8,
              {qRgb(30, 20, 10), kGreen}},
    TTargaRow{"colour_map_16",
              {.imageType = 1,
               .colorMapType = 1,
               .mapLength = 2,
               .mapEntrySize = 16,
               .width = 2,
               .height = 1,
               .depth = 8},
              Raw({0x00, 0x7C, 0x1F, 0x00}),
              Raw({0, 1}),
              QImage::Format_Indexed8,
              {qRgb(248, 0, 0), qRgb(0, 0, 248)}},
    // 15-bit entries are two bytes each: the pixels start after 2 x 2 bytes.
    TTargaRow{"colour_map_15",
              {.imageType = 1,
               .colorMapType = 1,
               .mapLength = 2,
               .mapEntrySize = 15,
               .width = 2,
               .height = 1,
               .depth = 8},
              Raw({0xE0, 0x03, 0x1F, 0x00}),
              Raw({0, 1}),
              QImage::Format_Indexed8,
              {qRgb(0, 248, 0), qRgb(0, 0, 248)}},
    // A grey image that carries a colour map shows its pixels, not the map.
    TTargaRow{"grey_with_colour_map",
              {.imageType = 3,
               .colorMapType = 1,
               .mapLength = 2,
               .mapEntrySize = 24,
               .width = 2,
               .height = 1,
               .depth = 8},
              Raw({1, 2, 3, 4, 5, 6}),
              Raw({0x40, 0xC0}),
              QImage::Format_Indexed8,
              {Grey(0x40), Grey(0xC0)}},
    TTargaRow{"indexed_without_colour_map_is_grey",
              {.imageType = 1, .width = 2, .height = 1, .depth = 8},
              {},
              Raw({0x10, 0xF0}),
              QImage::Format_Indexed8,
              {Grey(0x10), Grey(0xF0)}},
    // A run of 3 red pixels, then a literal of one blue pixel.
    TTargaRow{"run_length_true_colour",
              {.imageType = 10, .descriptor = 0x20},
              {},
              Raw({0x82, 0, 0, 255, 0x00, 255, 0, 0}),
              QImage::Format_RGB888,
              {kRed, kRed, kRed, kBlue}},
    // Runs cross rows: one packet fills both rows.
    TTargaRow{"run_length_grey_across_rows",
              {.imageType = 11, .width = 3, .height = 2, .depth = 8, .descriptor = 0x20},
              {},
              Raw({0x01, 0x11, 0x22, 0x83, 0x99}),
              QImage::Format_Indexed8,
              {Grey(0x11), Grey(0x22), Grey(0x99), Grey(0x99), Grey(0x99), Grey(0x99)}},
    TTargaRow{"run_length_indexed",
              {.imageType = 9,
               .colorMapType = 1,
               .mapLength = 2,
               .mapEntrySize = 24,
               .width = 2,
               .height = 1,
               .depth = 8},
              Raw({0, 255, 0, 255, 255, 255}),
              Raw({0x81, 0x01}),
              QImage::Format_Indexed8,
              {kWhite, kWhite}}),
  [](const auto& info) { return std::string(info.param.name); });

// The file is a bare header, so the properties have to come without any pixel data. A colour depth
// of 16 is reported as three samples of 5 bits, which makes 15 bits per pixel.
TEST(TargaGraphic, PropertiesDescribeTheHeader)
{
  const QByteArray file = Targa({.imageType = 10, .width = 7, .height = 5, .depth = 16}, {}, {});
  TTargaGraphic targa;
  ASSERT_TRUE(targa.ReadImageProperties(Memory(file), file.size(), 0));
  const TImageProperties& p = targa.ImageProperties();
  EXPECT_EQ(p.Width, 7);
  EXPECT_EQ(p.Height, 5);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csRGB);
  EXPECT_EQ(p.BitsPerSample, 5);
  EXPECT_EQ(p.SamplesPerPixel, 3);
  EXPECT_EQ(p.BitsPerPixel, 15);
  EXPECT_EQ(p.Compression, TCompressionType::ctRLE);
}

// Data too short for what the header promises leaves the image empty.
struct TShortRow {
  // Becomes the last part of the test's name, so it has to be unique within the suite and use only
  // letters, digits and underscores.
  const char* name;
  QByteArray file;
};
PICROVA_PRINT_ROW_BY_NAME(TShortRow)

class TargaShortData : public testing::TestWithParam<TShortRow> {};

TEST_P(TargaShortData, LeavesTheImageEmptyWithoutAnError)
{
  TTargaGraphic targa;
  // A good load first: the short one must not keep its pixels.
  ASSERT_EQ(LoadError(targa, Targa({}, {}, kRows24)), "");
  // Without this check an image that was empty all along would pass the test below.
  ASSERT_FALSE(targa.Empty());
  EXPECT_EQ(LoadError(targa, GetParam().file), "");
  EXPECT_TRUE(targa.Empty());
  // The early return on short data must still close the progress sections it opened, or the next
  // load would start inside an old one.
  EXPECT_FALSE(targa.HasProgressSections());
}

// The cuts fall in each part in turn: 12 of the 18 header bytes, 2 of 6 identification bytes, 7 of
// 12 colour map bytes and 11 of 12 pixel bytes. The packed row ends after a run of three pixels
// where 2 x 2 needs four.
INSTANTIATE_TEST_SUITE_P(
  Cuts,
  TargaShortData,
  testing::Values(
    TShortRow{"header", Targa({}, {}, {}).left(12)},
    TShortRow{"identification", Targa({.id = "abcdef"}, {}, {}).left(20)},
    TShortRow{
      "colour_map",
      Targa({.imageType = 1, .colorMapType = 1, .mapLength = 4, .mapEntrySize = 24, .depth = 8},
            Raw({1, 2, 3, 4, 5, 6, 7}),
            {})},
    TShortRow{"pixels", Targa({}, {}, kRows24.left(11))},
    TShortRow{"packed_pixels", Targa({.imageType = 10}, {}, Raw({0x82, 0, 0, 255}))}),
  [](const auto& info) { return std::string(info.param.name); });

// One reader is used for both headers, so the second call must also replace what the first one
// stored. Grey counts two samples of 8 bits, colour three of 5.
TEST(TargaGraphic, SixteenBitGreyIsGreyWithAlphaAndColourStaysFifteenBits)
{
  TTargaGraphic targa;
  const QByteArray grey = Targa({.imageType = 11, .depth = 16}, {}, {});
  ASSERT_TRUE(targa.ReadImageProperties(Memory(grey), grey.size(), 0));
  EXPECT_EQ(targa.ImageProperties().ColorScheme, TColorScheme::csGA);
  EXPECT_EQ(targa.ImageProperties().SamplesPerPixel, 2);
  EXPECT_EQ(targa.ImageProperties().BitsPerPixel, 16);
  const QByteArray colour = Targa({.imageType = 2, .depth = 16}, {}, {});
  ASSERT_TRUE(targa.ReadImageProperties(Memory(colour), colour.size(), 0));
  EXPECT_EQ(targa.ImageProperties().ColorScheme, TColorScheme::csRGB);
  EXPECT_EQ(targa.ImageProperties().BitsPerPixel, 15);
}

// The expected text is not the reader's own format error. It is compared in full, so rewording
// that message breaks this test.
TEST(TargaGraphic, AnUnknownPixelDepthIsRefusedByTheColourManager)
{
  TTargaGraphic targa;
  EXPECT_EQ(LoadError(targa, Targa({.depth = 12}, {}, kRows24)),
            "Sample count per pixel does not correspond to the given color scheme.");
}

// 65535 x 65535 pixels of 3 bytes would come to almost 13 GB, while the pixel data is a single
// packet of 128 pixels. The width of 0 covers the other end of the range.
TEST(TargaGraphic, SizesOutsideTheCapAreRefusedBeforeAnyAllocation)
{
  TTargaGraphic targa;
  EXPECT_EQ(LoadError(targa, Targa({.width = 0}, {}, kRows24)), InvalidText("TGA"));
  EXPECT_EQ(
    LoadError(targa,
              Targa({.imageType = 10, .width = 65535, .height = 65535}, {}, Raw({0xFF, 1, 2, 3}))),
    InvalidText("TGA"));
}

TEST(TargaGraphic, ReportsOneRunningEventPerRow)
{
  // Only what the checks below look at is kept from each call of the progress handler.
  struct TEvent {
    TProgressStage stage;
    int percent;
    QString message;
  };
  // Declared before the reader, whose handler refers to it, so that it is also destroyed after it.
  std::vector<TEvent> events;
  TTargaGraphic targa;
  targa.OnProgress =
    [&](TGraphic&, TProgressStage stage, int percent, bool, const QRect&, const QString& message) {
      events.push_back({stage, percent, message});
    };
  targa.LoadFromBytes(Targa({}, {}, kRows24));
  // The fixed count is asserted first because the lines below index the vector. Events 0 and 1
  // open and close the preparing stage, event 2 opens the transfer, 3 and 4 belong to the two rows
  // (0 of 2 and 1 of 2, so 0 and 50 percent), and 5 closes it.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].message, kStagePreparing);
  EXPECT_EQ(events[1].stage, TProgressStage::psEnding);
  EXPECT_EQ(events[2].stage, TProgressStage::psStarting);
  EXPECT_EQ(events[2].message, kStageTransfering);
  EXPECT_EQ(events[3].percent, 0);
  EXPECT_EQ(events[4].percent, 50);
  EXPECT_EQ(events[5].stage, TProgressStage::psEnding);
  EXPECT_EQ(events[5].percent, 100);
}

// One 3 x 2 picture in each layout a Targa may store; the rows and columns
// in the order the descriptor's bits 5 and 4 give.
struct TPlacedLayout {
  const char* name;
  int imageType;
  int depth;
  // Goes into the low four bits of the descriptor: 8 where the layout stores alpha, 0 where it
  // does not.
  int attributeBits;
  // The stored bytes of the pixel at (x, y), counted from the top left.
  std::function<QByteArray(int x, int y)> pixel;
  // The colour the loaded image must have at the same (x, y), worked out apart from the stored
  // bytes.
  std::function<QRgb(int x, int y)> shown;
};

// One layout with one of the four orders; the descriptor here holds only bits 4 and 5, and the
// test adds the attribute bits.
struct TPlacedRow {
  std::string name;
  TPlacedLayout layout;
  int descriptor;
};
PICROVA_PRINT_ROW_BY_NAME(TPlacedRow)

constexpr int kPlacedWidth = 3;
// Width and height differ, so a reader that swapped the two would not get by.
constexpr int kPlacedHeight = 2;

// The six places get six different colours, so a flip in either direction shows. The values stay
// within a byte: at (2, 1) they are 160, 130 and 200 - 100 - 70 = 30.
QRgb PlacedColour(int x, int y)
{
  return qRgb(40 + 60 * x, 30 + 100 * y, 200 - 50 * x - 70 * y);
}

// Runs from 20 at (0, 0) to 220 at (2, 1) without repeating a value.
int PlacedGrey(int x, int y)
{
  return 20 + 50 * x + 100 * y;
}

// Five layouts times four descriptors give 20 rows, named for example grey8_descriptor_10.
std::vector<TPlacedRow> PlacedRows()
{
  // The lambdas below capture this one by copy, because they are returned inside the rows and
  // outlive the function.
  const auto bgr = [](int x, int y) {
    const QRgb c = PlacedColour(x, y);
    return Raw({qBlue(c), qGreen(c), qRed(c)});
  };
  // The alpha varies as well: with x in the grey layout (255, 215, 175) and with y in the colour
  // one (100, 150). In rle24 the byte 0 in front of a pixel announces one literal, so the pixels
  // can be stored in any order without breaking a packet.
  const std::vector<TPlacedLayout> layouts{
    {"rgb24", 2, 24, 0, bgr, PlacedColour},
    {"grey8", 3, 8, 0, [](int x, int y) { return Raw({PlacedGrey(x, y)}); },
     [](int x, int y) { return Grey(PlacedGrey(x, y)); }},
    {"grey_alpha16", 3, 16, 8, [](int x, int y) { return Raw({PlacedGrey(x, y), 255 - 40 * x}); },
     [](int x, int y) {
       const int v = PlacedGrey(x, y);
       return qRgba(v, v, v, 255 - 40 * x);
     }},
    {"rgba32", 2, 32, 8, [bgr](int x, int y) { return bgr(x, y) + Raw({100 + 50 * y}); },
     [](int x, int y) {
       const QRgb c = PlacedColour(x, y);
       return qRgba(qRed(c), qGreen(c), qBlue(c), 100 + 50 * y);
     }},
    // Each pixel a packet of its own.
    {"rle24", 10, 24, 0, [bgr](int x, int y) { return Raw({0}) + bgr(x, y); }, PlacedColour}};
  std::vector<TPlacedRow> rows;
  for (const TPlacedLayout& layout : layouts)
    for (const int descriptor : {0x00, 0x10, 0x20, 0x30}) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x", descriptor);
      rows.push_back({std::string(layout.name) + "_descriptor_" + hex, layout, descriptor});
    }
  return rows;
}

class TargaPlacement : public testing::TestWithParam<TPlacedRow> {};

// The loops run in file order and ask the layout for the picture position stored there. With
// descriptor 0x10 the first stored pixel is (3 - 1 - 0, 2 - 1 - 0) = (2, 1), the bottom right one.
TEST_P(TargaPlacement, ShowsThePictureWhereverItsFirstRowAndColumnAre)
{
  const TPlacedRow& row = GetParam();
  const bool topDown = (row.descriptor & 0x20) != 0;
  const bool rightToLeft = (row.descriptor & 0x10) != 0;
  QByteArray pixels;
  for (int r = 0; r < kPlacedHeight; ++r)
    for (int c = 0; c < kPlacedWidth; ++c)
      pixels += row.layout.pixel(rightToLeft ? kPlacedWidth - 1 - c : c,
                                 topDown ? r : kPlacedHeight - 1 - r);
  // The order bits and the attribute bits share one byte: 0x30 with 8 attribute bits gives 0x38.
  const QByteArray file = Targa({.imageType = row.layout.imageType,
                                 .width = kPlacedWidth,
                                 .height = kPlacedHeight,
                                 .depth = row.layout.depth,
                                 .descriptor = row.descriptor | row.layout.attributeBits},
                                {}, pixels);
  TTargaGraphic targa;
  ASSERT_EQ(LoadError(targa, file), "");
  // Filled from the top left whatever the descriptor says, so the four orders of a layout share
  // one expectation.
  std::vector<QRgb> expected;
  for (int y = 0; y < kPlacedHeight; ++y)
    for (int x = 0; x < kPlacedWidth; ++x)
      expected.push_back(row.layout.shown(x, y));
  ExpectPixels(targa.Image(), kPlacedWidth, kPlacedHeight, expected);
}

INSTANTIATE_TEST_SUITE_P(Descriptors,
                         TargaPlacement,
                         testing::ValuesIn(PlacedRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
