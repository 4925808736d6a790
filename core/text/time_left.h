#pragma once
// TTimeLeft: the remaining time of a long operation estimated from the
// percentage done, as a text for the wait window ("Time left: 2 minutes, 15
// seconds"). The text stays empty for the first 5 s and is then recomputed
// every 5 s, every second during the last 15 s, so it does not flicker.
#include "core/text/bd_timer.h"

#include <QString>

// A duration given in days as text: from one day on years, months, days and
// hours; below a day hours, minutes and seconds ("1 hour, 2 minutes", "2
// minutes, 5 seconds", "0 seconds"). Unit words are the current translation
// of the common texts. Years and months are counted on the calendar from 1
// January 2001, so 365 days are one year and 31 days one month.
QString DurationToText(double days);

class TTimeLeft {
public:
  explicit TTimeLeft(const TTickClock* clock = nullptr);

  // The operation starts now; the text is empty again.
  void Reset();
  // Seconds left at the average rate so far; -1 while nothing is done.
  [[nodiscard]] float EstimateTimeLeftSec(float Progress100) const;
  // The text to show for Progress100 percent done (cached between refreshes).
  QString EstimateTimeLeft(float Progress100);
  // Milliseconds since the last Reset.
  [[nodiscard]] std::int32_t GetTimeDif() const
  {
    return static_cast<std::int32_t>(FTimer.GetTimeDif());
  }

private:
  TBdTimer FTimer;
  TBdTimer FTimerUpd;
  QString FLastTimeLeft;
};
