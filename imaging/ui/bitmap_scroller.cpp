/*
 * Holds one bitmap, paints it into a scroll area's viewport and turns mouse, wheel and key input
 * into callbacks for its owner. A new or changed bitmap is stored under FBitmapLock, the prepared
 * copies are dropped, and SetScale works out ranges and scroll bars where the size may have
 * changed. Painting then rebuilds the copies when it needs them. A scale of 0 means fit: that
 * scale is found only while painting and kept in FLastScale. Zoom and next/previous are requests;
 * the view changes nothing by itself until the owner calls back.
 */
#include "imaging/ui/bitmap_scroller.h"

#include "core/controls/control_helpers.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/program_cursors.h"
#include "core/controls/target_info.h"
#include "imaging/bitmap/bitmap_rotation.h"
#include "imaging/loading/image_loader.h"
#include "imaging/readers/platform_pictures.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace scroller;

namespace {

// A release this soon after a double click or a context-menu click is not a
// click of its own.
constexpr std::uint32_t kNoButtonMs = 250;
// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;
// Shift with the wheel moves the view this far.
constexpr int kWheelShiftPixels = 25;
constexpr TColor kMessageColor = color::RGB(0, 128, 128);  // teal

// Rounds by the current floating-point mode, which by default takes halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
int Round(double value)
{
  return int(std::nearbyint(value));
}

// The colour a bitmap shows as clear: its fixed colour, or with the
// automatic mode its bottom-left pixel.
QRgb TransparentKey(const TBitmap& bitmap)
{
  // The mask drops the alpha byte, so that DrawImage compares colours alone. Reading the
  // bottom-left pixel needs a bitmap that is not empty.
  if (bitmap.TransparentMode == TTransparentMode::tmAuto)
    return bitmap.Image().pixel(0, bitmap.Height() - 1) & RGB_MASK;
  return color::ToQRgb(bitmap.TransparentColor) & RGB_MASK;
}

// The pixel format of the screen, for a bitmap of the screen's kind.
TPixelFormat ScreenPixelFormat()
{
  // Without a primary screen the depth counts as 24, which ends in the default case.
  const QScreen* screen = QGuiApplication::primaryScreen();
  switch (screen ? screen->depth() : 24) {
  case 32:
    return TPixelFormat::pf32bit;
  case 16:
    return TPixelFormat::pf16bit;
  case 15:
    return TPixelFormat::pf15bit;
  default:
    return TPixelFormat::pf24bit;
  }
}

// The rows are read as 32-bit pixels, so the caller must convert the image to ARGB32 first.
bool IsOpaque(const QImage& argb)
{
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) != 255)
        return false;
  }
  return true;
}

// Averages blocks of k x k pixels of a 24- or 32-bit image, the blocks at
// the right and bottom edges over what they hold; premultiplied alpha
// averages like the colours. Shrinking a camera picture to the screen this
// way first leaves the smooth scaler a small image: it is many times
// faster than scaling the whole picture smoothly at once.
bool CanBoxReduce(const QImage& image)
{
  return image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_RGB32 ||
         image.format() == QImage::Format_ARGB32_Premultiplied;
}

QImage BoxReduce(const QImage& source, int k)
{
  const int bytes = source.depth() / 8;
  const int w = source.width();
  const int h = source.height();
  // Rounds up, so that a partial block at the edge gets a pixel too: a width of 10 with k = 4
  // gives (10 + 3) / 4 = 3 blocks, of 4, 4 and 2 columns.
  const int ow = (w + k - 1) / k;
  const int oh = (h + k - 1) / k;
  QImage out(ow, oh, source.format());
  // The image is null when its memory could not be had; ScaledImage then scales the full picture
  // instead.
  if (out.isNull())
    return {};
  // One running sum for each channel of each output pixel in a row, used again for the next row.
  // At the caller's limit of k = 256 a sum reaches at most 256 * 256 * 255 = 16,711,680.
  std::vector<std::uint32_t> sums(std::size_t(ow) * bytes);
  for (int oy = 0; oy < oh; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = oy * k;
    const int y1 = std::min(h, y0 + k);
    for (int y = y0; y < y1; ++y) {
      // Fetched anew for each row, because scan lines may end in padding bytes that p must not
      // walk into.
      const uchar* p = source.constScanLine(y);
      std::uint32_t* sum = sums.data();
      for (int ox = 0; ox < ow; ++ox, sum += bytes) {
        const int cols = std::min(w, ox * k + k) - ox * k;
        for (int i = 0; i < cols; ++i, p += bytes)
          for (int c = 0; c < bytes; ++c)
            sum[c] += p[c];
      }
    }
    uchar* o = out.scanLine(oy);
    const std::uint32_t* sum = sums.data();
    for (int ox = 0; ox < ow; ++ox, sum += bytes, o += bytes) {
      // The number of pixels that really went into the block, smaller at the right and bottom
      // edges. Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 = 2.
      const std::uint32_t n = std::uint32_t(y1 - y0) * std::uint32_t(std::min(w, ox * k + k) - ox * k);
      for (int c = 0; c < bytes; ++c)
        o[c] = uchar((sum[c] + n / 2) / n);
    }
  }
  return out;
}

