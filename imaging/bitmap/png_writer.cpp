// The PNG writer on libpng. libpng reports errors by longjmp, so the one
// function that calls it (RunPngWrite) holds no C++ object: everything it
// needs is prepared beforehand in a plain job record.
#include "imaging/graphic.h"
#include "imaging/bitmap/image_writers.h"

#include <png.h>

#include <QVector>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Size of libpng's compression output buffer, so the image data goes out in IDAT chunks of up to 1
// MiB.
constexpr png_size_t kIdatChunkSize = 1048576;

// Holds pointers but owns nothing behind them: palette, alpha, rows and output are locals of
// WritePng and must outlive RunPngWrite. A null palette or paletteAlpha, or a false flag, leaves
// the matching chunk out.
struct TPngJob {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  int level = 6;
  const png_color* palette = nullptr;
  int paletteSize = 0;
  const png_byte* paletteAlpha = nullptr;
  int paletteAlphaSize = 0;
  bool rgbTransparent = false;
  png_color_16 transparentColor{};
  bool physical = false;
  png_uint_32 xPelsPerMeter = 0;
  png_uint_32 yPelsPerMeter = 0;
  png_bytep* rows = nullptr;
  QByteArray* output = nullptr;
  char message[256] = {};
};

// libpng requires that its error handler does not return, so the text is kept in the job first and
// the jump then lands at the setjmp in RunPngWrite. The text is cut to 255 characters; a null
// message becomes an empty one.
void PngError(png_structp png, png_const_charp message)
{
  auto* job = static_cast<TPngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The error is raised only after the catch block has ended: a C++ exception must not pass through
// libpng's C frames, and the longjmp behind png_error must not leave a handler while its exception
// is still alive.
void PngWriteData(png_structp png, png_bytep data, png_size_t length)
{
  auto* job = static_cast<TPngJob*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    job->output->append(reinterpret_cast<const char*>(data), qsizetype(length));
  } catch (...) {
    ok = false;
  }
  if (!ok)
    png_error(png, "Out of memory");
}

void PngFlush(png_structp) {}

