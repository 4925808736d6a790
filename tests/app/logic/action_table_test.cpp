/*
 * Checks that the action table and the menus and bars built from its names agree. The table is
 * tested alone first, for unique names, handlers and shortcuts. CollectActions then walks each
 * menu tree and gathers the names it meets, and the set is compared with the table so that a
 * command nobody can reach shows up.
 */
#include "app/logic/action_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Returns void because ASSERT_NE can only leave a void function, so the names go out through
// AUsed. APlace grows by one name per level and tells in a failure where the entry sits.
void CollectActions(std::span<const TMenuEntry> AEntries, std::set<std::string>& AUsed,
                    const std::string& APlace)
{
  for (const TMenuEntry& e : AEntries) {
    switch (e.Kind) {
      case TMenuKind::Action:
      case TMenuKind::ActionMenu:
        ASSERT_NE(e.Name, nullptr) << APlace;
        EXPECT_NE(FindActionRow(e.Name), nullptr) << APlace << ": " << e.Name;
        AUsed.insert(e.Name);
        break;
      case TMenuKind::SubMenu:
        EXPECT_NE(e.Caption, nullptr) << APlace << ": " << e.Name;
        EXPECT_FALSE(e.Children.empty()) << APlace << ": " << e.Name;
        break;
      case TMenuKind::DropDown:
        // A drop-down is either an action with a menu attached or the page button, which has no
        // row.
        if (FindActionRow(e.Name) != nullptr) {
          AUsed.insert(e.Name);
        } else {
          EXPECT_STREQ(e.Name, kPageSelectButton) << APlace;
        }
        break;
      default:
        break;
    }
    CollectActions(e.Children, AUsed, APlace + "/" + (e.Name ? e.Name : "-"));
  }
}

TEST(ActionTable, EveryActionOnceWithAHandler)
{
  std::set<std::string> names;
  for (const TActionRow& row : ActionTable()) {
    EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
    // Compares addresses: the lookup by id has to give this very row, not an equal one.
    EXPECT_EQ(&ActionRow(row.Id), &row) << row.Name;
    ASSERT_NE(row.Handler, nullptr) << row.Name;
    EXPECT_NE(std::string(row.Handler), "") << row.Name;
    // A shortcut that comes and goes needs one to begin with.
    if (row.ShortcutOnlyWhileEnabled) {
      EXPECT_NE(row.Shortcuts[0].toCombined(), 0) << row.Name;
    }
    if (row.RadioGroup > 0) {
      EXPECT_TRUE(row.Checkable) << row.Name;
    }
  }
  EXPECT_EQ(FindActionRow("ActNoSuchThing"), nullptr);
}

TEST(ActionTable, NoShortcutIsTakenTwice)
{
  std::set<int> keys;
  for (const TActionRow& row : ActionTable())
    for (QKeyCombination key : row.Shortcuts)
      if (key.toCombined() != 0) {
        // Empty shortcut slots hold 0 and may repeat, so they are left out.
        EXPECT_TRUE(keys.insert(key.toCombined()).second) << row.Name;
      }
}

TEST(ActionTable, MenusAndBarsNameOnlyActionsAndReachEveryCommand)
{
  std::set<std::string> used;
  CollectActions(MainMenuEntries(), used, "main");
  CollectActions(LvPopupMenuEntries(), used, "list");
  CollectActions(PopupMenuBmpEntries(), used, "view");
  CollectActions(ToolBarEntries(), used, "bar");
  // Reached by their keys alone.
  const std::set<std::string> keysOnly = {"ActFileDeleteNoRecycle", "ActScaleZoomIn",
                                          "ActScaleZoomOut"};
  for (const TActionRow& row : ActionTable())
    if (!keysOnly.contains(row.Name)) {
      EXPECT_TRUE(used.contains(row.Name)) << row.Name << " is in no menu and on no button";
    }
  for (const TMenuEntry& top : MainMenuEntries())
    EXPECT_EQ(top.Kind, TMenuKind::SubMenu);
}

TEST(ActionTable, TheRecentFilesComeJustBeforeExit)
{
  const auto file = MainMenuEntries()[0].Children;
  ASSERT_GE(file.size(), 2u);
  EXPECT_STREQ(file[file.size() - 1].Name, "ActFileExit");
  EXPECT_STREQ(file[file.size() - 2].Name, kPlaceRecentFiles);
}

}  // namespace
