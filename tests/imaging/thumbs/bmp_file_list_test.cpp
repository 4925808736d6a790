/*
 * Pins down how TBmpFileList orders, finds, selects, compares and copies its records, and how file
 * times become dates. Most tests fill a list, call one operation and read the result back by index
 * or through Names, so the expected positions depend on the order of adding. In the longer tests
 * later steps build on the state that earlier ones left. The name index behind the fast lookups is
 * the shared state to watch: adding and sorting make it stale, and the next lookup builds it
 * again.
 */
#include "imaging/thumbs/bmp_file_list.h"

#include "imaging/thumbs/thumb_cache_file.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace {

struct TFile {
  QString name;
  std::int64_t size = 0;
  std::int64_t seconds = 1600000000;  // last write, seconds since 1970
};

timespec Time(std::int64_t seconds, long nanoseconds = 0)
{
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = nanoseconds;
  return t;
}

// Adds in the order given, so a file's place in the vector is its index in the list until
// something sorts it.
void Fill(TBmpFileList& list, const std::vector<TFile>& files)
{
  for (const TFile& f : files)
    list.AddFile(f.name, Time(f.seconds), f.size, tfbImage);
}

QStringList Names(const TBmpFileList& list)
{
  QStringList names;
  list.GetFileNames(names);
  return names;
}

using testenv::TScopedTimeZone;

// ---------------------------------------------------------------- sorting

struct TSortRow {
  const char* name;
  TSortBy sortBy;
  bool forward;
  QStringList expected;
};
PICROVA_PRINT_ROW_BY_NAME(TSortRow)

const std::vector<TFile> kSortFiles = {
  {"/x/a.jpg", 300, 1600000300},      {"/a/B.jpg", 100, 1600000100},
  {"/a/c.png", 5000000000LL, 1600000200}, {"/b/A.tif", 4294967297LL, 1600000000},
  {"/x/_z.JPG", 2, 1600000400},
};

class BmpFileListSort : public testing::TestWithParam<TSortRow> {};

TEST_P(BmpFileListSort, OrdersByTheKey)
{
  const TSortRow& row = GetParam();
  TBmpFileList list;
  Fill(list, kSortFiles);
  list.SortList(row.sortBy, row.forward);
  EXPECT_EQ(Names(list), row.expected);
}

// In the size rows 4294967297 is 2^32 + 1: cut to 32 bits it would read as 1 and put A.tif before
// _z.JPG with its 2 bytes. In the type row the three jpg files group whatever the case of their
// extension, and within the group they stand in path order: /a/B.jpg, /x/_z.JPG, /x/a.jpg.
INSTANTIATE_TEST_SUITE_P(
  Rows, BmpFileListSort,
  testing::Values(
    TSortRow{"internal", sbInternal, true,
             {"/a/B.jpg", "/a/c.png", "/b/A.tif", "/x/_z.JPG", "/x/a.jpg"}},
    // Name first, case ignored: a.jpg of folder x before B.jpg of folder a;
    // "_" sorts before the letters.
    TSortRow{"name", sbName, true, {"/x/_z.JPG", "/x/a.jpg", "/b/A.tif", "/a/B.jpg", "/a/c.png"}},
    TSortRow{"name_backward", sbName, false,
             {"/a/c.png", "/a/B.jpg", "/b/A.tif", "/x/a.jpg", "/x/_z.JPG"}},
    TSortRow{"location", sbLocation, true,
             {"/a/B.jpg", "/a/c.png", "/b/A.tif", "/x/_z.JPG", "/x/a.jpg"}},
    TSortRow{"time", sbTime, true, {"/b/A.tif", "/a/B.jpg", "/a/c.png", "/x/a.jpg", "/x/_z.JPG"}},
    // Sizes beyond 32 bits compare in full.
    TSortRow{"size", sbSize, true, {"/x/_z.JPG", "/a/B.jpg", "/x/a.jpg", "/b/A.tif", "/a/c.png"}},
    TSortRow{"size_backward", sbSize, false,
             {"/a/c.png", "/b/A.tif", "/x/a.jpg", "/a/B.jpg", "/x/_z.JPG"}},
    TSortRow{"type", sbType, true, {"/a/B.jpg", "/x/_z.JPG", "/x/a.jpg", "/a/c.png", "/b/A.tif"}},
    TSortRow{"no_sort", sbNoSort, true,
             {"/x/a.jpg", "/a/B.jpg", "/a/c.png", "/b/A.tif", "/x/_z.JPG"}}),
  [](const auto& info) { return std::string(info.param.name); });

