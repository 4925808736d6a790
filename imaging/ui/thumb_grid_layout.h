#pragma once
// The thumbnail grid's geometry and rules without a widget: the layout of
// cells for a client size, a thumbnail size and an entry count; the hit
// test; the target of a navigation key; scrolling an entry into view.
#include <QPoint>
#include <QRect>

#include <optional>

struct TThumbGridLayout {
  // Fixed spacing of the grid, in pixels.
  static constexpr int FGapTop = 3;
  static constexpr int FGapLeft = 3;
  static constexpr int FThumbFrame = 2;
  static constexpr int FThumbOffset = 5;
  static constexpr int FTextHeight = 15;

  int FCols = 1;
  int FRows = 0;
  int FTopRow = 0;
  int FVisibleRowCount = 1;
  int FImgWidth = 0;
  int FImgHeight = 0;
  int FImgFrameWidth = 0;
  int FImgFrameHeight = 0;
  int FCount = 0;
  int FScrollPos = 0;

  // Recomputes every value; ScrollPos is the vertical scroll position.
  void Compute(int ClientWidth, int ClientHeight, int ThumbWidth, int ThumbHeight, int Count,
               int ScrollPos);

  // FRows * FImgFrameHeight: the height of all rows.
  [[nodiscard]] int ScrollRange() const { return FRows * FImgFrameHeight; }
  [[nodiscard]] int RowOf(int Index) const { return Index / FCols; }
  [[nodiscard]] int ColOf(int Index) const { return Index % FCols; }
  // The entry's whole cell, gap included, in client coordinates.
  [[nodiscard]] QRect CellRect(int Index) const;
  // The part of the cell that reacts to the mouse.
  [[nodiscard]] QRect FrameRect(int Index) const;
  // Inside a cell: the frame, the thumbnail box and the name line.
  [[nodiscard]] QRect FrameInCell() const { return {0, 0, FImgWidth, FImgHeight}; }
  [[nodiscard]] QPoint PictureOrigin() const { return {FThumbFrame + 1, FThumbFrame + 1}; }
  [[nodiscard]] QRect TextRectInCell() const;
  // The entry whose frame holds the client point; -1 for none.
  [[nodiscard]] int IndexAt(QPoint Point) const;
  // The first entry of the top row.
  [[nodiscard]] int FirstVisibleIndex() const { return FTopRow * FCols; }
  // A page of the page keys: visible rows less one, at least one.
  [[nodiscard]] int PageRows() const { return FVisibleRowCount > 1 ? FVisibleRowCount - 1 : 1; }
};

enum class TThumbGridKey { PageUp, PageDown, Home, End, Left, Right, Up, Down };

// The entry a key leads to from KeyIndex, -1 when it leads outside the list.
int ThumbGridKeyTarget(TThumbGridKey Key, int KeyIndex, int Count, int Cols, int PageRows);

// The top row that scrolls the entry into view; none (nothing moves) for a
// negative index, a list of fewer than 3 entries or an entry below the top
// row and inside the visible rows. An entry in the top row gives that row,
// so a partly scrolled top row is aligned again.
std::optional<int> ThumbGridTopRowFor(int Index, int Count, int Cols, int TopRow, int VisibleRowCount);
