/*
 * Ties the bitmap's pixel format tag to a QImage storage format and keeps the two in step when
 * pixels are replaced, converted or resized. The two mappings are not inverses: a pf4bit tag is
 * stored as Format_Indexed8, which reads back as pf8bit. The tag outlives the pixels, so an empty
 * bitmap still knows the format in which SetSize will allocate.
 */
#include "core/bitmap.h"

#include <utility>

namespace {

// The sixteen colours of the standard 4-bit palette.
QVector<QRgb> Vga16Palette()
{
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

}  // namespace

bool IsImageSizeAllowed(std::int64_t width, std::int64_t height)
{
  // The sides are checked first, so the 64-bit product cannot overflow. 16384 × 16384 is exactly
  // 2^28 and passes; 16385 × 16384 does not.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

TBitmap::TBitmap(QImage image)
{
  SetImage(std::move(image));
}

// Keeps the given tag unchecked and converts nothing; this is how an indexed image can arrive
// tagged pf4bit.
TBitmap::TBitmap(QImage image, TPixelFormat format) : FImage(std::move(image)), FPixelFormat(format)
{
}

QImage::Format TBitmap::ImageFormatFor(TPixelFormat format, bool alpha)
{
  switch (format) {
  case TPixelFormat::pf1bit:
    return QImage::Format_Mono;
  case TPixelFormat::pf4bit:
  case TPixelFormat::pf8bit:
    return QImage::Format_Indexed8;
  case TPixelFormat::pf15bit:
    return QImage::Format_RGB555;
  case TPixelFormat::pf16bit:
    return QImage::Format_RGB16;
  case TPixelFormat::pf32bit:
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  case TPixelFormat::pfDevice:
  case TPixelFormat::pfCustom:
  case TPixelFormat::pf24bit:
    break;
  }
  return QImage::Format_RGB888;
}

TPixelFormat TBitmap::PixelFormatOf(QImage::Format format)
{
  switch (format) {
  case QImage::Format_Mono:
  case QImage::Format_MonoLSB:
    return TPixelFormat::pf1bit;
  case QImage::Format_Indexed8:
  case QImage::Format_Grayscale8:
    return TPixelFormat::pf8bit;
  case QImage::Format_RGB555:
    return TPixelFormat::pf15bit;
  case QImage::Format_RGB16:
    return TPixelFormat::pf16bit;
  case QImage::Format_RGB888:
  case QImage::Format_BGR888:
    return TPixelFormat::pf24bit;
  default:
    return TPixelFormat::pf32bit;
  }
}

void TBitmap::SetImage(QImage image)
{
  FImage = std::move(image);
  if (!FImage.isNull())
    FPixelFormat = PixelFormatOf(FImage.format());
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
  // An equal tag is not enough: a Format_MonoLSB image is tagged pf1bit too, yet still has to
  // become Format_Mono.
  if (format == FPixelFormat && !FImage.isNull() &&
      FImage.format() == ImageFormatFor(format, HasAlpha()))
    return;
  if (!FImage.isNull()) {
    const bool keepAlpha = format == TPixelFormat::pf32bit && HasAlpha();
    if (format == TPixelFormat::pf4bit)
      FImage = FImage.convertToFormat(QImage::Format_Indexed8, Vga16Palette());
    else
      FImage = FImage.convertToFormat(ImageFormatFor(format, keepAlpha));
  }
  FPixelFormat = format;
}

void TBitmap::SetSize(int width, int height)
{
  // A zero side drops the pixels and keeps the tag; a negative one goes on to the check and
  // throws.
  if (width == 0 || height == 0) {
    FImage = QImage();
    return;
  }
  if (!IsImageSizeAllowed(width, height))
    throw EImageSizeError("Image size out of range");
  QImage image(width, height, ImageFormatFor(FPixelFormat, HasAlpha()));
  if (image.isNull())
    throw EImageSizeError("Not enough memory for the image");
  if (image.format() == QImage::Format_Indexed8 && !FImage.isNull())
    image.setColorTable(FImage.colorTable());
  // Replaced only after both checks, so a throw leaves the old image intact.
  FImage = std::move(image);
}
