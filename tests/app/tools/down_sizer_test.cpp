/*
 * Runs TDownSizer on real pictures in temporary folders and inspects the files it leaves. The
 * tests cover the name and size of each copy, when a JPEG is copied byte for byte instead of
 * encoded again, file dates, the output list, and which failures end a run. SizeRow drives the
 * table of sizes, and DownSizerOrientation repeats one check for each EXIF orientation. The
 * fixture supplies a private settings store, since the user box is read from there, and a sink
 * that records messages.
 */
#include "app/tools/down_sizer.h"

#include "core/date_time.h"
#include "core/files/file_helpers.h"
#include "core/message_sink.h"
#include "core/system/user_registry.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/tools/tool_fixtures.h"
#include "imaging/jpeg/exif_reader.h"
#include "tests/imaging/jpeg_fixtures.h"
#include "tests/imaging/tiff_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTransform>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using toolfix::ImageSize;

// The guard holds a pointer to FSink and is declared after it, so it is destroyed first and the
// sink outlives its use.
class DownSizer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    toolfix::EnsureFormats();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    ASSERT_TRUE(FDir.isValid());
  }
  QString Path(const QString& name) const { return FDir.filePath(name); }
  static TDownSizeOpt Opt(TDownSize size, bool keepDate = false) { return {size, keepDate}; }

  TPrivateStore FStore;
  TRecordingMessageSink FSink;
  TScopedMessageSink FSinkGuard{&FSink};
  QTemporaryDir FDir;
};

enum class TKind { Jpeg, Png, Tiff };

// An RGB TIFF of the tools' test picture.
void WriteTiff(const QString& path, int width, int height)
{
  const QImage picture = toolfix::Picture(width, height);
  tifftest::TTiffPage page{.width = std::uint32_t(width), .height = std::uint32_t(height),
                           .samples = 3, .photometric = PHOTOMETRIC_RGB};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The samples go in row by row as red, green, blue, which makes width * height * 3 bytes, as
      // samples = 3 announces.
      const QRgb rgb = picture.pixel(x, y);
      page.pixels.insert(page.pixels.end(), {std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)),
                                             std::uint8_t(qBlue(rgb))});
    }
  testenv::WriteFile(path, tifftest::WriteTiff(page));
}

// One source picture and the copy expected from it. The target is spelled out in full, since its
// name carries the size of the chosen box and not that of the picture: a 500 x 400 source still
// gives "_(640_x_480)".
struct SizeRow {
  const char* name;
  const char* source;
  TKind kind;
  int width;
  int height;
  TDownSize size;
  const char* target;
  int targetWidth;
  int targetHeight;
  bool copied;  // the target holds the source's bytes
};
PICROVA_PRINT_ROW_BY_NAME(SizeRow)

class DownSizerSizes : public DownSizer, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(DownSizerSizes, WritesTheCopyBesideTheOriginal)
{
  const SizeRow& row = GetParam();
  const QString source = Path(QString::fromLatin1(row.source));
  switch (row.kind) {
  case TKind::Jpeg: toolfix::WriteJpeg(source, row.width, row.height); break;
  case TKind::Png: toolfix::WritePng(source, row.width, row.height); break;
  case TKind::Tiff: WriteTiff(source, row.width, row.height); break;
  }
  TDownSizer::QuickDownSize({source}, Opt(row.size));
  const QString target = Path(QString::fromLatin1(row.target));
  // On failure the folder's listing is printed, which shows under what other name a copy was
  // written.
  ASSERT_TRUE(QFileInfo::exists(target)) << QDir(FDir.path()).entryList().join(", ").toStdString();
  // FF D8 opens a JPEG stream. Checking the bytes matters for PNG and TIFF sources, where the
  // extension alone would prove nothing.
  EXPECT_TRUE(testenv::ReadFile(target).startsWith("\xFF\xD8")) << "a JPEG";
  EXPECT_EQ(ImageSize(target), QSize(row.targetWidth, row.targetHeight));
  // Equality is tested in both directions: a row with copied = false fails if the source's bytes
  // were merely passed on.
  EXPECT_EQ(testenv::ReadFile(target) == testenv::ReadFile(source), row.copied);
  EXPECT_TRUE(FSink.Messages().empty());
}

