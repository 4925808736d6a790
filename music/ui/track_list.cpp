/*
 * Shows the model's copy of a record list and keeps sorting, selection and scrolling in terms of
 * records. Rows change with each sort, so callers hand over records and RowOf finds their current
 * row, a negative one meaning not in the list. A header click goes through SortByColumn, which
 * updates FSortState, has the model reorder itself and selects the record again. Drags and drops
 * are passed to the owner's callbacks and never reach the base class, so the view itself moves no
 * data.
 */
#include "music/ui/track_list.h"

#include "core/controls/color.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>

TLvMP3::TLvMP3(QWidget* parent) : QTreeView(parent), FModel(new TMP3ListModel(this))
{
  // The header works on FSortState itself, which SortByColumn changes; that is why a repaint of
  // the header is enough to move the arrow.
  setHeader(new TSortHeader(this, FSortState));
  setModel(FModel);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Qt's own sorting stays off; the connection below sorts through SortByColumn instead.
  setSortingEnabled(false);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DragDrop);
  // A header made by hand is not clickable by default, and sectionClicked would never come.
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  for (int c = 0; c < TMP3ListModel::kColumnCount; ++c)
    setColumnWidth(c, kColumnWidths[c]);
  // Double-buffered by the platform; sky blue behind the rows, and the
  // selection as visible when the list loses the focus.
  QPalette colors = palette();
  colors.setColor(QPalette::Base, color::ToQColor(color::clSkyBlue));
  colors.setColor(QPalette::AlternateBase, color::ToQColor(color::clSkyBlue));
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    colors.setColor(QPalette::Inactive, role, colors.color(QPalette::Active, role));
  setPalette(colors);
  FSortState.Reset(true);
  connect(header(), &QHeaderView::sectionClicked, this, &TLvMP3::SortByColumn);
}

void TLvMP3::SetImages(const TImageList* images)
{
  FModel->SetImages(images);
  viewport()->update();
}

int TLvMP3::SelCount() const
{
  // selectedRows counts a row only if all its columns are selected, which is why SelectRows spans
  // column 0 to the last.
  return selectionModel() ? static_cast<int>(selectionModel()->selectedRows().size()) : 0;
}

QList<int> TLvMP3::SelectedRows() const
{
  QList<int> rows;
  if (!selectionModel())
    return rows;
  for (const QModelIndex& index : selectionModel()->selectedRows())
    rows.append(index.row());
  // The selection model gives no fixed order, often that of the clicks; callers rely on top to
  // bottom.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TLvMP3::SelectRows(const QList<int>& rows)
{
  // Rows out of range are skipped. The rest is applied in one step, so listeners get one change,
  // and an empty list clears the selection.
  QItemSelection selection;
  for (int row : rows) {
    if (row >= 0 && row < Count())
      selection.select(FModel->index(row, 0), FModel->index(row, TMP3ListModel::kColumnCount - 1));
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TLvMP3::Setup(const TMP3TagRefList* list)
{
  FModel->Setup(list);
  // Clears the current index too, so SelectedTag doesn't go by a row of the old list.
  if (selectionModel())
    selectionModel()->clear();
}

void TLvMP3::UpdateOrder()
{
  FModel->SetSortOrder(FSortState.SortedCol(), FSortState.Forward());
}

void TLvMP3::SortByColumn(int column)
{
  // Fetched before the sort, since afterwards the same row may hold another record.
  const PMP3Tag selected = SelectedTag();
  // Asked before Set, as the answer depends on the column and direction still in force;
  // MoveSortArrowRoom needs the old column as well.
  const bool forward = FSortState.ForwardAfterClick(column);
  MoveSortArrowRoom(this, FSortState.SortedCol(), column);
  FSortState.Set(column, forward);
  UpdateOrder();
  header()->viewport()->update();
  // Goes through SelectRow, so a selection of several rows shrinks to this one record.
  if (selected)
    SetSelectedTag(selected);
}

void TLvMP3::GetSelectedTags(TMP3TagRefList& target) const
{
  target.Clear();
  for (int row : SelectedRows())
    target.Add(FModel->Tag(row));
}

void TLvMP3::SetActiveTag(const TMP3Tag* tag)
{
  if (tag)
    FModel->SetActiveIdx(FModel->RowOf(tag));
}

PMP3Tag TLvMP3::SelectedTag() const
{
  // The current row counts only while it is selected. With rows 3 and 7 selected and row 5 just
  // deselected by a Ctrl click, row 5 is current but row 3 is returned.
  const QModelIndex current = currentIndex();
  if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
    return FModel->Tag(current.row());
  const QList<int> rows = SelectedRows();
  return rows.isEmpty() ? nullptr : FModel->Tag(rows.first());
}

void TLvMP3::SetSelectedTag(const TMP3Tag* tag)
{
  const int row = FModel->RowOf(tag);
  if (row >= 0)
    SelectRow(row);
}

void TLvMP3::SelectRow(int row)
{
  if (row < 0 || row >= Count())
    return;
  const QModelIndex index = FModel->index(row, 0);
  // The view would scroll to every new current row; only MakeVisible's rule
  // decides here.
  const bool autoScroll = hasAutoScroll();
  setAutoScroll(false);
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  setAutoScroll(autoScroll);
  MakeVisible(row);
}

void TLvMP3::MakeVisible(int row)
{
  // scrollTo moves the view only as far as needed, so a row already in sight causes no jump.
  if (Count() >= 3 && row > 0 && row < Count())
    scrollTo(FModel->index(row, 0));
}

PMP3Tag TLvMP3::TopItemTag() const
{
  // The point is in the viewport, so the header doesn't count. With no rows indexAt gives an
  // invalid index, and the model is asked for row -1.
  return FModel->Tag(indexAt(QPoint(1, 1)).row());
}

void TLvMP3::SetTopItemTag(const TMP3Tag* tag)
{
  const int row = FModel->RowOf(tag);
  if (row >= 0)
    scrollTo(FModel->index(row, 0), QAbstractItemView::PositionAtTop);
}

void TLvMP3::startDrag(Qt::DropActions /*supportedActions*/)
{
  // Without a handler no drag begins, as the base class, which would drag the model's data, isn't
  // called.
  if (OnStartDrag)
    OnStartDrag(this);
}

void TLvMP3::dragEnterEvent(QDragEnterEvent* event)
{
  // Qt sends moves only after the enter event was accepted, so the same rule answers both.
  dragMoveEvent(event);
}

void TLvMP3::dragMoveEvent(QDragMoveEvent* event)
{
  if (OnDragOver)
    OnDragOver(this, event);
  else
    event->ignore();
}

void TLvMP3::dragLeaveEvent(QDragLeaveEvent* event)
{
  event->accept();
}

void TLvMP3::dropEvent(QDropEvent* event)
{
  if (OnDrop)
    OnDrop(this, event);
  else
    event->ignore();
}
