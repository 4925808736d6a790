/*
 * Paints a control onto a target that is either its own window or one supplied by a caller for
 * printing. For the screen, paintEvent prepares the bitmap if off-screen drawing is on, attaches
 * the painter, lets SetScreenTarget choose the canvas and calls InternalPaint, which paints
 * through DoPaint or just copies a bitmap that is still current. Print makes the same paint code
 * run on another target between BeginPrint and EndPrint. FModified decides whether the bitmap is
 * stale, so whatever alters the picture has to set it. Automatic sizing measures on the same
 * screen target, if need be with a borrowed canvas.
 */
#include "core/controls/basic_control.h"

#include "core/controls/control_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

// Runs a step when the scope ends, also when painting raises.
template <class F>
class TFinally {
public:
  explicit TFinally(F f) : FStep(std::move(f)) {}
  // Destructors are noexcept by default, so a step that throws would end the program.
  ~TFinally() { FStep(); }
  // A copy would run the step a second time.
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

private:
  F FStep;
};

QFont ProportionalFont(int points)
{
  QFont font(PreferredFontName());
  font.setPointSize(points);
  return font;
}

}  // namespace

TBasicControl::TBasicControl(QWidget* parent)
    : QWidget(parent),
      FocusColor(color::FromQColor(QApplication::palette().color(QPalette::Highlight))),
      BkgndColor(DisplayDefaults().BkgndColor), FScreenTarget(tdScreen, 0, nullptr),
      FTargetInfo(&FScreenTarget)
{
  resize(500, 10);
  // Follows the resize, so the target's rectangle starts at the 500 × 10 size.
  SetScreenTarget();
  // The control starts disabled, and CheckSetFocus gives it no focus until it is enabled.
  setEnabled(false);
  setFont(ProportionalFont(8));
  UpdateOpaque();
  UpdateClientMargins();
}

TBasicControl::~TBasicControl()
{
  // From here on CanAutoSize refuses to measure.
  FDestroying = true;
}

// ---- the drawn-control operations

TPixelFormat TBasicControl::GetOffScreenPixelFormat() const
{
  return TPixelFormat::pf24bit;
}

void TBasicControl::PaintBackground()
{
  // Targets other than the screen and a bitmap get no fill, so their own ground stays visible.
  if (TargetDisplay() != tdScreen && TargetDisplay() != tdBitmap)
    return;
  if (FParentBackground || !Canvas() || !Canvas()->HandleAllocated())
    return;
  Canvas()->Painter()->fillRect(OutRect(), color::ToQColor(colBackGround));
}

void TBasicControl::SetScreenTarget()
{
  const QRect client = rect();
  // A changed size marks the control modified, so a picture drawn for the old size is not reused.
  if (client != FScreenTarget.OutRect) {
    FScreenTarget.OutRect = client;
    SetModified(true);
  }
  FTargetInfo = &FScreenTarget;
  FScreenTarget.ForgetFont();
  // The bitmap canvas is chosen only once a bitmap exists, which is why paintEvent calls
  // EnsureOffScreenBitmap before this method.
  TCanvas* canvas = (FOffScreen && FBitmapValid) ? &FBitmapCanvas : &FCanvas;
  if (canvas != FScreenTarget.Canvas) {
    FScreenTarget.Canvas = canvas;
    // The stored height belongs to the previous canvas and must not be used on this one.
    FScreenTarget.TextHeight = 0;
  }
}

void TBasicControl::FontChanged()
{
  ModifyAndInvalidate();
}

void TBasicControl::Ctl3DChanged()
{
  ModifyAndInvalidate();
}

void TBasicControl::SetOffScreen(bool value)
{
  if (value) {
    // Qt's backing store always double-buffers; the flag is kept as state.
    FDoubleBuffered = false;
  } else {
    FreeBitmaps();
    FDoubleMap = false;
  }
  // Only the flag is set here; the bitmap itself is made at the next paint, when the size is
  // known.
  FOffScreen = value;
  SetModified(true);
}

void TBasicControl::SetDoubleMap(bool value)
{
  const bool offScreen = FOffScreen;
  // Switching off-screen off frees the bitmaps and clears the double map flag, so the new value
  // can be set only afterwards. If off-screen was off before, the last call clears the flag again:
  // off-screen has to be on first for double map to last.
  SetOffScreen(false);
  FDoubleMap = value;
  SetOffScreen(offScreen);
}

