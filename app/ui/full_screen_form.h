#pragma once
// TfmFullScreen: the black window without border that shows the image view
// alone over the whole screen. It belongs to the main window and stays in
// front of it: activated it comes to the front, and when the focus goes
// back to the main window it takes it again while no modal dialog is open.
// Every key pressed in it goes to OnKeyDown first (its key preview).
#include "app/ui/key_down_filter.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

class TfmFullScreen : public QWidget {
  Q_OBJECT
public:
  using TKeyEvent = TKeyDownFilter::TKeyEvent;

  // A top-level window of AOwner's, frameless and black.
  explicit TfmFullScreen(QWidget* AOwner);
  ~TfmFullScreen() override;

  // Shown over the whole screen of its owner, in front and active.
  void ShowNow();
  void SetOnKeyDown(TKeyEvent AHandler) { FOnKeyDown = std::move(AHandler); }

  // The view fills the window until it is moved elsewhere (by its new
  // parent taking it).
  void TakeView(QWidget* AView);
  [[nodiscard]] QWidget* View() const { return FView; }
  // No cursor over the window and the view.
  void SetCursorHidden(bool AHidden);

protected:
  bool event(QEvent* AEvent) override;

private:
  void BringToFront();
  // The focus left for the owner: it comes back when it can.
  void FocusChanged(QWidget* AOld, QWidget* ANow);

  QVBoxLayout* FLayout;
  QPointer<QWidget> FView;
  TKeyEvent FOnKeyDown;
  bool FCursorHidden = false;
};
