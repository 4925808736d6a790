/*
 * Runs the grid's mouse and key selection rules on a list of ten files, with no widget involved.
 * The selection object marks entries in the list and changes the focus and key index held by the
 * fixture, while its callbacks record reports, repaints and scrolls. A table row sets up a focus
 * and selection, runs its actions, then compares the state and the reports. The focus anchors a
 * range, and the key index is where the next key starts.
 */
#include "imaging/ui/thumb_grid_selection.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

// A list of ten files with the rules on it; repaints and reports on record.
struct TSelectionFixture {
  TBmpFileList list;
  int focused = -1;
  int keyIndex = -1;
  // Works on the three members above, so they must be declared before it to be initialised first.
  TThumbGridSelection selection{list, focused, keyIndex};
  std::vector<int> reports;
  std::set<int> repainted;
  std::vector<int> scrolled;

  TSelectionFixture()
  {
    for (int i = 0; i < 10; ++i)
      list.AddFile(QStringLiteral("/photos/%1.jpg").arg(i), timespec{}, 100, tfbImage);
    // The callbacks capture this, so a fixture must stay where it was built and not be copied.
    selection.OnSelectItem = [this](int index) { reports.push_back(index); };
    selection.OnRepaintEntry = [this](int index) { repainted.insert(index); };
    selection.OnScrollIntoView = [this](int index) { scrolled.push_back(index); };
  }

  // Focus on `focus` with the entries of `selected` selected too.
  void Start(int focus, std::set<int> selected)
  {
    // Focusing selects that entry alone, so it has to come before the others are added.
    selection.SetFocusedIndex(focus);
    for (int i : selected)
      selection.SelectItem(i, true);
    // The setup itself triggers the callbacks. Clearing the records leaves only what the tested
    // actions cause.
    reports.clear();
    repainted.clear();
    scrolled.clear();
  }

  std::set<int> Selected() const
  {
    std::set<int> result;
    for (int i = 0; i < list.Count(); ++i)
      if (list.Items(i)->Selected)
        result.insert(i);
    return result;
  }
};

using TActions = std::function<void(TThumbGridSelection&)>;

// The reports are the indexes passed to OnSelectItem, in order, and an empty list means that none
// may come.
struct TRuleRow {
  const char* name;
  int focus;
  std::set<int> selected;
  TActions actions;
  std::set<int> expectedSelected;
  int expectedFocus;
  std::vector<int> expectedReports;
};
PICROVA_PRINT_ROW_BY_NAME(TRuleRow)

class SelectionRules : public testing::TestWithParam<TRuleRow> {};

TEST_P(SelectionRules, Apply)
{
  const TRuleRow& row = GetParam();
  TSelectionFixture f;
  f.Start(row.focus, row.selected);
  // Taken after Start, so it is the state the actions begin from.
  const std::set<int> before = f.Selected();
  row.actions(f.selection);
  EXPECT_EQ(f.Selected(), row.expectedSelected);
  EXPECT_EQ(f.focused, row.expectedFocus);
  EXPECT_EQ(f.reports, row.expectedReports);
  // Every cell whose selection changed was repainted.
  for (int i = 0; i < 10; ++i) {
    // A set's count is 0 or 1, so a difference means the entry was switched on or off. Repaints of
    // unchanged cells are allowed.
    if (before.count(i) != row.expectedSelected.count(i)) {
      EXPECT_TRUE(f.repainted.count(i)) << "cell " << i;
    }
  }
}

using B = TThumbMouseButton;
using K = TThumbGridKey;

// Presses and releases on the same entry. The drag flag reaches only the release, which uses it to
// decide whether a waiting selection change still applies.
void Click(TThumbGridSelection& s, int index, B button, bool shift, bool ctrl, bool dragged = false)
{
  s.MousePress(index, button, shift, ctrl);
  s.MouseRelease(index, dragged, ctrl);
}

// A shift or ctrl click with a focus leaves the focus in place and reports it, not the clicked
// entry: shift-clicking 5 with the focus on 2 reports 2. Entries outside the shift range stay
// selected, as 8 does.
INSTANTIATE_TEST_SUITE_P(
  Mouse, SelectionRules,
  testing::Values(
    TRuleRow{"click_focuses_alone", 2, {5}, [](auto& s) { Click(s, 7, B::Left, false, false); },
             {7}, 7, {7}},
    TRuleRow{"shift_click_forward", 2, {}, [](auto& s) { Click(s, 5, B::Left, true, false); },
             {2, 3, 4, 5}, 2, {2}},
    TRuleRow{"shift_click_backward", 5, {}, [](auto& s) { Click(s, 2, B::Left, true, false); },
             {2, 3, 4, 5}, 5, {5}},
    TRuleRow{"shift_click_keeps_others", 2, {8}, [](auto& s) { Click(s, 4, B::Left, true, false); },
             {2, 3, 4, 8}, 2, {2}},
    TRuleRow{"shift_click_without_focus_focuses", -1, {},
             [](auto& s) { Click(s, 4, B::Left, true, false); }, {4}, 4, {4}},
    TRuleRow{"ctrl_click_toggles_on", 2, {}, [](auto& s) { Click(s, 7, B::Left, false, true); },
             {2, 7}, 2, {2}},
    TRuleRow{"ctrl_click_toggles_off", 2, {7}, [](auto& s) { Click(s, 7, B::Left, false, true); },
             {2}, 2, {2}},
    TRuleRow{"right_click_on_selection_keeps_it", 2, {3, 4},
             [](auto& s) { Click(s, 3, B::Right, false, false); }, {2, 3, 4}, 2, {}},
    TRuleRow{"right_click_elsewhere_focuses", 2, {3, 4},
             [](auto& s) { Click(s, 8, B::Right, false, false); }, {8}, 8, {8}},
    TRuleRow{"press_on_selected_moves_focus_at_release", 2, {3, 4},
             [](auto& s) {
               // Pressing a selected entry changes nothing yet, because a drag may follow that
               // needs the whole selection. The release then reduces it to entry 4, whereas a
               // release after a drag keeps 2, 3 and 4.
               s.MousePress(4, B::Left, false, false);
               EXPECT_TRUE(s.SelectOnMouseUp());
               s.MouseRelease(4, false, false);
               EXPECT_FALSE(s.SelectOnMouseUp());
             },
             {4}, 4, {4}},
    TRuleRow{"release_on_the_focused_member_keeps_it_alone", 2, {3, 4},
             [](auto& s) { Click(s, 2, B::Left, false, false); }, {2}, 2, {2}},
    TRuleRow{"drag_of_a_selection_keeps_it", 2, {3, 4},
             [](auto& s) { Click(s, 4, B::Left, false, false, true); }, {2, 3, 4}, 2, {}},
    TRuleRow{"press_outside_the_entries", 2, {3},
             [](auto& s) { Click(s, -1, B::Left, false, false); }, {2, 3}, 2, {}},
    TRuleRow{"middle_button_does_nothing", 2, {},
             [](auto& s) { Click(s, 6, B::Middle, false, false); }, {2}, 2, {}}),
  testing::PrintToStringParamName());

