// The Sun raster reader of the JPEG 2000 family: a 32-byte big-endian header
// (magic, width, height, depth, length, type, map type, map length), types 0
// and 1 (uncompressed), depths 1, 8, 24 (blue, green, red) and 32 (a pad
// byte, then blue, green, red), rows padded to 16 bits, an RGB colour map
// (all reds, all greens, all blues) applied to the samples.
#include "imaging/graphic.h"
#include "imaging/readers/jp2_image.h"
#include "imaging/readers/reader_graphic.h"

namespace {

constexpr std::uint32_t kMagic = 0x59A66A95u;
constexpr std::uint32_t kMapRGB = 1;
constexpr std::uint32_t kMapRaw = 2;

[[noreturn]] void Invalid()
{
  throw EInvalidGraphic(
    QStringLiteral("Cannot load image. Invalid or unexpected Sun raster image format."));
}

}  // namespace

std::int64_t ReadSunRasterComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set)
{
  if (data.size() < 32)
    Invalid();
  const std::uint8_t* h = data.data();
  const std::uint32_t width = BELong(h + 4), height = BELong(h + 8), depth = BELong(h + 12);
  const std::uint32_t type = BELong(h + 20), mapType = BELong(h + 24), mapLength = BELong(h + 28);
  if (BELong(h) != kMagic || (type != 0 && type != 1) || mapType > kMapRaw)
    Invalid();
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
    Invalid();
  if (!IsImageSizeAllowed(width, height))
    Invalid();
  const auto size = std::int64_t(data.size());
  if (std::int64_t(mapLength) > size - 32)
    Invalid();
  const std::int64_t rowBytes = (std::int64_t(width) * depth + 15) / 16 * 2;
  const std::int64_t pixelsOffset = 32 + std::int64_t(mapLength);
  if (rowBytes * height > size - pixelsOffset)
    Invalid();

  // The colour map: one table per channel.
  const std::uint8_t* map = h + 32;
  const std::uint32_t entries = mapType == kMapRGB ? mapLength / 3 : 0;
  const bool mapped = entries > 0;
  const int channels = depth >= 24 || mapped ? 3 : 1;

  TJP2ComponentSet result;
  for (int c = 0; c < channels; ++c)
    result.AddComponent(int(width), int(height), depth == 1 && !mapped ? 1 : 8, false, c);
  std::int32_t* planes[3] = {};
  for (int c = 0; c < channels; ++c)
    planes[c] = result.SamplesOf(std::size_t(c));

  auto lookup = [&](int channel, std::uint32_t index) -> std::int32_t {
    if (index >= entries)
      Invalid();
    return map[std::size_t(channel) * entries + index];
  };
  const std::uint8_t* row = data.data() + pixelsOffset;
  for (std::uint32_t y = 0; y < height; ++y, row += rowBytes)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      if (depth <= 8) {
        const std::uint32_t v = depth == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
        if (mapped)
          for (int c = 0; c < 3; ++c)
            planes[c][i] = lookup(c, v);
        else
          planes[0][i] = depth == 1 ? std::int32_t(1 - v) : std::int32_t(v);  // 1 is black
        continue;
      }
      const std::uint8_t* p = row + x * (depth / 8) + (depth == 32 ? 1 : 0);
      const std::uint32_t rgb[3] = {p[2], p[1], p[0]};
      for (int c = 0; c < 3; ++c)
        planes[c][i] = mapped ? lookup(c, rgb[c]) : std::int32_t(rgb[c]);
    }
  set = std::move(result);
  return pixelsOffset + rowBytes * height;
}
