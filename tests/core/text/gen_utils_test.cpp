/*
 * Exercises number formatting, a callback-driven binary search, the list containers, a
 * child-widget iterator and the Windows version flags. Cases that differ only in their data are
 * table rows fed to value-parameterized suites, and the row's name becomes the suffix of the test
 * name. The ownership tests work differently: each element raises and lowers a shared counter, so
 * the number of live objects shows what a list has freed. The widget test builds real Qt widgets
 * and therefore needs a running QApplication.
 */
#include "core/text/gen_utils.h"
#include "core/system/win_version.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// ---- FloatToStrRounded ----

struct FloatRow {
  // Used as the suffix of the test name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  const char* name;
  long double value;
  // Limits the significant digits: 123456.789 with precision 4 keeps only 1.235 and moves the rest
  // into the exponent.
  int precision;
  // Decimals after the point in fixed form. In scientific form it sets the padding of the exponent
  // instead: 1.5e20 gives E20 with 0 and E020 with 3, while the row with 7 gets four exponent
  // digits.
  int digits;
  const char* text;
};
PICROVA_PRINT_ROW_BY_NAME(FloatRow)

class FloatToStrRoundedTest : public ::testing::TestWithParam<FloatRow> {};

TEST_P(FloatToStrRoundedTest, InvariantFormat)
{
  const FloatRow& row = GetParam();
  EXPECT_EQ(FloatToStrRounded(row.value, row.precision, row.digits, QLocale::c()).toStdString(),
            row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrRoundedTest,
    ::testing::Values(FloatRow{"zero", 0.0L, 15, 4, "0"},
                      FloatRow{"integer", 42.0L, 15, 2, "42"},
                      FloatRow{"rounded_to_digits", 3.14159L, 15, 4, "3.1416"},
                      FloatRow{"binary_noise_removed", 0.1L + 0.2L, 15, 4, "0.3"},
                      FloatRow{"half_to_even_down", 2.5L, 15, 0, "2"},
                      FloatRow{"half_to_even_up", 3.5L, 15, 0, "4"},
                      FloatRow{"negative", -1.25L, 15, 2, "-1.25"},
                      FloatRow{"rounds_to_zero", 0.004L, 15, 2, "0"},
                      FloatRow{"small_fixed", 0.000125L, 15, 6, "0.000125"},
                      FloatRow{"tiny_is_scientific", 0.0000125L, 15, 7, "1.25E-0005"},
                      FloatRow{"too_many_digits_is_scientific", 1.5e20L, 15, 0, "1.5E20"},
                      FloatRow{"exponent_padded_to_digits", 1.5e20L, 15, 3, "1.5E020"},
                      FloatRow{"precision_limits_digits", 123456.789L, 4, 2, "1.235E05"},
                      FloatRow{"precision_fits_integer_part", 1234.5L, 4, 0, "1234"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterized tests register under "Values/FloatToStrRoundedTest", so this plain test can
// use the same suite name without mixing two fixtures.
TEST(FloatToStrRoundedTest, UsesTheDecimalPointOfTheGivenSettings)
{
  EXPECT_EQ(FloatToStrRounded(1.5L, 15, 2, QLocale(QLocale::German)), "1,5");
}

// ---- BinarySearchIndex ----

struct SearchRow {
  const char* name;
  std::vector<int> sorted;
  int key;
  bool found;
  // The insert position, compared only when the key is absent. For a found key the test checks the
  // element instead, because with equal elements the search may stop at any of them.
  int index;
};
PICROVA_PRINT_ROW_BY_NAME(SearchRow)

class BinarySearchIndexTest : public ::testing::TestWithParam<SearchRow> {};

TEST_P(BinarySearchIndexTest, FindsOrGivesTheInsertPosition)
{
  const SearchRow& row = GetParam();
  // A value no search can return, so a search that leaves the index unset for an absent key fails
  // the comparison.
  int index = -99;
  // The search sees only the count and this callback. A negative result means the element lies
  // before the key: for key 25 the elements 10, 20 and 30 give -15, -5 and 5, which puts the
  // insert position at 2.
  const bool found = BinarySearchIndex(static_cast<int>(row.sorted.size()), index, [&](int i) {
    return row.sorted[static_cast<std::size_t>(i)] - row.key;
  });
  EXPECT_EQ(found, row.found);
  if (row.found)
    EXPECT_EQ(row.sorted[static_cast<std::size_t>(index)], row.key);
  else
    EXPECT_EQ(index, row.index);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinarySearchIndexTest,
    ::testing::Values(SearchRow{"empty", {}, 5, false, 0},
                      SearchRow{"before_all", {10, 20, 30}, 5, false, 0},
                      SearchRow{"after_all", {10, 20, 30}, 35, false, 3},
                      SearchRow{"between", {10, 20, 30}, 25, false, 2},
                      SearchRow{"first", {10, 20, 30}, 10, true, 0},
                      SearchRow{"last", {10, 20, 30}, 30, true, 2},
                      SearchRow{"one_of_equals", {1, 7, 7, 7, 9}, 7, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- TXObjectList ----

struct Tracked {
  // The body's counter is the parameter, which shadows the member. Elements must be handled by
  // pointer: a copy would not be counted on creation but would be on destruction.
  explicit Tracked(int v, int* alive) : value(v), alive(alive) { ++*alive; }
  ~Tracked() { --*alive; }
  int value;
  // Must outlive the element, so the tests declare the counter before the list that holds the
  // elements.
  int* alive;
};

TEST(TXObjectListTest, OwnsAndFreesItsElements)
{
  int alive = 0;
  {
    TXObjectList<Tracked> list;
    for (int i = 0; i < 4; ++i)
      list.Add(std::make_unique<Tracked>(i, &alive));
    EXPECT_EQ(alive, 4);
    list.Delete(1);
    EXPECT_EQ(alive, 3);
    // The list takes over the new object and frees the one it replaces, so the count goes from 3
    // to 4 and back to 3.
    list.SetItems(0, new Tracked(10, &alive));
    EXPECT_EQ(alive, 3);
    // Extract hands ownership back without freeing, so from here the element lives as long as this
    // pointer and not the list.
    std::unique_ptr<Tracked> taken = list.Extract(0);
    EXPECT_EQ(taken->value, 10);
    EXPECT_EQ(list.Count(), 2);
    // Remove returns the index the element had. After the extraction the values 2 and 3 remain, so
    // the last one sits at index 1.
    EXPECT_EQ(list.Remove(list.Last()), 1);
    EXPECT_EQ(alive, 2);  // `taken` and one in the list
  }
  EXPECT_EQ(alive, 0);
}

TEST(TXObjectListTest, WithoutOwnershipLeavesElementsAlone)
{
  int alive = 0;
  // Objects on the stack: a list that tried to free them would be deleting memory that never came
  // from new.
  Tracked a(1, &alive), b(2, &alive);
  {
    TXObjectList<Tracked> list(false);
    list.Add(&a);
    list.Add(&b);
    list.Delete(0);
    list.Clear();
    // Added again after Clear so that the list's destructor also runs with an element inside;
    // Delete, Clear and destruction are then all covered.
    list.Add(&a);
  }
  EXPECT_EQ(alive, 2);
}

TEST(TXObjectListTest, EnumeratesForwardAndBackward)
{
  int alive = 0;
  TXObjectList<Tracked> list;
  for (int i = 1; i <= 4; ++i)
    list.Add(std::make_unique<Tracked>(i, &alive));
  std::vector<int> forward, backward;
  for (Tracked* t : list)
    forward.push_back(t->value);
  for (Tracked* t : list.GetReverseEnumerator())
    backward.push_back(t->value);
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(backward, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(list.First()->value, 1);
  EXPECT_EQ(list.Last()->value, 4);

  // The enumerator starts before its first element, so MoveNext has to succeed once before Current
  // may be read.
  auto rev = list.GetReverseEnumerator();
  ASSERT_TRUE(rev.MoveNext());
  EXPECT_EQ(rev.Current()->value, 4);

  TXObjectList<Tracked> empty;
  EXPECT_EQ(empty.begin() != empty.end(), false);
  EXPECT_FALSE(empty.GetReverseEnumerator().MoveNext());
  EXPECT_THROW((void)empty.First(), std::out_of_range);
}

TEST(TXObjectListTest, SortExchangeAndMove)
{
  int alive = 0;
  TXObjectList<Tracked> list;
  for (int v : {3, 1, 2})
    list.Add(std::make_unique<Tracked>(v, &alive));
  // The comparison returns a signed difference, negative when the first element belongs in front.
  list.Sort([](const Tracked* a, const Tracked* b) { return a->value - b->value; });
  std::vector<int> values;
  for (Tracked* t : list)
    values.push_back(t->value);
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
  list.Exchange(0, 2);
  // Exchange turned 1, 2, 3 into 3, 2, 1. Move then takes the 3 from index 0 and puts it back at
  // index 1, giving 2, 3, 1.
  list.Move(0, 1);
  values.clear();
  for (Tracked* t : list)
    values.push_back(t->value);
  EXPECT_EQ(values, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(alive, 3);
}

// ---- TRecordList and the plain reverse enumerator ----

struct Rect {
  int left, top, right, bottom;
};

TEST(TRecordListTest, HandsOutPointersIntoOneBlock)
{
  TRecordList<Rect> list;
  // On an empty list the first and last item are null pointers, whereas an index past the end
  // throws, as checked further down.
  EXPECT_EQ(list.LastItem(), nullptr);
  EXPECT_EQ(list.BaseItem(), nullptr);
  list.Add({1, 2, 3, 4});
  // The new record is zeroed and the pointer leads into the list itself, so the 9 written through
  // it is read back by index. Nothing is added while the pointer is in use.
  Rect* fresh = list.AddDefault();
  EXPECT_EQ(fresh->left, 0);
  EXPECT_EQ(fresh->bottom, 0);
  fresh->right = 9;
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.LastItem(), list.GetPItem(1));
  EXPECT_EQ(list.BasePtr() + 1, list.GetPtr(1));
  EXPECT_EQ(list[1].right, 9);
  EXPECT_THROW(list.GetPItem(2), std::out_of_range);

  list.Assign(std::vector<Rect>{{5, 5, 5, 5}});
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.BaseItem()->left, 5);
}

TEST(TRevListEnumeratorTest, WalksAnyListBackwards)
{
  const std::vector<QString> names{"a", "b", "c"};
  QString joined;
  for (const QString& n : TRevListEnumerator<std::vector<QString>>(names))
    joined += n;
  EXPECT_EQ(joined, "cba");
  TRevListEnumerator<std::vector<QString>> e(names);
  EXPECT_TRUE(e.MoveNext());
  EXPECT_TRUE(e.MoveNext());
  EXPECT_TRUE(e.MoveNext());
  // Once the end is reached, further calls keep returning false and do not start over.
  EXPECT_FALSE(e.MoveNext());
  EXPECT_FALSE(e.MoveNext());
}

// ---- TControlIterator ----

TEST(TControlIteratorTest, OnlyDirectChildrenOfTheClassInOrder)
{
  QWidget parent;
  auto* first = new QPushButton("first", &parent);
  new QLabel("label", &parent);
  // A direct child that is not a button, with a button inside it. The inner button must not turn
  // up, since the iterator does not descend.
  auto* inner = new QWidget(&parent);
  new QPushButton("grandchild", inner);
  auto* second = new QPushButton("second", &parent);
  new QObject(&parent);  // not a control

  std::vector<QPushButton*> found;
  for (QPushButton* b : TControlIterator<QPushButton>(&parent))
    found.push_back(b);
  EXPECT_EQ(found, (std::vector<QPushButton*>{first, second}));

  int widgets = 0;
  for (QWidget* w : TControlIterator<QWidget>(&parent)) {
    EXPECT_EQ(w->parentWidget(), &parent);
    ++widgets;
  }
  // The first button, the label, the inner widget and the second button; the grandchild and the
  // plain QObject are left out.
  EXPECT_EQ(widgets, 4);
  // A null parent gives an empty range, equal to that of a default-constructed iterator.
  EXPECT_FALSE(TControlIterator<QLabel>(nullptr).begin() != TControlIterator<QLabel>().end());
}

// ---- version flags ----

struct VersionRow {
  const char* name;
  bool nt;
  int major, minor, build;
  // Filled by position, and what is not listed is false. The flags add up: a newer system also
  // sets those of the older ones, so the order of the rows' values must follow the struct's
  // members.
  TWinVersionFlags flags;
};
PICROVA_PRINT_ROW_BY_NAME(VersionRow)

class WinVersionFlagsTest : public ::testing::TestWithParam<VersionRow> {};

TEST_P(WinVersionFlagsTest, FollowTheVersionTable)
{
  const VersionRow& row = GetParam();
  const TWinVersionFlags f = ComputeWinVersionFlags(row.nt, row.major, row.minor, row.build);
  const TWinVersionFlags& e = row.flags;
  EXPECT_EQ(f.IsWinNT, e.IsWinNT);
  EXPECT_EQ(f.IsWin2000, e.IsWin2000);
  EXPECT_EQ(f.IsWinXP, e.IsWinXP);
  EXPECT_EQ(f.IsWinVista, e.IsWinVista);
  EXPECT_EQ(f.IsWin7, e.IsWin7);
  EXPECT_EQ(f.IsWin8, e.IsWin8);
  EXPECT_EQ(f.IsWin10, e.IsWin10);
  EXPECT_EQ(f.IsWin11, e.IsWin11);
}

// The first row has the numbers of the newest system but is not NT, and every flag stays false.
// Windows 10 and 11 share version 10.0, so only the build separates them: 21999 is still 10 and
// 22000 is 11.
INSTANTIATE_TEST_SUITE_P(
    Versions, WinVersionFlagsTest,
    ::testing::Values(
        VersionRow{"not_nt", false, 10, 0, 22000, {}},
        VersionRow{"nt4", true, 4, 0, 1381, {true}},
        VersionRow{"w2000", true, 5, 0, 2195, {true, true}},
        VersionRow{"xp", true, 5, 1, 2600, {true, true, true}},
        VersionRow{"vista", true, 6, 0, 6000, {true, true, true, true}},
        VersionRow{"w7", true, 6, 1, 7601, {true, true, true, true, true}},
        VersionRow{"w8", true, 6, 2, 9200, {true, true, true, true, true, true}},
        VersionRow{"w10", true, 10, 0, 19045, {true, true, true, true, true, true, true}},
        VersionRow{"w10_last_build", true, 10, 0, 21999,
                   {true, true, true, true, true, true, true}},
        VersionRow{"w11", true, 10, 0, 22000, {true, true, true, true, true, true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinVersionFlagsTest, TheRunningSystemTakesTheModernPathsWithoutWindows11)
{
  // These functions take no version numbers, so the expected answers are fixed here and not taken
  // from the table.
  EXPECT_TRUE(IsWinNT());
  EXPECT_TRUE(IsWin2000());
  EXPECT_TRUE(IsWin10());
  EXPECT_FALSE(IsWin11());
}

}  // namespace
