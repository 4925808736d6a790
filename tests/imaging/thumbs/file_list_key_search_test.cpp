/*
 * Types keys into a TFileListKeySearch over a small list and checks which entry it selects. Keys
 * only gather in the sequence; a tick more than half a second after the last one runs the search,
 * from the entry after the last selected one and round to it, and the callback reports the hit.
 * Time comes from a manual clock, so nothing happens until a test advances it and ticks.
 */
#include "imaging/thumbs/file_list_key_search.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class KeySearch : public ::testing::Test {
protected:
  KeySearch()
  {
    // The indices used below follow from this order: apple 0, banana 1, abc 2, Abd 3, cherry 4.
    for (const char* name : {"apple.jpg", "banana.jpg", "abc.jpg", "Abd.jpg", "cherry.jpg"})
      FList.AddFile(QStringLiteral("/photos/") + QLatin1String(name), timespec{}, 1, tfbImage);
    // Notes the index during the callback, because SelectedIndex is back at -1 by the next tick.
    FSearch.SetOnIndexChange([this] { FChanges.push_back(FSearch.SelectedIndex()); });
  }

  void Select(int index) { FList.SelectIndexEntry(index, true); }
  void Type(const char* keys)
  {
    for (const char* k = keys; *k; ++k)
      FSearch.KeyPress(QChar::fromLatin1(*k));
  }
  // Ticks of the 100 ms timer up to `ms` after the clock's present time.
  void TickFor(std::uint32_t ms)
  {
    for (std::uint32_t t = 0; t < ms; t += 100) {
      FClock.Advance(100);
      FSearch.Tick();
    }
  }

  // The clock and the list come before FSearch, which is built from both and must be destroyed
  // first.
  TManualTickClock FClock{10000};
  TBmpFileList FList;
  TFileListKeySearch FSearch{FList, &FClock};
  std::vector<int> FChanges;
};

TEST_F(KeySearch, SearchesHalfASecondAfterTheLastKey)
{
  Select(0);
  Type("a");
  FClock.Advance(100);
  Type("b");
  EXPECT_TRUE(FSearch.TimerActive());
  TickFor(500);  // 500 ms after the last key: not yet
  EXPECT_TRUE(FChanges.empty());
  TickFor(100);
  // "ab" after the last selected entry: abc.jpg, not apple.jpg.
  EXPECT_EQ(FChanges, std::vector<int>({2}));
  EXPECT_FALSE(FSearch.TimerActive());
  EXPECT_TRUE(FList.Items(2)->Selected);
  EXPECT_FALSE(FList.Items(0)->Selected);
  FSearch.Tick();
  EXPECT_EQ(FSearch.SelectedIndex(), -1);
}

TEST_F(KeySearch, ExtendsTheSequenceWithinASecondOfAFind)
{
  Select(0);
  Type("a");
  TickFor(600);
  EXPECT_EQ(FChanges, std::vector<int>({2}));
  FClock.Advance(300);  // under a second since the find
  Type("b");
  EXPECT_EQ(FSearch.KeySequence(), "ab");
  TickFor(600);
  // Case is ignored; the search starts after abc.jpg.
  EXPECT_EQ(FChanges, std::vector<int>({2, 3}));
}

TEST_F(KeySearch, WrapsRoundToTheStart)
{
  Select(3);
  Type("ap");
  TickFor(600);
  EXPECT_EQ(FChanges, std::vector<int>({0}));
  // The last selected entry itself comes last.
  Type("p");
  TickFor(600);
  EXPECT_EQ(FChanges, std::vector<int>({0, 0}));
}

TEST_F(KeySearch, APauseOfMoreThanASecondStartsANewSequence)
{
  Select(0);
  Type("a");
  TickFor(600);
  // The find came on the last tick, so a full second has passed since; "b" stands alone and wraps
  // from abc.jpg to banana.jpg.
  FClock.Advance(1000);
  Type("b");
  EXPECT_EQ(FSearch.KeySequence(), "b");
  TickFor(600);
  EXPECT_EQ(FChanges, std::vector<int>({2, 1}));
}

TEST_F(KeySearch, NothingFoundClearsTheSequence)
{
  Select(1);
  Type("z");
  TickFor(600);
  EXPECT_TRUE(FChanges.empty());
  EXPECT_TRUE(FSearch.KeySequence().isEmpty());
  EXPECT_EQ(FSearch.SelectedIndex(), -1);
  EXPECT_TRUE(FList.Items(1)->Selected);
}

TEST_F(KeySearch, NoSelectionOrASingleEntryIgnoresKeys)
{
  Type("a");
  EXPECT_FALSE(FSearch.TimerActive());
  EXPECT_TRUE(FSearch.KeySequence().isEmpty());

  TBmpFileList one;
  one.AddFile("/photos/a.jpg", timespec{}, 1, tfbImage);
  one.SelectIndexEntry(0, true);
  TFileListKeySearch search(one, &FClock);
  search.KeyPress(u'a');
  EXPECT_FALSE(search.TimerActive());
  EXPECT_TRUE(search.KeySequence().isEmpty());
}

}  // namespace
