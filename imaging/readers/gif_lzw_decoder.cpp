// GIF's variable-length LZW. Damaged data cannot leave the 4096-entry
// dictionary: a code the decoder cannot know yet (above the free code, a first
// code after a clear that is no root, a repeat with nothing before it) drops
// the bits in hand and decoding goes on with the next byte.
#include "imaging/readers/decoders.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxWidth = 12;

}  // namespace

TGIFLZWDecoder::TGIFLZWDecoder(std::uint8_t initialCodeSize) : FInitialCodeSize(initialCodeSize)
{
}

void TGIFLZWDecoder::Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                            std::int64_t unpackedSize, std::int64_t packedSize)
{
  const std::size_t inEnd =
    packedSize <= 0 ? 0 : std::min(source.size(), static_cast<std::size_t>(packedSize));
  const std::size_t outEnd =
    unpackedSize <= 0 ? 0 : std::min(dest.size(), static_cast<std::size_t>(unpackedSize));
  std::size_t in = 0;
  std::size_t out = 0;
  // With 12 or more root bits the clear and end codes would lie outside the dictionary.
  if (FInitialCodeSize < kMaxWidth) {
    const int initialSize = FInitialCodeSize;
    const int clearCode = 1 << initialSize;
    const int endCode = clearCode + 1;
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{};
    std::array<std::uint8_t, kMaxCodes> stack{};
    for (int i = 0; i < clearCode; ++i)
      suffix[i] = static_cast<std::uint8_t>(i);

    int width = initialSize + 1;
    int freeCode = clearCode + 2;  // kMaxCodes once the dictionary is full
    int previous = -1;
    std::uint32_t bits = 0;
    int bitCount = 0;

    while (in < inEnd && out < outEnd) {
      bits |= static_cast<std::uint32_t>(source[in++]) << bitCount;
      bitCount += 8;
      while (bitCount >= width && out < outEnd) {
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;
        if (code == clearCode) {
          width = initialSize + 1;
          freeCode = clearCode + 2;
          previous = -1;
          continue;
        }
        const bool unknown = code == endCode || code > freeCode ||
                             (previous < 0 && code >= clearCode);
        if (unknown) {
          bits = 0;
          bitCount = 0;
          break;
        }
        if (previous < 0) {
          dest[out++] = static_cast<std::uint8_t>(code);
          previous = code;
          continue;
        }
        // The string of the code (of the previous code for the repeat case), reversed.
        int c = code < freeCode ? code : previous;
        int depth = 0;
        while (c >= clearCode && depth < kMaxCodes - 1) {
          stack[depth++] = suffix[c];
          c = prefix[c];
        }
        stack[depth++] = static_cast<std::uint8_t>(c);
        const std::uint8_t first = static_cast<std::uint8_t>(c);
        while (depth > 0 && out < outEnd)
          dest[out++] = stack[--depth];
        if (code == freeCode && out < outEnd)
          dest[out++] = first;

        if (freeCode < kMaxCodes) {
          prefix[freeCode] = static_cast<std::uint16_t>(previous);
          suffix[freeCode] = first;
          if (freeCode == (1 << width) - 1 && width < kMaxWidth)
            ++width;
          ++freeCode;
        }
        previous = code;
      }
    }
  }
  source = source.subspan(in);
  dest = dest.subspan(out);
}
