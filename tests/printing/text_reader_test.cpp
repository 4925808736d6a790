/*
 * Checks how raw text bytes become numbered lines. The first half feeds byte arrays to a line
 * scanner and compares the spans it reports, under varying chunk sizes and around the 65,535-byte
 * limit of a piece. The second half writes real files into a temporary folder, opens them through
 * the reader and reads the lines back by number. There the positions come either from an index
 * file beside the text or from one the reader builds itself, and StreamIdx()->TempFile() tells
 * which. Growing, shrinking and interrupted files reuse one reader, so the index state left by an
 * earlier call matters to the next.
 */
#include "printing/text_reader.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/text/text_codec.h"
#include "tests/printing/line_index_fixtures.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Span = std::pair<std::int64_t, std::int64_t>;

// Cuts the bytes into chunks, feeds them in order and collects what the scanner reports. Spans are
// half-open byte ranges that include the terminator, so "ab\r\n" at the start gives {0, 4}. The
// checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::vector<Span> Scan(const QByteArray& bytes, std::int64_t chunk)
{
  std::vector<Span> spans;
  // Positions count from the 0 given here. Returning true asks for more lines; a false would end
  // the scan.
  TLineScanner scanner(0, [&](std::int64_t start, std::int64_t end) {
    spans.emplace_back(start, end);
    return true;
  });
  // The last chunk may be shorter, hence the min; empty input skips the loop and goes straight to
  // Finish.
  for (std::int64_t at = 0; at < bytes.size(); at += chunk)
    EXPECT_TRUE(scanner.Feed(bytes.constData() + at, std::min<std::int64_t>(chunk, bytes.size() - at)));
  // Needed for a last line without terminator: in "ab\r\ncd" no later byte ever closes {4, 6}.
  EXPECT_TRUE(scanner.Finish());
  return spans;
}

struct ScanCase {
  const char* name;
  QByteArray bytes;
  std::vector<Span> spans;
};
PICROVA_PRINT_ROW_BY_NAME(ScanCase)

class LineScanner : public ::testing::TestWithParam<ScanCase> {};

// Chunk size must not show in the result. With one byte per chunk each CR LF is torn apart, with
// three "ab\r\ncd\r\n" arrives as "ab\r", "\ncd", "\r\n", and 1 << 20 delivers the whole input at
// once. A CR at the end of a chunk therefore cannot be settled before the next byte or Finish.
TEST_P(LineScanner, FindsTheSameLinesWhateverTheChunks)
{
  const auto& c = GetParam();
  for (const std::int64_t chunk : {std::int64_t(1), std::int64_t(2), std::int64_t(3),
                                   std::int64_t(1) << 20}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(Scan(c.bytes, chunk), c.spans);
  }
}

