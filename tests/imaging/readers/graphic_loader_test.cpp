/*
 * Checks LoadGraphicFromFile, which turns a path into a picture by consulting a list of registered
 * formats. The fixture fills that list, writes test bytes into a temporary folder and records the
 * class and page count that a load reports. The tests follow a load from the choice by extension,
 * through recognition by content when that class fails, to the error that reaches the caller. They
 * also cover the JPEG size hint, the resolution and page index of readers, and an abort raised
 * from the progress event. TPagesGraphic is a test reader with its own file type, used where pages
 * and rows must be controlled exactly.
 */
#include "imaging/readers/graphic_loader.h"

#include "imaging/readers/format_registry.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/readers/pcx_graphic.h"
#include "imaging/readers/platform_pictures.h"
#include "imaging/readers/ppm_graphic.h"
#include "imaging/readers/tiff_graphic.h"
#include "tests/imaging/loader_fixtures.h"
#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using loaderfix::TPage;
using loaderfix::TPagesGraphic;

// The buffer writes straight into `bytes`, so the encoded file is complete there once save
// returns.
QByteArray Encoded(const QImage& image, const char* format)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage Small(int width, int height)
{
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(qRgb(40, 90, 200));
  return image;
}

// "P6", width, height, 255, then the pixels.
QByteArray PixelMap(int width, int height)
{
  return QByteArray("P6\n") + QByteArray::number(width) + ' ' + QByteArray::number(height) +
         "\n255\n" + QByteArray(width * height * 3, '\x7F');
}

// Each test gets its own format list and folder; QTemporaryDir deletes the folder with the
// fixture.
class GraphicLoaderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    RegisterReaderFileFormats(FFormats);
    RegisterThumbnailFileFormats(FFormats);
    // Registered like a real format, so "tpgs" files take the extension route, while the same
    // bytes under another name have to be recognised by content.
    FFormats.RegisterFileFormat("tpgs", "Test pages", "", false, TPagesGraphic::Class);
  }
  // The hook is static and the abort test points it at a lambda that refers to a local counter.
  // Left set, it would touch a dead variable in the next test that loads a page file.
  void TearDown() override { TPagesGraphic::RowHook = nullptr; }

  QString Put(const QString& name, const QByteArray& bytes)
  {
    const QString path = FDir.filePath(name);
    testenv::WriteFile(path, bytes);
    return path;
  }

  std::unique_ptr<TGraphic> Load(const QString& path, int index = 0, QSize hint = QSize(),
                                 const TGraphicProgressEvent& onProgress = {})
  {
    // Both results are reset before each load, so a test cannot pass on values left by an earlier
    // one: null shows that no class was reported, and -1 that no count was.
    FClass = nullptr;
    FCount = -1;
    return LoadGraphicFromFile(FFormats, path, index, FCount, hint, onProgress, &FClass);
  }

  // The message of the error a load raised; empty when it succeeded.
  QString LoadError(const QString& path)
  {
    try {
      Load(path);
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return QString();
  }

  TFileFormatList FFormats;
  QTemporaryDir FDir;
  const TGraphicClass* FClass = nullptr;
  int FCount = -1;
};

// ---- the class

struct TClassRow {
  // `bytes` and `expected` are functions called from the test body, so nothing is encoded while
  // the rows are being registered.
  const char* name;
  const char* fileName;
  std::function<QByteArray()> bytes;
  const TGraphicClass* (*expected)();
  int width;
  int height;
};
PICROVA_PRINT_ROW_BY_NAME(TClassRow)

class LoaderClassTest : public GraphicLoaderTest, public ::testing::WithParamInterface<TClassRow> {};

TEST_P(LoaderClassTest, TheExtensionPicksTheClassAndReadersStepInByContent)
{
  const TClassRow& row = GetParam();
  // The class is compared by address, which tells apart two classes that might both manage to read
  // the file.
  const std::unique_ptr<TGraphic> picture = Load(Put(row.fileName, row.bytes()));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(FClass, row.expected()) << (FClass ? FClass->Name : "none");
  EXPECT_EQ(picture->Width(), row.width);
  EXPECT_EQ(picture->Height(), row.height);
  EXPECT_EQ(picture->Image().size(), QSize(row.width, row.height));
}

