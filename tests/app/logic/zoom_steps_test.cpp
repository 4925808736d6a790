#include "app/logic/zoom_steps.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

struct ZoomRow {
  const char* name;
  double shown;
  double fit;
  double larger;
  double smaller;
  bool canIn;
  bool canOut;
};
PICROVA_PRINT_ROW_BY_NAME(ZoomRow)


class ZoomStepsTest : public ::testing::TestWithParam<ZoomRow> {};

TEST_P(ZoomStepsTest, StepsAndPermissions)
{
  const ZoomRow& row = GetParam();
  EXPECT_DOUBLE_EQ(NextLargerScale(row.shown, row.fit), row.larger);
  EXPECT_DOUBLE_EQ(NextSmallerScale(row.shown, row.fit), row.smaller);
  EXPECT_EQ(CanZoomIn(row.shown, row.fit), row.canIn);
  EXPECT_EQ(CanZoomOut(row.shown, row.fit), row.canOut);
}

// A fit of 0 stands for a view that has none.
const ZoomRow kRows[] = {
    {"BetweenOneAndOneAndHalf", 1.2, 0, 1.5, 1, true, true},
    {"OnAStepMovesAStep", 1.0, 0, 1.5, 0.75, true, true},
    {"JustAboveAStepStepsDownToIt", 1.005, 0, 1.5, 1, true, true},
    {"LargestStepCannotGrow", 10, 0, 10, 9, false, true},
    // Beyond the steps, the way down is the fit.
    {"AboveLargestStep", 12, 0, 10, 0, false, true},
    // No smaller step is left: the fit takes its place.
    {"SmallestStepFallsBackToFit", 0.25, 0, 0.5, 0, true, true},
    {"FitNearerAboveWins", 0.5, 0.6, 0, 0.25, true, true},
    {"FitNearerBelowWins", 0.7, 0.6, 0.75, 0, true, true},
    {"FitFartherThanStepIgnored", 1.0, 1.9, 1.5, 0.75, true, true},
    // Shown at the fit itself: the steps around it, never the fit again.
    {"ShownAtFit", 0.6, 0.6, 0.75, 0.5, true, true},
    {"NothingPaintedYet", 0, 0, 0.25, 0, true, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, ZoomStepsTest, ::testing::ValuesIn(kRows));

TEST(ZoomStepsWalk, ZoomingInFromTheSmallestVisitsEveryStepOnce)
{
  double scale = kZoomSteps.front();
  std::size_t visited = 1;
  while (CanZoomIn(scale, 0)) {
    const double next = NextLargerScale(scale, 0);
    ASSERT_GT(next, scale);
    scale = next;
    ++visited;
  }
  EXPECT_EQ(visited, kZoomSteps.size());
  EXPECT_DOUBLE_EQ(scale, kZoomSteps.back());
}

}  // namespace
