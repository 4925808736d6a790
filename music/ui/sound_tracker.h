#pragma once
// TSoundTracker: the player panel's position and volume bar, a drawn control
// with a slide that the mouse drags and the arrow keys step. It paints on its
// target, so printing it onto a bitmap gives the screen's picture.
#include "core/controls/basic_control.h"

#include <cstdint>
#include <functional>

class TSoundTracker : public TFocusControl {
  Q_OBJECT
public:
  using TPosChangeEvent = std::function<void(TSoundTracker* sender)>;

  explicit TSoundTracker(QWidget* parent = nullptr);

  // A new range; the position becomes min.
  void Setup(std::int64_t min, std::int64_t max);
  std::int64_t Min() const { return FMin; }
  std::int64_t Max() const { return FMax; }
  // Ignored while the mouse drags the slide.
  void SetPosition(std::int64_t position);
  std::int64_t Position() const { return FPosition; }
  bool Dragging() const { return FDragging; }

  std::int64_t StepSize = 5000;
  // OnPosChange also fires at each move of a drag.
  bool WantTracking = false;
  TColor ColorSlide;
  TPosChangeEvent OnPosChange;

  // The slide's rectangle within an output rectangle; empty without a range.
  QRect SlideRect(const QRect& outRect) const;

  void DoPaint() override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void MoveTo(std::int64_t position);
  void PosChange();

  std::int64_t FMin = 0;
  std::int64_t FMax = 1000;
  std::int64_t FPosition = 0;
  bool FMouseDown = false;
  bool FDragging = false;
  int FDownX = 0;
};
