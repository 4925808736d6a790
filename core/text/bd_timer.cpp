/*
 * Timers measure elapsed time as the current clock reading minus a stored start tick. A timer
 * without its own clock goes through one atomic program-wide slot, which starts at the monotonic
 * clock. A scoped object swaps another clock into that slot and puts the previous one back, so
 * nested scopes must end in reverse order.
 */
#include "core/text/bd_timer.h"

#include <atomic>
#include <ctime>

namespace {

class TMonotonicTickClock : public TTickClock {
public:
  [[nodiscard]] std::uint32_t Now() const override
  {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds modulo 2^32, like the system tick count.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
  }
};

std::atomic<const TTickClock*>& DefaultClockSlot()
{
  static std::atomic<const TTickClock*> slot{&SystemTickClock()};
  return slot;
}

}  // namespace

const TTickClock& SystemTickClock()
{
  static const TMonotonicTickClock clock;
  return clock;
}

const TTickClock& DefaultTickClock()
{
  return *DefaultClockSlot().load(std::memory_order_acquire);
}

TScopedTickClock::TScopedTickClock(const TTickClock& clock)
    : fPrevious(DefaultClockSlot().exchange(&clock, std::memory_order_acq_rel))
{
}

TScopedTickClock::~TScopedTickClock()
{
  DefaultClockSlot().store(fPrevious, std::memory_order_release);
}

TBdTimer::TBdTimer(std::uint32_t InitMS, const TTickClock* clock) : fClock(clock)
{
  SetTime(InitMS);
  // Must follow SetTime, which sets the flag to true.
  FEnabled = false;
}

void TBdTimer::SetTime(std::uint32_t InitMS)
{
  FTickCount = Now();
  FMS = InitMS;
  FEnabled = true;
}

void TBdTimer::SetTimeDisabled(std::int32_t InitMS)
{
  FEnabled = false;
  FMS = static_cast<std::uint32_t>(InitMS);
}

void TBdTimer::ForceTimeOut()
{
  // At tick 5000 with interval 2000 the start becomes 3000; a start below zero wraps, and the
  // difference still equals the interval.
  FTickCount = Now() - FMS;
}

float TBdTimer::GetPosition() const
{
  if (FMS == 0)
    return 0.0f;
  const double position = static_cast<double>(GetTimeDif()) / FMS;
  return static_cast<float>(position > 1.0 ? 1.0 : position);
}
