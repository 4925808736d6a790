/*
 * Makes the JPEG bytes and the linked files that photo tests work on. One upright picture is
 * encoded, turned without re-encoding where an orientation is wanted, and then given EXIF and
 * other leading blocks right after the start marker. MakePhotoNames writes such bytes once and
 * reaches them through symbolic and hard links, and the small file helpers at the end tell link
 * from photo and set or read its time.
 */
#include "tests/app/logic/wizard_fixtures.h"

#include "imaging/jpeg/jpeg_image.h"
#include "imaging/jpeg_transform.h"
#include "tests/imaging/jpeg_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wizfix {

namespace {

// An EXIF date takes 20 bytes with its closing zero. "2024:03:09 14:05:00" has 19 characters and
// gets one zero; a shorter text is filled up with zeros and a longer one is cut to 19.
QByteArray Ascii20(const QByteArray& text)
{
  QByteArray bytes = text.left(19);
  bytes.append(QByteArray(20 - bytes.size(), '\0'));
  return bytes;
}

// Offsets are fixed by hand and must not overlap. The main directory at 8 has at most three
// entries, 2 + 3 * 12 + 4 = 42 bytes, and ends at 50. The first date fills 60 to 79, the one-entry
// EXIF directory 80 to 97, and the original date starts at 100. Entries are added in rising tag
// order, as TIFF demands; an orientation of 0 or an empty date leaves its tag out.
QByteArray ExifSegment(const TExifFields& fields)
{
  jpegfix::TTiffBlock t(true);
  std::vector<jpegfix::TEntry> ifd0;
  if (fields.Orientation > 0)
    ifd0.push_back(t.Short(0x0112, std::uint16_t(fields.Orientation)));
  if (!fields.DateTime.isEmpty()) {
    ifd0.push_back(t.Far(0x0132, 2, 20, 60));
    t.Put(60, Ascii20(fields.DateTime));
  }
  if (!fields.DateTimeOriginal.isEmpty()) {
    ifd0.push_back(t.Long(0x8769, 80));
    t.Dir(80, {t.Far(0x9003, 2, 20, 100)});
    t.Put(100, Ascii20(fields.DateTimeOriginal));
  }
  t.Dir(8, ifd0);
  return jpegfix::Segment(0xE1, jpegfix::ExifPayload(t.Data()));
}

std::vector<QByteArray> Leading(const TExifFields& fields, TExifPlace place)
{
  std::vector<QByteArray> leading;
  // The payload contains zero bytes, so its length of 14 is given explicitly.
  if (place == TExifPlace::AfterJfif)
    leading.push_back(jpegfix::Segment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)));
  // XMP uses the same marker, 0xE1, as EXIF, so a reader has to look at the header inside the
  // block to find the right one.
  if (place == TExifPlace::AfterXmp)
    leading.push_back(jpegfix::Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
                                                 "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"));
  leading.push_back(ExifSegment(fields));
  return leading;
}

// The library writes a JFIF block of its own: taken out, so the blocks the
// fixture puts in front are the only ones.
QByteArray WithoutOwnJfif(QByteArray jpeg)
{
  // The cut starts after the two bytes of the start marker and takes the block's marker and
  // length, 4 bytes, plus its payload: 18 bytes for a payload of 14.
  if (jpegfix::MarkerList(jpeg) == std::vector<std::uint8_t>{0xE0})
    jpeg.remove(2, 4 + jpegfix::FirstSegmentPayload(jpeg, 0xE0).size());
  return jpeg;
}

}  // namespace

QByteArray UprightJpeg()
{
  // Encoded once and kept for later calls. Both 48 and 32 are multiples of 16, so a lossless turn
  // meets no partial blocks at the edges.
  static const QByteArray upright =
      WithoutOwnJfif(jpegfix::EncodeReference(jpegfix::TestPicture(48, 32), 90, 0));
  return upright;
}

QImage Decoded(const QByteArray& jpeg)
{
  TJPEGImage image;
  image.LoadFromBytes(jpeg);
  // One common pixel format lets images from different sources be compared directly.
  return image.Image().convertToFormat(QImage::Format_RGB888);
}

QByteArray OrientedJpeg(int orientation, TExifPlace place, const TExifFields& more)
{
  // The turn that made each orientation from the upright picture: the
  // inverse of the one that turns it upright.
  static const TJpegTransform kMade[9] = {jt_FLIP_H,    jt_FLIP_H,  jt_FLIP_H,
                                          jt_ROT_180,   jt_FLIP_V,  jt_TRANSPOSE,
                                          jt_ROT_270,   jt_TRANSVERSE, jt_ROT_90};
  QByteArray made = UprightJpeg();
  // Entries 0 and 1 of the table are never used, as those orientations keep the upright pixels.
  // Orientation 6 is put right by a quarter turn clockwise, so its picture is made with
  // jt_ROT_270.
  if (orientation >= 2 && orientation <= 8)
    made = WithoutOwnJfif(TransformJpegData(made, kMade[orientation], true));
  TExifFields fields = more;
  // Replaces whatever orientation the caller's fields carry, so that tag and pixels agree.
  fields.Orientation = orientation;
  return jpegfix::InsertAfterSoi(made, Leading(fields, place));
}

