/*
 * Turns raw "tag=value" lines into captioned lines for people to read. The constructor runs the
 * accessors once in a fixed order; each looks its tag up through Value, takes its caption from the
 * text table and formats the value, and one that returns false adds no line. Numbers are written
 * with the locale's decimal separator, so code that reads them back goes through ParseLocalNumber.
 * Captions and crop factor are shared by the whole program, while the lines of a finished object
 * keep the texts they were built with.
 */
#include "imaging/exif_info.h"

#include <QLocale>
#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <iterator>

namespace {

// Atomic, so a thread that formats a focal length during a change sees either the old or the new
// factor whole.
std::atomic<float> gCropFactor{5.0f};

QString DecimalPoint()
{
  // The default locale is asked on each call, so a change of locale shows in the next number
  // formatted.
  return QLocale().decimalPoint();
}

// printf formats with a point whatever the locale; the user reads his own
// separator.
QString FormatFixed(double value, int decimals)
{
  QString text = QString::asprintf("%0.*f", decimals, value);
  // With a comma locale, 2.8 at one decimal goes from "2.8" to "2,8".
  return text.replace(u'.', DecimalPoint());
}

// Drops up to maxZeros trailing "0" characters, then a trailing separator.
QString StripZeros(QString text, int maxZeros)
{
  const QString point = DecimalPoint();
  // Without a separator the zeros belong to the whole number: "100" must not become "1".
  if (!text.contains(point))
    return text;
  // With maxZeros 6, "2.80000" becomes "2.8"; "8.00000" loses five zeros, stops at the separator
  // and then loses that too, giving "8".
  for (int i = 0; i < maxZeros && text.endsWith(u'0'); ++i)
    text.chop(1);
  if (text.endsWith(point))
    text.chop(point.size());
  return text;
}

bool ParseLocalNumber(const QString& text, double& value)
{
  bool ok = false;
  // The locale's form is tried first because FormatFixed writes it; the second try takes the plain
  // form with a point.
  value = QLocale().toDouble(text, &ok);
  if (!ok)
    value = text.toDouble(&ok);
  // Qt's conversion also accepts "inf" and "nan", which must not reach the focal length
  // arithmetic.
  return ok && std::isfinite(value);
}

}  // namespace

// The captions live in variables so that the EXIF window's language unit
// can translate them in place.
#define PICROVA_EXIF_TEXTS(X)                                  \
  X(slngLvProperty, "Property")                                \
  X(slngLvValue, "Value")                                      \
  X(slngExf_Make, "Manufacturer")                              \
  X(slngExf_Model, "Device Model")                             \
  X(slngExf_XResolution, "Horizontal Resolution")              \
  X(slngExf_YResolution, "Vertical Resolution")                \
  X(slngExf_PixelXDimension, "Width")                          \
  X(slngExf_PixelYDimension, "Height")                         \
  X(slngExf_ColorSpace, "Color Space")                         \
  X(slngExf_ExposureTime, "Exposure Time")                     \
  X(slngExf_FNumber, "F-Number")                               \
  X(slngExf_ISOSpeedRatings, "ISO Speed")                      \
  X(slngExf_FocalLength, "Focal Length")                       \
  X(slngExf_DateTime, "Date")                                  \
  X(slngExf_Orientation, "Orientation")

namespace {

// The list is expanded twice, into the variables and into the rows that point at them. A new
// caption therefore needs one entry in the list and an enumerator at the same position in
// TExifText.
#define PICROVA_EXIF_TEXT_VAR(name, text) QString name = QStringLiteral(text);
PICROVA_EXIF_TEXTS(PICROVA_EXIF_TEXT_VAR)
#undef PICROVA_EXIF_TEXT_VAR

#define PICROVA_EXIF_TEXT_ROW(name, text) {u"*" #name, &name, u"" text},
const TTextVariable kExifTexts[] = {PICROVA_EXIF_TEXTS(PICROVA_EXIF_TEXT_ROW)};
#undef PICROVA_EXIF_TEXT_ROW

}  // namespace

std::span<const TTextVariable> ExifTexts()
{
  // The rows point at the live variables, so a caption changed through them shows in the next
  // ExifText call.
  return kExifTexts;
}

QString ExifText(TExifText id)
{
  // The enumerators follow the table's order.
  const auto index = std::size_t(id);
  // An id beyond the table gives an empty caption instead of a read past its end.
  return index < std::size(kExifTexts) ? *kExifTexts[index].variable : QString();
}

float ExifCropFactor()
{
  return gCropFactor.load();
}

void SetExifCropFactor(float value)
{
  gCropFactor.store(value);
}

