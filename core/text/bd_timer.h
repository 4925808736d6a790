#pragma once
// TBdTimer: a millisecond interval timer on a 32-bit tick counter (time-out,
// elapsed time, time left, position 0..1). It owns no thread and no event;
// every call reads the clock anew. Differences are taken modulo 2^32, so a
// timer keeps working when the counter wraps (every 49.7 days).
#include <cstdint>

// A source of milliseconds. The system one counts on the monotonic clock;
// tests hand a TManualTickClock to the timers they drive, or install one
// program-wide with TScopedTickClock.
class TTickClock {
public:
  virtual ~TTickClock() = default;
  [[nodiscard]] virtual std::uint32_t Now() const = 0;
};

const TTickClock& SystemTickClock();

class TManualTickClock : public TTickClock {
public:
  explicit TManualTickClock(std::uint32_t start = 0) : fNow(start) {}
  [[nodiscard]] std::uint32_t Now() const override { return fNow; }
  void Set(std::uint32_t now) { fNow = now; }
  void Advance(std::uint32_t ms) { fNow += ms; }

private:
  std::uint32_t fNow;
};

// The clock of timers created without one: the system clock, or the clock
// a TScopedTickClock installed for its lifetime.
const TTickClock& DefaultTickClock();
class TScopedTickClock {
public:
  explicit TScopedTickClock(const TTickClock& clock);
  ~TScopedTickClock();
  TScopedTickClock(const TScopedTickClock&) = delete;
  TScopedTickClock& operator=(const TScopedTickClock&) = delete;

private:
  const TTickClock* fPrevious;
};

class TBdTimer {
public:
  // Starts measuring now with the interval InitMS, but reads as not armed
  // (Enabled false). Without a clock the default clock is read at each call.
  explicit TBdTimer(std::uint32_t InitMS = 0, const TTickClock* clock = nullptr);

  // Start now with the interval; Enabled becomes true.
  void SetTime(std::uint32_t InitMS);
  // Enabled false and a new interval; the start stays.
  void SetTimeDisabled(std::int32_t InitMS);
  void Restart() { SetTime(FMS); }
  // Moves the start back by one interval, so TimeOut is true at once.
  void ForceTimeOut();

  // Elapsed >= interval (interval 0: true at once). Does not restart.
  [[nodiscard]] bool TimeOut() const { return GetTimeDif() >= FMS; }
  [[nodiscard]] std::uint32_t GetTimeDif() const { return Now() - FTickCount; }
  // Interval minus elapsed; negative once the interval has passed.
  [[nodiscard]] std::int32_t GetTimeLeft() const
  {
    return static_cast<std::int32_t>(FMS - GetTimeDif());
  }
  // Elapsed / interval within 0..1; 0 for an interval of 0.
  [[nodiscard]] float GetPosition() const;

  [[nodiscard]] std::uint32_t Ticks() const { return FTickCount; }
  [[nodiscard]] std::uint32_t Interval() const { return FMS; }
  // The caller's own armed flag; the timer never reads it.
  [[nodiscard]] bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }

private:
  [[nodiscard]] std::uint32_t Now() const { return (fClock ? *fClock : DefaultTickClock()).Now(); }

  const TTickClock* fClock;
  std::uint32_t FTickCount = 0;
  std::uint32_t FMS = 0;
  bool FEnabled = false;
};
