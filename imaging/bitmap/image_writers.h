#pragma once
// The writers that save a bitmap by the image save options: BMP by our own
// writer (with the resolution fields), JPEG through TJPEGImage, PNG through
// libpng. Files are put in place in one step; a failed save leaves the old
// file as it was.
#include "core/bitmap.h"
#include "imaging/bitmap/save_options.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

// BMP bytes of the bitmap at its depth: 1, 4 and 8 bits with their palette,
// 15 bits as 16-bit 5-5-5, 16 bits as 5-6-5 bit fields, 24 and 32 bits;
// the resolution goes into the information header as given. An empty
// bitmap raises EInvalidGraphic.
QByteArray WriteBmp(const TBitmap& bitmap, std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter);

// The resolution of BMP data, from an information header of at least 40
// bytes (by its own length field, and all 40 present) behind the 14-byte
// file header; false when there is none.
bool ReadBmpResolution(const std::uint8_t* data, std::int64_t size, std::int32_t& xPelsPerMeter,
                       std::int32_t& yPelsPerMeter);

// PNG bytes: up to 8 bits a palette image of that depth, 15 and 16 bits as
// 8-bit RGB, 24 bits RGB, 32 bits RGBA with alpha and RGB without. The zlib
// level is clamped to 0..9, IDAT chunks hold at most 1 MiB, a positive
// resolution is written in pels per metre, and with `transparency` the
// bitmap's TransparentColor becomes transparent (unless the image has an
// alpha channel or palette alpha of its own). Errors raise EInvalidGraphic.
QByteArray WritePng(const TBitmap& bitmap, int compressionLevel, bool transparency);

// The pixels of a bitmap of up to 8 bits as both writers store them: 1 bit
// as Format_Mono rows, 4 and 8 bits one index per byte; the palette covers
// every index that occurs (missing entries black); Bits is the depth written
// (a 4-bit tag over more than 16 colours is kept in 8 bits).
struct TIndexedPixels {
  QImage Image;
  QVector<QRgb> Palette;
  int Bits = 8;
};
bool IsIndexedPixelFormat(TPixelFormat format);
TIndexedPixels IndexedPixelsOf(const TBitmap& bitmap);

// By the options' SelectedType; any other value gives false.
bool SaveBitmapToImageFile(const TBitmap& Bitmap, const QString& FileName,
                           const TSaveOptionsImage& Options, QString* error = nullptr);
// Each forces its extension (".bmp", ".jpg", ".png"; one already there in
// other letters, as in "beach.JPG", is kept) and returns false with
// the reason in `error` when the file could not be written. SaveBitmapAsJPG
// raises the encoder's error (before any file is touched).
bool SaveBitmapAsBMP(const TBitmap& Bitmap, const QString& FileName, QString* error = nullptr);
// With `finish`, the encoded bytes pass through it before they are written
// (an EXIF block carried over from the photo the bitmap was made from).
using TJpegFinish = std::function<QByteArray(const QByteArray& jpeg)>;
bool SaveBitmapAsJPG(const TBitmap& Bitmap, const QString& FileName, const TSaveOptionsJPG& JPG,
                     QString* error = nullptr, const TJpegFinish& finish = {});
bool SaveBitmapAsPNG(const TBitmap& Bitmap, const QString& FileName, const TSaveOptionsPNG& PNG,
                     QString* error = nullptr);

// The colour-depth index a save will use: BMP's, 4 for JPEG, PNG's, else 3;
// always inside 0..4.
int SaveOptionsPixelFormat(const TSaveOptionsImage& Options);
