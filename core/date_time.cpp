/*
 * Converts day-count doubles to and from Qt dates, epoch milliseconds and packed DOS dates.
 * DatePart and TimePart both read a value through ToMsSinceEpochDay, so they round alike and agree
 * around midnight, while new values are composed in FromDateAndTime. Zone rules come in only
 * through QDateTime, with epoch milliseconds as the bridge between UTC and local time.
 */
#include "core/date_time.h"

#include <QTimeZone>

#include <cmath>

namespace datetime {

namespace {

const QDate kEpoch(1899, 12, 30);

std::int64_t ToMsSinceEpochDay(TDateTime value)
{
  // Stored dates count days: the integer part is the day, the fraction is the
  // time of day whatever the sign.
  const double day = std::trunc(value);
  // For -1.25 the day is -1 and the fraction 0.25, giving -86400000 + 21600000 = -64800000 ms on a
  // continuous time line.
  const double frac = std::fabs(value - day);
  return static_cast<std::int64_t>(day) * 86400000LL +
         static_cast<std::int64_t>(std::llround(frac * kMsPerDay));
}

}  // namespace

TDateTime FromDateAndTime(const QDate& date, const QTime& time)
{
  // daysTo answers 0 for an invalid date, which therefore ends up as 1899-12-30.
  const double day = static_cast<double>(kEpoch.daysTo(date));
  const double frac = time.isValid() ? time.msecsSinceStartOfDay() / kMsPerDay : 0.0;
  // Day -1 at 06:00 must become -1.25; adding would give -0.75, which reads back as day 0 at
  // 18:00.
  return day < 0 ? day - frac : day + frac;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec)
{
  return FromDateAndTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

QDate DatePart(TDateTime value)
{
  std::int64_t ms = ToMsSinceEpochDay(value);
  // Division truncates towards zero: -64800000 ms gives 0 with a negative remainder, and the step
  // down yields day -1.
  std::int64_t days = ms / 86400000LL;
  // Rounding to the millisecond may carry a time of 23:59:59.9995 into the next day.
  if (ms % 86400000LL < 0)
    --days;
  return kEpoch.addDays(days);
}

QTime TimePart(TDateTime value)
{
  std::int64_t ms = ToMsSinceEpochDay(value) % 86400000LL;
  if (ms < 0)
    ms += 86400000LL;
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime ToQDateTime(TDateTime value, Qt::TimeSpec spec)
{
  return QDateTime(DatePart(value), TimePart(value), spec);
}

TDateTime FromQDateTime(const QDateTime& dt)
{
  return FromDateAndTime(dt.date(), dt.time());
}

TDateTime UtcFromEpochMs(std::int64_t ms)
{
  return FromQDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
}

TDateTime LocalFromEpochMs(std::int64_t ms)
{
  return FromQDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
}

std::int64_t EpochMsFromUtc(TDateTime utc)
{
  return ToQDateTime(utc, Qt::UTC).toMSecsSinceEpoch();
}

std::int64_t EpochMsFromLocal(TDateTime local)
{
  return ToQDateTime(local, Qt::LocalTime).toMSecsSinceEpoch();
}

TDateTime UtcToLocal(TDateTime utc)
{
  return LocalFromEpochMs(EpochMsFromUtc(utc));
}

TDateTime LocalToUtc(TDateTime local)
{
  return UtcFromEpochMs(EpochMsFromLocal(local));
}

bool IsValidFileDate(std::int32_t fileDate)
{
  // Unsigned, because years from 2044 on set the top bit and a signed shift would drag the sign
  // into the year.
  const auto u = static_cast<std::uint32_t>(fileDate);
  const int time = static_cast<int>(u & 0xFFFF);
  const int date = static_cast<int>(u >> 16);
  // The bit fields can hold more than a clock shows, such as 62 seconds, 63 minutes or hour 31,
  // hence the range checks.
  const int sec = (time & 0x1F) * 2, min = (time >> 5) & 0x3F, hour = time >> 11;
  const int day = date & 0x1F, month = (date >> 5) & 0x0F, year = (date >> 9) + 1980;
  return sec < 60 && min < 60 && hour < 24 && QDate::isValid(year, month, day);
}

std::int32_t DateTimeToFileDate(TDateTime value)
{
  const QDate d = DatePart(value);
  const QTime t = TimePart(value);
  // The year has seven bits, so 1980 + 127 is the last one. IsValidFileDate rejects the -1, whose
  // month field reads 15.
  if (d.year() < 1980 || d.year() > 2107)
    return -1;
  const std::uint32_t date = (static_cast<std::uint32_t>(d.year() - 1980) << 9) |
                             (static_cast<std::uint32_t>(d.month()) << 5) |
                             static_cast<std::uint32_t>(d.day());
  const std::uint32_t time = (static_cast<std::uint32_t>(t.hour()) << 11) |
                             (static_cast<std::uint32_t>(t.minute()) << 5) |
                             static_cast<std::uint32_t>(t.second() / 2);
  return static_cast<std::int32_t>((date << 16) | time);
}

TDateTime FileDateToDateTime(std::int32_t fileDate)
{
  const auto u = static_cast<std::uint32_t>(fileDate);
  const int time = static_cast<int>(u & 0xFFFF);
  const int date = static_cast<int>(u >> 16);
  // Nothing is checked here: invalid fields fall back to day 0 or midnight, so -1 gives 0.0.
  // IsValidFileDate tells such values apart.
  return EncodeDateTime((date >> 9) + 1980, (date >> 5) & 0x0F, date & 0x1F, time >> 11,
                        (time >> 5) & 0x3F, (time & 0x1F) * 2);
}

TDateTime Now()
{
  return FromQDateTime(QDateTime::currentDateTime());
}

}  // namespace datetime
