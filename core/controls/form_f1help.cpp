#include "core/controls/form_f1help.h"

#include "core/controls/draw_helpers.h"

#include <QKeyEvent>

namespace {

THelpHook& Hook()
{
  static THelpHook hook;
  return hook;
}

}  // namespace

void SetHelpHook(THelpHook hook)
{
  Hook() = std::move(hook);
}

bool ShowHelpTopic(const QString& topic)
{
  if (topic.isEmpty() || !Hook())
    return false;
  Hook()(topic);
  return true;
}

bool ShowHelpContext(int helpCtx)
{
  return helpCtx != 0 && ShowHelpTopic(QString::number(helpCtx));
}

TFormF1Help::TFormF1Help(QWidget* parent) : QDialog(parent)
{
  QFont dialogFont = font();
  dialogFont.setFamily(GetDialogFontName());
  setFont(dialogFont);
}

bool TFormF1Help::event(QEvent* event)
{
  // The shortcut-override pass reaches the window before the focused child
  // handles the key, so F1 opens the topic whichever control has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && !FHelpJump.isEmpty()) {
      ShowHelpTopic(FHelpJump);
      event->accept();
      return true;
    }
  }
  return QDialog::event(event);
}
