#pragma once
// The thumbnail grid's focus and selection rules without a widget: focusing
// an entry, the mouse rules (Shift ranges, Ctrl toggles, a press on a
// selection that moves the focus only at release so the group can be
// dragged, a right click that keeps the selection) and keyboard moves with
// and without Shift. The widget hands in its focus and key index and is told
// what to repaint, scroll and report.
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/ui/thumb_grid_layout.h"

#include <functional>

enum class TThumbMouseButton { Left, Right, Middle };

class TThumbGridSelection {
public:
  // FocusedIndex and KeyIndex belong to the caller and are kept up to date.
  TThumbGridSelection(TBmpFileList& List, int& FocusedIndex, int& KeyIndex);

  std::function<void(int Index)> OnRepaintEntry;    // its colours changed
  std::function<void(int Index)> OnScrollIntoView;  // after a focus move
  std::function<void()> OnFocusMoved;               // before it is scrolled into view
  std::function<void(int Index)> OnSelectItem;      // the focused entry, -1 for none

  // Focuses one entry and selects it alone; an index outside the list
  // focuses none and clears the selection.
  void SetFocusedIndex(int Value);
  // Sets one entry's selection; selecting while nothing is focused focuses it.
  void SelectItem(int Index, bool IsSelected);

  // A button pressed over Index (-1: over no entry).
  void MousePress(int Index, TThumbMouseButton Button, bool Shift, bool Ctrl);
  // The button released over Index; Dragging when a drag was started.
  void MouseRelease(int Index, bool Dragging, bool Ctrl);
  [[nodiscard]] bool SelectOnMouseUp() const { return FSelectOnMouseUp; }

  // A navigation key; nothing when no entry is focused. True when it led to
  // an entry of the list.
  bool KeyDown(TThumbGridKey Key, bool Shift, int Cols, int PageRows);

private:
  // Selects exactly the entries from First to Last (either order), both
  // included, repainting those that change.
  // SetFocusedIndex also when Value is focused already; Value is -1 or in
  // the list.
  void Focus(int Value);
  void SelectOnly(int First, int Last);
  void SelectRange(int From, int To);
  void Report(int Index);

  TBmpFileList& FList;
  int& FFocusedIndex;
  int& FKeyIndex;
  bool FSelectOnMouseUp = false;
};
