/*
 * Converts between a display mode number and its layout and page; LayoutOfDisplayMode and
 * DisplayModeOf are exact inverses for 1 to 4.
 */
#include "app/logic/display_modes.h"

std::optional<TDisplayLayout> LayoutOfDisplayMode(int AMode)
{
  switch (AMode) {
    case 1: return TDisplayLayout{false, TImgPage::Files};
    case 2: return TDisplayLayout{false, TImgPage::Thumbnails};
    case 3: return TDisplayLayout{true, TImgPage::Thumbnails};
    case 4: return TDisplayLayout{true, TImgPage::Image};
    default: return std::nullopt;
  }
}

int DisplayModeOf(bool AFlipped, TImgPage AActivePage)
{
  // The normal layout with the Image page gives 1, which converts back to Files.
  const bool grid = AActivePage == TImgPage::Thumbnails;
  if (AFlipped)
    return grid ? 3 : 4;
  return grid ? 2 : 1;
}

TImgPage PageOnFlip(bool AViewValid, bool AGridHasSelection)
{
  return !AViewValid || AGridHasSelection ? TImgPage::Thumbnails : TImgPage::Image;
}