QByteArray ExifJpeg(const TExifFields& fields, TExifPlace place)
{
  // The pixels stay upright here, even if the fields name another orientation.
  return jpegfix::InsertAfterSoi(UprightJpeg(), Leading(fields, place));
}

QByteArray OddSizedPhoto(int orientation)
{
  // Neither 70 nor 45 is a multiple of 8, so blocks at the right and bottom edges are only partly
  // filled. The orientation is only a tag; the pixels are not turned.
  const QByteArray picture = jpegfix::EncodeReference(jpegfix::TestPicture(70, 45), 90, 2);
  TExifFields fields;
  fields.Orientation = orientation;
  return jpegfix::InsertAfterSoi(picture, Leading(fields, TExifPlace::First));
}

QImage OneTurnByLibrary(const QByteArray& jpeg, int turboOperation)
{
  return Decoded(jpegfix::TransformReference(jpeg, turboOperation));
}

QStringList MakePhotoNames(const QString& folder, const std::vector<TPhotoName>& names,
                           const QByteArray& bytes, QString* photo)
{
  QString real;
  for (const TPhotoName& name : names)
    if (name.kind == TNameKind::Photo)
      real = folder + u'/' + QString::fromUtf8(name.name);
  // With only links in the list, the photo goes beside the folder, not into it: "/tmp/x" gives
  // "/tmp/x-photo.jpg".
  if (real.isEmpty())
    real = folder + QStringLiteral("-photo.jpg");
  // The photo is written before the links are made, since a hard link needs an existing file.
  QFile file(real);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    ADD_FAILURE() << "cannot write " << real.toStdString();
  file.close();
  QStringList full;
  for (const TPhotoName& name : names) {
    const QString path = folder + u'/' + QString::fromUtf8(name.name);
    full << path;
    const QByteArray from = QFile::encodeName(real);
    const QByteArray to = QFile::encodeName(path);
    if (name.kind == TNameKind::SymLink) {
      EXPECT_EQ(::symlink(from.constData(), to.constData()), 0) << path.toStdString();
    } else if (name.kind == TNameKind::HardLink) {
      EXPECT_EQ(::link(from.constData(), to.constData()), 0) << path.toStdString();
    }
  }
  if (photo)
    *photo = real;
  return full;
}

std::vector<TLinkedPhotoRow> LinkedPhotoRows()
{
  using K = TNameKind;
  // The last value is the photo's own name wherever the list contains it, even after a symbolic
  // link. With links alone it is the first of them.
  return {
      {"symlink_beside_the_photo", {{"bild.jpg", K::Photo}, {"verweis.jpg", K::SymLink}}, "bild.jpg"},
      {"symlink_listed_first", {{"verweis.jpg", K::SymLink}, {"bild.jpg", K::Photo}}, "bild.jpg"},
      {"hard_link", {{"bild.jpg", K::Photo}, {"hart.jpg", K::HardLink}}, "bild.jpg"},
      {"two_links_to_one_photo", {{"a.jpg", K::SymLink}, {"b.jpg", K::SymLink}}, "a.jpg"},
      {"photo_hard_link_and_symlink",
       {{"bild.jpg", K::Photo}, {"hart.jpg", K::HardLink}, {"verweis.jpg", K::SymLink}},
       "bild.jpg"},
  };
}

void PrintTo(const TLinkedPhotoRow& row, std::ostream* out)
{
  *out << row.name;
}

std::uint64_t InodeOf(const QString& fileName)
{
  struct stat st {};
  // stat follows symbolic links, so a link and its photo give the same number; 0 stands for
  // failure.
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
    return 0;
  return std::uint64_t(st.st_ino);
}

bool IsSymLink(const QString& fileName)
{
  struct stat st {};
  // lstat looks at the link itself, where stat would report on its target.
  return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

void SetMTimeMs(const QString& fileName, std::int64_t ms)
{
  // The access time is left alone. 1500 ms become 1 second and 500000000 nanoseconds.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {time_t(ms / 1000), long(ms % 1000) * 1000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0), 0);
}

std::int64_t MTimeMs(const QString& fileName)
{
  struct stat st {};
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
    return -1;
  // Parts below a millisecond are dropped.
  return std::int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

}  // namespace wizfix