void TBasicControl::SetBorderStyle(TBorderStyle value)
{
  if (value == FBorderStyle)
    return;
  FBorderStyle = value;
  UpdateClientMargins();
  ModifyAndInvalidate();
}

void TBasicControl::BeginPrint(TTargetInfo* targetInfo)
{
  // EndPrint tests the same two conditions, so neither may change in between, or the target and
  // flags would not be put back.
  if (isHidden() || !Printable)
    return;
  FModifiedBeforePrint = FModified;
  // Set before SetModified, which then does not count the change as one made during a screen
  // paint.
  FPrinting = true;
  FTargetInfo = targetInfo ? targetInfo : &FScreenTarget;
  SetModified(true);
  // Direct children are enough, since each of them passes the call on to its own.
  for (TBasicControl* child : findChildren<TBasicControl*>(Qt::FindDirectChildrenOnly))
    child->BeginPrint(targetInfo);
}

void TBasicControl::EndPrint()
{
  if (isHidden() || !Printable)
    return;
  for (TBasicControl* child : findChildren<TBasicControl*>(Qt::FindDirectChildrenOnly))
    child->EndPrint();
  SetScreenTarget();
  // The print paint cleared the flag; a change the screen has not shown
  // yet must still reach it.
  FModified = FModified || FModifiedBeforePrint;
  FPrinting = false;
}

void TBasicControl::SetupColors()
{
  TTargetInfo& target = *FTargetInfo;
  // A printer always gets black on white; a bitmap gets the screen colours only when its target
  // forces the background colour.
  const bool screenColors = target.TargetDisplay == tdScreen ||
                            (target.TargetDisplay == tdBitmap && target.ForceBkgndColor);
  if (!screenColors) {
    target.BkgndColor = bcWhite;
    colBackGround = colWorkSpace = color::clWhite;
    colDotLine = colAxis = colAxisTicks = colAxisText = color::clBlack;
    colAxis3DFront = colAxis3DRear = color::clBlack;
    return;
  }
  colBackGround = Color();
  target.BkgndColor = BkgndColor;
  const TColor shadow = ButtonShadowColor();
  // The two schemes differ in the work space, the axis and the two 3D axis colours; dotted lines,
  // ticks and axis text are the same in both.
  if (BkgndColor == bcWhite) {
    colWorkSpace = color::clWhite;
    colDotLine = shadow;
    colAxis = colAxisTicks = colAxisText = colAxis3DFront = color::clBlack;
    colAxis3DRear = shadow;
  } else {
    colWorkSpace = color::clBlack;
    colDotLine = shadow;
    colAxis = color::clWhite;
    colAxisTicks = colAxisText = color::clBlack;
    colAxis3DFront = color::RGB(255, 255, 0);
    colAxis3DRear = color::RGB(0, 0, 128);
  }
}

void TBasicControl::SelectFont(const QFont& font)
{
  FTargetInfo->AdaptFont(font);
}

void TBasicControl::DoPaint()
{
  FPaintSkipped = false;
  // Comes first because PaintBackground fills with colBackGround, which is set here for the
  // current target.
  SetupColors();
  SelectFont(font());
  if (FPaintBkgnd)
    PaintBackground();
  Paint3DRect(FBorderStyle, OutRect());
  if (TargetDisplay() != tdScreen && Canvas() && Canvas()->HandleAllocated())
    Canvas()->Painter()->setClipRect(OutRect(), Qt::IntersectClip);
}

void TBasicControl::DoPaintDoubleMap()
{
  if (OnPaintDoubleMap)
    OnPaintDoubleMap(this);
}

void TBasicControl::PrepareOnPaint()
{
  if (!Canvas() || !Canvas()->HandleAllocated())
    return;
  QPainter* painter = Canvas()->Painter();
  QPen pen = painter->pen();
  // Gives the OnPaint handler a visible default pen, 3/300 of an inch wide, so its thickness
  // follows the resolution of the target.
  pen.setWidth(PenWidth300(3));
  pen.setColor(color::ToQColor(color::RGB(0, 128, 0)));
  painter->setPen(pen);
}

