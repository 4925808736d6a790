/*
 * Adapts fonts, lengths and frames to the target being drawn on: screen, printer, preview or
 * bitmap. The constructor settles the resolution, and font sizes, pen widths and millimetres are
 * then derived from it. SetWindowViewPort stores its extents and AdaptViewport puts them on the
 * painter, which works only once the canvas has a handle. The frame methods likewise draw nothing
 * without one.
 */
#include "core/controls/target_info.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QScreen>

#include <algorithm>
#include <cmath>

TDisplayDefaults& DisplayDefaults()
{
  // One instance for the program, handed out by reference. A screen target reads it while being
  // constructed, so a change reaches targets made later.
  static TDisplayDefaults defaults;
  return defaults;
}

int ScreenPixelsPerInch()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Logical resolutions can be fractional, hence the rounding; without a screen 96 stands in.
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
}

namespace {

TColor PaletteColor(QPalette::ColorRole role)
{
  return color::FromQColor(QGuiApplication::palette().color(role));
}

}  // namespace

TColor ButtonHighlightColor()
{
  return PaletteColor(QPalette::Light);
}

TColor ButtonShadowColor()
{
  return PaletteColor(QPalette::Dark);
}

TColor ButtonFaceColor()
{
  return PaletteColor(QPalette::Button);
}

TTargetInfo::TTargetInfo(TTargetDisplay targetDisplay, int pixelsPerInch, TCanvas* canvas)
    : TargetDisplay(targetDisplay), Canvas(canvas)
{
  // A printer's own device overrides the resolution passed in, which serves only when there is no
  // device. Preview and bitmap take the argument, as they stand in for another device. A printer
  // is monochrome when its device has two colours, a bitmap in every case.
  switch (targetDisplay) {
  case tdPrinter: {
    const QPaintDevice* device = canvas ? canvas->Device() : nullptr;
    PixelsPerInch = device ? device->logicalDpiX() : pixelsPerInch;
    IsMonochrome = device && GetDCColorCount(device) == 2;
    break;
  }
  case tdPreview:
    PixelsPerInch = pixelsPerInch;
    break;
  case tdBitmap:
    PixelsPerInch = pixelsPerInch;
    IsMonochrome = true;
    break;
  case tdScreen:
    PixelsPerInch = ScreenPixelsPerInch();
    BkgndColor = DisplayDefaults().BkgndColor;
    break;
  }
  // Lengths are multiplied by the resolution, so a zero would make every MMtoPix result 0.
  if (PixelsPerInch <= 0)
    PixelsPerInch = 96;
}

void TTargetInfo::AdaptFont(const QFont& font)
{
  // Both the address and the value must match: the value shows that the caller changed the same
  // font object in place.
  if (!Canvas || (Font == &font && FAdaptedValue == font))
    return;
  Font = &font;
  FAdaptedValue = font;
  QFont adapted = font;
  // The bitmap "Courier" of old prints badly; targets other than the
  // screen take the platform's fixed-pitch font for it.
  if (TargetDisplay != tdScreen &&
      adapted.family().compare(QLatin1String("courier"), Qt::CaseInsensitive) == 0)
    adapted.setFamily(GetMonoFontName(true));
  // The point size at the target's resolution, not the device's: a preview
  // page or a bitmap stands in for a device of another resolution.
  const qreal points = adapted.pointSizeF() > 0
                           ? adapted.pointSizeF()
                           : adapted.pixelSize() * 72.0 / ScreenPixelsPerInch();
  // 10 points at 300 per inch are 41.67, so 42 pixels. A font set in pixels has no point size and
  // is converted first: 16 pixels on a 96 screen are 12 points, which give 50 pixels at 300. Qt
  // accepts no pixel size of 0, hence the lower limit of 1.
  adapted.setPixelSize(std::max(1, static_cast<int>(std::lround(points * PixelsPerInch / 72.0))));
  Canvas->SetFont(adapted);
  QPaintDevice* device = Canvas->Device();
  // A scaled preview takes its text metrics from MeasureDevice, while the font itself is still set
  // on the canvas.
  if (TargetDisplay == tdPreview && UseViewport && MeasureDevice)
    device = MeasureDevice;
  TextMetrics.emplace(adapted, device);
  TextHeight = TextMetrics->Height();
  TextWidth = TextMetrics->AverageCharWidth();
}

int TTargetInfo::PenWidth300(int inch1_300) const
{
  // The width is given in 1/300 inch: 2 gives 4 pixels at 600 and 0.64, so 1, at 96. nearbyint
  // takes halves to the even number in the default rounding mode, so 5 at 150 is 2.5 and gives 2.
  // The lower limit keeps thin lines visible.
  const double pixels = std::nearbyint(double(inch1_300) * PixelsPerInch / 300.0);
  return std::max(1, static_cast<int>(pixels));
}

int TTargetInfo::MMtoPix(float value) const
{
  // 10 mm at 96 per inch are 37.8, so 38 pixels. Unlike a pen width, a small value may become 0.
  return static_cast<int>(std::nearbyint(PixelsPerInch * double(value) / 25.4));
}

