#include "imaging/jpeg_transform.h"

#include "core/file_helpers.h"
#include "imaging/exif_reader.h"
#include "imaging/jpeg_image.h"
#include "tests/imaging/jpeg_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using jpegfix::EncodeReference;
using jpegfix::ExifPayload;
using jpegfix::FirstSegmentPayload;
using jpegfix::InsertAfterSoi;
using jpegfix::Segment;
using jpegfix::TestPicture;
using jpegfix::TTiffBlock;

// 100 x 60 at 4:2:0: the MCU is 16 x 16, so the right column (4 pixels) and
// the bottom row (12 pixels) of blocks are partial.
QByteArray Photo()
{
  return EncodeReference(TestPicture(100, 60), 90, 2);
}

QStringList ExifLines(const QByteArray& jpeg)
{
  QByteArray bytes = jpeg;
  QBuffer buffer(&bytes);
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  QStringList lines;
  ReadExifTags(buffer, lines);
  return lines;
}

// A camera-style EXIF block: Orientation 6 and both resolution pairs,
// the pixel size, and interoperability with the related image size.
TTiffBlock CameraBlock(bool little)
{
  TTiffBlock t(little);
  t.Rationals(300, {{300, 1}});
  t.Rationals(308, {{72, 1}});
  t.Rationals(316, {{4000, 3}});
  t.Rationals(324, {{3000, 7}});
  t.Dir(8, {t.Short(0x0112, 6), t.Far(0x011A, 5, 1, 300), t.Far(0x011B, 5, 1, 308),
            t.Short(0x0128, 2), t.Long(0x8769, 100)});
  t.Dir(100, {t.Long(0xA002, 100), t.Long(0xA003, 60), t.Long(0xA005, 200),
              t.Far(0xA20E, 5, 1, 316), t.Far(0xA20F, 5, 1, 324)});
  t.Dir(200, {t.Inline(0x0001, 2, 4, "R98"), t.Short(0x1001, 100), t.Short(0x1002, 60)});
  return t;
}

QByteArray CameraPhoto(bool little)
{
  return InsertAfterSoi(Photo(), {Segment(0xE1, ExifPayload(CameraBlock(little).Data()))});
}

// ---------------------------------------------------------------- operations

struct TOpRow {
  const char* name;
  TJpegTransform operation;
  int width;
  int height;
};
PICROVA_PRINT_ROW_BY_NAME(TOpRow)

class JpegTransformOp : public testing::TestWithParam<TOpRow> {};

