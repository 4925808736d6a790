// The EXIF orientation reset on arbitrary bytes as TIFF data, and the
// marker walk that decides whether a JPEG's first marker is its EXIF block.
#include "fuzz/fuzz_target.h"
#include "imaging/jpeg_transform.h"

#include <vector>

PICROVA_FUZZ_TARGET(bytes)
{
  // A copy of exactly the input's size, so a write past it is caught.
  std::vector<std::uint8_t> tiff(bytes.begin(), bytes.end());
  ResetExifOrientation(tiff);
  (void)IsExifFirstMarker(bytes);
}
