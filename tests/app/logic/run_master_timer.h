#pragma once
// Ticks the master timer every 250 ms of a fake clock for the given time;
// a host for it that only relists.
#include "app/logic/master_timer.h"

#include <cstdint>
#include <functional>

inline void RunMasterTimer(TManualTickClock& clock, TMasterTimer& master, std::uint32_t ms)
{
  for (std::uint32_t t = 0; t < ms; t += kMasterTimerMs) {
    clock.Advance(kMasterTimerMs);
    master.MasterTimerTimer();
  }
}

// The sub-timers' host of tests about the relisting: active, no workers, no
// file operation; each relisting is counted and handed to onRelist.
class QuietTimerHost : public TMasterTimerHost {
public:
  bool IsBusy() const override { return false; }
  void SetBusyLamp(bool) override {}
  void RetryClose() override {}
  bool IsClosing() const override { return false; }
  void BringToFront() override {}
  bool DropNodeUnchanged() const override { return false; }
  void ExpandDropNode() override {}
  bool IsApplicationActive() const override { return active; }
  bool ForceUpdateFiles() const override { return false; }
  bool FileOperationRunning() const override { return false; }
  void RelistFolder() override
  {
    ++relists;
    if (onRelist)
      onRelist();
  }

  bool active = true;
  int relists = 0;
  std::function<void()> onRelist;
};
