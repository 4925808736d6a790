// The PGX reader of the JPEG 2000 family: "PG", the byte order ("ML" big-,
// "LM" little-endian), an optional sign ("-" signed), the precision, width
// and height, one line break, then the samples of one component in
// ceil(precision / 8) bytes each.
#include "imaging/graphic.h"
#include "imaging/readers/jp2_image.h"

#include <algorithm>

namespace {

[[noreturn]] void Invalid()
{
  throw EInvalidGraphic(QStringLiteral("Cannot load image. Invalid or unexpected PGX image format."));
}

// A cursor over the text header. Each read tests the end of the data first, so a truncated header
// fails cleanly.
class THeaderReader {
public:
  explicit THeaderReader(std::span<const std::uint8_t> data) : FData(data) {}

  bool Blank() const
  {
    return FPos < FData.size() && (FData[FPos] == ' ' || FData[FPos] == '\t');
  }
  void SkipBlanks()
  {
    while (Blank())
      ++FPos;
  }
  // Moves on only after a match, so the caller can try another character at the same place.
  bool Take(char c)
  {
    if (FPos < FData.size() && FData[FPos] == std::uint8_t(c)) {
      ++FPos;
      return true;
    }
    return false;
  }
  std::uint32_t Number()
  {
    SkipBlanks();
    if (FPos >= FData.size() || FData[FPos] < '0' || FData[FPos] > '9')
      Invalid();
    std::uint64_t v = 0;
    while (FPos < FData.size() && FData[FPos] >= '0' && FData[FPos] <= '9') {
      v = v * 10 + (FData[FPos++] - '0');
      // Tested after each digit, so v stays far below the 64-bit limit however long the number is;
      // 4294967296 is refused.
      if (v > 0xFFFFFFFFu)
        Invalid();
    }
    return std::uint32_t(v);
  }
  std::size_t Position() const { return FPos; }

private:
  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;
};

}  // namespace

// Returns the offset just behind the samples; bytes may follow them. An exception leaves set
// unchanged.
std::int64_t ReadPgxComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set)
{
  THeaderReader header(data);
  if (!header.Take('P') || !header.Take('G') || !header.Blank())
    Invalid();
  header.SkipBlanks();
  bool bigEndian = false;
  // If M is taken but no L follows, the second test fails too, as it looks for L at that same
  // place.
  if (header.Take('M') && header.Take('L'))
    bigEndian = true;
  else if (!(header.Take('L') && header.Take('M')))
    Invalid();
  header.SkipBlanks();
  bool isSigned = false;
  if (header.Take('-'))
    isSigned = true;
  else
    header.Take('+');
  const std::uint32_t precision = header.Number();
  const std::uint32_t width = header.Number();
  const std::uint32_t height = header.Number();
  header.SkipBlanks();
  // One line break, CR LF counting as one.
  const bool cr = header.Take('\r');
  if (!header.Take('\n') && !cr)
    Invalid();
  // Limits precision to 1 to 31, hence 1 to 4 bytes per sample, and the size before both are
  // multiplied.
  if (precision < 1 || precision > 31 || !IsImageSizeAllowed(width, height))
    Invalid();

  // Rounds up to whole bytes: 12 bits take 2.
  const int bytes = int(precision + 7) / 8;
  const auto offset = std::int64_t(header.Position());
  const std::int64_t needed = std::int64_t(width) * height * bytes;
  // Tested before the component's samples are allocated.
  if (needed > std::int64_t(data.size()) - offset)
    Invalid();

  TJP2ComponentSet result;
  result.AddComponent(int(width), int(height), int(precision), isSigned, 0);
  std::int32_t* samples = result.SamplesOf(0);
  const std::uint8_t* p = data.data() + offset;
  const std::size_t count = std::size_t(width) * height;
  for (std::size_t i = 0; i < count; ++i, p += bytes) {
    std::uint32_t v = 0;
    // The bytes 1, 2 give 258 in big-endian order and 513 in little-endian order.
    for (int b = 0; b < bytes; ++b)
      v |= std::uint32_t(p[bigEndian ? b : bytes - 1 - b]) << (8 * (bytes - 1 - b));
    // 64 bits leave room to subtract 2^32 from a 4-byte sample. A signed byte of 255 becomes 255 -
    // 256 = -1.
    std::int64_t value = v;
    // Signed samples are two's complement in the width of their bytes.
    if (isSigned && (v >> (8 * bytes - 1)) & 1)
      value -= std::int64_t(1) << (8 * bytes);
    // Takes effect only for unsigned 4-byte samples above 2147483647, which the precision alone
    // does not rule out.
    samples[i] = std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  }
  set = std::move(result);
  return offset + needed;
}