bool ScreenCursorHidden()
{
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::BlankCursor;
}

// Sets Processing for as long as it lives.
class TProcessingScope {
public:
  // The destructor clears the flag on an exception as well. It sets false rather than the former
  // value, so scopes must not nest; Transform and Resample keep to this by returning early while
  // the flag is set.
  explicit TProcessingScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TProcessingScope() { FFlag = false; }
  TProcessingScope(const TProcessingScope&) = delete;
  TProcessingScope& operator=(const TProcessingScope&) = delete;

private:
  bool& FFlag;
};

}  // namespace

TBitmapScroller::TBitmapScroller(QWidget* parent)
    : QAbstractScrollArea(parent), FNoButtonTimer(kNoButtonMs + 1), FColor(ButtonFaceColor())
{
  // "More than 250 ms" since a double click: none has happened yet.
  FNoButtonTimer.ForceTimeOut();
  setFrameShape(QFrame::NoFrame);
  // No click focus from Qt: the press handler gives the focus itself, so it
  // can tell the click that focused the view from one that zooms.
  setFocusPolicy(Qt::TabFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  horizontalScrollBar()->setTracking(true);
  verticalScrollBar()->setTracking(true);
  // paintEvent fills the whole viewport itself, so Qt need not erase it first, which would
  // flicker.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);

  FFntImgInfo = QApplication::font();
  FFntImgInfo.setBold(true);
  FFntImgInfo.setPointSize(8);
  FFntUserText = QApplication::font();
  FFntUserText.setBold(true);
  FFntUserText.setItalic(true);
  FFntUserText.setPointSize(kMessageFontStart);
  UpdateScrollBars(0, 0);
}

// The override cursor belongs to the whole application. A view destroyed in the middle of a pan
// must take back the hand that mouseMoveEvent set, or it would stay on every window.
TBitmapScroller::~TBitmapScroller()
{
  if (FMouseMove)
    QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- the image

void TBitmapScroller::SetBitmap(const TBitmap& ABitmap, const QStringList* AExifs)
{
  {
    QMutexLocker lock(&FBitmapLock);
    FExifs.clear();
    const int x = ABitmap.XPelsPerMeter;
    const int y = ABitmap.YPelsPerMeter;
    FBitmap.Bitmap() = ABitmap;
    // Both values must be positive. With only one of them set, say 2835 by 0, the screen's
    // resolution is used for both axes.
    if (x > 0 && y > 0) {
      FBitmap.SetXPelsPerMeter(x);
      FBitmap.SetYPelsPerMeter(y);
    } else {
      FBitmap.SetXPelsPerMeter(ScreenPelsPerMeter());
      FBitmap.SetYPelsPerMeter(ScreenPelsPerMeter());
    }
    if (AExifs)
      FExifs = *AExifs;
    BitmapChanged();
  }
  // Setting the same scale again is not idle: the ranges and scroll bars are worked out for the
  // size of the new bitmap.
  SetScale(FScale);
  UpdateCursor();
}

// The scale is stored first, so that SetBitmap lays out the new image once, at the new scale. No
// EXIF lines are passed on, which leaves the list empty.
void TBitmapScroller::SetBitmapScale(const TBitmap& ABitmap, float NewScale)
{
  FScale = NewScale;
  SetBitmap(ABitmap);
}

void TBitmapScroller::SetBitmapRes(const TBitmapRes& ABitmap)
{
  {
    QMutexLocker lock(&FBitmapLock);
    FBitmap.Assign(ABitmap);
    BitmapChanged();
  }
  SetScale(FScale);
  UpdateCursor();
}

void TBitmapScroller::SetGraphic(const TGraphic& AGraphic)
{
  {
    QMutexLocker lock(&FBitmapLock);
    // The old image goes before the conversion starts, so a conversion that throws leaves no image
    // rather than the previous one. The prepared copies may be dropped this early because
    // painting, which builds them, waits for the same lock.
    FBitmap.Bitmap() = TBitmap();
    FExifs.clear();
    BitmapChanged();
    // Icons are drawn on a bitmap of the screen's kind; metafiles have no
    // renderer here and give no image.
    std::unique_ptr<TBitmapRes> picture = PictureToBitmapRes(AGraphic);
    if (picture->Bitmap().PixelFormat() == TPixelFormat::pf1bit)
      picture->Bitmap().SetPixelFormat(TPixelFormat::pfDevice);
    FBitmap.Assign(*picture);
  }
  SetScale(FScale);
  UpdateCursor();
}

void TBitmapScroller::PasteFromClipboard()
{
  {
    QMutexLocker lock(&FBitmapLock);
    QImage image = QGuiApplication::clipboard()->image();
    // The resolution is read from the clipboard's image itself, before any conversion; it is used
    // further down only if both values are positive.
    const int x = image.dotsPerMeterX();
    const int y = image.dotsPerMeterY();
    TBitmap bitmap;
    if (!image.isNull()) {
      // Pixels with real transparency keep it; everything else becomes a
      // bitmap of the screen's kind.
      if (image.hasAlphaChannel()) {
        QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        if (!IsOpaque(argb))
          bitmap = TBitmap(std::move(argb));
      }
      // Reached with an empty bitmap by images without an alpha channel and by those whose alpha
      // is 255 throughout.
      if (bitmap.Empty()) {
        const TPixelFormat format = ScreenPixelFormat();
        bitmap = TBitmap(image.convertToFormat(TBitmap::ImageFormatFor(format)), format);
      }
    }
    FExifs.clear();
    FBitmap.Bitmap() = std::move(bitmap);
    FBitmap.SetXPelsPerMeter(x > 0 && y > 0 ? x : ScreenPelsPerMeter());
    FBitmap.SetYPelsPerMeter(x > 0 && y > 0 ? y : ScreenPelsPerMeter());
    BitmapChanged();
  }
  SetScale(FScale);
  UpdateCursor();
}

// A null image marks a copy as not prepared. This must follow every change of the pixels: a
// mirrored bitmap keeps its size, so the size check in ScaledImage alone would go on returning the
// old picture.
void TBitmapScroller::BitmapChanged()
{
  FDrawImage = QImage();
  FScaledImage = QImage();
}

QSize TBitmapScroller::DisplaySize() const
{
  // The qualified name is needed: the bare one would find this method instead of the geometry
  // function.
  return scroller::DisplaySize(QSize(FBitmap.Width(), FBitmap.Height()), FBitmap.XPelsPerMeter(),
                               FBitmap.YPelsPerMeter());
}

// ---------------------------------------------------------------- scale

TScrollFrame TBitmapScroller::Frame() const
{
  // The maximum viewport size is the room there is without scroll bars, so it does not change as
  // they come and go. The size hints give the bars' thickness even while they are hidden.
  return {maximumViewportSize(), verticalScrollBar()->sizeHint().width(),
          horizontalScrollBar()->sizeHint().height()};
}

double TBitmapScroller::GetFitScale() const
{
  if (!BitmapValid())
    return 0;
  // The client of fit mode, which has no scroll bars.
  return FitScale(DisplaySize(), Frame().Outer, FFitShrinkOnly);
}

void TBitmapScroller::SetFitShrinkOnly(bool value)
{
  if (FFitShrinkOnly == value)
    return;
  FFitShrinkOnly = value;
  // Repainting is enough, since the fit scale is worked out at each paint and never stored in
  // FScale.
  viewport()->update();
}

// Everything that describes the old view is taken before anything moves, because ApplyScale
// derives the new positions from it. There is no early return for an unchanged value: the image
// setters, Transform and Resample call this to lay out a new size. The owner is not told here;
// paintEvent reports a scale that differs from the last one painted.
void TBitmapScroller::SetScale(float value)
{
  if (BitmapValid())
    FUserMessage.clear();
  const TScrollAxis oldX{FRangeX, horizontalScrollBar()->value()};
  const TScrollAxis oldY{FRangeY, verticalScrollBar()->value()};
  const QSize oldClient = viewport()->size();
  FScale = value;
  const TScaleChange change = ApplyScale(BitmapValid() ? DisplaySize() : QSize(),
                                         FScale > 0 ? FScale : 0, oldX, oldY, oldClient, Frame());
  // Growing ranges show and move the scroll bars one after the other; the
  // view is drawn once, afterwards.
  if (change.LockRedraw)
    BeginRedrawLock(this, false);
  // Stored before UpdateScrollBars runs, which reads both ranges.
  FRangeX = change.X.Range;
  FRangeY = change.Y.Range;
  UpdateScrollBars(change.X.Position, change.Y.Position);
  if (change.LockRedraw)
    EndRedrawLock(this);
  else
    viewport()->update();
}

void TBitmapScroller::UpdateScrollBars(int x, int y)
{
  const TScrollBars bars = ScrollBarsFor(Frame(), {FRangeX, FRangeY});
  const auto set = [](QScrollBar* bar, int range, int client, int position) {
    // The range comes before the value: a scroll bar cuts a value to its present range, so a
    // position set first could be cut to the old maximum.
    bar->setRange(0, LargestPosition(range, client));
    bar->setPageStep(std::max(1, client));
    // Nine tenths of the client a page, a tenth of that a step.
    bar->setSingleStep(std::max(1, client * 9 / 100));
    // With a client of 500 the single step is 500 * 9 / 100 = 45; below 12 the division gives 0
    // and the step is held at 1.
    bar->setValue(position);
  };
  set(horizontalScrollBar(), FRangeX, bars.Client.width(), x);
  set(verticalScrollBar(), FRangeY, bars.Client.height(), y);
}

bool TBitmapScroller::HorizontalBarShows() const
{
  // The minimum is always 0, so a maximum above 0 means there is something to scroll, and then the
  // as-needed policy shows the bar.
  return horizontalScrollBar()->maximum() > 0;
}

bool TBitmapScroller::VerticalBarShows() const
{
  return verticalScrollBar()->maximum() > 0;
}

void TBitmapScroller::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  // The ranges stay; what changes is how much of them the client shows.
  UpdateScrollBars(horizontalScrollBar()->value(), verticalScrollBar()->value());
  // In fit mode this paint also finds the scale for the new size and reports it if it changed.
  viewport()->update();
}

void TBitmapScroller::scrollContentsBy(int, int)
{
  // The image is centred and the information line placed anew: all of the
  // view is painted, nothing is moved.
  viewport()->update();
}

// ---------------------------------------------------------------- changes

void TBitmapScroller::Transform(const std::function<void(TBitmap&)>& change,
                                bool exchangeResolutions)
{
  // An empty view has nothing to change, and a call that arrives while another change is running
  // is dropped, not queued.
  if (!BitmapValid() || FProcessing)
    return;
  {
    QMutexLocker lock(&FBitmapLock);
    TProcessingScope processing(FProcessing);
    change(FBitmap.Bitmap());
    if (exchangeResolutions) {
      // Both values are read before either is written. A bitmap of 200 x 100 pixels at 3000 by
      // 6000 per metre becomes 100 x 200 at 6000 by 3000, so the picture keeps its physical shape.
      const std::int32_t x = FBitmap.XPelsPerMeter();
      const std::int32_t y = FBitmap.YPelsPerMeter();
      FBitmap.SetXPelsPerMeter(y);
      FBitmap.SetYPelsPerMeter(x);
    }
    BitmapChanged();
    // Only a quarter turn swaps the extents and needs a new layout; mirroring keeps them. The
    // mutex is recursive, so a paint set off from here on the same thread can take the lock again.
    if (exchangeResolutions)
      SetScale(FScale);
  }
  viewport()->update();
}

void TBitmapScroller::FlipHorizontal()
{
  Transform([](TBitmap& b) { MirrorBitmap(b, true, false); }, false);
}

void TBitmapScroller::FlipVertical()
{
  Transform([](TBitmap& b) { MirrorBitmap(b, false, true); }, false);
}

void TBitmapScroller::Rotate180()
{
  // Mirroring on both axes is a half turn: the pixel at (x, y) goes to (width - 1 - x, height - 1
  // - y). Width, height and resolution stay as they are.
  Transform([](TBitmap& b) { MirrorBitmap(b, true, true); }, false);
}

void TBitmapScroller::RotateLeft()
{
  Transform([](TBitmap& b) { RotateBitmapQuarter(b); }, true);
}

void TBitmapScroller::RotateRight()
{
  Transform([](TBitmap& b) { RotateBitmapThreeQuarters(b); }, true);
}

void TBitmapScroller::Resample(int NewWidth, int NewHeight, int NewXPelsPerMeter,
                               int NewYPelsPerMeter, TResamplingFilter Filter)
{
  if (!BitmapValid() || FProcessing)
    return;
  {
    QMutexLocker lock(&FBitmapLock);
    TProcessingScope processing(FProcessing);
    TBitmap& bitmap = FBitmap.Bitmap();
    // With an unchanged size the pixels are left alone and only the resolution is replaced.
    if (NewWidth != bitmap.Width() || NewHeight != bitmap.Height()) {
      // Checked before anything is altered. The exception leaves through the scope and the lock,
      // which clear Processing and free the mutex.
      if (!IsImageSizeAllowed(NewWidth, NewHeight))
        throw EImageSizeError("The new image size is out of range");
      // Worked on a copy: a failure leaves the shown image as it was. The
      // resampler takes 24 and 32 bits only.
      TBitmap work = bitmap;
      if (work.PixelFormat() != TPixelFormat::pf24bit &&
          work.PixelFormat() != TPixelFormat::pf32bit)
        work.SetPixelFormat(TPixelFormat::pf24bit);
      ResampleBitmap(NewWidth, NewHeight, Filter, 0, work);
      bitmap = std::move(work);
    }
    FBitmap.SetXPelsPerMeter(NewXPelsPerMeter);
    FBitmap.SetYPelsPerMeter(NewYPelsPerMeter);
    BitmapChanged();
    SetScale(FScale);
  }
  viewport()->update();
  // Called directly, because paintEvent reports only a scale that differs and the scale may be the
  // same after resampling. The lock and Processing are released by now, so the handler may start
  // another change.
  if (FOnScaleChanged)
    FOnScaleChanged(this);
}

// ---------------------------------------------------------------- look

void TBitmapScroller::SetUseHalfTone(bool value)
{
  if (FUseHalfTone == value)
    return;
  // Decides in PaintImage between smooth scaling and plain pixel drawing.
  FUseHalfTone = value;
  FScaledImage = QImage();
  viewport()->update();
}

void TBitmapScroller::SetColor(TColor value)
{
  FColor = value;
  viewport()->update();
}

void TBitmapScroller::SetUserMessage(const QString& value)
{
  FUserMessage = value;
  // Paints at once instead of at the next turn of the event loop, so the text shows even if the
  // caller goes straight on with long work. It is visible only while there is no image.
  viewport()->repaint();
}

void TBitmapScroller::SetOnZoomIn(TNotifyEvent e)
{
  FOnZoomIn = std::move(e);
  // The magnifier needs both zoom handlers, so setting or clearing either one can switch it.
  UpdateCursor();
}

void TBitmapScroller::SetOnZoomOut(TNotifyEvent e)
{
  FOnZoomOut = std::move(e);
  UpdateCursor();
}

void TBitmapScroller::SetOnImageInfo(TImageInfoEvent e)
{
  FOnImageInfo = std::move(e);
  viewport()->update();
}

void TBitmapScroller::SetOnButtonUp(TOnMouseButtonUp e)
{
  FOnButtonUp = std::move(e);
  UpdateCursor();
}

void TBitmapScroller::UpdateCursor()
{
  // The magnifier promises that a click zooms. That takes an image, the focus and both zoom
  // handlers, and no button-up handler, since that one gets the clicks instead.
  if (BitmapValid() && hasFocus() && ZoomEventsSet() && !FOnButtonUp)
    viewport()->setCursor(ScreenCursor(crMagnify));
  else
    viewport()->unsetCursor();
}

// ---------------------------------------------------------------- painting

const QImage& TBitmapScroller::DrawImage()
{
  if (!FDrawImage.isNull())
    return FDrawImage;
  const TBitmap& bitmap = FBitmap.Bitmap();
  const QImage& source = bitmap.Image();
  // Real alpha goes before the transparent colour, which is ignored when a bitmap has both.
  if (bitmap.HasAlpha()) {
    FDrawImage = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else if (bitmap.Transparent) {
    const QRgb key = TransparentKey(bitmap);
    FDrawImage = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Opaque pixels keep their colours when premultiplied, so they can be compared with the key:
    // 0xFFFF00FF masked gives 0x00FF00FF. A match becomes 0, fully clear.
    for (int y = 0; y < FDrawImage.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(FDrawImage.scanLine(y));
      for (int x = 0; x < FDrawImage.width(); ++x)
        if ((line[x] & RGB_MASK) == key)
          line[x] = 0;
    }
  } else if (source.depth() <= 8) {
    // Palette images would be converted again at every paint.
    FDrawImage = source.convertToFormat(QImage::Format_RGB32);
  } else {
    // Shares the pixels with the bitmap, as QImage copies them only when one side is written to.
    FDrawImage = source;
  }
  return FDrawImage;
}

const QImage& TBitmapScroller::ScaledImage(QSize size)
{
  // One size is kept at a time. A dropped copy measures 0 x 0 and cannot match, as the caller asks
  // for at least 1 x 1.
  if (FScaledImage.size() == size)
    return FScaledImage;
  const QImage& image = DrawImage();
  // Bounded so that a block's sums stay within 32 bits.
  const int k = std::min({image.width() / std::max(1, size.width()),
                          image.height() / std::max(1, size.height()), 256});
  QImage reduced;
  // For 4000 x 3000 shown at 900 x 675, k is 4: the blocks give 1000 x 750 and the smooth scaler
  // does the rest. As k is rounded down, the reduced image is never smaller than the size asked
  // for. Other formats and smaller ratios go to the scaler directly.
  if (k >= 2 && CanBoxReduce(image))
    reduced = BoxReduce(image, k);
  FScaledImage = (reduced.isNull() ? image : reduced)
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return FScaledImage;
}

void TBitmapScroller::paintEvent(QPaintEvent*)
{
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), color::ToQColor(FColor));
  if (!BitmapValid()) {
    // Back to 0, so that the first paint of the next image differs from it and reports its scale.
    FLastScale = 0;
    PaintUserMessage(painter);
    return;
  }
  // Held until the end of the paint, so the image info handler also runs under this lock.
  QMutexLocker lock(&FBitmapLock);
  const float previous = FLastScale;
  FLastScale = FScale > 0 ? FScale : float(GetFitScale());
  PaintImage(painter, FLastScale);
  PaintImageInfo(painter);
  if (FLastScale != previous) {
    // After the paint, not inside it: the handler may change or free the view.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Looked up when the call arrives, since the handler may have been replaced or cleared
          // meanwhile. Qt drops the queued call if the view is gone by then.
          if (FOnScaleChanged)
            FOnScaleChanged(this);
        },
        Qt::QueuedConnection);
  }
}

