#pragma once
// A report-style list that sorts by a click on a column header: the owner
// sorts its data in OnSortData, or the list sorts its items by text; the
// header shows the direction with an arrow right of the caption. The sort
// state and the header also serve lists on a model of their own.
#include "core/controls/draw_helpers.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

class QTreeView;

#include <functional>

using TSortData = std::function<void(int sortedColumn, bool forward)>;

// Item texts (the caption, then the sub-items) compared for a column: column
// 0 by the captions, column k by sub-item k - 1 when both have it, else by
// the number of sub-items (fewer first); by character codes.
int CompareItemTexts(const QStringList& a, const QStringList& b, int column);

// The sorted column of a list, its direction and the two arrow pictures.
class TListSortState {
 public:
  TListSortState();

  [[nodiscard]] bool Sorted() const { return FSorted; }
  [[nodiscard]] int SortedCol() const { return FSortedCol; }
  [[nodiscard]] bool Forward() const { return FForward; }
  // No column sorted; clicks sort only when `sorted`.
  void Reset(bool sorted);
  void Set(int column, bool forward);
  // The direction a click on the column asks for: backward when the column
  // is already sorted forward, else forward.
  [[nodiscard]] bool ForwardAfterClick(int column) const;

  // The sort image a column shows: the base (down), the base + 1 (up), or
  // -1 for none.
  [[nodiscard]] int SortImageIndex(int column) const;
  [[nodiscard]] const TImageList& SortImages() const { return FImages; }

 private:
  bool FSorted = false;
  int FSortedCol = -1;
  bool FForward = true;
  TImageList FImages;
  int FImgBase = -1;
};

// Gives the newly sorted column the room of its arrow and takes it from the
// column sorted before.
void MoveSortArrowRoom(QTreeView* view, int oldColumn, int newColumn);

// Draws the sort image of its list right of a section's caption.
class TSortHeader : public QHeaderView {
  Q_OBJECT
 public:
  // The state belongs to the list, which outlives its header.
  TSortHeader(QWidget* list, const TListSortState& state);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  const TListSortState& FState;
};

class TListViewSort : public QTreeWidget {
  Q_OBJECT
 public:
  // Room the sorted column gets for its arrow.
  static constexpr int kArrowRoom = 28;

  explicit TListViewSort(QWidget* parent = nullptr);

  void SetOnSortData(TSortData handler);
  [[nodiscard]] bool AutoSortByText() const { return FAutoSortByText; }
  void SetAutoSortByText(bool value);
  [[nodiscard]] bool AutoColExtend() const { return FAutoColExt; }
  void SetAutoColExtend(bool value) { FAutoColExt = value; }

  [[nodiscard]] bool Sorted() const { return FSortState.Sorted(); }
  [[nodiscard]] int SortedCol() const { return FSortState.SortedCol(); }
  [[nodiscard]] bool Forward() const { return FSortState.Forward(); }

  void SetSortOrder(int column, bool forward);
  // Backward when the column is already sorted forward, else forward.
  void SortByColumn(int column);
  void Resort();

  // The sort image a column shows: the down arrow's index, the up arrow's
  // (the next), or -1 for none.
  [[nodiscard]] int SortImageIndex(int column) const { return FSortState.SortImageIndex(column); }
  [[nodiscard]] const TImageList& SortImages() const { return FSortState.SortImages(); }

 private:
  void ResetSorting();
  void SortItemsByText();

  TSortData FOnSortData;
  TListSortState FSortState;
  bool FAutoColExt = true;
  bool FAutoSortByText = false;
};
