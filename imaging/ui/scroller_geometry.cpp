/*
 * Computes the geometry of a zoomable, scrollable image view from plain numbers, without touching
 * a widget or keeping state. The aspect turns pixels into display units and the scale turns those
 * into the scrolled range; ApplyScale then settles client size and positions, and PaintRects maps
 * the visible part back to bitmap pixels. The last two functions place an overlay text and choose
 * a message's font size.
 */
#include "imaging/ui/scroller_geometry.h"

#include <algorithm>
#include <cmath>

namespace scroller {

namespace {

// Nearest, halves to the even neighbour.
int Round(double value)
{
  return int(std::nearbyint(value));
}

// One axis of SetScale: the centre of the visible part stays on the same
// image point; a position past the largest one centres the image instead.
int CentreKeepingPosition(int oldRange, int oldPosition, int oldClient, int newRange, int client)
{
  // Range 1000 at position 200 with client 400 has its centre at 400; at range 2000 that point is
  // 800, so the position becomes 600. An image smaller than the client uses its own middle.
  // oldRange must not be 0, which ApplyScale checks.
  const int half = std::min(oldRange, oldClient) / 2;
  int position = Round(double(half + oldPosition) * newRange / oldRange) - half;
  const int largest = newRange - client;
  // When the new image is smaller than the client, largest is negative and so may be the result;
  // ApplyScale clamps it to 0.
  if (position > largest)
    position = largest / 2;
  return position;
}

}  // namespace

TPixelAspect PixelAspect(int XPelsPerMeter, int YPelsPerMeter)
{
  if (XPelsPerMeter <= 0 || YPelsPerMeter <= 0)
    return {};
  const double m = std::min(XPelsPerMeter, YPelsPerMeter);
  // The factors are crossed: 200 by 100 pixels per metre gives 1 and 2, so the axis with fewer
  // pixels per metre is stretched and neither factor falls below 1.
  return {YPelsPerMeter / m, XPelsPerMeter / m};
}

QSize DisplaySize(QSize pixels, int XPelsPerMeter, int YPelsPerMeter)
{
  if (pixels.width() <= 0 || pixels.height() <= 0)
    return {0, 0};
  const TPixelAspect aspect = PixelAspect(XPelsPerMeter, YPelsPerMeter);
  return {Round(pixels.width() * aspect.Fx), Round(pixels.height() * aspect.Fy)};
}

double FitScale(QSize display, QSize client, bool shrinkOnly)
{
  if (display.width() <= 0 || display.height() <= 0 || client.width() <= 0 ||
      client.height() <= 0)
    return 0;
  // Fits the width first and falls back to the height: 800x600 in 400x200 gives 0.5, whose height
  // of 300 is too much, so 200/600 applies.
  double scale = double(client.width()) / display.width();
  if (display.height() * scale > client.height())
    scale = double(client.height()) / display.height();
  if (shrinkOnly)
    scale = std::min(scale, 1.0);
  return scale;
}

TScrollBars ScrollBarsFor(const TScrollFrame& frame, QSize content)
{
  // Content 120x90 in 100x100 with bars of 16 needs a horizontal bar; that leaves 84 in height,
  // less than 90, so the vertical one follows and the client is 84x84.
  TScrollBars bars;
  bars.Horizontal = content.width() > frame.Outer.width();
  bars.Vertical = content.height() > frame.Outer.height();
  // One bar takes room from the other axis, which may then need its own.
  if (bars.Horizontal && !bars.Vertical)
    bars.Vertical = content.height() > frame.Outer.height() - frame.BarHeight;
  if (bars.Vertical && !bars.Horizontal)
    bars.Horizontal = content.width() > frame.Outer.width() - frame.BarWidth;
  bars.Client = QSize(std::max(0, frame.Outer.width() - (bars.Vertical ? frame.BarWidth : 0)),
                      std::max(0, frame.Outer.height() - (bars.Horizontal ? frame.BarHeight : 0)));
  return bars;
}

int LargestPosition(int range, int client)
{
  return std::max(0, range - client);
}

TScaleChange ApplyScale(QSize display, double scale, TScrollAxis oldX, TScrollAxis oldY,
                        QSize oldClient, const TScrollFrame& frame)
{
  TScaleChange change;
  if (scale > 0 && display.width() > 0 && display.height() > 0) {
    change.X.Range = Round(display.width() * scale);
    change.Y.Range = Round(display.height() * scale);
  }
  change.Client = ScrollBarsFor(frame, {change.X.Range, change.Y.Range}).Client;
  change.LockRedraw =
      change.X.Range > change.Client.width() || change.Y.Range > change.Client.height();
  // A side that rounds to 0 counts as no image, so both axes are emptied together.
  if (change.X.Range == 0 || change.Y.Range == 0) {
    change.X = change.Y = {};
    return change;
  }
  int x = oldX.Position;
  int y = oldY.Position;
  // Without an earlier image there is no centre to keep; the old positions are only clamped.
  if (oldX.Range > 0 && oldY.Range > 0) {
    x = CentreKeepingPosition(oldX.Range, oldX.Position, oldClient.width(), change.X.Range,
                              change.Client.width());
    y = CentreKeepingPosition(oldY.Range, oldY.Position, oldClient.height(), change.Y.Range,
                              change.Client.height());
  }
  change.X.Position =
      std::clamp(x, 0, LargestPosition(change.X.Range, change.Client.width()));
  change.Y.Position =
      std::clamp(y, 0, LargestPosition(change.Y.Range, change.Client.height()));
  return change;
}

int ScrolledPosition(int position, int step, int range, int client)
{
  // Widened first, as a large step could overflow int.
  const long long moved = (long long)position + step;
  return int(std::clamp<long long>(moved, 0, LargestPosition(range, client)));
}

TPaintRects PaintRects(QSize pixels, TPixelAspect aspect, double scale, QPoint scroll,
                       QSize client)
{
  TPaintRects rects;
  if (scale <= 0 || pixels.isEmpty() || client.isEmpty())
    return rects;
  // In display units first: what the client shows from the scroll position.
  const double displayW = pixels.width() * aspect.Fx;
  const double displayH = pixels.height() * aspect.Fy;
  // With equal aspect, 100x50 pixels at scale 2, scrolled right by 20 in a 100x60 client, give x
  // 10, w 50 and h 30, so a 50x30 source fills the 100x60 target.
  const double x = std::max(0, scroll.x()) / scale;
  const double y = std::max(0, scroll.y()) / scale;
  const double w = std::min(client.width() / scale, displayW - x);
  const double h = std::min(client.height() / scale, displayH - y);
  if (w <= 0 || h <= 0)
    return rects;
  const int drawnW = Round(w * scale);
  const int drawnH = Round(h * scale);
  if (drawnW <= 0 || drawnH <= 0)
    return rects;
  rects.Target = QRect(std::max(client.width() - drawnW, 0) / 2,
                       std::max(client.height() - drawnH, 0) / 2, drawnW, drawnH);
  // Back to bitmap pixels, inside the bitmap.
  rects.Source = QRectF(x / aspect.Fx, y / aspect.Fy, w / aspect.Fx, h / aspect.Fy)
                     .intersected(QRectF(0, 0, pixels.width(), pixels.height()));
  return rects;
}

// An axis with a bar is placed within the whole image and moved by the scroll position, one
// without a bar within the client. Without bars, an unrotated 50x10 text in a 200x100 client lands
// at 75, 89.
QPointF OverlayPosition(const TOverlayPlacement& p)
{
  if (p.Rotated) {
    const double x = 1 - (p.HorizontalBar ? p.X.Position : 0);
    const double y = p.VerticalBar ? (p.Y.Range + p.TextWidth) / 2 - p.Y.Position
                                   : (p.Client.height() + p.TextWidth) / 2;
    return {x, y};
  }
  const double x = p.HorizontalBar ? (p.X.Range - p.TextWidth) / 2 - p.X.Position
                                   : (p.Client.width() - p.TextWidth) / 2;
  const double y = p.VerticalBar ? p.Y.Range - p.TextHeight - p.Y.Position - 1
                                 : p.Client.height() - p.TextHeight - 1;
  return {x, y};
}

int MessageFontSize(int clientWidth, const std::function<double(int points)>& textWidth)
{
  const int limit = Round(clientWidth * 0.8);
  int points = kMessageFontStart;
  // Looks one step ahead, so no step goes below the minimum; at that floor the text may still be
  // wider than the limit.
  while (points - kMessageFontStep >= kMessageFontMin && textWidth(points) > limit)
    points -= kMessageFontStep;
  return points;
}

}  // namespace scroller
