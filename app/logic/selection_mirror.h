#pragma once
// One selection over the file list, the thumbnail grid and the entries of
// FFileList: a change made in the list or the grid is mirrored into the
// other, and a single selected entry becomes the current one. The mirror's
// own changes run with FSyncSelect raised, so the change events they cause
// are ignored instead of echoing back.
#include "app/logic/mainstate.h"

#include <QStringList>

// The file list view (owner data: one row per entry of FFileList).
class TFileListView {
public:
  virtual ~TFileListView() = default;
  [[nodiscard]] virtual int ItemCount() const = 0;
  // The full path of the file the row shows (as it was when the rows were
  // last filled); empty for a row that shows none.
  [[nodiscard]] virtual QString ItemFileName(int AIndex) const = 0;
  [[nodiscard]] virtual int SelectedCount() const = 0;
  [[nodiscard]] virtual bool IsSelected(int AIndex) const = 0;
  // The first selected row, -1 when none.
  [[nodiscard]] virtual int FirstSelected() const = 0;
  virtual void SetSelected(int AIndex, bool ASelected) = 0;
  virtual void ClearSelection() = 0;
  // Selects the row and gives it the focus; the others keep their selection,
  // so stepping through several selected entries keeps them selected.
  virtual void SelectAndFocus(int AIndex) = 0;
  virtual void ScrollIntoView(int AIndex) = 0;
};

// The thumbnail grid over the same entries.
class TThumbGridView {
public:
  virtual ~TThumbGridView() = default;
  // -1 for none.
  virtual void SetFocusedIndex(int AIndex) = 0;
  virtual void SetItemSelected(int AIndex, bool ASelected) = 0;
  // The grid keeps its selection in its own entries, not in FFileList's.
  [[nodiscard]] virtual bool IsItemSelected(int AIndex) const = 0;
  virtual void ScrollFocusedIntoView() = 0;
};

// What a new current entry starts in the window.
class TSelectionHost {
public:
  virtual ~TSelectionHost() = default;
  virtual void StopSlideShow() = 0;
  virtual void PostDelayedLoad(int APage) = 0;
  [[nodiscard]] virtual bool FullScreenImageOpen() const = 0;
};

class TSelectionMirror {
public:
  TSelectionMirror(TMainState& AState, TFileListView& AList, TThumbGridView& AGrid,
                   TSelectionHost& AHost);

  // The list's change event for a row.
  void LvFilesChange(int AItem);
  // The grid's selection event for an entry.
  void ThumbSelectItem(int AItem);
  // The single selected row becomes the current entry and is loaded.
  void ListSelectionToIndex();
  // The list and the grid show FIndex as current.
  void SyncListSelection();
  void ShowCurrentItem();
  // The entries' Selected flags from the list: an entry is marked when its
  // row is selected and shows that entry's file. Nothing changes while a
  // listing is under way.
  void MarkSelectedEntries();
  // The files an action acts on: the paths of the selected rows as they are
  // shown (in full screen the current file). Empty while a listing is under
  // way (the rows and the half-built list do not agree then), so that an
  // action started meanwhile is refused rather than aimed at whatever file
  // has come to sit at a row.
  [[nodiscard]] QStringList GetSelectedFiles() const;

private:
  TMainState& S;
  TFileListView& FList;
  TThumbGridView& FGrid;
  TSelectionHost& FHost;
};
