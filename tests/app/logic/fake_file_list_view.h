#pragma once
// A file list view that keeps its rows' selection in a vector.
#include "app/logic/selection_mirror.h"

#include <cstddef>
#include <vector>

class FakeList : public TFileListView {
public:
  int ItemCount() const override { return int(selected.size()); }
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
  void SelectAndFocus(int i) override
  {
    selected.at(std::size_t(i)) = true;
    focused = i;
  }
  void ScrollIntoView(int i) override { scrolledTo = i; }

  std::vector<bool> selected;
  int focused = -1;
  int scrolledTo = -1;
};
