#pragma once
// A plain GIF LZW encoder for the decoder's tests and its benchmark. It tracks
// the code width the decoder reads with (the decoder adds each entry one code
// later than the encoder). With clearWhenFull it sends a clear code when the
// table is full, else it goes on with the full table.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace gifcodec {

struct TEncodeStats {
  int maxWidth = 0;
  int clears = 0;
  bool filled = false;
};

inline std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> data, int rootBits,
                                           bool clearWhenFull, TEncodeStats* stats = nullptr)
{
  const int clear = 1 << rootBits;
  std::vector<std::uint8_t> out;
  std::uint64_t bits = 0;
  int count = 0;
  int width = rootBits + 1;
  int decoderFree = clear + 2;
  bool firstAfterClear = true;
  const auto put = [&](int code) {
    bits |= std::uint64_t(code) << count;
    count += width;
    while (count >= 8) {
      out.push_back(std::uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
    if (stats)
      stats->maxWidth = std::max(stats->maxWidth, width);
    if (code == clear) {
      width = rootBits + 1;
      decoderFree = clear + 2;
      firstAfterClear = true;
      return;
    }
    if (!firstAfterClear && decoderFree < 4096) {
      if (decoderFree == (1 << width) - 1 && width < 12)
        ++width;
      ++decoderFree;
    }
    firstAfterClear = false;
  };
  // Entries count only in the generation of the current table, so a clear
  // starts a new one without wiping it.
  std::vector<int> table(std::size_t(4096) * 256, 0);
  std::vector<std::uint32_t> generation(table.size(), 0);
  std::uint32_t current = 1;
  int encoderFree = clear + 2;
  put(clear);
  int prefix = -1;
  for (const std::uint8_t b : data) {
    if (prefix < 0) {
      prefix = b;
      continue;
    }
    const std::size_t key = std::size_t(prefix) * 256 + b;
    if (generation[key] == current) {
      prefix = table[key];
      continue;
    }
    put(prefix);
    if (encoderFree < 4096) {
      table[key] = encoderFree++;
      generation[key] = current;
      if (encoderFree == 4096 && stats)
        stats->filled = true;
    } else if (clearWhenFull) {
      put(clear);
      ++current;
      encoderFree = clear + 2;
      if (stats)
        ++stats->clears;
    }
    prefix = b;
  }
  if (prefix >= 0)
    put(prefix);
  put(clear + 1);
  if (count > 0)
    out.push_back(std::uint8_t(bits));
  return out;
}

}  // namespace gifcodec
