/*
 * Checks TColorManager, which converts rows of pixels and builds palettes from the source and
 * target settings it is given. Table-driven tests set up a fresh manager for each case, run
 * ConvertRow or CreateColorPalette and compare the exact bytes or colours. The other tests cover
 * gamma, pixel formats, error texts, short buffers and a change of settings between two
 * conversions. Bad single settings are refused by the setters, while an unsupported pair of source
 * and target shows only when a row is converted.
 */
#include "imaging/readers/color_manager.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// One end of a conversion. In the tables here byte swapping and the Lab flags are source options,
// while gamma is a target option.
struct TSide {
  TColorScheme scheme;
  int bps;
  int spp;
  TConvertOptions options;
};

// Sets all four properties of both sides, so nothing of an earlier layout remains; the gamma
// values are left alone.
void Configure(TColorManager& cm, const TSide& source, const TSide& target)
{
  cm.SetSourceColorScheme(source.scheme);
  cm.SetSourceBitsPerSample(source.bps);
  cm.SetSourceSamplesPerPixel(source.spp);
  cm.SetSourceOptions(source.options);
  cm.SetTargetColorScheme(target.scheme);
  cm.SetTargetBitsPerSample(target.bps);
  cm.SetTargetSamplesPerPixel(target.spp);
  cm.SetTargetOptions(target.options);
}

// The usual targets. They must stay above kRows, which copies them: objects with dynamic
// initialisation in one source file are set up in the order of their definitions.
const TSide kBGR{TColorScheme::csBGR, 8, 3, {}};
const TSide kBGRA{TColorScheme::csBGRA, 8, 4, {}};

// One conversion with its exact result. Several planes mean one sample per plane, in the order of
// the source scheme.
struct TRowCase {
  const char* name;
  TSide source;
  TSide target;
  std::vector<Bytes> planes;  // one: interleaved
  // Counts pixels, not bytes: nine one-bit pixels fill two target bytes, the ninth in the top bit
  // of the second.
  std::int64_t count;
  Bytes expected;
  Bytes targetBefore;  // the target's bytes before the call (alpha left as it was)
};
PICROVA_PRINT_ROW_BY_NAME(TRowCase)

const TConvertOptions kSwap = TConvertOption::coNeedByteSwap;