TEST_P(JpegTransformOp, TrimsThePartialEdgeBlocksItMoves)
{
  const QByteArray out = TransformJpegData(Photo(), GetParam().operation, false);
  const TJpegHeader header = ReadJpegHeader(out);
  EXPECT_EQ(header.width, GetParam().width);
  EXPECT_EQ(header.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Rows, JpegTransformOp,
                         testing::Values(TOpRow{"flip_h", jt_FLIP_H, 96, 60},
                                         TOpRow{"flip_v", jt_FLIP_V, 100, 48},
                                         TOpRow{"transpose", jt_TRANSPOSE, 60, 100},
                                         TOpRow{"transverse", jt_TRANSVERSE, 48, 96},
                                         TOpRow{"rot_90", jt_ROT_90, 48, 100},
                                         TOpRow{"rot_180", jt_ROT_180, 96, 48},
                                         TOpRow{"rot_270", jt_ROT_270, 60, 96}));

TEST(JpegTransform, AQuarterTurnMovesThePixels)
{
  const QImage source = TestPicture(96, 48);
  const QByteArray jpeg = EncodeReference(source, 95, 0);
  TJPEGImage before;
  before.LoadFromBytes(jpeg);
  TJPEGImage after;
  after.LoadFromBytes(TransformJpegData(jpeg, jt_ROT_90, true));
  const QImage expected = before.Image().transformed(QTransform().rotate(90));
  ASSERT_EQ(after.Image().size(), expected.size());
  // Coefficients move exactly; only rounding of the inverse DCT differs.
  for (const QPoint p : {QPoint(0, 0), QPoint(47, 95), QPoint(20, 30), QPoint(40, 5)}) {
    const QRgb a = after.Image().pixel(p), b = expected.pixel(p);
    EXPECT_NEAR(qRed(a), qRed(b), 3) << p.x() << "," << p.y();
    EXPECT_NEAR(qGreen(a), qGreen(b), 3);
    EXPECT_NEAR(qBlue(a), qBlue(b), 3);
  }
}

TEST(JpegTransform, PerfectRefusesPartialEdgeBlocks)
{
  EXPECT_THROW(TransformJpegData(Photo(), jt_ROT_90, true), EJPEGError);
  EXPECT_NO_THROW(TransformJpegData(Photo(), jt_TRANSPOSE, true));
}

TEST(JpegTransform, NotAJpegFailsWithTheNumberedMessage)
{
  try {
    TransformJpegData("\x89PNG\r\n", jt_ROT_90, false);
    FAIL() << "transformed";
  } catch (const EJPEGError& error) {
    EXPECT_TRUE(error.Message().startsWith(QString("JPEG error #%1: ").arg(error.Code())))
      << error.what();
  }
}

TEST(JpegTransform, AnUnnamedSamplingLayoutIsRefusedWithTheLibrarysText)
{
  const QByteArray odd = jpegfix::EncodeWithSampling(TestPicture(48, 32), 3, 1);
  TJPEGImage decoded;
  decoded.LoadFromBytes(odd);
  EXPECT_EQ(decoded.Image().size(), QSize(48, 32));  // decoding copes
  try {
    TransformJpegData(odd, jt_ROT_90, false);
    FAIL() << "transformed";
  } catch (const EJPEGError& error) {
    EXPECT_EQ(error.Message(),
              QString("tjTransform(): Could not determine subsampling type for JPEG image"));
  }
}

// ---------------------------------------------------------------- EXIF

class JpegTransformExif : public testing::TestWithParam<bool> {};

TEST_P(JpegTransformExif, AQuarterTurnSetsOrientationAndSwapsThePairs)
{
  const bool little = GetParam();
  const QByteArray source = CameraPhoto(little);
  const QByteArray out = TransformJpegData(source, jt_ROT_90, false);
  EXPECT_EQ(jpegfix::MarkerList(out).front(), 0xE1);  // no JFIF put in front
  const QByteArray before = FirstSegmentPayload(source, 0xE1);
  const QByteArray after = FirstSegmentPayload(out, 0xE1);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(ExifLines(out),
            QStringList({"Orientation=1", "XResolution=72/1", "YResolution=300/1",
                         "ResolutionUnit=2", "PixelXDimension=48", "PixelYDimension=100",
                         "InteroperabilityIndex=R98", "RelatedImageWidth=60",
                         "RelatedImageLength=100", "FocalPlaneXResolution=3000/7",
                         "FocalPlaneYResolution=4000/3"}));
  // Orientation as stored: type 3, count 1, a 16-bit 1 then two zero bytes.
  TTiffBlock t(little);
  const QByteArray entry = t.U16(0x0112) + t.U16(3) + t.U32(1) + t.U16(1) + QByteArray(2, '\0');
  EXPECT_EQ(after.mid(6 + 10, 12), entry);
}

TEST_P(JpegTransformExif, AFlipLeavesTheBlockAsItWas)
{
  // Whole blocks only: with trimming, the library corrects the pixel width.
  const QByteArray source =
    InsertAfterSoi(EncodeReference(TestPicture(96, 48)),
                   {Segment(0xE1, ExifPayload(CameraBlock(GetParam()).Data()))});
  const QByteArray out = TransformJpegData(source, jt_FLIP_H, false);
  EXPECT_EQ(FirstSegmentPayload(out, 0xE1), FirstSegmentPayload(source, 0xE1));
}

TEST_P(JpegTransformExif, AJfifFirstFileKeepsItsBlock)
{
  const QByteArray jfif = EncodeReference(TestPicture(100, 60), 90, 2, false, true);
  ASSERT_EQ(jpegfix::MarkerList(jfif), std::vector<std::uint8_t>{0xE0});
  const QByteArray exif = Segment(0xE1, ExifPayload(CameraBlock(GetParam()).Data()));
  // After the APP0.
  const QByteArray source = jfif.left(20) + exif + jfif.mid(20);
  ASSERT_EQ(jpegfix::MarkerList(source), (std::vector<std::uint8_t>{0xE0, 0xE1}));
  const QByteArray out = TransformJpegData(source, jt_ROT_90, false);
  EXPECT_EQ(FirstSegmentPayload(out, 0xE1), FirstSegmentPayload(source, 0xE1));
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, JpegTransformExif, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "little" : "big");
                         });

