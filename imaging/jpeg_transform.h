#pragma once
// Lossless JPEG operations on DCT coefficients (flips, transpositions,
// quarter turns, crop), the EXIF correction after every turn and flip, the
// one-call transform of a file that keeps its date, and the transform of a
// file into a sibling that takes the file's place once the caller commits.
#include "core/file_replace.h"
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
// becomes 1 (normal; left alone when it reads 1 already) and, with
// `swapPairs`, the X/Y pairs of resolutions and related image sizes trade
// places, in IFD0, the EXIF and the interoperability directories. Changes
// bytes in place only, never sizes; a block that does not have the expected
// layout is left as it is. False when the header is not a TIFF header
// (nothing was looked at).
bool ResetExifOrientation(std::span<std::uint8_t> tiff, bool swapPairs = true);

// After `operation` has turned the pixels of the JPEG upright: the first
// EXIF block among the leading markers (first, or after a JFIF or XMP
// block) reads Orientation 1; for the operations that exchange the sides
// (transpositions and quarter turns) its X/Y pairs trade places; and when
// the picture's size differs from the source's, its pixel size is the new
// one. False when there is no EXIF block with a TIFF header.
bool FixupTransformedExif(std::span<std::uint8_t> jpeg, TJpegTransform operation,
                          int sourceWidth, int sourceHeight);

// The EXIF block of a photo carried into a new picture made from it (a
// reduced copy): the block's payload ("Exif", two zero bytes, the TIFF
// data) of the first EXIF block among the JPEG's leading markers, empty
// when there is none.
QByteArray JpegExifBlock(const QByteArray& jpeg);
// The same read from a file; empty also when the file cannot be read.
QByteArray ReadJpegExifBlock(const QString& fileName);
// `jpeg`, a new picture made from a photo of `sourceWidth` x `sourceHeight`
// stored pixels whose pixels were turned upright by its orientation, with
// the photo's EXIF block `exif` placed among its leading markers (after a
// JFIF block) and fixed up as after a lossless turn: Orientation 1, with
// `sidesSwapped` the X/Y pairs traded, the new picture's pixel size. The
// JPEG as it was when `exif` is no EXIF block or too long for one.
QByteArray CarryExifBlock(const QByteArray& jpeg, const QByteArray& exif, bool sidesSwapped,
                          int sourceWidth, int sourceHeight);

// The transformed JPEG; markers are copied, the EXIF block fixed up as
// above. perfect false trims the edge blocks that cannot be moved; perfect
// true refuses such an image. Throws EJPEGError.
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

// The check after a transform: the JPEG decodes (cheaply, at 1/8), so that
// damaged scan data shows too.
bool VerifyTransformedJpeg(const QByteArray& jpeg);

// A file turned in memory, waiting beside the original for the caller.
struct TJpegSibling {
  // As TransformJpegFile's: 0 done; 1 the file is not a readable JPEG (also
  // a link that leads nowhere); 2 the transform failed or its result does
  // not decode; 3 the user may not write the file (read-only, another
  // user's), or the new file could not be made or written.
  int Result = 1;
  // Open and written when Result is 0: Commit(keepDate) puts it in the
  // original's place, Drop() (or letting it go) removes it.
  TSiblingFile Sibling;
  // The new file's bytes, for checks before the commit (Sibling.Path()
  // names them on disk).
  QByteArray Data;
  // The reason when Result is not 0, with the system's text for 3.
  QString Error;
};

// Reads `file` (the file a link leads to, resolved once), transforms it
// losslessly with the EXIF fix-up, verifies the result and writes it into a
// new sibling of the file with the original's permission bits. The original
// is not touched until the caller commits, and is never replaced when the
// user may not write it.
TJpegSibling TransformJpegToSibling(const QString& file, TJpegTransform operation);