// Index depths stretch by the ratio of their maxima: 0, 1, 2, 3 in two bits become 0, 5, 10, 15,
// packed as 05 AF. The 16-bit samples are expected as value / 257 rounded down, so 0x8000 gives
// 127, 0xFF00 gives 254 and 0x00FF gives 0. Three four-bit pixels take two whole bytes, and the
// copy keeps the spare half byte. For PhotoYCC, chroma 156 and 137 is neutral; 50 more in the
// first lifts blue from 100 to 189 and lowers green to 83.
const std::vector<TRowCase> kRows = {
  {"TwoBitIndexToFourBit",
   {TColorScheme::csIndexed, 2, 1, {}},
   {TColorScheme::csIndexed, 4, 1, {}},
   {{0b00011011}},
   4,
   {0x05, 0xAF}},
  {"OneBitGreyToEightBit",
   {TColorScheme::csG, 1, 1, {}},
   {TColorScheme::csG, 8, 1, {}},
   {{0b10100000}},
   3,
   {255, 0, 255}},
  {"EightBitGreyToOneBitPacksFromTheTop",
   {TColorScheme::csG, 8, 1, {}},
   {TColorScheme::csG, 1, 1, {}},
   {{255, 0, 255, 255, 0, 0, 0, 0, 255}},
   9,
   {0b10110000, 0b10000000}},
  {"SameDepthCopiesTheBytes",
   {TColorScheme::csIndexed, 4, 1, {}},
   {TColorScheme::csIndexed, 4, 1, {}},
   {{0x12, 0x34}},
   3,
   {0x12, 0x34}},
  {"RgbToBgr", {TColorScheme::csRGB, 8, 3, {}}, kBGR, {{1, 2, 3, 4, 5, 6}}, 2, {3, 2, 1, 6, 5, 4}},
  {"RgbPlanesToBgr",
   {TColorScheme::csRGB, 8, 3, {}},
   kBGR,
   {{1, 4}, {2, 5}, {3, 6}},
   2,
   {3, 2, 1, 6, 5, 4}},
  {"RgbaToBgraCopiesAlpha",
   {TColorScheme::csRGBA, 8, 4, {}},
   kBGRA,
   {{10, 20, 30, 40}},
   1,
   {30, 20, 10, 40}},
  {"RgbaToBgrSkipsAlpha",
   {TColorScheme::csRGBA, 8, 4, {}},
   kBGR,
   {{10, 20, 30, 40, 1, 2, 3, 4}},
   2,
   {30, 20, 10, 3, 2, 1}},
  {"RgbToBgraLeavesTheAlphaByte",
   {TColorScheme::csRGB, 8, 3, {}},
   kBGRA,
   {{10, 20, 30}},
   1,
   {30, 20, 10, 0x77},
   {0, 0, 0, 0x77}},
  {"Rgb16LittleEndianScales",
   {TColorScheme::csRGB, 16, 3, {}},
   kBGR,
   {{0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00}},
   1,
   {0, 127, 255}},
  {"Rgb16BigEndianFF00SwapsToZero",
   {TColorScheme::csRGB, 16, 3, kSwap},
   kBGR,
   {{0x00, 0xFF, 0xFF, 0x00, 0x80, 0x00}},
   1,
   {127, 254, 0}},
  {"Rgba16AlphaScaledWithoutGamma",
   {TColorScheme::csRGBA, 16, 4, kSwap},
   {TColorScheme::csBGRA, 8, 4, TConvertOption::coApplyGamma},
   {{0, 0, 0, 0, 0, 0, 0x80, 0x00}},
   1,
   {0, 0, 0, 127}},
  {"CmykZeroIsWhite", {TColorScheme::csCMYK, 8, 4, {}}, kBGR, {{0, 0, 0, 0}}, 1, {255, 255, 255}},
  {"CmykFullBlackIsBlack", {TColorScheme::csCMYK, 8, 4, {}}, kBGR, {{0, 0, 0, 255}}, 1, {0, 0, 0}},
  {"CmykCyanTakesRed", {TColorScheme::csCMYK, 8, 4, {}}, kBGR, {{255, 0, 0, 0}}, 1, {255, 255, 0}},
  {"CmykPlanes",
   {TColorScheme::csCMYK, 8, 4, {}},
   kBGR,
   {{0, 255}, {255, 0}, {0, 0}, {0, 0}},
   2,
   {255, 0, 255, 255, 255, 0}},
  {"Cmyk16",
   {TColorScheme::csCMYK, 16, 4, {}},
   kBGR,
   {{0, 0, 0, 0, 0, 0, 0xFF, 0xFF}},
   1,
   {0, 0, 0}},
  {"Cmyk16Zero",
   {TColorScheme::csCMYK, 16, 4, {}},
   kBGR,
   {{0, 0, 0, 0, 0, 0, 0, 0}},
   1,
   {255, 255, 255}},
  {"LabWhite", {TColorScheme::csCIELab, 8, 3, {}}, kBGR, {{100, 0, 0}}, 1, {255, 255, 255}},
  {"LabByteRangeAndChromaOffsetWhite",
   {TColorScheme::csCIELab, 8, 3,
    TConvertOption::coLabByteRange | TConvertOption::coLabChromaOffset},
   kBGR,
   {{255, 128, 128}},
   1,
   {255, 255, 255}},
  {"LabBlack", {TColorScheme::csCIELab, 8, 3, {}}, kBGR, {{0, 0, 0}}, 1, {0, 0, 0}},
  {"LabDarkLinearBranch", {TColorScheme::csCIELab, 8, 3, {}}, kBGR, {{5, 0, 0}}, 1, {1, 1, 1}},
  {"LabRed", {TColorScheme::csCIELab, 8, 3, {}}, kBGR, {{50, 80, 67}}, 1, {4, 0, 226}},
  {"PhotoYccNeutral",
   {TColorScheme::csPhotoYCC, 8, 3, {}},
   kBGR,
   {{100}, {156}, {137}},
   1,
   {100, 100, 100}},
  {"PhotoYccBlueChroma",
   {TColorScheme::csPhotoYCC, 8, 3, {}},
   kBGR,
   {{100}, {206}, {137}},
   1,
   {189, 83, 100}},
};

