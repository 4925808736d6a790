#include "app/tools/duplicates_search.h"

#include "app/tools/compare_files.h"
#include "core/message_sink.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <map>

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
            (QStringList{Pair("/f/1a", "/f/3a"), Pair("/f/c1", "/f/c2"), Pair("/f/c1", "/f/c3"),
                         Pair("/f/c2", "/f/c3")}));
  // Files of a size of their own are never read; the third copy is read
  // against one copy only, its pair with the other needs no reads.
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
  EXPECT_EQ(passes[0], (QStringList{Pair(a, a2), Pair(a, a3), Pair(a2, a3), Pair(b, b2)}));
  EXPECT_EQ(headers[0], DuplicatesSummary(4, 5));
  EXPECT_EQ(passes[1], (QStringList{Pair(a, a3), Pair(b, b2)}));
  EXPECT_EQ(headers[1], DuplicatesSummary(2, 4));
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(FSink.Messages().empty());
}

}  // namespace