QString FormatExifRational(const QString& Text, bool AsInteger, int Decimals)
{
  QString text = Text;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Only the leading digits and slashes survive: "28/10 mm" becomes "28/10".
    if (!text[i].isDigit() && text[i] != u'/') {
      text.truncate(i);
      break;
    }
  }
  // A whole number such as "50" has no slash and is returned as it stands, without decimals.
  const qsizetype slash = text.indexOf(u'/');
  if (slash < 0)
    return text;
  bool okNum = false;
  bool okDen = false;
  const qint64 numerator = text.left(slash).toLongLong(&okNum);
  const QString denominatorText = text.mid(slash + 1);
  const qint64 denominator = denominatorText.toLongLong(&okDen);
  // "0/0" fails on its zero denominator, and "1/2/3" because "2/3" is no integer; both return as
  // text.
  if (!okNum || !okDen || denominator == 0)
    return text;
  const double quotient = double(numerator) / double(denominator);
  if (AsInteger)
    return FormatFixed(quotient, 0);
  int places = Decimals;
  // A power of ten as denominator needs one place for each of its zeros: 35/100 has three digits
  // below the slash, so two places, "0.35".
  if (places < 1)
    places = int(QString::number(denominator).size()) - 1;
  const QString formatted = FormatFixed(quotient, places);
  // 28/10 with Decimals 5 is first "2.80000", then "2.8".
  if (Decimals >= 1)
    return StripZeros(formatted, Decimals + 1);
  return formatted;
}

QString FormatShortDateTime(TDateTime value)
{
  // Date and time are formatted apart and joined by a space, so the date comes first in every
  // locale.
  const QLocale locale;
  return locale.toString(datetime::DatePart(value), QLocale::ShortFormat) + u' ' +
         locale.toString(datetime::TimePart(value), QLocale::ShortFormat);
}

// ---------------------------------------------------------------- TExifInfo

TExifInfo::TExifInfo(const QStringList& AList) : FListSrc(AList)
{
  using TAccessor = bool (TExifInfo::*)(QString&, QString&) const;
  // The order here is the order of the lines shown, not that of the declarations. An accessor
  // missing from this table can still be called but adds nothing to Lines.
  static constexpr TAccessor kOrder[] = {
    &TExifInfo::GetPixelXDimension, &TExifInfo::GetPixelYDimension, &TExifInfo::GetXResolution,
    &TExifInfo::GetYResolution,     &TExifInfo::GetMake,            &TExifInfo::GetModel,
    &TExifInfo::GetColorSpace,      &TExifInfo::GetExposureTime,    &TExifInfo::GetFNumber,
    &TExifInfo::GetISOSpeedRatings, &TExifInfo::GetFocalLength,     &TExifInfo::GetDateTime,
    &TExifInfo::GetOrientation,
  };
  for (const TAccessor accessor : kOrder) {
    QString property;
    QString value;
    if ((this->*accessor)(property, value))
      FListDst.append(property + u'=' + value);
  }
}

QString TExifInfo::Value(const char* tag) const
{
  const QString name = QString::fromLatin1(tag);
  for (const QString& line : FListSrc) {
    const qsizetype equals = line.indexOf(u'=');
    // Comparing the position of the first "=" with the tag's length demands the whole name:
    // "DateTime" (8) does not match "DateTimeOriginal=" (16). A further "=" stays part of the
    // value.
    if (equals == name.size() && line.startsWith(name))
      return line.mid(equals + 1).trimmed();
  }
  return {};
}

bool TExifInfo::Text(const char* tag, TExifText caption, QString& AProperty, QString& AValue) const
{
  // AValue is overwritten even when the tag is missing, whereas AProperty changes only on success.
  AValue = Value(tag);
  if (AValue.isEmpty())
    return false;
  AProperty = ExifText(caption);
  return true;
}

bool TExifInfo::GetMake(QString& AProperty, QString& AValue) const
{
  return Text("Make", TExifText::Make, AProperty, AValue);
}

bool TExifInfo::GetModel(QString& AProperty, QString& AValue) const
{
  return Text("Model", TExifText::Model, AProperty, AValue);
}

bool TExifInfo::Resolution(const char* tag, TExifText caption, QString& AProperty,
                           QString& AValue) const
{
  if (!Text(tag, caption, AProperty, AValue))
    return false;
  // "72/1" becomes "72 dpi"; a fraction is rounded away.
  AValue = FormatExifRational(AValue, true, 0) + QStringLiteral(" dpi");
  return true;
}

bool TExifInfo::Suffixed(const char* tag, TExifText caption, const char* suffix,
                         QString& AProperty, QString& AValue) const
{
  if (!Text(tag, caption, AProperty, AValue))
    return false;
  // The value itself is not converted, so an exposure of "1/125" stays a fraction: "1/125 sec.".
  AValue += QLatin1String(suffix);
  return true;
}

bool TExifInfo::GetXResolution(QString& AProperty, QString& AValue) const
{
  return Resolution("XResolution", TExifText::XResolution, AProperty, AValue);
}

