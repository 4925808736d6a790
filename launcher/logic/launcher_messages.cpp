#include "launcher/logic/launcher_messages.h"

#include "core/controls/message_dlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

void PlaceLauncherMessage(QMessageBox& box, QWidget* window)
{
  Qt::WindowFlags flags = box.windowFlags() | Qt::WindowStaysOnTopHint;
  if (window && window->isVisible()) {
    // A transient of the window: window managers keep it above its window.
    box.setParent(window, flags);
    return;
  }
  box.setWindowFlags(flags);
}

void BringLauncherForward(QWidget* window)
{
  // A window not shown yet (its creation shows a message) stays hidden.
  if (window && window->isVisible()) {
    window->showNormal();
    window->raise();
    window->activateWindow();
  }
  if (QWidget* message = QApplication::activeModalWidget()) {
    message->raise();
    message->activateWindow();
  }
}

int TLauncherMessageSink::ShowMessage(const TMessageRequest& request)
{
  QWidget* window = FWindow.data();
  return ExecuteMessageDialog(request,
                              [window](QMessageBox& box) { PlaceLauncherMessage(box, window); });
}

void TLauncherMessageSink::Beep()
{
  QApplication::beep();
}
