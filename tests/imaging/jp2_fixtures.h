#pragma once
// Fixtures of the JPEG 2000 family suite: images encoded on the spot with
// libopenjp2's encoder (lossless), JP2 boxes rewritten where a test needs a
// colour box the encoder does not write, and small files of our own readers
// laid out byte by byte.
#include "tests/imaging/jp2_encoder.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace jp2fix {

using jp2enc::TComponent;
using jp2enc::TEncodeOptions;

// A component whose sample at (x, y) is f(x, y).
template <class F>
TComponent Make(int width, int height, F f, int precision = 8, bool isSigned = false)
{
  TComponent c;
  c.width = width;
  c.height = height;
  c.precision = precision;
  c.isSigned = isSigned;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      c.samples.push_back(std::int32_t(f(x, y)));
  return c;
}

// The encoder of jp2_encoder.h; fails the test when the encoder refuses.
QByteArray Encode(const std::vector<TComponent>& components, const TEncodeOptions& options = {});

// A JP2 file whose colour box is replaced by one with the given content
// (method, precedence, approximation, then the enumerated space or profile).
QByteArray ReplaceColourBox(const QByteArray& jp2, const QByteArray& colourBoxContent);
QByteArray EnumeratedColour(std::uint32_t space);
QByteArray ProfileColour(const QByteArray& iccProfile);

// Big-endian integers.
QByteArray BE16(std::uint32_t v);
QByteArray BE32(std::uint32_t v);

}  // namespace jp2fix
