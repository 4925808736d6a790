/*
 * Sorts a tree widget used as a flat list and paints the direction arrow in its header. A header
 * click reaches SortByColumn, which picks the direction; SetSortOrder stores column and direction,
 * then Resort either reorders the items by text or calls the owner's handler. The header reads
 * that same state back through SortImageIndex when it paints, so a change of state has to be
 * followed by a repaint of its viewport.
 */
#include "core/list_view_sort.h"

#include "core/program_cursors.h"

#include <QPainter>

#include <algorithm>

int CompareItemTexts(const QStringList& a, const QStringList& b, int column)
{
  if (column <= 0)
    return a.value(0).compare(b.value(0), Qt::CaseSensitive);
  if (column < a.size() && column < b.size())
    return a[column].compare(b[column], Qt::CaseSensitive);
  // Reached when at least one row lacks the column. For column 2, rows of 2 and 4 texts have 1 and
  // 3 sub-items, giving -1; equal counts give 0. The floor of 0 makes an empty row count like one
  // with only a caption.
  const qsizetype subA = std::max<qsizetype>(a.size() - 1, 0);
  const qsizetype subB = std::max<qsizetype>(b.size() - 1, 0);
  return subA < subB ? -1 : (subA > subB ? 1 : 0);
}

// ---- TSortHeader

TSortHeader::TSortHeader(TListViewSort* list) : QHeaderView(Qt::Horizontal, list), FList(list)
{
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TSortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
  // The base class may change the painter's state; restoring it keeps that from affecting the
  // arrow.
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  const int image = FList->SortImageIndex(logicalIndex);
  if (image < 0 || image >= FList->SortImages().Count())
    return;
  const QImage& arrow = FList->SortImages().Image(image);
  const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString()
                                  : QString();
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
  const int x = rect.left() + margin + fontMetrics().horizontalAdvance(caption) + 6;
  // In a section too narrow for caption and arrow, the arrow is left out.
  if (x + arrow.width() > rect.right() - 2)
    return;
  painter->drawImage(x, rect.top() + (rect.height() - arrow.height()) / 2, arrow);
}

// ---- TListViewSort

TListViewSort::TListViewSort(QWidget* parent) : QTreeWidget(parent)
{
  setHeader(new TSortHeader(this));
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

  InitDialogBitmaps();
  // The order of these two calls matters: SortImageIndex expects the up image directly after the
  // down image.
  FImgBase = ImageListAddResGlyph(FImages, QStringLiteral("bmpSortDown"));
  ImageListAddResGlyph(FImages, QStringLiteral("bmpSortUp"));
  connect(header(), &QHeaderView::sectionClicked, this, &TListViewSort::SortByColumn);
}

void TListViewSort::ResetSorting()
{
  // FSorted means that sorting is possible, not that a column is sorted yet; FSortedCol stays -1
  // until one is chosen.
  FSorted = FOnSortData || FAutoSortByText;
  FSortedCol = -1;
  FForward = true;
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

int TListViewSort::SortImageIndex(int column) const
{
  if (!FSorted || column != FSortedCol || FImgBase < 0)
    return -1;
  return FForward ? FImgBase + 1 : FImgBase;
}

void TListViewSort::SetSortOrder(int column, bool forward)
{
  if (!FSorted)
    return;
  setUpdatesEnabled(false);
  // The arrow's room moves with the sorted column: going from column 0 at 128 to column 1 at 100
  // leaves them at 100 and 128. Reversing the same column changes no width.
  if (column != FSortedCol && FAutoColExt) {
    if (FSortedCol >= 0 && FSortedCol < columnCount())
      setColumnWidth(FSortedCol, std::max(columnWidth(FSortedCol) - kArrowRoom, 0));
    if (column >= 0 && column < columnCount())
      setColumnWidth(column, columnWidth(column) + kArrowRoom);
  }
  FSortedCol = column;
  FForward = forward;
  Resort();
  setUpdatesEnabled(true);
  header()->viewport()->update();
}

void TListViewSort::SortByColumn(int column)
{
  SetSortOrder(column, !(column == FSortedCol && FForward));
}

void TListViewSort::Resort()
{
  if (FSortedCol < 0)
    return;
  // Text sorting wins over a handler when both are set.
  if (FAutoSortByText)
    SortItemsByText();
  else if (FOnSortData)
    FOnSortData(FSortedCol, FForward);
}

void TListViewSort::SortItemsByText()
{
  QTreeWidgetItem* current = currentItem();
  std::vector<QTreeWidgetItem*> items;
  while (topLevelItemCount() > 0)
    items.push_back(takeTopLevelItem(0));
  const auto textsOf = [](const QTreeWidgetItem* item) {
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
      texts << item->text(c);
    return texts;
  };
  const int column = FSortedCol;
  const bool forward = FForward;
  // Backward order tests for greater instead of reversing the result, so rows that compare equal
  // keep their relative order in both directions.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    const int order = CompareItemTexts(textsOf(a), textsOf(b), column);
    return forward ? order < 0 : order > 0;
  });
  for (QTreeWidgetItem* item : items)
    addTopLevelItem(item);
  if (current)
    setCurrentItem(current);
}
