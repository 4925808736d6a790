/*
 * Reads the header of a portable any-map and the single numbers or bits that follow it.
 * ReadPnmHeader checks the magic number, then lets one tokenizer advance a shared position through
 * the fields, and the position left after the last field is where the samples begin.
 */
#include "imaging/pnm_header.h"

void TPnmTokenizer::SkipSpace()
{
  const auto size = std::int64_t(FData.size());
  while (FPosition < size) {
    const std::uint8_t c = FData[std::size_t(FPosition)];
    if (c == '#') {
      // Stops on the line end itself, which the next pass of the outer loop skips as white space.
      while (FPosition < size && FData[std::size_t(FPosition)] != '\n' &&
             FData[std::size_t(FPosition)] != '\r')
        ++FPosition;
    } else if (IsPnmSpace(c)) {
      ++FPosition;
    } else {
      break;
    }
  }
}

bool TPnmTokenizer::ReadNumber(std::uint32_t& value, std::uint32_t max)
{
  SkipSpace();
  const auto size = std::int64_t(FData.size());
  if (FPosition >= size || FData[std::size_t(FPosition)] < '0' || FData[std::size_t(FPosition)] > '9')
    return false;
  std::uint64_t v = 0;
  while (FPosition < size && FData[std::size_t(FPosition)] >= '0' &&
         FData[std::size_t(FPosition)] <= '9') {
    v = v * 10 + (FData[std::size_t(FPosition)] - '0');
    // Checked after each digit, so v never exceeds 32 bits before the next multiplication and
    // cannot overflow.
    if (v > max)
      return false;
    ++FPosition;
  }
  if (FPosition < size && FData[std::size_t(FPosition)] == '#') {
    // A comment ends the number; its line end is the one consumed character
    // (raw samples may start with bytes that look like white space).
    while (FPosition < size && FData[std::size_t(FPosition)] != '\n' &&
           FData[std::size_t(FPosition)] != '\r')
      ++FPosition;
  }
  if (FPosition < size)  // the character after the digits ends the number
    ++FPosition;
  value = std::uint32_t(v);
  return true;
}

bool TPnmTokenizer::ReadBit(int& bit)
{
  SkipSpace();
  if (AtEnd())
    return false;
  const std::uint8_t c = FData[std::size_t(FPosition)];
  if (c != '0' && c != '1')
    return false;
  // One digit per call and no separator consumed, so "011" gives three bits in three calls.
  ++FPosition;
  bit = c - '0';
  return true;
}

bool ReadPnmHeader(std::span<const std::uint8_t> data, TPnmHeader& header)
{
  if (data.size() < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6')
    return false;
  // The magic number must end: "P61" is no header.
  if (!IsPnmSpace(data[2]) && data[2] != '#')
    return false;
  // Filled locally, so the caller's header keeps its old content on failure.
  TPnmHeader h;
  h.Kind = data[1] - '0';
  TPnmTokenizer tokens(data, 2);
  if (!tokens.ReadNumber(h.Width) || !tokens.ReadNumber(h.Height) || h.Width == 0 ||
      h.Height == 0)
    return false;
  const bool bitmap = h.Kind == 1 || h.Kind == 4;
  if (!bitmap && (!tokens.ReadNumber(h.MaxValue, 65535) || h.MaxValue == 0))
    return false;
  if (bitmap)
    h.MaxValue = 1;
  // For "P5 2 2 255" and a line end the offset is 11, just behind that line end.
  h.DataOffset = tokens.Position();
  header = h;
  return true;
}
