#include "imaging/bitmap/bitmap_rotation.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Bit x of a row of 1-bit pixels in the image's bit order.
bool MonoBit(const std::uint8_t* row, int x, bool lsbFirst)
{
  const int shift = lsbFirst ? (x & 7) : 7 - (x & 7);
  return (row[x >> 3] >> shift) & 1;
}

void SetMonoBit(std::uint8_t* row, int x, bool lsbFirst)
{
  const int shift = lsbFirst ? (x & 7) : 7 - (x & 7);
  row[x >> 3] = std::uint8_t(row[x >> 3] | (1u << shift));
}

// The turned image of the same format and palette, width and height
// exchanged; `clockwise` picks the direction.
QImage Turned(const QImage& source, bool clockwise)
{
  const int w = source.width();
  const int h = source.height();
  QImage target(h, w, source.format());
  if (target.isNull())
    throw EImageSizeError("Not enough memory to turn the image");
  target.setColorTable(source.colorTable());
  target.setDotsPerMeterX(source.dotsPerMeterX());
  target.setDotsPerMeterY(source.dotsPerMeterY());
  // Target (tx, ty) of source (x, y): counter-clockwise (y, w-1-x),
  // clockwise (h-1-y, x). Walking the target rows keeps the writes in order.
  const int depth = source.depth();
  if (depth == 1) {
    const bool lsb = source.format() == QImage::Format_MonoLSB;
    target.fill(0);
    for (int ty = 0; ty < w; ++ty) {
      std::uint8_t* out = target.scanLine(ty);
      const int x = clockwise ? ty : w - 1 - ty;
      for (int tx = 0; tx < h; ++tx) {
        const int y = clockwise ? h - 1 - tx : tx;
        if (MonoBit(source.constScanLine(y), x, lsb))
          SetMonoBit(out, tx, lsb);
      }
    }
    return target;
  }
  // Every other format the bitmaps use has whole bytes per pixel.
  const int bytes = depth / 8;
  for (int ty = 0; ty < w; ++ty) {
    std::uint8_t* out = target.scanLine(ty);
    const int x = clockwise ? ty : w - 1 - ty;
    for (int tx = 0; tx < h; ++tx) {
      const int y = clockwise ? h - 1 - tx : tx;
      std::memcpy(out + std::size_t(tx) * bytes,
                  source.constScanLine(y) + std::size_t(x) * bytes, std::size_t(bytes));
    }
  }
  return target;
}

void Turn(TBitmap& bitmap, bool clockwise)
{
  if (bitmap.Empty())
    return;
  const int depth = bitmap.Image().depth();
  if (depth != 1 && depth % 8 != 0)
    throw std::invalid_argument("The image's pixel layout cannot be turned");
  // Assigned through the reference so that the format tag stays (a 4-bit
  // image would otherwise come back tagged as 8 bits).
  bitmap.Image() = Turned(bitmap.Image(), clockwise);
}

}  // namespace

void RotateBitmapQuarter(TBitmap& Bitmap)
{
  Turn(Bitmap, false);
}

void RotateBitmapThreeQuarters(TBitmap& Bitmap)
{
  Turn(Bitmap, true);
}

void MirrorBitmap(TBitmap& Bitmap, bool horizontal, bool vertical)
{
  if (Bitmap.Empty() || (!horizontal && !vertical))
    return;
  QImage mirrored = Bitmap.Image().mirrored(horizontal, vertical);
  if (mirrored.isNull())
    throw EImageSizeError("Not enough memory to mirror the image");
  Bitmap.Image() = std::move(mirrored);
}

bool ApplyExifOrientation(TBitmap& Bitmap, int Orientation)
{
  switch (Orientation) {
    case 2:
      MirrorBitmap(Bitmap, true, false);
      return false;
    case 3:
      MirrorBitmap(Bitmap, true, true);
      return false;
    case 4:
      MirrorBitmap(Bitmap, false, true);
      return false;
    case 5:  // the transposition: a clockwise quarter, then left to right
      RotateBitmapThreeQuarters(Bitmap);
      MirrorBitmap(Bitmap, true, false);
      return true;
    case 6:
      RotateBitmapThreeQuarters(Bitmap);
      return true;
    case 7:  // the transverse: a clockwise quarter, then top to bottom
      RotateBitmapThreeQuarters(Bitmap);
      MirrorBitmap(Bitmap, false, true);
      return true;
    case 8:
      RotateBitmapQuarter(Bitmap);
      return true;
    default:
      return false;
  }
}
