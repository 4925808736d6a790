/*
 * Keeps an alignment on any widget as a dynamic property and computes where aligned items go
 * within an area. AlignBands cuts strips off the edges, group by group, and gives what remains to
 * the unaligned and client items. It only returns rectangles; moving widgets is up to the caller.
 */
#include "printing/control_align.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
const char* const kAlignProperty = "picrovaAlign";
}

TAlign ControlAlign(const QWidget* control)
{
  if (!control)
    return alNone;
  const QVariant value = control->property(kAlignProperty);
  return value.isValid() ? TAlign(value.toInt()) : alNone;
}

void SetControlAlign(QWidget* control, TAlign align)
{
  if (!control || ControlAlign(control) == align)
    return;
  control->setProperty(kAlignProperty, int(align));
  // Posted rather than sent, so the parent reacts from the event loop, after the current call has
  // finished.
  if (QWidget* parent = control->parentWidget())
    QCoreApplication::postEvent(parent, new QEvent(QEvent::LayoutRequest));
}

int CompareAlignedControls(TAlign align, const QRect& a, const QRect& b)
{
  auto order = [](int x, int y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (align) {
  case alTop:
    return order(a.top(), b.top());
  case alBottom:
    // The operands are swapped so that the outermost item sorts first: bottom edges of 100 and 80
    // compare as -1.
    return order(b.top() + b.height(), a.top() + a.height());
  case alLeft:
    return order(a.left(), b.left());
  case alRight:
    return order(b.left() + b.width(), a.left() + a.width());
  default:
    return 0;
  }
}

QList<TAlignBand> AlignBands(const QRect& area, const QList<TAlignItem>& items,
                             bool limitBottomToHalf)
{
  QList<TAlignBand> bands(items.size());
  // Exclusive edges, as the bands are cut off one after the other.
  int left = area.left();
  int top = area.top();
  int right = area.left() + area.width();
  int bottom = area.top() + area.height();
  auto remaining = [&] { return QRect(left, top, right - left, bottom - top); };
  auto extents = [&](qsizetype i) -> std::optional<QSize> {
    if (!items[i].Extents)
      return std::nullopt;
    return items[i].Extents(remaining());
  };
  // This order gives top and bottom bands the full width; left and right ones get only the height
  // between them.
  const TAlign groups[] = {alTop, alBottom, alLeft, alRight};
  for (TAlign group : groups) {
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (items[i].Align != group)
        continue;
      const std::optional<QSize> size = extents(i);
      if (!size)
        continue;
      int w = std::max(0, size->width());
      int h = std::max(0, size->height());
      switch (group) {
      case alTop:
        bands[i] = {QRect(left, top, right - left, h), true};
        // The clamp keeps the remaining area from turning negative, while the band keeps its
        // requested height.
        top = std::min(top + h, bottom);
        break;
      case alBottom:
        // With 30 left, a requested height of 20 becomes 15.
        if (limitBottomToHalf)
          h = std::min(h, (bottom - top) / 2);
        bands[i] = {QRect(left, bottom - h, right - left, h), true};
        bottom = std::max(bottom - h, top);
        break;
      case alLeft:
        bands[i] = {QRect(left, top, w, bottom - top), true};
        left = std::min(left + w, right);
        break;
      default:
        bands[i] = {QRect(right - w, top, w, bottom - top), true};
        right = std::max(right - w, left);
        break;
      }
    }
  }
  // Runs last because these items share the same leftover rectangle, overlapping one another.
  for (qsizetype i = 0; i < items.size(); ++i) {
    const TAlign align = items[i].Align;
    if (align == alNone || align == alClient)
      bands[i] = {remaining(), true};
  }
  return bands;
}
