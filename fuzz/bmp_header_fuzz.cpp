// The bitmap with resolution over BMP data: the resolution fields of the
// information header, then the bitmap picture's reader. No header is
// skipped for its size: the reader makes no bitmap its data cannot fill.
#include "fuzz/fuzz_target.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/bitmap/image_writers.h"

#include <cstdlib>
#include <cstdint>

PICROVA_FUZZ_TARGET(bytes)
{
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  std::int32_t x = 0;
  std::int32_t y = 0;
  const bool found = ReadBmpResolution(data, bytes.size(), x, y);
  if (found && bytes.size() < 54)
    std::abort();
  TBitmapRes picture;
  picture.LoadFromBytes(bytes);
  if (!picture.Empty() && found && (picture.XPelsPerMeter() != x || picture.YPelsPerMeter() != y))
    std::abort();
}
