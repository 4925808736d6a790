/*
 * Builds PCD files in memory and checks the pixels, properties, errors and progress that the
 * reader gives for them. ImagePack writes one base image with a luma pattern that LumaAt can
 * recompute for any pixel, and Placed tells where that pixel lands after turning, so no stored
 * pictures are needed. A pack has picture data for one level only, which lets the same builder
 * serve the tests where a wanted base is absent. Indexes 0 to 2 are read from the planes as
 * stored, while 3 and 4 are made by doubling the level 2 base.
 */
#include "imaging/readers/pcd_graphic.h"

#include "tests/imaging/reader_fixture_checks.h"
#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using readertest::Grey;

// Chroma values that give grey: the pixel then shows its luma as it is.
constexpr std::uint8_t kNeutral1 = 156;
constexpr std::uint8_t kNeutral2 = 137;

// Where the planes of levels 0, 1 and 2 start, in blocks of 2048 bytes: at 8192, 47104 and 196608.
// ImagePack appends its planes right there, so a changed entry shifts every sample the reader
// sees.
constexpr int kSectors[] = {4, 23, 96};

// The two coordinates weigh differently, so swapped axes show: (1, 0) gives 4 but (0, 1) gives 6.
// Larger sums wrap to a byte: at (300, 200) the sum 2384 becomes 80.
std::uint8_t LumaAt(int x, int y)
{
  return std::uint8_t((x * 3 + y * 5 + (x ^ y)) & 0xFF);
}

// An image pack whose base image of the level is stored with the luma
// pattern above and neutral chroma, but for one coloured 2 × 2 block of
// chroma samples at chroma (1, 1)-(2, 2).
QByteArray ImagePack(int level, int rotation)
{
  const int w = 192 << level;
  const int h = 128 << level;
  // All bytes ahead of the planes are zero but for the signature at the second block and the
  // rotation byte, so the space of a lower level holds no picture.
  QByteArray file(kSectors[level] * 2048, '\0');
  file.replace(2048, 7, "PCD_IPI");
  file[3586] = char(rotation);
  // Two luma rows share one row of each chroma plane, and a chroma row is half as wide, so a pair
  // takes 3w bytes. At level 0 that is 576 bytes, and 64 pairs bring the file to 45056.
  for (int y = 0; y < h; y += 2) {
    QByteArray pair;
    for (int row = y; row < y + 2; ++row)
      for (int x = 0; x < w; ++x)
        pair.append(char(LumaAt(x, row)));
    for (int component = 0; component < 2; ++component)
      for (int x = 0; x < w / 2; ++x) {
        const bool coloured = (y / 2 == 1 || y / 2 == 2) && (x == 1 || x == 2);
        std::uint8_t v = component == 0 ? kNeutral1 : kNeutral2;
        // 206 lies 50 above neutral in the first chroma plane. The second plane stays neutral even
        // in the block, so red keeps the luma value there while green and blue move.
        if (coloured)
          v = component == 0 ? 206 : kNeutral2;
        pair.append(char(v));
      }
    file.append(pair);
  }
  return file;
}

// The image count goes into bytes 10 and 11 with the high byte first. The signature stands at
// offset 0 here, not at 2048 as in an image pack.
QByteArray Overview(std::uint16_t count)
{
  QByteArray file(6145, '\0');
  file.replace(0, 7, "PCD_OPA");
  file[10] = char(count >> 8);
  file[11] = char(count & 0xFF);
  return file;
}

// The 2 × 2 source already lies at the final stride and is doubled in place; the 99s are room for
// the result. The middle value is (0 + 10 + 20 + 40 + 2) div 4 = 18. The last column and row have
// no further neighbour and repeat the pixel before them.
TEST(PCDGraphic, DoublePlaneInterpolatesBetweenPixels)
{
  // Stride 5: the byte behind each doubled row must stay as it was.
  std::vector<std::uint8_t> plane = {0,  10, 99, 99, 77,  //
                                     20, 40, 99, 99, 77,  //
                                     99, 99, 99, 99, 77,  //
                                     99, 99, 99, 99, 77};
  DoublePlane(plane, 2, 2, 5);
  const std::vector<std::uint8_t> expected = {0,  5,  10, 10, 77,  //
                                              10, 18, 25, 25, 77,  //
                                              20, 30, 40, 40, 77,  //
                                              20, 30, 40, 40, 77};
  EXPECT_EQ(plane, expected);
}

