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
constexpr std::uint32_t kOs2HeaderSize = 12;

// How a BMP is handed to Qt's reader. Refused when the pixel data its
// header declares cannot lie in the file; otherwise read as it stands, or
// through a copy Qt reads as the file means it: Qt takes a full colour table
// for an OS/2 1.x header, also where the pixels begin after fewer entries,
// and leaves a row it cannot read whole as the memory held it, also where
// only the last row's padding is missing.
struct TBmpPlan {
  bool Fits = true;
  int Os2Entries = 0;  // the entries of a short OS/2 1.x table; 0 when none
  std::int64_t DataStart = 0;
  std::int64_t MissingPadding = 0;  // bytes of the last row's padding not in the file
};

// The plan for a BMP of `size` bytes: uncompressed rows, their stride times
// their number less the last row's padding, from where the reader takes
// them (the data offset, or right behind the colour table when the offset
// points into the headers); run-length data no more pixels than its runs
// can give. Qt's reader makes the whole bitmap for any size a header gives
// and fills what the data holds, top-down pictures bypass its size query,
// and a header it reads no size from is left to it. The headers are read as
// Qt reads them: 12 bytes and any length it does not know with 16-bit
// fields, the others with 32-bit ones. The colour table is the one the
// header has: as many entries as it says, or for an OS/2 1.x header as many
// of 3 bytes as lie before the pixel data, at most its depth's.
TBmpPlan PlanBmp(const QByteArray& head, std::int64_t size)
{
  TBmpPlan plan;
  const auto* p = reinterpret_cast<const std::uint8_t*>(head.constData());
  if (head.size() < 14 + 4 || p[0] != 'B' || p[1] != 'M')
    return plan;
  const std::uint32_t headerSize = LELong(p + 14);
  const bool wide =
    headerSize == 40 || headerSize == 64 || headerSize == 108 || headerSize == 124;
  if (head.size() < 14 + (wide ? 40 : 12))
    return plan;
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
    return plan;
  constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
  // A data offset past the 31 bits Qt reads it in is not followed.
  const std::int64_t offset = std::int32_t(LELong(p + 10));
  const std::int64_t tableStart = 14 + std::int64_t(headerSize);
  std::int64_t start = tableStart;
  if (bits <= 8) {
    const std::int64_t full = std::int64_t(1) << std::clamp(bits, 0, 8);
    std::int64_t entries = colours ? colours : full;
    if (headerSize == kOs2HeaderSize && bits >= 1 && offset > tableStart) {
      entries = std::min(full, (offset - tableStart) / 3);
      if (entries > 0 && entries < full)
        plan.Os2Entries = int(entries);
    }
    start += entries * (wide ? 4 : 3);
  }
  if (compression == kBitFields && headerSize == 40)
    start += 12;
  start = std::max(start, offset);
  plan.DataStart = start;
  const std::int64_t data = std::max<std::int64_t>(size - start, 0);
  switch (compression) {
  case kRgb:
  case kBitFields: {
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    if (stride == 0 || height <= data / stride)
      return plan;
    // The last row's pixels without its padding; divided, as the header's
    // sizes may be far beyond the file's.
    const std::int64_t lastRow = (width * bits + 7) / 8;
    plan.Fits = data >= lastRow && height - 1 <= (data - lastRow) / stride;
    if (plan.Fits)
      plan.MissingPadding = (height - 1) * stride + stride - data;
    return plan;
  }
  case kRle8:
  case kRle4:
    plan.Fits = width * height <= data * kBmpPixelsPerByte;
    return plan;
  default:
    return plan;
  }
}

// The whole file as Qt's reader takes it by the plan: a short OS/2 1.x
// table as a 40-byte header's table of that many entries, and the last
// row's padding added.
QByteArray MendedBmp(const QByteArray& file, const TBmpPlan& plan)
{
  const QByteArray padding(qsizetype(std::max<std::int64_t>(plan.MissingPadding, 0)), '\0');
  if (plan.Os2Entries == 0)
    return file + padding;
  const auto* info = reinterpret_cast<const std::uint8_t*>(file.constData()) + 14;
  const qsizetype table = 14 + kOs2HeaderSize;
  const qsizetype pixels = 14 + 40 + 4 * qsizetype(plan.Os2Entries);
  const qsizetype size = pixels + file.size() - qsizetype(plan.DataStart) + padding.size();
  QByteArray mended(pixels, '\0');
  const auto put16 = [&mended](qsizetype at, std::uint32_t v) {
    mended[at] = char(v);
    mended[at + 1] = char(v >> 8);
  };
  const auto put32 = [&put16](qsizetype at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  mended[0] = 'B';
  mended[1] = 'M';
  put32(2, std::uint32_t(size));
  put32(10, std::uint32_t(pixels));
  put32(14, 40);
  put32(18, std::uint32_t(std::int32_t(std::int16_t(LEWord(info + 4)))));
  put32(22, std::uint32_t(std::int32_t(std::int16_t(LEWord(info + 6)))));
  put16(26, 1);
  put16(28, LEWord(info + 10));
  put32(46, std::uint32_t(plan.Os2Entries));
  for (int i = 0; i < plan.Os2Entries; ++i)
    std::copy_n(file.constData() + table + 3 * i, 3, mended.data() + 54 + 4 * i);
  return mended + file.mid(qsizetype(plan.DataStart)) + padding;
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
  const TBmpPlan plan = PlanBmp(stream.peek(kBmpHeadBytes), stream.size() - stream.pos());
  if (!plan.Fits)
    throw EInvalidGraphic(kInvalidBitmap);
  if (plan.Os2Entries == 0 && plan.MissingPadding <= 0) {
    FBitmap.SetImage(ReadWithQt(stream, "bmp", kInvalidBitmap, kBmpPixelsPerByte));
    return;
  }
  QBuffer mended;
  mended.setData(MendedBmp(stream.readAll(), plan));
  if (!mended.open(QIODevice::ReadOnly))
    throw EInvalidGraphic(kInvalidBitmap);
  FBitmap.SetImage(ReadWithQt(mended, "bmp", kInvalidBitmap, kBmpPixelsPerByte));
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
