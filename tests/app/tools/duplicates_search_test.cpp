#include "app/tools/duplicates_search.h"

#include "app/tools/compare_files.h"
#include "core/message_sink.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include <unistd.h>

namespace {

// A pair entry as the search makes it.
QString Pair(const QString& left, const QString& right)
{
  return left + kDuplicatePairSeparator + right;
}

// Files by name, each with its contents: same contents, identical files.
struct TFakeFiles {
  std::map<QString, QByteArray> Contents;
  QStringList Calls;
  std::map<QString, int> Errors;  // a file that gives this result as the first or second
  std::map<QString, int> CallErrors;  // the result of one call, by its entry in Calls

  std::vector<TDuplicateEntry> Entries() const
  {
    std::vector<TDuplicateEntry> entries;
    for (const auto& [name, bytes] : Contents)
      entries.push_back({name, bytes.size()});
    return entries;
  }

  TDuplicateCompare Compare()
  {
    return [this](const QString& a, const QString& b) {
      Calls << QFileInfo(a).fileName() + u'=' + QFileInfo(b).fileName();
      if (const auto it = CallErrors.find(Calls.last()); it != CallErrors.end())
        return it->second;
      if (const auto it = Errors.find(a); it != Errors.end())
        return it->second;
      if (const auto it = Errors.find(b); it != Errors.end())
        return it->second + 1;
      return Contents.at(a) == Contents.at(b) ? int(cfIdentical) : int(cfContentDiffers);
    };
  }
};

TEST(DuplicatesSearch, EveryPairOfASizeGroupIsFound)
{
  TFakeFiles files;
  // Of one size: two copies with another file of that size between them in
  // the size order, and three copies of another file.
  files.Contents = {{"/f/1a", "aaaa"}, {"/f/2x", "xxxx"}, {"/f/3a", "aaaa"},
                    {"/f/c1", "cccccc"}, {"/f/c2", "cccccc"}, {"/f/c3", "cccccc"},
                    {"/f/lone", "l"}, {"/f/other", "ooooooo"}};
  EXPECT_EQ(FindDuplicatePairs(files.Entries(), files.Compare()),
            (QStringList{Pair("/f/1a", "/f/3a"), Pair("/f/c1", "/f/c2"), Pair("/f/c1", "/f/c3")}));
  // Files of a size of their own are never read; the third copy is read
  // against one copy only, and pairs with the first only.
  EXPECT_EQ(files.Calls,
            (QStringList{"1a=2x", "1a=3a", "c1=c2", "c1=c3"}));
}

TEST(DuplicatesSearch, ProgressRunsOverThePairsDecided)
{
  TFakeFiles files;
  // Three different files of 100 bytes (three pairs) and two of 200 (one
  // pair): 500 bytes of pairs.
  files.Contents = {{"/f/a", QByteArray(100, 'a')}, {"/f/b", QByteArray(100, 'b')},
                    {"/f/c", QByteArray(100, 'c')}, {"/f/d", QByteArray(200, 'd')},
                    {"/f/e", QByteArray(200, 'e')}};
  std::vector<int> percents;
  const QStringList pairs = FindDuplicatePairs(
      files.Entries(), files.Compare(),
      [&](int percent, const QString&, const QString&) { percents.push_back(percent); });
  EXPECT_TRUE(pairs.isEmpty());
  EXPECT_EQ(percents, (std::vector<int>{0, 20, 40, 60}));
}

TEST(DuplicatesSearch, AFileThatFailsTakesNoFurtherPart)
{
  TFakeFiles files;
  files.Contents = {{"/f/a", "same"}, {"/f/b", "same"}, {"/f/c", "same"}};
  files.Errors["/f/b"] = cfOpenError1;
  EXPECT_EQ(FindDuplicatePairs(files.Entries(), files.Compare()),
            QStringList{Pair("/f/a", "/f/c")});
  EXPECT_EQ(files.Calls, (QStringList{"a=b", "a=c"}));
}

// The group's first, found identical to the second, then fails against the
// third: the group is the two that are left.
TEST(DuplicatesSearch, AFileThatFailsAfterItJoinedIsInNoPair)
{
  TFakeFiles files;
  files.Contents = {{"/f/a", "same"}, {"/f/b", "same"}, {"/f/c", "same"}};
  files.CallErrors["a=c"] = cfReadError1;
  EXPECT_EQ(FindDuplicatePairs(files.Entries(), files.Compare()),
            QStringList{Pair("/f/b", "/f/c")});
  EXPECT_EQ(files.Calls, (QStringList{"a=b", "a=c", "b=c"}));
}

TEST(DuplicatesSearch, CancelKeepsWhatWasFound)
{
  TFakeFiles files;
  files.Contents = {{"/f/a1", "a"}, {"/f/a2", "a"}, {"/f/b1", "bb"}, {"/f/b2", "bb"}};
  bool cancelled = false;
  const QStringList pairs = FindDuplicatePairs(
      files.Entries(), files.Compare(), {}, [&] { return !files.Calls.isEmpty(); }, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(pairs, QStringList{Pair("/f/a1", "/f/a2")});
  EXPECT_EQ(files.Calls.size(), 1);
}

TEST(DuplicatesSearch, CancelWithinASizeGroupKeepsItsPairsSoFar)
{
  TFakeFiles files;
  files.Contents = {{"/f/a1", "a"}, {"/f/a2", "a"}, {"/f/a3", "a"}};
  bool cancelled = false;
  const QStringList pairs = FindDuplicatePairs(
      files.Entries(), files.Compare(), {}, [&] { return files.Calls.size() == 1; }, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(pairs, QStringList{Pair("/f/a1", "/f/a2")});
  EXPECT_EQ(files.Calls, QStringList{"a1=a2"});
}

struct OrderRow {
  const char* name;
  const char* one;
  const char* two;
  const char* pair;
};
PICROVA_PRINT_ROW_BY_NAME(OrderRow)

class DuplicatePairOrder : public ::testing::TestWithParam<OrderRow> {};

TEST_P(DuplicatePairOrder, FirstFileOfThePair)
{
  const OrderRow& row = GetParam();
  const QString one = QString::fromUtf8(row.one);
  const QString two = QString::fromUtf8(row.two);
  const QString pair = QString::fromUtf8(row.pair).replace(u'\n', kDuplicatePairSeparator);
  EXPECT_EQ(DuplicatePair(one, two), pair);
  EXPECT_EQ(DuplicatePair(two, one), pair);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DuplicatePairOrder,
    ::testing::Values(
        OrderRow{"FolderBeforeItsSubFolder", "/p/sub/a.jpg", "/p/a.jpg", "/p/a.jpg\n/p/sub/a.jpg"},
        OrderRow{"ShorterFolderPathEvenWithALongerName", "/pp/b.jpg", "/p/longer.jpg",
                 "/p/longer.jpg\n/pp/b.jpg"},
        OrderRow{"ShorterName", "/p/abc.jpg", "/p/ab.jpg", "/p/ab.jpg\n/p/abc.jpg"},
        OrderRow{"NameIgnoringCase", "/p/B.jpg", "/p/a.jpg", "/p/a.jpg\n/p/B.jpg"},
        OrderRow{"FullNameIgnoringCase", "/q/a.jpg", "/P/a.jpg", "/P/a.jpg\n/q/a.jpg"},
        OrderRow{"ExactFullNameLast", "/p/a.jpg", "/p/A.jpg", "/p/A.jpg\n/p/a.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DuplicatesSearch, SummaryInTheLocalesNumbers)
{
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(DuplicatesSummary(1234, 56789),
            QStringLiteral("1,234 identical file pairs have been found out of a 56,789 files."));
  QLocale::setDefault(previous);
}

// The search on files of a folder, through CompareFiles and the wait window.
class DuplicatesOnDisk : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes)
  {
    const QString path = QDir(FDir.path()).filePath(name);
    testenv::WriteFile(path, bytes);
    return path;
  }
  QString Path(const QString& name) const { return QDir(FDir.path()).filePath(name); }

  // The folder's files, listed anew each time, as the window's relisting does.
  std::vector<TDuplicateEntry> Listing() const
  {
    std::vector<TDuplicateEntry> entries;
    for (const QFileInfo& file : QDir(FDir.path()).entryInfoList(QDir::Files, QDir::Name))
      entries.push_back({file.absoluteFilePath(), file.size()});
    return entries;
  }

  QTemporaryDir FDir;
  TRecordingMessageSink FSink;
  TScopedMessageSink FScoped{&FSink};
};

// A symbolic link and a hard link beside their file are the file met again:
// no pair (deleting one name would free nothing, or leave a dangling link),
// while a true copy still pairs with the file itself, never with its link.
TEST_F(DuplicatesOnDisk, OneFileMetUnderSeveralNamesIsNoPair)
{
  const QString a = Write("a.jpg", "same");
  ASSERT_TRUE(QFile::link(a, Path("a-link.jpg")));
  ASSERT_EQ(::link(QFile::encodeName(a).constData(),
                   QFile::encodeName(Path("a-hard.jpg")).constData()),
            0);
  std::vector<TDuplicateEntry> entries = Listing();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(SearchDuplicates(nullptr, entries, nullptr).isEmpty());

  const QString copy = Write("z-copy.jpg", "same");
  const QStringList pairs = SearchDuplicates(nullptr, Listing(), nullptr);
  ASSERT_EQ(pairs.size(), 1);
  EXPECT_EQ(DuplicatePairRight(pairs[0]), copy);
  EXPECT_NE(DuplicatePairLeft(pairs[0]), Path("a-link.jpg"));
  EXPECT_TRUE(FSink.Messages().empty());
}

TEST_F(DuplicatesOnDisk, OpenErrorsAreShownAndTheSearchGoesOn)
{
  const QString a = Write("a.jpg", "same");
  const QString b = Write("b.jpg", "same");
  std::vector<TDuplicateEntry> entries = Listing();
  // Listed, but gone since.
  entries.push_back({Path("gone.jpg"), 4});
  bool cancelled = true;
  EXPECT_EQ(SearchDuplicates(nullptr, entries, &cancelled), QStringList{Pair(a, b)});
  EXPECT_FALSE(cancelled);
  ASSERT_EQ(FSink.Messages().size(), 1u);
  EXPECT_EQ(FSink.Messages()[0].dlgType, mtError);
  EXPECT_EQ(FSink.Messages()[0].msg, QStringLiteral("File open error \"%1\".").arg(Path("gone.jpg")));
}

TEST_F(DuplicatesOnDisk, FewerThanTwoEntriesDoNothing)
{
  Write("a.jpg", "one");
  bool dialog = false;
  ExecuteDuplicatesSearch({nullptr, [this] { return Listing(); }, nullptr, {},
                           [&](const QString&, const QStringList&, bool&, bool&) {
                             return dialog = true;
                           }});
  EXPECT_FALSE(dialog);
  EXPECT_TRUE(FSink.Messages().empty());
}

TEST_F(DuplicatesOnDisk, NoPairsGiveTheSummaryAsInformation)
{
  Write("a.jpg", "one");
  Write("b.jpg", "two");
  Write("c.jpg", "three");
  ExecuteDuplicatesSearch({nullptr, [this] { return Listing(); }, nullptr, {}, {}});
  ASSERT_EQ(FSink.Messages().size(), 1u);
  EXPECT_EQ(FSink.Messages()[0].dlgType, mtInformation);
  EXPECT_EQ(FSink.Messages()[0].msg, DuplicatesSummary(0, 3));
}

TEST_F(DuplicatesOnDisk, CompareAgainSearchesWhatIsLeft)
{
  const QString a = Write("a.jpg", "aaaa");
  const QString a2 = Write("a2.jpg", "aaaa");
  const QString a3 = Write("a3.jpg", "aaaa");
  const QString b = Write("b.jpg", "bb");
  const QString b2 = Write("b2.jpg", "bb");
  std::vector<QStringList> passes;
  std::vector<QString> headers;
  int refreshes = 0;
  ExecuteDuplicatesSearch(
      {nullptr, [this] { return Listing(); }, nullptr, [&] { ++refreshes; },
       [&](const QString& header, const QStringList& pairs, bool& redo, bool& changed) {
         passes.push_back(pairs);
         headers.push_back(header);
         // The first pass: a copy goes behind the search's back, then
         // "Compare again".
         redo = passes.size() == 1;
         changed = false;
         if (redo)
           QFile::remove(a2);
         return true;
       }});
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0], (QStringList{Pair(a, a2), Pair(a, a3), Pair(b, b2)}));
  EXPECT_EQ(headers[0], DuplicatesSummary(3, 5));
  EXPECT_EQ(passes[1], (QStringList{Pair(a, a3), Pair(b, b2)}));
  EXPECT_EQ(headers[1], DuplicatesSummary(2, 4));
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(FSink.Messages().empty());
}

// Identical files of one set: all but the last in the sub-folder "a", which
// puts them first in the listing and in the size order, the last in the
// folder itself, which makes it their first in pair order. With a stranger,
// a file of their size with its last byte changed stands between the first
// two of them.
struct TCopySet {
  const char* stem;
  int copies;
  qsizetype size;
  bool stranger = false;
};

struct GroupsRow {
  const char* name;
  std::vector<TCopySet> sets;
  int pairs;
};
PICROVA_PRINT_ROW_BY_NAME(GroupsRow)

class DuplicateGroupsOnDisk : public DuplicatesOnDisk,
                              public ::testing::WithParamInterface<GroupsRow> {
 protected:
  static QByteArray Bytes(qsizetype size, int seed)
  {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
      bytes[i] = char((i * 131 + seed * 7919) % 251);
    return bytes;
  }

  // The tree's files, sub-folders included, by full name.
  std::vector<TDuplicateEntry> TreeListing() const
  {
    std::vector<TDuplicateEntry> entries;
    QDirIterator it(FDir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      entries.push_back({it.filePath(), it.fileInfo().size()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const TDuplicateEntry& x, const TDuplicateEntry& y) { return x.FileName < y.FileName; });
    return entries;
  }
};

TEST_P(DuplicateGroupsOnDisk, EachFileOfAGroupPairsWithItsFirst)
{
  const GroupsRow& row = GetParam();
  QStringList expected;
  // Each stranger with the copies it must stand between.
  std::vector<std::array<QString, 3>> strangers;
  for (std::size_t k = 0; k < row.sets.size(); ++k) {
    const TCopySet& set = row.sets[k];
    const QByteArray bytes = Bytes(set.size, int(k));
    const QString stem = QString::fromLatin1(set.stem);
    QStringList copies;
    for (int i = 0; i + 1 < set.copies; ++i)
      copies << Write(QStringLiteral("a/%1%2").arg(stem).arg(i), bytes);
    const QString first = Write(QStringLiteral("%1%2").arg(stem).arg(set.copies - 1), bytes);
    for (const QString& copy : copies)
      expected << Pair(first, copy);
    if (set.stranger) {
      QByteArray other = bytes;
      other[other.size() - 1] = char(other[other.size() - 1] ^ 1);
      strangers.push_back({Write(QStringLiteral("a/%1_other").arg(stem), other), copies.value(0),
                           set.copies > 2 ? copies.value(1) : first});
    }
  }
  const std::vector<TDuplicateEntry> entries = TreeListing();
  // The fixture as meant: in the size order (the listing's order within a
  // size) a stranger stands between two copies of its set.
  std::vector<TDuplicateEntry> bySize = entries;
  std::stable_sort(bySize.begin(), bySize.end(),
                   [](const TDuplicateEntry& x, const TDuplicateEntry& y) { return x.Size < y.Size; });
  for (const auto& [stranger, before, after] : strangers) {
    const auto at = std::find_if(bySize.begin(), bySize.end(),
                                 [&](const TDuplicateEntry& e) { return e.FileName == stranger; });
    ASSERT_TRUE(at != bySize.begin() && at != bySize.end() && at + 1 != bySize.end());
    EXPECT_EQ((at - 1)->FileName, before);
    EXPECT_EQ((at + 1)->FileName, after);
  }

  const QStringList pairs = SearchDuplicates(nullptr, entries, nullptr);
  EXPECT_EQ(pairs.size(), row.pairs);
  QStringList sortedPairs = pairs;
  sortedPairs.sort();
  expected.sort();
  EXPECT_EQ(sortedPairs, expected);

  QString header;
  ExecuteDuplicatesSearch({nullptr, [this] { return TreeListing(); }, nullptr, {},
                           [&](const QString& h, const QStringList&, bool& redo, bool& changed) {
                             header = h;
                             redo = changed = false;
                             return true;
                           }});
  EXPECT_EQ(header, DuplicatesSummary(row.pairs, qsizetype(entries.size())));
  EXPECT_TRUE(FSink.Messages().empty());
}

const TCopySet kTenPng{"png", 10, 3000};
const TCopySet kThreeJpeg{"jpeg", 3, 2000};
const TCopySet kApart{"apart", 2, 700, true};
// Eight pairs, all of one size.
const std::vector<TCopySet> kEightPairs = {{"p0_", 2, 500}, {"p1_", 2, 500}, {"p2_", 2, 500},
                                           {"p3_", 2, 500}, {"p4_", 2, 500}, {"p5_", 2, 500},
                                           {"p6_", 2, 500}, {"p7_", 2, 500}};

std::vector<TCopySet> AllSets()
{
  std::vector<TCopySet> sets{kTenPng, kThreeJpeg};
  sets.insert(sets.end(), kEightPairs.begin(), kEightPairs.end());
  sets.push_back(kApart);
  return sets;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, DuplicateGroupsOnDisk,
    ::testing::Values(GroupsRow{"TenIdentical", {kTenPng}, 9},
                      GroupsRow{"ThreeIdentical", {kThreeJpeg}, 2},
                      GroupsRow{"EightPairsOfOneSize", kEightPairs, 8},
                      GroupsRow{"TwoApartInTheSizeOrder", {kApart}, 1},
                      // 19 pairs of the first three, one of the last.
                      GroupsRow{"AllInOneTree", AllSets(), 20}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