void TBitmapScroller::PaintImage(QPainter& painter, float scale)
{
  if (scale <= 0)
    return;
  const QSize client = viewport()->size();
  // Fit mode shows the whole image, so it is drawn without any scroll offset.
  const QPoint scroll(FScale > 0 ? horizontalScrollBar()->value() : 0,
                      FScale > 0 ? verticalScrollBar()->value() : 0);
  const TPixelAspect aspect = PixelAspect(FBitmap.XPelsPerMeter(), FBitmap.YPelsPerMeter());
  const QImage& image = DrawImage();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (FUseHalfTone && scale < 1) {
    // Shrinking: one copy averaged down to the shown size serves every
    // paint at this scale, and only its visible part is copied.
    const QSize display = DisplaySize();
    // A thin image must not vanish: a width of 10 at scale 0.01 rounds to 0 and is raised to 1.
    const QSize shown(std::max(1, Round(display.width() * scale)),
                      std::max(1, Round(display.height() * scale)));
    const QImage& scaled = ScaledImage(shown);
    // The copy already contains the pixel aspect and the scale, so it is placed with the default
    // aspect and a scale of 1.
    const TPaintRects rects = PaintRects(scaled.size(), {}, 1.0, scroll, client);
    if (!rects.Target.isEmpty())
      painter.drawImage(rects.Target, scaled, rects.Source.toAlignedRect());
    return;
  }
  // Enlarging, or drawing without half tone, scales from the full image at each paint, and the
  // painter works on the visible part only.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, FUseHalfTone);
  const TPaintRects rects =
      PaintRects(QSize(image.width(), image.height()), aspect, scale, scroll, client);
  if (!rects.Target.isEmpty())
    painter.drawImage(QRectF(rects.Target), image, rects.Source);
}

