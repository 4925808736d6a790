#pragma once
// TExifInfo: the EXIF lines of an image ("Name=value", as ReadExifTags gives
// them) turned into the values people read, each with its caption; and the
// capture time as a date-time value.
#include "core/language/common_texts.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <span>

// The captions of the typed values.
enum class TExifText {
  Property,
  Value,
  Make,
  Model,
  XResolution,
  YResolution,
  PixelXDimension,
  PixelYDimension,
  ColorSpace,
  ExposureTime,
  FNumber,
  ISOSpeedRatings,
  FocalLength,
  DateTime,
  Orientation,
};

// The caption in the current language (English until one is applied).
QString ExifText(TExifText id);
// The captions as translatable texts, in the order of TExifText; the EXIF
// window registers them under its language unit.
std::span<const TTextVariable> ExifTexts();

// The focal-length crop factor, one value for the whole program (5.0 at
// start); the main window sets it from its preferences.
float ExifCropFactor();
void SetExifCropFactor(float value);

// A rational "n/d" as a number: rounded to an integer, or with Decimals
// places and its trailing zeros dropped (Decimals below 1: as many places as
// the denominator has digits less one, zeros kept). Anything from the first
// character that is neither a digit nor "/" is cut off; a text that cannot
// be divided comes back as it is.
QString FormatExifRational(const QString& Text, bool AsInteger, int Decimals);

// A date-time in the user's short date and time format.
QString FormatShortDateTime(TDateTime value);

class TExifInfo {
public:
  explicit TExifInfo(const QStringList& AList);

  // The friendly lines "caption=value" in the fixed order of the accessors.
  [[nodiscard]] const QStringList& Lines() const { return FListDst; }

  // Each is true when its tag has a non-blank value; AProperty then holds
  // the caption and AValue the formatted value.
  bool GetMake(QString& AProperty, QString& AValue) const;
  bool GetModel(QString& AProperty, QString& AValue) const;
  bool GetXResolution(QString& AProperty, QString& AValue) const;
  bool GetYResolution(QString& AProperty, QString& AValue) const;
  bool GetPixelXDimension(QString& AProperty, QString& AValue) const;
  bool GetPixelYDimension(QString& AProperty, QString& AValue) const;
  bool GetColorSpace(QString& AProperty, QString& AValue) const;
  bool GetExposureTime(QString& AProperty, QString& AValue) const;
  bool GetFNumber(QString& AProperty, QString& AValue) const;
  bool GetISOSpeedRatings(QString& AProperty, QString& AValue) const;
  bool GetFocalLength(QString& AProperty, QString& AValue) const;
  bool GetDateTime(QString& AProperty, QString& AValue) const;
  bool GetOrientation(QString& AProperty, QString& AValue) const;

  // DateTimeOriginal, else DateTime, read as "yyyy:mm:dd hh:mm:ss".
  bool GetTDateTime(TDateTime& DateTime) const;

private:
  // The trimmed value of the first line of that tag; empty when none.
  [[nodiscard]] QString Value(const char* tag) const;
  bool Text(const char* tag, TExifText caption, QString& AProperty, QString& AValue) const;
  bool Resolution(const char* tag, TExifText caption, QString& AProperty, QString& AValue) const;
  bool Suffixed(const char* tag, TExifText caption, const char* suffix, QString& AProperty,
                QString& AValue) const;

  QStringList FListSrc;
  QStringList FListDst;
};
