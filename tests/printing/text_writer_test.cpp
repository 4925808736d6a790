/*
 * Checks what the text writer puts on disk: the text and, in step with it, an index of position,
 * colour and length for its lines. Time, tick clock, product name, system report and arguments
 * come from a fixture, so the output can be compared exactly. A typical test opens a file, adds
 * lines, closes it and then compares the raw bytes or reads the lines back through the reader with
 * the index just written. Closing comes before the comparison because lines may be held in memory
 * until a flush. Other tests cover opening, appending, temporary files, flushing, log messages and
 * concurrent use.
 */
#include "printing/text_writer.h"

#include <gtest/gtest.h>

#include "core/text/bd_timer.h"
#include "core/files/file_helpers.h"
#include "platform/xdg_paths.h"
#include "printing/text_layout.h"
#include "printing/text_reader.h"
#include "tests/printing/line_index_fixtures.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using textlayout::DateTimeText;

// lstat looks at the name itself and does not follow a link. The mask keeps only the permission
// bits, and -1 on failure cannot equal any mode.
int ModeOf(const QString& path)
{
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    return -1;
  return static_cast<int>(st.st_mode & 0777);
}

// One final CR LF is removed first, as split would otherwise add an empty last entry: "a\r\n"
// gives {"a"}, not {"a", ""}. An empty file gives a list with one empty string.
QStringList TextLines(const QString& path)
{
  QString text = QString::fromUtf8(testenv::ReadFile(path));
  if (text.endsWith("\r\n"))
    text.chop(2);
  return text.split("\r\n");
}

struct ReadLine {
  TColor color;
  QString text;
  bool operator==(const ReadLine&) const = default;
};

// gtest finds this overload by the argument's type and uses it to print a mismatch.
void PrintTo(const ReadLine& line, std::ostream* out)
{
  *out << "{" << line.color << ", \"" << line.text.toStdString() << "\"}";
}

// Reads the file back through the reader with the writer's own index; the
// index must be the one used (it fits).
std::vector<ReadLine> ReadBack(const QString& path)
{
  TTextReader reader;
  EXPECT_TRUE(reader.OpenFile(path, true));
  // A temporary index would mean that the reader refused the writer's one, and the colours would
  // be lost.
  EXPECT_FALSE(reader.StreamIdx() && reader.StreamIdx()->TempFile()) << "index not used";
  std::vector<ReadLine> lines;
  TColor color = 0;
  QString text;
  for (int i = 1; i <= reader.LineCount(); ++i) {
    EXPECT_TRUE(reader.GetFirstLine(i, color, text));
    lines.push_back({color, text});
  }
  return lines;
}

class TextWriterTest : public ::testing::Test {
protected:
  // The functions read the fixture when they are called, so a test moves time by assigning to now
  // or advancing clock, even with a file open. They hold pointers into the fixture, so a writer
  // must not outlive it.
  TTextWriterSources Sources()
  {
    TTextWriterSources sources;
    sources.Now = [this] { return now; };
    sources.Clock = &clock;
    sources.ProductRelease = [] { return QStringLiteral("Picrova R2020.0427.1"); };
    sources.SystemInfo = [] { return QStringLiteral("OS: Test\r\nCPU-Cores detected: 2"); };
    sources.AdditionalInfo = [] { return QString(); };
    sources.Arguments = [] { return QStringList{"/usr/bin/picrova", "-x", "a b"}; };
    return sources;
  }

  // A writer without header, for byte-exact files.
  std::unique_ptr<TTextWriter> Bare()
  {
    auto writer = std::make_unique<TTextWriter>(Sources());
    writer->SetAutoHeader(false);
    return writer;
  }

  QString Path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  TManualTickClock clock{1000};
  QDateTime now{QDate(2020, 4, 27), QTime(12, 0, 0)};
};

// ---------------------------------------------------------------------------
// Exact bytes

struct BytesCase {
  const char* name;
  std::function<void(TTextWriter&)> write;
  QByteArray text;
  // Position, colour and length of each line; the length counts UTF-8 bytes and includes the CR
  // LF.
  std::vector<TTextLineEntry> index;
};
PICROVA_PRINT_ROW_BY_NAME(BytesCase)

