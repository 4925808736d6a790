/*
 * Tests lossless JPEG turns, flips and crops, from bytes in memory up to files replaced in place.
 * A typical test encodes a reference picture, splices in a hand-made EXIF block, transforms it and
 * reads back the size, the pixels or the tag lines. Tables supply the cases by operation, byte
 * order, orientation or fault. The fix-up tests call ResetExifOrientation on bare TIFF bytes with
 * no JPEG around them. File tests rest on result codes: 0 success, 1 unreadable source, 2 failed
 * transform, 3 failed write. In-place tests first get a sibling file, which replaces the original
 * once committed.
 */
#include "imaging/jpeg_transform.h"

#include "core/files/file_helpers.h"
#include "imaging/jpeg/exif_reader.h"
#include "imaging/jpeg/jpeg_image.h"
#include "tests/imaging/jpeg_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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
  // The trimmed sizes in later tests come from these sides: 100 = 6 x 16 + 4 is cut to 96, and 60
  // = 3 x 16 + 12 is cut to 48.
  return EncodeReference(TestPicture(100, 60), 90, 2);
}

QStringList ExifLines(const QByteArray& jpeg)
{
  // QBuffer takes a pointer to a non-const array, so it gets a local copy that outlives the read.
  QByteArray bytes = jpeg;
  QBuffer buffer(&bytes);
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  QStringList lines;
  ReadExifTags(buffer, lines);
  return lines;
}

