/*
 * Tests the program information window from its text helpers up to the mail it sends. The fixture
 * sets program-wide version and addresses that the form and the mail texts read, and puts the old
 * ones back afterwards. Link and mail tests emit the label's signal or call SendSupportMail, then
 * catch the result in a replaced hook, a script on PATH or a recording mail handler. Texts that
 * depend on the machine or on a thread number are fixed first where they are compared in full.
 */
#include "core/controls/about_box.h"

#include <gtest/gtest.h>

#include "core/language/common_texts.h"
#include "core/link_label.h"
#include "core/system/version_info.h"
#include "tests/core/dialog_driver.h"
#include "tests/support/fixed_system_status.h"
#include "tests/support/mail_handler.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <vector>

namespace {

struct TitleCase {
  const char* name;
  const char* title;
  const char* shown;
};
PICROVA_PRINT_ROW_BY_NAME(TitleCase)

class AboutTitle : public ::testing::TestWithParam<TitleCase> {};

// The cut needs an opening bracket with a closing one after it and then drops the rest of the
// title, so "  Picrova   [Beta] 2" gives "Picrova". A closing bracket that comes earlier does not
// count: "A ] [b]" gives "A ]".
TEST_P(AboutTitle, BracketedSuffixIsCut)
{
  EXPECT_EQ(AppNameFromTitle(GetParam().title), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, AboutTitle,
    ::testing::Values(TitleCase{"Plain", "Picrova", "Picrova"},
                      TitleCase{"BracketedWord", "Picrova [Beta]", "Picrova"},
                      TitleCase{"BlanksTrimmed", "  Picrova   [Beta] 2", "Picrova"},
                      TitleCase{"ClosingFirst", "Picrova ]Beta[", "Picrova ]Beta["},
                      TitleCase{"NeverClosed", "Picrova [Beta", "Picrova [Beta"},
                      TitleCase{"ClosingBeforeAndAfter", "A ] [b]", "A ]"},
                      TitleCase{"OnlyBrackets", "[Beta]", ""}),
    ::testing::PrintToStringParamName());

// An empty additional text must not leave a line break at the end of the report.
TEST(AboutBoxTexts, MemoHoldsOnlyTheReportWithoutAdditionalText)
{
  EXPECT_EQ(AboutMemoText("line 1\r\nline 2", ""), "line 1\r\nline 2");
  EXPECT_EQ(AboutMemoText("line 1\r\nline 2", "extra"), "line 1\r\nline 2\r\nextra");
}

// Short numbers are padded with zeros on the left: 0xabc becomes 00000ABC.
TEST(AboutBoxTexts, SubjectHasEightUpperCaseHexDigits)
{
  EXPECT_EQ(SupportMailSubject("Picrova", "V5.72", 0xabc), "Picrova V5.72, Thread: 00000ABC");
  EXPECT_EQ(SupportMailSubject("Picrova", "V5.72", 0xdeadbeef),
            "Picrova V5.72, Thread: DEADBEEF");
}

TEST(AboutBoxTexts, BodyLinesEndWithCrLf)
{
  EXPECT_EQ(SupportMailBody("Picrova", "V5.72", "Debian 12", "1,000.0 MB, 5% in use."),
            "Product: Picrova V5.72\r\nOperating System: Debian 12\r\n"
            "Memory: 1,000.0 MB, 5% in use.\r\n\r\n<Replace this text with your comment.>");
}

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Program-wide values: the tests after these find them as they were.
    FSavedVersion = ovinfo::GetVersionNumber();
    FSavedMail = ovinfo::GetSupportMailAddress();
    FSavedWeb = ovinfo::GetSupportWebAddress();
    ovinfo::SetVersionNumber("5.72");
    ovinfo::SetSupportMailAddress("support@example.org");
    ovinfo::SetSupportWebAddress("www.example.org");
    QGuiApplication::setApplicationDisplayName("Picrova");
  }
  void TearDown() override
  {
    QGuiApplication::setApplicationDisplayName(QString());
    // Hooks installed by a test may refer to its locals, which are gone by now, so they are
    // dropped before another test can call them.
    SetLinkOpener({});
    SetSupportMailSender({});
    ovinfo::SetVersionNumber(FSavedVersion);
    ovinfo::SetSupportMailAddress(FSavedMail);
    ovinfo::SetSupportWebAddress(FSavedWeb);
  }

