/*
 * Checks how the lister renders a line, where its clipboard, print and disk-space limits fall, and
 * how the widget behaves on a real file. The rules are called directly with literal values. The
 * file tests share a fixture: a writer appends lines to a listing in a temporary folder, the
 * lister opens or re-indexes it, and function seams stand in for dialogs, clipboard and free
 * space. The seams take queued answers from the fixture and record what they are given, so a test
 * sets its answers first, runs the command and then compares the output and the recorded messages.
 */
#include "printing/lister_text.h"

#include "core/message_sink.h"
#include "printing/printer_backend.h"
#include "printing/text_writer.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace {

// ---- the line text

struct LineTextRow {
  const char* name;
  QString text;
  // Shown with at least four digits: 12 becomes "0012: ", while 12345 keeps all five.
  int lineNo;
  bool numbers;
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(LineTextRow)

class LineTextTest : public ::testing::TestWithParam<LineTextRow> {};

// A tab fills up to column 7, 15 and so on, counted from zero, and always adds at least one space.
// In "a\tb" the tab stands at column 1 and gives six spaces; at column 7 it gives eight. The
// number prefix counts as text: "0001: a" is seven characters long, so its tab also gives eight.
TEST_P(LineTextTest, NumbersThenTabsFromTheLeft)
{
  const LineTextRow& row = GetParam();
  EXPECT_EQ(ListerLineText(row.text, row.lineNo, row.numbers), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lister, LineTextTest,
    ::testing::Values(
        LineTextRow{"tab_at_two", "a\tb", 1, false, "a      b"},
        LineTextRow{"tab_after_number_at_eight", "a\tb", 1, true, "0001: a        b"},
        LineTextRow{"tab_first", "\tx", 3, false, "       x"},
        LineTextRow{"tab_at_eight", "1234567\tx", 1, false, "1234567        x"},
        LineTextRow{"two_tabs", "a\tb\tc", 1, false, "a      b       c"},
        LineTextRow{"no_tab", "plain", 12, true, "0012: plain"},
        LineTextRow{"five_digit_number", "x", 12345, true, "12345: x"},
        LineTextRow{"empty", "", 1, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the thresholds and texts

TEST(ListerRules, ClipboardLimitsOnBothSides)
{
  // Both limits are inclusive: 10000 lines are still copied unasked and 50000 may still be copied
  // after a question.
  EXPECT_EQ(ClipboardLineCheck(10000), TClipboardCheck::ccCopy);
  EXPECT_EQ(ClipboardLineCheck(10001), TClipboardCheck::ccAsk);
  EXPECT_EQ(ClipboardLineCheck(50000), TClipboardCheck::ccAsk);
  EXPECT_EQ(ClipboardLineCheck(50001), TClipboardCheck::ccRefuse);
}

TEST(ListerRules, ClipboardSizeInKilobytesThenMegabytes)
{
  // The decimal separator comes from the process-wide default locale, so it is pinned before the
  // texts are compared.
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(ClipboardSizeText(0), "0 KB).");
  EXPECT_EQ(ClipboardSizeText(999 * 1024), "999 KB).");
  // The unit changes at 1000 KB, not 1024: 1000 / 1024 is 0.98, which rounds to 1.0.
  EXPECT_EQ(ClipboardSizeText(1000 * 1024), "1.0 MB).");
  EXPECT_EQ(ClipboardSizeText(5 * 1024 * 1024 + 512 * 1024), "5.5 MB).");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // 2.25 MB rounds up to 2.3 and takes the German decimal comma.
  EXPECT_EQ(ClipboardSizeText(2 * 1024 * 1024 + 256 * 1024), "2,3 MB).");
  QLocale::setDefault(QLocale::system());
}

TEST(ListerRules, PrintAsksBeyondTwentyFivePages)
{
  // The range counts both of its ends: 1 to 25 is 25 pages and passes, while 5 to 30 is 26 and
  // asks.
  EXPECT_FALSE(PrintNeedsConfirmation(30, 1, 25));
  EXPECT_TRUE(PrintNeedsConfirmation(30, 1, 26));
  EXPECT_TRUE(PrintNeedsConfirmation(30, 5, 30));
  // A job of one page never asks, whatever range the printer reports.
  EXPECT_FALSE(PrintNeedsConfirmation(1, 1, 9999));
}

TEST(ListerRules, FreeSpaceFloor)
{
  EXPECT_FALSE(FreeSpaceTooLow(0, 1'000'000'000));  // unknown free space
  // What is left after the bytes written counts. Landing exactly on the floor is still allowed;
  // one byte less is too low.
  EXPECT_FALSE(FreeSpaceTooLow(kMinFreeDiskSpace + 100, 100));
  EXPECT_TRUE(FreeSpaceTooLow(kMinFreeDiskSpace + 100, 101));
}

// ---- the lister on a file

class ListerFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("listing.txt");
    writer = std::make_unique<TTextWriter>();
    // The tests compare line numbers and file bytes exactly, so the listing may hold nothing but
    // the lines they add.
    writer->SetAutoHeader(false);
    ASSERT_TRUE(writer->CreateFile(path));
    window.resize(400, 120);
    lister.setGeometry(0, 0, 400, 120);
    window.show();
    lister.Seams.SelectOption = [this](const QString&, const QString& prompt, const QStringList&,
                                       int& index) {
      // Recorded before the queue is looked at, so a question that ends in a cancel is counted
      // too.
      prompts << prompt;
      // An empty queue plays the user cancelling the choice.
      if (choices.isEmpty())
        return false;
      index = choices.takeFirst();
      return true;
    };
    lister.Seams.SaveTextFile = [this](const QString&, QString& name) {
      // An empty target plays a cancelled save dialog, a filled one the name the user picked.
      name = target;
      return !target.isEmpty();
    };
    lister.Seams.SetClipboardText = [this](const QString& text) {
      clipboard = text;
      ++clipboardSets;
    };
    lister.Seams.FreeSpace = [this](const QString&) { return freeSpace; };
  }

  void Write(int from, int to, const QString& stem = QStringLiteral("line"))
  {
    for (int i = from; i <= to; ++i)
      ASSERT_TRUE(writer->AddLine(QStringLiteral("%1 %2").arg(stem).arg(i)));
    // The lister reads the file itself, so buffered lines must reach the disk before it opens or
    // re-indexes.
    ASSERT_TRUE(writer->Flush());
  }

  void Open(bool autoScroll)
  {
    ASSERT_TRUE(lister.OpenFile(path, true, autoScroll));
    // The number of visible lines and the scroll position depend on a layout, which grab forces
    // without waiting for a paint.
    lister.grab();  // lays the lines out
    QCoreApplication::processEvents();
  }

  // Declared first and so destroyed last: the folder is removed after the writer and the window
  // with its lister are gone.
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<TTextWriter> writer;
  QWidget window;
  // Owned by the window as its Qt parent, hence a reference and no delete here.
  TListerTextFileEx& lister = *new TListerTextFileEx(&window);
  TRecordingMessageSink sink;
  // Must follow the sink it points to, so that it is destroyed before it.
  TScopedMessageSink scoped{&sink};
  QStringList prompts;
  QList<int> choices;
  QString target;
  QString clipboard;
  int clipboardSets = 0;
  // Zero means unknown free space and switches the floor check off, so only a test that sets a
  // value can run into it.
  std::int64_t freeSpace = 0;
};

TEST_F(ListerFileTest, FollowsTheEndOnlyWhileThere)
{
  Write(1, 50);
  Open(true);
  // The view must hold more than one line but not all 50, or the scroll checks below would prove
  // nothing.
  ASSERT_GT(lister.NoOfVisibleLines(), 1);
  ASSERT_LT(lister.NoOfVisibleLines(), 50);
  EXPECT_EQ(lister.MaxIndex(), 50);
  EXPECT_TRUE(lister.IsLineVisible(50));

  Write(51, 60);
  lister.UpdateLineIndex();
  EXPECT_EQ(lister.MaxIndex(), 60);
  EXPECT_TRUE(lister.IsLineVisible(60));

  lister.ScrollToStart();
  EXPECT_FALSE(lister.OnlineScroll());
  Write(61, 70);
  // The ten new lines are indexed although the view has left the end; only the scrolling is
  // suspended until ScrollToEnd.
  lister.UpdateLineIndex();
  EXPECT_EQ(lister.MaxIndex(), 70);
  EXPECT_EQ(lister.TopLineIndex(), 1);

  lister.ScrollToEnd();
  EXPECT_TRUE(lister.OnlineScroll());
  Write(71, 80);
  lister.UpdateLineIndex();
  EXPECT_TRUE(lister.IsLineVisible(80));
}

TEST_F(ListerFileTest, WithoutAutoScrollTheViewStays)
{
  Write(1, 50);
  Open(false);
  EXPECT_EQ(lister.TopLineIndex(), 1);
  Write(51, 60);
  int updates = 0;
  // Called once for an update that finds new lines, however many, and not at all when the file has
  // not grown.
  lister.OnLineIdxUpdate = [&](TListControl*) { ++updates; };
  lister.UpdateLineIndex();
  EXPECT_EQ(lister.MaxIndex(), 60);
  EXPECT_EQ(lister.TopLineIndex(), 1);
  EXPECT_EQ(updates, 1);
  lister.UpdateLineIndex();  // nothing new
  EXPECT_EQ(updates, 1);
}

TEST_F(ListerFileTest, OpenFailureLeavesNothingOpen)
{
  EXPECT_FALSE(lister.OpenFile(dir.filePath("missing.txt"), true, true));
  EXPECT_FALSE(lister.IsFileOpen());
  EXPECT_EQ(lister.LineCount(), 0);
  EXPECT_EQ(lister.MaxIndex(), 0);
}

TEST_F(ListerFileTest, FirstLineAsksOnlyWhenScrolled)
{
  Write(1, 50);
  Open(false);
  EXPECT_EQ(lister.ChooseFirstLine(), 1);
  EXPECT_TRUE(prompts.isEmpty());

  lister.ScrollToTopIndex(20);
  ASSERT_EQ(lister.TopLineIndex(), 20);
  choices = {1};
  EXPECT_EQ(lister.ChooseFirstLine(), 20);
  choices = {0};
  EXPECT_EQ(lister.ChooseFirstLine(), 1);
  EXPECT_EQ(lister.ChooseFirstLine(), 0);  // cancelled
  EXPECT_EQ(prompts.size(), 3);
  EXPECT_EQ(prompts[0], listertext::kSelectStart);
}

struct EncodingRow {
  const char* name;
  int choice;
  QByteArray expected;
};
PICROVA_PRINT_ROW_BY_NAME(EncodingRow)

class ListerCopyFileTest : public ListerFileTest, public ::testing::WithParamInterface<EncodingRow> {};

TEST_P(ListerCopyFileTest, LegendLinesFirstThenTheListing)
{
  ASSERT_TRUE(writer->AddLine(QStringLiteral("caf\u00e9\t\u20ac \u4e2d")));
  ASSERT_TRUE(writer->AddLine(QStringLiteral("end")));
  ASSERT_TRUE(writer->Flush());
  Open(false);
  lister.TopLines() << QStringLiteral("Legend");
  target = dir.filePath("out.txt");
  choices = {GetParam().choice};
  lister.DoCopyTxtFile();
  EXPECT_EQ(testenv::ReadFile(target), GetParam().expected);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, listertext::kFileDone + target);
}

// The tab after four characters becomes three spaces. The ANSI file holds the euro sign as byte 80
// and replaces the Chinese character by a question mark; the Unicode file is UTF-8 with a byte
// order mark and keeps both.
INSTANTIATE_TEST_SUITE_P(
    Lister, ListerCopyFileTest,
    ::testing::Values(
        EncodingRow{"ansi", 0, QByteArray("Legend\r\ncaf\xe9   \x80 ?\r\nend\r\n")},
        EncodingRow{"unicode", 1,
                    QByteArray("\xEF\xBB\xBFLegend\r\ncaf\xC3\xA9   \xE2\x82\xAC \xE4\xB8\xAD\r\n"
                               "end\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListerFileTest, CopyToFileStopsAboveTheFreeSpaceFloor)
{
  Write(1, 20, QStringLiteral("0123456789"));  // 14 bytes a line with CR LF
  Open(false);
  target = dir.filePath("out.txt");
  choices = {0};
  freeSpace = kMinFreeDiskSpace + 40;  // the third line passes the floor
  lister.DoCopyTxtFile();
  EXPECT_EQ(testenv::ReadFile(target).toStdString(),
            std::string("0123456789 1\r\n0123456789 2\r\n0123456789 3\r\n"
                       "Listing aborted due to insufficient free disk space.\r\n"));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtWarning);
  EXPECT_EQ(sink.Messages()[0].msg,
            "Running out of Disk Space.\r\rFile '" + target + "' will be closed at line: 3");
}

TEST_F(ListerFileTest, CopyToFileOpenAndWriteErrors)
{
  Write(1, 3);
  Open(false);
  target = dir.filePath("no/such/folder/out.txt");
  choices = {0};
  lister.DoCopyTxtFile();
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, listertext::kOpenFileError + target);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);

  if (!QFile::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  // The open error is still recorded and would spoil the count of one below.
  sink.Clear();
  // This Linux device opens normally but fails writes for lack of space, which reaches the write
  // error rather than the open error.
  target = QStringLiteral("/dev/full");
  choices = {0};
  lister.DoCopyTxtFile();
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, listertext::kWriteError + target);
}

TEST_F(ListerFileTest, CopyToFileCancelledAtTheDialogWritesNothing)
{
  Write(1, 3);
  Open(false);
  // The name is asked for before the encoding, and the file is created only once both are given.
  lister.DoCopyTxtFile();  // no name given
  target = dir.filePath("out.txt");
  lister.DoCopyTxtFile();  // no encoding chosen
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(ListerFileTest, ClipboardGetsTheLinesWithCrLf)
{
  Write(1, 3);
  Open(false);
  lister.TopLines() << QStringLiteral("Legend");
  lister.DoCopyTxtClipbrd();
  // CR LF separates the lines here and does not end the last one, unlike in the file copy.
  EXPECT_EQ(clipboard.toStdString(), "Legend\r\nline 1\r\nline 2\r\nline 3");
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, listertext::kClipDone);
}

struct ClipLimitRow {
  const char* name;
  int lines;
  int answer;  // to the question, when one is asked
  // Counts the question as well as the closing message: a yes gives two, a no or a refusal one.
  int messages;
  bool copied;
};
PICROVA_PRINT_ROW_BY_NAME(ClipLimitRow)

class ListerClipLimitTest : public ListerFileTest,
                            public ::testing::WithParamInterface<ClipLimitRow> {};

TEST_P(ListerClipLimitTest, AsksOrRefusesByLineCount)
{
  const ClipLimitRow& row = GetParam();
  // The limits look at the index range only; no file needed behind it.
  lister.SetMinIndex(1);
  lister.SetMaxIndex(row.lines);
  // Above the upper limit the queued yes goes unused, as no question is put.
  sink.QueueAnswer(row.answer);
  lister.DoCopyTxtClipbrd();
  EXPECT_EQ(int(sink.Messages().size()), row.messages);
  EXPECT_EQ(clipboardSets, row.copied ? 1 : 0);
  // The upper limit is tested first because a count above it is above the asking limit too.
  if (row.lines > kClipboardMaxLines) {
    EXPECT_EQ(sink.Messages()[0].msg, listertext::kClipTooLong);
  } else if (row.lines > kClipboardAskLines) {
    EXPECT_EQ(sink.Messages()[0].dlgType, mtWarning);
  }
}

INSTANTIATE_TEST_SUITE_P(Lister, ListerClipLimitTest,
                         ::testing::Values(ClipLimitRow{"exactly_10000", 10000, mrOk, 1, true},
                                           ClipLimitRow{"10001_yes", 10001, mrYes, 2, true},
                                           ClipLimitRow{"10001_no", 10001, mrNo, 1, false},
                                           ClipLimitRow{"50000_yes", 50000, mrYes, 2, true},
                                           ClipLimitRow{"50001", 50001, mrYes, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListerFileTest, PrintAsksOnlyForLongJobs)
{
  TFakePrinterBackend printer;
  lister.Seams.Printer = &printer;
  lister.Seams.PrintMode = apmPrintHide;
  Write(1, 3);
  Open(false);
  lister.CallPrint();
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_EQ(printer.Documents, 1);
  EXPECT_EQ(printer.SheetCount, 1);

  // Some 29 pages: the page count comes from the report.
  Write(4, 1700);
  // Without this the job would still cover only the three lines indexed on opening.
  lister.UpdateLineIndex();
  sink.QueueAnswer(mrNo);
  lister.CallPrint();
  ASSERT_EQ(sink.Messages().size(), 1u);
  // Kept for the end of the test, where the page count it names is compared with the sheets really
  // printed.
  const QString question = sink.Messages()[0].msg;
  EXPECT_TRUE(question.startsWith(listertext::kPrintAsk)) << question.toStdString();
  EXPECT_EQ(printer.Documents, 1);

  sink.QueueAnswer(mrYes);
  lister.CallPrint();
  EXPECT_EQ(printer.Documents, 2);
  EXPECT_GT(printer.SheetCount, kPrintAskPages);
  EXPECT_EQ(question, listertext::kPrintAsk + FormatCount(printer.SheetCount) +
                          listertext::kPrintAskEnd);
}

}  // namespace