// A camera-style EXIF block: Orientation 6 and both resolution pairs,
// the pixel size, and interoperability with the related image size.
TTiffBlock CameraBlock(bool little, std::uint16_t orientation = 6)
{
  // Offsets are set by hand and must not overlap. A directory takes 2 bytes of count, 12 per entry
  // and 4 for the next pointer, so the five entries at 8 end at 74 and the five at 100 end at 166,
  // short of the directory at 200. The four rationals of 8 bytes each fill 300 to 331.
  TTiffBlock t(little);
  t.Rationals(300, {{300, 1}});
  t.Rationals(308, {{72, 1}});
  t.Rationals(316, {{4000, 3}});
  t.Rationals(324, {{3000, 7}});
  // Type 5 is a rational, too wide for the four value bytes of an entry, so these entries hold the
  // offset of their value. Tag 0x8769 leads to the directory at 100, and 0xA005 in that one leads
  // on to 200.
  t.Dir(8, {t.Short(0x0112, orientation), t.Far(0x011A, 5, 1, 300), t.Far(0x011B, 5, 1, 308),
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

// A partial block can stand at the right or bottom edge but not at the left or top, so an
// operation that would move it there has to cut it off. rot_90 brings the bottom row to the left,
// which turns 60 rows into 48 columns: 48 x 100. The transpose keeps both partial edges at the
// right and bottom and loses nothing.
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
  // Both sides are whole blocks at 4:4:4, so the turn passes with the perfect flag set and no
  // pixel is trimmed from the comparison.
  const QByteArray jpeg = EncodeReference(source, 95, 0);
  TJPEGImage before;
  before.LoadFromBytes(jpeg);
  TJPEGImage after;
  after.LoadFromBytes(TransformJpegData(jpeg, jt_ROT_90, true));
  const QImage expected = before.Image().transformed(QTransform().rotate(90));
  // The sizes must agree before pixels are read: the sample point (47, 95) is the last pixel of a
  // 48 x 96 result and would lie outside a smaller one.
  ASSERT_EQ(after.Image().size(), expected.size());
  // Coefficients move exactly; only rounding of the inverse DCT differs.
  for (const QPoint p : {QPoint(0, 0), QPoint(47, 95), QPoint(20, 30), QPoint(40, 5)}) {
    const QRgb a = after.Image().pixel(p), b = expected.pixel(p);
    EXPECT_NEAR(qRed(a), qRed(b), 3) << p.x() << "," << p.y();
    EXPECT_NEAR(qGreen(a), qGreen(b), 3);
    EXPECT_NEAR(qBlue(a), qBlue(b), 3);
  }
}

TEST(JpegTransform, MarkersBeyondTheLibrarysWorstCaseStillTurn)
{
  // A tiny picture with a large profile: more bytes than the library's
  // worst case for 16 x 16 pixels, so its own growing buffer takes over.
  QByteArray profile(60000, '\0');
  // Stepping by 7 runs through all 256 byte values before the pattern repeats, so a stretch lost
  // or moved by a few bytes shows up in the payload comparison.
  for (int i = 0; i < profile.size(); ++i)
    profile[i] = char(i * 7);
  const QByteArray source =
    InsertAfterSoi(EncodeReference(TestPicture(16, 16)), {Segment(0xE2, profile)});
  const QByteArray out = TransformJpegData(source, jt_ROT_90, false);
  EXPECT_EQ(FirstSegmentPayload(out, 0xE2), profile);
  EXPECT_EQ(ReadJpegHeader(out).width, 16);
  EXPECT_TRUE(VerifyTransformedJpeg(out));
}

TEST(JpegTransform, PerfectRefusesPartialEdgeBlocks)
{
  // What the table above trims is refused here, because the last argument is true. The transpose
  // passes since it needs no trimming: 100 x 60 becomes the full 60 x 100.
  EXPECT_THROW(TransformJpegData(Photo(), jt_ROT_90, true), EJPEGError);
  EXPECT_NO_THROW(TransformJpegData(Photo(), jt_TRANSPOSE, true));
}

TEST(JpegTransform, NotAJpegFailsWithTheNumberedMessage)
{
  try {
    TransformJpegData("\x89PNG\r\n", jt_ROT_90, false);
    // FAIL() returns from the test instead of throwing, so the handler below sees errors of the
    // transform alone.
    FAIL() << "transformed";
  } catch (const EJPEGError& error) {
    // The number in the text must agree with Code(), whatever value the library gives.
    EXPECT_TRUE(error.Message().startsWith(QString("JPEG error #%1: ").arg(error.Code())))
      << error.what();
  }
}

TEST(JpegTransform, AnUnnamedSamplingLayoutIsRefusedWithTheLibrarysText)
{
  const QByteArray odd = jpegfix::EncodeWithSampling(TestPicture(48, 32), 3, 1);
  TJPEGImage decoded;
  // Decoding comes first to show that the file itself can be read, so the refusal below belongs to
  // the transform. Its text carries no error number, unlike the message in the test before.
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

// The lines stand in the order the tags are met, so the interoperability lines come where the
// 0xA005 pointer stands, before the focal plane pair. The pixel size is that of the trimmed
// result, 48 x 100, while the related image size is merely swapped from 100 x 60 to 60 x 100.
const QStringList kTurnedCameraLines = {
  "Orientation=1", "XResolution=72/1", "YResolution=300/1", "ResolutionUnit=2",
  "PixelXDimension=48", "PixelYDimension=100", "InteroperabilityIndex=R98",
  "RelatedImageWidth=60", "RelatedImageLength=100", "FocalPlaneXResolution=3000/7",
  "FocalPlaneYResolution=4000/3"};

TEST_P(JpegTransformExif, AQuarterTurnSetsOrientationAndSwapsThePairs)
{
  const bool little = GetParam();
  const QByteArray source = CameraPhoto(little);
  const QByteArray out = TransformJpegData(source, jt_ROT_90, false);
  EXPECT_EQ(jpegfix::MarkerList(out).front(), 0xE1);  // no JFIF put in front
  const QByteArray before = FirstSegmentPayload(source, 0xE1);
  const QByteArray after = FirstSegmentPayload(out, 0xE1);
  // The block must keep its length, since tags are changed where they stand and the offsets inside
  // it have to stay valid.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(ExifLines(out), kTurnedCameraLines);
  // Orientation as stored: type 3, count 1, a 16-bit 1 then two zero bytes.
  TTiffBlock t(little);
  const QByteArray entry = t.U16(0x0112) + t.U16(3) + t.U32(1) + t.U16(1) + QByteArray(2, '\0');
  // Six bytes of Exif prefix, then TIFF offset 10: the directory starts at 8 and its count takes
  // two bytes, so this is the first entry.
  EXPECT_EQ(after.mid(6 + 10, 12), entry);
}

TEST_P(JpegTransformExif, AFlipOfAnUprightFileLeavesTheBlockAsItWas)
{
  // Whole blocks only: with trimming, the library corrects the pixel width.
  const QByteArray source =
    InsertAfterSoi(EncodeReference(TestPicture(96, 48)),
                   {Segment(0xE1, ExifPayload(CameraBlock(GetParam(), 1).Data()))});
  const QByteArray out = TransformJpegData(source, jt_FLIP_H, false);
  // Orientation is already 1 and a flip exchanges no sides, so there is nothing to reset or swap
  // and the payload must match byte for byte.
  EXPECT_EQ(FirstSegmentPayload(out, 0xE1), FirstSegmentPayload(source, 0xE1));
}

TEST_P(JpegTransformExif, AJfifFirstFileHasItsBlockFixedAsWell)
{
  const QByteArray jfif = EncodeReference(TestPicture(100, 60), 90, 2, false, true);
  // The cut at 20 below depends on this single APP0: 2 bytes of start marker, 2 of segment marker
  // and 16 of JFIF segment. Cutting anywhere else would split a segment.
  ASSERT_EQ(jpegfix::MarkerList(jfif), std::vector<std::uint8_t>{0xE0});
  const QByteArray exif = Segment(0xE1, ExifPayload(CameraBlock(GetParam()).Data()));
  // After the APP0.
  const QByteArray source = jfif.left(20) + exif + jfif.mid(20);
  ASSERT_EQ(jpegfix::MarkerList(source), (std::vector<std::uint8_t>{0xE0, 0xE1}));
  const QByteArray out = TransformJpegData(source, jt_ROT_90, false);
  EXPECT_EQ(jpegfix::MarkerList(out), (std::vector<std::uint8_t>{0xE0, 0xE1}));
  EXPECT_EQ(ExifLines(out), kTurnedCameraLines);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, JpegTransformExif, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "little" : "big");
                         });

TEST(JpegTransformExif, AMalformedBlockIsLeftUntouched)
{
  QByteArray tiff = CameraBlock(true).Data();
  // The TIFF magic number is 42. The picture is still trimmed by this turn, yet even the pixel
  // size tags in the broken block have to stay as they were.
  tiff[2] = 43;  // not a TIFF header
  const QByteArray source = InsertAfterSoi(Photo(), {Segment(0xE1, ExifPayload(tiff))});
  const QByteArray out = TransformJpegData(source, jt_ROT_270, false);
  EXPECT_EQ(FirstSegmentPayload(out, 0xE1), FirstSegmentPayload(source, 0xE1));
}

// ---------------------------------------------------------------- upright

// Each EXIF orientation with the operation that turns its pixels upright
// and the inverse that made them from the upright picture.
struct TOrientationCase {
  std::uint16_t orientation;
  TJpegTransform upright;
  TJpegTransform made;
  bool sidesSwap;
};
// Flips, the half turn, the transpose and the transverse undo themselves, so their two operations
// are equal. Only the quarter turns for 6 and 8 need the opposite turn as their inverse.
// Orientation 1 is not in the table because UprightRows() adds it separately.
constexpr TOrientationCase kOrientations[] = {
  {2, jt_FLIP_H, jt_FLIP_H, false},       {3, jt_ROT_180, jt_ROT_180, false},
  {4, jt_FLIP_V, jt_FLIP_V, false},       {5, jt_TRANSPOSE, jt_TRANSPOSE, true},
  {6, jt_ROT_90, jt_ROT_270, true},       {7, jt_TRANSVERSE, jt_TRANSVERSE, true},
  {8, jt_ROT_270, jt_ROT_90, true},
};

enum class TExifPlace { first, afterJfif, afterXmp };

struct TUprightRow {
  std::string name;
  TExifPlace place;
  std::uint16_t orientation;  // 1: an upright file flipped twice
  TJpegTransform upright;
  TJpegTransform made;
  bool sidesSwap;
};
PICROVA_PRINT_ROW_BY_NAME(TUprightRow)

std::vector<TUprightRow> UprightRows()
{
  // Three places with eight orientations each give 24 rows. The names, such as "after_jfif_6",
  // become test names and therefore have to be unique.
  std::vector<TUprightRow> rows;
  const std::pair<TExifPlace, const char*> places[] = {
    {TExifPlace::first, "exif_first"},
    {TExifPlace::afterJfif, "after_jfif"},
    {TExifPlace::afterXmp, "after_xmp"}};
  for (const auto& [place, placeName] : places) {
    rows.push_back({std::string(placeName) + "_1", place, 1, jt_FLIP_H, jt_FLIP_H, false});
    for (const TOrientationCase& c : kOrientations)
      rows.push_back({std::string(placeName) + "_" + std::to_string(c.orientation), place,
                      c.orientation, c.upright, c.made, c.sidesSwap});
  }
  return rows;
}

QImage Decoded(const QByteArray& jpeg)
{
  TJPEGImage image;
  image.LoadFromBytes(jpeg);
  // One common format, so that comparing two pictures cannot fail over their storage format while
  // the pixels agree.
  return image.Image().convertToFormat(QImage::Format_RGB888);
}

class UprightAfterTransform : public testing::TestWithParam<TUprightRow> {};

TEST_P(UprightAfterTransform, PixelsAreTheUprightPictureAndOrientationReadsOne)
{
  const TUprightRow& row = GetParam();
  // 4:4:4 with sides a multiple of the block: every transform is exact, so
  // the stored file turned back decodes to the upright pixels bit for bit.
  const QByteArray upright = EncodeReference(TestPicture(48, 32), 90, 0);
  // The single directory at 8 has three entries and ends at 50, clear of the two rationals at 100
  // and 108.
  TTiffBlock t(true);
  t.Rationals(100, {{300, 1}});
  t.Rationals(108, {{72, 1}});
  t.Dir(8, {t.Short(0x0112, row.orientation), t.Far(0x011A, 5, 1, 100), t.Far(0x011B, 5, 1, 108)});
  std::vector<QByteArray> leading;
  // The explicit lengths are needed because both literals contain zero bytes, at which a
  // QByteArray built without a length would stop. The JFIF payload is 14 bytes, the XMP identifier
  // 28 characters and its closing zero.
  if (row.place == TExifPlace::afterJfif)
    leading.push_back(Segment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)));
  if (row.place == TExifPlace::afterXmp)
    leading.push_back(Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
                                      "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"));
  leading.push_back(Segment(0xE1, ExifPayload(t.Data())));
  // The inverse operation makes the pixels as a camera would store them: for orientation 6 a turn
  // by 270 degrees, which the turn by 90 below undoes. Perfect mode makes a picture that needed
  // trimming throw here, before it could spoil the comparison.
  QByteArray made = row.orientation == 1 ? upright : TransformJpegData(upright, row.made, true);
  // The segment starts behind the 2 bytes of start marker and takes 4 bytes of marker and length
  // plus its payload. Left in, it would push the EXIF block out of first place, or give the JFIF
  // case two APP0 segments.
  if (jpegfix::MarkerList(made) == std::vector<std::uint8_t>{0xE0})
    made.remove(2, 4 + FirstSegmentPayload(made, 0xE0).size());  // the library's own JFIF
  const QByteArray stored = InsertAfterSoi(made, leading);
  ASSERT_EQ(jpegfix::MarkerList(stored).size(), leading.size());

  QByteArray turned = TransformJpegData(stored, row.upright, false);
  // An upright picture flipped once is mirrored, so a second flip is needed to get back to the
  // reference pixels.
  if (row.orientation == 1)
    turned = TransformJpegData(turned, row.upright, false);

  EXPECT_EQ(Decoded(turned), Decoded(upright));
  // The EXIF block still stands where it stood: behind the other block.
  const qsizetype exifAt = turned.indexOf(QByteArray("Exif\0\0", 6));
  const QByteArray before = row.place == TExifPlace::afterJfif  ? QByteArray("JFIF")
                            : row.place == TExifPlace::afterXmp ? QByteArray("http://ns.adobe")
                                                                : QByteArray();
  // When EXIF comes first there is no block in front of it, and so no order to check.
  if (!before.isEmpty()) {
    EXPECT_LT(turned.indexOf(before), exifAt);
  }
  // Our EXIF reader finds the block also behind the XMP block.
  const QByteArray& readable = turned;
  EXPECT_EQ(ExifLines(readable),
            row.sidesSwap ? QStringList({"Orientation=1", "XResolution=72/1", "YResolution=300/1"})
                          : QStringList({"Orientation=1", "XResolution=300/1", "YResolution=72/1"}));
  // With orientation 1 and no exchange of sides, two passes must leave the whole block alone: the
  // TIFF bytes and the 6 bytes of prefix before them.
  if (row.orientation == 1) {
    const qsizetype exif = stored.indexOf("Exif");
    EXPECT_EQ(turned.mid(turned.indexOf("Exif"), t.Data().size() + 6),
              stored.mid(exif, t.Data().size() + 6));
  }
}