 private:
  QString FSavedVersion;
  QString FSavedMail;
  QString FSavedWeb;
};

TEST_F(AboutBoxTest, WindowShowsTitleReleaseAndReport)
{
  // In place before the form is made, so that the memo can be compared word for word on any
  // machine.
  const testenv::TScopedSystemStatus status("Debian GNU/Linux 12 (bookworm) (Version 6.1 Build 0, 64-bit)",
                                            "15,872.4 MB, 23% in use.");
  TfmInfo2 form;
  form.SetAppName(AppNameFromTitle("Picrova [Beta]"));
  EXPECT_EQ(form.windowTitle(), "Program Information");
  EXPECT_EQ(form.ApplicationGroup()->title(), "Application:");
  EXPECT_EQ(form.ApplicationGroup()->AppName(), "Picrova");
  EXPECT_EQ(form.ApplicationGroup()->ReleaseLabel()->text(),
            "Release: " + ovinfo::GetVersionText(true));
  EXPECT_EQ(form.InfoGroup()->title(), "Additional Information:");
  EXPECT_EQ(form.CloseButton()->text(), "C&lose");
  EXPECT_TRUE(form.CloseButton()->isDefault());
  EXPECT_TRUE(form.Memo()->isReadOnly());
  EXPECT_EQ(form.Memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
  // The text widget gives back plain "\n" breaks while the report uses "\r\n"; both sides are
  // brought to one form before they are split.
  const QStringList memo = form.Memo()->toPlainText().replace("\r\n", "\n").split('\n');
  ASSERT_GE(memo.size(), 2);
  EXPECT_EQ(memo[0], "OS: Debian GNU/Linux 12 (bookworm) (Version 6.1 Build 0, 64-bit)");
  EXPECT_EQ(memo[1], "Memory available to Linux: 15,872.4 MB, 23% in use.");
  EXPECT_EQ(memo, ovinfo::GetSystemInfoText().replace("\r\n", "\n").split('\n'));
}

TEST_F(AboutBoxTest, ShownWindowKeepsRoomForTheMemo)
{
  TfmInfo2 form;
  // Set before the window is shown, so the size check below covers the button with this longer
  // caption.
  form.SetBtnCloseText("&Schließen");
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.width(), 500);
  EXPECT_GE(form.NoticePanel()->geometry().top() - form.InfoGroup()->geometry().top(), 120);
  EXPECT_EQ(form.minimumWidth(), 440);
  // The height depends on the fonts, so the minimum is checked against the shown height and not
  // against a fixed number.
  EXPECT_EQ(form.minimumHeight(), form.height() - 50);
  EXPECT_EQ(form.CloseButton()->text(), "&Schließen");
  EXPECT_EQ(form.CloseButton()->size(), QSize(120, 25));
  EXPECT_EQ(form.focusWidget(), form.CloseButton());
}

TEST_F(AboutBoxTest, ShowAboutBoxRunsModallyAndCloses)
{
  QString title;
  // Must be registered first: ShowAboutBox blocks until the dialog closes, and it is this handler
  // that closes it.
  dialogdriver::WhenModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    dialogdriver::ClickButton(dialog, "Close");
  });
  ShowAboutBox();
  EXPECT_EQ(title, "Program Information");
}

TEST_F(AboutBoxTest, WebAddressOpensWithTheWebScheme)
{
  QList<QUrl> opened;
  SetLinkOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  TfmInfo2 form;
  emit form.WebLabel()->linkActivated("www.example.org");
  EXPECT_EQ(opened, QList<QUrl>({QUrl("http://www.example.org")}));
}