bool TExifInfo::GetYResolution(QString& AProperty, QString& AValue) const
{
  return Resolution("YResolution", TExifText::YResolution, AProperty, AValue);
}

bool TExifInfo::GetPixelXDimension(QString& AProperty, QString& AValue) const
{
  return Suffixed("PixelXDimension", TExifText::PixelXDimension, " Pixel", AProperty, AValue);
}

bool TExifInfo::GetPixelYDimension(QString& AProperty, QString& AValue) const
{
  return Suffixed("PixelYDimension", TExifText::PixelYDimension, " Pixel", AProperty, AValue);
}

bool TExifInfo::GetColorSpace(QString& AProperty, QString& AValue) const
{
  if (!Text("ColorSpace", TExifText::ColorSpace, AProperty, AValue))
    return false;
  // Only the value 1 is given a name; other values are shown as the raw number.
  if (AValue == u"1")
    AValue = QStringLiteral("sRGB");
  return true;
}

bool TExifInfo::GetExposureTime(QString& AProperty, QString& AValue) const
{
  return Suffixed("ExposureTime", TExifText::ExposureTime, " sec.", AProperty, AValue);
}

bool TExifInfo::GetFNumber(QString& AProperty, QString& AValue) const
{
  if (!Text("FNumber", TExifText::FNumber, AProperty, AValue))
    return false;
  // "28/10" is shown as "F/2.8", and "8/1" as "F/8".
  AValue = QStringLiteral("F/") + FormatExifRational(AValue, false, 5);
  return true;
}

bool TExifInfo::GetISOSpeedRatings(QString& AProperty, QString& AValue) const
{
  return Text("ISOSpeedRatings", TExifText::ISOSpeedRatings, AProperty, AValue);
}

bool TExifInfo::GetFocalLength(QString& AProperty, QString& AValue) const
{
  if (!Text("FocalLength", TExifText::FocalLength, AProperty, AValue))
    return false;
  const QString focal = FormatExifRational(AValue, false, 1);
  double length = 0;
  // A focal length that could not be divided, such as "0/0", is shown with its unit but without an
  // equivalent.
  if (!ParseLocalNumber(focal, length)) {
    AValue = focal + QStringLiteral(" mm");
    return true;
  }
  // The program-wide factor applies unless the image gives a usable 35 mm length: "58/10" with
  // factor 5.0 gives "5.8 (x 5.0 = 29) mm".
  double factor = ExifCropFactor();
  double film = 0;
  // A focal length of 0 would make the 35 mm ratio infinite: the crop
  // factor stands in.
  if (ParseLocalNumber(Value("FocalLengthIn35mmFilm"), film) && film != 0 && length != 0)
    factor = film / length;
  // With a 35 mm length of 35 and a focal length of 5.8 the factor is about 6.03. The product uses
  // the unrounded factor, so the text reads "5.8 (x 6.0 = 35) mm".
  const QString equivalent = StripZeros(FormatFixed(length * factor, 1), 2);
  AValue = focal + QStringLiteral(" (x ") + FormatFixed(factor, 1) + QStringLiteral(" = ") +
           equivalent + QStringLiteral(") mm");
  return true;
}

bool TExifInfo::GetDateTime(QString& AProperty, QString& AValue) const
{
  TDateTime value = 0;
  // A date-time of exactly 0 counts as no date, so no line is made for it.
  if (!GetTDateTime(value) || value == 0)
    return false;
  AProperty = ExifText(TExifText::DateTime);
  AValue = FormatShortDateTime(value);
  return true;
}

bool TExifInfo::GetTDateTime(TDateTime& DateTime) const
{
  QString text = Value("DateTimeOriginal");
  // DateTime is tried only when DateTimeOriginal is missing or blank; a malformed DateTimeOriginal
  // ends in false.
  if (text.isEmpty())
    text = Value("DateTime");
  if (text.isEmpty())
    return false;
  // Static, so the expression is built once and shared by later calls.
  static const QRegularExpression kPattern(
    QStringLiteral("^(\\d{4}):(\\d{1,2}):(\\d{1,2})\\s+(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
  const QRegularExpressionMatch match = kPattern.match(text);
  if (!match.hasMatch())
    return false;
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                   match.captured(3).toInt());
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                   match.captured(6).toInt());
  // The pattern checks only the shape: "0000:00:00 00:00:00" matches it and is refused here.
  // DateTime is left untouched on every false return.
  if (!date.isValid() || !time.isValid())
    return false;
  DateTime = datetime::FromDateAndTime(date, time);
  return true;
}

bool TExifInfo::GetOrientation(QString& AProperty, QString& AValue) const
{
  if (!Text("Orientation", TExifText::Orientation, AProperty, AValue))
    return false;
  // A plain number such as "6" comes through unchanged; text after the digits is cut off.
  AValue = FormatExifRational(AValue, false, 1);
  return true;
}
