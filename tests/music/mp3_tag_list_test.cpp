/*
 * Checks the two kinds of list of MP3 records: TMP3TagList, which keeps its own copies, and
 * TMP3TagRefList, which points to records held elsewhere. Most tests fill an owning list with
 * records made in memory, run one operation and compare the file names in list order. Queries and
 * searches write their finds into a reference list, whose entries are good only as long as the
 * owning list keeps the records. Lookup by name needs the internal order, and several tests follow
 * when a list has it. The last group works on real files and a play list in a temporary folder.
 */
#include "music/mp3_tag_list.h"

#include "music/m3u_playlist.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Sets only the fields that most tests need. Others, such as genre or bit rate, are set afterwards
// through the pointer AddTag returns.
TMP3Tag Rec(const QString& file, const QString& title = {}, const QString& artist = {},
            const QString& album = {}, int track = 0, int duration = 0)
{
  TMP3Tag t;
  t.FileName = file;
  t.Title = title;
  t.Artist = artist;
  t.Album = album;
  t.Track = static_cast<std::uint16_t>(track);
  t.Duration = duration;
  return t;
}

QStringList Names(const TMP3TagRefList& list)
{
  QStringList names;
  // Without a slash lastIndexOf gives -1, so the cut starts at 0 and "loose.mp3" stays whole.
  // Files of one name in different folders look the same here.
  for (PMP3Tag t : list.Items())
    names.append(t->FileName.mid(t->FileName.lastIndexOf(u'/') + 1));
  return names;
}

struct SortRow {
  const char* name;
  TMP3SortBy sortBy;
  QStringList order;
};
PICROVA_PRINT_ROW_BY_NAME(SortRow)

class MP3Sort : public ::testing::TestWithParam<SortRow> {};

TEST_P(MP3Sort, OrdersByTheKey)
{
  TMP3TagList list;
  auto add = [&](const char* file, const char* title, const char* artist, const char* album,
                 int track, int duration, const char* genre, const char* year, int bitRate,
                 int sampleRate) {
    // The pointer leads to the list's own copy, so the fields set below reach the record that gets
    // sorted.
    PMP3Tag t = list.AddTag(Rec(QString("/m/") + file, title, artist, album, track, duration));
    t->Genre = genre;
    t->Year = year;
    t->BitRate = static_cast<std::uint16_t>(bitRate);
    t->SampleRate = static_cast<std::uint16_t>(sampleRate);
  };
  add("c.mp3", "beta", "Zed", "X", 2, 300, "Rock", "1999", 128, 44100);
  add("a.mp3", "", "Abe", "Y", 1, 100, "Pop", "2001", 320, 22050);
  add("B.mp3", "beta", "Abe", "X", 9, 200, "Jazz", "1980", 64, 48000);
  add("d.mp3", "Beta", "Abe", "X", 3, 50, "Rock", "2010", 192, 32000);
  list.Sortby(GetParam().sortBy);
  EXPECT_EQ(Names(list), GetParam().order);
  // Only the internal order counts as sorted. Even the file name key, which moves nothing, leaves
  // the list marked.
  EXPECT_EQ(list.SortRequired(), GetParam().sortBy != sbInternal);
}

// The records are added as c, a, B, d. Internal order compares character codes, so "B" comes
// before "a". By artist, Abe's records come first: album X with tracks 3 (d) and 9 (B), then album
// Y (a), and Zed's c last.
INSTANTIATE_TEST_SUITE_P(
    Rows, MP3Sort,
    ::testing::Values(
        SortRow{"internal_ordinal_case_sensitive", sbInternal, {"B.mp3", "a.mp3", "c.mp3", "d.mp3"}},
        SortRow{"folder_same_as_file_name", sbFolder, {"B.mp3", "a.mp3", "c.mp3", "d.mp3"}},
        SortRow{"file_name_keeps_order", sbFileName, {"c.mp3", "a.mp3", "B.mp3", "d.mp3"}},
        // "Beta" < "a.mp3" (file name for the empty title) < "beta"; ties by artist.
        SortRow{"title_then_artist", sbTitle, {"d.mp3", "a.mp3", "B.mp3", "c.mp3"}},
        SortRow{"artist_album_track", sbArtist, {"d.mp3", "B.mp3", "a.mp3", "c.mp3"}},
        SortRow{"album_track", sbAlbum, {"c.mp3", "d.mp3", "B.mp3", "a.mp3"}},
        SortRow{"duration", sbDuration, {"d.mp3", "a.mp3", "B.mp3", "c.mp3"}},
        SortRow{"genre_text", sbGenre, {"B.mp3", "a.mp3", "c.mp3", "d.mp3"}},
        SortRow{"year_text", sbYear, {"B.mp3", "c.mp3", "a.mp3", "d.mp3"}},
        SortRow{"track", sbTrack, {"a.mp3", "c.mp3", "d.mp3", "B.mp3"}},
        SortRow{"bit_rate", sbBitRate, {"B.mp3", "c.mp3", "d.mp3", "a.mp3"}},
        SortRow{"sample_rate", sbSampleRate, {"a.mp3", "d.mp3", "c.mp3", "B.mp3"}}));

