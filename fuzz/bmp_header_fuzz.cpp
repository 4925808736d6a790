// The bitmap with resolution over BMP data: the resolution fields of the
// information header, then the bitmap picture's reader. Images the header
// declares beyond 4 million pixels are skipped to stay in the fuzzer's memory.
#include "fuzz/fuzz_target.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/bitmap/image_writers.h"
#include "imaging/readers/reader_graphic.h"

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
  if (bytes.size() >= 26) {
    const bool core = LELong(data + 14) == 12;
    const std::int64_t width = core ? LEWord(data + 18) : std::int32_t(LELong(data + 18));
    const std::int64_t height = core ? LEWord(data + 20) : std::int32_t(LELong(data + 22));
    if (std::abs(width) * std::abs(height) > (std::int64_t(1) << 22))
      return;
  }
  TBitmapRes picture;
  picture.LoadFromBytes(bytes);
  if (!picture.Empty() && found && (picture.XPelsPerMeter() != x || picture.YPelsPerMeter() != y))
    std::abort();
}
