/*
 * Checks the file helpers on real files in temporary folders, mostly by comparing their results
 * with what direct POSIX or Qt calls report. It covers private temporary files, sizes, file dates,
 * path shortening, mask searches, raw handles and the escaping of file names, with tables where a
 * rule has many cases. The temporary folder, the list of files to delete and the default bitmap
 * name belong to the whole process, so a test that changes one of them affects those after it.
 * Links, pipes and missing paths recur throughout, because the helpers must neither follow, block
 * on nor create them by accident.
 */
#include "core/files/file_helpers.h"

#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// Uses lstat so that a link is reported as itself and not as its target. On failure the test is
// marked as failed and a zeroed struct comes back.
struct stat LStat(const QString& path)
{
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

// Hidden and System are included so that dot files, pipes and broken links show up too; an empty
// result then means a truly empty folder.
QStringList Entries(const QString& folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

// A TDateTime counts days in floating point, so two equal moments may differ in the last bits.
// Rounding to whole milliseconds makes them comparable: 0.5 gives 43,200,000.
std::int64_t Ms(TDateTime value)
{
  return std::llround(value * datetime::kMsPerDay);
}

void Symlink(const QString& target, const QString& link)
{
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0);
}

// ---- private temporary folder ----

TEST(TempFolderTest, IsOnePrivateFolderPerRun)
{
  const QString folder = GetTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.endsWith(u'/'));
  EXPECT_EQ(GetTempFolder(), folder);
  EXPECT_EQ(GetProgramTempFolder(), folder);
  const struct stat st = LStat(folder);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type but keeps the set-id and sticky bits, so the mode must be exactly
  // 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  // The closing slash is cut off first because QFileInfo gives an empty file name for a path that
  // ends in one.
  EXPECT_TRUE(QFileInfo(folder.chopped(1)).fileName().startsWith("picrova-"));
}

TEST(TempFolderTest, RemovalTakesItsContentsButNoLinkTarget)
{
  QTemporaryDir outside;
  const QString kept = outside.filePath("kept.txt");
  testenv::WriteFile(kept, "outside");

  const QString folder = GetTempFolder();
  testenv::WriteFile(folder + "sub/file.bin", "x");
  // The folder holds a link to a folder outside it. Removal has to delete the link and not walk
  // through it, or kept.txt would be lost.
  Symlink(outside.path(), folder + "link");
  RemoveTempFolder();
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_EQ(testenv::ReadFile(kept), "outside");

  // A new folder is made; its drawn name may even be the old one's again.
  const QString next = GetTempFolder();
  EXPECT_TRUE(QFileInfo(next).isDir());
  EXPECT_TRUE(Entries(next).isEmpty());
}

// A name is reserved by creating the file: it exists, is empty and can be read and written by its
// owner alone. That is what keeps a second call from giving the same name. An empty folder
// argument selects the private temporary folder.
TEST(TempFolderTest, TempFileNamesAreExclusivePrivateAndNew)
{
  const QString first = CreateTempFileName(QString(), "picrova");
  const QString second = CreateTempFileName(QString(), "picrova");
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  // The +1 keeps the slash, as GetTempFolder() ends in one.
  EXPECT_EQ(first.left(first.lastIndexOf(u'/') + 1), GetTempFolder());
  // Only the prefix's first three letters are kept; six drawn letters or
  // digits follow them, whichever the draw gave.
  static const QRegularExpression shape(QStringLiteral("^pic[A-Za-z0-9]{6}\\.tmp$"));
  for (const QString& name : {first, second})
    EXPECT_TRUE(shape.match(QFileInfo(name).fileName()).hasMatch()) << name.toStdString();
  const struct stat st = LStat(first);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_size, 0);
}

// Failure is shown by an empty name; the call does not turn to another folder instead.
TEST(TempFolderTest, TempFileNameInAMissingFolderIsEmpty)
{
  EXPECT_TRUE(CreateTempFileName("/nonexistent/picrova/folder", "x").isEmpty());
}

