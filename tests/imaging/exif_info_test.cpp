/*
 * Checks how raw EXIF lines of the form tag=value become captions and texts for display.
 * FormatExifRational is tested alone first, since fractions are the form in which many of the
 * values arrive. A table then runs the accessors of TExifInfo one by one, and the last tests cover
 * the capture time, the complete list from Lines and the crop factor. That factor is shared by the
 * whole program, and the focal length rows rely on it being 5.0.
 */
#include "imaging/exif_info.h"

#include "tests/support/test_env.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// With asInteger the quotient is rounded to a whole number. Otherwise decimals is the largest
// number of places, with trailing zeros removed: 28/10 at 5 places gives 2.8. A decimals of 0
// takes the places from the denominator and keeps the zeros, so 50/10 gives 5.0.
struct TRationalRow {
  const char* name;
  const char* text;
  bool asInteger;
  int decimals;
  const char* expected;
};
PICROVA_PRINT_ROW_BY_NAME(TRationalRow)

class FormatRational : public testing::TestWithParam<TRationalRow> {};

TEST_P(FormatRational, Formats)
{
  const TRationalRow& row = GetParam();
  EXPECT_EQ(FormatExifRational(QString::fromLatin1(row.text), row.asInteger, row.decimals),
            QString::fromLatin1(row.expected));
}

// Malformed text meets one of two fates. It is cut at the first character that cannot belong to a
// fraction, so "35/1 mm" gives 35 and "n/a" gives nothing; a fraction that cannot be divided, such
// as 5/0, /4 or 1/2/3, comes back as it was. Zeros are stripped only after the decimal separator,
// or 100 would shrink to 1.
INSTANTIATE_TEST_SUITE_P(
  Rows, FormatRational,
  testing::Values(TRationalRow{"integer_72", "72/1", true, 0, "72"},
                  TRationalRow{"integer_300", "300/1", true, 0, "300"},
                  TRationalRow{"integer_rounds", "7/2", true, 0, "4"},
                  TRationalRow{"five_decimals_stripped", "28/10", false, 5, "2.8"},
                  TRationalRow{"whole_loses_separator", "4/1", false, 5, "4"},
                  TRationalRow{"hundred_keeps_its_zeros", "100/1", false, 1, "100"},
                  TRationalRow{"places_from_denominator", "28/100", false, 0, "0.28"},
                  TRationalRow{"places_from_denominator_keep_zeros", "50/10", false, 0, "5.0"},
                  TRationalRow{"plain_number_unchanged", "6", false, 1, "6"},
                  TRationalRow{"cut_at_foreign_character", "35/1 mm", false, 1, "35"},
                  TRationalRow{"text_cut_to_nothing", "n/a", false, 1, ""},
                  TRationalRow{"zero_denominator_unchanged", "5/0", false, 1, "5/0"},
                  TRationalRow{"empty_numerator_unchanged", "/4", false, 1, "/4"},
                  TRationalRow{"two_slashes_unchanged", "1/2/3", false, 1, "1/2/3"}),
  testing::PrintToStringParamName());

struct TAccessorRow {
  const char* name;
  QStringList lines;
  // The accessors share one signature, so a pointer to member lets a single test body run them
  // all.
  bool (TExifInfo::*accessor)(QString&, QString&) const;
  bool found;
  const char* caption;
  const char* value;
};
PICROVA_PRINT_ROW_BY_NAME(TAccessorRow)

class Accessors : public testing::TestWithParam<TAccessorRow> {};

TEST_P(Accessors, GiveCaptionAndValue)
{
  const TAccessorRow& row = GetParam();
  const TExifInfo info(row.lines);
  QString caption;
  QString value;
  ASSERT_EQ((info.*row.accessor)(caption, value), row.found);
  // For an absent tag only the return value is checked; what the two strings hold then is left
  // open.
  if (row.found) {
    EXPECT_EQ(caption, QString::fromLatin1(row.caption));
    EXPECT_EQ(value, QString::fromLatin1(row.value));
  }
}

