/*
 * Checks copying between streams, zlib and gzip compression, Base64, and the streams that work on
 * a caller's memory, on a byte string or on a part of another stream. Each test builds its own
 * streams, mostly filled by Pattern, and compares the bytes that come out with the bytes that went
 * in. The position of a stream at the time of a call matters throughout, so tests seek first and
 * often check the position afterwards. Results written to a file are read back by path, after the
 * file has been closed.
 */
#include "core/files/streams.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

namespace {

// Gives the same bytes for every run, and a shorter pattern is the start of a longer one. The term
// i * 7 alone would repeat every 256 bytes; i / 251 shifts it, so that a block copied to the wrong
// place shows. Byte 0 is 0, but byte 256 is (1792 + 1) & 0xFF = 1.
QByteArray Pattern(qsizetype size)
{
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i)
    bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// A stream that can neither seek nor tell its size, as a pipe or a
// decompressor.
class SequentialSource : public QIODevice {
public:
  explicit SequentialSource(QByteArray data) : FData(std::move(data))
  {
    // Unbuffered, so that reads reach readData directly and its short answers are not joined by a
    // buffer in QIODevice.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  // With this QIODevice refuses to seek, and size() no longer tells the length of the data.
  bool isSequential() const override { return true; }

protected:
  qint64 readData(char* data, qint64 maxSize) override
  {
    // Never more than 1000 bytes at a time, as a pipe would hand them out.
    const qint64 n = std::min<qint64>({maxSize, FData.size() - FPos, 1000});
    std::memcpy(data, FData.constData() + FPos, size_t(n));
    FPos += n;
    // At the end of the data this is 0 and not -1, so a copier has to accept an empty read as the
    // end.
    return n;
  }
  // Has to be defined because it is pure virtual in QIODevice; -1 reports an error.
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray FData;
  qint64 FPos = 0;
};

// --- CopyStreamData --------------------------------------------------------

TEST(CopyStreamData, CountZeroCopiesTheWholeFileFromItsStart)
{
  QTemporaryDir dir;
  const QByteArray content = Pattern(200000);
  testenv::WriteFile(dir.filePath("in"), content);
  QFile in(dir.filePath("in"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // This position must be ignored: with a count of 0 the copy goes back to the start and returns
  // 200000, not the 76544 bytes left from here.
  ASSERT_TRUE(in.seek(123456));
  QFile out(dir.filePath("out"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  EXPECT_EQ(CopyStreamData(in, out, 0), content.size());
  // QFile may still hold written bytes in its buffer; closing puts them in the file before it is
  // read by path.
  out.close();
  EXPECT_EQ(testenv::ReadFile(dir.filePath("out")), content);
}

TEST(CopyStreamData, AMemorySourceGivesWhatItHasLeft)
{
  TRawByteStringStream source(Pattern(100));
  source.seek(60);
  QBuffer dest;
  dest.open(QIODevice::WriteOnly);
  // Asking for 100 with 40 left is no error; the result tells how much came. A count other than 0
  // copies from the current position.
  EXPECT_EQ(CopyStreamData(source, dest, 100), 40);
  EXPECT_EQ(dest.data(), Pattern(100).mid(60));
  EXPECT_EQ(source.pos(), 100);
  // At the end a count gives 0 and doesn't start over.
  EXPECT_EQ(CopyStreamData(source, dest, 10), 0);
}

TEST(CopyStreamData, AMemoryDestinationIsReadIntoAndKeepsWhatLiesBeyond)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("in"), "abcdef");
  QFile in(dir.filePath("in"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));

  // Into the middle of existing bytes: only those copied over change.
  TRawByteStringStream dest("0123456789");
  dest.seek(2);
  // Bytes 2 to 4 are replaced and the length stays 10. The file has moved on to "def", which the
  // next copy takes.
  EXPECT_EQ(CopyStreamData(in, dest, 3), 3);
  EXPECT_EQ(dest.pos(), 5);
  EXPECT_EQ(dest.DataString(), "01abc56789");

  // Past the end: room is made for the count and cut back to what came.
  dest.seek(9);
  // Asks for 100 at position 9, but 3 bytes come, so the string ends at 12 and not at 109; the old
  // "9" is overwritten.
  EXPECT_EQ(CopyStreamData(in, dest, 100), 3);
  EXPECT_EQ(dest.DataString(), "01abc5678def");
  EXPECT_EQ(dest.pos(), 12);
}

TEST(CopyStreamData, ASequentialSourceIsCopiedToItsEndInBlocks)
{
  const QByteArray content = Pattern(150000);
  // 150000 bytes make 150 reads. The source can't go back to a start, so a count of 0 here means
  // from where it stands to its end.
  SequentialSource source(content);
  QTemporaryDir dir;
  QFile out(dir.filePath("out"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // The source hands out 1000 bytes at a time, fewer than asked; that is not
  // its end.
  EXPECT_EQ(CopyStreamData(source, out, 0), content.size());
  out.close();
  EXPECT_EQ(testenv::ReadFile(dir.filePath("out")), content);
}

TEST(CopyStreamData, FileToFileWithACount)
{
  QTemporaryDir dir;
  const QByteArray content = Pattern(100000);
  testenv::WriteFile(dir.filePath("in"), content);
  QFile in(dir.filePath("in"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  ASSERT_TRUE(in.seek(10));
  QFile out(dir.filePath("out"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // From 10 to 70010. The second copy goes on there, asks for 50000 and gets the rest, 100000 -
  // 70010, written behind the first part.
  EXPECT_EQ(CopyStreamData(in, out, 70000), 70000);
  EXPECT_EQ(in.pos(), 70010);
  EXPECT_EQ(CopyStreamData(in, out, 50000), 29990);  // what is left
  out.close();
  EXPECT_EQ(testenv::ReadFile(dir.filePath("out")), content.mid(10));
}

// --- compression -----------------------------------------------------------

struct RoundTripRow {
  const char* name;
  qsizetype size;
  TZCompressionLevel level;
  bool gzip;
};
PICROVA_PRINT_ROW_BY_NAME(RoundTripRow)

class CompressionRoundTrip : public ::testing::TestWithParam<RoundTripRow> {};

// Packs and unpacks with the project's own calls, then has Qt unpack the zlib rows too, so that a
// mistake made the same way on both sides doesn't go unseen. Qt's reader takes no gzip, so those
// rows skip that step.
TEST_P(CompressionRoundTrip, DecompressGivesTheBytesBack)
{
  const RoundTripRow& row = GetParam();
  const QByteArray plain = Pattern(row.size);
  const QByteArray packed = CompressBytes(plain, row.level, row.gzip, 0, "name.xml");
  EXPECT_EQ(DecompressBytes(packed), plain);
  if (!row.gzip) {
    // An independent zlib reader agrees: Qt's wants the size in front.
    QByteArray sized(4, '\0');
    // The length goes in front as four bytes, highest first: 70000 is 00 01 11 70.
    qToBigEndian<quint32>(quint32(plain.size()), sized.data());
    EXPECT_EQ(qUncompress(sized + packed), plain);
  }
}

// A stored block in deflate holds at most 65535 bytes, so 70000 bytes without compression need
// more than one.
INSTANTIATE_TEST_SUITE_P(Rows, CompressionRoundTrip,
                         ::testing::Values(RoundTripRow{"OneByteZlib", 1, zcDefault, false},
                                           RoundTripRow{"SeveralBlocksZlib", 300000, zcMax, false},
                                           RoundTripRow{"StoredZlib", 70000, zcNone, false},
                                           RoundTripRow{"FastestGzip", 200000, zcFastest, true},
                                           RoundTripRow{"SmallGzip", 10, zcDefault, true}));

// Nothing in gives nothing out, not even the header and checksum an empty zlib stream would have.
// Reading accepts the empty result again, so an empty value survives the way there and back.
TEST(Compression, AnEmptySourceWritesNothing)
{
  QBuffer source;
  source.open(QIODevice::ReadOnly);
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  CompressStream(source, dest, zcDefault, 0, QString(), true);
  EXPECT_TRUE(dest.data().isEmpty());
  EXPECT_TRUE(CompressBytes(QByteArray()).isEmpty());
  EXPECT_TRUE(DecompressBytes(QByteArray()).isEmpty());
}

TEST(Compression, GzipHeaderWithEmptyNameAndNoDate)
{
  const QByteArray packed = CompressBytes("hello", zcDefault, true, 0, QString());
  // Ten bytes of fixed header and at least the zero byte that ends the name.
  ASSERT_GE(packed.size(), 11);
  EXPECT_EQ(quint8(packed[0]), 0x1F);
  EXPECT_EQ(quint8(packed[1]), 0x8B);
  EXPECT_EQ(quint8(packed[2]), 0x08);
  EXPECT_EQ(quint8(packed[3]) & 0x08, 0x08);  // file name present
  // Bytes 4 to 7 hold the time, lowest byte first; 0 means that none is given.
  EXPECT_EQ(qFromLittleEndian<quint32>(packed.constData() + 4), 0u);
  EXPECT_EQ(packed[10], '\0');  // ... and empty
  EXPECT_EQ(DecompressBytes(packed), "hello");
}

TEST(Compression, GzipHeaderCarriesNameAndSeconds)
{
  const TDateTime when = datetime::EncodeDateTime(2001, 9, 9, 1, 46, 40);  // 1,000,000,000 s
  const QByteArray packed = CompressBytes("x", zcDefault, true, when, "Bücher.xml");
  EXPECT_EQ(qFromLittleEndian<quint32>(packed.constData() + 4), 1000000000u);
  // The name follows the fixed header and ends with a zero byte, hence the one added to the
  // length. The length counts bytes: the ü takes two in UTF-8, so the name has 11.
  EXPECT_EQ(packed.mid(10, QByteArray("Bücher.xml").size() + 1), QByteArray("Bücher.xml") + '\0');
  // Dates outside the 32-bit seconds of gzip become "no date".
  const QByteArray old = CompressBytes("x", zcDefault, true, datetime::EncodeDateTime(1960, 1, 1));
  EXPECT_EQ(qFromLittleEndian<quint32>(old.constData() + 4), 0u);
}

TEST(Compression, ZlibAndGzipDecompressThroughTheSameCall)
{
  const QByteArray plain = Pattern(5000);
  const QByteArray zlib = CompressBytes(plain);
  // The usual first byte of a zlib stream. A gzip stream starts with 0x1F, so one call can tell
  // the two apart by their start.
  EXPECT_EQ(quint8(zlib[0]), 0x78);
  EXPECT_EQ(DecompressBytes(zlib), plain);
  EXPECT_EQ(DecompressBytes(CompressBytes(plain, zcDefault, true)), plain);
  EXPECT_EQ(DecompressString(CompressString("text")), "text");
}

TEST(Compression, DamagedOrCutDataRaisesAndDecompressStringGivesEmpty)
{
  const QByteArray packed = CompressBytes(Pattern(100000));
  EXPECT_THROW(DecompressBytes(packed.left(packed.size() / 2)), EDecompressionError);
  QByteArray damaged = packed;
  // Flips four bits, so the byte is sure to differ from what it was.
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
  EXPECT_THROW(DecompressBytes(damaged), EDecompressionError);
  QByteArray badHeader = packed;
  // The two header bytes, read as one number, must be a multiple of 31. Changing the lowest bit
  // moves that number by one, so the check can't hold any more.
  badHeader[1] = char(badHeader[1] ^ 1);
  EXPECT_THROW(DecompressBytes(badHeader), EDecompressionError);
  EXPECT_THROW(DecompressBytes("not compressed at all"), EDecompressionError);
  // DecompressString catches the error and gives an empty string, so its caller can't tell damaged
  // data from an empty text.
  EXPECT_TRUE(DecompressString(packed.left(20)).isEmpty());
  EXPECT_TRUE(DecompressString("garbage").isEmpty());
}

TEST(Compression, TheDestinationIsCutToWhatWasWritten)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("out"), QByteArray(100000, 'o'));
  QFile out(dir.filePath("out"));
  // ReadWrite without Truncate keeps the 100000 old bytes, which the compressed text is then
  // written over.
  ASSERT_TRUE(out.open(QIODevice::ReadWrite));
  QBuffer source;
  source.setData("small");
  source.open(QIODevice::ReadOnly);
  CompressStream(source, out);
  // The file ends where writing stopped, so no old bytes are left behind the compressed data.
  EXPECT_EQ(out.size(), out.pos());
  out.close();
  EXPECT_EQ(DecompressBytes(testenv::ReadFile(dir.filePath("out"))), "small");
}

// Handed to RecordProgress through its untyped userData pointer, so it has to outlive the call
// that reports progress.
struct ProgressLog {
  std::vector<std::pair<int, int>> calls;  // stage, percent
  QIODevice* source = nullptr;
};

void RecordProgress(void* userData, QIODevice* source, int stage, int percent, int reserved)
{
  auto* log = static_cast<ProgressLog*>(userData);
  log->calls.emplace_back(stage, percent);
  log->source = source;
  EXPECT_EQ(reserved, 0);
}

TEST(Compression, ProgressRunsFromStartToEnd)
{
  const QByteArray plain = Pattern(300000);
  QBuffer source;
  source.setData(plain);
  source.open(QIODevice::ReadOnly);
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  ProgressLog log;
  CompressStream(source, dest, zcFastest, 0, QString(), false, RecordProgress, &log);
  // The first and last calls are fixed below; at least two more must come between them for the
  // loop to have something to compare.
  ASSERT_GE(log.calls.size(), 4u);
  EXPECT_EQ(log.source, &source);
  EXPECT_EQ(log.calls.front(), std::make_pair(0, 0));
  EXPECT_EQ(log.calls.back(), std::make_pair(2, 100));
  int last = 0;
  // Leaves out the first and last calls. All those between belong to stage 1, and their percentage
  // may stay the same but not fall.
  for (size_t i = 1; i + 1 < log.calls.size(); ++i) {
    EXPECT_EQ(log.calls[i].first, 1);
    EXPECT_GE(log.calls[i].second, last);
    last = log.calls[i].second;
  }
  // The work itself reaches 100 before the closing call of stage 2.
  EXPECT_EQ(last, 100);

  ProgressLog failed;
  EXPECT_THROW(DecompressBytes(dest.data().left(100), RecordProgress, &failed),
               EDecompressionError);
  // The closing call comes even when the data are cut short and an exception follows, so a caller
  // that tidies up at stage 2 can rely on it.
  EXPECT_EQ(failed.calls.back(), std::make_pair(2, 100));
}

// --- Base64 ----------------------------------------------------------------

TEST(Base64, LinesOf76CharactersSeparatedByCrLf)
{
  const QByteArray bytes = Pattern(120);  // 160 characters
  const QByteArray text = Base64Encode(bytes);
  // 160 characters make lines of 76, 76 and 8. Splitting at \n leaves the \r on each line that was
  // followed by a break, and the last has none.
  const QList<QByteArray> lines = text.split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], bytes.toBase64().left(76) + "\r");
  EXPECT_EQ(lines[1], bytes.toBase64().mid(76, 76) + "\r");
  EXPECT_EQ(lines[2], bytes.toBase64().mid(152));
  EXPECT_EQ(Base64Decode(text), bytes);
  EXPECT_EQ(Base64DecodeBytes(text), bytes);
  // 57 bytes make 19 groups of four characters, which is 76.
  EXPECT_EQ(Base64Encode(Pattern(57)).size(), 76);  // exactly one line, no break
  EXPECT_EQ(Base64Encode("Man"), "TWFu");
  // A break inside a group of four characters is skipped on decoding.
  EXPECT_EQ(Base64Decode("TW\r\nFu"), "Man");
}

TEST(Base64, StreamFromItsPosition)
{
  TRawByteStringStream stream("xxMan");
  stream.seek(2);
  // The two bytes before the position are left out.
  EXPECT_EQ(Base64EncodeStream(stream), "TWFu");
}

// --- files -----------------------------------------------------------------

TEST(WriteBytesToFile, CreatesAndReplacesAndReportsFailure)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("f.bin");
  EXPECT_TRUE(WriteBytesToFile(path, "first"));
  EXPECT_TRUE(WriteBytesToFile(path, "second"));
  EXPECT_EQ(testenv::ReadFile(path), "second");
  // A missing folder is not created; the result is false and no exception.
  EXPECT_FALSE(WriteBytesToFile(dir.filePath("missing/f.bin"), "x"));
  // The length is given because a zero byte lies inside; it must not end the string early.
  EXPECT_EQ(BytesToString(QByteArray("a\0b", 3)), QByteArray("a\0b", 3));
  EXPECT_TRUE(BytesToString(QByteArray()).isEmpty());
}

// --- TMemoryReadStream -----------------------------------------------------

TEST(MemoryReadStream, WritesChangeTheCallersBufferAndNeverGrowIt)
{
  char buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  TMemoryReadStream stream(buffer, sizeof buffer);
  EXPECT_EQ(stream.size(), 8);
  ASSERT_TRUE(stream.seek(2));
  EXPECT_EQ(stream.Write("XY", 2), 2);
  EXPECT_EQ(std::string(buffer, 8), "abXYefgh");
  EXPECT_EQ(stream.pos(), 4);
  EXPECT_EQ(stream.Write("Z", 0), 0);
  // At position 4 four bytes are left, so five don't fit and the write is refused as a whole; four
  // exactly, further down, are accepted.
  EXPECT_THROW(stream.Write("12345", 5), EStreamError);
  EXPECT_EQ(std::string(buffer, 8), "abXYefgh");  // nothing of it written
  // The same refusal takes two forms: Write raises an exception, while write, called through
  // QIODevice, returns -1 and leaves the reason in errorString.
  EXPECT_EQ(stream.write("12345", 5), -1);        // through QIODevice: an error
  EXPECT_EQ(stream.errorString(), "Out of memory while expanding memory stream");
  EXPECT_EQ(stream.Write("1234", 4), 4);
  EXPECT_EQ(std::string(buffer, 8), "abXY1234");

  ASSERT_TRUE(stream.seek(6));
  EXPECT_EQ(stream.read(10), "34");
  EXPECT_TRUE(stream.atEnd());
}

TEST(MemoryReadStream, ConstantMemoryIsOnlyRead)
{
  static const char text[] = "constant";
  // The cast to const void* picks the constructor for memory that may not be written. The length 8
  // leaves out the zero byte at the end of the text.
  TMemoryReadStream stream(static_cast<const void*>(text), 8);
  EXPECT_EQ(stream.readAll(), "constant");
  EXPECT_THROW(stream.Write("x", 1), EStreamError);
}

// --- TOffsetStream ---------------------------------------------------------

TEST(OffsetStream, SizeFollowsTheOtherStreamUntilSet)
{
  QBuffer ref;
  ref.setData(Pattern(5000));
  ref.open(QIODevice::ReadOnly);
  TOffsetStream window(&ref, 1000);
  // Creating the window already moves the other stream to the window's start.
  EXPECT_EQ(ref.pos(), 1000);
  EXPECT_EQ(window.size(), 4000);
  // A refused seek returns -1 and leaves the position where it was.
  EXPECT_EQ(window.Seek(-1, TSeekOrigin::soBeginning), -1);
  EXPECT_EQ(window.pos(), 0);
  // 4000 - 10 is 3990 in the window and, with the offset of 1000, 4990 in the other stream. The
  // read of 100 that follows gets the 10 bytes left.
  EXPECT_EQ(window.Seek(-10, TSeekOrigin::soEnd), 3990);
  EXPECT_EQ(ref.pos(), 4990);
  EXPECT_EQ(window.read(100), Pattern(5000).mid(4990));
  EXPECT_EQ(window.Seek(0, TSeekOrigin::soCurrent), 4000);
  EXPECT_EQ(window.Seek(-4001, TSeekOrigin::soCurrent), -1);
  // From 4000 this sum is too large for 64 bits; it has to be refused and not wrap round to a
  // negative position.
  EXPECT_EQ(window.Seek(std::numeric_limits<qint64>::max(), TSeekOrigin::soCurrent), -1);

  // From here on the size is fixed at 100, though the other stream goes on for 3900 bytes more.
  // Positions from the end now count from 100, so -20 gives 80, byte 1080 of the other stream.
  ASSERT_TRUE(window.SetSize(100));
  EXPECT_EQ(window.size(), 100);
  EXPECT_EQ(window.Seek(-20, TSeekOrigin::soEnd), 80);
  // Reads end with the window, not with the other stream.
  EXPECT_EQ(window.read(100), Pattern(5000).mid(1080, 20));
  EXPECT_TRUE(window.atEnd());
}

TEST(OffsetStream, CreateFromPosStartsAtTheOtherStreamsPosition)
{
  QBuffer ref;
  ref.setData("headerBODY");
  ref.open(QIODevice::ReadOnly);
  ref.seek(6);
  const auto window = TOffsetStream::CreateFromPos(&ref);
  // The offset is taken from the position at creation, so a header that has been read already lies
  // before the window.
  EXPECT_EQ(window->Offset(), 6);
  EXPECT_EQ(window->readAll(), "BODY");
}

TEST(OffsetStream, WindowsSharingAStreamPlaceItBeforeEachRead)
{
  QBuffer ref;
  ref.setData("AAAABBBB");
  ref.open(QIODevice::ReadOnly);
  // With the third argument true a window moves the shared stream to its own place before it
  // reads. After the first read the stream stands at 2, while the second window needs it at 4.
  TOffsetStream first(&ref, 0, true);
  TOffsetStream second(&ref, 4, true);
  ASSERT_TRUE(first.SetSize(4));
  EXPECT_EQ(first.read(2), "AA");
  EXPECT_EQ(second.read(2), "BB");
  // Two of the four bytes are left, and the read stops there without running into the second
  // window's part.
  EXPECT_EQ(first.read(10), "AA");
  EXPECT_EQ(second.read(10), "BB");
}

TEST(OffsetStream, WritingGrowsTheOtherStream)
{
  QTemporaryDir dir;
  QFile ref(dir.filePath("cache"));
  ASSERT_TRUE(ref.open(QIODevice::ReadWrite));
  ASSERT_EQ(ref.write("head"), 4);
  TOffsetStream window(&ref, 4, false, true);
  ASSERT_TRUE(window.SetSize(10));
  // The other stream is made longer to hold the window: 4 bytes before it and 10 in it. Neither
  // position moves, so the next write lands right behind "head".
  EXPECT_EQ(ref.size(), 14);
  EXPECT_EQ(window.pos(), 0);
  EXPECT_EQ(ref.pos(), 4);
  EXPECT_EQ(window.write("0123456789"), 10);
  EXPECT_EQ(window.write("AB"), 2);  // past the set end: the window grows with it
  EXPECT_EQ(window.size(), 12);
  ref.close();
  EXPECT_EQ(testenv::ReadFile(dir.filePath("cache")), "head0123456789AB");
}

TEST(OffsetStream, CopiesAndDecompressesThroughAWindow)
{
  const QByteArray packed = CompressBytes(Pattern(10000));
  QBuffer ref;
  // The prefix is 6 bytes long, the window's offset. The suffix shows that unpacking and copying
  // stop at the window's end.
  ref.setData("prefix" + packed + "suffix");
  ref.open(QIODevice::ReadOnly);
  TOffsetStream window(&ref, 6, true);
  ASSERT_TRUE(window.SetSize(packed.size()));
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  DecompressStream(window, out);
  EXPECT_EQ(out.data(), Pattern(10000));
  window.seek(0);
  QBuffer copy;
  copy.open(QIODevice::ReadWrite);
  // A count of 0 copies the whole window, which starts at byte 6 of the other stream and not at
  // its byte 0.
  EXPECT_EQ(CopyStreamData(window, copy, 0), packed.size());
  EXPECT_EQ(copy.data(), packed);
}

// --- TRawByteStringStream --------------------------------------------------

TEST(RawByteStringStream, WritesLeaveTheGivenStringAlone)
{
  const QByteArray original = "abc";
  // QByteArray copies share their data until one is changed, so the stream must take a copy of its
  // own before writing, or the caller's string would change too.
  TRawByteStringStream stream(original);
  EXPECT_EQ(stream.pos(), 0);
  stream.seek(3);
  stream.write("def");
  EXPECT_EQ(stream.DataString(), "abcdef");
  EXPECT_EQ(original, "abc");
  // Cutting the stream to 2 bytes also pulls the position back, from 6 to the new end.
  ASSERT_TRUE(SetStreamSize(stream, 2));
  EXPECT_EQ(stream.DataString(), "ab");
  EXPECT_EQ(stream.pos(), 2);
}

}  // namespace
