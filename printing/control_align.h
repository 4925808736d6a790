#pragma once
// Alignment of a child inside a drawn container: the band of the parent it
// takes (top, bottom, left, right or the rest). Qt widgets carry no such
// property; it is kept on the widget as a dynamic property.
#include <QList>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

TAlign ControlAlign(const QWidget* control);
// Sets the property and asks the parent to lay its children out again.
void SetControlAlign(QWidget* control, TAlign align);

// Orders two children of one alignment as a container prints them: top ones
// by their top edge, bottom ones lowest first, left ones leftmost first,
// right ones rightmost first; negative when a comes first.
int CompareAlignedControls(TAlign align, const QRect& a, const QRect& b);

// One child of a container to be laid out: its alignment and the extents
// it asks for in the rectangle that remains for it (none: it takes no band).
struct TAlignItem {
  TAlign Align = alNone;
  std::function<std::optional<QSize>(const QRect& remaining)> Extents;
};

// The bands of the children in layout order: the top group, the bottom group
// (in a print each at most half of the remaining height), the left and the right
// groups, then the rest in the remaining rectangle. The remaining rectangle
// never turns inside out: a band wider than what is left leaves an empty
// rectangle for the later children. Items must already be sorted within
// their groups; the answer holds one rectangle per item (empty for those
// that take no band or have a custom alignment) and whether it is printed.
struct TAlignBand {
  QRect Rect;
  bool Printed = false;
};
QList<TAlignBand> AlignBands(const QRect& area, const QList<TAlignItem>& items,
                             bool limitBottomToHalf);
