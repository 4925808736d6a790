#include "platform/mail_client.h"

#include "platform/run_tool.h"

#include <QFileInfo>

namespace {

// xdg-email writes every line break of a text as CR LF of its own, and a
// CR before it as one more: the texts go with plain LF line breaks.
QString WithPlainLineBreaks(QString text)
{
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

}  // namespace

QStringList MailClientArguments(const TMailMessage& message)
{
  // xdg-email refuses an empty text after --subject or --body, and so the
  // whole mail: an empty one is left out, which leaves it empty all the
  // same.
  QStringList arguments;
  if (!message.Subject.isEmpty())
    arguments << QStringLiteral("--subject") << WithPlainLineBreaks(message.Subject);
  if (!message.Body.isEmpty())
    arguments << QStringLiteral("--body") << WithPlainLineBreaks(message.Body);
  for (const QString& file : message.Attachments)
    arguments << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
  if (!message.Recipient.isEmpty())
    arguments << message.Recipient;
  return arguments;
}

bool MailHandlerIsThunderbird()
{
  QString handler;
  if (!RunTool(QStringLiteral("xdg-mime"),
               {QStringLiteral("query"), QStringLiteral("default"),
                QStringLiteral("x-scheme-handler/mailto")},
               &handler))
    return false;
  return handler.contains(QStringLiteral("thunderbird"), Qt::CaseInsensitive);
}

TMailClientResult SendMailThroughClient(const TMailMessage& message, int waitMs)
{
  const TToolResult run =
      RunToolUnattended(QStringLiteral("xdg-email"), MailClientArguments(message), waitMs);
  switch (run.State) {
  case TToolState::NotStarted: return TMailClientResult::NotStarted;
  case TToolState::Running: return TMailClientResult::Accepted;
  case TToolState::Crashed: return TMailClientResult::OtherFailure;
  case TToolState::Exited: break;
  }
  switch (run.ExitCode) {
  case 0: return TMailClientResult::Accepted;
  case 2: return TMailClientResult::MissingAttachment;
  case 3: return TMailClientResult::NoMailProgram;
  case 4:
    return MailHandlerIsThunderbird() ? TMailClientResult::Accepted
                                      : TMailClientResult::HandlerFailed;
  default: return TMailClientResult::OtherFailure;
  }
}
