#pragma once
// Mail through the desktop's mail program: a message with subject, body, an
// optional recipient and attachments goes to its compose window, and the
// support mail comes with a prepared body about this program and system.
#include <QString>
#include <QStringList>

class QWidget;

// The warning shown once when the mail program could not take the message.
QString MailClientErrorText();

// True when the mail program accepted the message (the user may still
// cancel it there, which counts the same); with ShowErrors a failure shows
// the warning. An empty Recipient is left to the user.
bool MapiSendMail(QWidget* ParentWnd, const QString& Recipient, const QString& Subject,
                  const QStringList& Attachments, bool ShowErrors, const QString& Body);

// The support mail's body, lines joined by CR LF: product and release, the
// operating system, the memory, an empty line and the place for the text.
QString SupportMailBody(const QString& ProductText);

// A support mail with the prepared body; its subject is the product text
// (the product name when ProductText is empty); errors are shown.
bool MapiSendSupportMail(QWidget* ParentWnd, const QString& Recipient, const QString& ProductText,
                         const QStringList& Attachments);
