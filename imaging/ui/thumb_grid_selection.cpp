/*
 * Turns mouse presses, releases and navigation keys into changes of the entries' Selected flags
 * and of two indexes held by reference: the focused entry, which anchors Shift ranges, and the key
 * index, the moving end of a keyboard range. Plain moves go through Focus, which deselects the
 * other entries; Shift moves keep the focus and select from it. A press on a selected entry only
 * sets a flag that the next release reads, so MousePress has to come before MouseRelease.
 */
#include "imaging/ui/thumb_grid_selection.h"

#include <algorithm>

TThumbGridSelection::TThumbGridSelection(TBmpFileList& List, int& FocusedIndex, int& KeyIndex)
    : FList(List), FFocusedIndex(FocusedIndex), FKeyIndex(KeyIndex)
{
}

void TThumbGridSelection::Report(int Index)
{
  if (OnSelectItem)
    OnSelectItem(Index >= 0 && Index < FList.Count() ? Index : -1);
}

void TThumbGridSelection::SetFocusedIndex(int Value)
{
  if (Value < 0 || Value >= FList.Count())
    Value = -1;
  if (Value != FFocusedIndex)
    Focus(Value);
}

// Both indexes are written before a callback runs, so a handler that reads them finds the new
// focus. With -1 the loop deselects the whole list, and nothing is scrolled.
void TThumbGridSelection::Focus(int Value)
{
  const bool inside = Value >= 0;
  FFocusedIndex = Value;
  FKeyIndex = Value;
  for (int i = 0; i < FList.Count(); ++i) {
    if (i != Value && FList.Items(i)->Selected) {
      FList.Items(i)->Selected = false;
      if (OnRepaintEntry)
        OnRepaintEntry(i);
    }
  }
  FList.SelectIndexEntry(Value, true);
  if (OnFocusMoved)
    OnFocusMoved();
  if (inside) {
    if (OnScrollIntoView)
      OnScrollIntoView(Value);
    if (OnRepaintEntry)
      OnRepaintEntry(Value);
  }
  Report(Value);
}

void TThumbGridSelection::SelectItem(int Index, bool IsSelected)
{
  if (Index < 0 || Index >= FList.Count())
    return;
  if (IsSelected) {
    FList.SelectIndexEntry(Index, false);
    if (FFocusedIndex < 0) {
      FFocusedIndex = Index;
      FKeyIndex = Index;
    }
  } else {
    FList.Items(Index)->Selected = false;
  }
  if (OnRepaintEntry)
    OnRepaintEntry(Index);
}

// Both ends must be in the list: To is tested only after entry i is handled, so From == To selects
// that one entry.
void TThumbGridSelection::SelectRange(int From, int To)
{
  const int step = To >= From ? 1 : -1;
  for (int i = From;; i += step) {
    if (!FList.Items(i)->Selected) {
      FList.SelectIndexEntry(i, false);
      if (OnRepaintEntry)
        OnRepaintEntry(i);
    }
    if (i == To)
      break;
  }
}

void TThumbGridSelection::SelectOnly(int First, int Last)
{
  const int low = std::min(First, Last);
  const int high = std::max(First, Last);
  for (int i = 0; i < FList.Count(); ++i) {
    if ((i < low || i > high) && FList.Items(i)->Selected) {
      FList.Items(i)->Selected = false;
      if (OnRepaintEntry)
        OnRepaintEntry(i);
    }
  }
  SelectRange(First, Last);
}

void TThumbGridSelection::MousePress(int Index, TThumbMouseButton Button, bool Shift, bool Ctrl)
{
  FSelectOnMouseUp = false;
  if (Button == TThumbMouseButton::Middle || Index < 0 || Index >= FList.Count())
    return;
  if (Shift) {
    if (FFocusedIndex < 0 || FFocusedIndex >= FList.Count()) {
      SetFocusedIndex(Index);
      return;
    }
    // The anchor itself is skipped: focus 5 and a click on 2 select 4, 3 and 2. Entries selected
    // elsewhere stay selected.
    if (Index != FFocusedIndex)
      SelectRange(FFocusedIndex + (Index > FFocusedIndex ? 1 : -1), Index);
    Report(FFocusedIndex);
    return;
  }
  // The toggle waits for MouseRelease.
  if (Ctrl)
    return;
  const bool selected = FList.Items(Index)->Selected;
  // The context menu acts on the whole selection.
  if (Button == TThumbMouseButton::Right && selected)
    return;
  if (selected)
    FSelectOnMouseUp = true;
  else
    SetFocusedIndex(Index);
}

void TThumbGridSelection::MouseRelease(int Index, bool Dragging, bool Ctrl)
{
  const bool inside = Index >= 0 && Index < FList.Count();
  // Focus is called directly because the entry may hold the focus already; SetFocusedIndex would
  // then leave the others selected.
  if (FSelectOnMouseUp && !Dragging && FList.SelCount() > 0 && inside) {
    // A press on a member of a selection keeps the group for a drag; only a
    // plain click makes the entry the one focused and selected.
    Focus(Index);
  }
  if (Ctrl && inside) {
    SelectItem(Index, !FList.Items(Index)->Selected);
    Report(FFocusedIndex);
  }
  FSelectOnMouseUp = false;
}

bool TThumbGridSelection::KeyDown(TThumbGridKey Key, bool Shift, int Cols, int PageRows)
{
  if (FFocusedIndex < 0 || FFocusedIndex >= FList.Count())
    return false;
  if (FKeyIndex < 0 || FKeyIndex >= FList.Count())
    FKeyIndex = FFocusedIndex;
  const int target = ThumbGridKeyTarget(Key, FKeyIndex, FList.Count(), Cols, PageRows);
  if (target < 0)
    return false;
  if (!Shift) {
    SetFocusedIndex(target);
    return true;
  }
  // With focus 5 and key index 7, a target of 6 deselects 7 and keeps 5 and 6.
  SelectOnly(FFocusedIndex, target);
  FKeyIndex = target;
  Report(FFocusedIndex);
  if (OnScrollIntoView)
    OnScrollIntoView(target);
  return true;
}