TEST(PCDGraphic, DoublePlaneRoundsHalvesUp)
{
  std::vector<std::uint8_t> plane = {0, 5, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DoublePlane(plane, 2, 2, 4);
  // (0 + 5 + 1) div 2 = 3 across, (0 + 1 + 1) div 2 = 1 down, (0 + 5 + 1 + 2 + 2) div 4 = 2.
  EXPECT_EQ(plane[1], 3);
  EXPECT_EQ(plane[4], 1);
  EXPECT_EQ(plane[5], 2);
}

TEST(PCDGraphic, DoublePlaneRefusesABufferTooSmall)
{
  // At stride 3 the four doubled rows would need only 12 bytes, so the first call can fail on the
  // stride alone and not on the buffer's length.
  std::vector<std::uint8_t> plane(15);
  EXPECT_THROW(DoublePlane(plane, 2, 2, 3), std::invalid_argument);  // stride < 2w
  EXPECT_THROW(DoublePlane(plane, 2, 2, 4), std::invalid_argument);  // 4 rows of 4 > 15
  EXPECT_THROW(DoublePlane(plane, 0, 2, 4), std::invalid_argument);
}

// The level is also the index to load. The size is that of the bitmap after turning, so rotations
// 1 and 3 swap it: level 0 becomes 128 × 192.
struct TBaseCase {
  const char* name;
  int level;
  int rotation;
  QSize size;
};
PICROVA_PRINT_ROW_BY_NAME(TBaseCase)

class PCDBaseImage : public ::testing::TestWithParam<TBaseCase> {};

// Where plane pixel (x, y) of a w × h plane lands in the bitmap.
QPoint Placed(int x, int y, int w, int h, int rotation)
{
  // Rotation 1 is a quarter turn to the left and 3 one to the right. With w = 192, rotation 1
  // sends the plane's top left pixel to (0, 191) and its top right pixel (191, 0) to (0, 0). The w
  // and h passed in are those before turning.
  switch (rotation) {
  case 1:
    return {y, w - 1 - x};
  case 2:
    return {w - 1 - x, h - 1 - y};
  case 3:
    return {h - 1 - y, x};
  default:
    return {x, y};
  }
}

TEST_P(PCDBaseImage, ReadsThePlanesAndTurnsThem)
{
  const TBaseCase& row = GetParam();
  TPCDGraphic pcd;
  readerfix::LoadExact(pcd, ImagePack(row.level, row.rotation), row.level);
  const QImage& image = pcd.Image();
  ASSERT_EQ(image.size(), row.size);
  EXPECT_EQ(pcd.Bitmap().PixelFormat(), TPixelFormat::pf24bit);
  const int w = 192 << row.level;
  const int h = 128 << row.level;
  // Every luma sample outside the coloured block, in its place.
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Interpolation carries the colour of chroma samples 1 and 2 to full-size pixels 1 to 5 in
      // both directions. Leaving out 8 × 8 covers this with a margin.
      if (x < 8 && y < 8)
        continue;
      const QPoint at = Placed(x, y, w, h, row.rotation);
      // Each mismatch is counted, but only the first four are printed, so a wholly wrong image
      // does not flood the log.
      if (image.pixel(at) != Grey(LumaAt(x, y)) && ++wrong < 5)
        ADD_FAILURE() << "plane (" << x << ", " << y << ")";
    }
  EXPECT_EQ(wrong, 0);
  // Chroma sample (1, 1) colours full-size pixel (2, 2) as stored.
  const int y22 = LumaAt(2, 2);
  // Luma at (2, 2) is 6 + 10 + 0 = 16, which makes the expected colour (16, 7, 109).
  EXPECT_EQ(image.pixel(Placed(2, 2, w, h, row.rotation)),
            qRgb(y22, y22 - 9, std::min(255, y22 + 93)));
  // A pixel far from the block stays grey.
  EXPECT_EQ(image.pixel(Placed(7, 0, w, h, row.rotation)), Grey(LumaAt(7, 0)));

  const TImageProperties& p = pcd.ImageProperties();
  EXPECT_EQ(p.Width, w);  // the unturned size after loading
  EXPECT_EQ(p.Height, h);
  EXPECT_EQ(p.Rotate, row.rotation);
  EXPECT_EQ(p.ImageCount, 5u);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csPhotoYCC);
  EXPECT_EQ(p.BitsPerPixel, 24);
  EXPECT_EQ(p.Compression, TCompressionType::ctNone);
  EXPECT_FALSE(p.Overview);
}