TEST(JpegTransformExif, AMalformedBlockIsLeftUntouched)
{
  QByteArray tiff = CameraBlock(true).Data();
  tiff[2] = 43;  // not a TIFF header
  const QByteArray source = InsertAfterSoi(Photo(), {Segment(0xE1, ExifPayload(tiff))});
  const QByteArray out = TransformJpegData(source, jt_ROT_270, false);
  EXPECT_EQ(FirstSegmentPayload(out, 0xE1), FirstSegmentPayload(source, 0xE1));
}

// ---------------------------------------------------------------- the fix-up

QByteArray Fixed(QByteArray tiff)
{
  ResetExifOrientation(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(tiff.data()),
                                               std::size_t(tiff.size())));
  return tiff;
}

struct TFixRow {
  const char* name;
  std::function<QByteArray()> block;
};
PICROVA_PRINT_ROW_BY_NAME(TFixRow)

class ExifFixupUntouched : public testing::TestWithParam<TFixRow> {};

TEST_P(ExifFixupUntouched, LeavesEveryByte)
{
  const QByteArray block = GetParam().block();
  EXPECT_EQ(Fixed(block), block);
}

INSTANTIATE_TEST_SUITE_P(
  Rows, ExifFixupUntouched,
  testing::Values(
    TFixRow{"too_short", [] { return CameraBlock(true).Data().left(11); }},
    TFixRow{"bad_byte_order",
            [] {
              QByteArray b = CameraBlock(true).Data();
              b[1] = 'M';
              return b;
            }},
    TFixRow{"bad_magic",
            [] {
              QByteArray b = CameraBlock(false).Data();
              b[3] = 0;
              return b;
            }},
    TFixRow{"ifd0_beyond_the_block",
            [] {
              TTiffBlock t(false, 400);
              t.Dir(8, {t.Short(0x0112, 6)});
              return t.Data();
            }},
    TFixRow{"entries_past_the_end",
            [] {
              // The count claims more entries than there are: the only whole
              // entry is not an Orientation, the rest is cut off.
              TTiffBlock t(true);
              t.Put(8, t.U16(50) + t.U16(0x0100) + t.U16(3) + t.U32(1) + t.U32(9) +
                         t.U16(0x0112) + t.U16(3));
              return t.Data();
            }}));

TEST(ExifFixup, FollowsPointersOnceAndStopsAtLoops)
{
  TTiffBlock t(true);
  // IFD0 points to an EXIF directory that points back to IFD0 and to itself.
  t.Dir(8, {t.Short(0x0112, 8), t.Long(0x8769, 100)});
  t.Dir(100, {t.Long(0x8769, 8), t.Long(0xA005, 100), t.Short(0x0112, 3)});
  const QByteArray fixed = Fixed(t.Data());
  EXPECT_EQ(fixed.mid(10, 12), t.U16(0x0112) + t.U16(3) + t.U32(1) + t.U16(1) + t.U16(0));
  EXPECT_EQ(fixed.mid(102 + 24, 12), t.U16(0x0112) + t.U16(3) + t.U32(1) + t.U16(1) + t.U16(0));
}

TEST(ExifFixup, SwapsOnlyPartnersMetInOneDirectory)
{
  TTiffBlock t(false);
  // X then an unrelated pair member, then Y: only the last remembered tag
  // counts, so X is forgotten and nothing of the resolutions is swapped.
  t.Dir(8, {t.Far(0x011A, 5, 1, 300), t.Far(0xA20E, 5, 1, 308), t.Far(0x011B, 5, 1, 316),
            t.Long(0x8769, 100)});
  // Y in one directory, X in another: not partners.
  t.Dir(100, {t.Far(0x1002, 3, 1, 0)});
  const QByteArray fixed = Fixed(t.Data());
  EXPECT_EQ(fixed, t.Data());

  TTiffBlock u(false);
  u.Dir(8, {u.Short(0x1002, 60), u.Short(0x0100, 1), u.Long(0x1001, 100, 4)});
  const QByteArray swapped = Fixed(u.Data());
  EXPECT_EQ(swapped.mid(10, 12), u.U16(0x1002) + u.U16(4) + u.U32(1) + u.U32(100));
  EXPECT_EQ(swapped.mid(34, 12), u.U16(0x1001) + u.U16(3) + u.U32(1) + u.U16(60) + u.U16(0));
}

// ---------------------------------------------------------------- crop

