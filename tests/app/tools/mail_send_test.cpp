// Mail and the support mail, on a fake xdg-email first on PATH: what the
// user sees when the mail program cannot take the message, and the support
// mail's prepared subject and body.
#include "app/tools/mail_send.h"

#include "core/message_sink.h"
#include "core/system/version_info.h"
#include "tests/platform/fake_tools.h"
#include "tests/support/fixed_system_status.h"
#include "tests/support/mail_handler.h"

#include <gtest/gtest.h>

namespace {

// The same failing call runs twice and differs only in the fifth argument. Both return false, so
// the return value reports the failure whether or not a message is shown.
TEST(MapiSendMail, AFailureShowsTheWarningOnceOnlyWithShowErrors)
{
  testproc::TFakeTools tools;
  tools.AddScript("xdg-email", "exit 3");
  TRecordingMessageSink sink;
  // Declared after the sink it points to, so it is destroyed first and never outlives it. Keep
  // this order in each test here.
  TScopedMessageSink scoped(&sink);

  EXPECT_FALSE(MapiSendMail(nullptr, QString(), "s", {}, true, "b"));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, "Couldn't open e-mail client via xdg-email.");
  EXPECT_EQ(sink.Messages()[0].dlgType, mtWarning);
  EXPECT_EQ(sink.Messages()[0].buttons, TMsgDlgButtons(mbOK));

  // The sink still holds the first call's warning; without clearing it, the check for no messages
  // below would fail.
  sink.Clear();
  EXPECT_FALSE(MapiSendMail(nullptr, QString(), "s", {}, false, "b"));
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(MapiSendMail, AnAcceptedMessageIsTrueAndSilent)
{
  testproc::TFakeTools tools;
  tools.AddScript("xdg-email", "exit 0");
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  EXPECT_TRUE(MapiSendMail(nullptr, QString(), "Photos", {"/tmp/x y.jpg"}, true,
                           "The files have been attached to the message by Picrova"));
  EXPECT_TRUE(sink.Messages().empty());
  const auto calls = tools.Calls("xdg-email");
  ASSERT_EQ(calls.size(), 1);
  // The path contains a space, so finding it whole as the last argument shows that it was passed
  // as one argument and not split in two.
  EXPECT_EQ(calls.front().last(), "/tmp/x y.jpg");
}

TEST(MapiSendSupportMail, SendsTheProductReportToTheRecipient)
{
  testproc::TFakeTools tools;
  tools.AddScript("xdg-email", "exit 0");
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  const testenv::TScopedSystemStatus status("Debian GNU/Linux 12 (bookworm) (Version 6.1 Build 0, 64-bit)",
                                            "15,872.4 MB, 23% in use.");
  ASSERT_TRUE(MapiSendSupportMail(nullptr, "help@example.org", "Picrova 5.72, Thread: 0badcafe",
                                  {}));
  const auto calls = tools.Calls("xdg-email");
  ASSERT_EQ(calls.size(), 1);
  const QStringList& args = calls.front();
  // With a recipient there are five arguments: the subject at index 1, the body at 3 and the
  // address at 4. The size is asserted first because the checks below index into the list.
  ASSERT_EQ(args.size(), 5);
  EXPECT_EQ(args[1], "Picrova 5.72, Thread: 0badcafe");
  EXPECT_EQ(args[4], "help@example.org");
  // Splitting at the bare line feed and comparing whole lines also shows that no carriage return
  // is left at a line's end at this stage.
  const QStringList lines = args[3].split("\n");
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], "Product: Picrova 5.72, Thread: 0badcafe " + ovinfo::GetReleaseText());
  EXPECT_EQ(lines[1], "Operating System: Debian GNU/Linux 12 (bookworm) (Version 6.1 Build 0, 64-bit)");
  EXPECT_EQ(lines[2], "Memory: 15,872.4 MB, 23% in use.");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "<Replace this text with your comment.>");
}

TEST(MapiSendSupportMail, WithoutProductTextTheProductNameIsTheSubject)
{
  testproc::TFakeTools tools;
  tools.AddScript("xdg-email", "exit 4");
  tools.Add("xdg-mime", 0, "evolution.desktop\n");
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  EXPECT_FALSE(MapiSendSupportMail(nullptr, QString(), QString(), {}));
  // The support mail always shows its errors.
  EXPECT_EQ(sink.Messages().size(), 1u);
  const auto calls = tools.Calls("xdg-email");
  ASSERT_EQ(calls.size(), 1);
  // One argument fewer than with a recipient: the address at the end is left out rather than
  // passed empty, so subject and body keep their indexes 1 and 3.
  EXPECT_EQ(calls.front().size(), 4);
  EXPECT_EQ(calls.front()[1], ovinfo::GetProductName());
  EXPECT_TRUE(calls.front()[3].startsWith("Product: " + ovinfo::GetProductName() + " "));
}

// Through the real xdg-email to the desktop's mailto handler: the body's
// line breaks arrive as one CR LF each.
TEST(MapiSendSupportMail, ReachesTheMailProgramWithPlainLineBreaks)
{
  testmail::TRecordingMailHandler mailer;
  ASSERT_TRUE(mailer.IsValid());
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  const testenv::TScopedSystemStatus status("Debian GNU/Linux 12 (bookworm)", "15,872.4 MB, 23% in use.");
  ASSERT_TRUE(MapiSendSupportMail(nullptr, "help@example.org", "Picrova 5.72, Thread: 0BADCAFE", {}));
  // The result is empty if no mail arrived, so it is asserted before it is dereferenced; a failure
  // prints how many starts were recorded.
  const std::optional<testmail::TMailto> started = mailer.WaitForMail();
  ASSERT_TRUE(started) << mailer.Calls().size() << " starts";
  const testmail::TMailto& mail = *started;
  EXPECT_EQ(mail.To, "help@example.org");
  EXPECT_EQ(mail.Subject, "Picrova 5.72, Thread: 0BADCAFE");
  // Five lines need four breaks; the two in a row after the memory line make the empty fourth
  // line. The whole body is compared, so a doubled or lost break fails here.
  EXPECT_EQ(mail.Body, "Product: Picrova 5.72, Thread: 0BADCAFE " + ovinfo::GetReleaseText() +
                           "\r\nOperating System: Debian GNU/Linux 12 (bookworm)\r\n"
                           "Memory: 15,872.4 MB, 23% in use.\r\n\r\n"
                           "<Replace this text with your comment.>");
  EXPECT_TRUE(sink.Messages().empty());
}

}  // namespace