// The grid has 6 columns and pages of 1 row, so Down from 3 lands on 9. Unlike a shift click, a
// shift key replaces the selection with the range from the focus: 8 is dropped when Home selects 0
// to 3.
INSTANTIATE_TEST_SUITE_P(
  Keys, SelectionRules,
  testing::Values(
    TRuleRow{"down_focuses_alone", 3, {5}, [](auto& s) { s.KeyDown(K::Down, false, 6, 1); }, {9},
             9, {9}},
    TRuleRow{"shift_end_selects_to_the_last", 3, {},
             [](auto& s) { s.KeyDown(K::End, true, 6, 1); }, {3, 4, 5, 6, 7, 8, 9}, 3, {3}},
    TRuleRow{"shift_moves_on_from_the_key_index", 3, {},
             [](auto& s) {
               // End takes the key index from 3 to 9, and Left continues from 9 to 8, which
               // shrinks the range to 3 to 8. The focus stays on 3 and is reported twice.
               s.KeyDown(K::End, true, 6, 1);
               s.KeyDown(K::Left, true, 6, 1);
             },
             {3, 4, 5, 6, 7, 8}, 3, {3, 3}},
    TRuleRow{"shift_home_from_the_middle", 3, {8},
             [](auto& s) { s.KeyDown(K::Home, true, 6, 1); }, {0, 1, 2, 3}, 3, {3}},
    TRuleRow{"shift_down_from_the_last_row_does_nothing", 7, {},
             [](auto& s) { s.KeyDown(K::Down, true, 6, 1); }, {7}, 7, {}},
    TRuleRow{"plain_key_after_shift_starts_afresh", 3, {},
             [](auto& s) {
               // The shifted key moves the key index to 4 and leaves the focus on 3. The plain key
               // goes on from 4, not from the focus, and so reaches 5.
               s.KeyDown(K::Right, true, 6, 1);
               s.KeyDown(K::Right, false, 6, 1);
             },
             {5}, 5, {3, 5}},
    TRuleRow{"no_focus_no_move", -1, {}, [](auto& s) { s.KeyDown(K::Home, false, 6, 1); }, {}, -1,
             {}}),
  testing::PrintToStringParamName());

TEST(SelectionRules, FocusingReportsAndScrollsOnce)
{
  TSelectionFixture f;
  f.selection.SetFocusedIndex(4);
  EXPECT_EQ(f.reports, std::vector<int>({4}));
  EXPECT_EQ(f.scrolled, std::vector<int>({4}));
  EXPECT_EQ(f.keyIndex, 4);
  // Focusing the same entry again must send no second report.
  f.selection.SetFocusedIndex(4);
  EXPECT_EQ(f.reports.size(), 1u);

  // Outside the list: nothing focused, nothing selected, reported as none.
  f.selection.SetFocusedIndex(99);
  EXPECT_EQ(f.focused, -1);
  EXPECT_TRUE(f.Selected().empty());
  EXPECT_EQ(f.reports.back(), -1);
}

TEST(SelectionRules, SelectingWithoutFocusFocuses)
{
  TSelectionFixture f;
  f.selection.SelectItem(6, true);
  EXPECT_EQ(f.focused, 6);
  // With a focus already set, selecting another entry leaves it where it is.
  f.selection.SelectItem(8, true);
  EXPECT_EQ(f.focused, 6);
  EXPECT_EQ(f.Selected(), std::set<int>({6, 8}));
  f.selection.SelectItem(6, false);
  EXPECT_EQ(f.Selected(), std::set<int>({8}));
  // An index outside the list is ignored and leaves the selection as it was.
  f.selection.SelectItem(42, true);
  EXPECT_EQ(f.Selected(), std::set<int>({8}));
}

TEST(SelectionRules, ShiftKeysScrollTheTargetIntoView)
{
  TSelectionFixture f;
  // Start also clears the scroll made by focusing 1, so the only scroll recorded is the key's, to
  // 1 + 6 = 7.
  f.Start(1, {});
  f.selection.KeyDown(K::Down, true, 6, 1);
  EXPECT_EQ(f.scrolled, std::vector<int>({7}));
  EXPECT_EQ(f.keyIndex, 7);
  EXPECT_EQ(f.focused, 1);
}

}  // namespace
