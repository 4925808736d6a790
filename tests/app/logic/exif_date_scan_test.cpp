/*
 * Checks the scan that lists photos whose EXIF recording time and modification time are apart, and
 * the setter that brings a file's time in step with a given EXIF time. Each scan test writes files
 * into a temporary folder, builds a list with ExifDateListOf and lets CollectExifDateFiles fill in
 * the times and shrink that list in place, so the checks look at what is left. Modification times
 * are set after the write, because writing stamps the file with the present. Table rows drive the
 * tests on thresholds, tag choice, time zones and linked files.
 */
#include "app/logic/exif_date_scan.h"

#include "core/files/file_helpers.h"
#include "tests/app/logic/wizard_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

using wizfix::ExifJpeg;
using wizfix::TExifFields;

using testenv::TScopedTimeZone;

class ExifDateScan : public testing::Test {
 protected:
  QString Path(const QString& name) const { return FDir.path() + "/" + name; }
  QString Write(const QString& name, const QByteArray& bytes)
  {
    // The path is handed back so that a test can write a file and keep its name in one step.
    testenv::WriteFile(Path(name), bytes);
    return Path(name);
  }

  // Qt replaces the XXXXXX with random characters, so tests running side by side get different
  // folders, and removes the folder with the fixture.
  QTemporaryDir FDir{QDir::homePath() + "/date-XXXXXX"};
};

// The times the fallbacks take, and the file's distance from them.
struct TThresholdRow {
  const char* name;
  std::int64_t offsetMs;  // modification time minus EXIF time
  bool listed;
};
PICROVA_PRINT_ROW_BY_NAME(TThresholdRow)

class ExifDateThreshold : public ExifDateScan,
                          public testing::WithParamInterface<TThresholdRow> {};

// The EXIF time stays at 12:30:40 and only the file's time moves. An offset of 1999 ms leaves the
// file out and 2000 ms lists it; -2000 does too, so the direction does not matter.
TEST_P(ExifDateThreshold, TwoWholeSecondsApartAreListed)
{
  const TThresholdRow& row = GetParam();
  const QString file = Write("a.jpg", ExifJpeg({0, {}, "2021:06:15 12:30:40"}));
  const TDateTime exif = datetime::EncodeDateTime(2021, 6, 15, 12, 30, 40);
  // EXIF text carries no zone and is read as local time. Converting it the same way here makes the
  // offset exact in whatever zone the test runs.
  wizfix::SetMTimeMs(file, datetime::EpochMsFromLocal(exif) + row.offsetMs);
  TExifDateList list = ExifDateListOf({file});
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectExifDateFiles(list, progress));
  // An assertion and not an expectation: with a wrong size the test has to stop before list[0] is
  // read.
  ASSERT_EQ(list.size(), row.listed ? 1u : 0u);
  if (row.listed) {
    EXPECT_DOUBLE_EQ(list[0].ExifDate, exif);
    // Compared in whole milliseconds, so a rounding in the last digits of the floating-point date
    // cannot fail the row.
    EXPECT_EQ(datetime::EpochMsFromLocal(list[0].FileDate),
              datetime::EpochMsFromLocal(exif) + row.offsetMs);
  }
}

