/*
 * Tests how scans are named, how a file list becomes duplicate entries, and how pictures are sent
 * by mail. The mail tests queue the answer to the resize question, call ActFileSendtoExecute, then
 * check its result, the messages in the recording sink and the attachments that arrived.
 * SendToMail puts a script in place of xdg-email and so sees the exact arguments;
 * SendToMailProgram lets the mail travel on to a recording mail handler. An answer has to be
 * queued before the call that asks for it.
 */
#include "app/tools/tool_actions.h"

#include <gtest/gtest.h>

#include "core/files/file_helpers.h"
#include "core/message_sink.h"
#include "imaging/thumbs/bmp_file_list.h"
#include "tests/app/tools/tool_fixtures.h"
#include "tests/platform/fake_tools.h"
#include "tests/support/mail_handler.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

namespace {

// The first call starts from last = 0, passes 001 and 002, and leaves 3 in last. The second asks
// for .png, where 003 is free, so its 004 comes from counting on from last and not from the files.
// It also gives the folder without its closing slash, which has to be added.
TEST(ScanTargetName, CountsUpFromTheLastNumberPastExistingFiles)
{
  QSet<QString> existing{"/scans/2024-0315_001.jpg", "/scans/2024-0315_002.jpg"};
  const auto exists = [&existing](const QString& name) { return existing.contains(name); };
  int last = 0;
  const QDate day(2024, 3, 15);
  EXPECT_EQ(ScanTargetName("/scans/", "/cwd/", day, last, ".jpg", exists),
            "/scans/2024-0315_003.jpg");
  EXPECT_EQ(last, 3);
  existing.insert("/scans/2024-0315_003.jpg");
  EXPECT_EQ(ScanTargetName("/scans", "/cwd/", day, last, ".png", exists),
            "/scans/2024-0315_004.png");
}

// The names go into a set, so a repeated name would leave one entry and fail the comparison.
TEST(ScanTargetName, TwoScansOfADayIntoAnEmptyFolder)
{
  QSet<QString> written;
  const auto exists = [&written](const QString& name) { return written.contains(name); };
  int last = 0;
  const QDate day(2025, 12, 1);
  written.insert(ScanTargetName("/empty/", "", day, last, ".bmp", exists));
  written.insert(ScanTargetName("/empty/", "", day, last, ".bmp", exists));
  EXPECT_EQ(written, (QSet<QString>{"/empty/2025-1201_001.bmp", "/empty/2025-1201_002.bmp"}));
}

// The second argument takes the place of the empty folder; month 1 and day 2 are padded to 0102.
TEST(ScanTargetName, AnEmptyTargetFolderIsTheCurrentFolder)
{
  int last = 0;
  EXPECT_EQ(ScanTargetName("", "/photos/", QDate(2024, 1, 2), last, ".jpg",
                           [](const QString&) { return false; }),
            "/photos/2024-0102_001.jpg");
}

TEST(DuplicateEntries, TheListedFilesWithTheirSizes)
{
  TBmpFileList list;
  const timespec time{1700000000, 0};
  list.AddFile("/p/a.jpg", time, 10, tfbImage);
  list.AddFile("/p/b.mp3", time, 20, tfbSoundMP3);
  const std::vector<TDuplicateEntry> entries = DuplicateEntries(list);
  // Ends the test on a wrong count, since the lines below index the vector.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].FileName, "/p/a.jpg");
  EXPECT_EQ(entries[0].Size, 10);
  EXPECT_EQ(entries[1].Size, 20);
}


// ---- mail, through a recording xdg-email first on PATH

class SendToMail : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    toolfix::EnsureFormats();
    // The tool keeps a copy of each attachment as it finds it: the
    // downsized copies are gone once the run's temporary folder is.
    const QByteArray seen = QFile::encodeName(dir.filePath("seen"));
    QDir().mkpath(dir.filePath("seen"));
    // Only arguments starting with '/' are copied, so the options and the body text are passed
    // over. A failed copy ends the script with 2, so an attachment that is already gone does not
    // count as success.
    tools.AddScript("xdg-email", "for a in \"$@\"; do case \"$a\" in /*) cp \"$a\" '" + seen +
                                     "/' || exit 2;; esac; done\nexit 0");
    // The second name begins with '-' and holds a blank, to catch a path that is read as an option
    // or split in two.
    for (const QString& name : {QString("a.jpg"), QString("-b c.jpg")}) {
      files << dir.filePath(name);
      toolfix::WriteJpeg(files.back(), 800, 600);
    }
  }

  // The attachments of the one call, each after its own "--attach".
  QStringList Attachments()
  {
    const QList<QStringList> calls = tools.Calls("xdg-email");
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; the check
    // for an empty list then guards front().
    EXPECT_EQ(calls.size(), 1);
    QStringList attached;
    if (calls.isEmpty())
      return attached;
    const QStringList& args = calls.front();
    EXPECT_EQ(args.mid(0, 2),
              (QStringList{"--body", "The files have been attached to the message by Picrova"}))
        << "no subject";
    // Two files give six arguments: --body, its text and two pairs, whose paths are read at i = 2
    // and i = 4.
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
      EXPECT_EQ(args[i], "--attach");
      attached << args[i + 1];
    }
    // Pairs keep the count even, so one more argument at the end would make it odd.
    EXPECT_EQ(args.size() % 2, 0) << "no recipient after the attachments";
    return attached;
  }

  QTemporaryDir dir;
  testproc::TFakeTools tools;
  TRecordingMessageSink sink;
  // Declared after sink, to which it holds a pointer, so that it is destroyed first.
  TScopedMessageSink scoped{&sink};
  QStringList files;
  TDownSizeOpt last;
};

