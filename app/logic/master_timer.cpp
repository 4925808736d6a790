/*
 * Checks five sub-timers on each tick and calls the host for those that are due. StartSubTimer
 * arms one; the tick disarms the last three itself once they are handled.
 */
#include "app/logic/master_timer.h"

#include <cstddef>

TMasterTimer::TMasterTimer(std::array<TBdTimer, 5>& ATimers, TMasterTimerHost& AHost,
                           QObject* AParent)
    : QObject(AParent), FTimers(ATimers), FHost(AHost)
{
  for (std::size_t i = 0; i < FTimers.size(); ++i)
    FTimers[i].SetTimeDisabled(static_cast<std::int32_t>(kSubTimerIntervals[i]));
  FTimers[stBusyLamp].Restart();
  FTimer.setInterval(kMasterTimerMs);
  connect(&FTimer, &QTimer::timeout, this, &TMasterTimer::MasterTimerTimer);
}

void TMasterTimer::StartSubTimer(TSubTimer AIndex)
{
  // Expiry is noticed only on a tick: with 350 ms, the action comes some 350 to 600 ms after the
  // start.
  FTimers[AIndex].SetTime(kSubTimerIntervals[AIndex]);
}

void TMasterTimer::StopSubTimer(TSubTimer AIndex)
{
  FTimers[AIndex].SetEnabled(false);
}

bool TMasterTimer::SubTimerRunning(TSubTimer AIndex) const
{
  return FTimers[AIndex].Enabled();
}

bool TMasterTimer::Due(TSubTimer AIndex) const
{
  return FTimers[AIndex].Enabled() && FTimers[AIndex].TimeOut();
}

void TMasterTimer::MasterTimerTimer()
{
  if (Due(stBusyLamp))
    FHost.SetBusyLamp(FHost.IsBusy());
  // Not stopped here, so the retry repeats each tick until StopSubTimer is called.
  if (Due(stRetryClose))
    FHost.RetryClose();
  if (Due(stToFront)) {
    // Stopped before the host call, so a restart made during that call survives.
    StopSubTimer(stToFront);
    if (!FHost.IsClosing())
      FHost.BringToFront();
  }
  if (Due(stExpandDrop)) {
    StopSubTimer(stExpandDrop);
    if (FHost.DropNodeUnchanged())
      FHost.ExpandDropNode();
  }
  // Due but held back (in the background, a file operation at work): it
  // stays due and is looked at again on the next tick.
  if (Due(stRelist) && (FHost.IsApplicationActive() || FHost.ForceUpdateFiles()) &&
      !FHost.FileOperationRunning()) {
    StopSubTimer(stRelist);
    FHost.RelistFolder();
  }
  emit Ticked();
}