// A stand-in for xdg-email, first on PATH, that writes its arguments to a file.
class FakeXdgEmail {
 public:
  FakeXdgEmail()
  {
    const QString script = dir.filePath("xdg-email");
    // The script writes the argument count and then one argument per line. It writes to a
    // temporary name and renames it, so a reader that waits for the file to exist never sees half
    // of it. arg() fills in each %1 and leaves the %s for printf.
    testenv::WriteFile(script, QString("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp'\n"
                                       "mv '%1.tmp' '%1'\n")
                                   .arg(Output())
                                   .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    oldPath = qgetenv("PATH");
    // The old path stays behind the new folder because the script still has to find mv.
    qputenv("PATH", dir.path().toUtf8() + ":" + oldPath);
  }
  ~FakeXdgEmail() { qputenv("PATH", oldPath); }

  QString Output() const { return dir.filePath("args.txt"); }

  // The arguments of the last run; fails after a few seconds without one.
  QStringList WaitForArguments()
  {
    QElapsedTimer waited;
    waited.start();
    // The script runs as a process of its own and may finish after the click returns, so its file
    // is polled every 10 ms for up to 30 seconds.
    while (!QFile::exists(Output()) && waited.elapsed() < 30000)
      QThread::msleep(10);
    QStringList lines = QString::fromUtf8(testenv::ReadFile(Output())).split('\n');
    // Removed so that the next wait cannot take this run's arguments for its own.
    QFile::remove(Output());
    // The final line break adds an empty last entry: one argument gives "1", the URL and "", so 1
    // + 2 = 3 lines. An argument with a raw line break would upset this count and fail.
    if (lines.size() < 2 || lines[0].toInt() + 2 != lines.size()) {
      ADD_FAILURE() << "xdg-email did not run as expected";
      return {};
    }
    return lines.mid(1, lines[0].toInt());
  }

 private:
  QTemporaryDir dir;
  QByteArray oldPath;
};

struct MailUrl {
  QString address, subject, body;
};

// Splits first and decodes afterwards, so an escaped "&" inside a text stays part of that text.
// The pattern allows the subject and the body and no further field.
MailUrl SplitMailUrl(const QString& url)
{
  static const QRegularExpression shape("^mailto:([^?]*)\\?subject=([^&]*)&body=([^&]*)$");
  const auto match = shape.match(url);
  if (!match.hasMatch()) {
    ADD_FAILURE() << "not a mail URL of the expected shape: " << url.toStdString();
    return {};
  }
  const auto decode = [&](int i) { return QUrl::fromPercentEncoding(match.captured(i).toLatin1()); };
  return {decode(1), decode(2), decode(3)};
}

TEST_F(AboutBoxTest, MailClickComposesTheSupportMailThroughXdgEmail)
{
  const testenv::TScopedSystemStatus status("Debian GNU/Linux 12 (bookworm) (Version 6.1 Build 0, 64-bit)",
                                            "15,872.4 MB, 23% in use.");
  FakeXdgEmail fake;
  TfmInfo2 form;
  emit form.MailLabel()->linkActivated("mailto:support@example.org");
  const QStringList first = fake.WaitForArguments();
  ASSERT_EQ(first.size(), 1);
  const MailUrl mail = SplitMailUrl(first[0]);
  EXPECT_EQ(mail.address, "support@example.org");
  // The thread number is not fixed for this first mail, so only its eight-digit shape is checked.
  static const QRegularExpression subjectShape("^Picrova V5\\.72, Thread: [0-9A-F]{8}$");
  EXPECT_TRUE(subjectShape.match(mail.subject).hasMatch()) << mail.subject.toStdString();
  // The mail's line breaks travel as "%0A".
  const QStringList lines = mail.body.split("\n");
  // Three lines of facts, an empty one and the placeholder.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], "Product: Picrova V5.72");
  EXPECT_EQ(lines[1], "Operating System: Debian GNU/Linux 12 (bookworm) (Version 6.1 Build 0, 64-bit)");
  EXPECT_EQ(lines[2], "Memory: 15,872.4 MB, 23% in use.");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "<Replace this text with your comment.>");