class TextWriterBytes : public TextWriterTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(TextWriterBytes, TextAndIndexAreExact)
{
  const auto& c = GetParam();
  auto writer = Bare();
  ASSERT_TRUE(writer->CreateFile(Path("out.txt")));
  c.write(*writer);
  writer->CloseFile();
  EXPECT_EQ(testenv::ReadFile(Path("out.txt")), c.text);
  // Compared as hex so that a mismatch in the binary index can be read.
  EXPECT_EQ(testenv::ReadFile(Path("out.lox")).toHex(), IndexBytes(c.index).toHex());
}

// Lengths follow from the stored bytes: a two-byte letter plus CR LF is 4, and trailing blanks are
// trimmed before counting, so "abc \t " becomes 5. A text with line breaks turns into several
// lines with one entry each, and all of them keep the colour of the call.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextWriterBytes,
    ::testing::Values(
        BytesCase{"Plain", [](TTextWriter& w) { w.AddLine("Hello"); }, "Hello\r\n",
                  {MakeEntry(0, 0, 7)}},
        BytesCase{"TwoByteLetter", [](TTextWriter& w) { w.AddLine(QString::fromUtf8("\xC3\xBC")); },
                  "\xC3\xBC\r\n", {MakeEntry(0, 0, 4)}},
        BytesCase{"TrailingBlanksTrimmed", [](TTextWriter& w) { w.AddLine("abc \t "); },
                  "abc\r\n", {MakeEntry(0, 0, 5)}},
        BytesCase{"EmptyLine", [](TTextWriter& w) { w.AddLine(""); }, "\r\n",
                  {MakeEntry(0, 0, 2)}},
        BytesCase{"Coloured",
                  [](TTextWriter& w) {
                    // "bad\r\n" takes 5 bytes and "good\r\n" 6, which puts the third entry at 11.
                    w.AddError("bad");
                    w.AddSuccess("good");
                    w.AddColorLine(0x123456, "own");
                  },
                  "bad\r\ngood\r\nown\r\n",
                  {MakeEntry(0, 0x0000FF, 5), MakeEntry(5, 0x008000, 6),
                   MakeEntry(11, 0x123456, 5)}},
        BytesCase{"Numbered",
                  [](TTextWriter& w) {
                    // The number fills four columns and is followed by ": ", so the prefix adds 6
                    // bytes: 6 + 1 + 2 = 9 for the first line, 10 for the second.
                    w.SetAutoLineNumbers(true);
                    w.AddLine("a");
                    w.AddLine("bb");
                  },
                  "   1: a\r\n   2: bb\r\n", {MakeEntry(0, 0, 9), MakeEntry(9, 0, 10)}},
        BytesCase{"LineBreaksSplit", [](TTextWriter& w) { w.AddError("a\r\nb\nc"); },
                  "a\r\nb\r\nc\r\n",
                  {MakeEntry(0, 0x0000FF, 3), MakeEntry(3, 0x0000FF, 3), MakeEntry(6, 0x0000FF, 3)}},
        BytesCase{"Delimiters",
                  [](TTextWriter& w) {
                    // The first call writes the text and then the rule, the second the rule and
                    // then the text. 70 dashes plus CR LF are 72 bytes, giving the positions 0, 3,
                    // 3 + 72 = 75 and 75 + 72 = 147.
                    w.AddLineDelimiter("x");
                    w.AddDelimiterLine("y");
                  },
                  "x\r\n" + QByteArray(70, '-') + "\r\n" + QByteArray(70, '-') + "\r\ny\r\n",
                  {MakeEntry(0, 0, 3), MakeEntry(3, 0, 72), MakeEntry(75, 0, 72),
                   MakeEntry(147, 0, 3)}},
        BytesCase{"TimedNumbered",
                  [](TTextWriter& w) {
                    // The number stands before the time: 6 bytes of number, 19 of date and time,
                    // the bar, "t" and CR LF make 29.
                    w.SetAutoLineNumbers(true);
                    w.AddLineTime("t");
                  },
                  "   1: 2020-04-27 12:00:00|t\r\n", {MakeEntry(0, 0, 29)}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Date and time

TEST_F(TextWriterTest, TheDateComesFirstAndOnEachNewDay)
{
  auto writer = Bare();
  ASSERT_TRUE(writer->CreateFile(Path("t.txt")));
  now = QDateTime(QDate(2020, 4, 27), QTime(23, 59, 58));
  writer->AddLineTime("first");
  now = now.addSecs(1);
  writer->AddLineTime("same day");
  writer->AddLineTime("");  // no time on an empty line
  // 23:59:59 plus two seconds is 00:00:01 on the 28th, so the date has to appear again.
  now = now.addSecs(2);     // past midnight
  writer->AddLineTime("next day");
  writer->AddLineTime("again");
  writer->CloseFile();
  EXPECT_EQ(TextLines(Path("t.txt")),
            (QStringList{"2020-04-27 23:59:58|first", "23:59:59|same day", "",
                         "2020-04-28 00:00:01|next day", "00:00:01|again"}));

  // Reopening forgets the last date.
  ASSERT_TRUE(writer->AppendFile(Path("t.txt")));
  // Still the same day, but the date is written since the file was opened anew.
  writer->AddLineTime("reopened");
  writer->CloseFile();
  EXPECT_EQ(TextLines(Path("t.txt")).last(), "2020-04-28 00:00:01|reopened");
}

TEST_F(TextWriterTest, IncludeDatePutsTheDateOnEveryTimedLine)
{
  auto writer = Bare();
  writer->SetIncludeDate(true);
  ASSERT_TRUE(writer->CreateFile(Path("t.txt")));
  writer->AddLineTime("a");
  writer->AddLineTime("b");
  writer->CloseFile();
  EXPECT_EQ(TextLines(Path("t.txt")),
            (QStringList{"2020-04-27 12:00:00|a", "2020-04-27 12:00:00|b"}));
}

// ---------------------------------------------------------------------------
// Splitting and wrapping

TEST_F(TextWriterTest, TimedLinesSplitAtCrOnlyAndAreNotTrimmedOrWrapped)
{
  auto writer = Bare();
  // Turned on to show that it has no effect on timed lines.
  writer->SetAutoBreak(true);
  ASSERT_TRUE(writer->CreateFile(Path("t.txt")));
  // The CR LF counts as one break, so no empty line appears between the two, and the second part
  // gets its own time, without the date.
  writer->AddLineTime("one\r\ntwo");
  writer->AddLineTime("lf\nstays");
  writer->AddLineTime("kept  ");
  // 111 characters with a blank at which plain lines could be wrapped; the line must stay whole.
  writer->AddLineTime(QString(100, u'w') + " " + QString(10, u'v'));
  writer->CloseFile();
  const QByteArray text = testenv::ReadFile(Path("t.txt"));
  EXPECT_EQ(text, "2020-04-27 12:00:00|one\r\n12:00:00|two\r\n12:00:00|lf\nstays\r\n"
                  "12:00:00|kept  \r\n12:00:00|" +
                      QByteArray(100, 'w') + " " + QByteArray(10, 'v') + "\r\n");
}

TEST_F(TextWriterTest, AutoBreakWrapsPlainLinesAtSeventyColumns)
{
  auto writer = Bare();
  writer->SetAutoBreak(true);
  ASSERT_TRUE(writer->CreateFile(Path("t.txt")));
  // 120 characters, so one line of 70 cannot hold it. The first 70 end exactly behind "away", and
  // the rest has 49.
  const QString sentence =
      "The quick brown fox jumps over the lazy dog, and then it runs far away into the "
      "forest where nobody can see it any more.";
  writer->AddError(sentence);
  writer->CloseFile();
  const auto lines = ReadBack(Path("t.txt"));
  ASSERT_EQ(lines.size(), 2u);
  QStringList words;
  for (const auto& line : lines) {
    EXPECT_LE(line.text.size(), 70);
    EXPECT_EQ(line.color, 0x0000FFu);
    words << line.text;
  }
  // The blank at the break belongs to neither line; joining with one blank must give back the
  // sentence, so no word is lost or split.
  EXPECT_EQ(words.join(" "), sentence);
}

// ---------------------------------------------------------------------------
// Header and footer

TEST_F(TextWriterTest, HeaderAndFooterBlocks)
{
  // Built directly, not through Bare(), so the header and footer stay on.
  TTextWriter writer(Sources());
  const QString path = Path("report.txt");
  ASSERT_TRUE(writer.CreateFile(path));
  writer.AddLine("body");
  // Moves the time by an hour while the file is open, so the closing time cannot be mistaken for
  // the creation time.
  now = now.addSecs(3600);
  writer.CloseFile();
  const QString delim(70, u'-');
  const QDateTime opened(QDate(2020, 4, 27), QTime(12, 0));
  EXPECT_EQ(TextLines(path),
            (QStringList{"Picrova R2020.0427.1", "Report File: " + path,
                         "Created: " + DateTimeText(opened), delim, "", "body", "", delim,
                         "Closed:  " + DateTimeText(now), "<End of file>"}));

  ASSERT_TRUE(writer.AppendFile(path));
  writer.CloseFile();
  const QStringList again = TextLines(path);
  // The first session left ten lines, 0 to 9, so the second header starts at 10. It says "Opened"
  // instead of "Created" and leaves out the file name line.
  EXPECT_EQ(again.mid(10, 3),
            (QStringList{"Picrova R2020.0427.1", "Opened:  " + DateTimeText(now), delim}));
}

TEST_F(TextWriterTest, LogWriterHeaderWithCommandLineAndSystemReport)
{
  TLogWriter log(true, true, Sources());
  EXPECT_TRUE(log.AutoLineNumbers());
  EXPECT_EQ(log.AutoFlush(), TAutoFlushMode::afmTime);
  EXPECT_TRUE(log.AutoHeader());
  EXPECT_EQ(log.FileName(), TTextWriter::DefaultLogFileName());
  // Otherwise a number in front of the header lines would spoil the comparison.
  log.SetAutoLineNumbers(false);
  ASSERT_TRUE(log.CreateFile(Path("log.txt")));
  log.CloseFile();
  const QString delim(70, u'-');
  const QStringList lines = TextLines(Path("log.txt"));
  // Skips the three lines with product, file name and creation time. The first argument is printed
  // plainly and the others quoted, which keeps "a b" recognisable as one. The two empty lines at
  // the end are the one behind the header and the one before the footer, with no body between
  // them.
  EXPECT_EQ(lines.mid(3, 11),
            (QStringList{delim, "Command line:", "/usr/bin/picrova", "Option: \"-x\"",
                         "Option: \"a b\"", "", "OS: Test", "CPU-Cores detected: 2", delim, "",
                         ""}));
}

TEST_F(TextWriterTest, DefaultLogFileNameLivesInTheStateFolder)
{
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  // The folder follows the variable at the time of the call: the first call uses the given state
  // folder, the second, with the variable unset, falls back to .local/state under the home folder.
  qputenv("XDG_STATE_HOME", QFile::encodeName(Path("state")));
  EXPECT_EQ(TTextWriter::DefaultLogFileName(),
            Path("state") + "/orvane/log/" + program + ".log");
  qunsetenv("XDG_STATE_HOME");
  EXPECT_EQ(TTextWriter::DefaultLogFileName(),
            xdg::HomeDir() + "/.local/state/orvane/log/" + program + ".log");
}

// ---------------------------------------------------------------------------
// Opening

TEST_F(TextWriterTest, AppendingWithAFittingIndexGoesOn)
{
  auto writer = Bare();
  ASSERT_TRUE(writer->CreateFile(Path("a.txt")));
  writer->AddLine("one");
  writer->AddLine("two");
  writer->CloseFile();
  ASSERT_TRUE(writer->AppendFile(Path("a.txt")));
  // The count goes on from the existing index, so the new line becomes the third.
  EXPECT_EQ(writer->LineCount(), 2);
  writer->AddSuccess("three");
  EXPECT_EQ(writer->LineCount(), 3);
  writer->CloseFile();
  EXPECT_EQ(ReadBack(Path("a.txt")),
            (std::vector<ReadLine>{{0, "one"}, {0, "two"}, {0x008000, "three"}}));
}

TEST_F(TextWriterTest, AppendingWithoutIndexStartsAfresh)
{
  auto writer = Bare();
  ASSERT_TRUE(writer->CreateFile(Path("a.txt")));
  writer->AddLine("old");
  writer->CloseFile();
  ASSERT_TRUE(QFile::remove(Path("a.lox")));

  // The header makes the fresh start visible: "Report File" is written for a new file but not for
  // one that is continued.
  writer->SetAutoHeader(true);
  ASSERT_TRUE(writer->AppendFile(Path("a.txt")));  // ClearWhenInvalidIndex
  // Switched off before closing, so no footer is added.
  writer->SetAutoHeader(false);
  writer->CloseFile();
  const QStringList lines = TextLines(Path("a.txt"));
  EXPECT_EQ(lines.first(), "Picrova R2020.0427.1");
  EXPECT_EQ(lines.at(1), "Report File: " + Path("a.txt"));
  EXPECT_FALSE(lines.contains("old"));
}

TEST_F(TextWriterTest, AppendingWithoutIndexCanKeepTheText)
{
  auto writer = Bare();
  ASSERT_TRUE(writer->CreateFile(Path("a.txt")));
  writer->AddLine("old");
  writer->CloseFile();
  ASSERT_TRUE(QFile::remove(Path("a.lox")));
  ASSERT_TRUE(writer->AppendFileEx(Path("a.txt"), false));
  // The old text is kept but has no entries, so counting starts at 0.
  EXPECT_EQ(writer->LineCount(), 0);
  writer->AddLine("new");
  writer->CloseFile();
  EXPECT_EQ(testenv::ReadFile(Path("a.txt")), "old\r\nnew\r\n");
  // "old\r\n" takes 5 bytes, so the only entry points to position 5 and the kept text stays
  // outside the index.
  EXPECT_EQ(IndexBytes({MakeEntry(5, 0, 5)}), testenv::ReadFile(Path("a.lox")));
}

TEST_F(TextWriterTest, AFailedOpenLeavesNoFileBehind)
{
  // An index that cannot be made (a folder holds its name).
  ASSERT_TRUE(QDir().mkpath(Path("x.lox")));
  auto writer = Bare();
  EXPECT_FALSE(writer->CreateFile(Path("x.txt")));
  EXPECT_FALSE(writer->IsFileOpen());
  // The open fails at the index, and the text file of the same attempt must not stay behind.
  EXPECT_FALSE(QFileInfo::exists(Path("x.txt")));
  EXPECT_TRUE(QFileInfo(Path("x.lox")).isDir());
  EXPECT_FALSE(writer->AddLine("nowhere"));

  // A text that is only appended to keeps what it had.
  testenv::WriteFile(Path("x.txt"), "precious\r\n");
  EXPECT_FALSE(writer->AppendFile(Path("x.txt")));
  EXPECT_EQ(testenv::ReadFile(Path("x.txt")), "precious\r\n");
  // ...and is not deleted later by a successful open of the same name.
  ASSERT_TRUE(QDir(Path("x.lox")).removeRecursively());
  ASSERT_TRUE(writer->AppendFileEx(Path("x.txt"), false));
  writer->CloseFile();
  EXPECT_TRUE(QFileInfo::exists(Path("x.txt")));
}

TEST_F(TextWriterTest, RewriteFileEmptiesTheSameFile)
{
  auto writer = Bare();
  ASSERT_TRUE(writer->CreateFile(Path("r.txt")));
  writer->AddLine("gone");
  // Works on the open file without naming it again; the new line then starts at the beginning.
  ASSERT_TRUE(writer->RewriteFile());
  EXPECT_TRUE(writer->IsEmpty());
  writer->AddLine("fresh");
  writer->CloseFile();
  EXPECT_EQ(testenv::ReadFile(Path("r.txt")), "fresh\r\n");
  EXPECT_FALSE(writer->NoFileYet());
}

// ---------------------------------------------------------------------------
// Temporary files

TEST_F(TextWriterTest, CreateTempFileIsPrivateExclusiveAndGoesOnClose)
{
  // Files an attacker could plant where the name used to be guessable: a
  // shared folder named after the program.
  const QString shared = xdg::SystemTempDir() + "/" +
                         QFileInfo(QCoreApplication::applicationFilePath()).baseName();
  // Remembered so that the cleanup removes the folder only if this test made it.
  const bool sharedExisted = QFileInfo::exists(shared);
  QDir().mkpath(shared);
  const QString target = Path("target");
  testenv::WriteFile(target, "target");
  const QString planted = shared + "/olog0001.log";
  const QString link = shared + "/olog0002.log";
  testenv::WriteFile(planted, "planted");
  // If the writer opened this name and followed the link, the content of target would change.
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0);

  auto writer = Bare();
  ASSERT_TRUE(writer->CreateTempFile());
  const QString path = writer->FileName();
  EXPECT_TRUE(path.startsWith(GetTempFolder()));
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith("olog"));
  EXPECT_TRUE(path.endsWith(".log"));
  // Readable and writable for the owner alone, for the text and for its index.
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_EQ(ModeOf(IndexFileNameFor(path)), 0600);
  writer->AddLine("temporary");
  writer->CloseFile();
  // Closing a temporary file deletes both the text and its index.
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(QFileInfo::exists(IndexFileNameFor(path)));

  EXPECT_EQ(testenv::ReadFile(planted), "planted");
  EXPECT_EQ(testenv::ReadFile(target), "target");
  QFile::remove(planted);
  QFile::remove(link);
  if (!sharedExisted)
    QDir().rmdir(shared);
}

