#include "app/ui/full_screen_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfmFullScreen::TfmFullScreen(QWidget* AOwner)
    // A window of the owner's: the window manager keeps it above its
    // transient parent, and it goes with the owner.
    : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("fmFullScreen"));
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  FLayout = new QVBoxLayout(this);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(0);
  new TKeyDownFilter(this, TKeyDownFilter::TScope::Window,
                     [this](int& key, Qt::KeyboardModifiers shift) {
                       if (FOnKeyDown)
                         FOnKeyDown(key, shift);
                     });
  connect(qApp, &QApplication::focusChanged, this, &TfmFullScreen::FocusChanged);
}

TfmFullScreen::~TfmFullScreen() = default;

void TfmFullScreen::ShowNow()
{
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // Without a window manager a full-screen request keeps the window's own
  // size: the screen's geometry is set as well.
  if (screen)
    setGeometry(screen->geometry());
  showFullScreen();
  BringToFront();
}

void TfmFullScreen::TakeView(QWidget* AView)
{
  FView = AView;
  AView->setParent(this);
  FLayout->addWidget(AView);
  AView->show();
  SetCursorHidden(FCursorHidden);
}

void TfmFullScreen::SetCursorHidden(bool AHidden)
{
  FCursorHidden = AHidden;
  for (QWidget* widget : {static_cast<QWidget*>(this), FView.data()}) {
    if (!widget || (widget != this && widget->window() != this))
      continue;
    if (AHidden)
      widget->setCursor(Qt::BlankCursor);
    else
      widget->unsetCursor();
  }
}

void TfmFullScreen::BringToFront()
{
  raise();
  activateWindow();
}

bool TfmFullScreen::event(QEvent* AEvent)
{
  const bool result = QWidget::event(AEvent);
  // Once the activation is through, the window is raised above the main
  // window, which the activation may have brought up with it.
  if (AEvent->type() == QEvent::WindowActivate)
    QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
  return result;
}

void TfmFullScreen::FocusChanged(QWidget*, QWidget* ANow)
{
  if (!isVisible() || !ANow || !parentWidget() || ANow->window() != parentWidget()->window())
    return;
  // A dialog or a menu open meanwhile keeps the focus it was given.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
    return;
  QTimer::singleShot(0, this, [this] {
    if (!isVisible() || QApplication::activeModalWidget())
      return;
    BringToFront();
    if (FView && FView->window() == this)
      FView->setFocus(Qt::ActiveWindowFocusReason);
  });
}
