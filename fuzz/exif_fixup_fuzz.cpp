// The EXIF orientation reset on arbitrary bytes as TIFF data, and the
// fix-up after a transform on the same bytes as a whole JPEG: the marker
// walk that finds the first EXIF block among the leading markers (first,
// behind JFIF or XMP), its reset and its new pixel size, for every
// operation; and the EXIF block carried into a reduced copy: found in the
// same bytes and put into a small JPEG, and the same bytes carried as a
// block into it.
#include "fuzz/fuzz_target.h"
#include "imaging/jpeg_transform.h"

#include <vector>

PICROVA_FUZZ_TARGET(bytes)
{
  // A copy of exactly the input's size, so a write past it is caught.
  std::vector<std::uint8_t> tiff(bytes.begin(), bytes.end());
  ResetExifOrientation(tiff);
  for (const TJpegTransform operation : {jt_FLIP_H, jt_FLIP_V, jt_TRANSPOSE, jt_TRANSVERSE,
                                         jt_ROT_90, jt_ROT_180, jt_ROT_270}) {
    std::vector<std::uint8_t> jpeg(bytes.begin(), bytes.end());
    // A source size no frame header has: the pixel size is always written.
    FixupTransformedExif(jpeg, operation, 0, 0);
  }
  // A JPEG's head as the encoder writes it: SOI, a JFIF block, a frame.
  static const QByteArray kCopy = QByteArray::fromHex(
    "ffd8ffe000104a46494600010100000100010000ffc0000b080010001001011100ffd9");
  for (const bool swapped : {false, true}) {
    (void)CarryExifBlock(kCopy, JpegExifBlock(bytes), swapped, 0, 0);
    (void)CarryExifBlock(kCopy, QByteArray("Exif\0\0", 6) + bytes, swapped, 0, 0);
  }
}
