/*
 * Checks that display mode numbers 1 to 4 and the pair of flipped flag and page convert into each
 * other, and which page a flip brings up.
 */
#include "app/logic/display_modes.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayModes, EveryModeRoundTripsThroughItsLayout)
{
  for (int mode = 1; mode <= 4; ++mode) {
    const auto layout = LayoutOfDisplayMode(mode);
    // An empty result has to end the test here, because the next line dereferences it.
    ASSERT_TRUE(layout) << mode;
    EXPECT_EQ(DisplayModeOf(layout->Flipped, layout->Page), mode);
  }
  EXPECT_EQ(LayoutOfDisplayMode(3)->Flipped, true);
  EXPECT_EQ(LayoutOfDisplayMode(2)->Page, TImgPage::Thumbnails);
  for (int mode : {0, 5, -1, 100})
    EXPECT_FALSE(LayoutOfDisplayMode(mode)) << mode;
}

TEST(DisplayModes, AnyPageButTheGridCountsAsTheLayoutsOther)
{
  // A page other than Thumbnails gives 1 unflipped and 4 flipped.
  EXPECT_EQ(DisplayModeOf(false, TImgPage::Image), 1);
  EXPECT_EQ(DisplayModeOf(true, TImgPage::Files), 4);
  EXPECT_EQ(DisplayModeOf(true, TImgPage::Thumbnails), 3);
}

TEST(DisplayModes, FlippingShowsTheImageOnlyWithABitmapAndNoGridSelection)
{
  EXPECT_EQ(PageOnFlip(true, false), TImgPage::Image);
  EXPECT_EQ(PageOnFlip(true, true), TImgPage::Thumbnails);
  EXPECT_EQ(PageOnFlip(false, false), TImgPage::Thumbnails);
  EXPECT_EQ(PageOnFlip(false, true), TImgPage::Thumbnails);
}

}  // namespace
