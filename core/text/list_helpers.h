#pragma once
// Column sizing of report-style lists and centring of a tree's selected node.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QTreeView;
class TTextMetrics;

// One list row as the widths see it: the item's caption, then its sub-items.
using TListRowTexts = QStringList;

// The column widths for captions and rows: each column as wide as the
// larger of its caption plus "00" and its longest text plus "00" (counted in
// average characters, plus three), scaled by 120 / the font's pixels per
// inch; the first column also holds the small images; with lastFills the
// last column takes what is left of clientWidth (never less than its caption).
std::vector<int> AutoSizeColumnWidths(const TTextMetrics& metrics, qreal pixelsPerInch,
                                      const QStringList& captions,
                                      const std::vector<TListRowTexts>& rows,
                                      int smallImageWidth, bool lastFills, int clientWidth);
// The same on a list view, with its font and items, all set in one update.
void AutoSizeListViewColumns(QTreeView* listView, bool lastFills);

// The node (by its place among the shown nodes) that becomes the top one so
// that the selected node comes to the middle; none when it is in view, that
// is below the top node and before the last visible one.
std::optional<int> CenteredTopIndex(int top, int lastVisible, int selected);
void CenterSelectedTreeNode(QTreeView* treeView);
