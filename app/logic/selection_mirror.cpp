/*
 * Carries a selection made in the list or the grid over to the other view, and makes a single
 * selected row the current entry. Both event handlers mirror first and then go through
 * ListSelectionToIndex, which sets FIndex, posts the load and has SyncListSelection show the
 * result. Rows and grid entries count from 0, FIndex from 1, with values outside the rows meaning
 * no current entry.
 */
#include "app/logic/selection_mirror.h"

#include <algorithm>

TSelectionMirror::TSelectionMirror(TMainState& AState, TFileListView& AList,
                                   TThumbGridView& AGrid, TSelectionHost& AHost)
    : S(AState), FList(AList), FGrid(AGrid), FHost(AHost)
{
}

void TSelectionMirror::LvFilesChange(int AItem)
{
  if (S.FSyncSelect > 0)
    return;
  // Also when mirroring fails half-way: the selection the user made counts.
  const auto after = [this, AItem] {
    if (AItem >= 0 && AItem < FList.ItemCount() && FList.IsSelected(AItem) &&
        FList.SelectedCount() == 1)
      ListSelectionToIndex();
  };
  // The guard lives only inside this block, so the counter is lowered again before after() runs on
  // either path.
  try {
    TCounterGuard sync(S.FSyncSelect);
    if (FList.SelectedCount() == 1) {
      FGrid.SetFocusedIndex(FList.FirstSelected());
    } else {
      const int count = FList.ItemCount();
      for (int i = 0; i < count; ++i)
        FGrid.SetItemSelected(i, FList.IsSelected(i));
    }
  } catch (...) {
    after();
    throw;
  }
  after();
}

void TSelectionMirror::ThumbSelectItem(int AItem)
{
  if (S.FSyncSelect > 0)
    return;
  {
    TCounterGuard sync(S.FSyncSelect);
    // The rows and FFileList can differ in length; the smaller count keeps the indices valid in
    // both.
    const int count = std::min(FList.ItemCount(), S.FFileList.Count());
    for (int i = 0; i < count; ++i)
      FList.SetSelected(i, FGrid.IsItemSelected(i));
  }
  if (AItem >= 0 && AItem < S.FFileList.Count() && FGrid.IsItemSelected(AItem) &&
      FList.SelectedCount() == 1)
    ListSelectionToIndex();
}

void TSelectionMirror::ListSelectionToIndex()
{
  FHost.StopSlideShow();
  const int selected = FList.FirstSelected();
  // With FIndex 5 a selection of row 4 changes nothing, so the picture is not loaded again. The
  // slide show has been stopped all the same.
  if (selected < 0 || selected + 1 == S.FIndex)
    return;
  // Set before the sync, which reads FIndex to choose the row.
  S.FIndex = selected + 1;
  FHost.PostDelayedLoad(-1);
  SyncListSelection();
}

void TSelectionMirror::SyncListSelection()
{
  TCounterGuard sync(S.FSyncSelect);
  const int count = FList.ItemCount();
  if (count > 0 && S.FIndex >= 1 && S.FIndex <= count) {
    FList.SelectAndFocus(S.FIndex - 1);
    ShowCurrentItem();
    // With several rows selected the grid's focus is left alone.
    if (FList.SelectedCount() == 1)
      FGrid.SetFocusedIndex(S.FIndex - 1);
    return;
  }
  FList.ClearSelection();
  FGrid.SetFocusedIndex(-1);
}

void TSelectionMirror::ShowCurrentItem()
{
  const int count = FList.ItemCount();
  if (count < 3 || S.FIndex < 1 || S.FIndex > count)
    return;
  if (FList.SelectedCount() == 0)
    FList.SelectAndFocus(S.FIndex - 1);
  FList.ScrollIntoView(S.FIndex - 1);
  FGrid.ScrollFocusedIntoView();
}

void TSelectionMirror::MarkSelectedEntries()
{
  if (S.FSorting)
    return;
  // Cleared first, so a row whose path no longer matches its entry leaves that entry unmarked.
  S.FFileList.ClearSelected();
  const int count = std::min(FList.ItemCount(), S.FFileList.Count());
  for (int i = 0; i < count; ++i)
    if (FList.IsSelected(i) && FList.ItemFileName(i) == S.FFileList[i]->FileName)
      S.FFileList.SelectIndexEntry(i, false);
}

QStringList TSelectionMirror::GetSelectedFiles() const
{
  QStringList files;
  if (S.FSorting || FList.SelectedCount() == 0)
    return files;
  // Reached only with a row selected, so full screen without a selection gives no file either.
  if (FHost.FullScreenImageOpen()) {
    files.append(S.FFileName);
    return files;
  }
  const int count = FList.ItemCount();
  for (int i = 0; i < count; ++i) {
    if (!FList.IsSelected(i))
      continue;
    const QString file = FList.ItemFileName(i);
    if (!file.isEmpty())
      files.append(file);
  }
  return files;
}