void TTargetInfo::SetWindowViewPort(int windowX, int windowY, int viewportX, int viewportY)
{
  WindowExtX = windowX;
  WindowExtY = windowY;
  ViewportExtX = viewportX;
  ViewportExtY = viewportY;
  // AdaptViewport returns at once while this is false, so it is set before the call. It stays set,
  // and a later AdaptViewport can apply the extents once the canvas has a handle.
  UseViewport = true;
  AdaptViewport();
}

void TTargetInfo::AdaptViewport()
{
  if (!UseViewport || !Canvas || !Canvas->HandleAllocated())
    return;
  // Keeps the divisions below from a zero extent.
  if (WindowExtX <= 0 || WindowExtY <= 0 || ViewportExtX <= 0 || ViewportExtY <= 0)
    return;
  // Qt's window and viewport scale each axis on its own; one scale for both
  // (the smaller) keeps circles round, the spare room split on both sides.
  const double scale = std::min(double(ViewportExtX) / WindowExtX,
                                double(ViewportExtY) / WindowExtY);
  // A window of 1000 x 2000 in a viewport of 600 x 800 has the scales 0.6 and 0.4. The smaller
  // gives 400 x 800, and the spare 200 in width moves the drawing 100 to the right.
  const int w = static_cast<int>(std::lround(WindowExtX * scale));
  const int h = static_cast<int>(std::lround(WindowExtY * scale));
  QPainter* painter = Canvas->Painter();
  painter->setWindow(0, 0, WindowExtX, WindowExtY);
  painter->setViewport((ViewportExtX - w) / 2, (ViewportExtY - h) / 2, w, h);
}

namespace {

QPen FramePen(TColor color, int width)
{
  // Square caps reach half a pen past the ends of a line, which fills the corners where two
  // separately drawn edges meet.
  QPen pen(color::ToQColor(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  return pen;
}

}  // namespace

void TTargetInfo::Paint3DRect(TBorderStyle borderStyle, const QRect& rect)
{
  if (borderStyle == TBorderStyle::bsNone || !Canvas || !Canvas->HandleAllocated())
    return;
  if (borderStyle == TBorderStyle::bsPrintOnly && TargetDisplay == tdScreen)
    return;
  TColor topLeft = color::clBlack;
  TColor bottomRight = color::clBlack;
  // On a printer or preview, raised and lowered borders stay black like the plain one.
  if (TargetDisplay == tdScreen || TargetDisplay == tdBitmap) {
    if (borderStyle == TBorderStyle::bsRaised) {
      topLeft = ButtonHighlightColor();
      bottomRight = ButtonShadowColor();
    } else if (borderStyle == TBorderStyle::bsLowered) {
      topLeft = ButtonShadowColor();
      bottomRight = ButtonHighlightColor();
    }
  }
  const int width = PenWidth300(2);
  // Each edge lies inside the rectangle: its centre half a pen in.
  const qreal half = width / 2.0;
  const qreal left = rect.left() + half;
  const qreal top = rect.top() + half;
  // Left plus width is used because QRect::right() is one less. With left 10, width 100 and a pen
  // of 4, the centre lines lie at 12 and 108 and the ink covers 10 to 110.
  const qreal right = rect.left() + rect.width() - half;
  const qreal bottom = rect.top() + rect.height() - half;
  QPainter* painter = Canvas->Painter();
  painter->save();
  painter->setBrush(Qt::NoBrush);
  painter->setPen(FramePen(topLeft, width));
  painter->drawPolyline(QPolygonF({QPointF(left, bottom), QPointF(left, top), QPointF(right, top)}));
  painter->setPen(FramePen(bottomRight, width));
  // Drawn second, so this colour wins at the two corners both lines share.
  painter->drawPolyline(
      QPolygonF({QPointF(right, top), QPointF(right, bottom), QPointF(left, bottom)}));
  painter->restore();
}

void TTargetInfo::PaintRect(TColor color, const QRect& rect)
{
  if (!Canvas || !Canvas->HandleAllocated())
    return;
  const int width = PenWidth300(2);
  const qreal half = width / 2.0;
  QPainter* painter = Canvas->Painter();
  painter->save();
  painter->setBrush(Qt::NoBrush);
  painter->setPen(FramePen(color, width));
  // The size shrinks by a whole pen, half for each side, so the outline stays inside the
  // rectangle.
  painter->drawRect(QRectF(rect.left() + half, rect.top() + half, rect.width() - width,
                           rect.height() - width));
  painter->restore();
}

void TTargetInfo::PaintDiagFrame(const QRect& rect)
{
  if (!Canvas || !Canvas->HandleAllocated())
    return;
  QPainter* painter = Canvas->Painter();
  const auto frame = [painter](const QRect& r, TColor topLeft, TColor bottomRight) {
    // The inner frame is two pixels smaller each way, so a rectangle 2 wide leaves nothing for it
    // and only the outer one is drawn.
    if (r.width() <= 0 || r.height() <= 0)
      return;
    const QColor tl = color::ToQColor(topLeft);
    const QColor br = color::ToQColor(bottomRight);
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), tl);
    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), tl);
    // right() and bottom() name the last pixel inside the rectangle, so these strips need no
    // offset. They are filled last and take the corners they share with the other two.
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
  };
  frame(rect, ButtonShadowColor(), ButtonHighlightColor());
  // One pixel further in on each side; both frames are one pixel thick at any resolution.
  frame(rect.adjusted(1, 1, -1, -1), ButtonShadowColor(), ButtonFaceColor());
}
