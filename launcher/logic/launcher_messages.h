#pragma once
// The launcher's messages. Its window stays on top of the others, so a
// message box of the usual kind would open behind it, out of the user's
// reach: the launcher's boxes stay on top as well and, once the window
// shows, stand over it. A second start brings forward whatever the first
// one shows: the window, and the message in front of it.
#include "core/message_sink.h"

#include <QPointer>

class QMessageBox;
class QWidget;

// Puts a message box of the launcher in front: on top of other windows and,
// when the launcher's window is shown, over that window.
void PlaceLauncherMessage(QMessageBox& box, QWidget* window);

// The launcher's window (when it is there) restored and active, and the
// message it shows (when there is one) in front of it.
void BringLauncherForward(QWidget* window);

// The message dialogs of the launcher, placed as above.
class TLauncherMessageSink : public TMessageSink {
 public:
  // The launcher's window, once it exists; none before.
  void SetWindow(QWidget* window) { FWindow = window; }
  int ShowMessage(const TMessageRequest& request) override;
  void Beep() override;

 private:
  QPointer<QWidget> FWindow;
};