  // Each mail takes a thread number of its own.
  std::vector<std::uint32_t> numbers{0x0000ABCDu, 0xDEADBEEFu};
  // Hands out the prepared numbers in order, so the two mails below must show ABCD padded to eight
  // digits and then DEADBEEF.
  SetSupportMailNumbers([&] {
    const std::uint32_t next = numbers.front();
    numbers.erase(numbers.begin());
    return next;
  });
  QStringList subjects;
  for (int i = 0; i < 2; ++i) {
    emit form.MailLabel()->linkActivated("mailto:support@example.org");
    // Waiting inside the loop keeps the runs apart; otherwise the second could overwrite the first
    // one's file before it is read.
    const QStringList next = fake.WaitForArguments();
    ASSERT_EQ(next.size(), 1);
    subjects.append(SplitMailUrl(next[0]).subject);
  }
  // The generator refers to the local list, so it is taken out before the test ends.
  SetSupportMailNumbers({});
  EXPECT_EQ(subjects, QStringList({"Picrova V5.72, Thread: 0000ABCD", "Picrova V5.72, Thread: DEADBEEF"}));
}

TEST_F(AboutBoxTest, MailTextsCannotAddFieldsToTheUrl)
{
  FakeXdgEmail fake;
  // Each of these signs has a meaning in a URL: a raw "&" would begin another field and a raw "#"
  // would end the query.
  QGuiApplication::setApplicationDisplayName("A&cc=x@evil.example #1?");
  EXPECT_TRUE(SendSupportMail("support@example.org", QGuiApplication::applicationDisplayName()));
  const QStringList args = fake.WaitForArguments();
  ASSERT_EQ(args.size(), 1);
  // The one "&" left is the separator before the body, and the one "?" below is that before the
  // subject; those in the name travel escaped and come back when decoded.
  EXPECT_EQ(args[0].count('&'), 1);
  EXPECT_FALSE(args[0].contains('#'));
  EXPECT_EQ(args[0].count('?'), 1);
  EXPECT_TRUE(SplitMailUrl(args[0]).subject.startsWith("A&cc=x@evil.example #1? V5.72"));
}

TEST_F(AboutBoxTest, AnInstalledSenderTakesTheMail)
{
  QStringList seen;
  SetSupportMailSender([&](const QString& address, const QString& subject, const QString&) {
    seen << address << subject;
    return true;
  });
  EXPECT_TRUE(SendSupportMail("help@example.org", "Picrova"));
  // Two entries mean the sender was called once. It gets the subject as plain text, not in URL
  // form.
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0], "help@example.org");
  EXPECT_TRUE(seen[1].startsWith("Picrova V5.72, Thread: "));
}

// Through the real xdg-email to the desktop's mailto handler: the mail
// program gets the subject, and the body with one line break for each.
TEST_F(AboutBoxTest, TheSupportMailReachesTheMailProgram)
{
  testmail::TRecordingMailHandler mailer;
  ASSERT_TRUE(mailer.IsValid());
  const testenv::TScopedSystemStatus status("Debian GNU/Linux 12 (bookworm)", "15,872.4 MB, 23% in use.");
  // A fixed number lets the whole subject be compared; it also starts with a zero digit, which
  // must survive.
  SetSupportMailNumbers([] { return 0x0BADCAFEu; });
  EXPECT_TRUE(SendSupportMail("support@example.org", "Picrova"));
  SetSupportMailNumbers({});
  const std::optional<testmail::TMailto> started = mailer.WaitForMail();
  ASSERT_TRUE(started) << mailer.Calls().size() << " starts";
  const testmail::TMailto& mail = *started;
  EXPECT_EQ(mail.To, "support@example.org");
  EXPECT_EQ(mail.Subject, "Picrova V5.72, Thread: 0BADCAFE");
  // The body is composed with "\r\n" but expected here with single "\n" breaks, so a pair that
  // arrived as two line breaks would fail.
  EXPECT_EQ(mail.Body, "Product: Picrova V5.72\nOperating System: Debian GNU/Linux 12 (bookworm)\n"
                       "Memory: 15,872.4 MB, 23% in use.\n\n<Replace this text with your comment.>");
}

}  // namespace
