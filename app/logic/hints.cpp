/*
 * Sets how long hints wait and stay, and adds shortcuts to them. The style answers the wait; the
 * filter takes the tool tip event before the widget sees it and shows the text itself, which lets
 * it give the display time.
 */
#include "app/logic/hints.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

QString HintWithShortcut(const QString& hint, const QKeySequence& shortcut)
{
  if (shortcut.isEmpty() || hint.isEmpty())
    return hint;
  return hint + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + u')';
}

int THintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
  if (hint == SH_ToolTip_WakeUpDelay)
    return kHintPauseMs;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

bool THintFilter::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
    return QObject::eventFilter(watched, event);
  if (!FShown) {
    // A hint already open goes too, and consuming the event keeps the widget from showing its own.
    QToolTip::hideText();
    return true;
  }
  auto* widget = static_cast<QWidget*>(watched);
  QString text = widget->toolTip();
  if (const auto* button = qobject_cast<QToolButton*>(widget)) {
    if (const QAction* action = button->defaultAction())
      text = HintWithShortcut(action->toolTip(), action->shortcut());
  }
  // The event goes on to the widget, which may still answer it in its own way.
  if (text.isEmpty())
    return QObject::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  QToolTip::showText(help->globalPos(), text, widget, QRect(), kHintHidePauseMs);
  return true;
}