TEST_F(SendToMail, ReducedCopiesGoFromThePrivateFolderAndLeaveWithIt)
{
  sink.QueueAnswer(mrYes);
  int asked = 0;
  // The callback takes the place of the downsize dialog; returning true accepts the options it has
  // changed.
  EXPECT_TRUE(ActFileSendtoExecute(nullptr, files, last, "Picrova", [&](TDownSizeOpt& options) {
    ++asked;
    options.DownSize = ds320;
    return true;
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(last.DownSize, ds320) << "the choice is kept for the next time";
  const QString temp = GetTempFolder();
  const QStringList attached = Attachments();
  ASSERT_EQ(attached.size(), 2);
  for (const QString& copy : attached) {
    EXPECT_TRUE(copy.startsWith(temp)) << copy.toStdString();
    // Measures the copy the script took during the call. 800 x 600 reduced to a width of 320 keeps
    // its shape at 320 x 240.
    EXPECT_EQ(toolfix::ImageSize(dir.filePath("seen/" + QFileInfo(copy).fileName())),
              QSize(320, 240));
  }
  EXPECT_EQ(QFileInfo(temp).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  // Comes after the checks on temp, because the folder is removed here and both copies have to go
  // with it.
  RemoveTempFolder();
  for (const QString& copy : attached)
    EXPECT_FALSE(QFile::exists(copy)) << copy.toStdString();
  // Reducing works on copies, so the originals keep their full size.
  for (const QString& original : files)
    EXPECT_EQ(toolfix::ImageSize(original), QSize(800, 600));
}

TEST_F(SendToMail, TheOriginalsGoByAbsolutePathWithoutResizing)
{
  sink.QueueAnswer(mrNo);
  // With "no" as the answer the dialog has no part to play, so the callback throws instead of
  // returning a choice.
  EXPECT_TRUE(ActFileSendtoExecute(nullptr, files, last, "Picrova",
                                   [](TDownSizeOpt&) -> bool { throw std::logic_error("asked"); }));
  EXPECT_EQ(Attachments(), files) << "a name starting with '-' stays a file name";
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, "Do you want to resize images before sending?");
}

TEST_F(SendToMail, CancelInTheDownsizeDialogOrNoFilesSendsNothing)
{
  sink.QueueAnswer(mrYes);
  EXPECT_FALSE(ActFileSendtoExecute(nullptr, files, last, "Picrova",
                                    [](TDownSizeOpt&) { return false; }));
  // No answer is queued for this call: an empty list has to return false before the question comes
  // up.
  EXPECT_FALSE(ActFileSendtoExecute(nullptr, {}, last, "Picrova"));
  EXPECT_EQ(sink.Messages().size(), 1u) << "no question without files";
  EXPECT_TRUE(tools.Calls("xdg-email").isEmpty());
}

// A file of which no reduced copy can be made is named before the mail
// opens; with none left there is no mail, and no success.
TEST_F(SendToMail, FilesLeftOutAreNamedAndAMailWithoutAttachmentsIsNoSuccess)
{
  const QString notes = dir.filePath("notes.txt");
  testenv::WriteFile(notes, "no picture");
  const auto reduce = [](TDownSizeOpt& options) {
    options.DownSize = ds320;
    return true;
  };
  sink.QueueAnswer(mrYes);
  // The notes file cannot be reduced but a.jpg can, so the mail still goes out with one attachment
  // and the call succeeds.
  EXPECT_TRUE(ActFileSendtoExecute(nullptr, {files[0], notes}, last, "Picrova", reduce));
  EXPECT_EQ(Attachments().size(), 1);
  // Message 0 belongs to the resize question and message 1 is the warning, which names only the
  // file left out.
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[1].dlgType, mtWarning);
  EXPECT_TRUE(sink.Messages()[1].msg.contains("notes.txt")) << sink.Messages()[1].msg.toStdString();
  EXPECT_FALSE(sink.Messages()[1].msg.contains("a.jpg"));

  // The second call asks again and needs its own answer. It adds two more messages, so its error
  // is at index 3.
  sink.QueueAnswer(mrYes);
  EXPECT_FALSE(ActFileSendtoExecute(nullptr, {notes}, last, "Picrova", reduce));
  // Calls add up over the whole test, so 1 is still the mail from the first call.
  EXPECT_EQ(tools.Calls("xdg-email").size(), 1) << "no second mail";
  ASSERT_EQ(sink.Messages().size(), 4u);
  EXPECT_EQ(sink.Messages()[3].dlgType, mtError);
}

// ---- mail, through the real xdg-email to a mail program set up as the
// desktop's mailto handler

class SendToMailProgram : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(mailer.IsValid());
    toolfix::EnsureFormats();
    // The blanks in the second name have to survive the whole way to the mail program.
    for (const QString& name : {QString("a.jpg"), QString("Ferien am Meer.jpg")}) {
      files << dir.filePath(name);
      toolfix::WriteJpeg(files.back(), 800, 600);
    }
  }

  // The one mail the mail program was started with.
  testmail::TMailto Mail()
  {
    const std::optional<testmail::TMailto> mail = mailer.WaitForMail();
    EXPECT_TRUE(mail) << mailer.Calls().size() << " starts";
    // When no mail came, an empty one is returned, so the caller's comparisons fail without
    // reading an empty optional.
    return mail.value_or(testmail::TMailto{});
  }

  QTemporaryDir dir;
  testmail::TRecordingMailHandler mailer;
  TRecordingMessageSink sink;
  TScopedMessageSink scoped{&sink};
  QStringList files;
  TDownSizeOpt last;
};

