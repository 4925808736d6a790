/*
 * Keeps a list's sort column and direction, paints the matching arrow in the header and reorders
 * the rows. A header click reaches SortByColumn, which derives the direction from the current
 * state; SetSortOrder then moves the arrow room, stores the new state and calls Resort, which
 * sorts the items by text or calls the owner's handler. The header paints from a reference to the
 * list's own state, so a change of state needs a header repaint to show.
 */
#include "core/controls/list_view_sort.h"

#include "core/controls/program_cursors.h"

#include <QPainter>

#include <algorithm>

// Compares character by character, not by number: "10" comes before "9". For column 2, a row of
// three texts against one of two has 2 sub-items against 1, so the result is 1 and the shorter row
// goes first. An empty row counts as an empty caption with no sub-items.
int CompareItemTexts(const QStringList& a, const QStringList& b, int column)
{
  if (column <= 0)
    return a.value(0).compare(b.value(0), Qt::CaseSensitive);
  if (column < a.size() && column < b.size())
    return a[column].compare(b[column], Qt::CaseSensitive);
  const qsizetype subA = std::max<qsizetype>(a.size() - 1, 0);
  const qsizetype subB = std::max<qsizetype>(b.size() - 1, 0);
  return subA < subB ? -1 : (subA > subB ? 1 : 0);
}

// ---- TListSortState

TListSortState::TListSortState()
{
  InitDialogBitmaps();
  // The up arrow has to be added straight after the down arrow, because SortImageIndex finds it as
  // FImgBase + 1.
  FImgBase = ImageListAddResGlyph(FImages, QStringLiteral("bmpSortDown"));
  ImageListAddResGlyph(FImages, QStringLiteral("bmpSortUp"));
}

void TListSortState::Reset(bool sorted)
{
  FSorted = sorted;
  FSortedCol = -1;
  FForward = true;
}

void TListSortState::Set(int column, bool forward)
{
  FSortedCol = column;
  FForward = forward;
}

// Repeated clicks on one column alternate: forward, backward, forward. A click on another column
// starts forward again, whatever the old direction was.
bool TListSortState::ForwardAfterClick(int column) const
{
  return !(column == FSortedCol && FForward);
}

int TListSortState::SortImageIndex(int column) const
{
  if (!FSorted || column != FSortedCol || FImgBase < 0)
    return -1;
  return FForward ? FImgBase + 1 : FImgBase;
}

// With a room of 28, moving from a column 100 wide to one 80 wide leaves 72 and 108. Columns
// outside the model are skipped, which covers the -1 of a list not sorted yet.
void MoveSortArrowRoom(QTreeView* view, int oldColumn, int newColumn)
{
  if (oldColumn == newColumn)
    return;
  const int columns = view->model() ? view->model()->columnCount() : 0;
  if (oldColumn >= 0 && oldColumn < columns)
    view->setColumnWidth(oldColumn,
                         std::max(view->columnWidth(oldColumn) - TListViewSort::kArrowRoom, 0));
  if (newColumn >= 0 && newColumn < columns)
    view->setColumnWidth(newColumn, view->columnWidth(newColumn) + TListViewSort::kArrowRoom);
}

// ---- TSortHeader

TSortHeader::TSortHeader(QWidget* list, const TListSortState& state)
    : QHeaderView(Qt::Horizontal, list), FState(state)
{
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TSortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
  // The save and restore keep painter changes made by the base class from affecting the arrow.
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  const int image = FState.SortImageIndex(logicalIndex);
  if (image < 0 || image >= FState.SortImages().Count())
    return;
  const QImage& arrow = FState.SortImages().Image(image);
  const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString()
                                  : QString();
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
  const int x = rect.left() + margin + fontMetrics().horizontalAdvance(caption) + 6;
  // A section too narrow for caption and arrow goes without the arrow, which would otherwise run
  // into the next section.
  if (x + arrow.width() > rect.right() - 2)
    return;
  painter->drawImage(x, rect.top() + (rect.height() - arrow.height()) / 2, arrow);
}

// ---- TListViewSort

TListViewSort::TListViewSort(QWidget* parent) : QTreeWidget(parent)
{
  // Must come before the other header() calls and the connect below, since setHeader replaces the
  // header they act on.
  setHeader(new TSortHeader(this, FSortState));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Qt's own sorting is off; switching it off also stops the header clicks,
  // which this list handles itself.
  setSortingEnabled(false);
  header()->setSectionsClickable(true);
  // The selection stays as visible when the list loses the focus.
  QPalette palette = this->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  setPalette(palette);

  connect(header(), &QHeaderView::sectionClicked, this, &TListViewSort::SortByColumn);
}

void TListViewSort::ResetSorting()
{
  // With neither a handler nor text sorting the list counts as unsorted, and SetSortOrder ignores
  // clicks.
  FSortState.Reset(FOnSortData || FAutoSortByText);
  header()->viewport()->update();
}

void TListViewSort::SetOnSortData(TSortData handler)
{
  FOnSortData = std::move(handler);
  ResetSorting();
}

void TListViewSort::SetAutoSortByText(bool value)
{
  FAutoSortByText = value;
  ResetSorting();
}

void TListViewSort::SetSortOrder(int column, bool forward)
{
  if (!FSortState.Sorted())
    return;
  setUpdatesEnabled(false);
  // Runs before Set, while SortedCol still names the old column. Sorting the same column again
  // moves nothing, so the width does not grow with each click.
  if (FAutoColExt)
    MoveSortArrowRoom(this, FSortState.SortedCol(), column);
  FSortState.Set(column, forward);
  Resort();
  setUpdatesEnabled(true);
  header()->viewport()->update();
}

void TListViewSort::SortByColumn(int column)
{
  SetSortOrder(column, FSortState.ForwardAfterClick(column));
}

void TListViewSort::Resort()
{
  if (FSortState.SortedCol() < 0)
    return;
  // Text sorting wins when a handler is set as well.
  if (FAutoSortByText)
    SortItemsByText();
  else if (FOnSortData)
    FOnSortData(FSortState.SortedCol(), FSortState.Forward());
}

void TListViewSort::SortItemsByText()
{
  // Remembered first, because taking the items out of the tree changes the current item.
  QTreeWidgetItem* current = currentItem();
  std::vector<QTreeWidgetItem*> items;
  // Taken items no longer belong to the tree; until they are added back below, only this vector
  // holds them.
  while (topLevelItemCount() > 0)
    items.push_back(takeTopLevelItem(0));
  const auto textsOf = [](const QTreeWidgetItem* item) {
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
      texts << item->text(c);
    return texts;
  };
  const int column = FSortState.SortedCol();
  const bool forward = FSortState.Forward();
  // The stable sort keeps rows with equal texts in their present order. Backward tests order > 0
  // instead of reversing the result, so equal rows keep their order in that direction too.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    const int order = CompareItemTexts(textsOf(a), textsOf(b), column);
    return forward ? order < 0 : order > 0;
  });
  for (QTreeWidgetItem* item : items)
    addTopLevelItem(item);
  if (current)
    setCurrentItem(current);
}
