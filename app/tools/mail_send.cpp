/*
 * Sends a message through the desktop's mail client and reduces the outcome to true or false, with
 * a warning on failure if wanted. The support mail first builds its subject and body from program
 * and system details, then goes the same way as other messages.
 */
#include "app/tools/mail_send.h"

#include "core/controls/message_dlg.h"
#include "core/system/version_info.h"
#include "platform/mail_client.h"

QString MailClientErrorText()
{
  return QStringLiteral("Couldn't open e-mail client via xdg-email.");
}

bool MapiSendMail(QWidget* ParentWnd, const QString& Recipient, const QString& Subject,
                  const QStringList& Attachments, bool ShowErrors, const QString& Body)
{
  // The compose window is the mail program's own; it has no parent here.
  Q_UNUSED(ParentWnd);
  const TMailClientResult result =
      SendMailThroughClient({Recipient, Subject, Body, Attachments});
  // Any result other than Accepted is a failure here; the warning is the same whatever the cause.
  if (result == TMailClientResult::Accepted)
    return true;
  if (ShowErrors)
    ShowMessageDlg(MailClientErrorText(), mtWarning, mbOK, 0);
  return false;
}

QString SupportMailBody(const QString& ProductText)
{
  // MapiSendSupportMail has already replaced an empty text when it calls; the fallback here serves
  // callers that want the body alone.
  const QString product = ProductText.isEmpty() ? ovinfo::GetProductName() : ProductText;
  const QString crlf = QStringLiteral("\r\n");
  return QStringLiteral("Product: ") + ovinfo::GetProductRelease(product) +
         crlf + QStringLiteral("Operating System: ") + ovinfo::GetOSVersionText() + crlf +
         QStringLiteral("Memory: ") + ovinfo::GetMemoryStatusText() + crlf + crlf +
         QStringLiteral("<Replace this text with your comment.>");
}

bool MapiSendSupportMail(QWidget* ParentWnd, const QString& Recipient, const QString& ProductText,
                         const QStringList& Attachments)
{
  const QString product = ProductText.isEmpty() ? ovinfo::GetProductName() : ProductText;
  return MapiSendMail(ParentWnd, Recipient, product, Attachments, true, SupportMailBody(product));
}
