/*
 * Sizes the columns of a list from its texts, and scrolls a tree so that the selected node comes
 * near the middle. In both cases a function on the Qt view gathers plain figures, a second
 * function that needs no view computes the widths or the new top row from them, and the first
 * applies the result.
 */
#include "core/text/list_helpers.h"

#include "core/text/text_metrics.h"

#include <QAbstractItemModel>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// Rounded to the nearest, halves to the even neighbour.
int RoundEven(double value)
{
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace

std::vector<int> AutoSizeColumnWidths(const TTextMetrics& metrics, qreal pixelsPerInch,
                                      const QStringList& captions,
                                      const std::vector<TListRowTexts>& rows,
                                      int smallImageWidth, bool lastFills, int clientWidth)
{
  // The factor is 1 at 120 dpi and 1.25 at 96, which also stands in for a resolution of zero or
  // below.
  const double a = 120.0 / (pixelsPerInch > 0 ? pixelsPerInch : 96.0);
  const double average = metrics.AverageCharWidth();
  const double b = std::ceil(average * a);
  // An average of 7 at 96 dpi gives 8.75, raised to 9, and with the addition for narrow fonts 9.45
  // pixels per character.
  const double c = average <= 9 ? b * 1.05 : b;
  const QString pad = QStringLiteral("00");

  std::vector<int> widths;
  std::vector<int> captionWidths;
  for (qsizetype column = 0; column < captions.size(); ++column) {
    const QString caption = captions[column] + pad;
    qsizetype longest = caption.size();
    for (const TListRowTexts& row : rows) {
      // A row without this sub-item ends the scan of the column.
      if (column >= row.size())
        break;
      longest = std::max(longest, row[column].size() + pad.size());
    }
    const int captionWidth = RoundEven(a * metrics.TextWidth(caption));
    // Ten characters including the pad count as 13, at 9.45 pixels each 122.85, so 123 unless the
    // caption measures wider.
    int width = std::max(captionWidth, RoundEven((longest + 3) * c));
    if (column == 0)
      width += smallImageWidth;
    widths.push_back(width);
    captionWidths.push_back(captionWidth);
  }
  if (lastFills && !widths.empty()) {
    int others = 0;
    for (std::size_t i = 0; i + 1 < widths.size(); ++i)
      others += widths[i];
    // Widths of 100 and 80 in a client area of 300 leave 120 for a third column; when too little
    // is left, its caption width is the floor.
    widths.back() = std::max(clientWidth - others, captionWidths.back());
  }
  return widths;
}

void AutoSizeListViewColumns(QTreeView* listView, bool lastFills)
{
  QAbstractItemModel* model = listView->model();
  if (!model)
    return;
  const int columns = model->columnCount();
  QStringList captions;
  for (int column = 0; column < columns; ++column)
    captions << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  std::vector<TListRowTexts> rows;
  bool hasImages = false;
  const int count = model->rowCount();
  rows.reserve(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) {
    TListRowTexts row;
    for (int column = 0; column < columns; ++column) {
      const QVariant text = model->data(model->index(r, column), Qt::DisplayRole);
      // Sub-items end where the item has no more data.
      if (column > 0 && !text.isValid())
        break;
      row << text.toString();
    }
    // One decorated row is enough to reserve the icon width in the first column.
    hasImages = hasImages || model->data(model->index(r, 0), Qt::DecorationRole).isValid();
    rows.push_back(std::move(row));
  }
  const TFontTextMetrics metrics(listView->font(), listView);
  const std::vector<int> widths = AutoSizeColumnWidths(
      metrics, listView->logicalDpiX(), captions, rows,
      hasImages ? listView->iconSize().width() : 0, lastFills, listView->viewport()->width());
  listView->setUpdatesEnabled(false);
  for (int column = 0; column < columns; ++column)
    listView->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  listView->setUpdatesEnabled(true);
}

std::optional<int> CenteredTopIndex(int top, int lastVisible, int selected)
{
  // Both bounds are exclusive: a selection on the top or the last visible row still gets a new
  // top.
  if (selected > top && selected < lastVisible)
    return std::nullopt;
  // With rows 10 to 20 visible and 30 selected, the new top is 25; near the start the result stops
  // at 0.
  return std::max(0, selected - (lastVisible - top) / 2);
}

void CenterSelectedTreeNode(QTreeView* treeView)
{
  QAbstractItemModel* model = treeView->model();
  const QModelIndex selected = treeView->currentIndex();
  if (!model || !selected.isValid() || !treeView->selectionModel()->isSelected(selected))
    return;
  // The nodes in the order they are shown; a collapsed node's children have
  // no place in the view.
  std::vector<QModelIndex> nodes;
  for (QModelIndex node = model->index(0, 0); node.isValid(); node = treeView->indexBelow(node))
    nodes.push_back(node);
  const QModelIndex topNode = treeView->indexAt(QPoint(1, 1));
  const int clientBottom = treeView->viewport()->height();
  int top = 0;
  int lastVisible = 0;
  int position = -1;
  const QModelIndex selectedRow = selected.siblingAtColumn(0);
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    const QModelIndex& node = nodes[static_cast<std::size_t>(i)];
    if (node == topNode.siblingAtColumn(0))
      top = i;
    const QRect rect = treeView->visualRect(node);
    // There is no lower bound, so rows above the viewport can pass too; as i rises, the last row
    // ending within the bottom edge wins.
    if (rect.isValid() && rect.top() + rect.height() <= clientBottom)
      lastVisible = i;
    if (node == selectedRow)
      position = i;
  }
  // A selected node under a collapsed parent is not among the collected nodes, so the view stays
  // where it is.
  if (position < 0)
    return;
  const std::optional<int> newTop = CenteredTopIndex(top, lastVisible, position);
  if (newTop && *newTop < static_cast<int>(nodes.size()))
    treeView->scrollTo(nodes[static_cast<std::size_t>(*newTop)], QAbstractItemView::PositionAtTop);
}