void TBitmapScroller::PaintImageInfo(QPainter& painter)
{
  if (!FOnImageInfo)
    return;
  QString text;
  bool rotated = false;
  // The handler fills in the text and the direction; returning false or leaving the text empty
  // draws nothing.
  if (!FOnImageInfo(this, text, rotated) || text.isEmpty())
    return;
  TCanvas canvas;
  canvas.Attach(&painter);
  // The font and its angle are set before the text is measured, because the placement below
  // depends on those sizes.
  canvas.SetFont(FFntImgInfo);
  if (rotated)
    SetFontAngle(canvas, 90);
  TOverlayPlacement placement;
  placement.Rotated = rotated;
  placement.TextWidth = canvas.TextWidth(text);
  placement.TextHeight = canvas.TextHeight();
  placement.Client = viewport()->size();
  placement.X = {FRangeX, horizontalScrollBar()->value()};
  placement.Y = {FRangeY, verticalScrollBar()->value()};
  placement.HorizontalBar = HorizontalBarShows();
  placement.VerticalBar = VerticalBarShows();
  const QPointF at = OverlayPosition(placement);
  DrawOutlinedText(canvas, at.x(), at.y(), text, 1, color::clWhite, color::clBlack);
  canvas.Release();
}

void TBitmapScroller::PaintUserMessage(QPainter& painter)
{
  if (FUserMessage.isEmpty())
    return;
  const QSize client = viewport()->size();
  QFont font = FFntUserText;
  const TDrawTextFlags flags = dtCenter | dtNoClip;
  const int points = MessageFontSize(client.width(), [&](int size) {
    font.setPointSize(size);
    return LayoutDrawText(TFontTextMetrics(font, viewport()), FUserMessage, -1, QRect(), flags)
        .Width;
  });
  // Set again because the measuring callback leaves the font at the last size it tried, which need
  // not be the one chosen.
  font.setPointSize(points);
  TCanvas canvas;
  canvas.Attach(&painter);
  canvas.SetFont(font);
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(color::ToQColor(kMessageColor));
  QRect extent;
  // This call only measures. The box is then centred from the result: 300 pixels of text in a
  // client of 400 start at 50. Text wider than the client gets a negative start and hangs over
  // equally on both sides.
  DrawText(canvas, FUserMessage, -1, extent, flags | dtCalcRect);
  QRect box((client.width() - extent.width()) / 2, (client.height() - extent.height()) / 2,
            extent.width(), extent.height());
  DrawText(canvas, FUserMessage, -1, box, flags);
  canvas.Release();
}

