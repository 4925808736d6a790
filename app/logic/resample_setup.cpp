/*
 * Turns a resample setup into field texts and typed texts back into a setup. The pixel sides and
 * pels per metre are what is kept; millimetres, per cents and dots per inch are computed from them
 * on showing and converted back on typing. A typed text passes through ParseNumber, the unit
 * conversion, the rounding and the bounds, and with the ratio kept it also moves the other side.
 * The only state outside the setup passed in is the unit chosen last.
 */
#include "app/logic/resample_setup.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMetresPerInch = 0.0254;

// Halves go to the even neighbour. The value is brought into the int range
// first: a typed 1e300 must not overflow.
int RoundToInt(double value)
{
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return int(std::nearbyint(std::clamp(value, -2.0e9, 2.0e9)));
}

int ClampSide(int value)
{
  return std::clamp(value, kResampleMinSide, kResampleMaxSide);
}

double ParseNumber(const QString& text)
{
  const QString trimmed = text.trimmed();
  bool ok = false;
  // The user's locale goes first, so a text both can read takes its meaning: "1.234" is 1234 where
  // the dot groups digits. The C locale then lets "2.5" through where the decimal separator is a
  // comma.
  double value = QLocale().toDouble(trimmed, &ok);
  if (!ok)
    value = QLocale::c().toDouble(trimmed, &ok);
  // Qt reads "inf" and "nan" as numbers; a NaN would pass through std::clamp unchanged and has no
  // int value.
  if (!ok || !std::isfinite(value))
    throw EResampleConvertError(
      QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
  return value;
}

// The other side follows the one just set with the original's ratio. Both
// are bounded: when the following side had to be clamped, the driving one is
// computed back from it, so the ratio still holds.
void FollowRatio(int& driving, int& following, int originalDriving, int originalFollowing)
{
  if (originalDriving <= 0 || originalFollowing <= 0)
    return;
  const double ratio = double(originalFollowing) / double(originalDriving);
  const int wanted = RoundToInt(driving * ratio);
  following = ClampSide(wanted);
  // Original 4000 x 1000, width set to 5: the ratio is 0.25, the wanted height 1 is clamped to 2,
  // and the width becomes 2 / 0.25 = 8.
  if (following != wanted)
    driving = ClampSide(RoundToInt(following / ratio));
}

void SetWidth(TImgRebuildSetup& s, int width, bool keep)
{
  s.Width = ClampSide(width);
  if (keep)
    FollowRatio(s.Width, s.Height, s.OriginalWidth, s.OriginalHeight);
}

void SetHeight(TImgRebuildSetup& s, int height, bool keep)
{
  s.Height = ClampSide(height);
  if (keep)
    FollowRatio(s.Height, s.Width, s.OriginalHeight, s.OriginalWidth);
}

// In the user's decimal separator, without group separators: the field is
// read back as typed.
QString Fixed(double value, int decimals)
{
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', decimals);
}

}  // namespace

TDimensionUnits& LastResampleUnits()
{
  static TDimensionUnits units = dimPixels;
  return units;
}

int PelsPerMeterOfDpi(double dpi)
{
  return RoundToInt(dpi / kMetresPerInch);
}

TImgRebuildSetup InitialRebuildSetup(int width, int height, int xPelsPerMeter, int yPelsPerMeter,
                                     int screenPixelsPerInch, TDimensionUnits units)
{
  const int screen = PelsPerMeterOfDpi(screenPixelsPerInch);
  TImgRebuildSetup s;
  s.DimUnits = units;
  s.OriginalWidth = width;
  s.OriginalHeight = height;
  s.Width = width;
  s.Height = height;
  // A screen of 96 dpi gives 3780 pels per metre. Each axis falls back by itself.
  s.XPelsPerMeter = xPelsPerMeter > 0 ? xPelsPerMeter : screen;
  s.YPelsPerMeter = yPelsPerMeter > 0 ? yPelsPerMeter : screen;
  s.AntiAlias = true;
  return s;
}

TResampleFieldTexts ShowResampleFields(const TImgRebuildSetup& s)
{
  TResampleFieldTexts t;
  if (s.DimUnits == dimMM) {
    // Without a resolution there is no length to show, and the guard avoids a division by zero.
    t.Width = s.XPelsPerMeter > 0 ? Fixed(s.Width * 1000.0 / s.XPelsPerMeter, 2) : QString();
    t.Height = s.YPelsPerMeter > 0 ? Fixed(s.Height * 1000.0 / s.YPelsPerMeter, 2) : QString();
  } else {
    t.Width = QString::number(s.Width);
    t.Height = QString::number(s.Height);
  }
  t.ScaleWidth = s.OriginalWidth > 0 ? Fixed(s.Width * 100.0 / s.OriginalWidth, 1) : QString();
  t.ScaleHeight = s.OriginalHeight > 0 ? Fixed(s.Height * 100.0 / s.OriginalHeight, 1) : QString();
  t.Resolution = QString::number(RoundToInt(s.XPelsPerMeter * kMetresPerInch));
  return t;
}

void TakeResampleField(TImgRebuildSetup& s, TResampleField field, const QString& text,
                       bool keepAspectRatio)
{
  // Parsed before the switch writes anything, so a throw leaves the setup untouched.
  const double value = ParseNumber(text);
  const bool mm = s.DimUnits == dimMM;
  switch (field) {
  case TResampleField::Width:
    // 100 mm at 3780 pels per metre are 378 pixels.
    SetWidth(s, RoundToInt(mm ? value * s.XPelsPerMeter / 1000.0 : value), keepAspectRatio);
    break;
  case TResampleField::Height:
    SetHeight(s, RoundToInt(mm ? value * s.YPelsPerMeter / 1000.0 : value), keepAspectRatio);
    break;
  case TResampleField::ScaleWidth:
    SetWidth(s, RoundToInt(s.OriginalWidth * value / 100.0), keepAspectRatio);
    break;
  case TResampleField::ScaleHeight:
    SetHeight(s, RoundToInt(s.OriginalHeight * value / 100.0), keepAspectRatio);
    break;
  case TResampleField::Resolution: {
    // 300 dpi gives 11811; 10 dpi gives 394 and is raised to the lower bound. The pixel sides
    // stay, so a new resolution changes only the millimetres shown.
    const int ppm = std::clamp(PelsPerMeterOfDpi(std::clamp(value, -1.0e6, 1.0e6)),
                               kResampleMinPelsPerMeter, kResampleMaxPelsPerMeter);
    s.XPelsPerMeter = ppm;
    s.YPelsPerMeter = ppm;
    break;
  }
  }
}
