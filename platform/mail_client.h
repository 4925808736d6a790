#pragma once
// Hands a message to the desktop's mail program through xdg-email, started
// with an argument list (never through a shell): the mail program opens its
// compose window with the subject, the body, the attachments and, when
// given, the recipient, and the user sends it from there.
#include <QString>
#include <QStringList>

struct TMailMessage {
  QString Recipient;  // empty: the user fills it in
  QString Subject;
  QString Body;
  QStringList Attachments;  // file names; handed on as absolute paths
};

enum class TMailClientResult {
  Accepted,           // the mail program has the message (or still shows it)
  NotStarted,         // xdg-email could not be started
  MissingAttachment,  // exit 2
  NoMailProgram,      // exit 3: no way to send mail on this desktop
  HandlerFailed,      // exit 4 from a mail program that does not hold it
  OtherFailure,       // any other exit, or a crash
};

// How long xdg-email is waited for; a mail program that holds it beyond
// that is taken as showing the message, and is never stopped.
inline constexpr int kMailClientWaitMs = 4000;

// xdg-email's arguments: "--subject" and "--body", each only when its text
// is not empty and with LF line breaks, one "--attach" per file by absolute
// path, and the recipient last and only when there is one.
QStringList MailClientArguments(const TMailMessage& message);

// Whether the desktop's mailto handler, as xdg-mime names it, is a
// Thunderbird: xdg-email runs it in the foreground and exits 4 after the
// message was handed over.
bool MailHandlerIsThunderbird();

TMailClientResult SendMailThroughClient(const TMailMessage& message,
                                        int waitMs = kMailClientWaitMs);