// CR and CR LF end a line, a lone LF does not. In "a\r\r\n" the first CR closes {0, 2} because
// another CR follows it, and the remaining CR LF is an empty line {2, 4}. In "a\n\rb" the LF is
// ordinary content, so the line ends behind the CR at 3.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LineScanner,
    ::testing::Values(ScanCase{"CrLf", "ab\r\ncd\r\n", {{0, 4}, {4, 8}}},
                      ScanCase{"LoneCr", "ab\rcd\r", {{0, 3}, {3, 6}}},
                      ScanCase{"LoneLfEndsNothing", "a\nb\nc", {{0, 5}}},
                      ScanCase{"EmptyLines", "a\r\n\r\nb", {{0, 3}, {3, 5}, {5, 6}}},
                      ScanCase{"CrThenCrLf", "a\r\r\n", {{0, 2}, {2, 4}}},
                      ScanCase{"LastLineWithoutTerminator", "ab\r\ncd", {{0, 4}, {4, 6}}},
                      ScanCase{"LfCrIsTwoLines", "a\n\rb", {{0, 3}, {3, 4}}},
                      ScanCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Long lines: each entry at most 65,535 bytes, cut between characters,
// never between CR and LF, and nothing lost.
struct LongCase {
  const char* name;
  QByteArray bytes;
};
PICROVA_PRINT_ROW_BY_NAME(LongCase)

class LineScannerLong : public ::testing::TestWithParam<LongCase> {};

TEST_P(LineScannerLong, CutsIntoPiecesThatFitAndDecode)
{
  const QByteArray& bytes = GetParam().bytes;
  // 4,093 is odd, so chunk borders fall inside two-byte letters and the limit is reached only
  // after many feeds; 131,072 holds two limits' worth of bytes in one feed.
  for (const std::int64_t chunk : {std::int64_t(131072), std::int64_t(4093)}) {
    SCOPED_TRACE(chunk);
    const auto spans = Scan(bytes, chunk);
    ASSERT_FALSE(spans.empty());
    // Chaining each start to the previous end, and the final end to the input size, rules out
    // gaps, overlaps and lost bytes.
    std::int64_t expectedStart = 0;
    QString whole;
    for (const auto& [start, end] : spans) {
      EXPECT_EQ(start, expectedStart);
      EXPECT_GT(end - start, 0);
      EXPECT_LE(end - start, 65535);
      const QByteArray piece = bytes.mid(start, end - start);
      // Each piece is valid UTF-8 on its own.
      EXPECT_EQ(QString::fromUtf8(piece).toUtf8(), piece);
      // Decoding piece by piece must equal decoding the whole. A cut inside a character would put
      // replacement characters on both sides of it.
      whole += QString::fromUtf8(piece);
      expectedStart = end;
    }
    EXPECT_EQ(expectedStart, bytes.size());
    EXPECT_EQ(whole, QString::fromUtf8(bytes));
    // Every CR LF of the input stays inside one piece.
    for (const auto& [start, end] : spans)
      EXPECT_FALSE(bytes.at(end - 1) == '\r' && end < bytes.size() && bytes.at(end) == '\n');
  }
}

// The count is in units, not bytes: 100,000 times the two-byte "\xC3\xA9" makes 200,000 bytes.
QByteArray Repeat(const char* unit, int count)
{
  return QByteArray(unit).repeated(count);
}

// The lengths are chosen around 65,535. That number is odd, so a plain cut there would split a
// two-byte letter, and with 4-byte units it leaves a remainder of 3, inside the sign or face.
// 65,533 letters plus CR LF just fit; 65,534 make 65,536 and do not. In "MultiByteAtTheCrLf"
// 65,532 + 2 + 2 is also one byte too many, with a two-byte letter directly before the terminator.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LineScannerLong,
    ::testing::Values(
        LongCase{"AsciiSeveralHundredKiB", Repeat("y", 300000) + "\r\n"},
        LongCase{"TwoByteLetters", Repeat("\xC3\xA9", 100000) + "\r\n"},
        LongCase{"ThreeByteSigns", Repeat("a\xE2\x82\xAC", 50000) + "\r\n" + "next\r\n"},
        LongCase{"FourByteFaces", Repeat("\xF0\x9F\x98\x80", 40000)},
        LongCase{"CrLfOneByteTooFar", Repeat("x", 65534) + "\r\n"},
        LongCase{"CrLfJustFits", Repeat("x", 65533) + "\r\n"},
        LongCase{"CrAtTheLimit", Repeat("x", 65535) + "\r" + "z"},
        LongCase{"MultiByteAtTheCrLf", Repeat("x", 65532) + "\xC3\xA9" + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The total is 65,536 bytes, so a cut is needed, yet it comes at 65,533 and not at 65,534. The
// second piece is then "x\r\n"; with the CR LF alone in it, it would read back as an additional
// empty line.
TEST(LineScanner, CrLfOneByteTooFarKeepsTheLastLetterWithItsTerminator)
{
  const QByteArray bytes = Repeat("x", 65534) + "\r\n";
  EXPECT_EQ(Scan(bytes, 131072), (std::vector<Span>{{0, 65533}, {65533, 65536}}));
  EXPECT_EQ(Scan(Repeat("x", 65533) + "\r\n", 131072), (std::vector<Span>{{0, 65535}}));
}

// The receiver accepts the first line (1 < 2) and refuses the second (2 < 2 is false). Feed must
// report that as false and must not deliver the third line, although it is already in the buffer.
TEST(LineScanner, AReceiverThatFailsStopsTheScan)
{
  int calls = 0;
  TLineScanner scanner(0, [&](std::int64_t, std::int64_t) { return ++calls < 2; });
  EXPECT_FALSE(scanner.Feed("a\r\nb\r\nc\r\n", 9));
  EXPECT_EQ(calls, 2);
}

// ---------------------------------------------------------------------------
// Reader

std::vector<QString> ReadAll(TTextReader& reader, std::vector<TColor>* colors = nullptr)
{
  // Lines are numbered from 1 up to and including LineCount(). The colours are optional and are
  // appended in step, so entry i of both lists belongs to the same line.
  std::vector<QString> lines;
  TColor color = 0;
  QString text;
  for (int i = 1; i <= reader.LineCount(); ++i) {
    EXPECT_TRUE(reader.GetFirstLine(i, color, text)) << i;
    lines.push_back(text);
    if (colors)
      colors->push_back(color);
  }
  return lines;
}

// 17 bytes; the lines start at 0, 5 and 10 and take 5, 5 and 7 bytes with their CR LF. The index
// entries below are built on these numbers.
const QByteArray kThreeLines = "one\r\ntwo\r\nthree\r\n";

// Each test gets its own folder and reader. The reader is declared after the folder and so
// destroyed first, while the folder still exists.
class TextReader : public ::testing::Test {
protected:
  QString Put(const QString& name, const QByteArray& bytes)
  {
    const QString path = dir.filePath(name);
    testenv::WriteFile(path, bytes);
    return path;
  }

  QTemporaryDir dir;
  TTextReader reader;
};

struct IndexCase {
  const char* name;
  QByteArray text;
  QByteArray index;
  bool used;  // the external index is taken (its colours show)
};
PICROVA_PRINT_ROW_BY_NAME(IndexCase)

class ReaderIndexCheck : public ::testing::TestWithParam<IndexCase> {};

// The index is found by name, with ".lox" in place of ".txt". Whatever it holds, the open has to
// succeed and the lines have to be right; an index that does not fit is replaced by a temporary
// one.
TEST_P(ReaderIndexCheck, UsesTheExternalIndexOnlyWhenItFits)
{
  const auto& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("list.txt");
  testenv::WriteFile(path, c.text);
  testenv::WriteFile(dir.filePath("list.lox"), c.index);
  TTextReader reader;
  ASSERT_TRUE(reader.OpenFile(path, true));
  EXPECT_EQ(reader.StreamIdx()->TempFile(), !c.used);
  std::vector<TColor> colors;
  const auto lines = ReadAll(reader, &colors);
  if (!c.text.isEmpty()) {
    EXPECT_EQ(lines, (std::vector<QString>{"one", "two", "three"}));
  }
  // The external entries carry the colours 1 to 3 and a built index gives 0, so the colour shows
  // which index served the read.
  for (const TColor color : colors)
    EXPECT_EQ(color != 0, c.used);
  // Opening never writes the external index.
  EXPECT_EQ(testenv::ReadFile(dir.filePath("list.lox")), c.index);
}

// Entries are position, colour, and length with terminator. "Fits" chains 0 + 5 = 5 and 5 + 5 =
// 10. Position 6 is the "w" of "two", with "\nt" before it instead of CR LF. A length of 60,000
// runs past the 17 bytes of text, and a single record is refused even though it covers exactly
// those 17.
INSTANTIATE_TEST_SUITE_P(
    Indexes, ReaderIndexCheck,
    ::testing::Values(
        IndexCase{"Fits", kThreeLines,
                  IndexBytes({MakeEntry(0, 1, 5), MakeEntry(5, 2, 5), MakeEntry(10, 3, 7)}), true},
        IndexCase{"SingleRecordIsNotEnough", kThreeLines, IndexBytes({MakeEntry(0, 1, 17)}),
                  false},
        IndexCase{"RecordNotBehindCrLf", kThreeLines,
                  IndexBytes({MakeEntry(0, 1, 5), MakeEntry(6, 2, 4), MakeEntry(10, 3, 7)}), false},
        IndexCase{"RecordBeforeTheText", kThreeLines,
                  IndexBytes({MakeEntry(0, 1, 5), MakeEntry(-9, 2, 5), MakeEntry(10, 3, 7)}), false},
        // Positions and lengths of a damaged index: each is checked before
        // anything is computed from it.
        IndexCase{"PositionOfTheSmallestValue", kThreeLines,
                  IndexBytes({MakeEntry(0, 1, 5), MakeEntry(INT64_MIN, 2, 5), MakeEntry(10, 3, 7)}),
                  false},
        IndexCase{"PositionOfTheLargestValue", kThreeLines,
                  IndexBytes({MakeEntry(0, 1, 5), MakeEntry(INT64_MAX, 2, 5), MakeEntry(10, 3, 7)}),
                  false},
        IndexCase{"LineLongerThanTheText", kThreeLines,
                  IndexBytes({MakeEntry(0, 1, 5), MakeEntry(5, 2, 60000), MakeEntry(10, 3, 7)}),
                  false},
        IndexCase{"EmptyIndexForAText", kThreeLines, QByteArray(), false},
        IndexCase{"EmptyIndexForAnEmptyText", QByteArray(), QByteArray(), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The index beside the text fits, but false as second argument keeps the reader from using it: the
// colours come back as 0, not 1, 2, 3.
TEST_F(TextReader, WithoutExternalIndexTheIndexIsBuilt)
{
  const QString path = Put("list.txt", kThreeLines);
  Put("list.lox", IndexBytes({MakeEntry(0, 1, 5), MakeEntry(5, 2, 5), MakeEntry(10, 3, 7)}));
  ASSERT_TRUE(reader.OpenFile(path, false));
  EXPECT_TRUE(reader.StreamIdx()->TempFile());
  std::vector<TColor> colors;
  EXPECT_EQ(ReadAll(reader, &colors), (std::vector<QString>{"one", "two", "three"}));
  EXPECT_EQ(colors, (std::vector<TColor>{0, 0, 0}));
}

// Terminators are stripped while a lone LF stays in the line's text, and the unterminated "last"
// still counts as a line.
TEST_F(TextReader, LineTerminatorsWhenRebuilding)
{
  const QString path = Put("mixed.txt", "crlf\r\ncr\rlf\nstill lf\r\n\r\nlast");
  ASSERT_TRUE(reader.OpenFile(path, false));
  EXPECT_EQ(ReadAll(reader),
            (std::vector<QString>{"crlf", "cr", "lf\nstill lf", "", "last"}));
}

// Passing true is no error when there is no index file; the reader builds one, and six bytes
// without any CR make a single line.
TEST_F(TextReader, LineFeedsOnlyGiveOneLine)
{
  const QString path = Put("unix.txt", "a\nb\nc\n");
  ASSERT_TRUE(reader.OpenFile(path, true));
  EXPECT_EQ(reader.LineCount(), 1);
}

TEST_F(TextReader, CrAtTheEndOfAChunkWithItsLfInTheNext)
{
  // 128 lines of 1,024 bytes behind one extra byte put the last CR at byte
  // 131,071, the last of the first chunk, and its LF first in the second.
  QByteArray text = "#";
  for (int i = 0; i < 128; ++i)
    text += QByteArray(1022, char('a' + i % 26)) + "\r\n";
  // Guards the layout: if the CR moved off this byte, the test would still pass but no longer
  // cover the chunk border.
  ASSERT_EQ(text.at(131071), '\r');
  text += "tail\r\n";
  const QString path = Put("edge.txt", text);
  ASSERT_TRUE(reader.OpenFile(path, false));
  ASSERT_EQ(reader.LineCount(), 129);
  TColor color = 0;
  QString line;
  ASSERT_TRUE(reader.GetFirstLine(128, color, line));
  EXPECT_EQ(line, QString(1022, QChar('a' + 127 % 26)));
  ASSERT_TRUE(reader.GetFirstLine(129, color, line));
  EXPECT_EQ(line, "tail");
}

// The body has 60,000 * 8 = 480,000 bytes, far over the limit of one index entry, so the line
// comes back as several numbered lines.
TEST_F(TextReader, AForeignLineOfSeveralHundredKiBShowsWholeInPieces)
{
  QByteArray body;
  for (int i = 0; i < 60000; ++i)
    body += "w\xC3\xB6rter ";  // 8 bytes, a two-byte letter among them
  const QString path = Put("long.txt", "first\r\n" + body + "\r\nafter\r\n");
  ASSERT_TRUE(reader.OpenFile(path, false));
  const auto lines = ReadAll(reader);
  // "first", "after" and at least two pieces between them.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "first");
  EXPECT_EQ(lines.back(), "after");
  QString joined;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    joined += lines[i];
  // Only the blanks at a piece's end are trimmed away by the reader.
  EXPECT_EQ(joined.remove(u' '), QString::fromUtf8(body).remove(u' '));
  EXPECT_FALSE(joined.contains(QChar::ReplacementCharacter));
}

// The same word is stored once as UTF-8 and once with the single byte E9, which is not valid UTF-8
// there. Decoding is decided per line, so both read as the same text, and trailing blanks and tabs
// are dropped.
TEST_F(TextReader, Utf8AndAnsiLines)
{
  const QString path = Put("codes.txt", "caf\xC3\xA9\r\ncaf\xE9\r\nplain  \t\r\n");
  ASSERT_TRUE(reader.OpenFile(path, false));
  EXPECT_EQ(ReadAll(reader), (std::vector<QString>{QString::fromUtf8("caf\xC3\xA9"),
                                                   AnsiToString(QByteArray("caf\xE9")),
                                                   "plain"}));
  EXPECT_EQ(AnsiToString(QByteArray("\xE9")), QString::fromUtf8("\xC3\xA9"));
}

TEST_F(TextReader, GrowingFileIsIndexedOnFromTheLastEnd)
{
  const QString path = Put("grow.txt", "a\r\nb\r\n");
  ASSERT_TRUE(reader.OpenFile(path, false));
  ASSERT_EQ(reader.LineCount(), 2);
  const QString indexName = reader.StreamIdx()->FileName();

  QFile append(path);
  ASSERT_TRUE(append.open(QIODevice::Append));
  append.write("c\r\nd");  // the writer is in the middle of "d"
  // QFile buffers its writes; without the flush the reader would still see the old size.
  append.flush();
  ASSERT_TRUE(reader.UpdateIndexedStreamFile());
  EXPECT_EQ(reader.StreamIdx()->FileName(), indexName);  // the same index, continued
  EXPECT_EQ(ReadAll(reader), (std::vector<QString>{"a", "b", "c", "d"}));

  append.write("one\r\ne\r\n");
  append.flush();
  ASSERT_TRUE(reader.UpdateIndexedStreamFile());
  // The unfinished line was indexed again, now whole.
  EXPECT_EQ(ReadAll(reader), (std::vector<QString>{"a", "b", "c", "done", "e"}));
  EXPECT_FLOAT_EQ(reader.IndexStatus(), 1.0f);
}

// The file drops from 30 bytes to 3. The old second line started at 15, now behind the end, so
// going on from there is impossible and the old entries have to go.
TEST_F(TextReader, AShrunkFileIsIndexedAnew)
{
  const QString path = Put("shrink.txt", "long line one\r\nlong line two\r\n");
  ASSERT_TRUE(reader.OpenFile(path, false));
  testenv::WriteFile(path, "x\r\n");
  ASSERT_TRUE(reader.UpdateIndexedStreamFile());
  EXPECT_EQ(ReadAll(reader), (std::vector<QString>{"x"}));
}

TEST_F(TextReader, StopIndexingFromAnotherThread)
{
  QByteArray text;
  // 98 letters plus CR LF make 100 bytes, and 400,000 such lines are 40 MB, enough work for
  // another thread to catch the indexing under way.
  const QByteArray line = QByteArray(98, 'q') + "\r\n";
  const int total = 400000;  // 40 MB
  text.reserve(line.size() * total);
  for (int i = 0; i < total; ++i)
    text += line;
  const QString path = Put("big.txt", text);
  text.clear();

  ASSERT_TRUE(reader.OpenFile(path, false));
  ASSERT_EQ(reader.LineCount(), total);
  EXPECT_FALSE(reader.IsIndexing());

  // Index anew and stop it from the side. On a busy machine the indexing
  // may end before the other thread gets to run; then it is tried again.
  TTextReader second;
  bool stoppedEarly = false;
  for (int attempt = 0; attempt < 10 && !stoppedEarly; ++attempt) {
    std::atomic<bool> done{false};
    std::thread stopper([&] {
      // Waits until indexing has begun. The done flag ends the wait when OpenFile finishes before
      // this thread ever sees it indexing; without it the loop would spin forever.
      while (!second.IsIndexing() && !done.load())
        std::this_thread::yield();
      second.StopIndexing();
    });
    const bool opened = second.OpenFile(path, false);
    done.store(true);
    // Join before the ASSERT below: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable terminates the process.
    stopper.join();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(second.IsIndexing());
    // A stopped open still returns true; only the line count tells that the index is incomplete.
    stoppedEarly = second.LineCount() < total;
  }
  ASSERT_TRUE(stoppedEarly);
  // Indexing again goes on and completes the index.
  ASSERT_TRUE(second.UpdateIndexedStreamFile());
  EXPECT_EQ(second.LineCount(), total);
  TColor color = 0;
  QString last;
  ASSERT_TRUE(second.GetFirstLine(total, color, last));
  EXPECT_EQ(last, QString(98, u'q'));
}

// The line index names the line read last: after SetLineIndex(2) the next line is 3. The "stale"
// text shows that a read past the end clears the output instead of leaving the old value.
TEST_F(TextReader, GetFirstLineAtTheEdges)
{
  const QString path = Put("list.txt", kThreeLines);
  ASSERT_TRUE(reader.OpenFile(path, false));
  TColor color = 7;
  QString text = "stale";
  ASSERT_TRUE(reader.GetFirstLine(1, color, text));
  EXPECT_EQ(text, "one");
  EXPECT_EQ(reader.LineIndex(), 1);
  ASSERT_TRUE(reader.GetNextLine(color, text));
  EXPECT_EQ(text, "two");
  text = "stale";
  EXPECT_FALSE(reader.GetFirstLine(reader.LineCount() + 1, color, text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(reader.GetFirstLine(0, color, text));
  EXPECT_FALSE(reader.GetFirstLine(-5, color, text));
  ASSERT_TRUE(reader.SetLineIndex(2));
  ASSERT_TRUE(reader.GetNextLine(color, text));
  EXPECT_EQ(text, "three");
}

TEST_F(TextReader, AnIndexPointingPastTheTextReadsNothing)
{
  // The check looks at the first records only; a later one behind the end
  // of the text makes its line read fail cleanly instead of giving garbage.
  QByteArray text;
  std::vector<TTextLineEntry> entries;
  for (int i = 0; i < 30; ++i) {
    // The text size before appending is the line's start, so the entries run 0, 5, 10 up to 145.
    entries.push_back(MakeEntry(text.size(), 1, 5));
    text += QByteArray::number(100 + i) + "\r\n";
  }
  entries.push_back(MakeEntry(100000, 4, 60000));
  const QString path = Put("list.txt", text);
  Put("list.lox", IndexBytes(entries));
  ASSERT_TRUE(reader.OpenFile(path, true));
  ASSERT_FALSE(reader.StreamIdx()->TempFile());
  TColor color = 0;
  QString line;
  ASSERT_TRUE(reader.GetFirstLine(30, color, line));
  EXPECT_EQ(line, "129");
  line = "stale";
  EXPECT_FALSE(reader.GetFirstLine(31, color, line));
  EXPECT_EQ(line, "");
}

TEST_F(TextReader, ADamagedLastRecordMakesTheIndexingStartAnew)
{
  // The first records fit, so the index is taken; its last record, where
  // the indexing would go on, lies at the far end of the 64-bit range.
  QByteArray text;
  std::vector<TTextLineEntry> entries;
  for (int i = 0; i < 30; ++i) {
    entries.push_back(MakeEntry(text.size(), 1, 5));
    text += QByteArray::number(100 + i) + "\r\n";
  }
  // Position plus length would overflow a signed 64-bit integer, so the entry must be judged
  // without adding the two.
  entries.push_back(MakeEntry(INT64_MAX - 10, 4, 65535));
  const QString path = Put("list.txt", text);
  Put("list.lox", IndexBytes(entries));
  ASSERT_TRUE(reader.OpenFile(path, true));
  ASSERT_FALSE(reader.StreamIdx()->TempFile());
  ASSERT_TRUE(reader.UpdateIndexedStreamFile());
  const std::vector<QString> lines = ReadAll(reader);
  // Exactly 30 means that the damaged record is gone and not counted as a 31st line.
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines.front(), "100");
  EXPECT_EQ(lines.back(), "129");
}

TEST_F(TextReader, OpenCloseAndDelete)
{
  const QString path = dir.filePath("gone.txt");
  EXPECT_FALSE(reader.OpenFile(path, true));
  EXPECT_FALSE(reader.IsFileOpen());
  EXPECT_EQ(reader.LineCount(), 0);

  Put("gone.txt", kThreeLines);
  Put("gone.lox", QByteArray());
  ASSERT_TRUE(reader.OpenFile(path, false));
  // Taken before closing, because CloseFile deletes the temporary index.
  const QString temporary = reader.StreamIdx()->FileName();
  reader.CloseFile();
  EXPECT_FALSE(QFileInfo::exists(temporary));
  EXPECT_TRUE(reader.ReOpenFile());
  EXPECT_EQ(reader.LineCount(), 3);
  // Removes the text and also the empty gone.lox beside it, although the three lines could not
  // have come from that index.
  reader.CloseFileDelete();
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone.lox")));
}

}  // namespace
