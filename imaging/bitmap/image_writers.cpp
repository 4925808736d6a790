#include "imaging/bitmap/image_writers.h"

#include "core/file_replace.h"
#include "core/controls/save_dialogs.h"
#include "imaging/graphic.h"
#include "imaging/jpeg/jpeg_image.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

// The extension of each type as the image save dialog's filter index has it.
int FilterIndexOf(TValidImageFormat type)
{
  return int(type) + 1;
}

// The name the type is written under: its extension, unless the name has it
// already in other letters ("beach.JPG" stays; on this system it is another
// file than "beach.jpg"), the same name the image save dialog hands back.
QString NameForType(const QString& fileName, TValidImageFormat type)
{
  return ChangeExtForFilterIndex(fileName, FilterIndexOf(type));
}

// Puts the bytes in the place of the name written. The user chose to
// replace the name given (with the type's extension added when it had
// none), not the one a swapped extension makes: a file standing there stays.
bool PutImageBytes(const QString& chosen, const QString& written, const QByteArray& data,
                   QString* error)
{
  const bool swapped = written != chosen && !QFileInfo(chosen).suffix().isEmpty();
  if (swapped && (QFileInfo::exists(written) || QFileInfo(written).isSymLink())) {
    if (error)
      *error = QStringLiteral("\"%1\" exists already and was not chosen to be replaced.")
                   .arg(written);
    return false;
  }
  return ReplaceFileContents(written, data, false, error);
}

// Encodes, then puts the bytes in the file's place; any error is the result.
bool WriteImageFile(const QString& chosen, TValidImageFormat type,
                    const std::function<QByteArray()>& encode, QString* error)
{
  QByteArray data;
  try {
    data = encode();
  } catch (const std::exception& e) {
    if (error)
      *error = QString::fromUtf8(e.what());
    return false;
  }
  return PutImageBytes(chosen, NameForType(chosen, type), data, error);
}

}  // namespace

bool IsIndexedPixelFormat(TPixelFormat format)
{
  return format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit ||
         format == TPixelFormat::pf8bit;
}

TIndexedPixels IndexedPixelsOf(const TBitmap& bitmap)
{
  TIndexedPixels result;
  const QImage& source = bitmap.Image();
  if (bitmap.PixelFormat() == TPixelFormat::pf1bit) {
    result.Image = source.convertToFormat(QImage::Format_Mono);
    result.Palette = result.Image.colorTable();
    if (result.Palette.size() < 2)
      result.Palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    result.Palette.resize(2);
    result.Bits = 1;
    return result;
  }
  if (source.format() == QImage::Format_Grayscale8) {
    result.Image = source;
    for (int i = 0; i < 256; ++i)
      result.Palette.push_back(qRgb(i, i, i));
  } else {
    result.Image = source.format() == QImage::Format_Indexed8
                     ? source
                     : source.convertToFormat(QImage::Format_Indexed8);
    result.Palette = result.Image.colorTable();
  }
  int maxIndex = 0;
  for (int y = 0; y < result.Image.height(); ++y) {
    const uchar* line = result.Image.constScanLine(y);
    maxIndex = std::max<int>(maxIndex, *std::max_element(line, line + result.Image.width()));
  }
  if (result.Palette.size() <= maxIndex)
    result.Palette.resize(maxIndex + 1, qRgb(0, 0, 0));
  result.Bits = bitmap.PixelFormat() == TPixelFormat::pf4bit && result.Palette.size() <= 16 ? 4 : 8;
  return result;
}

bool SaveBitmapToImageFile(const TBitmap& Bitmap, const QString& FileName,
                           const TSaveOptionsImage& Options, QString* error)
{
  switch (Options.SelectedType) {
  case vifBMP:
    return SaveBitmapAsBMP(Bitmap, FileName, error);
  case vifJPG:
    return SaveBitmapAsJPG(Bitmap, FileName, Options.JPG, error);
  case vifPNG:
    return SaveBitmapAsPNG(Bitmap, FileName, Options.PNG, error);
  }
  if (error)
    *error = QStringLiteral("Unknown image type");
  return false;
}

bool SaveBitmapAsBMP(const TBitmap& Bitmap, const QString& FileName, QString* error)
{
  return WriteImageFile(
    FileName, vifBMP,
    [&] { return WriteBmp(Bitmap, Bitmap.XPelsPerMeter, Bitmap.YPelsPerMeter); }, error);
}

bool SaveBitmapAsJPG(const TBitmap& Bitmap, const QString& FileName, const TSaveOptionsJPG& JPG,
                     QString* error, const TJpegFinish& finish)
{
  TJPEGImage jpeg;
  jpeg.SetProgressiveEncoding(JPG.Progressive);
  jpeg.SetCompressionQuality(std::clamp(JPG.Compression, 1, 100));
  jpeg.SetGrayscale(JPG.GrayScale);
  // The encoder takes 24-bit pixels; its errors reach the caller.
  jpeg.Assign(Bitmap.Image().convertToFormat(QImage::Format_RGB888));
  jpeg.Compress();
  if (jpeg.Data().isEmpty()) {
    if (error)
      *error = QStringLiteral("The JPEG picture holds no image to save.");
    return false;
  }
  return PutImageBytes(FileName, NameForType(FileName, vifJPG),
                       finish ? finish(jpeg.Data()) : jpeg.Data(), error);
}

bool SaveBitmapAsPNG(const TBitmap& Bitmap, const QString& FileName, const TSaveOptionsPNG& PNG,
                     QString* error)
{
  return WriteImageFile(
    FileName, vifPNG,
    [&] { return WritePng(Bitmap, PNG.Compression, PNG.Transparency); }, error);
}

int SaveOptionsPixelFormat(const TSaveOptionsImage& Options)
{
  switch (Options.SelectedType) {
  case vifBMP:
    return std::clamp(Options.BMP.PixelFormat, 0, 4);
  case vifJPG:
    return 4;
  case vifPNG:
    return std::clamp(Options.PNG.PixelFormat, 0, 4);
  }
  return 3;
}
