#pragma once
// Hands key presses to a handler before the widget they are meant for: the
// presses of one widget, or, as a form's key preview, those of every widget
// of a window. A handler that sets the key to 0 consumes the press.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class TKeyDownFilter : public QObject {
public:
  using TKeyEvent = std::function<void(int& Key, Qt::KeyboardModifiers Shift)>;
  enum class TScope { Widget, Window };

  // Owned by the target.
  TKeyDownFilter(QWidget* ATarget, TScope AScope, TKeyEvent AHandler);
  ~TKeyDownFilter() override;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  // A press is previewed once, where it arrives first: at the focus widget
  // (or the window when nothing in it has the focus), not again as it goes
  // on to the parents.
  bool FirstReceiver(QObject* AWatched) const;

  QPointer<QWidget> FTarget;
  TScope FScope;
  TKeyEvent FHandler;
};
