/*
 * Runs CreateUniqueSheetName over a table: a row gives the names already taken and the mode, and
 * the answer for the prefix "Music" must be the expected one.
 */
#include "app/logic/sheet_names.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

struct TSheetNameRow {
  const char* name;
  QStringList sheets;
  // True offers the bare prefix first, then "Music (2)", "Music (3)"; false counts "Music 1",
  // "Music 2" and passes over the bare prefix even when it is free.
  bool tryThisName;
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(TSheetNameRow)

class SheetNames : public ::testing::TestWithParam<TSheetNameRow> {};

TEST_P(SheetNames, GivesTheFirstFreeCandidate)
{
  const TSheetNameRow& row = GetParam();
  EXPECT_EQ(CreateUniqueSheetName(row.sheets, "Music", row.tryThisName), row.expected);
}

// Taken names count whole and in either letter case: "MUSIC" blocks "Music", "Music Hall" does
// not.
INSTANTIATE_TEST_SUITE_P(
    Names, SheetNames,
    ::testing::Values(
        TSheetNameRow{"prefix_free", {"Sheet1"}, true, "Music"},
        TSheetNameRow{"prefix_and_2_taken", {"Music", "Music (2)"}, true, "Music (3)"},
        TSheetNameRow{"a_gap_is_filled", {"Music", "Music (3)"}, true, "Music (2)"},
        TSheetNameRow{"numbered_without_sheets", {}, false, "Music 1"},
        TSheetNameRow{"numbered_ignores_the_bare_prefix", {"Music", "Music 1"}, false, "Music 2"},
        TSheetNameRow{"other_letter_case_is_taken", {"MUSIC", "music (2)"}, true, "Music (3)"},
        TSheetNameRow{"numbered_other_case_taken", {"music 1"}, false, "Music 2"},
        TSheetNameRow{"only_a_longer_name_present", {"Music Hall"}, true, "Music"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