// ---------------------------------------------------------------- mouse

void TBitmapScroller::Press(QMouseEvent*, bool doubleClick)
{
  ++FPressCount;
  // The click that brings the focus only does that; mouseReleaseEvent reads FOnceNoZoom and does
  // not zoom for it.
  if (!hasFocus() && isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus) {
    setFocus(Qt::MouseFocusReason);
    FOnceNoZoom = true;
  } else {
    FOnceNoZoom = false;
  }
  // FDown is not set for the second press of a double click, so its release is ignored. The timer
  // lets the release of the first press find out that a double click has followed.
  if (doubleClick)
    FNoButtonTimer.Restart();
  else
    FDown = true;
}

void TBitmapScroller::mousePressEvent(QMouseEvent* event)
{
  Press(event, false);
  event->accept();
}

void TBitmapScroller::mouseDoubleClickEvent(QMouseEvent* event)
{
  Press(event, true);
  event->accept();
  if (event->button() == Qt::LeftButton && FOnDblClick)
    FOnDblClick(this);  // last: the handler may free the view
}

void TBitmapScroller::mouseMoveEvent(QMouseEvent* event)
{
  if (!(event->buttons() & Qt::LeftButton))
    return;
  const QPoint at = event->globalPosition().toPoint();
  if (FMouseMove) {
    // The image follows the pointer.
    const QPoint moved = at - FMousePos;
    // Always counted from where the pan began, not from the last move, so nothing drifts when the
    // bar stops at an end. A pan begun at position 100 with the pointer now 30 to the right gives
    // 70.
    horizontalScrollBar()->setValue(FScrollPos.x() - moved.x());
    verticalScrollBar()->setValue(FScrollPos.y() - moved.y());
    viewport()->update();
  } else if (BitmapValid() && (HorizontalBarShows() || VerticalBarShows())) {
    // The first move only records the starting point and sets the hand cursor. The flag ensures
    // that one override cursor is set for each pan, to be matched by one restore on release or in
    // the destructor.
    FMouseMove = true;
    FMousePos = at;
    FScrollPos = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QGuiApplication::setOverrideCursor(ScreenCursor(crHandMove));
  }
}