bool TBasicControl::GetAlignExtents(QSize& size)
{
  // The size is filled in even when the result is false; CanAutoSize uses it only on true.
  size = OutRect().size();
  return !isHidden() && FAutoSize;
}

void TBasicControl::DoPrint(const QRect& outRect)
{
  if (isHidden() || !Printable)
    return;
  FTargetInfo->OutRect = outRect;
  InternalPaint();
}

// ---- painting

void TBasicControl::Print(TTargetInfo* targetInfo)
{
  if (isHidden() || !Printable || !targetInfo)
    return;
  BeginPrint(targetInfo);
  targetInfo->Lock();
  // Unlocks and then restores the screen target, also when painting throws.
  TFinally done([this, targetInfo] {
    targetInfo->Unlock();
    EndPrint();
  });
  DoPrint(targetInfo->OutRect);
}

bool TBasicControl::CanSkipPaint() const
{
  // All three must hold: nothing changed, a bitmap exists, and the target is the screen. A print
  // therefore always draws anew.
  return !FModified && FBitmapValid && TargetDisplay() == tdScreen;
}

void TBasicControl::InternalPaint()
{
  // A paint started from within DoPaint or a handler returns here instead of recursing.
  if (FPainting || isHidden())
    return;
  FPainting = true;
  FModifiedWhilePainting = false;
  TFinally notPainting([this] { FPainting = false; });

  if (CanSkipPaint()) {
    CopyBitmapToWindow();
    FPaintSkipped = true;
    return;
  }
  // Direct painting. An off-screen control also comes this way for other targets, so it is drawn
  // at their resolution and not copied from the screen bitmap.
  if (!FOffScreen || !FBitmapValid || TargetDisplay() != tdScreen) {
    // The clip is saved before DoPaint narrows it to the output rectangle.
    QPainter* painter = Canvas() && Canvas()->HandleAllocated() ? Canvas()->Painter() : nullptr;
    const bool clipped = painter && painter->hasClipping();
    const QRegion clip = clipped ? painter->clipRegion() : QRegion();
    // Cleared before painting, so a change made during the paint leaves the flag set for the next
    // one.
    FModified = false;
    DoPaint();
    if (OnPaint) {
      PrepareOnPaint();
      OnPaint(this);
    }
    if (FDoubleMap)
      DoPaintDoubleMap();
    // The clip to the output rectangle goes again; the caller's stays.
    if (painter && TargetDisplay() != tdScreen) {
      if (clipped)
        painter->setClipRegion(clip);
      else
        painter->setClipping(false);
    }
    return;
  }
  // Off-screen on the screen: the picture is drawn into the bitmap under the
  // target's lock and shown only when nothing changed meanwhile.
  bool complete = false;
  {
    FScreenTarget.Lock();
    TFinally unlock([this] {
      FBitmapCanvas.Release();
      FScreenTarget.Unlock();
    });
    // When the bitmap cannot be painted on, off-screen is switched off and the update draws the
    // control directly.
    if (!FBitmapCanvas.Begin(&FOffScreenBitmap)) {
      FreeBitmaps();
      FOffScreen = false;
      update();
      return;
    }
    FScreenTarget.ForgetFont();
    // As in the direct paint, a control sees itself modified during its
    // paint only when something changed it meanwhile; a line source that
    // stops on a change would otherwise never fill the bitmap.
    FModified = false;
    DoPaint();
    if (FModifiedWhilePainting) {
      // A half-updated bitmap is never shown: paint again.
      update();
    } else {
      if (OnPaint) {
        PrepareOnPaint();
        OnPaint(this);
      }
      // Cleared again after the handler, so what OnPaint changes does not make the new bitmap
      // stale.
      FModified = false;
      complete = true;
    }
  }
  // Waits for the end of the inner scope, which has released the bitmap's canvas and unlocked the
  // target.
  if (complete)
    CopyBitmapToWindow();
}

