/*
 * Turns a millisecond count into a duration text, dropping the sign first and then the part below
 * a second.
 */
#include "core/draw_helpers.h"

QString FormatDurationMs(std::int64_t milliseconds)
{
  // The magnitude in unsigned arithmetic, so the most negative value has one too.
  const std::uint64_t magnitude = milliseconds < 0
                                      ? std::uint64_t(0) - static_cast<std::uint64_t>(milliseconds)
                                      : static_cast<std::uint64_t>(milliseconds);
  const std::uint64_t seconds = magnitude / 1000;
  const std::uint64_t ss = seconds % 60;
  const std::uint64_t minutes = seconds / 60;
  // 65000 gives "1:05" and 3599999 still "59:59", as nothing is rounded up; 3600000 gives
  // "01:00:00".
  if (magnitude < 3600000)
    return QStringLiteral("%1:%2").arg(minutes).arg(ss, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2:%3")
      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'))
      .arg(ss, 2, 10, QLatin1Char('0'));
}