// The order of a scramble cannot be predicted, so only the set of names is checked: both sides are
// sorted as text, which catches a lost or doubled file.
TEST(BmpFileList, ScrambleIsAPermutationInEitherDirection)
{
  for (const bool forward : {true, false}) {
    TBmpFileList list;
    std::vector<TFile> files;
    for (int i = 0; i < 50; ++i)
      files.push_back({QStringLiteral("/s/%1.jpg").arg(i), i});
    Fill(list, files);
    list.SortList(sbScramble, forward);
    QStringList names = Names(list);
    ASSERT_EQ(names.size(), 50);
    names.sort();
    QStringList expected;
    for (const TFile& f : files)
      expected.append(f.name);
    expected.sort();
    EXPECT_EQ(names, expected);
  }
}

TEST(BmpFileList, OnlySortingInvalidatesTheNameIndex)
{
  TBmpFileList list;
  Fill(list, kSortFiles);
  // The lookup builds the name index as a side effect; without it the next line would have nothing
  // valid to check.
  ASSERT_EQ(list.FastFindIndexByFileName("/b/A.tif"), 3);
  EXPECT_TRUE(list.SortArrayValid());
  list.SortList(sbNoSort, true);
  EXPECT_TRUE(list.SortArrayValid());
  list.SortList(sbSize, true);
  EXPECT_FALSE(list.SortArrayValid());
  EXPECT_EQ(list.FastFindIndexByFileName("/b/A.tif"), 3);  // rebuilt for the new order
  // A.tif has index 3 both before and after the sort, so c.png, which moves from 2 to 4, is what
  // proves that the index was rebuilt.
  EXPECT_EQ(list.FastFindIndexByFileName("/a/c.png"), 4);
}

// ---------------------------------------------------------------- lookups

struct TFindRow {
  const char* name;
  QString query;
  QString expected;  // exact name found; empty: none
  // Set where two listed files differ from the query in case alone and neither is exact; then
  // either one is a right answer.
  bool ignoringCase;
};
PICROVA_PRINT_ROW_BY_NAME(TFindRow)

class BmpFileListFind : public testing::TestWithParam<TFindRow> {};

