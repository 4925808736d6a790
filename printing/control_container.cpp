/*
 * Lays aligned children out in bands, for the screen and for a print, through the same two steps:
 * AlignOrder fixes the sequence of children and AlignBands turns their wishes into rectangles.
 * Resizes and layout requests lead to AlignControls, which moves the child widgets; DoPrint leaves
 * them where they are and hands each printed child its band of the output rectangle. Separately,
 * focus changes in the application switch the tools state when the focus crosses the container's
 * border.
 */
#include "printing/control_container.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

void TAlignList::Sort()
{
  // Positions come from the widgets' current geometry, for a print too, so the paper follows the
  // order on the screen. Stability matters: children that compare equal keep the order in which
  // they were added.
  std::stable_sort(FItems.begin(), FItems.end(), [](QWidget* a, QWidget* b) {
    return CompareAlignedControls(ControlAlign(a), a->geometry(), b->geometry()) < 0;
  });
}

TControlContainer::TControlContainer(QWidget* parent) : TComplexControl(parent)
{
  resize(150, 100);
  SetEraseBkgnd(false);
  SetPaintBkgnd(false);
  setEnabled(true);
  setFocusPolicy(Qt::NoFocus);
  FFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
}

TControlContainer::~TControlContainer()
{
  disconnect(FFocusConnection);
}

void TControlContainer::SetToolsOnEnter(bool value)
{
  FToolsOnEnter = value;
  setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus);
}

void TControlContainer::SetToolsVisible(bool value)
{
  if (value == FToolsVisible)
    return;
  if (value)
    ShowTools();
  else
    HideTools();
}

void TControlContainer::FocusChanged(QWidget* old, QWidget* now)
{
  // Focus moving between two children gives true for both and changes nothing; only crossing the
  // border counts. A null widget counts as outside.
  const bool wasInside = old && (old == this || isAncestorOf(old));
  const bool isInside = now && (now == this || isAncestorOf(now));
  if (wasInside == isInside || !FToolsOnEnter)
    return;
  if (isInside && !CanShowTools())
    return;
  if (!isInside && !CanHideTools())
    return;
  // The tools change once the focus change has been dealt with.
  QMetaObject::invokeMethod(this, [this, isInside] { SetToolsVisible(isInside); },
                            Qt::QueuedConnection);
}

bool TControlContainer::event(QEvent* event)
{
  if (event->type() == QEvent::LayoutRequest) {
    AlignControls();
    return true;
  }
  // The layout is posted, not run here, because a child just added may still be under construction
  // and have no alignment yet.
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
  return TComplexControl::event(event);
}

void TControlContainer::resizeEvent(QResizeEvent* event)
{
  TComplexControl::resizeEvent(event);
  AlignControls();
}

namespace {

// The children of the four edge groups in order, then the rest.
QList<QWidget*> AlignOrder(const QList<QWidget*>& children)
{
  QList<QWidget*> order;
  for (TAlign group : {alTop, alBottom, alLeft, alRight}) {
    TAlignList list;
    for (QWidget* child : children)
      if (ControlAlign(child) == group)
        list.Add(child);
    list.Sort();
    order << list.Items();
  }
  for (QWidget* child : children) {
    const TAlign align = ControlAlign(child);
    if (align == alNone || align == alClient)
      order << child;
  }
  return order;
}

}  // namespace

void TControlContainer::AlignControls()
{
  // Moving children can bring further layout requests back here; the flag stops that recursion, so
  // it has to be cleared on the way out.
  if (FAligning || Printing())
    return;
  FAligning = true;
  QList<QWidget*> children;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const TAlign align = ControlAlign(child);
    if (!child->isWindow() && !child->isHidden() && align != alNone && align != alCustom)
      children << child;
  }
  const QList<QWidget*> order = AlignOrder(children);
  QList<TAlignItem> items;
  for (QWidget* child : order) {
    const TAlign align = ControlAlign(child);
    // AlignBands passes the space still left. With 150 x 100 remaining, a top child 20 high asks
    // for 150 x 20 and a left child 30 wide for 30 x 100; an auto-sizing drawn child may then
    // adjust both numbers.
    items.append({align, [child, align](const QRect& remaining) -> std::optional<QSize> {
                    int w = (align == alLeft || align == alRight) ? child->width()
                                                                  : remaining.width();
                    int h = (align == alTop || align == alBottom) ? child->height()
                                                                  : remaining.height();
                    if (auto* drawn = qobject_cast<TBasicControl*>(child))
                      if (drawn->AutoSize())
                        drawn->CanAutoSize(w, h);
                    return QSize(w, h);
                  }});
  }
  const QList<TAlignBand> bands = AlignBands(contentsRect(), items, false);
  for (qsizetype i = 0; i < order.size(); ++i)
    if (bands[i].Printed && order[i]->geometry() != bands[i].Rect)
      order[i]->setGeometry(bands[i].Rect);
  FAligning = false;
}

void TControlContainer::DoPrint(const QRect& outRect)
{
  if (isHidden() || !Printable)
    return;
  TComplexControl::DoPrint(outRect);
  const QRect area = AdjustClientRect(outRect);
  QList<QWidget*> children;
  // Unlike on the screen, alNone children stay in and are ordered after the edge groups. Taking
  // only TBasicControl children is what makes the static_casts below valid.
  for (TBasicControl* child : findChildren<TBasicControl*>(Qt::FindDirectChildrenOnly))
    if (!child->isHidden() && child->Printable && ControlAlign(child) != alCustom)
      children << child;
  const QList<QWidget*> order = AlignOrder(children);
  QList<TAlignItem> items;
  for (QWidget* widget : order) {
    auto* child = static_cast<TBasicControl*>(widget);
    items.append({ControlAlign(child), [child](const QRect& remaining) -> std::optional<QSize> {
                    // GetAlignExtents is given no rectangle, so the remaining space has to be in
                    // the child's target info before it is asked.
                    child->TargetInfo()->OutRect = remaining;
                    QSize size;
                    if (!child->GetAlignExtents(size))
                      return std::nullopt;
                    return size;
                  }});
  }
  const QList<TAlignBand> bands = AlignBands(area, items, true);
  for (qsizetype i = 0; i < order.size(); ++i)
    if (bands[i].Printed)
      static_cast<TBasicControl*>(order[i])->DoPrint(bands[i].Rect);
}