void TBasicControl::CopyBitmapToWindow()
{
  QPainter* window = FCanvas.HandleAllocated() ? FCanvas.Painter() : nullptr;
  if (!window || FOffScreenBitmap.isNull())
    return;
  const QPoint origin = FScreenTarget.OutRect.topLeft();
  if (!FDoubleMap) {
    window->drawImage(origin, FOffScreenBitmap);
    return;
  }
  // The expensive picture stays in the first bitmap; only the overlay is
  // drawn again, on a copy.
  FDoubleMapBitmap = FOffScreenBitmap.copy();
  // The overlay draws through the screen target, so its canvas is redirected to the copy and then
  // put back. The font is forgotten at both switches because it was selected on the other canvas.
  // If the copy cannot be opened, the picture is shown without its overlay.
  TCanvas* previous = FScreenTarget.Canvas;
  if (FDoubleMapCanvas.Begin(&FDoubleMapBitmap)) {
    FScreenTarget.Canvas = &FDoubleMapCanvas;
    FScreenTarget.ForgetFont();
    DoPaintDoubleMap();
    FDoubleMapCanvas.Release();
    FScreenTarget.Canvas = previous;
    FScreenTarget.ForgetFont();
  }
  window->drawImage(origin, FDoubleMapBitmap);
}

void TBasicControl::EnsureOffScreenBitmap()
{
  const QSize size = rect().size();
  if (FBitmapValid && FOffScreenBitmap.size() == size)
    return;
  // An empty control has no bitmap but keeps its off-screen flag, so one is made once it has a
  // size.
  if (size.isEmpty()) {
    FreeBitmaps();
    return;
  }
  const QImage::Format format = TBitmap::ImageFormatFor(GetOffScreenPixelFormat());
  QImage bitmap;
  if (IsImageSizeAllowed(size.width(), size.height()))
    bitmap = QImage(size, format);
  // Qt paints on none of the indexed formats.
  if (bitmap.isNull() || format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
    FreeBitmaps();
    FOffScreen = false;
    return;
  }
  // A new QImage has undefined pixels, so it starts in the control's colour.
  bitmap.fill(color::ToQColor(Color()));
  FOffScreenBitmap = std::move(bitmap);
  FBitmapValid = true;
  if (FDoubleMap)
    FDoubleMapBitmap = FOffScreenBitmap.copy();
  // The bitmap is valid but still blank; without this CanSkipPaint would allow it to be shown as
  // the finished picture.
  SetModified(true);
}

void TBasicControl::FreeBitmaps()
{
  // The canvases let go of the images before these are dropped, since a painter must end before
  // its device goes away.
  FBitmapCanvas.Release();
  FDoubleMapCanvas.Release();
  FOffScreenBitmap = QImage();
  FDoubleMapBitmap = QImage();
  FBitmapValid = false;
}

void TBasicControl::paintEvent(QPaintEvent* /*event*/)
{
  if (FPainting || FPrinting)
    return;
  QPainter painter(this);
  if (FEraseBkgnd || FEraseOnce) {
    // The erase of the platform: the control's colour, or nothing when Qt
    // has already put the parent's background beneath.
    if (!FParentBackground)
      painter.fillRect(rect(), color::ToQColor(Color()));
    if (FEraseOnce) {
      FEraseOnce = false;
      UpdateOpaque();
    }
  }
  if (FOffScreen)
    EnsureOffScreenBitmap();
  FCanvas.Attach(&painter);
  // Declared after the painter and therefore run before its destruction, so the canvas does not
  // keep a pointer to a dead painter.
  TFinally release([this] { FCanvas.Release(); });
  SetScreenTarget();
  InternalPaint();
}

void TBasicControl::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  switch (event->type()) {
  case QEvent::FontChange:
    // A kept bitmap still shows the old font, so it must be marked stale as well as repainted.
    FontChanged();
    break;
  case QEvent::StyleChange:
    Ctl3DChanged();
    break;
  default:
    break;
  }
}

// ---- helpers on the current target

void TBasicControl::ModifyAndInvalidate()
{
  SetModified(true);
  update();
}

void TBasicControl::SetModified(bool value)
{
  FModified = value;
  // Tells InternalPaint that the bitmap being drawn mixes old and new state. Clearing the flag and
  // changes made for printing do not count.
  if (value && FPainting && !FPrinting)
    FModifiedWhilePainting = true;
}

void TBasicControl::Paint3DRect(TBorderStyle borderStyle, const QRect& rect)
{
  FTargetInfo->Paint3DRect(borderStyle, rect);
}

void TBasicControl::PaintRect(TColor color, const QRect& rect)
{
  FTargetInfo->PaintRect(color, rect);
}

int TBasicControl::PenWidth300(int inch1_300) const
{
  return FTargetInfo->PenWidth300(inch1_300);
}

