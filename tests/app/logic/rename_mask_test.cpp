/*
 * Checks how a rename mask becomes new file names, first for a single file and then for a whole
 * list. Single names go through SplitRenameMask and ExpandRenameMask, with a fixed date and locale
 * so the expected text is the same on any machine. Lists go through BuildDestNames, which asks a
 * TFakeDisk what exists and which dates files have, so the paths need not exist on the real disk.
 * Table rows feed the two parameterized suites, and plain tests cover splitting, refused
 * characters and dates.
 */
#include "app/logic/rename_mask.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>

namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);
// Second locale for the one row showing that [DATE] follows the locale passed in: 4 July 2019 is
// 7-4-19 with kUs and 04.07.19 here.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// 2019-07-04 08:05:09 and 2021-12-25 17:45:03 (days since 1899-12-30, so
// that no static date of the library is needed before it is made).
constexpr TDateTime kExifDate = 43650.0 + (8 * 3600 + 5 * 60 + 9) / 86400.0;
constexpr TDateTime kFileDate = 44555.0 + (17 * 3600 + 45 * 60 + 3) / 86400.0;

// One mask applied to one full path. The expected value is a full path too, since the folder and
// the extension are carried over from the file.
struct ExpandRow {
  const char* name;
  const char* mask;
  const char* file;
  std::int64_t counter;
  const char* expected;
  // A pointer with a default, so that only a row needing another locale has to name one.
  const QLocale* locale = &kUs;
};
PICROVA_PRINT_ROW_BY_NAME(ExpandRow)

class MaskExpansion : public ::testing::TestWithParam<ExpandRow> {};

TEST_P(MaskExpansion, GivesTheNewFullName)
{
  const ExpandRow& row = GetParam();
  const TRenameMask mask = SplitRenameMask(QString::fromUtf8(row.mask));
  EXPECT_EQ(ExpandRenameMask(mask, QString::fromUtf8(row.file), row.counter, kExifDate, *row.locale),
            QString::fromUtf8(row.expected));
}

