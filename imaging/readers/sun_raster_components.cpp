// The Sun raster reader of the JPEG 2000 family: a 32-byte big-endian header
// (magic, width, height, depth, length, type, map type, map length), depths
// 1, 8, 24 (blue, green, red) and 32 (a pad byte, then blue, green, red), an
// RGB colour map (all reds, all greens, all blues) applied to the samples.
// Types 0 and 1 store the rows as they are, each padded to 16 bits; type 3
// the same with red, green, blue in that order; type 2 (run-length) the
// rows of type 1 one after the other, without their padding.
#include "imaging/graphic.h"
#include "imaging/readers/jp2_image.h"
#include "imaging/readers/reader_graphic.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t kMagic = 0x59A66A95u;
constexpr std::uint32_t kTypeOld = 0;
constexpr std::uint32_t kTypeStandard = 1;
constexpr std::uint32_t kTypeRunLength = 2;
constexpr std::uint32_t kTypeRGB = 3;
constexpr std::uint32_t kMapRGB = 1;
constexpr std::uint32_t kMapRaw = 2;
// A run of three bytes gives at most 256.
constexpr std::int64_t kRunBytesPerByte = 86;

[[noreturn]] void Invalid()
{
  throw EInvalidGraphic(
    QStringLiteral("Cannot load image. Invalid or unexpected Sun raster image format."));
}

// The run-length data: the byte 0x80, a count n and a value stand for n + 1
// copies of the value, 0x80 and 0 for one byte 0x80; every other byte for
// itself. Runs go on from one row into the next.
class TSunRunReader {
public:
  explicit TSunRunReader(std::span<const std::uint8_t> data) : FData(data) {}

  // Fills the row; raises when the data ends first.
  void Read(std::span<std::uint8_t> row)
  {
    for (std::size_t i = 0; i < row.size();) {
      if (FRun > 0) {
        const std::size_t n = std::min(FRun, row.size() - i);
        std::fill_n(row.begin() + std::ptrdiff_t(i), n, FValue);
        FRun -= n;
        i += n;
        continue;
      }
      const std::uint8_t byte = Next();
      if (byte != 0x80) {
        row[i++] = byte;
        continue;
      }
      const std::uint8_t count = Next();
      if (count == 0) {
        row[i++] = 0x80;
        continue;
      }
      FValue = Next();
      FRun = std::size_t(count) + 1;
    }
  }
  std::int64_t Used() const { return std::int64_t(FPos); }

private:
  std::uint8_t Next()
  {
    if (FPos >= FData.size())
      Invalid();
    return FData[FPos++];
  }

  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;
  std::size_t FRun = 0;
  std::uint8_t FValue = 0;
};

}  // namespace

std::int64_t ReadSunRasterComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set)
{
  if (data.size() < 32)
    Invalid();
  const std::uint8_t* h = data.data();
  const std::uint32_t width = BELong(h + 4), height = BELong(h + 8), depth = BELong(h + 12);
  const std::uint32_t type = BELong(h + 20), mapType = BELong(h + 24), mapLength = BELong(h + 28);
  if (BELong(h) != kMagic || mapType > kMapRaw)
    Invalid();
  if (type != kTypeOld && type != kTypeStandard && type != kTypeRunLength && type != kTypeRGB)
    Invalid();
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
    Invalid();
  if (!IsImageSizeAllowed(width, height))
    Invalid();
  const auto size = std::int64_t(data.size());
  if (std::int64_t(mapLength) > size - 32)
    Invalid();
  const bool runLength = type == kTypeRunLength;
  const std::int64_t rowBytes =
    runLength ? (std::int64_t(width) * depth + 7) / 8 : (std::int64_t(width) * depth + 15) / 16 * 2;
  const std::int64_t pixelsOffset = 32 + std::int64_t(mapLength);
  const std::int64_t stored = size - pixelsOffset;
  if (runLength ? rowBytes * height > stored * kRunBytesPerByte : rowBytes * height > stored)
    Invalid();

  // The colour map: one table per channel.
  const std::uint8_t* map = h + 32;
  const std::uint32_t entries = mapType == kMapRGB ? mapLength / 3 : 0;
  const bool mapped = entries > 0;
  const int channels = depth >= 24 || mapped ? 3 : 1;
  // Where red, green and blue sit in a pixel of 24 or 32 bits.
  const bool redFirst = type == kTypeRGB;
  const std::size_t skip = depth == 32 ? 1 : 0;
  const std::size_t red = skip + (redFirst ? 0 : 2), blue = skip + (redFirst ? 2 : 0);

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
  const std::span<const std::uint8_t> pixels = data.subspan(std::size_t(pixelsOffset));
  TSunRunReader runs(pixels);
  std::vector<std::uint8_t> unpacked(runLength ? std::size_t(rowBytes) : 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row;
    if (runLength) {
      runs.Read(unpacked);
      row = unpacked.data();
    } else {
      row = pixels.data() + std::size_t(y) * std::size_t(rowBytes);
    }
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
      const std::uint8_t* p = row + x * (depth / 8);
      const std::uint32_t rgb[3] = {p[red], p[skip + 1], p[blue]};
      for (int c = 0; c < 3; ++c)
        planes[c][i] = mapped ? lookup(c, rgb[c]) : std::int32_t(rgb[c]);
    }
  }
  set = std::move(result);
  return pixelsOffset + (runLength ? runs.Used() : rowBytes * height);
}