// The rows stand on both sides of the limit. Each name becomes part of a test name, so it has to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Offsets, ExifDateThreshold,
                         testing::Values(TThresholdRow{"same", 0, false},
                                         TThresholdRow{"one_second_later", 1000, false},
                                         TThresholdRow{"just_under_two", 1999, false},
                                         TThresholdRow{"exactly_two_later", 2000, true},
                                         TThresholdRow{"exactly_two_earlier", -2000, true},
                                         TThresholdRow{"one_earlier", -1000, false},
                                         TThresholdRow{"a_day_later", 86400000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TFallbackRow {
  const char* name;
  // The second member holds the plain date and the third the original one; the rows expect the
  // third to win when both are set.
  TExifFields fields;
  TDateTime expected;  // 0: none
};
PICROVA_PRINT_ROW_BY_NAME(TFallbackRow)

class ExifDateFallback : public ExifDateScan, public testing::WithParamInterface<TFallbackRow> {};

// Every row is checked twice, once by reading the time directly and once through the scan, so the
// two cannot disagree about which files have a time.
TEST_P(ExifDateFallback, TheRecordingTimeOrNone)
{
  const TFallbackRow& row = GetParam();
  const QString file = Write("a.jpg", ExifJpeg(row.fields));
  EXPECT_DOUBLE_EQ(GetExifDateTime(file), row.expected);
  // Far from every EXIF time: listed exactly when there is one.
  wizfix::SetMTimeMs(file, 0);
  TExifDateList list = ExifDateListOf({file});
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectExifDateFiles(list, progress));
  EXPECT_EQ(list.size(), row.expected != 0 ? 1u : 0u);
}

// Text that is present but holds no date has to give 0 just as an absent tag does; otherwise the
// scan would list the file with a meaningless time.
INSTANTIATE_TEST_SUITE_P(
    Tags, ExifDateFallback,
    testing::Values(
        TFallbackRow{"original_wins", {0, "2019:01:01 00:00:00", "2020:02:03 04:05:06"},
                     datetime::EncodeDateTime(2020, 2, 3, 4, 5, 6)},
        TFallbackRow{"date_time_alone", {0, "2019:01:01 10:11:12", {}},
                     datetime::EncodeDateTime(2019, 1, 1, 10, 11, 12)},
        TFallbackRow{"original_alone", {6, {}, "2018:07:08 09:10:11"},
                     datetime::EncodeDateTime(2018, 7, 8, 9, 10, 11)},
        TFallbackRow{"no_date", {6, {}, {}}, 0},
        TFallbackRow{"blank_date", {0, "    :  :     :  :  ", {}}, 0},
        TFallbackRow{"not_a_date", {0, "yesterday at noon", {}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Five names go in and one stays. A JPEG without a recording time, a name with no file behind it,
// a text file and a folder all drop out without making the scan fail.
TEST_F(ExifDateScan, FilesWithoutEXIFOrTimeGo)
{
  const QString plain = Write("plain.jpg", wizfix::UprightJpeg());
  const QString text = Write("notes.txt", "no picture");
  const QString kept = Write("kept.jpg", ExifJpeg({0, {}, "2020:02:03 04:05:06"}));
  wizfix::SetMTimeMs(kept, 0);
  TExifDateList list = ExifDateListOf({plain, Path("missing.jpg"), text, kept, FDir.path()});
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectExifDateFiles(list, progress));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].FileName, kept);
  FreeDateRecords(list);
  EXPECT_TRUE(list.empty());
}

// A cancelled scan returns false but leaves the list usable: entries not reached yet stay in it
// with an ExifDate of 0. The last entry has its time and the first does not, so the scan works
// from the end to the front.
TEST_F(ExifDateScan, CancelEndsTheScanWithFalse)
{
  QStringList names;
  for (int i = 0; i < 30; ++i) {
    // Pads the number to two digits, so 7 gives f07.jpg.
    names << Write(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                   ExifJpeg({0, {}, "2020:02:03 04:05:06"}));
    wizfix::SetMTimeMs(names.back(), 0);
  }
  TExifDateList list = ExifDateListOf(names);
  wizfix::TScriptedProgress progress;
  progress.CancelAtUpdate = 1;
  // The scan takes its clock as a parameter, which keeps the moment of the first progress update
  // independent of the machine's speed.
  wizfix::TSteppingClock clock(50);
  EXPECT_FALSE(CollectExifDateFiles(list, progress, &clock));
  EXPECT_EQ(progress.Caption, "Exif Time Stamp Wizard");
  EXPECT_EQ(progress.Header, "Please wait while checking EXIF Date/Time...");
  EXPECT_EQ(list.size(), 30u);  // all differ: read or not, every file stays
  EXPECT_DOUBLE_EQ(list.front().ExifDate, 0);  // never read
  EXPECT_NE(list.back().ExifDate, 0);
}

// The EXIF time is the local time of the day it was taken: set under the
// rules of that date, in summer and in winter, whatever the date today.
struct TZoneRow {
  const char* name;
  const char* zone;
  TDateTime exif;
  std::int64_t utcMs;  // what the file's time must be
};
PICROVA_PRINT_ROW_BY_NAME(TZoneRow)

class ExifDateZones : public ExifDateScan, public testing::WithParamInterface<TZoneRow> {};

// Sets the file's time from a local EXIF time under the row's zone and compares the result with a
// fixed UTC value, so a conversion using today's offset instead of that date's would be an hour
// out in Berlin.
TEST_P(ExifDateZones, TheFileTimeIsTheEXIFLocalTimeOfThatDate)
{
  const TZoneRow& row = GetParam();
  const TScopedTimeZone zone(row.zone);
  const QString file = Write("a.jpg", "bytes");
  // A starting time that no row expects, so a setter that did nothing would fail.
  wizfix::SetMTimeMs(file, 5000);
  // Taken before the change, to show afterwards that the access time was put back or left alone
  // down to the nanosecond.
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
  ASSERT_TRUE(SetFileDateTimeEx(file, true, row.exif));
  EXPECT_EQ(wizfix::MTimeMs(file), row.utcMs);
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
  // Only the modification time moves.
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
  // And the scan then finds it in step.
  EXPECT_FALSE(ExifDateDiffers(row.exif, wizfix::MTimeMs(file)));
}

// 2021-07-01 12:00 and 2021-01-15 12:00 as UTC epoch milliseconds.
constexpr std::int64_t kJulyNoonUtc = 1625140800000;
constexpr std::int64_t kJanuaryNoonUtc = 1610712000000;

// POSIX zone strings count westwards, so CET-1 is one hour ahead of UTC. Berlin's 14:00 in July
// less two hours and its 13:00 in January less one are both 12:00 UTC; Tokyo has no summer time,
// so 21:00 less nine gives 12:00 in both seasons.
INSTANTIATE_TEST_SUITE_P(
    Zones, ExifDateZones,
    testing::Values(
        TZoneRow{"berlin_summer", "CET-1CEST,M3.5.0,M10.5.0/3",
                 datetime::EncodeDateTime(2021, 7, 1, 14, 0, 0), kJulyNoonUtc},
        TZoneRow{"berlin_winter", "CET-1CEST,M3.5.0,M10.5.0/3",
                 datetime::EncodeDateTime(2021, 1, 15, 13, 0, 0), kJanuaryNoonUtc},
        TZoneRow{"tokyo_summer", "JST-9", datetime::EncodeDateTime(2021, 7, 1, 21, 0, 0),
                 kJulyNoonUtc},
        TZoneRow{"tokyo_winter", "JST-9", datetime::EncodeDateTime(2021, 1, 15, 21, 0, 0),
                 kJanuaryNoonUtc}),
    [](const auto& info) { return std::string(info.param.name); });

class ExifDateLinkedPhoto : public ExifDateScan,
                            public testing::WithParamInterface<wizfix::TLinkedPhotoRow> {};

// However many names reach the photo, it is listed once, under the name
// that stands for it.
TEST_P(ExifDateLinkedPhoto, ListsThePhotoOnce)
{
  const wizfix::TLinkedPhotoRow& row = GetParam();
  const QString folder = Path("ordner");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QStringList names = wizfix::MakePhotoNames(
      folder, row.names, ExifJpeg({0, {}, "2021:06:15 12:30:40"}), nullptr);
  // A second, separate photo shows that only names of the same photo are merged.
  const QString other = Write("ordner/zweites.jpg", ExifJpeg({0, {}, "2020:01:02 03:04:05"}));
  TExifDateList list = ExifDateListOf(names + QStringList{other});
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectExifDateFiles(list, progress));
  // One entry for all the names of the linked photo and one for the other file, in the order they
  // were given.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].FileName, folder + "/" + row.kept);
  EXPECT_DOUBLE_EQ(list[0].ExifDate, datetime::EncodeDateTime(2021, 6, 15, 12, 30, 40));
  EXPECT_EQ(list[1].FileName, other);
}

INSTANTIATE_TEST_SUITE_P(Names, ExifDateLinkedPhoto, testing::ValuesIn(wizfix::LinkedPhotoRows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