// The file is unlinked while open, so no name leads to it, yet its data lives until the handle is
// closed. Nothing then needs deleting, even after a crash.
TEST(TempFolderTest, TempFileHandleIsGoneByNameButUsable)
{
  QTemporaryDir dir;
  // The old text shows that the name is overwritten by the call.
  QString name = "stale";
  const int fd = CreateTempFileHandle(dir.path(), "~o", name);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(name.startsWith(dir.path()));
  EXPECT_FALSE(QFileInfo::exists(name));
  EXPECT_EQ(::write(fd, "abc", 3), 3);
  ::close(fd);
  EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// The argument is a file path, but the question is about its folder. Neither cache.db nor any
// trial file may remain.
TEST(TempFolderTest, CanWriteToFolderLeavesNothingBehind)
{
  QTemporaryDir dir;
  EXPECT_TRUE(CanWriteToFolder(dir.filePath("cache.db")));
  EXPECT_TRUE(Entries(dir.path()).isEmpty());
  EXPECT_FALSE(CanWriteToFolder("/nonexistent/folder/cache.db"));
}

TEST(TempFolderTest, CanWriteToFolderIsFalseForAReadOnlyFolder)
{
  // Permission bits do not stop root, so the folder would be writable and the check below would
  // fail for no fault of the helper.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root may write anywhere";
  QTemporaryDir dir;
  // Mode 0500 allows listing and entering the folder but no new entries in it.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
  EXPECT_FALSE(CanWriteToFolder(dir.filePath("x")));
  ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
  EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

TEST(WindowsFolderTest, IsTheCompanyFolderInTheUsersDataFolder)
{
  const QString folder = GetWindowsFolder();
  // Needs XDG_DATA_HOME to be set. The folder must exist once the call returns, and the path ends
  // in a slash so that a file name can be appended.
  EXPECT_EQ(folder, qEnvironmentVariable("XDG_DATA_HOME") + "/Orvane Group/");
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(GetWindowsFolder(), folder);
}

// ---- files deleted at the end ----

TEST(TempFileListTest, DeletesListedFilesAndOnlyTheLinkOfALink)
{
  QTemporaryDir dir;
  const QString plain = dir.filePath("a.tmp");
  const QString target = dir.filePath("precious");
  const QString link = dir.filePath("b.tmp");
  testenv::WriteFile(plain, "a");
  testenv::WriteFile(target, "keep");
  Symlink(target, link);
  AddTempFileToDelete(plain);
  // A link on the list loses only itself; "precious" must keep its content. The name that does not
  // exist is passed over without stopping the rest.
  AddTempFileToDelete(link);
  AddTempFileToDelete(dir.filePath("never-existed"));
  DeleteTempFiles();
  EXPECT_EQ(Entries(dir.path()), QStringList{"precious"});
  EXPECT_EQ(testenv::ReadFile(target), "keep");

  // The list is empty now: a file of a listed name made later stays.
  testenv::WriteFile(plain, "again");
  DeleteTempFiles();
  EXPECT_TRUE(QFile::exists(plain));
}

TEST(DefaultBitmapFileNameTest, StartsAsNoneAndKeepsWhatIsSet)
{
  EXPECT_EQ(GetDefaultBitmapFileName(), "<none>");
  SetDefaultBitmapFileName("/home/me/picrova.bmp");
  EXPECT_EQ(GetDefaultBitmapFileName(), "/home/me/picrova.bmp");
  SetDefaultBitmapFileName("<none>");
}

// ---- sizes ----

TEST(FileSizeTest, ExactNameFolderAndMissing)
{
  QTemporaryDir dir;
  // "a*b" is a legal file name here. The sizes 1234 and 7 tell the two files apart, so a helper
  // that took the name as a mask could be caught; "a?b" would match both and must give -1.
  testenv::WriteFile(dir.filePath("a*b"), QByteArray(1234, 'x'));
  testenv::WriteFile(dir.filePath("axb"), QByteArray(7, 'x'));
  EXPECT_EQ(GetFileSize64(dir.filePath("a*b")), 1234);
  EXPECT_EQ(GetFileSize64(dir.filePath("a?b")), -1);
  // A folder counts as present with size 0, while a missing or empty path gives -1; callers can
  // tell the two apart.
  EXPECT_EQ(GetFileSize64(dir.path()), 0);
  EXPECT_EQ(GetFileSize64(dir.filePath("missing")), -1);
  EXPECT_EQ(GetFileSize64(QString()), -1);
}

TEST(DiskSpaceTest, KnowsAnExistingFolderAndNotAMissingOne)
{
  QTemporaryDir dir;
  // Both start at -1, so a call that returned true without filling them in would fail the checks
  // below.
  std::int64_t total = -1, free = -1;
  ASSERT_TRUE(GetDiskSpace(dir.path(), total, free));
  EXPECT_GT(total, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, total);
  EXPECT_TRUE(IsDiskReady(dir.path()));
  EXPECT_FALSE(IsDiskReady("/nonexistent/mount/point"));
}

struct ByteSizeRow {
  const char* name;
  double value;
  const char* text;
};
PICROVA_PRINT_ROW_BY_NAME(ByteSizeRow)

class FormatByteSizeTest : public ::testing::TestWithParam<ByteSizeRow> {};

TEST_P(FormatByteSizeTest, InEnglish)
{
  // The locale is fixed because the decimal and grouping signs would otherwise depend on the
  // machine.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  EXPECT_EQ(FormatByteSize(GetParam().value, english).toStdString(), GetParam().text);
}

// A unit is left at 1000 but the divisor is 1024. So 1000 bytes become 0.98 KB, shown as "1 KB",
// and 1,500,000 become 1464.8 KB, which is over 1000 again and gives "1.4 MB". Terabytes are the
// last unit, so larger values just grow: 5 * 1024^5 bytes read "5,120.00 TB".
INSTANTIATE_TEST_SUITE_P(
    Steps, FormatByteSizeTest,
    ::testing::Values(ByteSizeRow{"zero", 0, "0 B"}, ByteSizeRow{"below_threshold", 999, "999 B"},
                      ByteSizeRow{"threshold_is_1000", 1000, "1 KB"},
                      ByteSizeRow{"below_divisor", 1023, "1 KB"},
                      ByteSizeRow{"kilobytes_grouped", 999 * 1024.0, "999 KB"},
                      ByteSizeRow{"megabytes_one_decimal", 1500000, "1.4 MB"},
                      ByteSizeRow{"gigabytes_two_decimals", 2.5 * 1024 * 1024 * 1024, "2.50 GB"},
                      ByteSizeRow{"stops_at_terabytes", 5 * std::pow(1024.0, 5), "5,120.00 TB"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- dates ----

class FileDateTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    file = dir.filePath("photo.jpg");
    testenv::WriteFile(file, "jpeg");
  }
  QTemporaryDir dir;
  QString file;
};

// Setting and getting with the same flag must cancel out, whichever zone rule it selects. The 250
// ms show that the fraction of a second is kept; the shorter calls without a flag are checked
// afterwards.
TEST_F(FileDateTest, RoundTripToTheMillisecond)
{
  for (const bool useTimeZone : {false, true}) {
    const TDateTime set = datetime::EncodeDateTime(2021, 3, 4, 5, 6, 7, 250);
    ASSERT_TRUE(SetFileDateTimeEx(file, useTimeZone, set));
    TDateTime got = 0;
    ASSERT_TRUE(GetFileDateTimeEx(file, got, useTimeZone));
    EXPECT_EQ(Ms(got), Ms(set)) << "time zone rules " << useTimeZone;
  }
  const TDateTime set = datetime::EncodeDateTime(1999, 12, 31, 23, 59, 58);
  ASSERT_TRUE(SetFileDateTime(file, set));
  TDateTime got = 0;
  ASSERT_TRUE(GetFileDateTime(file, got));
  EXPECT_EQ(Ms(got), Ms(set));
}

TEST_F(FileDateTest, SetsOnlyTheModificationTime)
{
  struct stat before = LStat(file);
  // Gives the access time a known value, while UTIME_OMIT leaves the modification time as it is. A
  // helper that wrote both times would overwrite the 1'000'000'000 checked below.
  const struct timespec atime[2] = {{1'000'000'000, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), atime, 0), 0);
  ASSERT_TRUE(SetFileDateTimeEx(file, true, datetime::EncodeDateTime(2010, 1, 2, 3, 4, 5)));
  const struct stat after = LStat(file);
  EXPECT_EQ(after.st_atim.tv_sec, 1'000'000'000);
  EXPECT_NE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  // The comparison is made in UTC, straight from the file system's seconds, so that an error
  // shared by the getter and the setter cannot hide.
  EXPECT_EQ(datetime::UtcFromEpochMs(after.st_mtim.tv_sec * 1000LL),
            datetime::LocalToUtc(datetime::EncodeDateTime(2010, 1, 2, 3, 4, 5)));
}

TEST_F(FileDateTest, TimeZoneRulesOfTheDateAgainstTheCurrentOffset)
{
  // A zone with daylight saving time, so that a summer date and a winter
  // date differ; the flag-off reading always applies today's offset.
  const TDateTime summerNoon = datetime::EncodeDateTime(2020, 7, 1, 12, 0, 0);
  TDateTime byRules = 0, byCurrentOffset = 0;
  int offsetNow = 0;
  {
    // The zone holds for this block, so the offset of today has to be read inside it as well;
    // taken later, it would belong to the machine's own zone.
    const testenv::TScopedTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(SetFileDateTimeEx(file, true, summerNoon));
    ASSERT_TRUE(GetFileDateTimeEx(file, byRules, true));
    ASSERT_TRUE(GetFileDateTimeEx(file, byCurrentOffset, false));
    offsetNow = QDateTime::currentDateTime().offsetFromUtc();
  }

  EXPECT_EQ(Ms(byRules), Ms(summerNoon));
  // 10:00 UTC, shown with the offset in force now.
  const TDateTime utc = datetime::EncodeDateTime(2020, 7, 1, 10, 0, 0);
  // Noon in Berlin in July is stored as 10:00 UTC. Run in winter, with an offset of 3600 seconds,
  // the flag-off reading is 11:00; run in summer, with 7200, it is 12:00 and equals the reading by
  // rules. Computing the expected value lets the test pass all year.
  EXPECT_EQ(Ms(byCurrentOffset), Ms(utc) + offsetNow * 1000LL);
}

TEST_F(FileDateTest, FoldersAndMissingFilesHaveNoDate)
{
  // The 42 must come through unchanged: a failed read may not touch the caller's value.
  TDateTime value = 42;
  EXPECT_FALSE(GetFileDateTime(dir.path(), value));
  EXPECT_FALSE(GetFileDateTime(dir.filePath("missing"), value));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(SetFileDateTime(dir.path(), datetime::Now()));
  EXPECT_FALSE(SetFileDateTime(dir.filePath("missing"), datetime::Now()));
  // Setting a date on a missing file must not create it.
  EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

// ---- path shortening ----

struct ShortenRow {
  const char* name;
  const char* path;
  int maxLen;
  const char* expected;
};
PICROVA_PRINT_ROW_BY_NAME(ShortenRow)

class ShortenPathNameTest : public ::testing::TestWithParam<ShortenRow> {};

TEST_P(ShortenPathNameTest, Shortens)
{
  const ShortenRow& row = GetParam();
  EXPECT_EQ(ShortenPathName(row.path, row.maxLen).toStdString(), row.expected);
}

// The Holiday path has 33 characters. For 30, the folder nearest the file becomes "..", which
// gives 28 and fits. For 26, Pictures goes too, which gives 22. For 12, even that is too long, so
// the run of dots collapses into a single "...", and the 17 characters left are returned as they
// are. A path that fits is not shortened, the limit itself included, and ".." parts already in the
// path are resolved before anything is replaced.
INSTANTIATE_TEST_SUITE_P(
    Paths, ShortenPathNameTest,
    ::testing::Values(
        ShortenRow{"none_stays_none", "<none>", 3, "<none>"},
        ShortenRow{"fits", "/home/me/Pictures/img.jpg", 40, "/home/me/Pictures/img.jpg"},
        ShortenRow{"exactly_fits", "/home/me/img.jpg", 16, "/home/me/img.jpg"},
        ShortenRow{"nearest_folder_first", "/home/me/Pictures/Holiday/img.jpg", 30,
                   "/home/me/Pictures/../img.jpg"},
        ShortenRow{"two_folders", "/home/me/Pictures/Holiday/img.jpg", 26,
                   "/home/me/../../img.jpg"},
        ShortenRow{"run_collapses", "/home/me/Pictures/Holiday/img.jpg", 12, "/home/.../img.jpg"},
        ShortenRow{"odd_run_collapses", "/a/bb/cc/dd/ee/img.jpg", 8, "/a/.../img.jpg"},
        ShortenRow{"name_is_never_cut", "/a/b/averyverylongname.jpg", 5,
                   "/a/../averyverylongname.jpg"},
        ShortenRow{"file_in_root", "/averyverylongname.jpg", 5, "/averyverylongname.jpg"},
        ShortenRow{"dots_resolved_first", "/home/me/../you/img.jpg", 20, "/home/you/img.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LongFileNameTest, IsTheCanonicalPath)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("real/file.txt"), "x");
  Symlink(dir.filePath("real"), dir.filePath("alias"));
  // The expected path is made canonical as well, since the temporary folder may itself lie behind
  // a link.
  const QString canonical = QFileInfo(dir.filePath("real/file.txt")).canonicalFilePath();
  EXPECT_EQ(GetLongFileName(dir.filePath("alias/../alias/file.txt")), canonical);
  EXPECT_TRUE(GetLongFileName(dir.filePath("missing")).isEmpty());
}

// ---- searches ----

// The names below the root, sorted and joined, so a failure reads well.
std::string SortedBelow(const QString& root, QStringList list)
{
  // Names that do not start with the root stay as they are, so full and relative results compare
  // alike. The list is a copy; the caller's order is not changed.
  for (QString& s : list)
    if (s.startsWith(root))
      s = s.mid(root.size());
  // The sort goes by character code, so capitals come first: "B.JPG,README,a.jpg". Without it the
  // expected text would depend on the order in which folders are read.
  list.sort();
  return list.join(u',').toStdString();
}

class FindFilesTest : public ::testing::Test {
protected:
  // Each entry tests one rule: album.jpg is a folder whose name fits the file mask, .hidden must
  // be skipped, README has no dot, and the two links lead to a folder and to a file. The files
  // hold different digits only to be told apart by hand.
  void SetUp() override
  {
    root = dir.path() + u'/';
    testenv::WriteFile(root + "a.jpg", "1");
    testenv::WriteFile(root + "B.JPG", "2");
    testenv::WriteFile(root + "notes.txt", "3");
    testenv::WriteFile(root + "README", "4");
    testenv::WriteFile(root + "sub/c.jpg", "5");
    testenv::WriteFile(root + "sub/deeper/d.jpg", "6");
    testenv::WriteFile(root + "album.jpg/e.jpg", "7");
    testenv::WriteFile(root + ".hidden/f.jpg", "8");
    // A link back up: a search that followed it would never end.
    Symlink(root, root + "sub/loop");
    Symlink(root + "notes.txt", root + "link.jpg");
  }
  std::string Sorted(QStringList list) const { return SortedBelow(root, std::move(list)); }
  QTemporaryDir dir;
  QString root;
};

TEST_F(FindFilesTest, FlatListsMatchingFilesIgnoringCaseOfTheMask)
{
  QStringList list;
  FindFilesFlat(root + "*.jpg", list);
  // The folder album.jpg fits the mask but is not listed, while the link to a regular file is.
  EXPECT_EQ(Sorted(list), "B.JPG,a.jpg,link.jpg");
}

TEST_F(FindFilesTest, StarDotStarMatchesNamesWithoutExtension)
{
  QStringList list;
  // This mask stands for any name, as on Windows; taken literally it would miss README.
  FindFilesFlat(root + "*.*", list);
  EXPECT_EQ(Sorted(list), "B.JPG,README,a.jpg,link.jpg,notes.txt");
}

TEST_F(FindFilesTest, RecursiveRelativeSkipsDotFoldersAndLinks)
{
  QStringList list;
  std::vector<std::pair<QString, int>> folders;
  FindFiles(root + "*.jpg", list, true,
            [&](const QString& f, int count) { folders.push_back({f.mid(root.size()), count}); },
            false);
  EXPECT_EQ(Sorted(list), "B.JPG,a.jpg,album.jpg/e.jpg,link.jpg,sub/c.jpg,sub/deeper/d.jpg");
  // The four are the root, sub, sub/deeper and album.jpg. A visit to .hidden or to the loop would
  // raise the number.
  ASSERT_EQ(folders.size(), 4u);
  EXPECT_EQ(folders[0], (std::pair<QString, int>{"", 0}));
  for (std::size_t i = 1; i < folders.size(); ++i) {
    const auto& [folder, count] = folders[i];
    EXPECT_TRUE(folder.endsWith(u'/')) << folder.toStdString();
    // The count is the length of the list at the moment of the call. The root's own three files
    // (B.JPG, a.jpg, link.jpg) are listed before a sub-folder is entered, so later counts start at
    // 3.
    EXPECT_GE(count, 3) << folder.toStdString();
    EXPECT_FALSE(folder.contains("loop"));
  }
}

// Here the mask filters folders too: "*.jpg" enters album.jpg but not sub, so c.jpg is not found
// and the callback runs twice, for the root and for album.jpg.
TEST_F(FindFilesTest, RecursiveByMaskEntersOnlyFoldersMatchingTheMask)
{
  QStringList list;
  int notified = 0;
  FindFilesRecursive(root + "*.jpg", list, [&](const QString&, int) { ++notified; });
  EXPECT_EQ(Sorted(list), "B.JPG,a.jpg,album.jpg/e.jpg,link.jpg");
  EXPECT_EQ(notified, 2);

  // Searches append to the list, so it must be cleared between the two.
  list.clear();
  FindFilesRecursive(root + "*", list);
  // The mask "*" fits every folder name, and still .hidden is skipped and the loop is not
  // followed.
  EXPECT_EQ(Sorted(list),
            "B.JPG,README,a.jpg,album.jpg/e.jpg,link.jpg,notes.txt,sub/c.jpg,sub/deeper/d.jpg");
}

// Links met on the way down are not entered, but a base folder named by the caller is, even when
// it is a link. The results keep the alias as it was given.
TEST_F(FindFilesTest, ABaseFolderGivenThroughALinkIsSearched)
{
  Symlink(root + "sub", root + "alias");
  QStringList list;
  FindFiles(root + "alias/*.jpg", list, true, {}, true);
  list.sort();
  EXPECT_EQ(list, (QStringList{root + "alias/c.jpg", root + "alias/deeper/d.jpg"}));
}

TEST_F(FindFilesTest, AMissingFolderGivesNothingButIsNotified)
{
  // The entry put in beforehand shows that a failed search leaves the list alone; it is also why
  // the callback reports a count of 1.
  QStringList list{"kept"};
  int notified = 0;
  FindFiles(root + "missing/*", list, true, [&](const QString&, int count) {
    ++notified;
    EXPECT_EQ(count, 1);
  }, true);
  EXPECT_EQ(list, QStringList{"kept"});
  EXPECT_EQ(notified, 1);
}

// One character stands for "?", so link.jpg is out, while B.JPG shows that case is still ignored.
TEST_F(FindFilesTest, QuestionMarkMatchesOneCharacter)
{
  QStringList list;
  FindFilesFlat(root + "?.jpg", list);
  EXPECT_EQ(Sorted(list), "B.JPG,a.jpg");
}

// ---- entries that are no regular files ----

// A folder with an MP3 and a sub-folder with another, each beside an entry
// of the row's kind named as an MP3 would be.
class SpecialEntryTest : public ::testing::TestWithParam<testenv::TSpecialEntry> {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + u'/';
    testenv::WriteFile(root + "one.mp3", "1");
    testenv::WriteFile(root + "sub/two.mp3", "2");
    // A kind of entry that cannot be made on this machine skips the test with its reason instead
    // of failing it. Skipping in SetUp keeps the test body from running.
    QString reason;
    for (const QString& name : {QStringLiteral("named pipe.mp3"), QStringLiteral("sub/entry.mp3")})
      if (!entries.Make(GetParam(), root + name, root + "one.mp3", &reason))
        GTEST_SKIP() << reason.toStdString();
  }
  std::string Sorted(QStringList list) const { return SortedBelow(root, std::move(list)); }
  QTemporaryDir dir;
  QString root;
  // Declared after dir and therefore destroyed before it, while the folder still exists.
  testenv::TSpecialEntries entries;
};

TEST_P(SpecialEntryTest, SearchesListOnlyWhatLeadsToARegularFile)
{
  const bool regular = testenv::LeadsToARegularFile(GetParam());
  QStringList flat, relative, byMask;
  // Opening a pipe with nobody at the other end blocks, so the searches run under a guard that is
  // handed the pipes; without it a mistake would hang the whole run.
  ASSERT_TRUE(testenv::RunGuarded(
      [&] {
        FindFilesFlat(root + "*.mp3", flat);
        FindFiles(root + "*.*", relative, true, {}, false);
        FindFilesRecursive(root + "*", byMask);
      },
      entries.Pipes()));
  EXPECT_EQ(Sorted(flat), regular ? "named pipe.mp3,one.mp3" : "one.mp3");
  // The recursive searches must agree with each other, though one is called with "*.*" and the
  // other with "*", which also decides the folders entered.
  const std::string all =
      regular ? "named pipe.mp3,one.mp3,sub/entry.mp3,sub/two.mp3" : "one.mp3,sub/two.mp3";
  EXPECT_EQ(Sorted(relative), all);
  EXPECT_EQ(Sorted(byMask), all);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialEntryTest, ::testing::ValuesIn(testenv::AllSpecialEntries()),
                         testenv::SpecialEntryTestName);

// ---- raw handles ----

TEST(FileHandleTest, OpenModesAndRefusals)
{
  QTemporaryDir dir;
  const QString file = dir.filePath("data.bin");
  EXPECT_LT(OpenFileHandleRead(file), 0);
  // With 0 a missing file is refused and not created; with 1, further down, it is created.
  EXPECT_LT(OpenFileHandleReadWrite(file, 0), 0);
  EXPECT_FALSE(QFile::exists(file));
  const int created = OpenFileHandleReadWrite(file, 1);
  ASSERT_GE(created, 0);
  EXPECT_EQ(::write(created, "abc", 3), 3);
  ::close(created);
  const int reader = OpenFileHandleRead(file);
  ASSERT_GE(reader, 0);
  char buf[4] = {};
  // Four bytes are asked for and three arrive, so the file holds what was written and no more.
  EXPECT_EQ(::read(reader, buf, 4), 3);
  ::close(reader);
  EXPECT_LT(OpenFileHandleRead(dir.path()), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
  EXPECT_LT(OpenFileHandleRead(dir.filePath("pipe")), 0);  // and does not block
  // Nor is a pipe taken for a file to open or create.
  EXPECT_LT(OpenFileHandleReadWrite(dir.filePath("pipe"), 1), 0);
  // Looks at the pipe itself: the refused call must not have replaced it with a regular file.
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath("pipe")).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(FileHandleTest, StreamOwnsItsHandleOrLeavesItOpen)
{
  QTemporaryDir dir;
  int fd = -1;
  {
    // With false the stream leaves its handle open when it is destroyed; with true, below, it
    // closes it. The number is saved inside the block because the stream is gone afterwards.
    auto stream = OpenFileStream(dir.filePath("s.bin"), false);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->write("hello", 5), 5);
    fd = stream->handle();
  }
  // F_GETFD answers with the descriptor's flags, so this one check shows both that the handle is
  // still open and that child programs will not inherit it.
  EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);
  ::close(fd);
  {
    auto stream = OpenFileStream(dir.filePath("s.bin"), true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->readAll(), "hello");
    fd = stream->handle();
  }
  // A closed descriptor gives -1. The check comes right after the block, since a file opened in
  // between could be given the same number.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_FALSE(OpenFileStream(dir.filePath("no/such/s.bin"), true));
}

struct TNameBytesRow {
  const char* name;
  QByteArray bytes;
  // True when turning the bytes into text and back gives the same bytes; otherwise the text could
  // not be used to open the file.
  bool roundTrips;
  QString escaped;
};
PICROVA_PRINT_ROW_BY_NAME(TNameBytesRow)

class NameBytesTest : public ::testing::TestWithParam<TNameBytesRow> {};

TEST_P(NameBytesTest, RoundTripAndEscapedText)
{
  const TNameBytesRow& row = GetParam();
  EXPECT_EQ(FileNameRoundTrips(row.bytes), row.roundTrips);
  EXPECT_EQ(EscapedNameBytes(row.bytes), row.escaped);
}

// Bytes that are not valid UTF-8 appear as "\xFF" in plain characters. C0 AF is an overlong form
// of the slash, ED A0 80 encodes a surrogate, and E2 82 is a three-byte sequence cut short; none
// of them is accepted. The line break in the last row does round-trip and is escaped all the same,
// so the two results are independent. In new rows, do not let a hex digit directly follow a hex
// escape, as C++ would read it as part of the escape.
INSTANTIATE_TEST_SUITE_P(
  Rows, NameBytesTest,
  ::testing::Values(
    TNameBytesRow{"ascii", "a b.jpg", true, "a b.jpg"},
    TNameBytesRow{"utf8", "caf\xC3\xA9.jpg", true, QString::fromUtf8("caf\xC3\xA9.jpg")},
    TNameBytesRow{"four_byte_character", "\xF0\x9F\x98\x80.jpg", true,
                  QString::fromUtf8("\xF0\x9F\x98\x80.jpg")},
    // The replacement character itself is a valid name of its own.
    TNameBytesRow{"replacement_character", "\xEF\xBF\xBD.jpg", true,
                  QString::fromUtf8("\xEF\xBF\xBD.jpg")},
    TNameBytesRow{"stray_bytes", "bad\xFF\xFE.jpg", false, "bad\\xFF\\xFE.jpg"},
    TNameBytesRow{"latin1_accent", "caf\xE9.jpg", false, "caf\\xE9.jpg"},
    TNameBytesRow{"overlong_slash", "a\xC0\xAF", false, "a\\xC0\\xAF"},
    TNameBytesRow{"surrogate", "\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
    TNameBytesRow{"cut_sequence", "x\xE2\x82", false, "x\\xE2\\x82"},
    // Valid, but a line break would break the message's line.
    TNameBytesRow{"control_byte", "a\nb", true, "a\\x0Ab"}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
