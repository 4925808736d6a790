/*
 * Screens typed characters before a widget handles them. An event filter installed on the widget
 * passes the text of a key press to a handler one character at a time and eats the event once the
 * handler sets a character to 0. The ready-made handlers differ only in their flags: CheckKeyPress
 * asks IsKeyAccepted, and on a refusal beeps and zeroes the key.
 */
#include "core/controls/key_filters.h"

#include "core/message_sink.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace {

bool IsFileNameChar(QChar key)
{
  switch (key.unicode()) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
      return false;
    default:
      return true;
  }
}

QChar DecimalSeparator()
{
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QChar('.') : point.front();
}

constexpr const char* kFilterName = "picrovaKeyPressFilter";

// Child of the widget it watches, so it is destroyed with it; the fixed object name lets
// SetWidgetKeyPress find it again.
class TKeyPressFilter : public QObject {
 public:
  TKeyPressFilter(QObject* target, TKeyPressEvent handler)
      : QObject(target), FHandler(std::move(handler))
  {
    setObjectName(kFilterName);
  }

  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::KeyPress || !FHandler)
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().isEmpty() || key->modifiers().testFlag(Qt::ControlModifier))
      return false;
    switch (key->key()) {
      case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Tab:
      case Qt::Key_Backtab:
        return false;
      default:
        break;
    }
    for (QChar c : key->text()) {
      QChar k = c;
      FHandler(watched, k);
      // One swallowed character drops the whole key event, including characters the handler has
      // already passed.
      if (k.isNull())
        return true;
    }
    return false;
  }

 private:
  TKeyPressEvent FHandler;
};

}  // namespace

bool IsKeyAccepted(QChar key, int flags)
{
  // kcFileName is tested first and decides alone, so the number flags have no effect next to it.
  // With kcExponent in a locale that writes 1,5 the comma passes and the point is refused.
  const char16_t code = key.unicode();
  if (flags & kcFileName)
    return code > 255 || IsFileNameChar(key);
  if (code == 0 || code == 3 || code == 8 || code == 22)
    return true;
  if (code > 255)
    return false;
  if ((flags & kcDigits) && code >= '0' && code <= '9')
    return true;
  if ((flags & kcMinus) && code == '-')
    return true;
  if ((flags & kcExponent) && (code == 'E' || code == 'e' || key == DecimalSeparator()))
    return true;
  return false;
}

bool CheckKeyPress(QChar& key, int flags)
{
  if (IsKeyAccepted(key, flags))
    return true;
  DefaultBeep();
  key = QChar(0);
  return false;
}

void TKeyBeepChecker::KeyPressIntegerPos(QObject*, QChar& key)
{
  CheckKeyPress(key, kcDigits);
}

void TKeyBeepChecker::KeyPressIntegerPosNeg(QObject*, QChar& key)
{
  CheckKeyPress(key, kcDigits | kcMinus);
}

void TKeyBeepChecker::KeyPressFloatPos(QObject*, QChar& key)
{
  CheckKeyPress(key, kcDigits | kcExponent);
}

void TKeyBeepChecker::KeyPressFloatPosNeg(QObject*, QChar& key)
{
  CheckKeyPress(key, kcDigits | kcMinus | kcExponent);
}

void TKeyBeepChecker::KeyPressFileName(QObject*, QChar& key)
{
  CheckKeyPress(key, kcFileName);
}

void SetEditKeyPress(QLineEdit* edit, TKeyPressEvent handler)
{
  SetWidgetKeyPress(edit, std::move(handler));
}

void SetWidgetKeyPress(QWidget* widget, TKeyPressEvent handler)
{
  // The old filter goes first, so a key never meets two handlers; an empty handler just removes
  // the filtering.
  for (QObject* old : widget->findChildren<QObject*>(kFilterName, Qt::FindDirectChildrenOnly)) {
    widget->removeEventFilter(old);
    delete old;
  }
  if (handler)
    widget->installEventFilter(new TKeyPressFilter(widget, std::move(handler)));
}