TEST(MP3TagList, FastFindIndexTellsNamesThatDifferOnlyInCase)
{
  TMP3TagList list;
  // Each title repeats the full name, so the record found tells which name was matched, whatever
  // its index.
  for (const char* name : {"/m/b.mp3", "/m/A.mp3", "/m/a.mp3", "/M/a.mp3", "/m/B.mp3"})
    list.AddTag(Rec(name, name));
  for (const char* name : {"/m/b.mp3", "/m/A.mp3", "/m/a.mp3", "/M/a.mp3", "/m/B.mp3"}) {
    const int index = list.FastFindIndex(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(list.GetEntry(index)->Title, name);
  }
  // The lookups leave the list in internal order.
  EXPECT_FALSE(list.SortRequired());
  // Differs only in case from three of the names added, so a comparison that ignores case would
  // find one.
  EXPECT_EQ(list.FastFindIndex("/M/A.mp3"), -1);
  EXPECT_EQ(list.FastFindIndex("/m/c.mp3"), -1);
  EXPECT_EQ(list.FastFindIndex(""), -1);
  TMP3TagList empty;
  EXPECT_EQ(empty.FastFindIndex("/m/a.mp3"), -1);
}

TEST(MP3TagList, FastFindIndexInAReferenceListFilledOutOfOrder)
{
  TMP3TagList index;
  for (const char* name : {"/m/z.mp3", "/m/y.mp3", "/m/x.mp3"})
    index.AddTag(Rec(name));
  TMP3TagRefList view;
  view.AddFromList(index);
  // Added first but found at 2: the lookup sorts the list to x, y, z before it searches. An index
  // taken before a lookup may therefore point to another record after it.
  EXPECT_EQ(view.FastFindIndex("/m/z.mp3"), 2);
  EXPECT_EQ(view.FastFindIndex("/m/x.mp3"), 0);
}

TEST(MP3TagList, OwningListCopiesAndFreesItsRecords)
{
  TMP3Tag source = Rec("/m/a.mp3", "Before", {}, {}, 0, 1000);
  TMP3TagList list;
  PMP3Tag copy = list.AddTag(source);
  source.Title = "After";
  // AddTag stored a copy, so a later change to the source does not reach the list.
  EXPECT_EQ(copy->Title, "Before");
  EXPECT_EQ(list.LastTag(), copy);
  EXPECT_EQ(list.GetEntry(0), copy);
  EXPECT_EQ(list.GetEntry(1), nullptr);
  EXPECT_EQ(list.GetEntry(-1), nullptr);

  TMP3TagList second;
  second.AddFromList(list);
  ASSERT_EQ(second.Count(), 1);
  // An owning list filled from another copies the records again, so neither depends on the other's
  // lifetime.
  EXPECT_NE(second.GetEntry(0), copy);
  EXPECT_EQ(second.TotalDuration(), 1000);

  TMP3TagRefList view;
  view.AddFromList(list);
  // A reference list takes the pointer itself. It must not be used once `list` has freed the
  // record.
  EXPECT_EQ(view.GetEntry(0), copy);
}

TEST(MP3TagList, TotalsFollowAddsDeletesAndClear)
{
  TMP3TagList list;
  list.AddTag(Rec("/m/a.mp3", {}, {}, {}, 0, 1000));
  PMP3Tag b = list.AddTag(Rec("/m/b.mp3", {}, {}, {}, 0, 2500));
  list.InsertTag(0, Rec("/m/c.mp3", {}, {}, {}, 0, 500));
  // 1000 + 2500 + 500, the inserted record counting like the added ones.
  EXPECT_EQ(list.TotalDuration(), 4000);

  TMP3TagRefList doomed;
  doomed.AddFromList(list);
  // Clearing a reference list must leave the records alone. The query below still finds all three,
  // with their total of 4000.
  doomed.Clear();
  TMP3TagRefList one;
  list.QueryFolder("/m/", one);
  ASSERT_EQ(one.Count(), 3);
  EXPECT_EQ(one.TotalDuration(), 4000);

  TMP3TagRefList onlyB;
  // These records have no title, so the search goes by their file names.
  list.SearchTitles("b.mp3", onlyB);
  ASSERT_EQ(onlyB.Count(), 1);
  ASSERT_EQ(onlyB.GetEntry(0), b);
  list.DeleteTags(onlyB);
  EXPECT_EQ(list.Count(), 2);
  // 4000 less the 2500 of b. The record inserted at 0 still leads the two that remain.
  EXPECT_EQ(list.TotalDuration(), 1500);
  EXPECT_EQ(Names(list), (QStringList{"c.mp3", "a.mp3"}));

  TMP3TagRefList assigned;
  list.PlayLists.append("/m/x.m3u");
  // Takes over entries, total and play lists. The copy is marked as unsorted, and c does stand
  // before a in it.
  assigned.FastAssign(list);
  EXPECT_EQ(assigned.Count(), 2);
  EXPECT_EQ(assigned.TotalDuration(), 1500);
  EXPECT_EQ(assigned.PlayLists, QStringList{"/m/x.m3u"});
  EXPECT_TRUE(assigned.SortRequired());

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.TotalDuration(), 0);
  EXPECT_TRUE(list.PlayLists.isEmpty());
  // An empty list counts as sorted.
  EXPECT_FALSE(list.SortRequired());
}