INSTANTIATE_TEST_SUITE_P(
  Rows, PCDBaseImage,
  ::testing::Values(TBaseCase{"Base", 0, 0, {192, 128}}, TBaseCase{"Base4", 1, 0, {384, 256}},
                    TBaseCase{"Base16", 2, 0, {768, 512}},
                    TBaseCase{"TurnedLeft", 0, 1, {128, 192}},
                    TBaseCase{"TurnedHalf", 0, 2, {192, 128}},
                    TBaseCase{"TurnedRight", 0, 3, {128, 192}},
                    TBaseCase{"Base16TurnedLeft", 2, 1, {512, 768}}),
  [](const auto& info) { return std::string(info.param.name); });

struct TPropertiesCase {
  const char* name;
  int index;
  int rotation;
  QSize size;
  TCompressionType compression;
};
PICROVA_PRINT_ROW_BY_NAME(TPropertiesCase)

class PCDProperties : public ::testing::TestWithParam<TPropertiesCase> {};

// The properties are read here without loading, and width and height come back already turned,
// unlike after a load. The pack is level 0 in every row, so the larger sizes must follow from the
// index and the rotation byte, not from the data present.
TEST_P(PCDProperties, SizeByIndexAndRotation)
{
  const TPropertiesCase& row = GetParam();
  const QByteArray file = ImagePack(0, row.rotation);
  TPCDGraphic pcd;
  ASSERT_TRUE(pcd.ReadImageProperties(reinterpret_cast<const std::uint8_t*>(file.constData()),
                                      file.size(), row.index));
  const TImageProperties& p = pcd.ImageProperties();
  EXPECT_EQ(QSize(p.Width, p.Height), row.size);
  EXPECT_EQ(p.Compression, row.compression);
}

// The index is clamped to 0 to 5 before the size is worked out: 9 gives 192 << 5 = 6144 by 128 <<
// 5 = 4096, and -3 gives the smallest size.
INSTANTIATE_TEST_SUITE_P(
  Rows, PCDProperties,
  ::testing::Values(
    TPropertiesCase{"Index2", 2, 0, {768, 512}, TCompressionType::ctNone},
    TPropertiesCase{"Index2Left", 2, 1, {512, 768}, TCompressionType::ctNone},
    TPropertiesCase{"Index2Right", 2, 3, {512, 768}, TCompressionType::ctNone},
    TPropertiesCase{"Index3", 3, 0, {1536, 1024}, TCompressionType::ctPCDHuffmann},
    TPropertiesCase{"Index4", 4, 2, {3072, 2048}, TCompressionType::ctPCDHuffmann},
    TPropertiesCase{"AboveFiveCountsAsFive", 9, 0, {6144, 4096}, TCompressionType::ctPCDHuffmann},
    TPropertiesCase{"NegativeCountsAsZero", -3, 0, {192, 128}, TCompressionType::ctNone}),
  [](const auto& info) { return std::string(info.param.name); });

struct TDoubledCase {
  const char* name;
  int index;
  int rotation;
  QSize size;
};
PICROVA_PRINT_ROW_BY_NAME(TDoubledCase)

class PCDDoubled : public ::testing::TestWithParam<TDoubledCase> {};