// The number of # signs is a minimum width: 42 in [#####] gives 00042, while 100 in [#] stays 100.
// A minus sign comes on top of the width, so -5 in [###] gives -005. A bracket runs to the first
// closing one, so [[N]] holds the unknown name "[N", which expands to nothing, and the second ]
// stays as plain text. The row names become part of the test names, so they must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Macros, MaskExpansion,
    ::testing::Values(
        ExpandRow{"DefaultMask", "img[####]", "/Photos/a.jpg", 1, "/Photos/img0001.jpg"},
        ExpandRow{"FolderAndCounter", "[F]-[##]", "/Trips/Rome/x.JPG", 1, "/Trips/Rome/Rome-01.JPG"},
        ExpandRow{"NameKeepsItsCase", "[N]_copy", "/p/MyPic.Jpeg", 1, "/p/MyPic_copy.Jpeg"},
        ExpandRow{"ExtensionFromTheLastDot", "[N]", "/p/archive.tar.gz", 1, "/p/archive.tar.gz"},
        ExpandRow{"NoExtension", "x[#]", "/p/README", 7, "/p/x7"},
        ExpandRow{"CounterGrowsPastItsDigits", "[#]", "/p/a.jpg", 100, "/p/100.jpg"},
        ExpandRow{"CounterPadding", "[#####]", "/p/a.jpg", 42, "/p/00042.jpg"},
        ExpandRow{"NegativeCounter", "[###]", "/p/a.jpg", -5, "/p/-005.jpg"},
        ExpandRow{"FileInRootHasNoFolderName", "[F]x", "/a.jpg", 1, "/x.jpg"},
        ExpandRow{"DateAndTime", "[YYYY]-[MM]-[DD] [hh][mm][ss]", "/p/a.jpg", 1,
                  "/p/2019-07-04 080509.jpg"},
        ExpandRow{"ShortParts", "[YY] [M] [D] [h] [m] [s]", "/p/a.jpg", 1, "/p/19 7 4 8 5 9.jpg"},
        ExpandRow{"SmallMIsTheMinute", "[m]-[M]", "/p/a.jpg", 1, "/p/5-7.jpg"},
        ExpandRow{"ShortDateLosesItsSlashes", "[DATE]", "/p/a.jpg", 1, "/p/7-4-19.jpg"},
        ExpandRow{"ShortDateOfAnotherLocale", "[DATE]", "/p/a.jpg", 1, "/p/04.07.19.jpg", &kGerman},
        ExpandRow{"MacroNamesKeepTheirCase", "[Date][n][f][yyyy]x", "/p/a.jpg", 1, "/p/x.jpg"},
        ExpandRow{"UnknownAndEmptyBrackets", "a[]b[what]c[#x]", "/p/a.jpg", 1, "/p/abc.jpg"},
        ExpandRow{"LiteralTextAndPercent", "100% [N] (1)", "/p/a.jpg", 1, "/p/100% a (1).jpg"},
        ExpandRow{"ClosingBracketAlone", "a]b", "/p/a.jpg", 1, "/p/a]b.jpg"},
        ExpandRow{"UnclosedBracketEndsTheMask", "x[##", "/p/a.jpg", 1, "/p/x.jpg"},
        ExpandRow{"BracketInsideAMacroName", "[[N]]", "/p/a.jpg", 1, "/p/].jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ties the hand-written day numbers to the library's own encoding; if either were off, the date
// rows would fail for a reason that has nothing to do with masks.
TEST(RenameMask, DayNumbersAreTheDates)
{
  EXPECT_DOUBLE_EQ(kExifDate, datetime::EncodeDateTime(2019, 7, 4, 8, 5, 9));
  EXPECT_DOUBLE_EQ(kFileDate, datetime::EncodeDateTime(2021, 12, 25, 17, 45, 3));
}

TEST(RenameMask, SplitTellsAnUnclosedBracketAndKeepsThePartsBefore)
{
  const TRenameMask closed = SplitRenameMask(QStringLiteral("a[N]b"));
  EXPECT_TRUE(closed.Complete);
  const TRenameMask open = SplitRenameMask(QStringLiteral("a[N]b[##"));
  EXPECT_FALSE(open.Complete);
  // An assertion rather than an expectation, because the lines below index the parts. The open
  // "[##" adds no part, which leaves "a", the name macro and "b".
  ASSERT_EQ(open.Parts.size(), 3u);
  EXPECT_EQ(open.Parts[0].Text, QStringLiteral("a"));
  EXPECT_EQ(open.Parts[1].Kind, TMaskPartKind::Name);
  EXPECT_EQ(open.Parts[2].Text, QStringLiteral("b"));
}

TEST(RenameMask, RefusedCharacters)
{
  for (const char* mask : {"a?b", "a<b", "a>b", "a:b", "a\"b", "a|b", "a*b", "sub/name"})
    EXPECT_TRUE(RenameMaskHasRefusedChars(QString::fromUtf8(mask))) << mask;
  // The null character is joined in separately, since a C string in the list above would end at it
  // and the mask would be just "a".
  EXPECT_TRUE(RenameMaskHasRefusedChars(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
  EXPECT_FALSE(RenameMaskHasRefusedChars(QStringLiteral("img[####] 100% (#1) [DATE].x")));
}

// Huge, infinite and not-a-number dates must still give a name. They expand as day zero,
// 1899-12-30, hence 18991230.
TEST(RenameMask, DatesOutsideTheCalendarCountAsDayZero)
{
  const TRenameMask mask = SplitRenameMask(QStringLiteral("[YYYY][MM][DD]"));
  for (const double date : {1e300, -1e300, std::nan(""), 1.0 / 0.0})
    EXPECT_EQ(ExpandRenameMask(mask, QStringLiteral("/p/a.jpg"), 1, date, kUs),
              QStringLiteral("/p/18991230.jpg"));
}

// A file system of names that exist, with the dates each file has.
struct TFakeDisk {
  // Paths are compared as exact strings, so names differing only in case are different files here.
  QSet<QString> Existing;
  std::map<QString, TDateTime> Exif;
  std::map<QString, TDateTime> Modified;

  // The returned functions hold a pointer to this disk, so it must outlive them. They are given in
  // the order existence, Exif date, modification date, and a date of 0.0 stands for none.
  TRenameFileSystem View() const
  {
    return {[this](const QString& path) { return Existing.contains(path); },
            [this](const QString& path) {
              const auto it = Exif.find(path);
              return it == Exif.end() ? 0.0 : it->second;
            },
            [this](const QString& path) {
              const auto it = Modified.find(path);
              return it == Modified.end() ? 0.0 : it->second;
            }};
  }
};

// One run over a list of files. The clash is the bare name of the first target that exists,
// without its folder, and stays empty for the other results.
struct CheckRow {
  const char* name;
  const char* mask;
  std::int64_t start;
  std::int64_t inc;
  QStringList files;
  QStringList existing;  // besides the files themselves
  TRenameCheck result;
  QStringList dest;
  const char* clash = "";
};
PICROVA_PRINT_ROW_BY_NAME(CheckRow)

class RenameCheck : public ::testing::TestWithParam<CheckRow> {};

TEST_P(RenameCheck, BuildsAndChecksTheNames)
{
  const CheckRow& row = GetParam();
  TFakeDisk disk;
  // The sources themselves exist on the disk, which is why a file keeping its own name, or taking
  // that of another file in the list, is reported as existing.
  for (const QString& file : row.files) {
    disk.Existing.insert(file);
    disk.Modified[file] = kFileDate;
  }
  for (const QString& file : row.existing)
    disk.Existing.insert(file);
  const TRenameNames names = BuildDestNames({QString::fromUtf8(row.mask), row.start, row.inc, true},
                                            row.files, disk.View(), kUs);
  EXPECT_EQ(names.Result, row.result);
  EXPECT_EQ(names.DestFiles, row.dest);
  EXPECT_EQ(names.Clash, QString::fromUtf8(row.clash));
}

// The counter is start plus position times increment: 0 and 5 give n00 and n05, and 2 with -1
// gives 2 then 1. Several rows fix which result wins when two apply: an existing target beats both
// repeats and an unclosed bracket, and an unclosed bracket beats repeats. Names are still listed
// in those cases, but refused characters leave the list empty. In the last row the empty mask and
// missing extension leave only "/p/", so the clash has no name to show.
INSTANTIATE_TEST_SUITE_P(
    Checks, RenameCheck,
    ::testing::Values(
        CheckRow{"DefaultMask", "img[####]", 1, 1, {"/P/a.jpg", "/P/b.jpg"}, {},
                 TRenameCheck::Ok, {"/P/img0001.jpg", "/P/img0002.jpg"}},
        CheckRow{"CounterFromStartByIncrement", "[#]", 98, 1, {"/p/a", "/p/b", "/p/c"}, {},
                 TRenameCheck::Ok, {"/p/98", "/p/99", "/p/100"}},
        CheckRow{"IncrementOfFive", "n[##]", 0, 5, {"/p/a.x", "/p/b.x"}, {},
                 TRenameCheck::Ok, {"/p/n00.x", "/p/n05.x"}},
        CheckRow{"NoMacroRepeatsTheName", "same", 1, 1, {"/p/a.jpg", "/p/b.jpg"}, {},
                 TRenameCheck::NoNumber, {"/p/same.jpg", "/p/same.jpg"}},
        CheckRow{"RepeatsAreExact", "pic", 1, 1, {"/p/a.jpg", "/p/b.JPG"}, {},
                 TRenameCheck::Ok, {"/p/pic.jpg", "/p/pic.JPG"}},
        CheckRow{"SameNameInTwoFoldersIsNoRepeat", "pic", 1, 1, {"/p/a.jpg", "/q/a.jpg"}, {},
                 TRenameCheck::Ok, {"/p/pic.jpg", "/q/pic.jpg"}},
        CheckRow{"OwnNameCountsAsExisting", "[N]", 1, 1, {"/p/a.jpg", "/p/b.jpg"}, {},
                 TRenameCheck::FileExists, {"/p/a.jpg", "/p/b.jpg"}, "a.jpg"},
        CheckRow{"FirstExistingTargetIsNamed", "x[#]", 1, 1, {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"},
                 {"/p/x2.jpg", "/p/x3.jpg"}, TRenameCheck::FileExists,
                 {"/p/x1.jpg", "/p/x2.jpg", "/p/x3.jpg"}, "x2.jpg"},
        CheckRow{"ChainIsRefused", "[#]", 2, 1, {"/p/1.jpg", "/p/2.jpg"}, {},
                 TRenameCheck::FileExists, {"/p/2.jpg", "/p/3.jpg"}, "2.jpg"},
        CheckRow{"SwapIsRefused", "[#]", 2, -1, {"/p/1.jpg", "/p/2.jpg"}, {},
                 TRenameCheck::FileExists, {"/p/2.jpg", "/p/1.jpg"}, "2.jpg"},
        CheckRow{"ExistingBeatsRepeats", "same", 1, 1, {"/p/a.jpg", "/p/b.jpg"}, {"/p/same.jpg"},
                 TRenameCheck::FileExists, {"/p/same.jpg", "/p/same.jpg"}, "same.jpg"},
        CheckRow{"UnclosedBracketWithRepeats", "x[##", 1, 1, {"/p/a.jpg", "/p/b.jpg"}, {},
                 TRenameCheck::Unclosed, {"/p/x.jpg", "/p/x.jpg"}},
        CheckRow{"UnclosedBracketWithExisting", "x[##", 1, 1, {"/p/a.jpg"}, {"/p/x.jpg"},
                 TRenameCheck::FileExists, {"/p/x.jpg"}, "x.jpg"},
        CheckRow{"PastedQuestionMark", "a?[#]", 1, 1, {"/p/a.jpg"}, {},
                 TRenameCheck::RefusedChars, {}},
        CheckRow{"SlashInTheMask", "../[#]", 1, 1, {"/p/a.jpg"}, {},
                 TRenameCheck::RefusedChars, {}},
        CheckRow{"EmptyMaskOnAFileWithoutExtensionIsItsFolder", "", 1, 1, {"/p/a"}, {"/p/"},
                 TRenameCheck::FileExists, {"/p/"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The first file has both dates and the second only a modification date, so one list covers the
// choice and the fallback.
TEST(RenameDates, ExifDateWhereWantedAndPresentElseTheFileDate)
{
  TFakeDisk disk;
  disk.Exif["/p/exif.jpg"] = kExifDate;
  disk.Modified["/p/exif.jpg"] = kFileDate;
  disk.Modified["/p/plain.jpg"] = kFileDate;
  const QStringList files{"/p/exif.jpg", "/p/plain.jpg"};
  const QString mask = QStringLiteral("[YYYY]-[MM]-[DD] [hh][mm][ss] [#]");

  // With the last setting true, the Exif date wins for the first file, while the second gets 0.0
  // for it and falls back to its file date.
  EXPECT_EQ(BuildDestNames({mask, 1, 1, true}, files, disk.View(), kUs).DestFiles,
            (QStringList{"/p/2019-07-04 080509 1.jpg", "/p/2021-12-25 174503 2.jpg"}));
  // With the setting false the Exif date is ignored. Both files then share one date and time, and
  // only the counter keeps their names apart.
  EXPECT_EQ(BuildDestNames({mask, 1, 1, false}, files, disk.View(), kUs).DestFiles,
            (QStringList{"/p/2021-12-25 174503 1.jpg", "/p/2021-12-25 174503 2.jpg"}));
}

}  // namespace