void TBitmapScroller::mouseReleaseEvent(QMouseEvent* event)
{
  event->accept();
  if (FMouseMove) {
    // A release that ends a pan is no click, so it neither zooms nor reaches the button handler.
    FMouseMove = false;
    FDown = false;
    // The screen cursor goes back to what it was before the pan, which is
    // the default cursor that the owner keeps in step with it.
    QGuiApplication::restoreOverrideCursor();
    return;
  }
  // Cleared before any return and before events are processed, so that one press counts for one
  // release at most.
  const bool down = FDown;
  FDown = false;
  if (!down || !BitmapValid())
    return;
  const Qt::MouseButton button = event->button();
  if (button == Qt::RightButton && HasPopupMenu()) {
    FNoButtonTimer.Restart();
    return;
  }
  if (FOnButtonUp) {
    // A double click may still be queued: it is let in first, and a release
    // that turns out to belong to one is no click of its own. The events
    // may also free the view, empty it or start another press.
    const std::uint64_t press = FPressCount;
    // Turns null if an event handled below destroys the view; no member may be touched before that
    // is checked.
    const QPointer<TBitmapScroller> self(this);
    QCoreApplication::processEvents();
    // If this press was number 7 and a queued double click is let in, the count is now 8 and the
    // release is dropped.
    if (!self || !BitmapValid() || press != FPressCount || !FOnButtonUp)
      return;
    // Also drops a release that comes 250 ms or less after a double click or a right click that
    // belonged to the context menu.
    if (FNoButtonTimer.TimeOut())
      FOnButtonUp(this, button);
    return;
  }
  if (FOnceNoZoom || !ZoomEventsSet())
    return;
  if (button == Qt::LeftButton)
    DoZoomIn();
  else if (button == Qt::RightButton)
    DoZoomOut();
}

