#pragma once
// Camera-like test photos for the benchmarks: smooth bands under fine sensor
// noise, different for every seed. Gradients alone would compress and decode
// unrealistically fast.
#include "imaging/jpeg/jpeg_image.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline QImage NoisyPhoto(int width, int height, std::uint32_t seed)
{
  QImage image(width, height, QImage::Format_RGB888);
  const int shift = int(seed % 97);
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* p = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, p += 3) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      const int grain = int(seed & 0x1F) - 16;
      p[0] = std::uint8_t(std::clamp(80 + ((x + shift) * 3 / 40) % 140 + grain, 0, 255));
      p[1] = std::uint8_t(std::clamp(60 + (y * 7 / 60) + grain, 0, 255));
      p[2] = std::uint8_t(std::clamp(170 - (x + y + shift) / 24 + grain / 2, 0, 255));
    }
  }
  return image;
}

// Encodes the photo with our own codec and writes it; a benchmark cannot go
// on without its files, so a failure ends the run.
inline void WriteNoisyJpeg(const QString& path, const QImage& image, int quality)
{
  TJPEGImage jpeg;
  jpeg.Assign(image);
  jpeg.SetCompressionQuality(quality);
  jpeg.Compress();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(jpeg.Data()) != jpeg.Data().size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::abort();
  }
}