// portable_map_named_pcx is the case for recognition by content: the extension leads to the PCX
// class, which cannot read a "P6" file, and the portable map reader takes over.
// test_reader_named_sgi does the same with the test format.
INSTANTIATE_TEST_SUITE_P(
  Files, LoaderClassTest,
  ::testing::Values(
    TClassRow{"jpeg", "a.jpg", [] { return loaderfix::Jpeg(12, 8); },
              [] { return &TJPEGImage::Class; }, 12, 8},
    TClassRow{"extension_case_ignored", "A.JPEG", [] { return loaderfix::Jpeg(12, 8); },
              [] { return &TJPEGImage::Class; }, 12, 8},
    TClassRow{"png", "a.png", [] { return Encoded(Small(5, 3), "PNG"); },
              [] { return &TPngImage::Class; }, 5, 3},
    TClassRow{"bmp", "a.bmp", [] { return Encoded(Small(5, 3), "BMP"); },
              [] { return &BitmapResClass(); }, 5, 3},
    TClassRow{"portable_map", "a.ppm", [] { return PixelMap(3, 2); },
              [] { return &TPPMGraphic::Class; }, 3, 2},
    TClassRow{"portable_map_named_pcx", "a.pcx", [] { return PixelMap(3, 2); },
              [] { return &TPPMGraphic::Class; }, 3, 2},
    TClassRow{"test_reader_named_sgi", "a.sgi",
              [] { return loaderfix::PagesFile({TPage{7, 5}}); },
              [] { return &TPagesGraphic::Class; }, 7, 5}),
  [](const auto& info) { return std::string(info.param.name); });

// ---- errors

struct TUnknownRow {
  const char* name;
  const char* fileName;
  const char* message;
};
PICROVA_PRINT_ROW_BY_NAME(TUnknownRow)

class LoaderUnknownTest : public GraphicLoaderTest,
                          public ::testing::WithParamInterface<TUnknownRow> {};

TEST_P(LoaderUnknownTest, AnUnknownExtensionFailsWithoutLookingAtTheContent)
{
  const TUnknownRow& row = GetParam();
  // A valid JPEG and a file that a reader recognises by content: neither helps.
  for (const QByteArray& bytes : {loaderfix::Jpeg(8, 8), PixelMap(2, 2)}) {
    // The bytes change while the name stays, and both rounds expect the same message, so the
    // outcome rests on the name alone.
    const QString path = Put(row.fileName, bytes);
    try {
      Load(path);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(row.message));
    }
  }
}

// The extension is looked for in the last part of the path: "a.jpg/photo" counts as having none,
// although its folder ends in .jpg. A missing extension and a bare trailing dot give the same
// text.
INSTANTIATE_TEST_SUITE_P(
  Names, LoaderUnknownTest,
  ::testing::Values(TUnknownRow{"xyz", "photo.xyz", "Unknown picture file extension (.xyz)"},
                    TUnknownRow{"none", "photo", "Unknown picture file extension (.)"},
                    TUnknownRow{"trailing_dot", "photo.", "Unknown picture file extension (.)"},
                    TUnknownRow{"last_part_only", "a.jpg/photo",
                                "Unknown picture file extension (.)"}),
  [](const auto& info) { return std::string(info.param.name); });

// jpegError says whether the error must arrive as an EJPEGError, so a row fixes the type of the
// exception as well as its text.
struct TFirstErrorRow {
  const char* name;
  const char* fileName;
  QByteArray bytes;
  const TGraphicClass* (*extensionClass)();
  bool jpegError;
};
PICROVA_PRINT_ROW_BY_NAME(TFirstErrorRow)

class LoaderFirstErrorTest : public GraphicLoaderTest,
                             public ::testing::WithParamInterface<TFirstErrorRow> {};