void TBitmapScroller::wheelEvent(QWheelEvent* event)
{
  event->accept();
  int delta = event->angleDelta().y();
  if (delta == 0)
    delta = event->angleDelta().x();
  // Small turns add up: three of 50 make 150, which is one step with 30 left over for the next
  // event.
  FWheelRest += delta;
  const Qt::KeyboardModifiers keys = ShiftState(event->modifiers());
  const Qt::MouseButtons buttons = event->buttons();
  // Plain turns change the image, Shift scrolls, and Ctrl or a held middle button zooms. Any other
  // combination still uses up its notches but does nothing.
  const bool plain = keys == Qt::NoModifier && buttons == Qt::NoButton;
  const bool shift = keys == Qt::ShiftModifier && buttons == Qt::NoButton;
  const bool zoom = (keys == Qt::ControlModifier && buttons == Qt::NoButton) ||
                    (keys == Qt::NoModifier && buttons == Qt::MiddleButton);
  const QPointer<TBitmapScroller> self(this);
  while (self && std::abs(FWheelRest) >= kWheelNotch) {
    const bool down = FWheelRest < 0;
    // Taken off before a handler is called, because the handler may destroy the view; the loop
    // then stops on the null pointer.
    FWheelRest += down ? kWheelNotch : -kWheelNotch;
    if (plain) {
      if (down && FOnNextImage)
        DoNextImage();
      else if (!down && FOnPrevImage)
        DoPrevImage();
    } else if (shift) {
      QScrollBar* bar = verticalScrollBar();
      bar->setValue(bar->value() + (down ? -kWheelShiftPixels : kWheelShiftPixels));
    } else if (zoom && ZoomEventsSet() && BitmapValid()) {
      if (down)
        DoZoomOut();
      else
        DoZoomIn();
    }
  }
}