TEST(MP3TagList, InsertFromListAt)
{
  TMP3TagList list;
  for (const char* name : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"})
    list.AddTag(Rec(name));
  TMP3TagList other;
  other.AddTag(Rec("/m/x.mp3"));
  other.AddTag(Rec("/m/y.mp3"));

  list.InsertFromListAt(3, other);  // Count: nothing
  list.InsertFromListAt(-1, other);
  EXPECT_EQ(Names(list), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
  list.InsertFromListAt(1, other);
  // The records go in before the entry that stood at 1 and keep their own order.
  EXPECT_EQ(Names(list), (QStringList{"a.mp3", "x.mp3", "y.mp3", "b.mp3", "c.mp3"}));

  TMP3TagRefList view;
  view.AddFromList(list);
  view.InsertFromListAt(0, other);
  EXPECT_EQ(view.GetEntry(0), other.GetEntry(0));
  EXPECT_EQ(view.Count(), 7);
  // With 5 records, InsertTag takes index 5 and appends, while 6 gives null. InsertFromListAt
  // above is stricter and ignores an index equal to the count.
  EXPECT_EQ(list.InsertTag(6, Rec("/m/z.mp3")), nullptr);
  EXPECT_NE(list.InsertTag(5, Rec("/m/z.mp3")), nullptr);
  EXPECT_EQ(Names(list).last(), "z.mp3");
}

// A reference list filled with chosen records.
class PickList : public TMP3TagRefList {
public:
  // Opens the base class's AddEntry, so a test can pick records one by one in an order of its own.
  void Add(PMP3Tag tag) { AddEntry(tag); }
};

struct MoveRow {
  const char* name;
  int index;
  QStringList moved;
  QStringList result;
};
PICROVA_PRINT_ROW_BY_NAME(MoveRow)

class MP3MoveTags : public ::testing::TestWithParam<MoveRow> {};

TEST_P(MP3MoveTags, MovesInSourceOrder)
{
  TMP3TagList list;
  for (const char* name : {"a", "b", "c", "d", "e"})
    list.AddTag(Rec(QString("/m/") + name));
  PickList picked;
  for (const QString& name : GetParam().moved)
    picked.Add(list.GetEntry(list.FastFindIndex("/m/" + name)));
  // This key keeps the order a to e, as the sort rows above show, but marks the list as unsorted.
  list.Sortby(sbFileName);
  list.MoveTagsTo(GetParam().index, picked);
  QStringList names;
  for (PMP3Tag t : list.Items())
    names.append(t->FileName.mid(3));
  EXPECT_EQ(names, GetParam().result);
}

// The index names an entry of the list before the move. Records from before it land behind that
// entry, records from after it land in front. In "both_sides" the entry is c: e goes in front of
// it and a behind it, giving b, e, c, a, d. An index equal to the count moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, MP3MoveTags,
    ::testing::Values(MoveRow{"from_before", 3, {"a", "b"}, {"c", "d", "a", "b", "e"}},
                      MoveRow{"from_behind", 1, {"d", "e"}, {"a", "d", "e", "b", "c"}},
                      MoveRow{"both_sides", 2, {"e", "a"}, {"b", "e", "c", "a", "d"}},
                      MoveRow{"out_of_range", 5, {"a"}, {"a", "b", "c", "d", "e"}}));

// The folders, artists and genres include pairs that differ only in case, and some fields are
// empty, so the tests show where case and missing values matter.
class MP3Index : public ::testing::Test {
protected:
  TMP3TagList list;

  void SetUp() override
  {
    auto add = [&](const char* file, const char* title, const char* artist, const char* album,
                   const char* genre) {
      PMP3Tag t = list.AddTag(Rec(file, title, artist, album));
      t->Genre = genre;
    };
    add("/music/rock/b.mp3", "Love Me Do", "", "Please", "Rock");
    add("/music/Rock/a.mp3", "Love Love Me Do", "beatles", "With", "Pop");
    add("/music/rock/c.mp3", "Help", "Beatles", "Help!", "rock");
    add("/music/pop/d.mp3", "", "Abba", "", "Pop");
    add("loose.mp3", "Loose", "", "", "");
  }
};

TEST_F(MP3Index, FiltersListDistinctValuesInTheirOrderOnACopy)
{
  // The stale entry shows that a filter replaces what the target held.
  QStringList values{"left over"};
  list.FilterFolders(values);
  // Two files share "/music/rock/", which is listed once. The file without a folder adds no entry,
  // while an empty artist, album or genre below does give an empty one.
  EXPECT_EQ(values, (QStringList{"/music/Rock/", "/music/pop/", "/music/rock/"}));
  list.FilterArtists(values);
  EXPECT_EQ(values, (QStringList{"", "Abba", "Beatles", "beatles"}));
  list.FilterAlbums(values);
  EXPECT_EQ(values, (QStringList{"", "Help!", "Please", "With"}));
  list.FilterGenres(values);
  EXPECT_EQ(values, (QStringList{"", "Pop", "Rock", "rock"}));
  EXPECT_EQ(list.GetEntry(0)->FileName, "/music/rock/b.mp3");  // order kept
}

TEST_F(MP3Index, QueriesMatchAndKeepTheListOrder)
{
  TMP3TagRefList target;
  list.QueryFolder("/music/rock/", target);
  EXPECT_EQ(Names(target), (QStringList{"b.mp3", "c.mp3"}));  // "/music/Rock/" is another folder
  // The target is reused without clearing, so each query must replace the finds of the one before.
  // Artist, album and genre ignore case, the folder does not.
  list.QueryArtist("BEATLES", target);
  EXPECT_EQ(Names(target), (QStringList{"a.mp3", "c.mp3"}));
  list.QueryAlbum("help!", target);
  EXPECT_EQ(Names(target), (QStringList{"c.mp3"}));
  list.QueryGenre("rock", target);
  EXPECT_EQ(Names(target), (QStringList{"b.mp3", "c.mp3"}));
  // An empty genre matches only records without one, unlike an empty search, which finds all.
  list.QueryGenre("", target);
  EXPECT_EQ(Names(target), (QStringList{"loose.mp3"}));
}

struct SearchRow {
  const char* name;
  int field;  // 0 titles, 1 artists, 2 albums
  QString search;
  QStringList found;
};
PICROVA_PRINT_ROW_BY_NAME(SearchRow)

class MP3Search : public MP3Index, public ::testing::WithParamInterface<SearchRow> {};

TEST_P(MP3Search, EveryWordMustOccur)
{
  TMP3TagRefList target;
  switch (GetParam().field) {
  case 0:
    list.SearchTitles(GetParam().search, target);
    break;
  case 1:
    list.SearchArtists(GetParam().search, target);
    break;
  default:
    list.SearchAlbums(GetParam().search, target);
  }
  EXPECT_EQ(Names(target), GetParam().found);
}

// "Love Me Do" fails "love love" because it holds the word once. Finds come sorted by the field
// searched, not in list order: "Beatles" (c) precedes "beatles" (a), though a was added first.
INSTANTIATE_TEST_SUITE_P(
    Rows, MP3Search,
    ::testing::Values(
        SearchRow{"all_words_any_order", 0, "do LOVE", {"a.mp3", "b.mp3"}},
        SearchRow{"word_twice_must_occur_twice", 0, "love love", {"a.mp3"}},
        SearchRow{"part_of_a_word", 0, "elp", {"c.mp3"}},
        SearchRow{"file_name_for_empty_title", 0, "d.mp3", {"d.mp3"}},
        // Sorted by title: "Help" < "Loose" < "Love Love Me Do" < "Love Me Do" < "d.mp3".
        SearchRow{"empty_search_all_by_title", 0, "", {"c.mp3", "loose.mp3", "a.mp3", "b.mp3", "d.mp3"}},
        SearchRow{"blanks_only", 0, "   ", {"c.mp3", "loose.mp3", "a.mp3", "b.mp3", "d.mp3"}},
        SearchRow{"artists_ignore_case", 1, "BEAT", {"c.mp3", "a.mp3"}},
        SearchRow{"albums", 2, "help", {"c.mp3"}},
        SearchRow{"no_match", 0, "yesterday", {}}));

TEST(MP3TagList, ANDSearch)
{
  // With no words there is nothing that could be missing.
  EXPECT_TRUE(TMP3TagRefList::ANDSearch({}, "anything"));
  // Each find is taken out of the text before the next word is sought, so the same word twice
  // needs two places.
  EXPECT_TRUE(TMP3TagRefList::ANDSearch({"ab", "ab"}, "abab"));
  EXPECT_FALSE(TMP3TagRefList::ANDSearch({"ab", "ab"}, "ab"));
  // Removing the first find joins its neighbours: "a" + "b" make "ab".
  EXPECT_TRUE(TMP3TagRefList::ANDSearch({"xx", "ab"}, "axxb"));
  // Case counts here, though the searches above ignore it.
  EXPECT_FALSE(TMP3TagRefList::ANDSearch({"A"}, "a"));
}

TEST(MP3TagList, SortPlayLists)
{
  TMP3TagList list;
  for (const char* name : {"/z/b.m3u", "/a/B.m3u", "/y/a.m3u", "/A/b.m3u"})
    list.AddPlayList(name);
  list.SortPlayLists();
  // The file name outranks the folder, so "/y/a.m3u" leads. Case is ignored between names, or "B"
  // would come before "a". Equal names do not keep the order of adding: "/z/b.m3u" was added first
  // and ends last.
  EXPECT_EQ(list.PlayLists, (QStringList{"/y/a.m3u", "/a/B.m3u", "/A/b.m3u", "/z/b.m3u"}));
}

class MP3IndexFiles : public ::testing::Test {
protected:
  QTemporaryDir dir;

  QString Make(const QString& name, const QByteArray& title)
  {
    const QString path = dir.filePath(name);
    // An ID3v1 tag is the last block of a file, so it goes after the audio.
    testenv::WriteFile(path, mp3fix::Frames(mp3fix::THeader{}, 417, 50) + mp3fix::ID3v1Block(title));
    return path;
  }
};

TEST_F(MP3IndexFiles, AddTagsReadsFilesAndSkipsMissingOnes)
{
  const QString a = Make("a.mp3", "Song A");
  const QString b = Make("sub/b.mp3", "Song B");
  TMP3TagList list;
  EXPECT_FALSE(list.AddTag(dir.filePath("missing.mp3")));
  // The missing file stands in the middle to show that reading goes on past it.
  list.AddTags({a, dir.filePath("missing.mp3"), b});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetEntry(0)->Title, "Song A");
  EXPECT_EQ(list.GetEntry(1)->Title, "Song B");
  EXPECT_TRUE(list.GetEntry(1)->Valid);
  // Both files hold the same audio, so the total is twice the duration of one.
  EXPECT_EQ(list.TotalDuration(), 2 * list.GetEntry(0)->Duration);
}

