#include "app/tools/down_sizer.h"

#include "core/date_time.h"
#include "core/files/file_helpers.h"
#include "core/message_sink.h"
#include "core/system/user_registry.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/tools/tool_fixtures.h"
#include "tests/imaging/tiff_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace {

using toolfix::ImageSize;

class DownSizer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    toolfix::EnsureFormats();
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
      const QRgb rgb = picture.pixel(x, y);
      page.pixels.insert(page.pixels.end(), {std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)),
                                             std::uint8_t(qBlue(rgb))});
    }
  testenv::WriteFile(path, tifftest::WriteTiff(page));
}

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
  ASSERT_TRUE(QFileInfo::exists(target)) << QDir(FDir.path()).entryList().join(", ").toStdString();
  EXPECT_TRUE(testenv::ReadFile(target).startsWith("\xFF\xD8")) << "a JPEG";
  EXPECT_EQ(ImageSize(target), QSize(row.targetWidth, row.targetHeight));
  EXPECT_EQ(testenv::ReadFile(target) == testenv::ReadFile(source), row.copied);
  EXPECT_TRUE(FSink.Messages().empty());
}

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
  toolfix::WriteJpeg(jpeg, 300, 200);
  ASSERT_TRUE(SetFileDateTime(jpeg, old));

  TDownSizer::QuickDownSize({source, jpeg}, Opt(ds640, true));
  TDownSizer::QuickDownSize({source, jpeg}, Opt(ds640, false));
  const auto dateOf = [](const QString& name) {
    TDateTime date = 0;
    EXPECT_TRUE(GetFileDateTime(name, date)) << name.toStdString();
    return date;
  };
  EXPECT_NEAR(dateOf(Path("old_(640_x_480).jpg")), old, 1.0 / 86400);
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
    toolfix::WritePng(Path("before.png"), 100, 100);
    QStringList written;
    TDownSizer::QuickDownSizeEx({Path("before.png"), tooLong, next}, written, Opt(ds640), QString());
    EXPECT_EQ(written.size(), 1) << (jpeg ? "copy" : "save");
    EXPECT_FALSE(QFileInfo::exists(Path("after_(640_x_480).jpg"))) << "the run ended";
    QFile::remove(Path("before_(640_x_480).jpg"));
  }
}

TEST_F(DownSizer, IntoAnotherFolderWithItsOutputList)
{
  QTemporaryDir out;
  toolfix::WriteJpeg(Path("one.jpg"), 2000, 1000);
  toolfix::WriteJpeg(Path("two.jpg"), 100, 100);
  QStringList written{"kept"};
  TDownSizer::QuickDownSizeEx({Path("one.jpg"), Path("two.jpg")}, written, Opt(ds800), out.path());
  EXPECT_EQ(written, (QStringList{"kept", out.filePath("one_(800_x_600).jpg"),
                                  out.filePath("two_(800_x_600).jpg")}));
  EXPECT_EQ(ImageSize(out.filePath("one_(800_x_600).jpg")), QSize(800, 400));
  EXPECT_FALSE(QFileInfo::exists(Path("one_(800_x_600).jpg")));
  // Two files of one name from two folders stay apart.
  QTemporaryDir other;
  toolfix::WriteJpeg(other.filePath("one.jpg"), 2000, 1000);
  TDownSizer::QuickDownSizeEx({other.filePath("one.jpg")}, written, Opt(ds800), out.path());
  EXPECT_EQ(written.last(), out.filePath("one_(800_x_600) (2).jpg"));

  // A folder that is not there: beside the source.
  QStringList beside;
  TDownSizer::QuickDownSizeEx({Path("two.jpg")}, beside, Opt(ds800), Path("no/such/folder"));
  EXPECT_EQ(beside, QStringList{Path("two_(800_x_600).jpg")});
}

TEST_F(DownSizer, UserBoxIsReadBoundedAndUsed)
{
  EXPECT_EQ(LoadDownSizeUserBox(), (TDownSizeBox{320, 400}));
  ASSERT_TRUE(WriteAppRegInteger(ApplicationTitle(), "DownSizeWidth", 5));
  ASSERT_TRUE(WriteAppRegInteger(ApplicationTitle(), "DownSizeHeight", 5000));
  EXPECT_EQ(LoadDownSizeUserBox(), (TDownSizeBox{10, 2000}));
  ASSERT_TRUE(StoreDownSizeUserBox({100, 9999}));
  EXPECT_EQ(ReadAppRegInteger(ApplicationTitle(), "DownSizeHeight", 0), 2000);

  toolfix::WritePng(Path("box.png"), 2500, 500);
  TDownSizer::QuickDownSize({Path("box.png")}, Opt(dsUser));
  EXPECT_EQ(ImageSize(Path("box_(100_x_2000).jpg")), QSize(100, 20));
}

}  // namespace