class ColorManagerRows : public testing::TestWithParam<TRowCase> {};

TEST_P(ColorManagerRows, ConvertsThePixels)
{
  const TRowCase& row = GetParam();
  TColorManager cm;
  Configure(cm, row.source, row.target);
  std::vector<TColorManager::TRowSource> planes;
  for (const Bytes& p : row.planes)
    planes.emplace_back(p);
  // Bytes that targetBefore does not supply start as zero. In the row with 0x77 the fourth byte
  // must come through unchanged, since an RGB source has no alpha to write. The buffer is exactly
  // as long as the expected result, so the conversion has to accept a target with no room to
  // spare.
  Bytes out = row.targetBefore;
  out.resize(row.expected.size());
  cm.ConvertRow(planes, out, row.count);
  EXPECT_EQ(out, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Routines, ColorManagerRows, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the gamma table itself first, then that a converted row goes through it.
TEST(ColorManager, GammaAppliesToColourSamples)
{
  TColorManager cm;
  Configure(cm, {TColorScheme::csRGB, 8, 3, {}},
            {TColorScheme::csBGR, 8, 3, TConvertOption::coApplyGamma});
  cm.SetGamma(0, 0);  // counts as 1.0 and 2.2
  EXPECT_EQ(cm.GammaTable()[0], 0);
  EXPECT_EQ(cm.GammaTable()[255], 255);
  // The table is expected to round to the nearest integer: 64 gives 136, 128 gives 186 and 200
  // gives 228. Black and white stay fixed.
  const auto expected = [](int v) {
    return int(std::nearbyint(std::pow(v / 255.0, 1 / 2.2) * 255));
  };
  EXPECT_EQ(cm.GammaTable()[64], expected(64));
  const Bytes rgb = {64, 128, 200};
  Bytes out(3);
  // The target is BGR, so the result for 200 comes first.
  cm.ConvertRow({TColorManager::TRowSource(rgb)}, out, 1);
  EXPECT_EQ(out, (Bytes{std::uint8_t(expected(200)), std::uint8_t(expected(128)),
                        std::uint8_t(expected(64))}));
  // These two values make the exponent 0.5, and entry 64 becomes 128.
  cm.SetGamma(2.0f, 1.0f);
  EXPECT_EQ(cm.GammaTable()[64], int(std::nearbyint(std::pow(64 / 255.0, 0.5) * 255)));
}

// With both gammas at 1.0 and four bits on each side the table must map 0 to 15 onto themselves.
// Scaling to 255 instead would turn 15 into 255.
TEST(ColorManager, GammaForSmallTargetsScalesToTheirRange)
{
  TColorManager cm;
  cm.SetSourceBitsPerSample(4);
  cm.SetTargetBitsPerSample(4);
  cm.SetGamma(1.0f, 1.0f);
  for (int i = 0; i <= 15; ++i)
    EXPECT_EQ(cm.GammaTable()[std::size_t(i)], i);
}

TEST(ColorManager, DefaultsAndPixelFormats)
{
  TColorManager cm;
  EXPECT_EQ(cm.SourceColorScheme(), TColorScheme::csRGB);
  EXPECT_EQ(cm.TargetColorScheme(), TColorScheme::csBGR);
  EXPECT_EQ(cm.SourceBitsPerSample(), 8);
  EXPECT_EQ(cm.TargetSamplesPerPixel(), 3);
  EXPECT_EQ(cm.TargetPixelFormat(), TPixelFormat::pf24bit);
  // Two-bit samples take the four-bit format and 16-bit samples the eight-bit one, as the
  // conversion goes to those depths. Combinations without a format of their own give pfCustom and
  // raise no error.
  struct {
    int spp, bps;
    TPixelFormat format;
  } const table[] = {
    {1, 1, TPixelFormat::pf1bit},   {1, 2, TPixelFormat::pf4bit},   {1, 4, TPixelFormat::pf4bit},
    {1, 8, TPixelFormat::pf8bit},   {1, 16, TPixelFormat::pf8bit},  {1, 5, TPixelFormat::pfCustom},
    {3, 5, TPixelFormat::pf15bit},  {3, 8, TPixelFormat::pf24bit},  {3, 16, TPixelFormat::pf24bit},
    {4, 8, TPixelFormat::pf32bit},  {4, 4, TPixelFormat::pfCustom}, {2, 8, TPixelFormat::pfCustom},
  };
  // One manager goes through all rows, so each format must follow the latest setter calls and not
  // an earlier answer.
  for (const auto& row : table) {
    cm.SetTargetSamplesPerPixel(row.spp);
    cm.SetTargetBitsPerSample(row.bps);
    EXPECT_EQ(cm.TargetPixelFormat(), row.format) << row.spp << " x " << row.bps;
    cm.SetSourceSamplesPerPixel(row.spp);
    cm.SetSourceBitsPerSample(row.bps);
    EXPECT_EQ(cm.SourcePixelFormat(), row.format);
  }
}

// Returns the text of a colour conversion error. "no error" marks a call that went through, and an
// exception of another type leaves the function and fails the test.
std::string ErrorOf(const std::function<void()>& f)
{
  try {
    f();
  } catch (const EColorConversionError& e) {
    return e.what();
  }
  return "no error";
}

TEST(ColorManager, ErrorTexts)
{
  TColorManager cm;
  EXPECT_EQ(ErrorOf([&] { cm.SetSourceBitsPerSample(0); }),
            "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.");
  EXPECT_EQ(ErrorOf([&] { cm.SetTargetBitsPerSample(17); }),
            "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.");
  EXPECT_EQ(ErrorOf([&] { cm.SetSourceSamplesPerPixel(5); }),
            "Sample count per pixel does not correspond to the given color scheme.");
  EXPECT_EQ(ErrorOf([&] { cm.SetTargetSamplesPerPixel(0); }),
            "Sample count per pixel does not correspond to the given color scheme.");
  // The value 3 is outside the allowed set. In the next call both values are allowed, but vertical
  // 4 exceeds horizontal 2. With 4 and 2 both rules hold and the values are stored.
  EXPECT_EQ(ErrorOf([&] { cm.SetYCbCrParameters({0.299f, 0.587f, 0.114f}, 3, 1); }),
            "Subsampling value is invalid. Allowed are 1, 2 and 4.");
  EXPECT_EQ(ErrorOf([&] { cm.SetYCbCrParameters({0.299f, 0.587f, 0.114f}, 2, 4); }),
            "Vertical subsampling value must be <= horizontal subsampling value.");
  EXPECT_EQ(ErrorOf([&] { cm.SetYCbCrParameters({0.299f, 0.587f, 0.114f}, 4, 2); }), "no error");
  EXPECT_EQ(cm.HSubSampling(), 4);
}

TEST(ColorManager, IndexedAgainstColourFailsAtTheFirstConversion)
{
  TColorManager cm;
  // This stands outside ErrorOf, so the test also fails if the setters already refuse the mixed
  // pair.
  Configure(cm, {TColorScheme::csRGB, 8, 3, {}}, {TColorScheme::csIndexed, 8, 1, {}});
  const Bytes rgb = {1, 2, 3};
  Bytes out(3);
  EXPECT_EQ(ErrorOf([&] { cm.ConvertRow({TColorManager::TRowSource(rgb)}, out, 1); }),
            "Conversion between indexed and non-indexed pixel formats is not supported.");
}

TEST(ColorManager, PairsWithoutARoutineFailAtConversion)
{
  struct {
    TSide source, target;
  } const pairs[] = {
    {{TColorScheme::csBGR, 8, 3, {}}, kBGR},
    {{TColorScheme::csYCbCr, 8, 3, {}}, kBGR},
    {{TColorScheme::csG, 16, 1, {}}, {TColorScheme::csG, 8, 1, {}}},
    {{TColorScheme::csRGB, 8, 3, {}}, {TColorScheme::csRGB, 8, 3, {}}},
  };
  // A new manager for each pair keeps a routine chosen for one pair from serving the next. Eight
  // zero bytes are more than one pixel needs in any of these layouts, at most three, so a short
  // buffer cannot be the cause of the error.
  for (const auto& p : pairs) {
    TColorManager cm;
    Configure(cm, p.source, p.target);
    const Bytes in(8, 0);
    Bytes out(8);
    EXPECT_EQ(ErrorOf([&] { cm.ConvertRow({TColorManager::TRowSource(in)}, out, 1); }),
              "Color conversion failed. Could not find a proper method.");
  }
}

TEST(ColorManager, ShortRowsAreRefusedBeforeAnythingIsRead)
{
  TColorManager cm;
  // The default layout is three 8-bit samples on both sides, so two pixels need six bytes. First
  // the source is one byte short, then the target.
  const Bytes five(5, 0);
  Bytes out(6);
  EXPECT_THROW(cm.ConvertRow({TColorManager::TRowSource(five)}, out, 2), EColorConversionError);
  const Bytes six(6, 0);
  Bytes shortOut(5);
  EXPECT_THROW(cm.ConvertRow({TColorManager::TRowSource(six)}, shortOut, 2), EColorConversionError);
  // Planes: one missing, one short.
  const Bytes two(2, 0);
  // Each of the three planes must hold one byte per pixel, here two.
  const Bytes one(1, 0);
  EXPECT_THROW(cm.ConvertRow({TColorManager::TRowSource(two), TColorManager::TRowSource(two)},
                             out, 2),
               EColorConversionError);
  EXPECT_THROW(cm.ConvertRow({TColorManager::TRowSource(two), TColorManager::TRowSource(two),
                              TColorManager::TRowSource(one)},
                             out, 2),
               EColorConversionError);
  Configure(cm, {TColorScheme::csIndexed, 4, 1, {}}, {TColorScheme::csIndexed, 8, 1, {}});
  // One byte holds two four-bit indices, so a third pixel would lie beyond it. Two pixels convert,
  // although the same manager has just refused a row: 1 and 2 are multiplied by 17 to 0x11 and
  // 0x22.
  const Bytes packed(1, 0x12);
  Bytes indexOut(3);
  EXPECT_THROW(cm.ConvertRow({TColorManager::TRowSource(packed)}, indexOut, 3),
               EColorConversionError);
  cm.ConvertRow({TColorManager::TRowSource(packed)}, indexOut, 2);
  EXPECT_EQ(indexOut[0], 0x11);
  EXPECT_EQ(indexOut[1], 0x22);
}

// The first conversion settles on the routine for RGB, and changing the scheme must discard that
// choice. With the old routine the Lab bytes would merely be reversed to 0, 0, 100 instead of
// giving white.
TEST(ColorManager, TheRoutineIsChosenAgainAfterAChange)
{
  TColorManager cm;
  const Bytes rgb = {1, 2, 3};
  Bytes out(3);
  cm.ConvertRow({TColorManager::TRowSource(rgb)}, out, 1);
  EXPECT_EQ(out, (Bytes{3, 2, 1}));
  cm.SetSourceColorScheme(TColorScheme::csCIELab);
  const Bytes lab = {100, 0, 0};
  cm.ConvertRow({TColorManager::TRowSource(lab)}, out, 1);
  EXPECT_EQ(out, (Bytes{255, 255, 255}));
}

TEST(ColorManager, PaletteStretchedFromTwoToFourBits)
{
  TColorManager cm;
  cm.SetSourceBitsPerSample(2);
  cm.SetTargetBitsPerSample(4);
  // Entry i must land at 5 * i, the same factor by which ConvertRow stretches two-bit indices to
  // four bits. Otherwise converted pixels would point at the wrong colours.
  const Bytes map = {0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  const QVector<QRgb> pal =
    cm.CreateColorPalette({TColorManager::TRowSource(map)}, TRawPaletteFormat::pfInterlaced8Triple,
                          4, false);
  ASSERT_EQ(pal.size(), 16);
  EXPECT_EQ(pal[5], qRgb(10, 20, 30));
  EXPECT_EQ(pal[0], qRgb(0, 0, 0));
  EXPECT_EQ(pal[15], qRgb(70, 80, 90));
  EXPECT_EQ(pal[10], qRgb(40, 50, 60));
}

TEST(ColorManager, PaletteShrunkAndEntriesBeyondTheDataStayBlack)
{
  TColorManager cm;
  cm.SetSourceBitsPerSample(8);
  cm.SetTargetBitsPerSample(1);
  // Entry i is the grey i, so a colour in the result tells which source entry it came from.
  Bytes map;
  for (int i = 0; i < 256; ++i)
    map.insert(map.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  // Going from 256 entries to two, the last target entry takes source entry 255.
  QVector<QRgb> pal = cm.CreateColorPalette({TColorManager::TRowSource(map)},
                                            TRawPaletteFormat::pfInterlaced8Triple, 256, false);
  ASSERT_EQ(pal.size(), 2);
  EXPECT_EQ(pal[1], qRgb(255, 255, 255));
  // Only 2 of 256 entries present: the stretch reads nothing beyond them.
  cm.SetTargetBitsPerSample(8);
  cm.SetSourceBitsPerSample(4);
  // Sixteen source indices stretch over 256 with a factor of 17, so entry 1 lands at 17. Position
  // 34 belongs to entry 2, which the count of 2 excludes: it stays black although the map holds a
  // grey 2 there.
  pal = cm.CreateColorPalette({TColorManager::TRowSource(map)},
                              TRawPaletteFormat::pfInterlaced8Triple, 2, false);
  ASSERT_EQ(pal.size(), 256);
  EXPECT_EQ(pal[0], qRgb(0, 0, 0));
  EXPECT_EQ(pal[17], qRgb(1, 1, 1));
  EXPECT_EQ(pal[34], qRgb(0, 0, 0));
}

// One raw palette layout with two entries. With blueFirst the first sample of each entry is blue,
// and swap asks for the bytes of 16-bit samples to be exchanged.
struct TPaletteCase {
  const char* name;
  TRawPaletteFormat format;
  std::vector<Bytes> data;
  bool blueFirst;
  bool swap;
  QRgb first;
  QRgb second;
};
PICROVA_PRINT_ROW_BY_NAME(TPaletteCase)

class ColorManagerPalettes : public testing::TestWithParam<TPaletteCase> {};

TEST_P(ColorManagerPalettes, ReadsEachRawLayout)
{
  const TPaletteCase& row = GetParam();
  TColorManager cm;
  if (row.swap)
    cm.SetSourceOptions(TConvertOption::coNeedByteSwap);
  std::vector<TColorManager::TRowSource> data;
  for (const Bytes& d : row.data)
    data.emplace_back(d);
  // The bit depths keep their equal defaults, so the palette is not stretched and has just the two
  // entries asked for.
  const QVector<QRgb> pal = cm.CreateColorPalette(data, row.format, 2, row.blueFirst);
  ASSERT_EQ(pal.size(), 2);
  EXPECT_EQ(pal[0], row.first);
  EXPECT_EQ(pal[1], row.second);
}

// The value 99 is filler that must not reach a colour. The 16-bit planes scale as rows do: 0x8000
// gives 127 and 0xFF00 gives 254.
INSTANTIATE_TEST_SUITE_P(
  Layouts, ColorManagerPalettes,
  testing::Values(
    TPaletteCase{"Interlaced8Triple", TRawPaletteFormat::pfInterlaced8Triple,
                 {{1, 2, 3, 4, 5, 6}}, false, false, qRgb(1, 2, 3), qRgb(4, 5, 6)},
    TPaletteCase{"Interlaced8TripleBlueFirst", TRawPaletteFormat::pfInterlaced8Triple,
                 {{1, 2, 3, 4, 5, 6}}, true, false, qRgb(3, 2, 1), qRgb(6, 5, 4)},
    TPaletteCase{"Interlaced8QuadSkipsTheFourthByte", TRawPaletteFormat::pfInterlaced8Quad,
                 {{1, 2, 3, 99, 4, 5, 6, 99}}, true, false, qRgb(3, 2, 1), qRgb(6, 5, 4)},
    TPaletteCase{"Plane8Triple", TRawPaletteFormat::pfPlane8Triple, {{1, 4}, {2, 5}, {3, 6}},
                 false, false, qRgb(1, 2, 3), qRgb(4, 5, 6)},
    TPaletteCase{"Plane16TripleBigEndian", TRawPaletteFormat::pfPlane16Triple,
                 {{0xFF, 0xFF, 0, 0}, {0x80, 0x00, 0, 0}, {0, 0, 0xFF, 0x00}}, false, true,
                 qRgb(255, 127, 0), qRgb(0, 0, 254)}),
  [](const auto& info) { return std::string(info.param.name); });

// Two entries need six interleaved bytes, or two bytes in each of three planes. Data shorter than
// the given count raises an error, whereas a count below the full palette only leaves entries
// black.
TEST(ColorManager, ShortPaletteDataIsRefused)
{
  TColorManager cm;
  const Bytes five(5, 0);
  EXPECT_THROW(cm.CreateColorPalette({TColorManager::TRowSource(five)},
                                     TRawPaletteFormat::pfInterlaced8Triple, 2, false),
               EColorConversionError);
  const Bytes two(2, 0);
  const Bytes one(1, 0);
  EXPECT_THROW(
    cm.CreateColorPalette({TColorManager::TRowSource(two), TColorManager::TRowSource(two),
                           TColorManager::TRowSource(one)},
                          TRawPaletteFormat::pfPlane8Triple, 2, false),
    EColorConversionError);
}

// The grey step is 255 divided by the highest index: 255 for one bit, 17 for four. Passing true
// reverses the order, so index 0 is white.
TEST(ColorManager, GreyPalettes)
{
  TColorManager cm;
  cm.SetTargetSamplesPerPixel(1);
  cm.SetTargetBitsPerSample(1);
  QVector<QRgb> pal = cm.CreateGrayscalePalette(false);
  EXPECT_EQ(pal, (QVector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
  EXPECT_EQ(cm.CreateGrayscalePalette(true), (QVector<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}));
  cm.SetTargetBitsPerSample(4);
  pal = cm.CreateGrayscalePalette(false);
  ASSERT_EQ(pal.size(), 16);
  EXPECT_EQ(pal[1], qRgb(17, 17, 17));
  // A 16-bit target still gets 256 entries, not 65536.
  cm.SetTargetBitsPerSample(16);
  EXPECT_EQ(cm.CreateGrayscalePalette(false).size(), 256);
  cm.SetTargetBitsPerSample(8);
  // SetGamma is not called here, so the manager's initial table must already bend the middle
  // greys.
  cm.SetTargetOptions(TConvertOption::coApplyGamma);
  pal = cm.CreateGrayscalePalette(false);
  EXPECT_EQ(qRed(pal[64]), cm.GammaTable()[64]);
  EXPECT_NE(qRed(pal[64]), 64);
}

}  // namespace