// A picture is shrunk when its larger side exceeds the box's larger side, and then has to fit the
// box on both sides. 1500 x 1000 becomes 640 wide and 1000 * 640 / 1500 = 427 high. 436 x 547
// stays as it is, since 547 is below 640, although it is higher than 480. 1000 x 1500 becomes 480
// high and 320 wide; only for ds320 is the box turned, which allows 320 high and 213 wide.
const SizeRow kSizeRows[] = {
  {"LargePhotoShrunkKeepsTheExtensionCase", "beach.JPG", TKind::Jpeg, 1500, 1000, ds640,
   "beach_(640_x_480).JPG", 640, 427, false},
  {"SmallJpegCopiedUnchanged", "small.jpg", TKind::Jpeg, 500, 400, ds640,
   "small_(640_x_480).jpg", 500, 400, true},
  {"SmallPngWrittenAsJpegOfItsSize", "chart.png", TKind::Png, 500, 400, ds640,
   "chart_(640_x_480).jpg", 500, 400, false},
  {"PortraitIntoTheTurnedHandheldBox", "tall.jpg", TKind::Jpeg, 1000, 1500, ds320,
   "tall_(320_x_240).jpg", 213, 320, false},
  {"PortraitIntoTheSmallBox", "tall.jpg", TKind::Jpeg, 1000, 1500, ds640,
   "tall_(640_x_480).jpg", 320, 480, false},
  // The larger side fits the box's larger side: kept 500 high.
  {"TallerThanTheBoxCopied", "wide.jpg", TKind::Jpeg, 600, 500, ds640,
   "wide_(640_x_480).jpg", 600, 500, true},
  {"TiffWhoseLargerSideFitsWrittenAtItsSize", "tall.tif", TKind::Tiff, 436, 547, ds640,
   "tall_(640_x_480).jpg", 436, 547, false},
  {"JpegWhoseLargerSideFitsCopied", "tall.jpg", TKind::Jpeg, 436, 547, ds640,
   "tall_(640_x_480).jpg", 436, 547, true},
  {"TiffOverTheBoxShrunk", "over.tif", TKind::Tiff, 800, 600, ds640, "over_(640_x_480).jpg",
   640, 480, false},
  {"JpegOverTheBoxShrunk", "over.jpg", TKind::Jpeg, 800, 600, ds640, "over_(640_x_480).jpg",
   640, 480, false},
  {"TiffOfTheBoxWrittenAtItsSize", "box.tif", TKind::Tiff, 640, 480, ds640,
   "box_(640_x_480).jpg", 640, 480, false},
  {"JpegOfTheBoxCopied", "box.jpg", TKind::Jpeg, 640, 480, ds640, "box_(640_x_480).jpg", 640,
   480, true},
  {"UserBoxByDefault", "user.png", TKind::Png, 800, 800, dsUser, "user_(320_x_400).jpg", 320,
   320, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, DownSizerSizes, ::testing::ValuesIn(kSizeRows));

TEST_F(DownSizer, RepeatedRunsNumberTheirCopies)
{
  const QString source = Path("a.jpg");
  toolfix::WriteJpeg(source, 900, 600);
  // The source is the same each time, so the second and third run find the plain name taken and
  // must number theirs without overwriting an earlier copy.
  for (int i = 0; i < 3; ++i)
    TDownSizer::QuickDownSize({source}, Opt(ds640));
  EXPECT_TRUE(QFileInfo::exists(Path("a_(640_x_480).jpg")));
  EXPECT_TRUE(QFileInfo::exists(Path("a_(640_x_480) (2).jpg")));
  EXPECT_TRUE(QFileInfo::exists(Path("a_(640_x_480) (3).jpg")));
}

TEST_F(DownSizer, KeepsTheFileDateWhenAsked)
{
  const QString source = Path("old.png");
  toolfix::WritePng(source, 1000, 800);
  const TDateTime old = datetime::EncodeDateTime(2001, 6, 1, 12);
  ASSERT_TRUE(SetFileDateTime(source, old));
  // A copied JPEG keeps it in any case.
  const QString jpeg = Path("photo.jpg");
  // 300 x 200 fits the box, so this file takes the copying path while the PNG is encoded anew.
  toolfix::WriteJpeg(jpeg, 300, 200);
  ASSERT_TRUE(SetFileDateTime(jpeg, old));

  // The order of the runs fixes the names: the copies with the kept date get the plain names,
  // those of the second run get " (2)".
  TDownSizer::QuickDownSize({source, jpeg}, Opt(ds640, true));
  TDownSizer::QuickDownSize({source, jpeg}, Opt(ds640, false));
  const auto dateOf = [](const QString& name) {
    TDateTime date = 0;
    EXPECT_TRUE(GetFileDateTime(name, date)) << name.toStdString();
    return date;
  };
  // Dates count in days, so 1.0 / 86400 is a tolerance of one second.
  EXPECT_NEAR(dateOf(Path("old_(640_x_480).jpg")), old, 1.0 / 86400);
  // A PNG's copy is a new file and takes the current date when the option is off; 1000 days after
  // June 2001 is far enough from the old date to tell them apart.
  EXPECT_GT(dateOf(Path("old_(640_x_480) (2).jpg")), old + 1000) << "written today";
  EXPECT_NEAR(dateOf(Path("photo_(640_x_480).jpg")), old, 1.0 / 86400);
  EXPECT_NEAR(dateOf(Path("photo_(640_x_480) (2).jpg")), old, 1.0 / 86400);
}

TEST_F(DownSizer, AnUnloadableFileIsSkippedAndTheRunGoesOn)
{
  testenv::WriteFile(Path("broken.jpg"), "not a picture at all");
  testenv::WriteFile(Path("song.mp3"), QByteArray(200, 'x'));
  toolfix::WritePng(Path("good.png"), 700, 700);
  QStringList written;
  // The good picture stands last, so its copy shows that the run went on past both failures.
  TDownSizer::QuickDownSizeEx({Path("broken.jpg"), Path("song.mp3"), Path("good.png")}, written,
                              Opt(ds640), QString());
  EXPECT_EQ(written, QStringList{Path("good_(640_x_480).jpg")});
  EXPECT_FALSE(QFileInfo::exists(Path("broken_(640_x_480).jpg")));
  EXPECT_FALSE(QFileInfo::exists(Path("song_(640_x_480).jpg"))) << "no picture of the sound glyph";
  EXPECT_EQ(ImageSize(Path("good_(640_x_480).jpg")), QSize(480, 480));
}

TEST_F(DownSizer, AFailedSaveOrCopyEndsTheRun)
{
  // The copy's name outgrows the file system's 255 bytes: its write fails.
  const QString longStem(240, u'n');
  // With 240 letters the source's name still fits, at 244 bytes. The copy adds the 12 bytes of
  // "_(640_x_480)" and the 4 of ".jpg", which makes 256, one too many.
  for (const bool jpeg : {false, true}) {
    const QString tooLong = Path(longStem + (jpeg ? ".jpg" : ".png"));
    const QString next = Path(jpeg ? "after.jpg" : "after.png");
    if (jpeg) {
      toolfix::WriteJpeg(tooLong, 200, 100);  // fits: copied
      toolfix::WriteJpeg(next, 200, 100);
    } else {
      toolfix::WritePng(tooLong, 800, 600);  // shrunk and saved
      toolfix::WritePng(next, 800, 600);
    }
    // A file that succeeds goes first, so exactly one entry in the list shows that the run had
    // begun and stopped at the long name.
    toolfix::WritePng(Path("before.png"), 100, 100);
    QStringList written;
    TDownSizer::QuickDownSizeEx({Path("before.png"), tooLong, next}, written, Opt(ds640), QString());
    EXPECT_EQ(written.size(), 1) << (jpeg ? "copy" : "save");
    // after.png and after.jpg would both give this name, so one check serves both passes.
    EXPECT_FALSE(QFileInfo::exists(Path("after_(640_x_480).jpg"))) << "the run ended";
    // Frees the name again, so that the second pass starts from the same state as the first.
    QFile::remove(Path("before_(640_x_480).jpg"));
  }
}

TEST_F(DownSizer, IntoAnotherFolderWithItsOutputList)
{
  QTemporaryDir out;
  toolfix::WriteJpeg(Path("one.jpg"), 2000, 1000);
  toolfix::WriteJpeg(Path("two.jpg"), 100, 100);
  // The entry already in the list must survive: results are appended and the caller's list is not
  // cleared.
  QStringList written{"kept"};
  TDownSizer::QuickDownSizeEx({Path("one.jpg"), Path("two.jpg")}, written, Opt(ds800), out.path());
  EXPECT_EQ(written, (QStringList{"kept", out.filePath("one_(800_x_600).jpg"),
                                  out.filePath("two_(800_x_600).jpg")}));
  // 2000 x 1000 is scaled by 800 / 2000 = 0.4, which leaves it 400 high.
  EXPECT_EQ(ImageSize(out.filePath("one_(800_x_600).jpg")), QSize(800, 400));
  EXPECT_FALSE(QFileInfo::exists(Path("one_(800_x_600).jpg")));
  // Two files of one name from two folders stay apart.
  QTemporaryDir other;
  toolfix::WriteJpeg(other.filePath("one.jpg"), 2000, 1000);
  TDownSizer::QuickDownSizeEx({other.filePath("one.jpg")}, written, Opt(ds800), out.path());
  // The number depends on what the output folder holds, not on the source's folder, where the
  // plain name would still be free.
  EXPECT_EQ(written.last(), out.filePath("one_(800_x_600) (2).jpg"));

  // A folder that is not there: beside the source.
  QStringList beside;
  // The missing folder is not an error: the copy is still made and listed.
  TDownSizer::QuickDownSizeEx({Path("two.jpg")}, beside, Opt(ds800), Path("no/such/folder"));
  EXPECT_EQ(beside, QStringList{Path("two_(800_x_600).jpg")});
}

TEST_F(DownSizer, UserBoxIsReadBoundedAndUsed)
{
  EXPECT_EQ(LoadDownSizeUserBox(), (TDownSizeBox{320, 400}));
  // Written past StoreDownSizeUserBox on purpose: values out of range that are already in the
  // store have to be bounded on reading.
  ASSERT_TRUE(WriteAppRegInteger(ApplicationTitle(), "DownSizeWidth", 5));
  ASSERT_TRUE(WriteAppRegInteger(ApplicationTitle(), "DownSizeHeight", 5000));
  EXPECT_EQ(LoadDownSizeUserBox(), (TDownSizeBox{10, 2000}));
  ASSERT_TRUE(StoreDownSizeUserBox({100, 9999}));
  // Storing bounds as well: 9999 arrives in the store as 2000, and the function still reports
  // success.
  EXPECT_EQ(ReadAppRegInteger(ApplicationTitle(), "DownSizeHeight", 0), 2000);

  toolfix::WritePng(Path("box.png"), 2500, 500);
  TDownSizer::QuickDownSize({Path("box.png")}, Opt(dsUser));
  // The width decides: 100 / 2500 = 0.04, and 500 * 0.04 = 20. The name carries the bounded box
  // 100 x 2000.
  EXPECT_EQ(ImageSize(Path("box_(100_x_2000).jpg")), QSize(100, 20));
}

// A photo as a camera stores it: the upright picture turned back by its
// orientation, with an EXIF block that names the camera, the dates and the
// stored pixel size.
QImage UprightPicture(int width, int height)
{
  // Four quarters of four colours: every turn and mirror shows.
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      image.setPixel(x, y, bottom ? (right ? qRgb(240, 240, 240) : qRgb(20, 180, 20))
                                  : (right ? qRgb(20, 20, 220) : qRgb(220, 20, 20)));
    }
  return image;
}

