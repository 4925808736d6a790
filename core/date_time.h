#pragma once
// TDateTime: days since 1899-12-30 as a double, the time of day its fraction.
// Conversions to and from QDateTime and epoch milliseconds, in UTC and in
// local time by the time-zone rules of the date itself.
#include <QDateTime>

#include <cstdint>

using TDateTime = double;

namespace datetime {

constexpr double kMsPerDay = 86400000.0;

// Wall-clock fields <-> TDateTime, no time zone involved. Values before
// 1899-12-30 keep the day in the integer part and the time as a positive
// fraction, so -1.25 is 1899-12-29 06:00.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int msec = 0);
TDateTime FromDateAndTime(const QDate& date, const QTime& time);
QDate DatePart(TDateTime value);
QTime TimePart(TDateTime value);  // rounded to the nearest millisecond

// The wall-clock fields of `value` as a QDateTime with the given zone rules.
QDateTime ToQDateTime(TDateTime value, Qt::TimeSpec spec = Qt::LocalTime);
// The wall-clock fields of `dt` as they read in its own time spec.
TDateTime FromQDateTime(const QDateTime& dt);

// Epoch milliseconds (UTC) <-> TDateTime holding UTC or local wall-clock time.
TDateTime UtcFromEpochMs(std::int64_t ms);
TDateTime LocalFromEpochMs(std::int64_t ms);
std::int64_t EpochMsFromUtc(TDateTime utc);
std::int64_t EpochMsFromLocal(TDateTime local);

// UTC <-> local by the rules that applied on that date.
TDateTime UtcToLocal(TDateTime utc);
TDateTime LocalToUtc(TDateTime local);

// Packed DOS date and time (high word date, low word time, 2 s steps) in
// local time; -1 when the date is outside 1980..2107.
std::int32_t DateTimeToFileDate(TDateTime value);
TDateTime FileDateToDateTime(std::int32_t fileDate);
bool IsValidFileDate(std::int32_t fileDate);

// Now, as local wall-clock time.
TDateTime Now();

}  // namespace datetime