TEST_P(PCDDoubled, MadeFromTheLargestBase)
{
  const TDoubledCase& row = GetParam();
  TPCDGraphic pcd;
  readerfix::LoadExact(pcd, ImagePack(2, row.rotation), row.index);
  const QImage& image = pcd.Image();
  ASSERT_EQ(image.size(), row.size);
  const int factor = 1 << (row.index - 2);
  const int w = 192 << row.index;
  const int h = 128 << row.index;
  // Base pixels reappear every `factor` pixels; between two of them lies their mean.
  for (const QPoint base : {QPoint(10, 10), QPoint(300, 200), QPoint(767, 511), QPoint(500, 3)}) {
    const QPoint at = Placed(base.x() * factor, base.y() * factor, w, h, row.rotation);
    EXPECT_EQ(image.pixel(at), Grey(LumaAt(base.x(), base.y())))
      << base.x() << ", " << base.y();
  }
  const int a = LumaAt(300, 200);
  const int b = LumaAt(301, 200);
  // Column 601 lies halfway between base pixels 300 and 301 only when the factor is 2; at factor 4
  // they stand at 1200 and 1204. With lumas 80 and 84 the mean is 82.
  if (factor == 2) {
    EXPECT_EQ(image.pixel(Placed(601, 400, w, h, row.rotation)), Grey((a + b + 1) / 2));
  }
  EXPECT_EQ(pcd.ImageProperties().Compression, TCompressionType::ctPCDHuffmann);
}

