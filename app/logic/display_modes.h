#pragma once
// The image explorer's four display modes: the layout (normal or flipped)
// with the image page that is active, stored and accepted on the command
// line as 1 to 4.
#include <optional>

// The image page control's pages, in their order.
enum class TImgPage { Files = 0, Thumbnails = 1, Image = 2 };

struct TDisplayLayout {
  bool Flipped = false;
  TImgPage Page = TImgPage::Files;
};

// None for a value outside 1 to 4.
std::optional<TDisplayLayout> LayoutOfDisplayMode(int AMode);
// Any page but "Thumbnails" counts as the layout's other page.
int DisplayModeOf(bool AFlipped, TImgPage AActivePage);
// The page a switch to the flipped layout shows: the grid while the view has
// nothing to show or the grid has a selected entry, else the image.
TImgPage PageOnFlip(bool AViewValid, bool AGridHasSelection);