TEST_P(LoaderFirstErrorTest, TheExtensionClassErrorWinsWhenNoReaderKnowsTheContent)
{
  const TFirstErrorRow& row = GetParam();
  const QString path = Put(row.fileName, row.bytes);
  QString expected;
  // The expected text comes from running the extension's class directly on the same file, so the
  // test does not depend on its wording. Should that class read the file after all, `expected`
  // stays empty and the assertion below stops the test.
  try {
    row.extensionClass()->Create()->LoadFromFile(path);
  } catch (const std::exception& e) {
    expected = QString::fromUtf8(e.what());
  }
  ASSERT_FALSE(expected.isEmpty()) << "the extension's class reads the file";
  // EJPEGError has to be caught before std::exception, or the general handler would take it and
  // its type would go unchecked.
  try {
    Load(path);
    ADD_FAILURE() << "loaded";
  } catch (const EJPEGError& e) {
    EXPECT_TRUE(row.jpegError);
    EXPECT_EQ(e.Message(), expected);
  } catch (const std::exception& e) {
    EXPECT_FALSE(row.jpegError) << e.what();
    EXPECT_EQ(QString::fromUtf8(e.what()), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Files, LoaderFirstErrorTest,
  ::testing::Values(
    TFirstErrorRow{"garbage_pcx", "a.pcx", QByteArray(64, '\x33'),
                   [] { return &TPCXGraphic::Class; }, false},
    TFirstErrorRow{"damaged_jpeg", "a.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00\x02garbage", 12),
                   [] { return &TJPEGImage::Class; }, true},
    // PNG is known by its extension alone: a PNG named .jpg is a bad JPEG.
    TFirstErrorRow{"png_named_jpg", "a.jpg", Encoded(Small(4, 4), "PNG"),
                   [] { return &TJPEGImage::Class; }, true}),
  [](const auto& info) { return std::string(info.param.name); });

// Sun raster header and pixels (big-endian fields).
QByteArray SunRaster(std::uint32_t depth, std::uint32_t type, const QByteArray& pixels)
{
  // The width is fixed at 2 and the height at 1, so a caller supplies pixels for two dots: six
  // bytes at a depth of 24. The two zeros at the end of the header mean that no colour map
  // follows.
  readertest::TFileBuilder f;
  f.LongBE(0x59A66A95u).LongBE(2).LongBE(1).LongBE(depth).LongBE(std::uint32_t(pixels.size()));
  f.LongBE(type).LongBE(0).LongBE(0);
  return f.Append(pixels);
}

struct TEmptyRow {
  const char* name;
  const char* fileName;
  QByteArray bytes;
  const char* error;
};
PICROVA_PRINT_ROW_BY_NAME(TEmptyRow)

class LoaderEmptyTest : public GraphicLoaderTest,
                        public ::testing::WithParamInterface<TEmptyRow> {};

// Readers whose format leaves the picture empty instead of raising: the
// load fails with the reason the picture keeps, or with the readers' text
// for the extension; no empty picture reaches the caller.
TEST_P(LoaderEmptyTest, AReaderThatLeavesNoImageFailsTheLoadWithAMessage)
{
  const TEmptyRow& row = GetParam();
  const QString path = Put(row.fileName, row.bytes);
  EXPECT_EQ(LoadError(path), QString::fromLatin1(row.error));
  // Load set this to null beforehand, so the failed load must not have named the reader that left
  // the picture empty.
  EXPECT_EQ(FClass, nullptr);
}

// The Targa bytes are an 18-byte header for 2 x 2 pixels of 24 bits, which need 12 bytes, followed
// by 3.
INSTANTIATE_TEST_SUITE_P(
  Files, LoaderEmptyTest,
  ::testing::Values(
    TEmptyRow{"sun_raster_of_four_bits", "a.ras",
              SunRaster(4, 1, QByteArray("\x12\x00", 2)),
              "Cannot load image. Invalid or unexpected Sun raster image format."},
    // Pixels too short for the header's 2 x 2: the Targa reader leaves the
    // picture empty.
    TEmptyRow{"targa_without_its_pixels", "a.tga",
              readertest::Raw({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0, 1, 2, 3}),
              "Cannot load image. Invalid or unexpected TGA image format."},
    // A PCX content test passes byte 0 = 12, the reader then finds no PCX.
    TEmptyRow{"pcx_of_another_maker", "a.pcx",
              QByteArray(1, '\x0C') + QByteArray(1, '\x05') + QByteArray(200, '\0'),
              "Cannot load image. Invalid or unexpected PCX image format."}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicLoaderTest, SunRastersOfRgbOrderAndRunsLoad)
{
  // Type 3 stores red first, so the bytes 1, 2, 3 must come out as 0x010203. The mask drops the
  // alpha byte that QImage adds.
  const std::unique_ptr<TGraphic> rgb =
    Load(Put("rgb.ras", SunRaster(24, 3, readertest::Raw({1, 2, 3, 4, 5, 6}))));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->Image().pixel(0, 0) & 0xFFFFFF, 0x010203u);
  // Type 2 is run-length coded: 0x80 starts a run, the next byte is the count less one and the
  // third the value, so 0x80, 1, 9 gives two pixels of 9. Looking at the second pixel proves that
  // the run was expanded.
  const std::unique_ptr<TGraphic> runs =
    Load(Put("runs.ras", SunRaster(8, 2, readertest::Raw({0x80, 1, 9}))));
  ASSERT_TRUE(runs);
  EXPECT_EQ(runs->Image().pixel(1, 0) & 0xFFFFFF, 0x090909u);
}

// The TIFF reader with a count of the pages it has been handed to decode.
class TCountingTIFFGraphic : public TTIFFGraphic {
public:
  static const TGraphicClass Class;
  // Static because the loader creates the object itself and the test has no instance to ask. It
  // outlives a test, so it is reset before use.
  static inline int Decodes = 0;
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override
  {
    // Counted ahead of the real decoding, which throws for the files used here; counting
    // afterwards would leave it at 0.
    ++Decodes;
    TTIFFGraphic::LoadFromMemory(memory, size, imageIndex);
  }
};
// Hands over the TIFF reader's own content test, so the loader could pick this class by extension
// and again by content. That is what makes a second decode possible to detect.
const TGraphicClass TCountingTIFFGraphic::Class{"TCountingTIFFGraphic",
                                                &TTIFFGraphic::Class,
                                                &MakeGraphic<TCountingTIFFGraphic>,
                                                &TTIFFGraphic::CanLoad};

struct THostileRow {
  const char* name;
  const char* file;
};
PICROVA_PRINT_ROW_BY_NAME(THostileRow)

class LoaderHostileTest : public GraphicLoaderTest,
                          public ::testing::WithParamInterface<THostileRow> {};

// A 16 x 16 page in one tile of 16384 x 16384, in a few hundred bytes.
TEST_P(LoaderHostileTest, ATiffRefusedForItsDataIsNotDecodedAgainByContent)
{
  // The assertion keeps a missing data file from passing as a refused one.
  const QByteArray bytes = testenv::ReadFile(testenv::DataPath(GetParam().file));
  ASSERT_FALSE(bytes.isEmpty());
  const QString path = Put("hostile.tif", bytes);
  const std::string refusal = readertest::InvalidText("TIF/TIFF");
  try {
    Load(path);
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message().toStdString(), refusal);
  }

  // The same reader knows the file by its extension and by its content.
  TFileFormatList formats;
  // A separate list maps "tif" to the counting class, whereas the fixture's list used above has
  // the ordinary formats.
  formats.RegisterFileFormat("tif", "TIFF", "", false, TCountingTIFFGraphic::Class);
  TCountingTIFFGraphic::Decodes = 0;
  int count = -1;
  try {
    LoadGraphicFromFile(formats, path, 0, count);
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message().toStdString(), refusal);
  }
  // Two would mean that the refusal by extension was followed by another attempt with the same
  // class by content.
  EXPECT_EQ(TCountingTIFFGraphic::Decodes, 1);
}

