#pragma once
// Lossless JPEG operations on DCT coefficients (flips, transpositions,
// quarter turns, crop), the EXIF correction after a quarter turn, and the
// one-call transform of a file that keeps its date.
#include "imaging/graphic_progress.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

// In this order they are the library's transform codes 1 to 7.
enum TJpegTransform {
  jt_FLIP_H,
  jt_FLIP_V,
  jt_TRANSPOSE,
  jt_TRANSVERSE,
  jt_ROT_90,
  jt_ROT_180,
  jt_ROT_270
};

// On the TIFF data of an EXIF block (what follows "Exif\0\0"): Orientation
// becomes 1 (normal) and the X/Y pairs of resolutions and related image
// sizes trade places, in IFD0, the EXIF and the interoperability
// directories. Changes bytes in place only, never sizes; a block that does
// not have the expected layout is left as it is. False when the header is
// not a TIFF header (nothing was looked at).
bool ResetExifOrientation(std::span<std::uint8_t> tiff);

// True when the first APPn or COM segment of the JPEG is an EXIF APP1.
bool IsExifFirstMarker(const QByteArray& jpeg);

// The transformed JPEG; markers are copied. perfect false trims the edge
// blocks that cannot be moved; perfect true refuses such an image. After a
// quarter turn of a file whose first marker is its EXIF block, that block's
// orientation is reset. Throws EJPEGError.
QByteArray TransformJpegData(const QByteArray& jpeg, TJpegTransform operation, bool perfect);
// The region (x, y rounded down to the MCU grid; the size kept within the
// image) cut out losslessly. Throws EJPEGError.
QByteArray CropJpegData(const QByteArray& jpeg, int x, int y, int width, int height,
                        bool perfect);

// Transforms SourceFile into TargetFile, giving the target the source's
// last-write date. 0 done; 1 the source is not a readable JPEG; 2 the
// transform failed (or, with verify, the target does not read back); 3 the
// target could not be written or dated. TargetFile is written as given:
// putting it in the source's place is the caller's job.
int TransformJpegFile(const QString& sourceFile, const QString& targetFile,
                      TJpegTransform operation, bool verify,
                      const TGraphicProgressEvent& onProgress = {});