bool RunPngWrite(TPngJob* job)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A png_error in the calls below comes back here with a nonzero value, and both structures are
  // freed. png and info are not modified between setjmp and such a jump, so their values are still
  // defined.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, job, PngWriteData, PngFlush);
  png_set_compression_level(png, job->level);
  png_set_compression_buffer_size(png, kIdatChunkSize);
  png_set_IHDR(png, info, job->width, job->height, job->bitDepth, job->colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (job->palette)
    png_set_PLTE(png, info, job->palette, job->paletteSize);
  if (job->paletteAlpha)
    png_set_tRNS(png, info, job->paletteAlpha, job->paletteAlphaSize, nullptr);
  if (job->rgbTransparent)
    png_set_tRNS(png, info, nullptr, 0, &job->transparentColor);
  if (job->physical)
    png_set_pHYs(png, info, job->xPelsPerMeter, job->yPelsPerMeter, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_write_image(png, job->rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool SameColour(QRgb a, TColor b)
{
  return qRed(a) == color::Red(b) && qGreen(a) == color::Green(b) && qBlue(a) == color::Blue(b);
}

}  // namespace

// Builds packed rows in one of three layouts (palette, RGBA, RGB) before libpng is touched. An
// empty bitmap and a libpng failure both raise EInvalidGraphic.
QByteArray WritePng(const TBitmap& bitmap, int compressionLevel, bool transparency)
{
  if (bitmap.Empty())
    throw EInvalidGraphic(QStringLiteral("Cannot save an empty bitmap."));
  const QImage& source = bitmap.Image();
  TPngJob job;
  job.width = png_uint_32(source.width());
  job.height = png_uint_32(source.height());
  job.level = std::clamp(compressionLevel, 0, 9);

  // Up to 8 bits: a palette image of the bitmap's depth.
  const bool indexed = IsIndexedPixelFormat(bitmap.PixelFormat());
  QImage pixels;
  QVector<QRgb> table;
  std::size_t rowBytes = 0;
  if (indexed) {
    TIndexedPixels pixelsOfPalette = IndexedPixelsOf(bitmap);
    pixels = std::move(pixelsOfPalette.Image);
    table = std::move(pixelsOfPalette.Palette);
    job.bitDepth = pixelsOfPalette.Bits;
    job.colorType = PNG_COLOR_TYPE_PALETTE;
    // Rounded up to whole bytes: 5 pixels at 4 bits are 20 bits, so (20 + 7) / 8 = 3 bytes.
    rowBytes = (std::size_t(job.width) * job.bitDepth + 7) / 8;
  } else if (source.hasAlphaChannel()) {
    pixels = source.convertToFormat(QImage::Format_RGBA8888);
    job.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rowBytes = std::size_t(job.width) * 4;
  } else {
    pixels = source.convertToFormat(QImage::Format_RGB888);
    job.colorType = PNG_COLOR_TYPE_RGB;
    rowBytes = std::size_t(job.width) * 3;
  }

  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;
  if (indexed) {
    bool ownAlpha = false;
    for (QRgb c : table) {
      palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
      paletteAlpha.push_back(png_byte(qAlpha(c)));
      ownAlpha = ownAlpha || qAlpha(c) != 255;
    }
    // Alpha stored in the table wins; the transparent colour is consulted only when all entries
    // are opaque, and then each entry of that colour gets alpha 0. Alphas 255, 0, 255, 255 are
    // trimmed to 255, 0; a fully opaque table ends up empty and writes no tRNS.
    if (!ownAlpha && transparency)
      for (qsizetype i = 0; i < table.size(); ++i)
        paletteAlpha[std::size_t(i)] = SameColour(table[i], bitmap.TransparentColor) ? 0 : 255;
    // tRNS holds the entries up to the last one that is not opaque.
    while (!paletteAlpha.empty() && paletteAlpha.back() == 255)
      paletteAlpha.pop_back();
    job.palette = palette.data();
    job.paletteSize = int(palette.size());
    if (!paletteAlpha.empty()) {
      job.paletteAlpha = paletteAlpha.data();
      job.paletteAlphaSize = int(paletteAlpha.size());
    }
  } else if (transparency && job.colorType == PNG_COLOR_TYPE_RGB) {
    // Images with an alpha channel do not come here, since PNG forbids tRNS beside full alpha.
    job.rgbTransparent = true;
    job.transparentColor.red = png_uint_16(color::Red(bitmap.TransparentColor));
    job.transparentColor.green = png_uint_16(color::Green(bitmap.TransparentColor));
    job.transparentColor.blue = png_uint_16(color::Blue(bitmap.TransparentColor));
  }
  if (bitmap.XPelsPerMeter > 0 && bitmap.YPelsPerMeter > 0) {
    job.physical = true;
    job.xPelsPerMeter = png_uint_32(bitmap.XPelsPerMeter);
    job.yPelsPerMeter = png_uint_32(bitmap.YPelsPerMeter);
  }

  // Starts as zeros, which the 4-bit packing needs because it ORs into the bytes. rows keeps
  // pointers into this vector, so it must not be resized before RunPngWrite has returned.
  std::vector<png_byte> buffer(rowBytes * job.height);
  std::vector<png_bytep> rows(job.height);
  for (png_uint_32 y = 0; y < job.height; ++y) {
    png_bytep row = buffer.data() + rowBytes * y;
    rows[y] = row;
    const uchar* in = pixels.constScanLine(int(y));
    // Four-bit pixels are read one per byte and packed two to a byte, the left one in the high
    // half: indexes 3 and 10 give 0x3A.
    if (job.bitDepth == 4) {
      for (png_uint_32 x = 0; x < job.width; ++x)
        row[x / 2] |= png_byte(x % 2 ? in[x] & 0x0F : in[x] << 4);
    } else {
      std::memcpy(row, in, rowBytes);
      // For 10 pixels the row has 2 bytes, and 0xFF00 >> 2 is 0x3FC0, whose low byte 0xC0 keeps
      // the two used bits.
      if (job.bitDepth == 1 && job.width % 8)  // bits past the last pixel are 0
        row[rowBytes - 1] &= png_byte(0xFF00 >> (job.width % 8));
    }
  }
  job.rows = rows.data();

  QByteArray output;
  job.output = &output;
  if (!RunPngWrite(&job))
    throw EInvalidGraphic(QStringLiteral("Cannot write the PNG image: %1")
                            .arg(QString::fromUtf8(job.message)));
  return output;
}
