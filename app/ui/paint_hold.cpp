#include "app/ui/paint_hold.h"

#include <QEvent>
#include <QTimer>

TPaintHold::TPaintHold(QWidget& window, int longestMs) : FWindow(&window)
{
  FHandle = window.windowHandle();
  if (!FHandle)
    return;
  FHandle->installEventFilter(this);
  QTimer::singleShot(longestMs, this, [this] { Release(); });
}

TPaintHold::~TPaintHold()
{
  Release();
}

void TPaintHold::Release()
{
  if (FHandle)
    FHandle->removeEventFilter(this);
  FHandle = nullptr;
  if (FHeld && FWindow)
    FWindow->update();
  FHeld = false;
}

bool TPaintHold::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FHandle &&
      (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
    FHeld = true;
    return true;
  }
  return false;
}
