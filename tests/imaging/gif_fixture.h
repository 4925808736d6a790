#pragma once
// A GIF file with neither a global nor a local colour table, whose pixel
// (x, y) holds index(x, y) (2-bit codes, so indexes 0 to 3), built in code
// for the suites and the smoke run.
#include "tests/imaging/gif_lzw_encoder.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace giffix {

inline QByteArray ColourlessGif(int width, int height,
                                const std::function<std::uint8_t(int x, int y)>& index)
{
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(std::uint8_t(index(x, y) & 3));
  const std::vector<std::uint8_t> packed = gifcodec::LzwEncode(pixels, 2, true);
  QByteArray gif("GIF89a");
  const auto word = [&gif](int v) { gif.append(char(v & 0xFF)).append(char(v >> 8)); };
  word(width);
  word(height);
  gif.append(3, '\0');  // no global table, background, aspect
  gif.append(',');
  word(0);
  word(0);
  word(width);
  word(height);
  gif.append('\0').append('\2');  // no local table; LZW code size 2
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(packed.size() - at, 255);
    gif.append(char(length));
    gif.append(reinterpret_cast<const char*>(packed.data() + at), qsizetype(length));
  }
  gif.append('\0').append(';');
  return gif;
}

}  // namespace giffix
