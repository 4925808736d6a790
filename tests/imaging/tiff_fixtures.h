#pragma once
// TIFF files written with libtiff for the reader's tests and benchmark: one
// page per TTiffPage, its pixels given as the rows the page stores.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tifftest {

struct TTiffPage {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint16_t bits = 8;
  std::uint16_t samples = 1;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t orientation = 0;   // 0: no tag
  std::uint32_t rowsPerStrip = 0;  // 0: the whole page in one strip
  std::uint32_t tileWidth = 0;     // with tileLength: a tiled page
  std::uint32_t tileLength = 0;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::vector<std::uint16_t> extraSamples;
  std::vector<std::uint16_t> colorMap;  // red, green and blue planes of 2^bits each
  float xResolution = 0;                // 0: no tag
  float yResolution = 0;
  std::uint16_t resolutionUnit = 0;
  std::uint16_t fillOrder = 0;
  std::uint32_t group3Options = 0;
  int predictor = 0;
  // The stored rows one after the other; for separate planes, plane after plane.
  std::vector<std::uint8_t> pixels;
};

// Grey samples x + 10 y of a width x height page, one byte each.
inline std::vector<std::uint8_t> GreyRamp(int width, int height)
{
  std::vector<std::uint8_t> b;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.push_back(std::uint8_t(x + 10 * y));
  return b;
}

// The pixels of GreyRamp, rows in the order shown (or flipped top to bottom).
inline std::vector<QRgb> GreyRampPixels(int width, int height, bool flipped = false)
{
  std::vector<QRgb> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = x + 10 * (flipped ? height - 1 - y : y);
      pixels.push_back(qRgb(v, v, v));
    }
  return pixels;
}

// A 2 x 1 page of one grey value.
inline TTiffPage Page(int grey)
{
  return {.width = 2, .height = 1, .pixels = std::vector<std::uint8_t>(2, std::uint8_t(grey))};
}

inline std::size_t RowBytes(const TTiffPage& p)
{
  const std::size_t samples = p.planar == PLANARCONFIG_SEPARATE ? 1 : p.samples;
  return (std::size_t(p.width) * p.bits * samples + 7) / 8;
}

inline void WritePage(TIFF* tif, const TTiffPage& p)
{
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
  if (p.orientation)
    TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
  if (!p.extraSamples.empty())
    TIFFSetField(
      tif, TIFFTAG_EXTRASAMPLES, std::uint16_t(p.extraSamples.size()), p.extraSamples.data());
  if (!p.colorMap.empty()) {
    const std::size_t n = std::size_t(1) << p.bits;
    TIFFSetField(
      tif, TIFFTAG_COLORMAP, p.colorMap.data(), p.colorMap.data() + n, p.colorMap.data() + 2 * n);
  }
  if (p.xResolution > 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xResolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yResolution);
  }
  if (p.resolutionUnit)
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, p.resolutionUnit);
  if (p.fillOrder)
    TIFFSetField(tif, TIFFTAG_FILLORDER, p.fillOrder);
  if (p.group3Options)
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, p.group3Options);
  if (p.predictor)
    TIFFSetField(tif, TIFFTAG_PREDICTOR, p.predictor);

  const std::size_t rowBytes = RowBytes(p);
  const int planes = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
  std::vector<std::uint8_t> pixels = p.pixels;
  pixels.resize(rowBytes * p.height * std::size_t(planes));
  if (p.tileWidth && p.tileLength) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tileWidth);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tileLength);
    const std::size_t tileRowBytes = std::size_t(TIFFTileRowSize(tif));
    std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tif)));
    const std::size_t pixelBits = std::size_t(p.bits) * (planes > 1 ? 1 : p.samples);
    for (int plane = 0; plane < planes; ++plane)
      for (std::uint32_t y = 0; y < p.height; y += p.tileLength)
        for (std::uint32_t x = 0; x < p.width; x += p.tileWidth) {
          std::fill(tile.begin(), tile.end(), 0);
          const std::size_t offset = x * pixelBits / 8;
          const std::size_t length = std::min(tileRowBytes, rowBytes - offset);
          for (std::uint32_t i = 0; i < p.tileLength && y + i < p.height; ++i)
            std::memcpy(tile.data() + i * tileRowBytes,
                        pixels.data() + (std::size_t(plane) * p.height + y + i) * rowBytes + offset,
                        length);
          TIFFWriteTile(tif, tile.data(), x, y, 0, std::uint16_t(plane));
        }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip ? p.rowsPerStrip : p.height);
    for (int plane = 0; plane < planes; ++plane)
      for (std::uint32_t y = 0; y < p.height; ++y)
        TIFFWriteScanline(tif,
                          pixels.data() + (std::size_t(plane) * p.height + y) * rowBytes,
                          y,
                          std::uint16_t(plane));
  }
  TIFFWriteDirectory(tif);
}

// The file of these pages, little-endian ("II") or big-endian ("MM").
inline QByteArray WriteTiff(const std::vector<TTiffPage>& pages, bool bigEndian = false)
{
  QTemporaryDir dir;
  const QByteArray path = dir.filePath("page.tif").toLocal8Bit();
  TIFF* tif = TIFFOpen(path.constData(), bigEndian ? "wb" : "wl");
  if (!tif)
    return {};
  for (const TTiffPage& page : pages)
    WritePage(tif, page);
  TIFFClose(tif);
  QFile file(QString::fromLocal8Bit(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray WriteTiff(const TTiffPage& page, bool bigEndian = false)
{
  return WriteTiff(std::vector<TTiffPage>{page}, bigEndian);
}

// Sets the value of a one-value tag in the first directory of a
// little-endian file; false when the directory has no such tag.
inline bool SetTagValue(QByteArray& file, int tag, std::uint32_t value)
{
  const auto byte = [&file](std::uint32_t at) {
    return at < std::uint32_t(file.size()) ? std::uint32_t(std::uint8_t(file[at])) : 0u;
  };
  const auto word = [&byte](std::uint32_t at) { return byte(at) | byte(at + 1) << 8; };
  const std::uint32_t ifd = word(4) | word(6) << 16;
  const std::uint32_t count = word(ifd);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = ifd + 2 + 12 * i;
    if (word(entry) != std::uint32_t(tag))
      continue;
    const int type = int(word(entry + 2));
    for (std::uint32_t b = 0; b < (type == TIFF_SHORT ? 2u : 4u); ++b)
      file[entry + 8 + b] = char(value >> (8 * b));
    return true;
  }
  return false;
}

// A 16 x 16 page of zeros of the scheme in one tile that claims to be of
// 16384 x 16384, the file then padded with zeros to `size` bytes (none when
// smaller): padding that belongs to no page.
inline QByteArray PaddedHugeTile(std::uint16_t compression, qsizetype size)
{
  TTiffPage page{.width = 16,
                 .height = 16,
                 .compression = compression,
                 .tileWidth = 16,
                 .tileLength = 16,
                 .pixels = std::vector<std::uint8_t>(256, 0)};
  QByteArray file = WriteTiff(page);
  if (file.isEmpty() || !SetTagValue(file, TIFFTAG_TILEWIDTH, 16384) ||
      !SetTagValue(file, TIFFTAG_TILELENGTH, 16384))
    return {};
  if (file.size() < size)
    file.append(QByteArray(size - file.size(), '\0'));
  return file;
}

}  // namespace tifftest