TEST_F(SendToMailProgram, GetsEveryOriginalWithoutResizing)
{
  sink.QueueAnswer(mrNo);
  EXPECT_TRUE(ActFileSendtoExecute(nullptr, files, last, "Picrova",
                                   [](TDownSizeOpt&) -> bool { throw std::logic_error("asked"); }));
  const testmail::TMailto mail = Mail();
  // The expected paths are resolved too, so a temporary folder reached through a symbolic link
  // does not upset the comparison.
  QStringList originals;
  for (const QString& file : files)
    originals << QFileInfo(file).canonicalFilePath();
  EXPECT_EQ(mail.Attachments, originals);
  // nullopt means that the mail has no subject at all, which differs from an empty one.
  EXPECT_EQ(mail.Subject, std::nullopt);
  EXPECT_EQ(mail.Body, "The files have been attached to the message by Picrova");
  EXPECT_EQ(mail.To, "");
  EXPECT_EQ(sink.Messages().size(), 1u) << "the question only, no failure";
}

TEST_F(SendToMailProgram, GetsEveryReducedCopyWithResizing)
{
  sink.QueueAnswer(mrYes);
  EXPECT_TRUE(ActFileSendtoExecute(nullptr, files, last, "Picrova", [](TDownSizeOpt& options) {
    options.DownSize = ds320;
    return true;
  }));
  const testmail::TMailto mail = Mail();
  ASSERT_EQ(mail.Attachments.size(), 2);
  // The copies are measured where they lie, as this test does not remove the temporary folder
  // before reading them.
  const QString temp = QFileInfo(GetTempFolder()).canonicalFilePath();
  for (const QString& copy : mail.Attachments) {
    // The added '/' keeps a neighbouring folder whose name merely starts the same from matching.
    EXPECT_TRUE(copy.startsWith(temp + '/')) << copy.toStdString();
    EXPECT_EQ(toolfix::ImageSize(copy), QSize(320, 240)) << copy.toStdString();
  }
  // Two attachments with one path would mean that a copy had replaced the other.
  EXPECT_NE(mail.Attachments[0], mail.Attachments[1]);
  EXPECT_EQ(mail.Subject, std::nullopt);
  EXPECT_EQ(sink.Messages().size(), 1u) << "the question only, no failure";
}

}  // namespace
