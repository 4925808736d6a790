#include "app/logic/image_actions.h"

#include "app/logic/mainstate.h"

#include <gtest/gtest.h>

namespace {

struct TRotAutoRow {
  const char* name;
  bool turnedCurrent;
};

class RotAutoAction : public testing::TestWithParam<TRotAutoRow> {};

TEST_P(RotAutoAction, RunsAsAFileOperationThenRelistsAndReloadsATurnedFile)
{
  TMainState state;
  std::vector<std::string> calls;
  TImageActionsSeam seam;
  seam.RunRotWizard = [&] {
    // Meanwhile the folder is not refreshed.
    EXPECT_TRUE(state.FFileOperation);
    calls.push_back("wizard");
    return GetParam().turnedCurrent;
  };
  seam.FilesChanged = [&] {
    EXPECT_FALSE(state.FFileOperation);
    EXPECT_TRUE(state.FForceUpdateFiles);
    calls.push_back("relist");
  };
  seam.ReloadImage = [&] { calls.push_back("reload"); };
  ActImgRotAutoExecute(state, seam);
  EXPECT_EQ(calls, GetParam().turnedCurrent
                       ? (std::vector<std::string>{"wizard", "relist", "reload"})
                       : (std::vector<std::string>{"wizard", "relist"}));
  EXPECT_FALSE(state.FFileOperation);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RotAutoAction,
                         testing::Values(TRotAutoRow{"current_file_turned", true},
                                         TRotAutoRow{"current_file_untouched", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
