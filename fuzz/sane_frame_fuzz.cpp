// The scanner's frame assembly on arbitrary parameters and bytes, taken on
// as a scanned page goes: the bytes the scan may keep, the image, the bitmap
// the view and the writers get. Input: six little-endian 32-bit values
// (format, last frame, bytes per line, pixels per line, lines, depth), then
// the frame's bytes.
#include "core/bitmap.h"
#include "fuzz/fuzz_target.h"
#include "platform/sane_scanner.h"

#include <cstdint>
#include <cstring>

namespace {

std::int32_t Value(const QByteArray& bytes, int index)
{
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | std::uint8_t(bytes[index * 4 + i]);
  return std::int32_t(v);
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  if (bytes.size() < 24)
    return;
  TSaneParameters p;
  p.Format = Value(bytes, 0);
  p.LastFrame = Value(bytes, 1) != 0;
  p.BytesPerLine = Value(bytes, 2);
  p.PixelsPerLine = Value(bytes, 3);
  p.Lines = Value(bytes, 4);
  p.Depth = Value(bytes, 5);
  const std::int64_t limit = SaneFrameByteLimit(p);
  const QByteArray data = bytes.mid(24, qsizetype(std::min<std::int64_t>(limit, bytes.size())));
  TBitmap bitmap(AssembleSaneFrame(p, data));
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
}