INSTANTIATE_TEST_SUITE_P(
  Rows, PCDDoubled,
  ::testing::Values(TDoubledCase{"Index3", 3, 0, {1536, 1024}},
                    TDoubledCase{"Index3TurnedRight", 3, 3, {1024, 1536}},
                    TDoubledCase{"Index4", 4, 0, {3072, 2048}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(PCDGraphic, ColourFromBothChromaPlanes)
{
  // Luma 120 with C2 raised by 50 gives red 199, green 97, blue 120.
  QByteArray file = ImagePack(0, 0);
  const qsizetype start = 4 * 2048;
  for (int x = 0; x < 2; ++x) {
    file[start + x] = char(120);
    file[start + 192 + x] = char(120);
  }
  // First sample of the second chroma plane: 384 bytes of luma and 96 of the first plane come
  // before it in the pair. 187 is 50 above its neutral 137.
  file[start + 384 + 96] = char(187);
  TPCDGraphic pcd;
  readerfix::LoadExact(pcd, file, 0);
  EXPECT_EQ(pcd.Image().pixel(0, 0), qRgb(199, 97, 120));
}

TEST(PCDGraphic, OverviewPackLoadsEmpty)
{
  TPCDGraphic pcd;
  readerfix::LoadExact(pcd, Overview(12), 3);
  EXPECT_TRUE(pcd.Empty());
  const TImageProperties& p = pcd.ImageProperties();
  EXPECT_TRUE(p.Overview);
  EXPECT_EQ(p.ImageCount, 12u);
  EXPECT_EQ(QSize(p.Width, p.Height), QSize(192, 128));  // its index counts as 0
}

// Loading is stricter than reading the properties, where an index above 5 counts as 5. The pack
// holds a complete level 2 base, so the index is the reason for the refusal.
TEST(PCDGraphic, IndexFiveAndAboveAreRefusedForAnImagePack)
{
  const QByteArray file = ImagePack(2, 0);
  for (const int index : {5, 6, 40}) {
    TPCDGraphic pcd;
    try {
      readerfix::LoadExact(pcd, file, index);
      ADD_FAILURE() << "index " << index << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), InvalidFormatText("PCD"));
    }
  }
}

struct TEmptyCase {
  const char* name;
  QByteArray bytes;
  int index;
};
PICROVA_PRINT_ROW_BY_NAME(TEmptyCase)

class PCDEmpty : public ::testing::TestWithParam<TEmptyCase> {};

TEST_P(PCDEmpty, LeavesTheImageEmptyWithoutAnError)
{
  TPCDGraphic pcd;
  EXPECT_NO_THROW(readerfix::LoadExact(pcd, GetParam().bytes, GetParam().index));
  EXPECT_TRUE(pcd.Empty());
}

QByteArray LowerCaseSignature()
{
  QByteArray file = ImagePack(0, 0);
  file.replace(2048, 3, "pcd");
  return file;
}

// The packs for lower levels end before the wanted planes begin: level 0 has 45056 bytes but level
// 1 starts at 47104, and level 1 has 194560 while doubling needs level 2 from 196608. One byte
// short is enough to leave the image empty.
INSTANTIATE_TEST_SUITE_P(
  Rows, PCDEmpty,
  ::testing::Values(TEmptyCase{"ShortBaseImage", ImagePack(0, 0).chopped(1), 0},
                    TEmptyCase{"MissingLargerBase", ImagePack(0, 0), 1},
                    TEmptyCase{"MissingBaseForDoubling", ImagePack(1, 0), 4},
                    TEmptyCase{"NoSignature", QByteArray(50000, 'x'), 0},
                    TEmptyCase{"LowerCaseSignature", LowerCaseSignature(), 0},
                    TEmptyCase{"HeaderOnly", ImagePack(0, 0).left(6144), 0}),
  [](const auto& info) { return std::string(info.param.name); });

// The starts must come in this exact order. Running events are counted by their message for
// loading and transfer only, so those of other stages do not affect the result.
TEST(PCDGraphic, ProgressStages)
{
  TPCDGraphic pcd;
  std::vector<readerfix::TProgressRecord> events;
  readerfix::RecordProgress(pcd, events);
  readerfix::LoadExact(pcd, ImagePack(0, 0), 0);
  std::vector<QString> starts;
  int loadingEvents = 0;
  int transferEvents = 0;
  for (const auto& e : events) {
    if (e.stage == TProgressStage::psStarting)
      starts.push_back(e.message);
    if (e.stage == TProgressStage::psRunning && e.message == kStageLoadingData)
      ++loadingEvents;
    if (e.stage == TProgressStage::psRunning && e.message == kStageTransfering)
      ++transferEvents;
  }
  EXPECT_EQ(starts, (std::vector<QString>{kStagePreparing, kStageLoadingData, kStageUpsampling,
                                          kStageTransfering}));
  EXPECT_EQ(loadingEvents, 64);    // one per pair of rows
  EXPECT_EQ(transferEvents, 128);  // one per row
}

// Built with the same helpers as the tests, so a change to ImagePack, Overview or LumaAt changes
// the seeds as well.
std::vector<readerfix::TSeed> Seeds()
{
  return {{"overview", readerfix::SeedBytes(0, Overview(3))},
          {"base", readerfix::SeedBytes(0, ImagePack(0, 0))},
          {"base_turned", readerfix::SeedBytes(0, ImagePack(0, 3))}};
}

TEST(PCDGraphic, NoPrefixOfAFixtureTripsTheReader)
{
  TPCDGraphic pcd;
  EXPECT_EQ(readerfix::UnsafePrefixes(pcd, Overview(2), 0), std::vector<qsizetype>{});
  // Every prefix through the header and into the base image, then a sample
  // of the longer ones (all of which are empty until the image is complete).
  const QByteArray base = ImagePack(0, 1);
  // 8400 is 208 bytes past the start of the planes, which puts the longest of these prefixes
  // inside the second luma row.
  EXPECT_EQ(readerfix::UnsafePrefixes(pcd, base.left(8400), 0), std::vector<qsizetype>{});
  EXPECT_EQ(readerfix::UnsafePrefixes(pcd, base, 0, 509), std::vector<qsizetype>{});
  EXPECT_EQ(readerfix::UnsafePrefixes(pcd, ImagePack(2, 0), 2, 8191), std::vector<qsizetype>{});
}

TEST(PCDGraphic, FuzzSeedsAreTheFixtures)
{
  readerfix::ExpectSeedsCommitted("pcd_fuzz", Seeds());
}

}  // namespace
