/*
 * Draws a button from a strip of four equally wide images and calls OnClick when a left press is
 * released over it. The mouse handlers keep FMouseOver and FPressed and ask for a repaint;
 * paintEvent then lets ShownImage choose the picture from these two and the enabled state.
 */
#include "music/ui/focus_button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kImages = 4;

}  // namespace

TFocusButton::TFocusButton(QWidget* parent) : QWidget(parent)
{
  resize(24, 24);
  SetTransparent(false);
}

void TFocusButton::DrawGlyphNo(TBitmap& strip, const TBitmap& bitmap, int n)
{
  if (n < 0 || n >= kImages || bitmap.Empty())
    return;
  // The first image drawn sets the slot size: a bitmap 24 wide makes a strip of 96, where image 2
  // starts at x = 48.
  if (strip.Empty()) {
    QImage image(bitmap.Width() * kImages, bitmap.Height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    strip.SetImage(std::move(image));
  }
  const int w = strip.Width() / kImages;
  QPainter painter(&strip.Image());
  // Source mode replaces the pixels; painting transparent colour over them in the normal mode
  // would leave the slot's old image.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(QRect(n * w, 0, w, strip.Height()), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(QPoint(n * w, 0), bitmap.Image());
}

void TFocusButton::SetGlyphNo(const TBitmap& bitmap, int n)
{
  DrawGlyphNo(FGlyph, bitmap, n);
  update();
}

void TFocusButton::SetGlyph(const TBitmap& strip)
{
  FGlyph = strip;
  update();
}

void TFocusButton::SetTransparent(bool value)
{
  FTransparent = value;
  // A transparent button lets its parent's picture show around its image.
  setAttribute(Qt::WA_OpaquePaintEvent, !value);
  setAutoFillBackground(!value);
  update();
}

TFocusButton::TGlyphImage TFocusButton::ShownImage() const
{
  if (!isEnabled())
    return giDisabled;
  // A press dragged off the button shows the normal image, matching that a release there does not
  // click.
  if (FMouseOver && FPressed)
    return giDown;
  if (FMouseOver)
    return giMouseOver;
  return giNormal;
}

void TFocusButton::paintEvent(QPaintEvent* /*event*/)
{
  QPainter painter(this);
  // An opaque button has told Qt that it paints its whole area, so it must fill what the image
  // leaves free.
  if (!FTransparent)
    painter.fillRect(rect(), palette().color(QPalette::Window));
  if (FGlyph.Empty())
    return;
  const int w = FGlyph.Width() / kImages;
  const int h = FGlyph.Height();
  // A strip less than four pixels wide has slots of width 0.
  if (w <= 0)
    return;
  // The state's enum value is the slot number in the strip.
  const QRect source(ShownImage() * w, 0, w, h);
  const QPoint at((width() - w) / 2, (height() - h) / 2);
  painter.drawImage(at, FGlyph.Image(), source);
}

void TFocusButton::SetMouseOver(bool value)
{
  if (value == FMouseOver)
    return;
  FMouseOver = value;
  update();
}

void TFocusButton::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  SetMouseOver(true);
}

void TFocusButton::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  // During a press, mouseMoveEvent decides whether the pointer is over the button.
  if (!FPressed)
    SetMouseOver(false);
}

void TFocusButton::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton)
    return;
  // Qt holds the mouse for the widget while a button is down.
  FPressed = true;
  FMouseOver = rect().contains(event->position().toPoint());
  update();
}

void TFocusButton::mouseMoveEvent(QMouseEvent* event)
{
  if (FPressed)
    SetMouseOver(rect().contains(event->position().toPoint()));
}

void TFocusButton::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || !FPressed)
    return;
  // The state is settled before OnClick, so the handler finds the button already released.
  FPressed = false;
  const bool inside = rect().contains(event->position().toPoint());
  FMouseOver = inside;
  update();
  if (inside && isEnabled() && OnClick)
    OnClick(this);
}

void TFocusButton::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    // A disabled widget gets no mouse release, so the press is ended here; otherwise it would
    // still count once the button is enabled again.
    if (!isEnabled())
      FPressed = false;
    update();
  }
}
