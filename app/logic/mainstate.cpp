/*
 * Sets the window state's starting timers and implements the scope guards, whose constructors and
 * destructors must stay paired.
 */
#include "app/logic/mainstate.h"

#include "core/controls/draw_helpers.h"

#include <QGuiApplication>

TMainState::TMainState() : FSaveOptionsImg(SaveOptionsImageDefault())
{
  FBdTimer.SetTime(0);
  // Timer 0 always runs; the bring-to-front, the drag-expand and the folder
  // refresh timers wait until they are started.
  FTimers[0].SetTime(0);
  // Timer 1 is left out here; TMasterTimer's constructor sets all five again from
  // kSubTimerIntervals, so an interval changed here has to change there too.
  FTimers[2].SetTimeDisabled(350);
  FTimers[3].SetTimeDisabled(500);
  FTimers[4].SetTimeDisabled(2500);
}

TChangeEventsGuard::TChangeEventsGuard(std::function<void(bool)> connectEvents)
    : FConnect(std::move(connectEvents))
{
  if (FConnect)
    FConnect(false);
}

TChangeEventsGuard::~TChangeEventsGuard()
{
  if (FConnect)
    FConnect(true);
}

TRedrawLockGuard::TRedrawLockGuard(QWidget* control, bool updateFirst) : FControl(control)
{
  if (FControl)
    BeginRedrawLock(FControl, updateFirst);
}

TRedrawLockGuard::~TRedrawLockGuard()
{
  if (FControl)
    EndRedrawLock(FControl);
}

TBusyCursorGuard::TBusyCursorGuard(Qt::CursorShape shape)
{
  // Qt keeps override cursors on a stack, so nested guards each remove their own.
  QGuiApplication::setOverrideCursor(QCursor(shape));
}

TBusyCursorGuard::~TBusyCursorGuard()
{
  QGuiApplication::restoreOverrideCursor();
}
