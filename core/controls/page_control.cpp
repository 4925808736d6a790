#include "core/controls/page_control.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabBar>

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {}

bool TPageControl::event(QEvent* event)
{
  if (event->type() != QEvent::LayoutRequest || !isVisible() ||
      testAttribute(Qt::WA_UpdatesDisabled))
    return QTabWidget::event(event);
  const auto* pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
  const QRect barBefore = tabBar()->geometry();
  const QRect pagesBefore = pages ? pages->geometry() : QRect();
  // The blanket repaint of the base class goes nowhere while updates are
  // off; what moved is repainted below, as the base class would have.
  setAttribute(Qt::WA_UpdatesDisabled, true);
  const bool result = QTabWidget::event(event);
  setAttribute(Qt::WA_UpdatesDisabled, false);
  if (tabBar()->geometry() != barBefore || (pages && pages->geometry() != pagesBefore))
    update();
  return result;
}
