/*
 * Runs the picture classes that rest on Qt's image formats through round trips, refusals and
 * assignment. Checker gives a known image and Written encodes it, and some tests then overwrite
 * header fields in those bytes to declare a size that the data does not back.
 */
#include "imaging/readers/platform_pictures.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace {

// The one odd pixel sits in the top row and has unequal red and blue, so an upside-down image or
// swapped channels would show.
QImage Checker()
{
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  image.setPixel(1, 0, qRgb(250, 0, 5));
  return image;
}

QByteArray Written(const QImage& image, const char* format)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
  return buffer.data();
}

TEST(PlatformPictures, BitmapAndPngReadWhatTheyWrite)
{
  TBitmapPicture bmp;
  bmp.Bitmap().SetImage(Checker());
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  bmp.SaveToStream(out);
  TBitmapPicture back;
  back.LoadFromBytes(out.data());
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.Image().pixel(1, 0), qRgb(250, 0, 5));

  TPngImage png;
  png.LoadFromBytes(Written(Checker(), "png"));
  EXPECT_EQ(png.Image().pixel(1, 0), qRgb(250, 0, 5));
  EXPECT_TRUE(png.CanSaveToStream());
}

TEST(PlatformPictures, IconsComeInArgb32)
{
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(qRgba(0, 0, 255, 255));
  icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
  TIcon ico;
  ico.LoadFromBytes(Written(icon, "ico"));
  EXPECT_EQ(ico.Image().format(), QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(ico.Image().pixel(0, 0)), 0);
  // qRgb sets alpha to 255, so this also checks that the pixel is opaque.
  EXPECT_EQ(ico.Image().pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_FALSE(ico.CanSaveToStream());
}

TEST(PlatformPictures, ABitmapHeaderOverTheCapIsRefused)
{
  QByteArray bmp = Written(Checker(), "bmp");
  // Width and height of the information header: 100000 x 100000.
  const char huge[4] = {char(0xA0), char(0x86), char(0x01), 0};
  // Offsets 18 and 22 hold width and height, lowest byte first: A0 86 01 00 is 0x186A0 = 100000.
  bmp.replace(18, 4, huge, 4);
  bmp.replace(22, 4, huge, 4);
  TBitmapPicture picture;
  EXPECT_THROW(picture.LoadFromBytes(bmp), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromBytes(QByteArray("BM garbage")), EInvalidGraphic);
}

TEST(PlatformPictures, AHeaderFarLargerThanItsDataIsRefused)
{
  // 768 x 9984 pixels of 24 bits declared, a few bytes behind the header:
  // Qt would make and fill the whole image for it.
  QByteArray bmp = Written(Checker(), "bmp");
  const char width[4] = {0, 3, 0, 0};
  const char height[4] = {0, 0x27, 0, 0};
  // The bytes 00 03 read as 0x300 = 768 and 00 27 as 0x2700 = 9984, about 23 million bytes of
  // pixels over the data of a 3 × 2 image.
  bmp.replace(18, 4, width, 4);
  bmp.replace(22, 4, height, 4);
  TBitmapPicture picture;
  EXPECT_THROW(picture.LoadFromBytes(bmp), EInvalidGraphic);

  // An ordinary PNG, of many more pixels than bytes, is still read.
  QImage tall(1, 400, QImage::Format_RGB32);
  tall.fill(qRgb(1, 2, 3));
  TPngImage png;
  png.LoadFromBytes(Written(tall, "png"));
  EXPECT_EQ(png.Height(), 400);
}

TEST(PlatformPictures, MetafilesCannotBeShownHere)
{
  TMetafile metafile;
  try {
    metafile.LoadFromBytes(QByteArray("\xD7\xCD\xC6\x9A", 4));
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Windows metafiles (WMF, EMF) cannot be shown on this platform.");
  }
  EXPECT_TRUE(metafile.Empty());
}

TEST(PlatformPictures, AssignTakesThePixelsOfAnyPicture)
{
  TPngImage png;
  png.LoadFromBytes(Written(Checker(), "png"));
  TBitmapPicture bmp;
  bmp.Assign(png);
  EXPECT_EQ(bmp.Image().pixel(1, 0), qRgb(250, 0, 5));
  // Transparency is set through the picture and must arrive in the bitmap it holds.
  bmp.SetTransparent(true);
  EXPECT_TRUE(bmp.Bitmap().Transparent);
}

}  // namespace