INSTANTIATE_TEST_SUITE_P(
  Files, LoaderHostileTest,
  ::testing::Values(THostileRow{"unknown_compression", "tiff-tile-unknown-compression.tif"},
                    THostileRow{"jpeg_compression", "tiff-tile-jpeg-compression.tif"}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicLoaderTest, AMissingFileRaisesTheFileError)
{
  // One name belongs to the JPEG class and one to a reader, so both kinds must report a missing
  // file as a file error and not as a bad format.
  EXPECT_THROW(Load(FDir.filePath("none.jpg")), EGraphicFileError);
  EXPECT_THROW(Load(FDir.filePath("none.pcx")), EGraphicFileError);
}

// ---- the JPEG scale

struct TScaleRow {
  const char* name;
  int width;
  int height;
  // The box the picture is wanted for. QSize() is invalid, with both sides at -1, and stands for
  // no hint.
  QSize hint;
  TJPEGScale scale;
  int scaledWidth;
  int scaledHeight;
};
PICROVA_PRINT_ROW_BY_NAME(TScaleRow)

class LoaderScaleTest : public GraphicLoaderTest, public ::testing::WithParamInterface<TScaleRow> {};

TEST_P(LoaderScaleTest, AHintPicksTheLargestReductionThatStillCoversTheBox)
{
  const TScaleRow& row = GetParam();
  const std::unique_ptr<TGraphic> picture =
    Load(Put("a.jpg", loaderfix::Jpeg(row.width, row.height, 75)), 0, row.hint);
  auto* jpeg = dynamic_cast<TJPEGImage*>(picture.get());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->Scale(), row.scale);
  // A reduced picture is set to decode for speed, and one at full size for quality.
  EXPECT_EQ(jpeg->Performance(), row.scale == TJPEGScale::jsFullSize
                                   ? TJPEGPerformance::jpBestQuality
                                   : TJPEGPerformance::jpBestSpeed);
  // Reported before decoding and decoded at that size.
  EXPECT_EQ(QSize(jpeg->Width(), jpeg->Height()), QSize(row.scaledWidth, row.scaledHeight));
  // Must stay ahead of the Image() call below, which makes the decoded image. It shows that the
  // width and height above were known without decoding.
  EXPECT_FALSE(jpeg->HasDecodedImage());
  EXPECT_EQ(jpeg->Image().size(), QSize(row.scaledWidth, row.scaledHeight));
}

