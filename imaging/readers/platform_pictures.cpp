#include "imaging/readers/platform_pictures.h"

#include "imaging/readers/decoders.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QIODevice>

#include <cstdint>

namespace {

// The most pixels one byte of a file can stand for: a BMP's runs give 255
// pixels for 2 bytes (its skips and early end, which give more, are left
// to files whose data is there); deflate, inside PNG files and icons, its
// most bytes of 1-bit rows.
constexpr std::int64_t kBmpPixelsPerByte = 128;
constexpr std::int64_t kDeflatePixelsPerByte = kDeflateMostPerByte * 8;

// Reads one image with Qt's reader of the given format. The size in the
// header is checked before Qt allocates anything: against the cap, and
// against what the file's bytes could hold, since Qt's readers make the
// whole image also for a file that ends right behind its header.
QImage ReadWithQt(QIODevice& stream, const char* format, const QString& invalidText,
                  std::int64_t pixelsPerByte)
{
  QImageReader reader(&stream, format);
  reader.setDecideFormatFromContent(false);
  const QSize size = reader.size();
  if (size.isValid() && !IsImageSizeAllowed(size.width(), size.height()))
    throw EInvalidGraphic(invalidText);
  if (size.isValid() && !stream.isSequential() &&
      std::int64_t(size.width()) * size.height() > stream.size() * pixelsPerByte)
    throw EInvalidGraphic(invalidText);
  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw EInvalidGraphic(invalidText);
  return image;
}

void WriteWithQt(QIODevice& stream, const QImage& image, const char* format)
{
  QImageWriter writer(&stream, format);
  if (!writer.write(image))
    throw EInvalidGraphic(QStringLiteral("Cannot save the picture: %1").arg(writer.errorString()));
}

}  // namespace

constinit const TGraphicClass TBitmapPicture::Class{"TBitmap", &TGraphic::Class,
                                                    &MakeGraphic<TBitmapPicture>, nullptr};
constinit const TGraphicClass TIcon::Class{"TIcon", &TGraphic::Class, &MakeGraphic<TIcon>,
                                           nullptr};
constinit const TGraphicClass TPngImage::Class{"TPngImage", &TGraphic::Class,
                                               &MakeGraphic<TPngImage>, nullptr};
constinit const TGraphicClass TMetafile::Class{"TMetafile", &TGraphic::Class,
                                               &MakeGraphic<TMetafile>, nullptr};

void TBitmapPicture::LoadFromStream(QIODevice& stream)
{
  FBitmap.SetImage(ReadWithQt(stream, "bmp", QStringLiteral("Bitmap image is not valid"),
                                  kBmpPixelsPerByte));
}

void TBitmapPicture::SaveToStream(QIODevice& stream) const
{
  WriteWithQt(stream, FBitmap.Image(), "bmp");
}

void TBitmapGraphic::Assign(const TGraphic& source)
{
  if (&source == this)
    return;
  if (const auto* bitmap = dynamic_cast<const TBitmapGraphic*>(&source))
    FBitmap = bitmap->FBitmap;
  else
    FBitmap = TBitmap(source.Image());
}

void TIcon::LoadFromStream(QIODevice& stream)
{
  const QImage image =
    ReadWithQt(stream, "ico", QStringLiteral("Invalid icon"), kDeflatePixelsPerByte);
  FBitmap.SetImage(image.convertToFormat(QImage::Format_ARGB32));
}

void TPngImage::LoadFromStream(QIODevice& stream)
{
  QImage image = ReadWithQt(stream, "png", QStringLiteral("The PNG image is not valid"),
                             kDeflatePixelsPerByte);
  // Into the formats every picture of the program hands on.
  switch (image.format()) {
  case QImage::Format_Mono:
  case QImage::Format_Indexed8:
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
    break;
  default:
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
    break;
  }
  FBitmap.SetImage(std::move(image));
}

void TPngImage::SaveToStream(QIODevice& stream) const
{
  WriteWithQt(stream, FBitmap.Image(), "png");
}

void TMetafile::LoadFromStream(QIODevice&)
{
  throw EInvalidGraphic(
    QStringLiteral("Windows metafiles (WMF, EMF) cannot be shown on this platform."));
}