TEST_F(TextWriterTest, OpeningAnotherFileEndsTheAutoDelete)
{
  auto writer = Bare();
  ASSERT_TRUE(writer->CreateTempFile());
  const QString temp = writer->FileName();
  ASSERT_TRUE(writer->CreateFile(Path("kept.txt")));
  EXPECT_FALSE(QFileInfo::exists(temp));  // the temporary file went when it closed
  writer->CloseFile();
  EXPECT_TRUE(QFileInfo::exists(Path("kept.txt")));

  // Naming another file does not hand the deletion on to it.
  ASSERT_TRUE(writer->CreateTempFile());
  // Changes the name while the temporary file is still open; the close that follows must not
  // delete the file now named.
  writer->SetFileName(Path("kept.txt"));
  writer->CloseFile();
  EXPECT_TRUE(QFileInfo::exists(Path("kept.txt")));

  // The file was already closed, yet text and index of the current name are deleted.
  writer->CloseFileDelete();
  EXPECT_FALSE(QFileInfo::exists(Path("kept.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("kept.lox")));
}

TEST_F(TextWriterTest, ExclusiveCreateRefusesPlantedFilesAndLinks)
{
  auto writer = Bare();
  testenv::WriteFile(Path("~EXIF.txt"), "planted");
  // An existing name makes the exclusive open fail; its content stays, and no index is made for
  // it.
  EXPECT_FALSE(writer->CreateFileExclusive(Path("~EXIF.txt")));
  EXPECT_EQ(testenv::ReadFile(Path("~EXIF.txt")), "planted");
  EXPECT_FALSE(QFileInfo::exists(Path("~EXIF.lox")));

  testenv::WriteFile(Path("target"), "target");
  ASSERT_EQ(::symlink(QFile::encodeName(Path("target")).constData(),
                      QFile::encodeName(Path("~Rename.txt")).constData()),
            0);
  // The link itself counts as an existing name, so the file it points to is not written.
  EXPECT_FALSE(writer->CreateFileExclusive(Path("~Rename.txt")));
  EXPECT_EQ(testenv::ReadFile(Path("target")), "target");

  // A planted index stops the open too, and the new text goes again.
  testenv::WriteFile(Path("~List.lox"), "planted");
  EXPECT_FALSE(writer->CreateFileExclusive(Path("~List.txt")));
  // The text name was free and the index name was not. The open fails as a whole: the text is
  // gone, while the index that was there before remains untouched.
  EXPECT_FALSE(QFileInfo::exists(Path("~List.txt")));
  EXPECT_EQ(testenv::ReadFile(Path("~List.lox")), "planted");

  ASSERT_TRUE(writer->CreateFileExclusive(Path("~New.txt")));
  EXPECT_EQ(ModeOf(Path("~New.txt")), 0600);
  EXPECT_EQ(ModeOf(Path("~New.lox")), 0600);
}

// ---------------------------------------------------------------------------
// Flushing

TEST_F(TextWriterTest, FlushPolicies)
{
  // Makes a new QFileInfo for each call, because an existing one may answer with a cached size.
  const auto onDisk = [&] { return QFileInfo(Path("f.txt")).size(); };
  auto writer = Bare();
  ASSERT_TRUE(writer->CreateFile(Path("f.txt")));
  writer->AddLine("none");
  EXPECT_EQ(onDisk(), 0);  // held until a flush
  ASSERT_TRUE(writer->Flush());
  EXPECT_EQ(onDisk(), 6);

  writer->SetAutoFlush(TAutoFlushMode::afmTime);
  writer->AddLine("early");
  EXPECT_EQ(onDisk(), 6);
  // Time-based flushing happens when a line is added: "early" waits, and "late", 1,000 ticks on,
  // takes it along. 6 + 7 + 6 bytes make 19.
  clock.Advance(1000);
  writer->AddLine("late");
  EXPECT_EQ(onDisk(), 19);

  writer->SetAutoFlush(TAutoFlushMode::afmLine);
  writer->AddLine("line");
  EXPECT_EQ(onDisk(), 25);
  // Four lines have been added, so the index must have been flushed as well, not only the text.
  EXPECT_EQ(QFileInfo(Path("f.lox")).size(), 4 * kTextLineEntrySize);
}

// ---------------------------------------------------------------------------
// Log messages

class TextWriterLog : public TextWriterTest {
protected:
  void SetUp() override
  {
    writer = Bare();
    writer->SetAvoidLogCongestion(true);
    // Records the numeric type and the text, such as "6:..." for ltError, to compare what the
    // callback gets with what reaches the file.
    writer->SetOnLogMsg([this](TLogMsgType type, const QString& msg) {
      seen.push_back(QString::number(int(type)) + ":" + msg);
    });
    ASSERT_TRUE(writer->CreateFile(Path("log.txt")));
  }

  // Closes the file first, so call it after the last message. It returns what follows the first
  // bar, which drops the time; a line without a bar would come back empty.
  QStringList Written()
  {
    writer->CloseFile();
    QStringList texts;
    for (const auto& line : ReadBack(Path("log.txt")))
      texts << line.text.section(u'|', 1);
    return texts;
  }

  // Declared in the derived class and so destroyed before the clock it uses.
  std::unique_ptr<TTextWriter> writer;
  QStringList seen;
};

TEST_F(TextWriterLog, FloodGuardSuppressesAndResumes)
{
  writer->LogMessage(TLogMsgType::ltWarning, "w0");
  // The first message is at tick 1,000 and w100 at 31,000. Steps of 300 are close enough to count
  // as one flood, so after 101 messages the next warning or error is held back.
  for (int i = 1; i <= 100; ++i) {
    clock.Advance(300);
    writer->LogMessage(TLogMsgType::ltWarning, QString("w%1").arg(i));
  }
  clock.Advance(300);
  writer->LogMessage(TLogMsgType::ltError, "dropped");
  // A suppressed message is still remembered as the last of its type.
  EXPECT_EQ(writer->GetLastLogMsg(TLogMsgType::ltError), "dropped");
  clock.Advance(10);
  writer->LogMessage(TLogMsgType::ltWarning, "dropped too");
  writer->LogMessage(TLogMsgType::ltInfo, "info passes");
  // After a pause of 400 ticks the guard lets warnings through again and writes the resume notice
  // before the message.
  clock.Advance(400);
  writer->LogMessage(TLogMsgType::ltWarning, "back");

  const QStringList lines = Written();
  // The 101 messages of the flood, the notice in place of "dropped", the info line, the resume
  // notice and "back".
  ASSERT_EQ(lines.size(), 101 + 4);
  EXPECT_EQ(lines.at(100), "w100");
  EXPECT_EQ(lines.at(101), "Too many messages detected! Suppressing subsequent messages.");
  EXPECT_EQ(lines.at(102), "info passes");
  EXPECT_EQ(lines.at(103), "Resuming log reporting.");
  EXPECT_EQ(lines.at(104), "back");
  EXPECT_FALSE(seen.contains("6:dropped"));
  EXPECT_TRUE(seen.contains("6:Too many messages detected! Suppressing subsequent messages."));
}

TEST_F(TextWriterLog, WithoutTheGuardEveryMessageIsWritten)
{
  // 150 errors at the same tick would trip the guard, which already acts after 101 messages.
  writer->SetAvoidLogCongestion(false);
  for (int i = 0; i < 150; ++i)
    writer->LogMessage(TLogMsgType::ltError, "e");
  EXPECT_EQ(Written().size(), 150);
}

TEST_F(TextWriterLog, MessageTypesAndTheirLines)
{
  writer->LogMessage(TLogMsgType::ltProgress, "50 %");
  writer->LogMessage(TLogMsgType::ltSystem, "sys");
  writer->LogMessageFmt(TLogMsgType::ltErrDesc, "%1 failed: %2", QString("open"), QString("denied"));
  writer->CloseFile();
  const QString delim(70, u'-');
  const auto lines = ReadBack(Path("log.txt"));
  // Progress goes to the callback and is not written to the file. An error description is framed
  // by two rules and gets a title line; only its message line carries a time, without the date
  // since the system message has already shown it.
  EXPECT_EQ(lines, (std::vector<ReadLine>{{0x800000, "2020-04-27 12:00:00|sys"},
                                          {0, delim},
                                          {0x0000FF, "System Error Description:"},
                                          {0x0000FF, "12:00:00|open failed: denied"},
                                          {0, delim}}));
  EXPECT_EQ(seen, (QStringList{"1:50 %", "4:sys", "7:open failed: denied"}));
  EXPECT_EQ(writer->GetLastLogMsg(TLogMsgType::ltProgress), "50 %");
}

// ---------------------------------------------------------------------------
// Long lines

struct LongCase {
  const char* name;
  QString text;
  bool numbered;
  bool timed;
  // Number of stored lines the text is expected to need.
  std::size_t pieces;
};
PICROVA_PRINT_ROW_BY_NAME(LongCase)

class TextWriterLong : public TextWriterTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(TextWriterLong, AreWrittenInPiecesAndReadBackWhole)
{
  const auto& c = GetParam();
  auto writer = Bare();
  writer->SetAutoLineNumbers(c.numbered);
  ASSERT_TRUE(writer->CreateFile(Path("long.txt")));
  writer->AddLine("before");
  ASSERT_TRUE(c.timed ? writer->AddLineTime(c.text) : writer->AddLine(c.text));
  writer->AddLine("after");
  writer->CloseFile();

  TStreamIdx index(Path("long.lox"));
  ASSERT_TRUE(index.OpenRead());
  TTextLineEntry entry;
  const QByteArray stored = testenv::ReadFile(Path("long.txt"));
  while (index.Read(entry)) {
    EXPECT_LE(entry.Len, 65535);
    // Unlike the pieces of a scanned foreign line, each piece written here ends with its own CR
    // LF.
    EXPECT_EQ(stored.mid(entry.FilePos + entry.Len - 2, 2), "\r\n");
  }

  const auto lines = ReadBack(Path("long.txt"));
  ASSERT_EQ(lines.size(), c.pieces + 2);
  QString joined;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    QString piece = lines[i].text;
    if (c.numbered) {
      EXPECT_EQ(piece.left(6), textlayout::LineNumberText(int(i) + 1));
      piece = piece.mid(6);
    }
    if (c.timed) {
      // The part before the bar varies in length, because the date appears only on the first timed
      // line.
      const int bar = piece.indexOf(u'|');
      ASSERT_GT(bar, 0);
      piece = piece.mid(bar + 1);
    }
    joined += piece;
  }
  EXPECT_EQ(joined, c.text);
  // Only the end is compared, since a line number may stand in front.
  EXPECT_EQ(lines.back().text.right(5), "after");
}

// One line holds 65,535 - 2 = 65,533 bytes of content, so 65,533 letters need one piece and 65,534
// need two; 200,000 need four. Prefixes take part of that room: with a number 65,527 bytes remain,
// which hold 32,763 two-byte letters, so 100,001 of them need four pieces.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextWriterLong,
    ::testing::Values(
        LongCase{"Ascii", QString(200000, u'a'), false, false, 4},
        LongCase{"AsciiExactlyOneLine", QString(65533, u'b'), false, false, 1},
        LongCase{"AsciiOneByteMore", QString(65534, u'c'), false, false, 2},
        LongCase{"TwoByteLetters", QString(100001, QChar(0xE9)), true, false, 4},
        LongCase{"ThreeByteSigns", QString(70000, QChar(0x20AC)) + "x", false, true, 4},
        LongCase{"FourByteFaces", QString::fromUtf8("\xF0\x9F\x98\x80").repeated(30000), true,
                 true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Threads

TEST_F(TextWriterTest, LinesFromTwoThreadsStayWholeAndIndexed)
{
  auto writer = Bare();
  writer->SetAutoLineNumbers(true);
  ASSERT_TRUE(writer->CreateFile(Path("mt.txt")));
  const auto work = [&](const QString& tag) {
    for (int i = 0; i < 2000; ++i)
      writer->AddLine(tag + QString::number(i));
  };
  std::thread a(work, QString("a"));
  std::thread b(work, QString("b"));
  // Both threads must have ended before the file is closed under them.
  a.join();
  b.join();
  writer->CloseFile();
  const auto lines = ReadBack(Path("mt.txt"));
  ASSERT_EQ(lines.size(), 4000u);
  // The order of the two tags is left open. The numbers must run from 1 to 4,000 in file order,
  // which holds only if numbering, writing and indexing a line happen as one step.
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].text.left(6), textlayout::LineNumberText(int(i) + 1));
}

}  // namespace
