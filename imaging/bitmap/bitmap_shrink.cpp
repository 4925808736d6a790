/*
 * Scales a bitmap in place and flattens it to 24-bit RGB. ShrinkBitmapToFit only works out the
 * target size and passes it to ResizeBitmap, which builds the new image completely before handing
 * it to the bitmap, so that each failure it reports leaves the old pixels.
 */
#include "imaging/bitmap/bitmap_shrink.h"

#include "imaging/readers/fit_graphic.h"

#include <QImage>
#include <QPainter>

bool ShrinkBitmapToFit(TBitmap& Bitmap, int BoxWidth, int BoxHeight, bool FromPalette,
                       bool Stretch)
{
  QRect rect;
  if (Bitmap.Empty() || !FitGraphicRect(Bitmap.Width(), Bitmap.Height(), Bitmap.XPelsPerMeter,
                                        Bitmap.YPelsPerMeter, BoxWidth, BoxHeight, rect, Stretch))
    return false;
  return ResizeBitmap(Bitmap, rect.width(), rect.height(), FromPalette);
}

bool ResizeBitmap(TBitmap& Bitmap, int NewWidth, int NewHeight, bool /*FromPalette*/)
{
  // An equal size returns before any conversion, so such a bitmap keeps its pixel format and its
  // transparency.
  if (Bitmap.Width() == NewWidth && Bitmap.Height() == NewHeight)
    return true;
  if (Bitmap.Empty() || NewWidth <= 0 || NewHeight <= 0 || !IsImageSizeAllowed(NewWidth, NewHeight))
    return false;
  // Qt's smooth scaling averages every source pixel under a target pixel
  // when it shrinks (and interpolates when it enlarges).
  const QImage scaled = Bitmap.Image().scaled(NewWidth, NewHeight, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
  if (scaled.isNull())
    return false;
  QImage target;
  if (scaled.hasAlphaChannel()) {
    target = QImage(NewWidth, NewHeight, QImage::Format_RGB888);
    if (target.isNull())
      return false;
    // A new QImage has undefined content, and the white also shows through wherever the scaled
    // pixels are transparent.
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.drawImage(0, 0, scaled);
  } else {
    target = scaled.convertToFormat(QImage::Format_RGB888);
    if (target.isNull())
      return false;
  }
  if (Bitmap.XPelsPerMeter > 0)
    target.setDotsPerMeterX(Bitmap.XPelsPerMeter);
  if (Bitmap.YPelsPerMeter > 0)
    target.setDotsPerMeterY(Bitmap.YPelsPerMeter);
  Bitmap.SetImage(std::move(target));
  return true;
}
