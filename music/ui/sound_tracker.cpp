/*
 * Keeps a position within a range and turns presses, drags and arrow keys into new positions.
 * Setup and SetPosition repaint without a callback, so an owner can follow a player without
 * hearing its own changes. User input goes through MoveTo, which stores and repaints, and then
 * PosChange, which tells the owner. A press only moves the slide; the owner hears of it at the
 * release, or during the drag with WantTracking.
 */
#include "music/ui/sound_tracker.h"

#include "music/player_panel_rules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

TSoundTracker::TSoundTracker(QWidget* parent)
    : TFocusControl(parent),
      ColorSlide(color::FromQColor(QApplication::palette().color(QPalette::Highlight)))
{
  resize(200, 10);
  setFocusPolicy(Qt::StrongFocus);
  setEnabled(true);
}

void TSoundTracker::Setup(std::int64_t min, std::int64_t max)
{
  FMin = min;
  FMax = max;
  FPosition = min;
  ModifyAndInvalidate();
}

void TSoundTracker::SetPosition(std::int64_t position)
{
  // A drag keeps the slide under the pointer although the owner goes on sending positions.
  if (FDragging || position == FPosition)
    return;
  FPosition = position;
  ModifyAndInvalidate();
}

QRect TSoundTracker::SlideRect(const QRect& outRect) const
{
  if (FMin >= FMax)
    return {};
  // QRect takes both corners as inside, hence the - 1 for the width. Two rows stay free above and
  // below: a bar 12 high gets a slide 8 high.
  const int left = TrackerSlideLeft(FPosition, FMin, FMax, outRect.width());
  return QRect(QPoint(outRect.left() + left, outRect.top() + 2),
               QPoint(outRect.left() + left + kTrackerSlideWidth - 1, outRect.bottom() - 2));
}

void TSoundTracker::DoPaint()
{
  // The base paints first, as the slide lies on top of it.
  TFocusControl::DoPaint();
  const QRect slide = SlideRect(OutRect());
  if (slide.isEmpty() || !Canvas() || !Canvas()->HandleAllocated())
    return;
  QPainter* painter = Canvas()->Painter();
  painter->fillRect(slide, color::ToQColor(hasFocus() ? ColorSlide : ButtonFaceColor()));
  const QColor light = color::ToQColor(ButtonHighlightColor());
  const QColor dark = color::ToQColor(ButtonShadowColor());
  painter->fillRect(QRect(slide.topLeft(), QSize(slide.width(), 1)), light);
  painter->fillRect(QRect(slide.topLeft(), QSize(1, slide.height())), light);
  // The dark edges come last and take the corners they share with the light ones.
  painter->fillRect(QRect(QPoint(slide.left(), slide.bottom()), QSize(slide.width(), 1)), dark);
  painter->fillRect(QRect(QPoint(slide.right(), slide.top()), QSize(1, slide.height())), dark);
}

void TSoundTracker::MoveTo(std::int64_t position)
{
  if (position == FPosition)
    return;
  FPosition = position;
  ModifyAndInvalidate();
}

void TSoundTracker::PosChange()
{
  if (OnPosChange)
    OnPosChange(this);
}

void TSoundTracker::mousePressEvent(QMouseEvent* event)
{
  TFocusControl::mousePressEvent(event);
  if (event->button() != Qt::LeftButton)
    return;
  const int x = static_cast<int>(event->position().x());
  // Not yet a drag: FDownX is kept so that a slight shake of the hand during a click doesn't count
  // as one.
  FMouseDown = true;
  FDownX = x;
  MoveTo(TrackerPositionAt(x, FMin, FMax, width()));
}

void TSoundTracker::mouseMoveEvent(QMouseEvent* event)
{
  if (!FMouseDown || !(event->buttons() & Qt::LeftButton))
    return;
  const int x = static_cast<int>(event->position().x());
  // The distance matters only until the drag has begun; after that, moving back close to FDownX
  // still moves the slide.
  if (!FDragging && !TrackerDragStarted(FDownX, x))
    return;
  FDragging = true;
  MoveTo(TrackerPositionAt(x, FMin, FMax, width()));
  if (WantTracking)
    PosChange();
}

void TSoundTracker::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || !FMouseDown)
    return;
  // Both flags fall before the callback, so the owner can call SetPosition from it.
  FMouseDown = false;
  FDragging = false;
  // Taken from the pointer again, so a plain click counts even if SetPosition moved the slide
  // since the press. The owner is told even when the position stays the same.
  MoveTo(TrackerPositionAt(static_cast<int>(event->position().x()), FMin, FMax, width()));
  PosChange();
}

void TSoundTracker::mouseDoubleClickEvent(QMouseEvent* event)
{
  // No double clicks: the second press is a press like the first.
  mousePressEvent(event);
}

void TSoundTracker::keyPressEvent(QKeyEvent* event)
{
  // Qt marks arrows from the keypad with this modifier; without the mask they would not step the
  // slide.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    // With a StepSize of 10, Left gives -10 and Right 10. Other keys, and arrows with Shift, Ctrl
    // or Alt, go to the base class.
    const std::int64_t step = event->key() == Qt::Key_Left ? -StepSize : StepSize;
    MoveTo(TrackerStepPosition(FPosition, step, FMin, FMax));
    PosChange();
    return;
  }
  TFocusControl::keyPressEvent(event);
}

void TSoundTracker::focusInEvent(QFocusEvent* event)
{
  TFocusControl::focusInEvent(event);
  // The slide's colour depends on the focus, so gaining or losing it needs a new picture.
  ModifyAndInvalidate();
}

void TSoundTracker::focusOutEvent(QFocusEvent* event)
{
  TFocusControl::focusOutEvent(event);
  ModifyAndInvalidate();
}