INSTANTIATE_TEST_SUITE_P(
  Sizes, LoaderScaleTest,
  ::testing::Values(
    TScaleRow{"camera_eighth", 4000, 3000, {100, 100}, TJPEGScale::jsEighth, 500, 375},
    TScaleRow{"portrait_eighth", 3000, 4000, {100, 100}, TJPEGScale::jsEighth, 375, 500},
    TScaleRow{"quarter", 640, 480, {100, 100}, TJPEGScale::jsQuarter, 160, 120},
    TScaleRow{"half", 300, 150, {100, 100}, TJPEGScale::jsHalf, 150, 75},
    TScaleRow{"full", 150, 150, {100, 100}, TJPEGScale::jsFullSize, 150, 150},
    TScaleRow{"one_side_is_enough", 800, 100, {100, 100}, TJPEGScale::jsEighth, 100, 13},
    TScaleRow{"exactly_twice", 200, 200, {100, 100}, TJPEGScale::jsHalf, 100, 100},
    TScaleRow{"no_hint", 640, 480, QSize(), TJPEGScale::jsFullSize, 640, 480},
    TScaleRow{"empty_hint", 640, 480, {100, 0}, TJPEGScale::jsFullSize, 640, 480}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicLoaderTest, OtherPicturesIgnoreTheHint)
{
  // The hint is far smaller than the picture, so a reader that did apply it would give a visibly
  // different size.
  const std::unique_ptr<TGraphic> picture = Load(Put("a.png", Encoded(Small(400, 300), "PNG")), 0,
                                                 QSize(10, 10));
  EXPECT_EQ(QSize(picture->Width(), picture->Height()), QSize(400, 300));
}

// ---- readers: resolution and pages

struct TResolutionRow {
  const char* name;
  // Width, height, then the horizontal and vertical resolution, so {8, 6, 300, 150} is an 8 x 6
  // page at 300 by 150.
  TPage page;
  float x;
  float y;
};
PICROVA_PRINT_ROW_BY_NAME(TResolutionRow)

class LoaderResolutionTest : public GraphicLoaderTest,
                             public ::testing::WithParamInterface<TResolutionRow> {};

TEST_P(LoaderResolutionTest, AResolutionThatIsNoneOrTheImageSizeIsReset)
{
  const TResolutionRow& row = GetParam();
  const std::unique_ptr<TGraphic> picture = Load(Put("a.tpgs", loaderfix::PagesFile({row.page})));
  auto* reader = dynamic_cast<TReaderGraphic*>(picture.get());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->ImageProperties().XResolution, row.x);
  EXPECT_EQ(reader->ImageProperties().YResolution, row.y);
}

