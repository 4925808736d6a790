// The mail goes to a fake xdg-email first on PATH, which records its
// arguments and ends as each case needs: the exit codes, a crash, a mail
// program that holds it (still running, never killed), and the Thunderbird
// rule for exit 4 by what a fake xdg-mime names as the mailto handler.
#include "platform/mail_client.h"

#include "tests/platform/fake_tools.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct TExitRow {
  const char* name;
  QByteArray body;     // how the fake xdg-email ends
  QByteArray handler;  // what the fake xdg-mime names; empty: it fails
  TMailClientResult expected;
};
PICROVA_PRINT_ROW_BY_NAME(TExitRow)

class MailClientExit : public ::testing::TestWithParam<TExitRow> {};

TEST_P(MailClientExit, GivesTheResultOfTheToolsEnd)
{
  const TExitRow& row = GetParam();
  testproc::TFakeTools tools;
  tools.AddScript("xdg-email", row.body);
  if (row.handler.isEmpty())
    tools.Add("xdg-mime", 1);
  else
    tools.Add("xdg-mime", 0, row.handler + "\n");
  EXPECT_EQ(SendMailThroughClient({QString(), "Subject", "Body", {}}), row.expected);
  EXPECT_EQ(tools.Calls("xdg-email").size(), 1);
  // The handler is asked only to judge an exit 4.
  const bool exit4 = row.body == "exit 4";
  EXPECT_EQ(tools.Calls("xdg-mime").size(), exit4 ? 1 : 0);
  if (exit4) {
    EXPECT_EQ(tools.Calls("xdg-mime").front(),
              QStringList({"query", "default", "x-scheme-handler/mailto"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exits, MailClientExit,
    ::testing::Values(
        TExitRow{"exit_0_accepted", "exit 0", {}, TMailClientResult::Accepted},
        TExitRow{"exit_2_missing_attachment", "exit 2", {}, TMailClientResult::MissingAttachment},
        TExitRow{"exit_3_no_way_to_send", "exit 3", {}, TMailClientResult::NoMailProgram},
        TExitRow{"exit_4_thunderbird_accepted", "exit 4", "thunderbird.desktop",
                 TMailClientResult::Accepted},
        TExitRow{"exit_4_flatpak_thunderbird_accepted", "exit 4", "org.mozilla.Thunderbird.desktop",
                 TMailClientResult::Accepted},
        TExitRow{"exit_4_other_handler_failed", "exit 4", "org.gnome.Evolution.desktop",
                 TMailClientResult::HandlerFailed},
        TExitRow{"exit_4_no_handler_known_failed", "exit 4", {}, TMailClientResult::HandlerFailed},
        TExitRow{"exit_1_syntax_failed", "exit 1", {}, TMailClientResult::OtherFailure},
        TExitRow{"crash_failed", "kill -SEGV $$", {}, TMailClientResult::OtherFailure}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailClient, HandsSubjectBodyAttachmentsAndRecipientAsSeparateArguments)
{
  testproc::TFakeTools tools;
  tools.AddScript("xdg-email", "exit 0");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString photo = dir.filePath("my holiday photo.jpg");
  testenv::WriteFile(photo, "x");
  // A relative name goes as its absolute path.
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  testenv::WriteFile(dir.filePath("b.jpg"), "y");
  const TMailClientResult result = SendMailThroughClient(
      {"support@example.org", "Über; $(rm -rf ~)", "Line 1\r\nLine 2", {photo, "b.jpg"}});
  QDir::setCurrent(saved);
  EXPECT_EQ(result, TMailClientResult::Accepted);
  const auto calls = tools.Calls("xdg-email");
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls.front(),
            QStringList({"--subject", "Über; $(rm -rf ~)", "--body", "Line 1\nLine 2", "--attach",
                         photo, "--attach", QFileInfo(dir.filePath("b.jpg")).absoluteFilePath(),
                         "support@example.org"}));
}

// xdg-email refuses an empty --subject or --body, and the whole mail with
// it: empty texts are left out.
TEST(MailClient, WithoutRecipientSubjectOrBodyOnlyTheAttachmentsGo)
{
  testproc::TFakeTools tools;
  tools.AddScript("xdg-email", "exit 0");
  EXPECT_EQ(SendMailThroughClient({QString(), QString(), QString(), {"/tmp/a b.png"}}),
            TMailClientResult::Accepted);
  const auto calls = tools.Calls("xdg-email");
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls.front(), QStringList({"--attach", "/tmp/a b.png"}));
}

TEST(MailClient, AMailProgramHoldingTheToolCountsAsAcceptedAndIsNeverStopped)
{
  testproc::TFakeTools tools;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray go = QFile::encodeName(dir.filePath("go"));
  const QByteArray done = QFile::encodeName(dir.filePath("done"));
  // Holds on until the test lets it go, then leaves a mark; bounded so
  // that a broken test never leaves it behind for long.
  tools.AddScript("xdg-email", "i=0; while [ ! -f '" + go + "' ] && [ $i -lt 300 ]; do "
                               "sleep 0.1; i=$((i+1)); done; echo > '" + done + "'; exit 4");
  tools.Add("xdg-mime", 1);
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(SendMailThroughClient({QString(), "s", "b", {}}, 300), TMailClientResult::Accepted);
  testenv::WriteFile(dir.filePath("go"), "");
  while (!QFileInfo::exists(dir.filePath("done")) && timer.elapsed() < 60000)
    QThread::msleep(20);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("done")));
  // The later exit 4 is not looked at: the result was given already.
  EXPECT_TRUE(tools.Calls("xdg-mime").isEmpty());
}

TEST(MailClient, AMissingXdgEmailIsNotStarted)
{
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  const QByteArray saved = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(empty.path()));
  const TMailClientResult result = SendMailThroughClient({QString(), "s", "b", {}});
  qputenv("PATH", saved);
  EXPECT_EQ(result, TMailClientResult::NotStarted);
}

}  // namespace