TEST_P(BmpFileListFind, FindsTheExactPathFirst)
{
  const TFindRow& row = GetParam();
  TBmpFileList list;
  // The characters [ ^ _ and ` lie between Z and a in ASCII. Folding to lower case sorts them
  // before the letters and folding to upper case after them, so an index sorted one way and
  // searched the other would miss names. /p/a.jpg and /p/A.jpg are two files here, and an exact
  // match must win over one that ignores case.
  Fill(list, {{"/p/a.jpg"}, {"/p/A.jpg"}, {"/p/b_[1].jpg"}, {"/p/B^.jpg"}, {"/p/Z.jpg"},
              {"/p/`x.jpg"}, {"/q/lower.jpg"}});
  const int index = list.FastFindIndexByFileName(row.query);
  if (row.expected.isEmpty()) {
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list.FastFindEntryByFileName(row.query), nullptr);
    return;
  }
  ASSERT_GE(index, 0);
  const QString found = list.Items(index)->FileName;
  if (row.ignoringCase)
    EXPECT_EQ(CompareTextAZ(found, row.expected), 0) << found.toStdString();
  else
    EXPECT_EQ(found, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
  Rows, BmpFileListFind,
  testing::Values(TFindRow{"lower_exact", "/p/a.jpg", "/p/a.jpg", false},
                  TFindRow{"upper_exact", "/p/A.jpg", "/p/A.jpg", false},
                  TFindRow{"neither", "/P/A.JPG", "/p/a.jpg", true},
                  TFindRow{"upper_query_of_lower", "/Q/LOWER.JPG", "/q/lower.jpg", false},
                  TFindRow{"bracket_underscore", "/p/B_[1].JPG", "/p/b_[1].jpg", false},
                  TFindRow{"caret", "/p/b^.jpg", "/p/B^.jpg", false},
                  TFindRow{"z_and_backtick", "/p/z.jpg", "/p/Z.jpg", false},
                  TFindRow{"backtick", "/p/`X.jpg", "/p/`x.jpg", false},
                  TFindRow{"missing", "/p/c.jpg", QString(), false}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(BmpFileList, AnAddedFileIsFoundAfterTheIndexIsRebuilt)
{
  TBmpFileList list;
  Fill(list, {{"/f/one.jpg"}});
  ASSERT_EQ(list.FastFindIndexByFileName("/f/two.jpg"), -1);
  ASSERT_TRUE(list.SortArrayValid());
  list.AddFile("/f/two.jpg", Time(0), 1, tfbImage);
  EXPECT_FALSE(list.SortArrayValid());
  EXPECT_EQ(list.FastFindIndexByFileName("/F/TWO.JPG"), 1);
  list.Delete(0);
  EXPECT_EQ(list.FastFindIndexByFileName("/f/two.jpg"), 0);
  EXPECT_EQ(list.FastFindIndexByFileName("/f/one.jpg"), -1);
}

// ---------------------------------------------------------------- selection

TEST(BmpFileList, SelectionKeepsFirstAndLatest)
{
  TBmpFileList list;
  Fill(list, {{"/a"}, {"/b"}, {"/c"}, {"/d"}});
  // With false an entry joins the selection. FirstSelected goes by the order of selecting and not
  // by index, so it stays 2 although 0 is chosen next.
  list.SelectIndexEntry(2, false);
  list.SelectIndexEntry(0, false);
  list.SelectIndexEntry(3, false);
  EXPECT_EQ(list.FirstSelected(), 2);
  EXPECT_EQ(list.LastSelected(), 3);
  EXPECT_EQ(list.SelCount(), 3);
  list.SelectIndexEntry(1, true);
  EXPECT_EQ(list.SelCount(), 1);
  EXPECT_EQ(list.FirstSelected(), 1);
  EXPECT_TRUE(list.Items(1)->Selected);

  // An index of -1 with true selects nothing and so clears the selection, while 4, one past the
  // end, throws.
  list.SelectIndexEntry(-1, true);
  EXPECT_EQ(list.SelCount(), 0);
  EXPECT_EQ(list.FirstSelected(), -1);
  EXPECT_EQ(list.LastSelected(), -1);
  EXPECT_THROW(list.SelectIndexEntry(4, false), std::out_of_range);
  EXPECT_THROW((void)list.Items(-1), std::out_of_range);

  list.SelectIndexEntry(0, false);
  list.SelectIndexEntry(2, false);
  list.DeleteUnselectedEntries();
  EXPECT_EQ(Names(list), QStringList({"/a", "/c"}));
}

// ---------------------------------------------------------------- equality

TEST(BmpFileList, ThumbnailMatchesWithinThirtySeconds)
{
  TBmpFileEntry file;
  file.FileSize = 1234;
  file.FileDateUTC = 44000.5;
  // Dates count in days, so a second is 1/86400. The thumbnail may be up to about half a minute
  // older or newer than the file, but a size off by one byte already fails.
  const double second = 1.0 / 86400.0;
  const TJPGEntry close("x", 44000.5 + 29 * second, 1234, 0, 0, false);
  const TJPGEntry far("x", 44000.5 + 31 * second, 1234, 0, 0, false);
  const TJPGEntry before("x", 44000.5 - 29 * second, 1234, 0, 0, false);
  const TJPGEntry otherSize("x", 44000.5, 1235, 0, 0, false);
  EXPECT_TRUE(TBmpFileList::EntriesEqualJPG(file, close));
  EXPECT_TRUE(TBmpFileList::EntriesEqualJPG(file, before));
  EXPECT_FALSE(TBmpFileList::EntriesEqualJPG(file, far));
  EXPECT_FALSE(TBmpFileList::EntriesEqualJPG(file, otherSize));

  TBmpFileEntry same = file;
  same.FileName = "/A/B.JPG";
  file.FileName = "/a/b.jpg";
  EXPECT_TRUE(TBmpFileList::EntriesEqual(file, same));
  // Between two file records the date has to be equal: a thousandth of a second already sets them
  // apart, while the case of the name does not.
  same.FileDateUTC += second / 1000;
  EXPECT_FALSE(TBmpFileList::EntriesEqual(file, same));
}

// ---------------------------------------------------------------- copies and counts

TEST(BmpFileList, CopiesCountsAndTypedNames)
{
  TBmpFileList list;
  list.AddFile("/m/a.jpg", Time(0), 1, tfbImage);
  list.AddFile("/m/b.mp3", Time(0), 1, tfbSoundMP3);
  list.AddFile("/m/c.wav", Time(0), 1, tfbSoundWAV);
  list.AddFile("/m/d.mid", Time(0), 1, tfbSoundMID);
  list.AddFile("/m/e.txt", Time(0), 1, tfbUnknown);
  list.AddFile("/m/f.png", Time(0), 1, tfbImage);
  EXPECT_EQ(list.ImageCount(), 2);
  EXPECT_EQ(list.SoundCount(), 3);
  list.Delete(0);
  EXPECT_EQ(list.ImageCount(), 1);

  QStringList typed;
  list.GetTypedFileNames({tfbSoundMP3, tfbUnknown}, typed);
  EXPECT_EQ(typed, QStringList({"/m/b.mp3", "/m/e.txt"}));

  // Two entries point at one local variable, so the list only borrows thumbnails; deleting them in
  // Clear would free stack memory.
  TJPGEntry thumbnail("t", 0, 0, 0, 0, false);
  list.Items(0)->JPGEntry = &thumbnail;
  list.Items(1)->JPGEntry = &thumbnail;
  list.Items(1)->Rebuild = true;
  TBmpFileList copy;
  copy.Assign(list);
  ASSERT_EQ(copy.Count(), list.Count());
  for (int i = 0; i < copy.Count(); ++i)
    EXPECT_EQ(copy.Items(i)->JPGEntry, nullptr);
  TBmpFileList missing;
  // Taken over are entries with no thumbnail or with Rebuild set: c.wav has one but is flagged,
  // and b.mp3, linked and not flagged, is left out.
  missing.AssignMissingImages(list);
  EXPECT_EQ(Names(missing), QStringList({"/m/c.wav", "/m/d.mid", "/m/e.txt", "/m/f.png"}));

  list.ThumbModified("/M/B.MP3");
  EXPECT_TRUE(list.Items(0)->Rebuild);
  EXPECT_EQ(list.Items(0)->JPGEntry, nullptr);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ImageCount(), 0);
}

// ---------------------------------------------------------------- dates

TEST(BmpFileList, AddFileConvertsTheFileTime)
{
  // In a POSIX zone string the number is what must be added to local time to reach UTC, so EST5
  // lies five hours behind it, with no summer time.
  const TScopedTimeZone zone("EST5");
  TBmpFileList list;
  // 2020-09-13 12:26:40.5 UTC
  list.AddFile("/d/a.jpg", Time(1600000000, 500000000), 42, tfbImage);
  // Beyond what a date can hold: no date, the file is still listed.
  list.AddFile("/d/b.jpg", Time(std::int64_t(1) << 40), 43, tfbImage);
  const TDateTime utc = datetime::EncodeDateTime(2020, 9, 13, 12, 26, 40, 500);
  EXPECT_NEAR(list.Items(0)->FileDateUTC, utc, 1e-9);
  EXPECT_NEAR(list.Items(0)->FileDateLocal, utc - 5.0 / 24.0, 1e-9);
  EXPECT_EQ(list.Items(0)->FileSize, 42);
  EXPECT_EQ(list.Items(0)->JPGEntry, nullptr);
  EXPECT_FALSE(list.Items(0)->Selected);
  EXPECT_FALSE(list.Items(0)->Rebuild);
  EXPECT_EQ(list.Items(1)->FileDateUTC, 0);
  EXPECT_EQ(list.Items(1)->FileDateLocal, 0);
  EXPECT_EQ(list.Count(), 2);

  // Before 1899-12-30 the date keeps a positive time fraction.
  EXPECT_EQ(FileTimeToUtcDate(Time(-2209161600LL - 86400 + 6 * 3600)), -1.25);
}

TEST(BmpFileList, AddByJPGEntryTakesTheThumbnailsFile)
{
  // The sign runs the other way from everyday use: UTC-2 is two hours ahead of UTC, hence the
  // added 2/24 below.
  const TScopedTimeZone zone("UTC-2");
  TJPGEntryList thumbnails;
  thumbnails.Add(std::make_unique<TJPGEntry>("/t/a.jpg", 44000.25, 5000000000LL, 1, 1, false), false);
  thumbnails.Add(std::make_unique<TJPGEntry>("/t/b.jpg", std::nan(""), 1, 1, 1, false), false);
  TBmpFileList list;
  list.AddFromList(thumbnails);
  ASSERT_EQ(list.Count(), 2);
  const TBmpFileEntry& a = *list.Items(0);
  EXPECT_EQ(a.FileName, "/t/a.jpg");
  EXPECT_EQ(a.FileDateUTC, 44000.25);
  EXPECT_NEAR(a.FileDateLocal, 44000.25 + 2.0 / 24.0, 1e-9);
  EXPECT_EQ(a.FileSize, 5000000000LL);
  EXPECT_EQ(a.ID, 1u);
  EXPECT_EQ(a.FileType, tfbImage);
  EXPECT_EQ(list.Items(1)->ID, 2u);
  EXPECT_EQ(list.Items(1)->FileDateLocal, 0);  // a damaged date has no local time
  // NaN compares false with every number, which breaks the strict ordering a sort relies on, so
  // the sort needs a rule for it; here the damaged date comes first.
  list.SortList(sbTime, true);                 // and does not upset the sort
  EXPECT_EQ(list.Items(0)->FileName, "/t/b.jpg");
}

}  // namespace