// The focal length factor comes from the 35 mm value when both lengths are usable: 75 / 50 = 1.5.
// If either is zero the crop factor steps in, as with 6 * 5.0 = 30; dividing 50 by a length of 0
// would give infinity. Exposure time is shown as stored, so 10/1 is not reduced. Blank values and
// the all-zero date count as absent.
INSTANTIATE_TEST_SUITE_P(
  Rows, Accessors,
  testing::Values(
    TAccessorRow{"x_resolution", {"XResolution=72/1"}, &TExifInfo::GetXResolution, true,
                 "Horizontal Resolution", "72 dpi"},
    TAccessorRow{"y_resolution", {"YResolution=300/1"}, &TExifInfo::GetYResolution, true,
                 "Vertical Resolution", "300 dpi"},
    TAccessorRow{"f_number_fraction", {"FNumber=28/10"}, &TExifInfo::GetFNumber, true,
                 "F-Number", "F/2.8"},
    TAccessorRow{"f_number_whole", {"FNumber=4/1"}, &TExifInfo::GetFNumber, true, "F-Number",
                 "F/4"},
    TAccessorRow{"exposure_not_reduced", {"ExposureTime=10/1"}, &TExifInfo::GetExposureTime,
                 true, "Exposure Time", "10/1 sec."},
    TAccessorRow{"focal_with_35mm", {"FocalLength=50/1", "FocalLengthIn35mmFilm=75"},
                 &TExifInfo::GetFocalLength, true, "Focal Length", "50 (x 1.5 = 75) mm"},
    TAccessorRow{"focal_with_crop_factor", {"FocalLength=6/1"}, &TExifInfo::GetFocalLength, true,
                 "Focal Length", "6 (x 5.0 = 30) mm"},
    TAccessorRow{"focal_35mm_zero_uses_crop", {"FocalLength=6/1", "FocalLengthIn35mmFilm=0"},
                 &TExifInfo::GetFocalLength, true, "Focal Length", "6 (x 5.0 = 30) mm"},
    TAccessorRow{"focal_zero_length_not_infinite", {"FocalLength=0/1", "FocalLengthIn35mmFilm=50"},
                 &TExifInfo::GetFocalLength, true, "Focal Length", "0 (x 5.0 = 0) mm"},
    TAccessorRow{"focal_not_a_number", {"FocalLength=x"}, &TExifInfo::GetFocalLength, true,
                 "Focal Length", " mm"},
    TAccessorRow{"colour_space_srgb", {"ColorSpace=1"}, &TExifInfo::GetColorSpace, true,
                 "Color Space", "sRGB"},
    TAccessorRow{"colour_space_other", {"ColorSpace=65535"}, &TExifInfo::GetColorSpace, true,
                 "Color Space", "65535"},
    TAccessorRow{"pixel_width", {"PixelXDimension=640"}, &TExifInfo::GetPixelXDimension, true,
                 "Width", "640 Pixel"},
    TAccessorRow{"pixel_height", {"PixelYDimension=480"}, &TExifInfo::GetPixelYDimension, true,
                 "Height", "480 Pixel"},
    TAccessorRow{"make_trimmed", {"Make=  Orvane  "}, &TExifInfo::GetMake, true, "Manufacturer",
                 "Orvane"},
    TAccessorRow{"first_line_wins", {"Model=One", "Model=Two"}, &TExifInfo::GetModel, true,
                 "Device Model", "One"},
    TAccessorRow{"longer_name_is_another_tag", {"ModelX=One"}, &TExifInfo::GetModel, false, "",
                 ""},
    TAccessorRow{"blank_value_absent", {"Make=   "}, &TExifInfo::GetMake, false, "", ""},
    TAccessorRow{"iso", {"ISOSpeedRatings=200"}, &TExifInfo::GetISOSpeedRatings, true,
                 "ISO Speed", "200"},
    TAccessorRow{"orientation_plain", {"Orientation=6"}, &TExifInfo::GetOrientation, true,
                 "Orientation", "6"},
    TAccessorRow{"zero_date_absent", {"DateTimeOriginal=0000:00:00 00:00:00"},
                 &TExifInfo::GetDateTime, false, "", ""}),
  testing::PrintToStringParamName());

TEST(ExifInfo, CaptureTimePrefersTheOriginal)
{
  TDateTime value = 0;
  // The original date is listed second here, so it wins by its tag and not by its position.
  EXPECT_TRUE(TExifInfo({"DateTime=2001:01:01 00:00:00", "DateTimeOriginal=2019:07:14 15:20:01"})
                .GetTDateTime(value));
  EXPECT_EQ(value, datetime::EncodeDateTime(2019, 7, 14, 15, 20, 1));
  EXPECT_TRUE(TExifInfo({"DateTime=2001:02:03 04:05:06"}).GetTDateTime(value));
  EXPECT_EQ(value, datetime::EncodeDateTime(2001, 2, 3, 4, 5, 6));

  // These cover an all-zero date, dashes in place of colons, month 13, text without a date and a
  // missing tag.
  for (const char* bad : {"DateTime=0000:00:00 00:00:00", "DateTime=2019-07-14 15:20:01",
                          "DateTime=2019:13:01 00:00:00", "DateTime=garbage", "Make=x"})
    EXPECT_FALSE(TExifInfo({QString::fromLatin1(bad)}).GetTDateTime(value)) << bad;

  QString caption;
  QString text;
  ASSERT_TRUE(TExifInfo({"DateTimeOriginal=2019:07:14 15:20:01"}).GetDateTime(caption, text));
  EXPECT_EQ(caption, "Date");
  // The expected text comes from the same formatter, so the test does not depend on a particular
  // date layout.
  EXPECT_EQ(text, FormatShortDateTime(datetime::EncodeDateTime(2019, 7, 14, 15, 20, 1)));
}

TEST(ExifInfo, FriendlyLinesInTheirFixedOrder)
{
  // The input is deliberately out of order: Make comes first but Width leads the result. The
  // unknown tag is dropped, and tags that are missing leave no empty line behind.
  const TExifInfo info({"Make=Orvane", "Model=P1", "XResolution=72/1", "PixelXDimension=640",
                        "Orientation=1", "FNumber=28/10", "Unknown=1"});
  EXPECT_EQ(info.Lines(), QStringList({"Width=640 Pixel", "Horizontal Resolution=72 dpi",
                                       "Manufacturer=Orvane", "Device Model=P1", "F-Number=F/2.8",
                                       "Orientation=1"}));
  EXPECT_TRUE(TExifInfo({}).Lines().isEmpty());
}

TEST(ExifInfo, CropFactorIsProgramWide)
{
  // The factor outlives this test, so it is set back to 5.0 before the text is compared. The check
  // in between is an EXPECT because a failed ASSERT would return early and leave 1.6 in force for
  // later focal length tests. The expected text follows from 50 * 1.6 = 80.
  SetExifCropFactor(1.6f);
  QString caption;
  QString value;
  EXPECT_TRUE(TExifInfo({"FocalLength=50/1"}).GetFocalLength(caption, value));
  SetExifCropFactor(5.0f);
  EXPECT_EQ(value, "50 (x 1.6 = 80) mm");
}

}  // namespace
