#include "core/text/time_left.h"

#include "core/language/common_texts.h"

#include <QDate>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace {

QString Part(std::int64_t n, const QString& singular, const QString& plural)
{
  return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? singular : plural);
}

// A translated "...%s..." format filled with one text.
QString FormatWithText(const QString& format, const QString& text)
{
  QString result = format;
  const qsizetype at = result.indexOf(QLatin1String("%s"));
  if (at >= 0)
    result.replace(at, 2, text);
  return result;
}

}  // namespace

QString DurationToText(double days)
{
  if (!std::isfinite(days) || days < 0)
    days = 0;
  // To the nearest millisecond first, so 0.99999999 of a day is one day and
  // not "0 seconds".
  constexpr std::int64_t kMsPerDay = 86400000;
  const double totalMs = std::min(std::round(days * kMsPerDay), 9.0e15);
  const auto ms = static_cast<std::int64_t>(totalMs);
  const std::int64_t wholeDays = ms / kMsPerDay;
  const std::int64_t timeOfDay = ms % kMsPerDay;
  const std::int64_t hours = timeOfDay / 3600000;
  const std::int64_t minutes = timeOfDay / 60000 % 60;
  const std::int64_t seconds = timeOfDay / 1000 % 60;

  QStringList parts;
  if (wholeDays >= 1) {
    // The calendar fields of the day that many days after 1 January 2001.
    const QDate end = QDate(2001, 1, 1).addDays(wholeDays);
    const std::int64_t years = end.year() - 2001;
    const std::int64_t months = end.month() - 1;
    const std::int64_t restDays = end.day() - 1;
    if (years != 0)
      parts << Part(years, slngDefYear, slngDefYears);
    if (months != 0)
      parts << Part(months, slngDefMonth, slngDefMonths);
    if (restDays != 0)
      parts << Part(restDays, slngDefDay, slngDefDays);
    if (hours != 0)
      parts << Part(hours, slngDefHour, slngDefHours);
  } else {
    if (hours != 0)
      parts << Part(hours, slngDefHour, slngDefHours);
    if (minutes != 0)
      parts << Part(minutes, slngDefMinute, slngDefMinutes);
    if (hours == 0 && (seconds != 0 || minutes == 0))
      parts << Part(seconds, slngDefSecond, slngDefSeconds);
  }
  return parts.join(QStringLiteral(", "));
}

TTimeLeft::TTimeLeft(const TTickClock* clock) : FTimer(0, clock), FTimerUpd(0, clock)
{
  Reset();
}

void TTimeLeft::Reset()
{
  FTimer.SetTime(0);
  FTimerUpd.SetTime(5000);
  FLastTimeLeft.clear();
}

float TTimeLeft::EstimateTimeLeftSec(float Progress100) const
{
  if (!(Progress100 > 0))
    return -1.0f;
  const double elapsed = FTimer.GetTimeDif() / 1000.0;
  return static_cast<float>((100.0 / Progress100 - 1.0) * elapsed);
}

QString TTimeLeft::EstimateTimeLeft(float Progress100)
{
  if (!FTimerUpd.TimeOut())
    return FLastTimeLeft;
  const double b = EstimateTimeLeftSec(Progress100);
  if (b < 0) {
    // Nothing to estimate from yet: ask again at the next call.
    FLastTimeLeft.clear();
    return FLastTimeLeft;
  }
  // Display steps: whole seconds up to 15 s, 5 s up to 2 minutes, then 15 s;
  // nearbyint takes halves to the even neighbour.
  double stepped;
  if (b <= 15)
    stepped = std::nearbyint(b);
  else if (b <= 120)
    stepped = std::nearbyint(b / 5) * 5;
  else
    stepped = std::nearbyint(b / 15) * 15;
  FLastTimeLeft = FormatWithText(slngDefTimeLeft, DurationToText(stepped / 86400.0));
  FTimerUpd.SetTime(stepped <= 15 ? 1000 : 5000);
  return FLastTimeLeft;
}
