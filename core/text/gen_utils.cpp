#include "core/text/gen_utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

long double RoundToDigits(long double value, int digits)
{
  const long double scale = std::pow(10.0L, static_cast<long double>(digits));
  const long double scaled = value * scale;
  // Beyond 2^63 the value has no fraction left at that scale.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18L)
    return value;
  // nearbyint rounds halves to even in the default rounding mode.
  return std::nearbyint(scaled) / scale;
}

}  // namespace

QString FloatToStrRounded(long double Value, int Precision, int Digits,
                          const QLocale& formatSettings)
{
  if (std::isnan(Value))
    return QStringLiteral("NAN");
  if (std::isinf(Value))
    return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  Precision = std::clamp(Precision, 1, 18);
  const long double v = RoundToDigits(Value, Digits);
  if (v == 0)
    return QStringLiteral("0");

  // The significant digits and the decimal exponent, rounded to Precision
  // digits by the C library (halves to even on the exact binary value).
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Le", Precision - 1, std::fabs(v));
  QString digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9')
      digits += QLatin1Char(*p);
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.endsWith(u'0'))
    digits.chop(1);

  const QString point = formatSettings.decimalPoint();
  QString text = v < 0 ? QStringLiteral("-") : QString();
  if (exponent >= -4 && exponent < Precision) {
    if (exponent >= 0) {
      const QString whole = digits.left(exponent + 1).leftJustified(exponent + 1, u'0');
      const QString fraction = digits.mid(exponent + 1);
      text += whole;
      if (!fraction.isEmpty())
        text += point + fraction;
    } else {
      text += u'0' + point + QString(-exponent - 1, u'0') + digits;
    }
    return text;
  }
  text += digits.left(1);
  if (digits.size() > 1)
    text += point + digits.mid(1);
  text += u'E';
  if (exponent < 0)
    text += u'-';
  text += QString::number(std::abs(exponent)).rightJustified(std::clamp(Digits, 0, 4), u'0');
  return text;
}