void TBitmapScroller::contextMenuEvent(QContextMenuEvent* event)
{
  // The pointer turns null by itself when the menu is destroyed. An ignored event goes on to the
  // parent widget.
  if (!FPopupMenu) {
    event->ignore();
    return;
  }
  event->accept();
  FPopupMenu->popup(event->globalPos());
}

// ---------------------------------------------------------------- keys

void TBitmapScroller::keyPressEvent(QKeyEvent* event)
{
  int key = event->key();
  const Qt::KeyboardModifiers shift = ShiftState(event->modifiers());
  const bool arrow =
      key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  const QPointer<TBitmapScroller> self(this);
  // Arrows scroll as soon as either bar has room, and are then used up even on the axis that
  // cannot move. With a modifier held, or with nothing to scroll, they ask for the previous or
  // next image below.
  if (arrow && BitmapValid() && shift == Qt::NoModifier &&
      (HorizontalBarShows() || VerticalBarShows())) {
    QScrollBar* bar =
        key == Qt::Key_Left || key == Qt::Key_Right ? horizontalScrollBar() : verticalScrollBar();
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    bar->setValue(bar->value() + (back ? -bar->singleStep() : bar->singleStep()));
    key = 0;
  } else {
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (FOnPrevImage) {
        // A key of 0 means used. It is set only when there is a handler, so without one the key
        // stays free for the owner and the parents.
        key = 0;
        DoPrevImage();
      }
      break;
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (FOnNextImage) {
        key = 0;
        DoNextImage();
      }
      break;
    default:
      break;
    }
  }
  // The image handlers may have destroyed the view. The key is passed by reference, so this
  // handler can set it to 0 to claim it, and it is called for used keys too.
  if (self && FOnKeyDown)
    FOnKeyDown(this, key, shift);
  // A key the view has not used goes on to its parents.
  event->setAccepted(key == 0);
}

// ---------------------------------------------------------------- focus

void TBitmapScroller::focusInEvent(QFocusEvent* event)
{
  QAbstractScrollArea::focusInEvent(event);
  // The same conditions as in UpdateCursor, except that a blank override cursor also keeps the
  // magnifier away.
  if (BitmapValid() && ZoomEventsSet() && !FOnButtonUp && !ScreenCursorHidden())
    viewport()->setCursor(ScreenCursor(crMagnify));
  else
    viewport()->unsetCursor();
  viewport()->update();
}

void TBitmapScroller::focusOutEvent(QFocusEvent* event)
{
  QAbstractScrollArea::focusOutEvent(event);
  // Without the focus the next click only brings it back and does not zoom, so the magnifier would
  // mislead.
  viewport()->unsetCursor();
  viewport()->update();
}

// ---------------------------------------------------------------- requests

void TBitmapScroller::DoZoomIn()
{
  // The virtual request methods are the points where a subclass can step in. The handler is called
  // last, as it may destroy the view.
  if (FOnZoomIn)
    FOnZoomIn(this);
}

void TBitmapScroller::DoZoomOut()
{
  if (FOnZoomOut)
    FOnZoomOut(this);
}

void TBitmapScroller::DoNextImage()
{
  // Keys and the wheel come here only when a handler is set, so an override alone, without a
  // handler, is not reached by them.
  if (FOnNextImage)
    FOnNextImage(this);
}

void TBitmapScroller::DoPrevImage()
{
  if (FOnPrevImage)
    FOnPrevImage(this);
}
