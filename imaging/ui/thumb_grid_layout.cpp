/*
 * Does the arithmetic of the thumbnail grid without touching a widget. Compute derives cell sizes,
 * columns and rows from the client size and scroll position, and the other methods read those
 * stored results, so it must run again after any change of size, count or scrolling. CellRect and
 * IndexAt are inverse mappings between index and viewport point. The two free functions work on
 * plain numbers and decide where a key moves and which row to scroll to.
 */
#include "imaging/ui/thumb_grid_layout.h"

#include <algorithm>

void TThumbGridLayout::Compute(int ClientWidth, int ClientHeight, int ThumbWidth,
                               int ThumbHeight, int Count, int ScrollPos)
{
  FCount = std::max(Count, 0);
  FScrollPos = std::max(ScrollPos, 0);
  FImgWidth = std::max(ThumbWidth, 0) + 2 * FThumbFrame + 2;
  FImgFrameWidth = FImgWidth + FThumbOffset;
  // The last column needs no gap after it, hence the added offset. At least one column remains
  // however narrow the client is, which also keeps the divisions by FCols valid.
  FCols = std::max((std::max(ClientWidth, 0) + FThumbOffset) / FImgFrameWidth, 1);
  FImgHeight = std::max(ThumbHeight, 0) + FTextHeight + 2 * FThumbFrame + 4;
  FImgFrameHeight = FImgHeight + FThumbOffset;
  // Rounds up: 10 entries in 4 columns take 3 rows.
  FRows = (FCount + FCols - 1) / FCols;
  FTopRow = FScrollPos / FImgFrameHeight;
  // Counts whole rows only, but at least one.
  FVisibleRowCount = std::max(std::max(ClientHeight, 0) / FImgFrameHeight, 1);
}

QRect TThumbGridLayout::CellRect(int Index) const
{
  return {FGapLeft + ColOf(Index) * FImgFrameWidth,
          FGapTop + RowOf(Index) * FImgFrameHeight - FScrollPos, FImgFrameWidth, FImgFrameHeight};
}

QRect TThumbGridLayout::FrameRect(int Index) const
{
  const QRect cell = CellRect(Index);
  return {cell.topLeft(), QSize(FImgWidth, FImgHeight)};
}

QRect TThumbGridLayout::TextRectInCell() const
{
  // The name line at the bottom of the frame, inside its border.
  const int inset = FThumbFrame + 1;
  return {inset, FImgHeight - (FTextHeight + 1) - inset, FImgWidth - 2 * inset, FTextHeight + 1};
}

int TThumbGridLayout::IndexAt(QPoint Point) const
{
  const int x = Point.x() - FGapLeft;
  const int y = Point.y() - FGapTop + FScrollPos;
  // Tested before dividing, because integer division truncates towards zero and a point just left
  // of or above the grid would land in column or row 0.
  if (x < 0 || y < 0)
    return -1;
  const int col = x / FImgFrameWidth;
  const int row = y / FImgFrameHeight;
  // Without this a point right of the last column would count as an entry of the next row.
  if (col >= FCols)
    return -1;
  // The gap between cells belongs to no entry.
  if (x % FImgFrameWidth >= FImgWidth || y % FImgFrameHeight >= FImgHeight)
    return -1;
  const long long index = static_cast<long long>(row) * FCols + col;
  return index < FCount ? int(index) : -1;
}

// Page keys stop at the first or last entry, while arrows that would leave the list give -1. With
// 10 entries in 4 columns and 2 page rows, from index 7 PageDown aims at 15 and gets 9, but Down
// aims at 11 and gets -1.
int ThumbGridKeyTarget(TThumbGridKey Key, int KeyIndex, int Count, int Cols, int PageRows)
{
  if (Count <= 0 || KeyIndex < 0 || KeyIndex >= Count || Cols < 1)
    return -1;
  const int page = std::max(PageRows, 1);
  int target = -1;
  switch (Key) {
  case TThumbGridKey::PageUp:
    target = std::max(KeyIndex - page * Cols, 0);
    break;
  case TThumbGridKey::Home:
    target = 0;
    break;
  case TThumbGridKey::PageDown:
    target = KeyIndex + page * Cols;
    if (target >= Count)
      target = Count - 1;
    break;
  case TThumbGridKey::End:
    target = Count - 1;
    break;
  case TThumbGridKey::Left:
    target = KeyIndex - 1;
    break;
  case TThumbGridKey::Right:
    target = KeyIndex + 1;
    break;
  case TThumbGridKey::Up:
    target = KeyIndex - Cols;
    break;
  case TThumbGridKey::Down:
    target = KeyIndex + Cols;
    break;
  }
  return target >= 0 && target < Count ? target : -1;
}

std::optional<int> ThumbGridTopRowFor(int Index, int Count, int Cols, int TopRow,
                                      int VisibleRowCount)
{
  if (Index < 0 || Count < 3 || Cols < 1)
    return std::nullopt;
  const int row = Index / Cols;
  // Below the view, the row becomes the last whole one: with top row 2 and 3 visible rows, row 5
  // gives a new top row of 3.
  if (row > TopRow + VisibleRowCount - 1)
    return row - VisibleRowCount + 1;
  // Equality is included because the top row may be partly scrolled off; returning it lines it up
  // again.
  if (row <= TopRow)
    return row;
  return std::nullopt;
}
