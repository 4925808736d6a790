#pragma once
// The program-wide message dialog: caption by dialog type and button texts
// from the common texts while the language support is on, the platform's own
// texts otherwise. Both calls go through the message seam, so tests answer
// them without a window.
#include "core/message_sink.h"

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QObject;

int ShowMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);
// Always the translated texts; the button with DefaultResult is the default.
int ShowMessageDlgEx(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                     int helpCtx, int defaultResult);

// The dialog itself, built for a request but not shown; every button carries
// its modal result (see ModalResultOfDialogButton).
std::unique_ptr<QMessageBox> CreateMessageDialog(const TMessageRequest& request);
// The modal result of a button of a dialog built by CreateMessageDialog.
int ModalResultOfDialogButton(const QObject* button);
// Builds, runs and frees the dialog; its modal result (Cancel when it was
// closed without a button). `prepare` may place the dialog before it shows.
int ExecuteMessageDialog(const TMessageRequest& request,
                         const std::function<void(QMessageBox&)>& prepare = {});

// The sink the program uses by default: the dialog above and the desktop's beep.
TMessageSink& DialogMessageSink();
