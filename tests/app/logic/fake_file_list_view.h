/*
 * Lets selection code run without a real list: Show fills the rows and clears the selection, and
 * tests read the selection, focus and scroll position straight from the fields. The row count
 * comes from selected, so selected and shown have to keep the same length.
 */
#pragma once
// A file list view that keeps its rows' selection in a vector.
#include "app/logic/selection_mirror.h"

#include <QStringList>

#include <cstddef>
#include <vector>

class FakeList : public TFileListView {
public:
  int ItemCount() const override { return int(selected.size()); }
  // A row out of range gives an empty name here, while the selection methods that take a row
  // throw.
  QString ItemFileName(int i) const override { return shown.value(i); }
  // The rows filled from the entries, as the real list fills them.
  void Show(const TBmpFileList& entries)
  {
    shown.clear();
    for (int i = 0; i < entries.Count(); ++i)
      shown << entries[i]->FileName;
    selected.assign(std::size_t(entries.Count()), false);
  }
  int SelectedCount() const override
  {
    int n = 0;
    for (bool s : selected)
      n += s;
    return n;
  }
  bool IsSelected(int i) const override { return selected.at(std::size_t(i)); }
  int FirstSelected() const override
  {
    for (std::size_t i = 0; i < selected.size(); ++i)
      if (selected[i])
        return int(i);
    return -1;
  }
  void SetSelected(int i, bool s) override { selected.at(std::size_t(i)) = s; }
  void ClearSelection() override { selected.assign(selected.size(), false); }
  // Adds the row to the selection; rows selected before stay selected.
  void SelectAndFocus(int i) override
  {
    selected.at(std::size_t(i)) = true;
    focused = i;
  }
  void ScrollIntoView(int i) override { scrolledTo = i; }

  std::vector<bool> selected;
  QStringList shown;
  int focused = -1;
  int scrolledTo = -1;
};