// What a viewer shows of stored pixels with this orientation; the stored
// pixels of an orientation are those its inverse makes of the upright
// picture (6 and 8 are each other's inverse, the rest their own).
QImage Shown(const QImage& stored, int orientation)
{
  // QTransform turns clockwise for positive angles on an image, whose y axis points down, so 270
  // is a quarter turn to the left.
  const auto quarter = [](const QImage& image, int degrees) {
    return image.transformed(QTransform().rotate(degrees));
  };
  switch (orientation) {
    // The arguments of mirrored are horizontal, then vertical; both together in case 3 make a half
    // turn.
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return quarter(stored, 90).mirrored(true, false);
    case 6: return quarter(stored, 90);
    case 7: return quarter(stored, 90).mirrored(false, true);
    case 8: return quarter(stored, 270);
    default: return stored;
  }
}

QByteArray CameraExif(int orientation, int width, int height)
{
  // Builds the TIFF block by hand at fixed offsets. The first directory stands at 8 and the second
  // at 100, which the entry 0x8769 points to; the texts follow from 200 on. The places must not
  // overlap: five entries of 12 bytes, the 2-byte count and the 4-byte link end the first
  // directory at 74.
  jpegfix::TTiffBlock t(false);
  // EXIF texts end with a zero byte that is part of their length, hence the + 1.
  const auto ascii = [](const char* text) { return QByteArray(text, int(std::strlen(text)) + 1); };
  t.Put(200, ascii("Kamerawerk"));
  t.Put(220, ascii("KW 7"));
  t.Put(240, ascii("2019:07:14 15:16:17"));
  t.Put(260, ascii("2019:07:14 15:16:17"));
  // The counts include the closing zero: "Kamerawerk" has 10 letters and counts 11, "KW 7" counts
  // 5, a date of 19 characters counts 20. Changing a text means changing its count too.
  t.Dir(8, {t.Far(0x010F, 2, 11, 200), t.Far(0x0110, 2, 5, 220),
            t.Short(0x0112, std::uint16_t(orientation)), t.Far(0x0132, 2, 20, 240),
            t.Long(0x8769, 100)});
  // These are the stored pixel sizes, before any turn. The copy must replace them with its own.
  t.Dir(100, {t.Far(0x9003, 2, 20, 260), t.Long(0xA002, std::uint32_t(width)),
              t.Long(0xA003, std::uint32_t(height))});
  // 0xE1 is the APP1 marker, the segment in which a JPEG carries its EXIF data.
  return jpegfix::Segment(0xE1, jpegfix::ExifPayload(t.Data()));
}

