#pragma once
// The portable any-map header: "P" and a digit 1..6, then width, height and
// (except for bitmaps) the maximum value, separated by white space, with "#"
// comments running to the end of their line anywhere between the tokens. A
// header on one line is valid. The tokenizer also reads the decimal samples
// of the text variants.
#include <cstdint>
#include <span>

struct TPnmHeader {
  int Kind = 0;  // the digit: 1..3 text, 4..6 raw; 1 and 4 bitmaps, 2 and 5 grey, 3 and 6 colour
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t MaxValue = 1;  // 1 for bitmaps
  std::int64_t DataOffset = 0;  // the first byte of the samples
};

class TPnmTokenizer {
public:
  explicit TPnmTokenizer(std::span<const std::uint8_t> data, std::int64_t position = 0)
      : FData(data), FPosition(position)
  {
  }

  std::int64_t Position() const { return FPosition; }
  bool AtEnd() const { return FPosition >= std::int64_t(FData.size()); }

  // Skips white space and comments.
  void SkipSpace();
  // The next decimal number after white space and comments; its terminating
  // character is consumed (a comment to the end of its line). False when no
  // digit follows or the number exceeds `max`.
  bool ReadNumber(std::uint32_t& value, std::uint32_t max = 0xFFFFFFFFu);
  // The next "0" or "1" of a text bitmap, whose digits need no separators.
  bool ReadBit(int& bit);

private:
  std::span<const std::uint8_t> FData;
  std::int64_t FPosition;
};

// Whether the byte counts as white space in the header.
constexpr bool IsPnmSpace(std::uint8_t c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// False when the data does not start with a complete header. Width and height
// must be at least 1 and the maximum value 1..65535.
bool ReadPnmHeader(std::span<const std::uint8_t> data, TPnmHeader& header);
