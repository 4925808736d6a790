#include "app/ui/key_down_filter.h"

#include "core/controls/control_helpers.h"

#include <QApplication>
#include <QKeyEvent>

TKeyDownFilter::TKeyDownFilter(QWidget* ATarget, TScope AScope, TKeyEvent AHandler)
    : QObject(ATarget), FTarget(ATarget), FScope(AScope), FHandler(std::move(AHandler))
{
  // Events reach application filters before the widget's own ones and
  // before the widget: the only place a window sees all of its presses
  // first, whichever of its widgets has the focus.
  if (FScope == TScope::Window)
    qApp->installEventFilter(this);
  else
    ATarget->installEventFilter(this);
}

TKeyDownFilter::~TKeyDownFilter()
{
  if (FScope == TScope::Window && qApp)
    qApp->removeEventFilter(this);
}

bool TKeyDownFilter::FirstReceiver(QObject* AWatched) const
{
  auto* widget = qobject_cast<QWidget*>(AWatched);
  if (!widget || widget->window() != FTarget)
    return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() == FTarget)
    return widget == focus;
  return widget == FTarget;
}

bool TKeyDownFilter::eventFilter(QObject* AWatched, QEvent* AEvent)
{
  if (AEvent->type() != QEvent::KeyPress || !FTarget || !FHandler)
    return false;
  if (FScope == TScope::Widget ? AWatched != FTarget : !FirstReceiver(AWatched))
    return false;
  auto* key = static_cast<QKeyEvent*>(AEvent);
  int code = key->key();
  FHandler(code, ShiftState(key->modifiers()));
  return code == 0;
}
