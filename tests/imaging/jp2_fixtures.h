#pragma once
// Fixtures of the JPEG 2000 family suite: images encoded on the spot with
// libopenjp2's encoder (lossless), JP2 boxes rewritten where a test needs a
// colour box the encoder does not write, and small files of our own readers
// laid out byte by byte.
#include <QByteArray>

#include <openjpeg.h>

#include <cstdint>
#include <vector>

namespace jp2fix {

struct TComponent {
  int width = 0;
  int height = 0;
  int dx = 1;
  int dy = 1;
  int precision = 8;
  bool isSigned = false;
  bool alpha = false;
  std::vector<std::int32_t> samples;  // width x height
};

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

struct TEncodeOptions {
  OPJ_CODEC_FORMAT codec = OPJ_CODEC_JP2;
  OPJ_COLOR_SPACE space = OPJ_CLRSPC_SRGB;
  int tileWidth = 0;  // 0: one tile
  int tileHeight = 0;
};

// Lossless encoding; the image size is that of the first component times
// its steps. Fails the test (and answers empty) when the encoder refuses.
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