QStringList ExifLinesOf(const QString& file)
{
  QStringList lines;
  // A broken EXIF block is not reported here: the lines read so far are returned, and the caller's
  // checks then fail with the list printed.
  try {
    (void)ReadExifTags(file, lines);
  } catch (const EExifError&) {
  }
  return lines;
}

class DownSizerOrientation : public DownSizer, public ::testing::WithParamInterface<int> {};

// The copy looks as the photo does in a viewer that heeds the orientation,
// and as well in one that does not: its pixels are upright and its EXIF
// says so, and it still names the camera and the dates.
TEST_P(DownSizerOrientation, TheCopyIsShownAsTheOriginal)
{
  const int orientation = GetParam();
  const QImage upright = UprightPicture(960, 640);
  // Only 6 and 8 swap. Storing a picture for orientation 6 means turning it 270 degrees, so that
  // the viewer's 90 degrees bring it upright again.
  const int inverse = orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
  const QImage stored = Shown(upright, inverse);
  // Guards the test's own helpers: with a wrong inverse the later comparison would blame the
  // downsizer.
  ASSERT_EQ(Shown(stored, orientation), upright);
  const QString source = Path("foto.jpg");
  testenv::WriteFile(source, jpegfix::InsertAfterSoi(toolfix::JpegBytes(stored, 95),
                                                     {CameraExif(orientation, stored.width(),
                                                                 stored.height())}));
  TDownSizer::QuickDownSize({source}, Opt(ds640));

  const QString copy = Path("foto_(640_x_480).jpg");
  TJPEGImage decoded;
  decoded.LoadFromBytes(testenv::ReadFile(copy));
  const QImage pixels = decoded.Image().convertToFormat(QImage::Format_RGB888);
  // For orientations 5 to 8 the stored picture is 640 x 960. Shrunk without being turned upright
  // it would come out as 320 x 480, so the size already shows whether the turn came before the
  // fit.
  ASSERT_EQ(pixels.size(), QSize(640, 427));
  const QImage expected =
      upright.scaled(pixels.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const jpegfix::TImageDifference difference = jpegfix::Difference(pixels, expected);
  // The pixels cannot match exactly after two JPEG encodings and a scaling. A small mean still
  // rules out a wrong turn or mirror, which would exchange whole quarters of different colours.
  EXPECT_LT(difference.mean, 4.0);

  const QStringList lines = ExifLinesOf(copy);
  // Orientation has to be 1 because the pixels are upright now; keeping the source's value would
  // make a viewer turn them a second time.
  for (const char* line : {"Make=Kamerawerk", "Model=KW 7", "DateTime=2019:07:14 15:16:17",
                           "DateTimeOriginal=2019:07:14 15:16:17", "Orientation=1",
                           "PixelXDimension=640", "PixelYDimension=427"})
    EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line << "\n"
                                                           << lines.join(u'\n').toStdString();
}

// The end of Range is exclusive, so this runs the orientations 1 to 8.
INSTANTIATE_TEST_SUITE_P(Orientations, DownSizerOrientation, ::testing::Range(1, 9),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param); });

}  // namespace
