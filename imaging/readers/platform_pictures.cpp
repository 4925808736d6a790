#include "imaging/readers/platform_pictures.h"

#include "imaging/readers/decoders.h"
#include "imaging/readers/reader_graphic.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QIODevice>

#include <algorithm>
#include <cstdint>

namespace {

// The most pixels one byte of a file can stand for: a BMP's runs give 255
// pixels for 2 bytes (its skips and early end, which give more, are left
// to files whose data is there); deflate, inside PNG files and icons, its
// most bytes of 1-bit rows.
constexpr std::int64_t kBmpPixelsPerByte = 128;
constexpr std::int64_t kDeflatePixelsPerByte = kDeflateMostPerByte * 8;

const QString kInvalidBitmap = QStringLiteral("Bitmap image is not valid");

// The file header, the longest information header and the colour masks
// that follow the short one.
constexpr qint64 kBmpHeadBytes = 14 + 124 + 12;

// Whether the pixel data a BMP's header declares can lie in the file's
// `size` bytes: uncompressed rows, their stride times their number, from
// where the reader takes them (the data offset, or right behind the colour
// table when the offset points into the headers); run-length data no more
// pixels than its runs can give. Qt's reader makes the whole bitmap for any
// size a header gives and fills what the data holds, top-down pictures
// bypass its size query, and a header it reads no size from is left to it.
// The headers are read as Qt reads them: 12 bytes and any length it does
// not know with 16-bit fields, the others with 32-bit ones.
bool BmpDataFits(const QByteArray& head, std::int64_t size)
{
  const auto* p = reinterpret_cast<const std::uint8_t*>(head.constData());
  if (head.size() < 14 + 4 || p[0] != 'B' || p[1] != 'M')
    return true;
  const std::uint32_t headerSize = LELong(p + 14);
  const bool wide =
    headerSize == 40 || headerSize == 64 || headerSize == 108 || headerSize == 124;
  if (head.size() < 14 + (wide ? 40 : 12))
    return true;
  const std::uint8_t* info = p + 14;
  std::int64_t width;
  std::int64_t height;
  int bits;
  std::uint32_t compression = 0;
  std::uint32_t colours = 0;
  if (wide) {
    width = std::int32_t(LELong(info + 4));
    height = std::int32_t(LELong(info + 8));
    bits = LEWord(info + 14);
    compression = LELong(info + 16);
    colours = LELong(info + 32);
  } else {
    width = std::int16_t(LEWord(info + 4));
    height = std::int16_t(LEWord(info + 6));
    bits = LEWord(info + 10);
  }
  height = height < 0 ? -height : height;
  if (width <= 0 || height == 0)
    return true;
  constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
  std::int64_t start = 14 + std::int64_t(headerSize);
  if (bits <= 8)
    start += std::int64_t(colours ? colours : 1u << std::clamp(bits, 0, 8)) * (wide ? 4 : 3);
  if (compression == kBitFields && headerSize == 40)
    start += 12;
  // A data offset past the 31 bits Qt reads it in is not followed.
  start = std::max<std::int64_t>(start, std::int32_t(LELong(p + 10)));
  const std::int64_t data = std::max<std::int64_t>(size - start, 0);
  switch (compression) {
  case kRgb:
  case kBitFields: {
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    return stride == 0 || height <= data / stride;
  }
  case kRle8:
  case kRle4:
    return width * height <= data * kBmpPixelsPerByte;
  default:
    return true;
  }
}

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
  if (stream.isSequential()) {
    // The check below needs the stream's size.
    QBuffer whole;
    whole.setData(stream.readAll());
    if (!whole.open(QIODevice::ReadOnly))
      throw EInvalidGraphic(kInvalidBitmap);
    LoadFromStream(whole);
    return;
  }
  // A file too short for the pixel data its header declares fails as a
  // short stream does, before any bitmap is made.
  if (!BmpDataFits(stream.peek(kBmpHeadBytes), stream.size() - stream.pos()))
    throw EInvalidGraphic(kInvalidBitmap);
  FBitmap.SetImage(ReadWithQt(stream, "bmp", kInvalidBitmap, kBmpPixelsPerByte));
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
