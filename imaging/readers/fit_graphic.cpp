/*
 * Works out the rectangle in which a picture fits a box. The overloads for an image and a graphic
 * reject an empty picture, fetch its size and resolution and pass them to the version that takes
 * plain numbers, which does the arithmetic. The centred versions run the same fit and then shift
 * its result. A result of false leaves Rect untouched.
 */
#include "imaging/readers/fit_graphic.h"

#include "imaging/bitmap/bitmap_res.h"
#include "imaging/graphic.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Nearest, halves to the even neighbour (the default rounding mode).
std::int64_t Round(double value)
{
  return std::llrint(value);
}

// Moves a fitted rectangle to the middle of the box (halves truncated).
bool Centred(bool fitted, QRect& rect, int boxWidth, int boxHeight)
{
  // The fit leaves the rectangle at the origin, so the shift is also its final position: 67 wide
  // in a box of 100 starts at 33 / 2 = 16.
  if (fitted)
    rect.translate((boxWidth - rect.width()) / 2, (boxHeight - rect.height()) / 2);
  return fitted;
}

}  // namespace

bool FitGraphicRect(int Width, int Height, int XPelsPerMeter, int YPelsPerMeter, int BoxWidth,
                    int BoxHeight, QRect& Rect, bool Stretch)
{
  std::int64_t w = Width;
  std::int64_t h = Height;
  if (XPelsPerMeter > 0 && YPelsPerMeter > 0) {
    // Non-square pixels: the finer of the two resolutions is the unit.
    const double m = std::min(XPelsPerMeter, YPelsPerMeter);
    // 200 x 100 pixels at 100 by 200 per metre become 400 x 100, since each pixel is twice as wide
    // as it is high.
    w = Round(double(w) * YPelsPerMeter / m);
    h = Round(double(h) * XPelsPerMeter / m);
  }
  if (w <= 0 || h <= 0)
    return false;
  if (Stretch || w > BoxWidth || h > BoxHeight) {
    const std::int64_t w0 = w;
    const std::int64_t h0 = h;
    if (w0 > h0) {
      // The longer side is set to the box first, and the other only if the result still overflows:
      // 400 x 300 in 100 x 50 gives 100 x 75, then 67 x 50. Both steps start from w0 and h0, so
      // rounding errors do not add up.
      h = Round(double(BoxWidth) * double(h0) / double(w0));
      w = BoxWidth;
      if (h > BoxHeight) {
        w = Round(double(BoxHeight) * double(w0) / double(h0));
        h = BoxHeight;
      }
    } else {
      w = Round(double(BoxHeight) * double(w0) / double(h0));
      h = BoxHeight;
      if (w > BoxWidth) {
        h = Round(double(BoxWidth) * double(h0) / double(w0));
        w = BoxWidth;
      }
    }
  }
  // A thin picture can round to 0 above: 1000 x 1 in 100 x 100 gives a height of 0, raised to 2
  // here.
  Rect = QRect(0, 0, int(std::max<std::int64_t>(w, 2)), int(std::max<std::int64_t>(h, 2)));
  return true;
}

bool FitGraphicRect(const QImage& Graphic, int BoxWidth, int BoxHeight, QRect& Rect, bool Stretch)
{
  if (Graphic.isNull())
    return false;
  return FitGraphicRect(Graphic.width(), Graphic.height(), Graphic.dotsPerMeterX(),
                        Graphic.dotsPerMeterY(), BoxWidth, BoxHeight, Rect, Stretch);
}

bool FitGraphicRect(const TGraphic& Graphic, int BoxWidth, int BoxHeight, QRect& Rect,
                    bool Stretch)
{
  if (Graphic.Empty())
    return false;
  // Only the bitmap with resolution knows its resolution (0 meaning none).
  const auto* res = dynamic_cast<const TBitmapRes*>(&Graphic);
  return FitGraphicRect(Graphic.Width(), Graphic.Height(), res ? res->XPelsPerMeter() : 0,
                        res ? res->YPelsPerMeter() : 0, BoxWidth, BoxHeight, Rect, Stretch);
}

bool FitGraphicRectCentered(int Width, int Height, int XPelsPerMeter, int YPelsPerMeter,
                            int BoxWidth, int BoxHeight, QRect& Rect, bool Stretch)
{
  return Centred(FitGraphicRect(Width, Height, XPelsPerMeter, YPelsPerMeter, BoxWidth, BoxHeight,
                                Rect, Stretch),
                 Rect, BoxWidth, BoxHeight);
}

bool FitGraphicRectCentered(const QImage& Graphic, int BoxWidth, int BoxHeight, QRect& Rect,
                            bool Stretch)
{
  return Centred(FitGraphicRect(Graphic, BoxWidth, BoxHeight, Rect, Stretch), Rect, BoxWidth,
                 BoxHeight);
}

bool FitGraphicRectCentered(const TGraphic& Graphic, int BoxWidth, int BoxHeight, QRect& Rect,
                            bool Stretch)
{
  return Centred(FitGraphicRect(Graphic, BoxWidth, BoxHeight, Rect, Stretch), Rect, BoxWidth,
                 BoxHeight);
}
