#include "app/ui/paint_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QTimer>

TPaintHold::TPaintHold(QWidget& window, int longestMs) : FWindow(&window)
{
  FHandle = window.windowHandle();
  if (!FHandle)
    return;
  // The exposure comes to the platform window, the requests to paint what
  // changed to the widget.
  FHandle->installEventFilter(this);
  window.installEventFilter(this);
  QTimer::singleShot(longestMs, this, [this] { Release(); });
}

TPaintHold::~TPaintHold()
{
  Release();
}

void TPaintHold::Release()
{
  QPointer<QWindow> handle = FHandle;
  if (handle)
    handle->removeEventFilter(this);
  if (FWindow)
    FWindow->removeEventFilter(this);
  FHandle = nullptr;
  // Each held event is handed over again: the window's first paint comes
  // with its exposure, and the widget asks for no other paint until its
  // request has been served.
  if (FExposeHeld && handle && handle->isExposed()) {
    QExposeEvent expose(QRegion(QRect(QPoint(), handle->size())));
    QCoreApplication::sendEvent(handle, &expose);
  }
  if (FHeld && FWindow) {
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(FWindow, &request);
  }
  FHeld = false;
  FExposeHeld = false;
}

bool TPaintHold::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FHandle && event->type() == QEvent::Expose) {
    FExposeHeld = true;
    return true;
  }
  if (FHandle && watched == FWindow && event->type() == QEvent::UpdateRequest) {
    FHeld = true;
    return true;
  }
  return false;
}
