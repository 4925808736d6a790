#pragma once
// A report-style list that sorts by a click on a column header: the owner
// sorts its data in OnSortData, or the list sorts its items by text; the
// header shows the direction with an arrow right of the caption.
#include "core/draw_helpers.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

using TSortData = std::function<void(int sortedColumn, bool forward)>;

// Item texts (the caption, then the sub-items) compared for a column: column
// 0 by the captions, column k by sub-item k - 1 when both have it, else by
// the number of sub-items (fewer first); by character codes.
int CompareItemTexts(const QStringList& a, const QStringList& b, int column);

class TListViewSort;

// Draws the sort image of its list right of a section's caption.
class TSortHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TSortHeader(TListViewSort* list);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  TListViewSort* FList;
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

  [[nodiscard]] bool Sorted() const { return FSorted; }
  [[nodiscard]] int SortedCol() const { return FSortedCol; }
  [[nodiscard]] bool Forward() const { return FForward; }

  void SetSortOrder(int column, bool forward);
  // Backward when the column is already sorted forward, else forward.
  void SortByColumn(int column);
  void Resort();

  // The sort image a column shows: FImgBase (down), FImgBase + 1 (up), or
  // -1 for none.
  [[nodiscard]] int SortImageIndex(int column) const;
  [[nodiscard]] const TImageList& SortImages() const { return FImages; }

 private:
  void ResetSorting();
  void SortItemsByText();

  TSortData FOnSortData;
  bool FSorted = false;
  int FSortedCol = -1;
  bool FForward = true;
  bool FAutoColExt = true;
  bool FAutoSortByText = false;
  TImageList FImages;
  int FImgBase = -1;
};
