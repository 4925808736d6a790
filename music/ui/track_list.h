#pragma once
// TLvMP3: the track list, a report-style view of a record list on a
// TMP3ListModel (no items of its own) in nine columns, sorted by a click on
// a column header (forward, then backward) with the sort arrow of the
// program's sortable lists, sky blue, with one active (playing) row.
#include "core/controls/list_view_sort.h"
#include "music/mp3_list_model.h"

#include <QTreeView>

#include <functional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

class TLvMP3 : public QTreeView {
  Q_OBJECT
public:
  static constexpr int kColumnWidths[TMP3ListModel::kColumnCount] = {250, 200, 200, 70, 50,
                                                                    50,  100, 70,  70};

  explicit TLvMP3(QWidget* parent = nullptr);

  TMP3ListModel& Model() const { return *FModel; }
  void SetImages(const TImageList* images);

  // Its own copy of the list shown.
  const TMP3TagRefList& MP3TagList() const { return FModel->Tags(); }
  int Count() const { return FModel->Count(); }
  int SelCount() const;
  // The selected rows, top to bottom.
  QList<int> SelectedRows() const;
  void SelectRows(const QList<int>& rows);

  // Shows a copy of the list (nothing for nullptr) in the current sort
  // order, with nothing selected.
  void Setup(const TMP3TagRefList* list);
  // Sorts the copy by the clicked column and direction.
  void UpdateOrder();
  void SortByColumn(int column);
  const TListSortState& SortState() const { return FSortState; }

  // The records of the selected rows in view order.
  void GetSelectedTags(TMP3TagRefList& target) const;

  int ActiveIdx() const { return FModel->ActiveIdx(); }
  void SetActiveIdx(int row) { FModel->SetActiveIdx(row); }
  PMP3Tag ActiveTag() const { return FModel->Tag(FModel->ActiveIdx()); }
  // Nothing happens for nullptr.
  void SetActiveTag(const TMP3Tag* tag);
  PMP3Tag SelectedTag() const;
  // Selects and focuses the record's row and scrolls it into view.
  void SetSelectedTag(const TMP3Tag* tag);
  PMP3Tag TopItemTag() const;
  void SetTopItemTag(const TMP3Tag* tag);
  // Selects the row alone, makes it current and scrolls it into view.
  void SelectRow(int row);
  // Scrolls only with 3 rows or more and a row below the first.
  void MakeVisible(int row);
  qint64 Duration() const { return FModel->Duration(); }

  // Drag and drop go to the owner.
  std::function<void(TLvMP3* sender)> OnStartDrag;
  std::function<void(TLvMP3* sender, QDragMoveEvent* event)> OnDragOver;
  std::function<void(TLvMP3* sender, QDropEvent* event)> OnDrop;

protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  TMP3ListModel* FModel;
  TListSortState FSortState;
};