INSTANTIATE_TEST_SUITE_P(Orientations, UprightAfterTransform, testing::ValuesIn(UprightRows()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- the fix-up

QByteArray Fixed(QByteArray tiff)
{
  // The fix-up writes into the span. The parameter is a copy, and its non-const data() detaches it
  // from the caller's array, so a test can still compare the result with its own input.
  ResetExifOrientation(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(tiff.data()),
                                               std::size_t(tiff.size())));
  return tiff;
}

struct TFixRow {
  const char* name;
  // Called from inside the test, so the block is built when the test runs and not while the table
  // is set up.
  std::function<QByteArray()> block;
};
PICROVA_PRINT_ROW_BY_NAME(TFixRow)

class ExifFixupUntouched : public testing::TestWithParam<TFixRow> {};

TEST_P(ExifFixupUntouched, LeavesEveryByte)
{
  const QByteArray block = GetParam().block();
  EXPECT_EQ(Fixed(block), block);
}

// Each block breaks something the fix-up depends on and must come back whole, not half edited. The
// shortest is cut to 11 bytes: the header of 8, the count of 2 and a single byte of the first
// entry.
INSTANTIATE_TEST_SUITE_P(
  Rows, ExifFixupUntouched,
  testing::Values(
    TFixRow{"too_short", [] { return CameraBlock(true).Data().left(11); }},
    TFixRow{"bad_byte_order",
            [] {
              QByteArray b = CameraBlock(true).Data();
              // The order mark becomes "IM", which is neither "II" nor "MM".
              b[1] = 'M';
              return b;
            }},
    TFixRow{"bad_magic",
            [] {
              QByteArray b = CameraBlock(false).Data();
              // In big-endian order the magic number 42 is stored as 0 and 42, so this turns it
              // into zero.
              b[3] = 0;
              return b;
            }},
    TFixRow{"ifd0_beyond_the_block",
            [] {
              // The header points to offset 400, while the directory stands at 8. Its Orientation
              // 6 must stay, because no pointer leads to it.
              TTiffBlock t(false, 400);
              t.Dir(8, {t.Short(0x0112, 6)});
              return t.Data();
            }},
    TFixRow{"entries_past_the_end",
            [] {
              // The count claims more entries than there are: the only whole
              // entry is not an Orientation, the rest is cut off.
              TTiffBlock t(true);
              // The count says 50, but the bytes end at 26. The entry at 10 is whole; the one at
              // 22 has its Orientation tag and type and lacks its count and value, so it must not
              // be written.
              t.Put(8, t.U16(50) + t.U16(0x0100) + t.U16(3) + t.U32(1) + t.U32(9) +
                         t.U16(0x0112) + t.U16(3));
              return t.Data();
            }}));

TEST(ExifFixup, FollowsPointersOnceAndStopsAtLoops)
{
  TTiffBlock t(true);
  // IFD0 points to an EXIF directory that points back to IFD0 and to itself.
  t.Dir(8, {t.Short(0x0112, 8), t.Long(0x8769, 100)});
  // Orientation is the third entry here, at 102 + 24, behind two pointers that lead into loops. It
  // must still be reset, so a pointer to a visited directory is passed over without ending the
  // walk through this one.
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
  // The block has no Orientation tag either, so nothing in it may change and the whole of it can
  // be compared.
  const QByteArray fixed = Fixed(t.Data());
  EXPECT_EQ(fixed, t.Data());

  TTiffBlock u(false);
  // Y comes before X here with an unrelated tag between them, and they still count as partners.
  // Type, count and value change places while the tags stay: the entry at 10 becomes a long of 100
  // and the entry at 34 a short of 60.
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
  // The start moves back to the grid, 20 to 16 and 10 to 0, but the size stays as asked. The area
  // is not widened to reach the right edge first requested.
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
  // Asking for the image makes the object decode, so there are pixels for the transform to drop.
  ASSERT_EQ(jpeg.Image().size(), QSize(100, 60));
  jpeg.Transform(jt_ROT_90, false);
  // Checked before Image() is called again, since that call decodes the new data.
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
    // setFileTime() works on an open file only.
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
  // The true here is not the perfect flag of TransformJpegData: the photo with its 60 rows is
  // still accepted and comes out trimmed to 48 columns.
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
  // The format is named explicitly, otherwise QImage would choose JPEG from the suffix.
  ASSERT_TRUE(image.save(Path("p.jpg"), "PNG"));
  EXPECT_EQ(TransformJpegFile(Path("p.jpg"), Path("q.jpg"), jt_ROT_90, false), 1);
  // A missing source gives the same result as one with the wrong contents.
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
  // The target exists but is a folder, so it cannot be replaced by a file.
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
  // Just the start and the end are reported; a transform has no running stage.
  EXPECT_EQ(stages, (std::vector<TProgressStage>{TProgressStage::psStarting,
                                                 TProgressStage::psEnding}));
}


// ---------------------------------------------------------------- in place

QStringList FolderEntries(const QString& folder)
{
  // Hidden entries are included so that a leftover temporary file with a leading dot would be
  // seen. QDir lists a link without a target only when System is set, which the dangling link test
  // needs.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot, QDir::Name);
}

struct stat LStat(const QString& path)
{
  // lstat() describes a link itself, not its target, so the tests can tell whether a link has been
  // replaced by a file. On failure the result stays zeroed.
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

// A camera photo in its folder, with a mode and a date of its own.
class TransformInPlace : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("fotos")));
    // Reachable for a child that permissions bind.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    photo = dir.filePath("fotos/photo.jpg");
    source = CameraPhoto(true);
    testenv::WriteFile(photo, source);
    ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0640), 0);
    // The date is set last, because writing the file would move it. Whole seconds compare exactly
    // later.
    const struct timespec times[2] = {{1'250'000'000, 0}, {1'250'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(photo).constData(), times, 0), 0);
  }

  void ExpectUntouched()
  {
    EXPECT_EQ(testenv::ReadFile(photo), source);
    EXPECT_EQ(LStat(photo).st_mtim.tv_sec, 1'250'000'000);
    // The listing must hold the photo alone, which also proves that no temporary file was left.
    EXPECT_EQ(FolderEntries(dir.filePath("fotos")), QStringList{"photo.jpg"});
  }

  QTemporaryDir dir;
  QString photo;
  QByteArray source;
};

struct TInPlaceRow {
  const char* name;
  bool throughLink;
};
PICROVA_PRINT_ROW_BY_NAME(TInPlaceRow)

class TransformInPlaceCommit : public TransformInPlace,
                               public testing::WithParamInterface<TInPlaceRow> {};

TEST_P(TransformInPlaceCommit, TheTurnedFileTakesThePlaceWithModeAndDate)
{
  QString name = photo;
  if (GetParam().throughLink) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("album")));
    name = dir.filePath("album/photo.jpg");
    // The target is relative to the folder of the link, so it leads from album to fotos.
    ASSERT_EQ(::symlink("../fotos/photo.jpg", QFile::encodeName(name).constData()), 0);
  }
  TJpegSibling turned = TransformJpegToSibling(name, jt_ROT_90);
  ASSERT_EQ(turned.Result, 0) << turned.Error.toStdString();
  EXPECT_TRUE(turned.Error.isEmpty());
  // Checked before the commit: the bytes in memory are the file beside the
  // original, and the original is as it was.
  EXPECT_EQ(turned.Data, TransformJpegData(source, jt_ROT_90, false));
  EXPECT_EQ(testenv::ReadFile(turned.Sibling.Path()), turned.Data);
  // The new file must stand beside the real photo, not beside the link: a rename is atomic only
  // within one file system. canonicalPath() also resolves links in the path of the temporary
  // folder.
  EXPECT_EQ(QFileInfo(turned.Sibling.Path()).absolutePath(),
            QFileInfo(photo).canonicalPath());
  EXPECT_EQ(ExifLines(turned.Data).front(), "Orientation=1");
  EXPECT_EQ(testenv::ReadFile(photo), source);

  QString error;
  ASSERT_TRUE(turned.Sibling.Commit(true, &error)) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(photo), turned.Data);
  const struct stat st = LStat(photo);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'250'000'000);
  EXPECT_EQ(FolderEntries(dir.filePath("fotos")), QStringList{"photo.jpg"});
  if (GetParam().throughLink) {
    // The commit replaces the file the link leads to. Renaming over the link itself would leave
    // the old photo in fotos and a separate file in album.
    EXPECT_TRUE(S_ISLNK(LStat(name).st_mode));
    EXPECT_EQ(FolderEntries(dir.filePath("album")), QStringList{"photo.jpg"});
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TransformInPlaceCommit,
                         testing::Values(TInPlaceRow{"plain_file", false},
                                         TInPlaceRow{"through_a_link", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformInPlace, ADroppedOrForgottenTurnLeavesTheOriginal)
{
  {
    // The inner scopes matter: the sibling is destroyed at their end, before the folder is
    // checked.
    TJpegSibling dropped = TransformJpegToSibling(photo, jt_FLIP_V);
    ASSERT_EQ(dropped.Result, 0);
    dropped.Sibling.Drop();
  }
  ExpectUntouched();
  {
    TJpegSibling forgotten = TransformJpegToSibling(photo, jt_ROT_270);
    ASSERT_EQ(forgotten.Result, 0);
    // While the object lives, the folder holds the photo and its sibling. Without Drop() or
    // Commit() the destructor has to remove the sibling.
    EXPECT_EQ(FolderEntries(dir.filePath("fotos")).size(), 2);
  }
  ExpectUntouched();
}

// Files that cannot be turned: the result says why, nothing is written.
struct TRefusedRow {
  const char* name;
  std::function<QByteArray()> contents;  // empty: no file, a dangling link
  int result;
};
PICROVA_PRINT_ROW_BY_NAME(TRefusedRow)

class TransformInPlaceRefused : public TransformInPlace,
                                public testing::WithParamInterface<TRefusedRow> {};

TEST_P(TransformInPlaceRefused, GivesItsResultAndWritesNothing)
{
  const QString name = dir.filePath("fotos/other.jpg");
  // An empty std::function throws when called, so it is tested first.
  const QByteArray bytes = GetParam().contents ? GetParam().contents() : QByteArray();
  if (GetParam().contents)
    testenv::WriteFile(name, bytes);
  else
    ASSERT_EQ(::symlink("gone.jpg", QFile::encodeName(name).constData()), 0);
  TJpegSibling turned = TransformJpegToSibling(name, jt_ROT_90);
  EXPECT_EQ(turned.Result, GetParam().result);
  EXPECT_FALSE(turned.Error.isEmpty());
  EXPECT_FALSE(turned.Sibling.IsOpen());
  // Both names were there before the call, the second one as a file or as a dangling link, so a
  // third entry would be a leftover.
  EXPECT_EQ(FolderEntries(dir.filePath("fotos")), (QStringList{"other.jpg", "photo.jpg"}));
  if (GetParam().contents) {
    EXPECT_EQ(testenv::ReadFile(name), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Files, TransformInPlaceRefused,
  testing::Values(TRefusedRow{"a_png_named_jpg",
                              [] {
                                QByteArray png;
                                QBuffer buffer(&png);
                                buffer.open(QIODevice::WriteOnly);
                                TestPicture(8, 8).save(&buffer, "PNG");
                                return png;
                              },
                              1},
                  TRefusedRow{"a_link_that_leads_nowhere", {}, 1},
                  TRefusedRow{"a_layout_the_library_cannot_turn",
                              [] { return jpegfix::EncodeWithSampling(TestPicture(48, 32), 3, 1); },
                              2}),
  [](const auto& info) { return std::string(info.param.name); });

// A write that fails (in a child, which the fault binds): result 3 with the
// system's reason, the original byte for byte, no temporary file. A file the
// user may not write (read-only, another user's) fails so too, although
// its folder would let the new file be renamed over it.
struct TWriteFaultRow {
  const char* name;
  bool readOnlyFolder;
  // Runs the given body under the fault and returns its status.
  std::function<int(const std::function<int()>&)> run;
  const char* reason;
  mode_t fileMode = 0640;
  bool foreign = false;
};
PICROVA_PRINT_ROW_BY_NAME(TWriteFaultRow)

class TransformInPlaceFault : public TransformInPlace,
                              public testing::WithParamInterface<TWriteFaultRow> {};

TEST_P(TransformInPlaceFault, LeavesTheOriginalByteForByte)
{
  const QString folder = dir.filePath("fotos");
  // The modes are set before the fault begins: first the file, then its owner, and the folder
  // last.
  ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), GetParam().fileMode), 0);
  if (GetParam().foreign && !testenv::GiveToAnotherUser(photo))
    GTEST_SKIP() << "only root can make a file another user's";
  if (GetParam().readOnlyFolder) {
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  }
  // A child's failed expectations would not reach this process, so the body answers with a number.
  // 0 is the expected failure, 10 to 12 give an unexpected result code plus 10, and 20 means
  // result 3 with the wrong reason.
  const int status = GetParam().run([&] {
    TJpegSibling turned = TransformJpegToSibling(photo, jt_ROT_90);
    if (turned.Result != 3)
      return 10 + turned.Result;
    return turned.Error.contains(GetParam().reason) ? 0 : 20;
  });
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  EXPECT_EQ(status, 0);
  ExpectUntouched();
}

int RunWithoutOverride(const std::function<int()>& body)
{
  // Root passes over permission bits, which would let the writes succeed. The override is dropped
  // in the child, so this process keeps its rights; 98 tells that it could not be dropped.
  return testenv::RunInChild([&] { return testenv::DropPermissionOverride() ? body() : 98; });
}

// The read-only cases leave the folder writable, so the refusal must come from the file's own
// permissions. Another user's photo gets 0644 so that it can still be read and the failure is one
// of writing. The limit of 1024 bytes lets the temporary file be created and then stops the write.
INSTANTIATE_TEST_SUITE_P(
  Faults, TransformInPlaceFault,
  testing::Values(
    TWriteFaultRow{"read_only_folder", true, RunWithoutOverride, "Cannot create a temporary file"},
    TWriteFaultRow{"read_only_file", false, RunWithoutOverride, std::strerror(EACCES), 0440},
    TWriteFaultRow{"another_users_file", false, RunWithoutOverride, std::strerror(EACCES), 0644,
                   true},
    TWriteFaultRow{"file_size_limit", false,
                   [](const std::function<int()>& body) {
                     return testenv::RunWithFileSizeLimit(1024, body);
                   },
                   "Cannot write"}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
