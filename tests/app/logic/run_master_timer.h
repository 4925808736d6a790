#pragma once
// Ticks the master timer every 250 ms of a fake clock for the given time.
#include "app/logic/master_timer.h"

#include <cstdint>

inline void RunMasterTimer(TManualTickClock& clock, TMasterTimer& master, std::uint32_t ms)
{
  for (std::uint32_t t = 0; t < ms; t += kMasterTimerMs) {
    clock.Advance(kMasterTimerMs);
    master.MasterTimerTimer();
  }
}