TEST_F(MP3IndexFiles, PlayListsAddAndQueryInTheirOrder)
{
  const QString a = Make("a.mp3", "Song A");
  const QString b = Make("sub/b.mp3", "Song B");
  const QString m3u = dir.filePath("list.m3u");
  // The entries are relative to the play list's folder, one names no existing file, and their
  // order differs from that of the names.
  ASSERT_TRUE(SaveM3UPlayList(m3u, {"sub/b.mp3", "gone.mp3", "a.mp3"}, true));

  TMP3TagList playList;
  playList.AddM3U(m3u);
  EXPECT_EQ(Names(playList), (QStringList{"b.mp3", "a.mp3"}));

  TMP3TagList index;
  index.AddTags({a, b});
  TMP3TagRefList view;
  index.QueryPlayList(m3u, view);
  EXPECT_EQ(Names(view), (QStringList{"b.mp3", "a.mp3"}));
  // The view points to the index's own record and does not read the file into a new one.
  EXPECT_EQ(view.GetEntry(1), index.GetEntry(index.FastFindIndex(a)));

  // A missing play list throws, while a missing music file is just skipped.
  EXPECT_THROW(index.QueryPlayList(dir.filePath("missing.m3u"), view), std::runtime_error);
  EXPECT_THROW(playList.AddM3U(dir.filePath("missing.m3u")), std::runtime_error);
}

}  // namespace
