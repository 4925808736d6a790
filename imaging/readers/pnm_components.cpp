// The portable any-map reader of the JPEG 2000 family: P1..P6, maximum
// values up to 65535 (raw samples above 255 as big-endian pairs).
#include "imaging/graphic.h"
#include "imaging/readers/jp2_image.h"
#include "imaging/pnm_header.h"

namespace {

[[noreturn]] void Invalid()
{
  throw EInvalidGraphic(QStringLiteral("Cannot load image. Invalid or unexpected PNM image format."));
}

// Finds the smallest bit count whose highest value reaches maxValue: 1 gives 1, 255 gives 8 and
// 256 gives 9. The shift is made in 64 bits because a large 32-bit maximum needs a shift by 32.
int PrecisionOf(std::uint32_t maxValue)
{
  int bits = 0;
  while ((std::uint64_t(1) << bits) - 1 < maxValue)
    ++bits;
  return bits;
}

}  // namespace

// Returns the offset in `data` just behind the last sample read. Bad headers, refused sizes and
// short data all end in the same exception.
std::int64_t ReadPnmComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set)
{
  TPnmHeader h;
  if (!ReadPnmHeader(data, h))
    Invalid();
  if (!IsImageSizeAllowed(h.Width, h.Height))
    Invalid();
  const bool colour = h.Kind == 3 || h.Kind == 6;
  const bool bitmap = h.Kind == 1 || h.Kind == 4;
  const bool text = h.Kind <= 3;
  const int channels = colour ? 3 : 1;
  // Widened before multiplying, since two 32-bit sides can give a product beyond 32 bits.
  const std::int64_t samples = std::int64_t(h.Width) * h.Height * channels;
  const std::int64_t available = std::int64_t(data.size()) - h.DataOffset;
  const int bytesPerSample = h.MaxValue > 255 ? 2 : 1;
  // Raw bitmap rows are padded to whole bytes, so a width of 10 takes 2.
  const std::int64_t rowBytes = (std::int64_t(h.Width) + 7) / 8;
  // What the samples need at the least, checked before anything is allocated:
  // a character per text sample, the exact size of raw ones.
  const std::int64_t needed = text     ? samples
                              : bitmap ? rowBytes * h.Height
                                       : samples * bytesPerSample;
  if (needed > available)
    Invalid();

  TJP2ComponentSet result;
  result.Family = TJP2Family::jfUnspecified;
  const int precision = PrecisionOf(h.MaxValue);
  for (int c = 0; c < channels; ++c)
    result.AddComponent(int(h.Width), int(h.Height), precision, false, c).MaxValue = h.MaxValue;
  // The plane pointers are fetched in a second loop, after the last component has been added.
  std::int32_t* planes[3] = {};
  for (int c = 0; c < channels; ++c)
    planes[c] = result.SamplesOf(std::size_t(c));

  const std::size_t pixels = std::size_t(h.Width) * h.Height;
  std::int64_t end = h.DataOffset;
  if (text) {
    TPnmTokenizer tokens(data, h.DataOffset);
    for (std::size_t i = 0; i < pixels; ++i)
      for (int c = 0; c < channels; ++c) {
        std::uint32_t v = 0;
        if (bitmap) {
          int bit = 0;
          if (!tokens.ReadBit(bit))
            Invalid();
          v = std::uint32_t(1 - bit);  // in a bitmap 1 is black
        } else if (!tokens.ReadNumber(v, 65535)) {
          Invalid();
        }
        planes[c][i] = std::int32_t(v);
      }
    // Text samples vary in length, so only the tokenizer knows where they ended.
    end = tokens.Position();
  } else if (bitmap) {
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of p[1]. Stepping by rowBytes passes
    // over the padding bits.
    const std::uint8_t* p = data.data() + h.DataOffset;
    for (std::uint32_t y = 0; y < h.Height; ++y, p += rowBytes)
      for (std::uint32_t x = 0; x < h.Width; ++x)
        planes[0][std::size_t(y) * h.Width + x] = ((p[x / 8] >> (7 - x % 8)) & 1) ? 0 : 1;
    end += needed;
  } else {
    const std::uint8_t* p = data.data() + h.DataOffset;
    for (std::size_t i = 0; i < pixels; ++i)
      for (int c = 0; c < channels; ++c) {
        // The bytes 1 and 2 give 258. Channels alternate in the file but go to separate planes.
        planes[c][i] = bytesPerSample == 2 ? std::int32_t(p[0] << 8 | p[1]) : p[0];
        p += bytesPerSample;
      }
    end += needed;
  }
  // The caller's set is replaced only here, so an exception above leaves it as it was.
  set = std::move(result);
  return end;
}