TEST(JpegCrop, StartsOnTheMcuGridAndStaysInTheImage)
{
  TJPEGImageEx jpeg;
  jpeg.LoadFromBytes(Photo());
  jpeg.Crop(20, 10, 40, 30, false);
  EXPECT_EQ(QSize(jpeg.Width(), jpeg.Height()), QSize(40, 30));  // from (16, 0)

  TJPEGImageEx edge;
  edge.LoadFromBytes(Photo());
  edge.Crop(90, 50, 1000, 1000, false);  // from (80, 48), to the edges
  EXPECT_EQ(QSize(edge.Width(), edge.Height()), QSize(20, 12));

  TJPEGImageEx outside;
  outside.LoadFromBytes(Photo());
  outside.Crop(-5, 500, 10, 10, false);  // offsets limited to the image: (0, 48)
  EXPECT_EQ(QSize(outside.Width(), outside.Height()), QSize(10, 10));
}

TEST(JpegImageEx, TransformReplacesTheDataAndDropsThePixels)
{
  TJPEGImageEx jpeg;
  jpeg.LoadFromBytes(CameraPhoto(true));
  ASSERT_EQ(jpeg.Image().size(), QSize(100, 60));
  jpeg.Transform(jt_ROT_90, false);
  EXPECT_FALSE(jpeg.HasDecodedImage());
  EXPECT_EQ(QSize(jpeg.Width(), jpeg.Height()), QSize(48, 100));
  EXPECT_EQ(jpeg.Image().size(), QSize(48, 100));
  EXPECT_EQ(ExifLines(jpeg.Data()).front(), "Orientation=1");
}

// ---------------------------------------------------------------- files

class TransformFile : public testing::Test {
protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  void SetDate(const QString& path, const QDateTime& when)
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }
  QTemporaryDir dir;
  const QDateTime when = QDateTime(QDate(2009, 7, 14), QTime(15, 20, 0));
};

TEST_F(TransformFile, WritesTheTargetWithTheSourcesDate)
{
  testenv::WriteFile(Path("a.jpg"), CameraPhoto(false));
  SetDate(Path("a.jpg"), when);
  EXPECT_EQ(TransformJpegFile(Path("a.jpg"), Path("b.jpg"), jt_ROT_90, true), 0);
  EXPECT_EQ(QFileInfo(Path("b.jpg")).lastModified(), when);
  const QByteArray out = testenv::ReadFile(Path("b.jpg"));
  EXPECT_EQ(ReadJpegHeader(out).width, 48);
  EXPECT_EQ(ExifLines(out).front(), "Orientation=1");
  EXPECT_EQ(testenv::ReadFile(Path("a.jpg")), CameraPhoto(false));  // source untouched
}

TEST_F(TransformFile, APngNamedJpgIsNotReadable)
{
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(Path("p.jpg"), "PNG"));
  EXPECT_EQ(TransformJpegFile(Path("p.jpg"), Path("q.jpg"), jt_ROT_90, false), 1);
  EXPECT_EQ(TransformJpegFile(Path("missing.jpg"), Path("q.jpg"), jt_ROT_90, false), 1);
  EXPECT_FALSE(QFile::exists(Path("q.jpg")));
}

TEST_F(TransformFile, ATransformFailureIsTwo)
{
  testenv::WriteFile(Path("odd.jpg"), jpegfix::EncodeWithSampling(TestPicture(48, 32), 3, 1));
  EXPECT_EQ(TransformJpegFile(Path("odd.jpg"), Path("out.jpg"), jt_ROT_270, false), 2);
  EXPECT_FALSE(QFile::exists(Path("out.jpg")));
}

TEST_F(TransformFile, AnUnwritableTargetIsThree)
{
  testenv::WriteFile(Path("a.jpg"), Photo());
  EXPECT_EQ(TransformJpegFile(Path("a.jpg"), Path("no/such/folder/b.jpg"), jt_FLIP_H, false), 3);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  EXPECT_EQ(TransformJpegFile(Path("a.jpg"), Path("folder"), jt_FLIP_H, false), 3);
}

TEST_F(TransformFile, ReportsProgressToTheCaller)
{
  testenv::WriteFile(Path("a.jpg"), Photo());
  std::vector<TProgressStage> stages;
  const TGraphicProgressEvent event = [&](TGraphic&, TProgressStage stage, int, bool,
                                          const QRect&, const QString&) {
    stages.push_back(stage);
  };
  EXPECT_EQ(TransformJpegFile(Path("a.jpg"), Path("b.jpg"), jt_ROT_180, false, event), 0);
  EXPECT_EQ(stages, (std::vector<TProgressStage>{TProgressStage::psStarting,
                                                 TProgressStage::psEnding}));
}

}  // namespace