void TBasicControl::RotatedTextOut(qreal x, qreal y, const QString& text, float angle)
{
  if (Canvas())
    TextOutRotated(*Canvas(), x, y, text, angle);
}

void TBasicControl::SetPaintTool(const TPaintTool& paintTool, bool penOnly)
{
  ApplyPaintTool(*FTargetInfo, colWorkSpace, paintTool, penOnly);
}

void TBasicControl::SetPaintTool(const TPaintTool* paintTool, bool penOnly)
{
  if (paintTool)
    SetPaintTool(*paintTool, penOnly);
}

void TBasicControl::CenterTextOut(const QString& text)
{
  TCanvas* canvas = Canvas();
  if (!canvas || !canvas->HandleAllocated())
    return;
  QFont notice = ProportionalFont(12);
  notice.setBold(true);
  notice.setItalic(true);
  notice.setUnderline(true);
  SelectFont(notice);
  QPainter* painter = canvas->Painter();
  painter->setBackgroundMode(Qt::TransparentMode);
  painter->setPen(color::ToQColor(color::RGB(255, 0, 0)));
  const QRect out = OutRect();
  const qreal w = canvas->TextWidth(text);
  const qreal h = canvas->TextHeight();
  // Centred both ways: a text 80 wide in a rectangle 200 wide starts 60 from its left edge.
  canvas->TextOut(out.left() + (out.width() - w) / 2, out.top() + (out.height() - h) / 2, text);
  SelectFont(font());
}

qreal TBasicControl::TextHeight() const
{
  const TTargetInfo& target = *FTargetInfo;
  return target.TextHeight + (target.TextMetrics ? target.TextMetrics->Descent() : 0);
}

void TBasicControl::CheckSetFocus()
{
  if (hasFocus() || !isEnabled() || !isVisible())
    return;
  const QWidget* active = QApplication::focusWidget();
  // Focus inside a child, such as an edit field, is left where it is.
  if (active && isAncestorOf(active))
    return;
  setFocus(Qt::MouseFocusReason);
}

QRect TBasicControl::AdjustClientRect(const QRect& rect) const
{
  // A bsPrintOnly border takes up room only when the target is not the screen.
  const bool border = FBorderStyle != TBorderStyle::bsNone &&
                      (FBorderStyle != TBorderStyle::bsPrintOnly || TargetDisplay() != tdScreen);
  if (!border)
    return rect;
  const int w = PenWidth300(2);
  return rect.adjusted(w, w, -w, -w);
}

void TBasicControl::UpdateClientMargins()
{
  // Child widgets and layouts keep clear of the border.
  const QRect inner = AdjustClientRect(QRect(0, 0, 1000, 1000));
  // The 1000 × 1000 rectangle is only a probe at the origin: its left edge after the inset is the
  // border width, or 0 without a border, and serves for all four sides.
  const int m = inner.left();
  setContentsMargins(m, m, m, m);
}

bool TBasicControl::CanAutoSize(int& newWidth, int& newHeight)
{
  if (FDestroying || TargetDisplay() != tdScreen)
    return false;
  // Without automatic sizing the proposed size is accepted unchanged.
  if (!FAutoSize)
    return true;
  // GetAlignExtents measures within the target's rectangle, so that takes the proposed size; the
  // next SetScreenTarget puts the real one back.
  FScreenTarget.OutRect = QRect(0, 0, newWidth, newHeight);
  // Measuring needs a device: one of the screen's kind is borrowed.
  QImage scratch;
  TCanvas borrowed;
  TCanvas* own = FScreenTarget.Canvas;
  const bool borrow = !own || !own->HandleAllocated();
  if (borrow) {
    scratch = QImage(1, 1, QImage::Format_RGB32);
    // Dots per inch to dots per metre, rounded: 96 / 0.0254 + 0.5 gives 3780. Text on the scratch
    // image then measures as on the screen.
    const int dotsPerMeter = static_cast<int>(FScreenTarget.PixelsPerInch / 0.0254 + 0.5);
    scratch.setDotsPerMeterX(dotsPerMeter);
    scratch.setDotsPerMeterY(dotsPerMeter);
    borrowed.Begin(&scratch);
    FScreenTarget.Canvas = &borrowed;
    FScreenTarget.ForgetFont();
    SelectFont(font());
  }
  QSize size;
  if (GetAlignExtents(size)) {
    newWidth = size.width();
    newHeight = size.height();
  }
  if (borrow) {
    borrowed.Release();
    // The target must drop the borrowed canvas before this method returns and destroys it.
    FScreenTarget.Canvas = own;
    FScreenTarget.ForgetFont();
  }
  return true;
}

