#pragma once
// The numbers of the image view, without a widget: the display size of a
// bitmap with non-square pixels, the fit scale, which scroll bars a content
// size needs, the scroll ranges and centre-keeping positions of a new scale,
// the rectangles of a paint, the place of the information line and the size
// of the message font. Sizes and numbers in, numbers out.
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <functional>

namespace scroller {

// Display units per bitmap pixel on each axis: the finer of the two
// resolutions is the unit, so the coarser axis is stretched. Both 1 when a
// resolution is missing (0 or less).
struct TPixelAspect {
  double Fx = 1;
  double Fy = 1;
  [[nodiscard]] bool Square() const { return Fx == 1 && Fy == 1; }
};
TPixelAspect PixelAspect(int XPelsPerMeter, int YPelsPerMeter);

// The bitmap's size in display units (rounded, halves to even).
QSize DisplaySize(QSize pixels, int XPelsPerMeter, int YPelsPerMeter);

// The scale at which the whole display size fits the client: by the width,
// or by the height when the width's scale would make it too tall; at most 1
// with shrinkOnly; 0 for an empty display size or client.
double FitScale(QSize display, QSize client, bool shrinkOnly);

// What a scroll area of the given outer size shows for a content size: the
// client left beside the scroll bars that the content needs. A bar takes
// `barExtent` pixels off the other axis, and one bar can bring the other.
struct TScrollFrame {
  QSize Outer;        // the client without any scroll bar
  int BarWidth = 0;   // of the vertical bar
  int BarHeight = 0;  // of the horizontal bar
};
struct TScrollBars {
  bool Horizontal = false;
  bool Vertical = false;
  QSize Client;
};
TScrollBars ScrollBarsFor(const TScrollFrame& frame, QSize content);

// One axis of the scroll area: Range is the content's extent (0 without
// scroll bars), Position the first content unit shown.
struct TScrollAxis {
  int Range = 0;
  int Position = 0;
  bool operator==(const TScrollAxis&) const = default;
};

// The largest position of an axis: range less the client's extent, never
// below 0.
int LargestPosition(int range, int client);

// Applying a scale: the new ranges and the positions that keep the image
// point in the middle of the view where it was. Scale 0 (fit) has no ranges.
struct TScaleChange {
  TScrollAxis X;
  TScrollAxis Y;
  QSize Client;             // the client with the new ranges' scroll bars
  bool LockRedraw = false;  // the new image is larger than the client
};
TScaleChange ApplyScale(QSize display, double scale, TScrollAxis oldX, TScrollAxis oldY,
                        QSize oldClient, const TScrollFrame& frame);

// A position moved by a step, kept within 0 and the largest position.
int ScrolledPosition(int position, int step, int range, int client);

// Where a paint takes its pixels and where it puts them. Source is in bitmap
// pixels (fractions where the scale does not divide evenly), Target in
// client pixels; both empty when nothing is drawn.
struct TPaintRects {
  QRectF Source;
  QRect Target;
};
// scale is the shown scale (the fitted one in fit mode), scroll the two
// positions. The image is centred on an axis where it is smaller than the
// client.
TPaintRects PaintRects(QSize pixels, TPixelAspect aspect, double scale, QPoint scroll,
                       QSize client);

// The top-left corner of the information line's text cell. Turned, the
// text reads upwards along the left edge, centred vertically, and the point
// is where its base line starts; else it is centred at the bottom. An axis
// with a scroll bar measures against the content and moves with it.
struct TOverlayPlacement {
  bool Rotated = false;
  double TextWidth = 0;
  double TextHeight = 0;
  QSize Client;
  TScrollAxis X;
  TScrollAxis Y;
  bool HorizontalBar = false;
  bool VerticalBar = false;
};
QPointF OverlayPosition(const TOverlayPlacement& placement);

// The message font: from 24 points down in steps of 2 until the text is at
// most 80 % of the client's width (rounded), never below 10 points.
// textWidth measures the text at a point size.
inline constexpr int kMessageFontStart = 24;
inline constexpr int kMessageFontMin = 10;
inline constexpr int kMessageFontStep = 2;
int MessageFontSize(int clientWidth, const std::function<double(int points)>& textWidth);

}  // namespace scroller