// Both values go back to 0 if either is zero or negative, or if the pair equals the width and
// height in that order. One matching side is not enough: 8 x 6 with a resolution of 8 by 72 keeps
// it.
INSTANTIATE_TEST_SUITE_P(
  Pages, LoaderResolutionTest,
  ::testing::Values(TResolutionRow{"stated", {8, 6, 300, 150}, 300, 150},
                    TResolutionRow{"equal_to_size", {8, 6, 8, 6}, 0, 0},
                    TResolutionRow{"swapped_size_is_a_resolution", {8, 6, 6, 8}, 6, 8},
                    TResolutionRow{"only_width_equal", {8, 6, 8, 72}, 8, 72},
                    TResolutionRow{"x_zero", {8, 6, 0, 72}, 0, 0},
                    TResolutionRow{"y_negative", {8, 6, 72, -1}, 0, 0}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicLoaderTest, ThePageIndexReachesTheReaderWhichReportsItsPageCount)
{
  // The widths 5, 6 and 7 identify the pages, so the width alone tells which one was decoded.
  const QByteArray file =
    loaderfix::PagesFile({TPage{5, 2}, TPage{6, 2}, TPage{7, 2}});
  const QString path = Put("pages.tpgs", file);
  for (int index : {0, 1, 2}) {
    const std::unique_ptr<TGraphic> picture = Load(path, index);
    EXPECT_EQ(picture->Width(), 5 + index);
    EXPECT_EQ(FCount, 3);
  }
  // Valid indexes run from 0 to 2; one past the end is an error and does not fall back to another
  // page.
  EXPECT_THROW(Load(path, 3), EInvalidGraphic);
  // Found by content, the page index still counts.
  EXPECT_EQ(Load(Put("pages.sgi", file), 2)->Width(), 7);
  EXPECT_EQ(FClass, &TPagesGraphic::Class);
  // Other pictures load as they are; they report no pages.
  const std::unique_ptr<TGraphic> jpeg = Load(Put("a.jpg", loaderfix::Jpeg(9, 9)), 2);
  // Index 2 is ignored for a JPEG, and the count becomes 0 instead of the -1 that Load set.
  EXPECT_EQ(jpeg->Width(), 9);
  EXPECT_EQ(FCount, 0);
}

// ---- stopping

TEST_F(GraphicLoaderTest, AnAbortFromTheProgressEventEndsTheLoadAtOnce)
{
  const QByteArray file = loaderfix::PagesFile({TPage{4, 20}});
  // The first name reaches the test reader by extension and the second by content, so the abort is
  // tried on both routes.
  for (const char* name : {"a.tpgs", "a.pcx"}) {
    SCOPED_TRACE(name);
    int rows = 0;
    // Replaced in each round before the load, because the previous lambda refers to a counter that
    // no longer exists.
    TPagesGraphic::RowHook = [&](int) { ++rows; };
    const TGraphicProgressEvent abortAtRow3 = [](TGraphic&, TProgressStage stage, int percent,
                                                 bool, const QRect&, const QString&) {
      if (stage == TProgressStage::psRunning && percent >= 15)
        throw EGraphicAbort();
    };
    // Neither swallowed as an error nor followed by a try by content.
    EXPECT_THROW(Load(Put(name, file), 0, QSize(), abortAtRow3), EGraphicAbort);
    // With 20 rows each one is worth 5 percent, so row 3 is the first to reach 15, and by then the
    // hook has run for rows 0 to 3. A second attempt after the abort would push the count past 4.
    EXPECT_EQ(rows, 4);
  }
}

}  // namespace