QSize TBasicControl::sizeHint() const
{
  // Measuring changes the screen target for a moment, hence the const_cast below.
  if (FAutoSize) {
    int w = width();
    int h = height();
    if (const_cast<TBasicControl*>(this)->CanAutoSize(w, h))
      return QSize(w, h);
  }
  return QWidget::sizeHint();
}

void TBasicControl::SetAutoSize(bool value)
{
  if (value == FAutoSize)
    return;
  FAutoSize = value;
  SetModified(true);
  AdjustSize();
}

void TBasicControl::AdjustSize()
{
  if (!FAutoSize)
    return;
  const QWidget* parent = parentWidget();
  // A control managed by its parent's layout does not resize itself; the layout reads the new size
  // hint after RequestAlign.
  const bool laidOut = parent && parent->layout() && parent->layout()->indexOf(this) >= 0;
  if (!laidOut)
    resize(sizeHint());
  RequestAlign();
}

void TBasicControl::RequestAlign()
{
  updateGeometry();
  // The parent lays its children out again once the queue is served.
  if (QWidget* parent = parentWidget())
    QCoreApplication::postEvent(parent, new QEvent(QEvent::LayoutRequest));
}

void TBasicControl::SetParentBackground(bool value)
{
  FParentBackground = value;
  // If neither buffering nor the control's own paint covers the background, erasing must be on, or
  // the parent's background would not be put beneath.
  if (value && !FDoubleBuffered && !FPaintBkgnd)
    SetEraseBkgnd(true);
  UpdateOpaque();
}

void TBasicControl::SetEraseBkgnd(bool value)
{
  FEraseBkgnd = value;
  UpdateOpaque();
}

void TBasicControl::SetEraseOnce(bool value)
{
  FEraseOnce = value;
  UpdateOpaque();
}

void TBasicControl::SetPaintBkgnd(bool value)
{
  FPaintBkgnd = value;
  UpdateOpaque();
}

void TBasicControl::SetCtl3D(bool value)
{
  if (value == FCtl3D)
    return;
  FCtl3D = value;
  Ctl3DChanged();
}

void TBasicControl::UpdateOpaque()
{
  // Qt puts the parent's background beneath only a widget that is not
  // opaque; that is the erase of a control taking its parent's background.
  // Every other control paints or erases all of itself.
  const bool erase = FEraseBkgnd || FEraseOnce;
  // Not opaque only when both hold: the control erases, and it takes its parent's background.
  setAttribute(Qt::WA_OpaquePaintEvent, !(erase && FParentBackground));
}

TColor TBasicControl::Color() const
{
  return color::FromQColor(palette().color(QPalette::Window));
}

void TBasicControl::SetColor(TColor value)
{
  QPalette colors = palette();
  colors.setColor(QPalette::Window, color::ToQColor(value));
  setPalette(colors);
  // changeEvent reacts only to font and style changes, so a new palette colour has to mark the
  // picture stale here.
  ModifyAndInvalidate();
}

// ---- TFocusControl

TFocusControl::TFocusControl(QWidget* parent) : TBasicControl(parent)
{
  // Set through the setters, so that the opaque attribute and the border margins follow the
  // values.
  SetEraseBkgnd(true);
  SetPaintBkgnd(true);
  setFont(ProportionalFont(8));
  SetBorderStyle(TBorderStyle::bsRaised);
  SetCtl3D(true);
}

bool TFocusControl::DoHelp()
{
  // The request climbs as long as the direct parent is a TFocusControl; at the first that has no
  // such parent the answer here is false.
  if (auto* parent = qobject_cast<TFocusControl*>(parentWidget()))
    return parent->DoHelp();
  return false;
}

void TFocusControl::mousePressEvent(QMouseEvent* event)
{
  TBasicControl::mousePressEvent(event);
  if (event->button() == Qt::LeftButton)
    CheckSetFocus();
}
