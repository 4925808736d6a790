/*
 * Checks the EXIF reader from the byte stream up: finding the block in a JPEG, how much is read,
 * how values are formatted, how directories are walked and how tags are named. The files are built
 * in memory from TIFF and segment helpers, and ReadEveryWay reads the same bytes from a device,
 * from memory and by path and demands equal answers. Two outcomes are kept apart: a false result
 * still carries the lines gathered before the reader gave up, while EExifError reaches the caller.
 * A failing sub-directory is milder and leaves one "[ ERROR ]" line in the list.
 */
#include "imaging/jpeg/exif_reader.h"

#include "tests/imaging/jpeg_fixtures.h"
#include "tests/imaging/reader_fixture_checks.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using jpegfix::ExifPayload;
using jpegfix::MinimalJpeg;
using jpegfix::Segment;
using jpegfix::TTiffBlock;

namespace {

// Keeps the return value beside the lines because the two are independent: a read can return false
// and still have delivered lines, as the cut directory does with "Make=Cano".
struct TResult {
  bool ok = false;
  QStringList lines;
};

// Reads through a QBuffer. The lines passed in are the caller's earlier ones and the reader
// appends to them, so the result holds both. An EExifError passes straight through to the test.
TResult ReadBytes(QByteArray bytes, QStringList lines = {})
{
  // QBuffer keeps a pointer to the array instead of a copy, which is why the bytes are taken by
  // value and outlive the buffer in this function.
  QBuffer buffer(&bytes);
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  TResult result;
  result.ok = ReadExifTags(buffer, lines);
  result.lines = lines;
  return result;
}

// The file read every way the program reads one: by its name, from its
// bytes in memory (a loaded picture's) and over a device. All give the same.
TResult ReadEveryWay(const QByteArray& bytes)
{
  // The device read serves as the reference for the other two. An exception from it is not caught
  // here, so a row that expects false also proves that the reader returned instead of throwing.
  const TResult device = ReadBytes(bytes);
  TResult memory;
  memory.ok = ReadExifTags(QByteArrayView(bytes), memory.lines);
  QTemporaryDir dir;
  const QString path = dir.filePath("a.jpg");
  // The file must be on disk before the read by name. The temporary directory removes it again
  // when the function ends.
  testenv::WriteFile(path, bytes);
  TResult named;
  named.ok = ReadExifTags(path, named.lines);
  EXPECT_EQ(memory.ok, device.ok);
  EXPECT_EQ(memory.lines, device.lines);
  EXPECT_EQ(named.ok, device.ok);
  EXPECT_EQ(named.lines, device.lines);
  return device;
}

// Every way throws the same clear error.
void ExpectThrowsEveryWay(const QByteArray& bytes, const char* what)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("a.jpg");
  testenv::WriteFile(path, bytes);
  // The bytes and the path are captured by reference, which holds because the functions run inside
  // this call. ReadBytes gets a copy of the lines, which does no harm since only the error is
  // looked at.
  const std::vector<std::function<void(QStringList&)>> ways = {
    [&](QStringList& lines) { ReadBytes(bytes, lines); },
    [&](QStringList& lines) { ReadExifTags(QByteArrayView(bytes), lines); },
    [&](QStringList& lines) { ReadExifTags(path, lines); },
  };
  for (const auto& way : ways) {
    QStringList lines;
    try {
      way(lines);
      // Reached only if the read returned normally. ADD_FAILURE does not leave the loop, so the
      // remaining ways are still tried and reported.
      ADD_FAILURE() << "no error";
    } catch (const EExifError& error) {
      EXPECT_STREQ(error.what(), what);
    }
  }
}

// Wraps a TIFF block in one APP1 segment (marker 0xE1), the place where EXIF data lives in a JPEG.
QByteArray JpegWithTiff(const QByteArray& tiff)
{
  return MinimalJpeg({Segment(0xE1, ExifPayload(tiff))});
}

// Takes the size explicitly because many texts here hold zero bytes, where a plain C string would
// end: "Canon\0" with size 6 keeps its terminator.
QByteArray Text(const char* text, int size)
{
  return QByteArray(text, size);
}

// ---------------------------------------------------------------- the stream

TEST(ExifStream, ReadsWordsAndIntsInEitherOrder)
{
  QByteArray bytes("\x12\x34\x56\x78\x9A\xBC", 6);
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  // No byte order is set first, so the next check also pins big endian as the stream's starting
  // order.
  TmdFileStream stream(buffer, "x");
  EXPECT_EQ(stream.Endian(), TEndian::Big);
  EXPECT_EQ(stream.GetWord(), 0x1234);
  EXPECT_EQ(stream.GetInt(), 0x56789ABCu);
  // Going back to the start lets the same six bytes be read again: 12 34 is 0x1234 in big endian
  // and 0x3412 in little endian, and the four bytes after it turn round in the same way.
  stream.Seek(0);
  stream.SetEndian(TEndian::Little);
  EXPECT_EQ(stream.GetWord(), 0x3412);
  EXPECT_EQ(stream.GetInt(), 0xBC9A7856u);
  EXPECT_EQ(stream.Position(), 6);
  // All six bytes are used up by now, so one more byte must throw. It must not return a zero that
  // could pass for data.
  try {
    stream.GetByte();
    FAIL() << "read past the end";
  } catch (const EExifError& error) {
    EXPECT_STREQ(error.what(), "Out of bounds");
  }
  EXPECT_TRUE(stream.Eof());
}

// Larger than the stream's window, with every byte telling its position.
QByteArray PatternedBytes()
{
  QByteArray bytes(200000, '\0');
  // The pattern repeats every 251 bytes, which does not divide 65536, so a window loaded 64 KB off
  // shows up: the byte at 0 is 0, the one at 65536 is 65536 * 7 % 251 = 175.
  for (int i = 0; i < bytes.size(); ++i)
    bytes[i] = char(i * 7 % 251);
  return bytes;
}

TEST(ExifStream, RefillsTheWindowAnywhereInALargeFile)
{
  QByteArray bytes = PatternedBytes();
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TmdFileStream stream(buffer, "x");
  // The order matters: far ahead, back to the start, then both sides of the 64 KB boundary and the
  // very last byte. Position 150000 must give 67 and position 10 must give 70.
  for (const int pos : {150000, 10, 65535, 65536, 199999}) {
    stream.Seek(pos);
    EXPECT_EQ(stream.GetByte(), std::uint8_t(pos * 7 % 251)) << pos;
  }
}

TEST(ExifStream, ReadStopsAtTheEndAndSeekByteFindsTheNextByte)
{
  // The literal is split after \xFF because a hex escape would otherwise swallow the letters c and
  // d as further digits.
  QByteArray bytes("ab\xFF" "cd", 5);
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TmdFileStream stream(buffer, "x");
  // The search stops on the byte it found and not behind it, hence position 2. From position 3 the
  // same search finds nothing and returns false.
  ASSERT_TRUE(stream.SeekByte(0xFF));
  EXPECT_EQ(stream.Position(), 2);
  QString text;
  stream.Seek(1);
  // Ten characters are asked for but only four bytes are left from position 1. A text read is
  // shortened at the end, unlike ReadBytes, and each byte becomes the Latin-1 character of its
  // value.
  EXPECT_EQ(stream.Read(text, 10), 4);
  EXPECT_EQ(text, QString("b\u00FF" "cd"));
  stream.Seek(3);
  EXPECT_FALSE(stream.SeekByte(0xFF));
}

TEST(ExifStream, ReadBytesCrossesWindowsAndRefusesARunPastTheEndWhole)
{
  QByteArray bytes = PatternedBytes();
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TmdFileStream stream(buffer, "x");
  // Starting just before 65536 and running for 70000 bytes makes the run cross the 64 KB and the
  // 128 KB marks. It ends at 65530 + 70000 = 135530.
  stream.Seek(65530);
  const std::vector<std::uint8_t> run = stream.ReadBytes(70000);
  ASSERT_EQ(run.size(), 70000u);
  EXPECT_TRUE(std::equal(run.begin(), run.end(),
                         reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 65530));
  EXPECT_EQ(stream.Position(), 135530);
  // Ten bytes are left here, so eleven are refused. The read of ten further down succeeds from the
  // same place, which shows that a refused run leaves the position where it was.
  stream.Seek(199990);
  EXPECT_THROW(stream.ReadBytes(11), EExifError);
  // A count of about a million million bytes must end in EExifError as well, and not in a failed
  // allocation.
  EXPECT_THROW(stream.ReadBytes(0xFFFFFFFFFFull), EExifError);
  EXPECT_EQ(stream.ReadBytes(10).size(), 10u);
  EXPECT_TRUE(stream.ReadBytes(0).empty());

  TmdExifStream block(buffer, "x");
  // The limit now counts from the block's start: its last byte is at 100 + 65535. From 100 + 65530
  // that leaves six bytes, although the file itself goes on.
  block.SetExifOffset(100);
  block.Seek(100 + 65530);
  EXPECT_THROW(block.ReadBytes(7), EExifError);  // one past the block's last byte
  EXPECT_EQ(block.ReadBytes(6).size(), 6u);
}

TEST(ExifStream, RefusesPositionsBeyondTheBlock)
{
  // The file is longer than the block's end at 100 + 65536 = 65636, so the refusals below come
  // from the block's limit and not from the end of the file.
  QByteArray bytes(80000, '\0');
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TmdExifStream stream(buffer, "x");
  stream.SetExifOffset(100);
  stream.Seek(100 + 65535);
  EXPECT_EQ(stream.GetByte(), 0);  // the last byte of the block
  EXPECT_THROW(stream.GetByte(), EExifError);  // reading on past it
  try {
    // The seek itself throws here, with a message of its own. Standing one past the last byte is
    // already outside, even before anything is read.
    stream.Seek(100 + 65536);
    FAIL() << "seek beyond the block";
  } catch (const EExifError& error) {
    EXPECT_STREQ(error.what(), "Exif section out of bounds");
  }
}

// ---------------------------------------------------------------- finding the block

TTiffBlock SmallBlock(bool little = false)
{
  // The smallest useful block: one directory at offset 8 with one entry, tag 0x010F as text of 6
  // bytes stored at offset 100. The reader must turn it into the single line "Make=Canon".
  TTiffBlock tiff(little);
  tiff.Put(100, Text("Canon\0", 6));
  tiff.Dir(8, {tiff.Far(0x010F, 2, 6, 100)});
  return tiff;
}

// The file is a function, so its bytes are built when the test runs and not while the table is set
// up. The expected lines are checked for failing rows too.
struct TScanRow {
  const char* name;
  std::function<QByteArray()> file;
  bool ok;
  QStringList lines;
};
PICROVA_PRINT_ROW_BY_NAME(TScanRow)

class ExifScan : public testing::TestWithParam<TScanRow> {};

// The big endian block shared by the scan rows. Rows that damage it change a copy.
const QByteArray kTiff = SmallBlock().Data();

// The block behind segments of the given payload sizes (an ICC profile, a
// preview, comments), as some programs write them.
QByteArray BehindSegments(const std::vector<int>& sizes)
{
  // A segment's length field has 16 bits and cannot describe 64 KB, so a longer stretch in front
  // of the block takes several sizes, such as three of 30000.
  std::vector<QByteArray> segments;
  for (const int size : sizes)
    segments.push_back(Segment(0xE2, QByteArray(size, '\x5A')));
  segments.push_back(Segment(0xE1, ExifPayload(kTiff)));
  return MinimalJpeg(segments);
}

// The block first, its APP1 giving the length `length`, whatever the bytes
// that follow; the file ends with the block.
QByteArray WithApp1Length(const QByteArray& tiff, std::uint16_t length)
{
  // The length is written high byte first, as JPEG wants: 2 + 6 + 40 = 48 gives 00 30. It counts
  // its own two bytes, the six of the signature and 40 of the TIFF block.
  return QByteArray("\xFF\xD8\xFF\xE1", 4) + char(length >> 8) + char(length & 0xFF) +
         ExifPayload(tiff);
}

// Two inline texts; the file ends in the middle of the second entry.
QByteArray CutInsideTheDirectory()
{
  // The first text fills its four bytes without a closing zero, so its line must be "Make=Cano",
  // bounded by the count alone.
  TTiffBlock t(false);
  t.Dir(8, {t.Inline(0x010F, 2, 4, "Cano"), t.Inline(0x0110, 2, 4, Text("Nik\0", 4))});
  const QByteArray file = JpegWithTiff(t.Data());
  // Counted from the signature: 6 bytes of signature, 8 of TIFF header, 2 for the entry count, 12
  // for the first entry and 6 of the second. The first entry is complete and gives a line, the
  // second cannot be read.
  return file.left(file.indexOf("Exif") + 6 + 8 + 2 + 12 + 6);
}

// The file ends three bytes into the second text.
QByteArray CutInsideAValue()
{
  TTiffBlock t(true);
  t.Put(100, Text("Canon\0", 6));
  t.Put(200, Text("Nikon\0", 6));
  t.Dir(8, {t.Far(0x010F, 2, 6, 100), t.Far(0x0110, 2, 6, 200)});
  const QByteArray file = JpegWithTiff(t.Data());
  // Offset 203 in the TIFF block is three bytes into the text at 200, so "Nik" is left. A text cut
  // by the end of the file is shortened and the read still succeeds, while a cut directory makes
  // it fail.
  return file.left(file.indexOf("Exif") + 6 + 203);
}

// Each row goes through all three ways of reading. An APP1 with another signature, such as XMP,
// does not end the search: the row with XMP in front still finds the block in the segment behind
// it.
TEST_P(ExifScan, FindsOnlyTheFirstApp1)
{
  const TScanRow& row = GetParam();
  const TResult result = ReadEveryWay(row.file());
  EXPECT_EQ(result.ok, row.ok);
  EXPECT_EQ(result.lines, row.lines);
}

// The rows fall into three groups: files without a usable block, which give false and no lines;
// blocks at unusual places or with odd lengths, which are still read; and cut blocks, which keep
// what was complete. An empty file belongs to the first group and is no error.
INSTANTIATE_TEST_SUITE_P(
  Rows, ExifScan,
  testing::Values(
    TScanRow{"empty_file", [] { return QByteArray(); }, false, {}},
    TScanRow{"no_start_of_image", [] { return QByteArray("\xFF\xD9\xFF\xE1", 4); }, false, {}},
    TScanRow{"jfif_only",
             [] { return MinimalJpeg({Segment(0xE0, Text("JFIF\0\1\1\0\0\1\0\1\0\0", 14))}); },
             false, {}},
    TScanRow{"after_app0_and_comment",
             [] {
               return MinimalJpeg({Segment(0xE0, Text("JFIF\0", 5)), Segment(0xFE, "hello"),
                                   Segment(0xE1, ExifPayload(kTiff))});
             },
             true, {"Make=Canon"}},
    TScanRow{"exif_behind_xmp",
             [] {
               return MinimalJpeg({Segment(0xE1, "http://ns.adobe.com/xap/1.0/"),
                                   Segment(0xE1, ExifPayload(kTiff))});
             },
             true, {"Make=Canon"}},
    TScanRow{"xmp_alone",
             [] { return MinimalJpeg({Segment(0xE1, "http://ns.adobe.com/xap/1.0/")}); }, false,
             {}},
    TScanRow{"signature_without_zero_word",
             [] { return MinimalJpeg({Segment(0xE1, Text("Exif\0\1", 6) + kTiff)}); }, false, {}},
    TScanRow{"bad_byte_order_mark",
             [] {
               QByteArray tiff = kTiff;
               // Turns the big endian mark "MM" into "MI", which is neither of the two valid
               // marks.
               tiff[1] = 'I';
               return JpegWithTiff(tiff);
             },
             false, {}},
    TScanRow{"bad_magic",
             [] {
               QByteArray tiff = kTiff;
               // In big endian the TIFF number 42 occupies bytes 2 and 3, so changing byte 3 makes
               // it 43 and the block is refused.
               tiff[3] = 43;
               return JpegWithTiff(tiff);
             },
             false, {}},
    TScanRow{"garbage_between_segments",
             [] { return QByteArray("\xFF\xD8\x00\xFF\xE1", 5) + ExifPayload(kTiff); }, false, {}},
    TScanRow{"end_of_image_first",
             [] { return MinimalJpeg({}) + Segment(0xE1, ExifPayload(kTiff)); }, false, {}},
    TScanRow{"little_endian_block", [] { return JpegWithTiff(SmallBlock(true).Data()); }, true,
             {"Make=Canon"}},
    TScanRow{"after_segments_beyond_the_first_read", [] { return BehindSegments({5000}); }, true,
             {"Make=Canon"}},
    TScanRow{"after_64k_of_segments", [] { return BehindSegments({30000, 30000, 30000}); }, true,
             {"Make=Canon"}},
    TScanRow{"app1_bigger_than_the_file", [] { return WithApp1Length(kTiff, 0xFFFF); }, true,
             {"Make=Canon"}},
    TScanRow{"value_behind_the_app1", [] { return WithApp1Length(kTiff, 2 + 6 + 40); }, true,
             {"Make=Canon"}},
    TScanRow{"app1_cut_inside_its_directory", [] { return CutInsideTheDirectory(); }, false,
             {"Make=Cano"}},
    TScanRow{"app1_cut_inside_a_value", [] { return CutInsideAValue(); }, true,
             {"Make=Canon", "Model=Nik"}},
    TScanRow{"photo_without_exif",
             [] { return jpegfix::EncodeReference(jpegfix::TestPicture(32, 24), 90, 2, false, true); },
             false, {}}));

// These files break off while the reader is still looking for the block, which is an error and not
// "no EXIF". The first promises a segment of 0x1000 = 4096 bytes in a file of six, the second ends
// inside the start marker.
TEST(ExifScan, AReadPastTheEndBeforeTheBlockThrows)
{
  // A segment length that runs past the end of the file.
  ExpectThrowsEveryWay(QByteArray("\xFF\xD8\xFF\xE0\x10\x00", 6), "Out of bounds");
  ExpectThrowsEveryWay(QByteArray("\xFF", 1), "Out of bounds");
}

TEST(ExifScan, TheBlocksEdgesAreSeedsOfTheFuzzTarget)
{
  // The bytes come from the same functions as the scan rows. Changing one of those builders
  // therefore changes the seeds demanded here as well.
  readerfix::ExpectSeedsCommitted(
    "exif_reader_fuzz", {{"behind_a_segment_beyond_the_first_read", BehindSegments({5000})},
                         {"app1_bigger_than_the_file", WithApp1Length(kTiff, 0xFFFF)},
                         {"value_behind_the_app1", WithApp1Length(kTiff, 2 + 6 + 40)},
                         {"app1_cut_inside_its_directory", CutInsideTheDirectory()},
                         {"app1_cut_inside_a_value", CutInsideAValue()}});
}

// ---------------------------------------------------------------- what is read

// A source over bytes that counts the reads it is asked for.
class TCountingSource : public TExifSource {
public:
  // Keeps its own copy of the bytes, so it does not depend on the array it was made from.
  explicit TCountingSource(QByteArray bytes) : FBytes(std::move(bytes)) {}
  std::int64_t Size() const override { return FBytes.size(); }
  std::int64_t ReadAt(std::int64_t pos, std::uint8_t* out, std::int64_t count) override
  {
    // Counted before the bounds check, so a request that yields nothing still counts as a read.
    ++FReads;
    if (pos < 0 || pos >= FBytes.size())
      return 0;
    // Near the end the count is cut to what is left: 4096 asked at 100 bytes before the end gives
    // 100. The check above ensures that the difference is positive.
    const std::int64_t n = std::min<std::int64_t>(count, FBytes.size() - pos);
    std::memcpy(out, FBytes.constData() + pos, std::size_t(n));
    FBytesRead += n;
    return n;
  }
  int Reads() const { return FReads; }
  std::int64_t BytesRead() const { return FBytesRead; }

private:
  QByteArray FBytes;
  int FReads = 0;
  std::int64_t FBytesRead = 0;
};

// A camera's block: IFD0, the EXIF directory with a maker note of the given
// size, a GPS directory.
QByteArray CameraTiff(int noteSize)
{
  // Places directories at 8, 100 and 200 and the values from 300 up, so nothing overlaps: six
  // entries take 2 + 6 * 12 + 4 = 78 bytes and end at 86. The maker note comes last, so its size
  // sets the size of the block.
  TTiffBlock t(true);
  t.Put(300, Text("Orvane\0", 7));
  t.Put(310, Text("Test Camera 4000\0", 17));
  t.Put(330, Text("2019:07:14 15:20:01\0", 20));
  t.Rationals(360, {{1, 250}, {28, 10}, {50, 1}});
  t.Rationals(400, {{52, 1}, {31, 1}, {1234, 100}});
  t.Put(600, QByteArray(noteSize, '\x33'));
  t.Dir(8, {t.Far(0x010F, 2, 7, 300), t.Far(0x0110, 2, 17, 310), t.Short(0x0112, 1),
            t.Far(0x0132, 2, 20, 330), t.Long(0x8769, 100), t.Long(0x8825, 200)});
  // The three fractions written at 360 take eight bytes each, hence 360, 368 and 376. The date at
  // 330 is shared with an entry of the first directory, which is allowed.
  t.Dir(100, {t.Far(0x829A, 5, 1, 360), t.Far(0x829D, 5, 1, 368), t.Short(0x8827, 200),
              t.Far(0x9003, 2, 20, 330), t.Far(0x920A, 5, 1, 376), t.Far(0x927C, 7, std::uint32_t(noteSize), 600)});
  t.Dir(200, {t.Inline(0x0001, 2, 2, "N"), t.Far(0x0002, 5, 3, 400)});
  return t.Data();
}

// The rest of a camera's file: the picture's bytes, none of which the
// reader needs.
const QByteArray kPicture(1 << 20, '\x77');

// The number of reads must match exactly, while the number of bytes is only an upper bound.
struct TReadsRow {
  const char* name;
  std::function<QByteArray()> file;
  int reads;
  std::int64_t mostBytes;
};
PICROVA_PRINT_ROW_BY_NAME(TReadsRow)

class ExifReads : public testing::TestWithParam<TReadsRow> {};

TEST_P(ExifReads, TakeOnlyTheMarkersUpToTheBlockAndTheBlock)
{
  const TReadsRow& row = GetParam();
  const QByteArray file = row.file();
  // The counted read runs on its own source; the three ordinary reads that follow supply the
  // expected result and do not touch its counters.
  TCountingSource source(file);
  QStringList lines;
  const bool ok = ReadExifTags(source, lines);
  const TResult expected = ReadEveryWay(file);
  EXPECT_EQ(ok, expected.ok);
  EXPECT_EQ(lines, expected.lines);
  EXPECT_EQ(source.Reads(), row.reads);
  // With a megabyte of picture behind each block, reading on past the block would break this bound
  // at once.
  EXPECT_LE(source.BytesRead(), row.mostBytes);
}

// Expected costs follow from pages of 4096 bytes. The 20000 byte note at offset 600 makes a block
// of 20600, so a limit of 20700 leaves no room for reading the first page twice. Behind three
// segments of 30000, the first page shows the first marker and three further pages reach the other
// two and the APP1, four in all.
INSTANTIATE_TEST_SUITE_P(
  Rows, ExifReads,
  testing::Values(
    // A block of about 1 KB first, as cameras write it: one read of a page.
    TReadsRow{"camera_block_first",
              [] { return MinimalJpeg({Segment(0xE1, ExifPayload(CameraTiff(0)))}) + kPicture; }, 1,
              4096},
    // A 20 KB block: the first page, then the rest of the block.
    TReadsRow{"long_block_first",
              [] { return MinimalJpeg({Segment(0xE1, ExifPayload(CameraTiff(20000)))}) + kPicture; },
              2, 20700},
    TReadsRow{"block_behind_a_segment_beyond_the_first_read",
              [] { return BehindSegments({5000}) + kPicture; }, 2, 2 * 4096},
    // A page at each marker beyond the first.
    TReadsRow{"block_behind_64k_of_segments",
              [] { return BehindSegments({30000, 30000, 30000}) + kPicture; }, 4, 4 * 4096},
    TReadsRow{"value_behind_the_block", [] { return WithApp1Length(kTiff, 2 + 6 + 40) + kPicture; },
              1, 4096},
    TReadsRow{"no_exif",
              [] {
                return jpegfix::EncodeReference(jpegfix::TestPicture(32, 24), 90, 2, false, true) +
                       kPicture;
              },
              1, 4096}),
  [](const testing::TestParamInfo<TReadsRow>& info) { return std::string(info.param.name); });

TEST(ExifScan, KeepsTheCallersLines)
{
  // The reader appends and does not clear, so a line that was there before the call stays in
  // front.
  const TResult result = ReadBytes(JpegWithTiff(kTiff), {"Before=1"});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.lines, QStringList({"Before=1", "Make=Canon"}));
}

TEST(ExifScan, ReadsAFileAndReportsOneThatCannotBeOpened)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("a.jpg");
  testenv::WriteFile(path, JpegWithTiff(kTiff));
  QStringList lines;
  EXPECT_TRUE(ReadExifTags(path, lines));
  EXPECT_EQ(lines, QStringList({"Make=Canon"}));
  // A file that cannot be opened throws, unlike a readable file without EXIF, which returns false.
  EXPECT_THROW(ReadExifTags(dir.filePath("missing.jpg"), lines), EExifError);
}

// A file the user chose: a link is followed; nothing but a regular file is
// opened, and nothing waits.
class ExifReadOfSpecialEntry : public testing::TestWithParam<testenv::TSpecialReadRow> {};

TEST_P(ExifReadOfSpecialEntry, OpensOnlyWhatLeadsToARegularFile)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("photo.jpg"), JpegWithTiff(kTiff));
  // The check is handed the name of the entry to be read and the name of the real photo, so the
  // photo has to exist first.
  testenv::ExpectReadAsItsRuleSays(GetParam(), dir.filePath("entry.jpg"), dir.filePath("photo.jpg"));
}

INSTANTIATE_TEST_SUITE_P(
  Rows, ExifReadOfSpecialEntry,
  testing::ValuesIn(testenv::SpecialReadRows({{"read_exif_tags",
                                               [](const QString& name) {
                                                 QStringList lines;
                                                 try {
                                                   // True means that the photo's own line came back,
                                                   // not merely that something was opened. A refusal by
                                                   // exception counts as false, which gives the check a
                                                   // plain yes or no.
                                                   return ReadExifTags(name, lines) &&
                                                          lines == QStringList{"Make=Canon"};
                                                 } catch (const EExifError&) {
                                                   return false;
                                                 }
                                               }}})),
  testenv::SpecialReadTestName);

// ---------------------------------------------------------------- values

// One directory of every value type, in either byte order; both orders must
// give the same lines.
TTiffBlock ValueBlock(bool little)
{
  // Values that fit into the entry's four bytes are stored inline, the others at the offsets
  // written first. The tags are deliberately not in ascending order, and the expected lines follow
  // the order of the entries. Numbers and fractions go through the block's own writers, so the
  // same values result in either byte order.
  TTiffBlock t(little);
  t.Put(400, Text("Canon\0", 6));
  t.Put(420, QByteArray("\x01\x02\x03\x04\x05\xFF", 6));
  t.Put(440, t.U16(1) + t.U16(2) + t.U16(65535));
  t.Put(460, t.U32(7) + t.U32(4000000000u));
  t.Rationals(480, {{1, 250}});
  // One set of bits for signed fractions: 0xFFFFFFFF is -1 and 0xFFFFFFFE is -2, so type 10 must
  // show "-1/3,5/-2".
  t.Rationals(490, {{0xFFFFFFFFu, 3}, {5, 0xFFFFFFFEu}});
  t.Put(510, t.U32(0xFFFFFFFFu) + t.U32(2));
  t.Put(520, QByteArray("\x00\xAB\x10\x0F\xFF", 5));
  t.Rationals(530, {{28, 10}, {0, 1}});
  t.Dir(8, {
             t.Inline(0x0102, 1, 3, QByteArray("\x08\x00\xFF", 3)),  // inline bytes
             t.Far(0x0103, 1, 6, 420),                               // far bytes
             t.Far(0x010F, 2, 6, 400),                               // text with its zero
             t.Inline(0x0110, 2, 4, Text("a\tb\0", 4)),              // inline text, tab dropped
             t.Inline(0x0112, 3, 2, t.U16(6) + t.U16(9)),            // two inline shorts
             t.Far(0x0115, 3, 3, 440),                               // far shorts
             t.Long(0x0116, 4000000000u),                            // one long, from the field
             t.Long(0x0117, 12, 4),                                  // ...
             {0x0100, 4, 0, t.U32(99)},                              // count 0 still shows V
             t.Far(0x0101, 4, 2, 460),                               // far longs
             t.Far(0x829A, 5, 1, 480),                               // 1/250
             t.Far(0x829D, 5, 2, 530),                               // two fractions
             t.Inline(0x9000, 7, 4, "0220"),                         // undefined, inline
             t.Far(0x927C, 7, 5, 520),                               // undefined, far
             t.Long(0x9201, 0xFFFFFFFBu, 9),                         // signed -5
             t.Far(0x9202, 9, 2, 510),                               // signed far
             t.Far(0x9204, 10, 2, 490),                              // signed fractions
             t.Short(0xC4A5, 1),                                     // unknown tag
           });
  return t;
}

// One line per entry, in the same order. Undefined data appears as hex, so the text "0220" becomes
// "30 32 32 30"; fractions are not reduced, so 28/10 stays as it is; a tag without a name is shown
// by its number.
const QStringList kValueLines = {
  "BitsPerSample=8,0,255",
  "Compression=1,2,3,4,5,255",
  "Make=Canon",
  "Model=ab",
  "Orientation=6,9",
  "SamplesPerPixel=1,2,65535",
  "RowsPerStrip=4000000000",
  "StripByteCounts=12",
  "ImageWidth=99",
  "ImageLength=7,4000000000",
  "ExposureTime=1/250",
  "FNumber=28/10,0/1",
  "ExifVersion=30 32 32 30",
  "MakerNote=00 AB 10 0F FF",
  "ShutterSpeedValue=-5",
  "ApertureValue=-1,2",
  "ExposureBiasValue=-1/3,5/-2",
  "Tag C4A5=1",
};

class ExifValues : public testing::TestWithParam<bool> {};

TEST_P(ExifValues, FormatsEachType)
{
  const TResult result = ReadEveryWay(JpegWithTiff(ValueBlock(GetParam()).Data()));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.lines, kValueLines);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ExifValues, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "little" : "big");
                         });

// A buffer that counts how often it is asked its size: asked of a file, each
// question is a system call.
class TSizeCountingBuffer : public QBuffer {
public:
  using QBuffer::QBuffer;
  // The counter is mutable because size() is const and must stay so to override the one in
  // QBuffer.
  qint64 size() const override
  {
    ++FSizes;
    return QBuffer::size();
  }
  int Sizes() const { return FSizes; }

private:
  mutable int FSizes = 0;
};

TEST(ExifValuesRead, AskTheDeviceItsSizeOnceWhateverTheirNumber)
{
  QByteArray bytes = JpegWithTiff(ValueBlock(true).Data());
  TSizeCountingBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  // Opening the buffer may already ask for the size, so that number is taken off below and only
  // the reader's own questions are counted.
  const int opening = buffer.Sizes();
  QStringList lines;
  EXPECT_TRUE(ReadExifTags(buffer, lines));
  EXPECT_EQ(lines, kValueLines);
  // The block holds eighteen values, so a question per value would show up clearly here.
  EXPECT_EQ(buffer.Sizes() - opening, 1);
}

// A camera's EXIF directory with maker notes and long lists of numbers, in
// either byte order: every value is written out whole, as before, and one
// that runs past the block still fails the directory.
class ExifLongValues : public testing::TestWithParam<bool> {};

TEST_P(ExifLongValues, AreWrittenOutWhole)
{
  const bool little = GetParam();
  TTiffBlock t(little);
  // The values are spaced so that none overlaps the next: the note of 16384 bytes at 1000 ends at
  // 17384, before the comment at 18000. The whole block stays under 64 KB.
  QByteArray note(16384, '\0');
  for (int i = 0; i < note.size(); ++i)
    note[i] = char((i * 131 + i / 256) & 0xFF);
  QByteArray comment(2048, '\0');
  for (int i = 0; i < comment.size(); ++i)
    comment[i] = char(255 - i % 256);
  QByteArray bytes;
  QStringList byteTexts;
  for (int i = 0; i < 1500; ++i) {
    bytes.append(char(i * 7 & 0xFF));
    byteTexts.append(QString::number(i * 7 & 0xFF));
  }
  QByteArray shorts;
  QStringList shortTexts;
  for (int i = 0; i < 1000; ++i) {
    // The product passes 65535 and wraps, so large and small numbers mix: for 97 it is 65669,
    // stored as 133.
    const auto v = std::uint16_t(i * 677);
    shorts += t.U16(v);
    shortTexts.append(QString::number(v));
  }
  QByteArray longs;
  QStringList longTexts;
  QStringList signedTexts;
  for (int i = 0; i < 600; ++i) {
    // The factor spreads 600 values over nearly the whole unsigned range without overflow. From
    // index 301 on the top bit is set, so the signed reading differs: 2154639571 becomes
    // -2140327725.
    const std::uint32_t v = std::uint32_t(i) * 7158271u;
    longs += t.U32(v);
    longTexts.append(QString::number(v));
    signedTexts.append(QString::number(std::int32_t(v)));
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> fractions;
  QStringList fractionTexts;
  QStringList signedFractionTexts;
  for (std::uint32_t i = 0; i < 300; ++i) {
    // Denominators count down from the largest value, which read as signed gives -1, -2, -3 and so
    // on. The same bytes are listed once as type 5 and once as type 10.
    fractions.emplace_back(i * 14316557u, 0xFFFFFFFFu - i);
    fractionTexts.append(QString::number(i * 14316557u) + '/' + QString::number(0xFFFFFFFFu - i));
    signedFractionTexts.append(QString::number(std::int32_t(i * 14316557u)) + '/' +
                               QString::number(std::int32_t(0xFFFFFFFFu - i)));
  }
  t.Put(1000, note);
  t.Put(18000, comment);
  t.Put(21000, bytes);
  t.Put(23000, shorts);
  t.Put(26000, longs);
  t.Rationals(29000, fractions);
  t.Put(40000, QByteArray(10, '\x11'));
  // The undefined entry with count 0 must give an empty value, "CFAPattern=", and must not show
  // its offset field. That differs from a long with count 0, which shows the field.
  t.Dir(100, {t.Far(0x927C, 7, 16384, 1000), t.Far(0x9286, 7, 2048, 18000),
              t.Far(0x829A, 5, 300, 29000), t.Far(0x9204, 10, 300, 29000),
              t.Far(0xA302, 7, 0, 40000), t.Short(0xA001, 1)});
  // A GPS directory whose undefined value runs past the block: it fails.
  t.Put(40100, QByteArray(2, '\0'));
  // The claimed length of 0x7FFFFFFF is far beyond the block. Only this sub-directory fails, and
  // the lines before it stay.
  t.Dir(200, {t.Far(0x001B, 7, 0x7FFFFFFF, 40000)});
  t.Dir(8, {t.Long(0x8769, 100), t.Far(0x0102, 1, 1500, 21000), t.Far(0x0115, 3, 1000, 23000),
            t.Far(0x0111, 4, 600, 26000), t.Far(0x0117, 9, 600, 26000), t.Long(0x8825, 200)});

  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_TRUE(result.ok);
  const QStringList expected = {
    "MakerNote=" + QString::fromLatin1(note.toHex(' ').toUpper()),
    "UserComment=" + QString::fromLatin1(comment.toHex(' ').toUpper()),
    "ExposureTime=" + fractionTexts.join(','),
    "ExposureBiasValue=" + signedFractionTexts.join(','),
    "CFAPattern=",
    "ColorSpace=1",
    "BitsPerSample=" + byteTexts.join(','),
    "SamplesPerPixel=" + shortTexts.join(','),
    "StripOffsets=" + longTexts.join(','),
    "StripByteCounts=" + signedTexts.join(','),
    "GPS=[ ERROR ]",
  };
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(result.lines.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i)
    EXPECT_EQ(result.lines[i], expected[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ExifLongValues, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "little" : "big");
                         });

// ---------------------------------------------------------------- directories

TEST(ExifDirectories, AFailingSubDirectoryLeavesAnErrorLineAndTheWalkGoesOn)
{
  TTiffBlock t(true);
  t.Rationals(300, {{1, 60}});
  t.Rationals(310, {{56, 10}});
  // The numbers under 0x010F and 0x0110, normally texts, show that the stored type decides the
  // format and not the tag.
  t.Dir(8, {t.Short(0x010F, 1), t.Long(0x8769, 100), t.Short(0x0110, 2)});
  // EXIF directory: a good tag, then a double (type 12) that ends it.
  t.Dir(100, {t.Far(0x829A, 5, 1, 300), t.Far(0x829D, 12, 1, 310), t.Short(0xA001, 1)});
  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.lines,
            QStringList({"Make=1", "ExposureTime=1/60", "Exif=[ ERROR ]", "Model=2"}));
}

TEST(ExifDirectories, NamesEachKindAndSkipsAPointerToItsOwnKind)
{
  TTiffBlock t(false);
  // Pointers are followed where they stand, so the lines of a sub-directory appear between those
  // of its parent: the interoperability lines come before the GPS ones.
  t.Dir(8, {t.Long(0x8769, 100), t.Long(0x8825, 200)});
  // The last entry points to an EXIF directory from within one. It is passed over without a line,
  // not even an error line.
  t.Dir(100, {t.Short(0xA002, 640), t.Long(0xA005, 300), t.Long(0x8769, 100)});
  t.Dir(200, {t.Inline(0x0000, 1, 4, QByteArray("\2\2\0\0", 4)), t.Inline(0x0001, 2, 2, "N"),
              t.Short(0x001A, 3), t.Short(0x001B, 4), t.Long(0x8825, 200)});
  // Tag 0x0112 has a name in the main list but not among the interoperability names, so it appears
  // as "Tag 0112". In the same way 0x001B lies just behind the last GPS name.
  t.Dir(300, {t.Inline(0x0001, 2, 4, "R98"), t.Short(0x1001, 640), t.Short(0x0112, 1)});
  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.lines, QStringList({"PixelXDimension=640", "InteroperabilityIndex=R98",
                                       "RelatedImageWidth=640", "Tag 0112=1",
                                       "GPSVersionID=2,2,0,0", "GPSLatitudeRef=N",
                                       "GPSDestDistance=3", "Tag 001B=4"}));
}

TEST(ExifDirectories, Ifd1FollowsWithTheSameNames)
{
  TTiffBlock t(true);
  t.Rationals(400, {{72, 1}});
  // The third argument is the offset of the next directory. It is followed after all entries of
  // this one, so the EXIF line comes before those of the second directory.
  t.Dir(8, {t.Short(0x0103, 6), t.Long(0x8769, 100)}, 200);
  t.Dir(100, {t.Inline(0x9000, 7, 4, "0230")});
  t.Dir(200, {t.Short(0x0103, 6), t.Far(0x011A, 5, 1, 400)});
  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.lines, QStringList({"Compression=6", "ExifVersion=30 32 33 30",
                                       "Compression=6", "XResolution=72/1"}));
}

TEST(ExifDirectories, NextDirectoryBeyond64KEndsTheChain)
{
  TTiffBlock t(false);
  // Offset 65536 is the first one outside the 64 KB span. The chain breaks and the result is
  // false, but the line already read is kept.
  t.Dir(8, {t.Short(0x0103, 6)}, 65536);
  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.lines, QStringList({"Compression=6"}));
}

TEST(ExifDirectories, NoReadGoesBeyondTheBlocksSpan)
{
  // The file goes on far past the block; a huge text count and a value
  // placed at the block's edge must stop at 64 KB after the header.
  TTiffBlock t(true);
  // One byte this far out makes the file longer than the block's span, so the file's end cannot be
  // what stops the reads.
  t.Put(150000, QByteArray(1, 'x'));
  t.Dir(8, {t.Short(0x010F, 1), t.Long(0x8769, 100), t.Far(0x0110, 2, 1000000, 200)});
  // Ten bytes from 65530 would need four beyond 65536, so the EXIF directory fails and leaves its
  // error line. The huge text afterwards fails the first directory itself, and that makes the
  // result false.
  t.Dir(100, {t.Far(0x927C, 7, 10, 65530)});
  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.lines, QStringList({"Make=1", "Exif=[ ERROR ]"}));
}

TEST(ExifDirectories, APointerOutsideTheBlockIsAnErrorLine)
{
  TTiffBlock t(true);
  // The two pointers fail for different reasons: 70000 is outside the 64 KB span, while 5000 is
  // inside it but behind the end of this short file. Both only leave a line, and the entry after
  // them is read.
  t.Dir(8, {t.Long(0x8825, 70000), t.Long(0x8769, 5000), t.Short(0x0103, 6)});
  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.lines, QStringList({"GPS=[ ERROR ]", "Exif=[ ERROR ]", "Compression=6"}));
}

TEST(ExifDirectories, AChainBackToAWalkedDirectoryStops)
{
  TTiffBlock t(false);
  // Offsets 8 and 100 name each other as next directory. Each is walked once, and the return to 8
  // ends the chain with false, where a sub-directory pointer would only leave an error line.
  t.Dir(8, {t.Short(0x0103, 6)}, 100);
  t.Dir(100, {t.Short(0x0103, 1)}, 8);
  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.lines, QStringList({"Compression=6", "Compression=1"}));
}

TEST(ExifDirectories, APointerBackToAWalkedDirectoryIsAnErrorLine)
{
  TTiffBlock t(true);
  // IFD0 -> EXIF -> GPS -> back to EXIF, and the EXIF pointer of IFD0 to itself.
  t.Dir(8, {t.Long(0x8769, 100), t.Short(0x0103, 6)}, 0);
  t.Dir(100, {t.Long(0x8825, 200), t.Short(0xA001, 1)});
  // Both entries lead to directories already entered, at 100 and at 8. The error lines use the
  // names known to the GPS kind, which has none for these tags, hence "Tag 8769" and not "Exif".
  t.Dir(200, {t.Long(0x8769, 100), t.Long(0xA005, 8)});
  const TResult result = ReadEveryWay(JpegWithTiff(t.Data()));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.lines, QStringList({"Tag 8769=[ ERROR ]", "Tag A005=[ ERROR ]",
                                       "ColorSpace=1", "Compression=6"}));
}

// 2700 entries that all name one value of 32767 bytes, in 64 KB: read in
// full, their lines would take 350 MB. The reading stops once it has read
// more than the block holds; the lines it gave are whole.
TEST(ExifDirectories, EntriesNamingOneValueReadNoMoreThanTheBlockHolds)
{
  TTiffBlock t(true);
  const QByteArray value(32767, '\x07');
  // The directory takes 2 + 2700 * 12 + 4 = 32406 bytes from offset 8 and ends at 32414. The value
  // ends at 32420 + 32767 = 65187, still inside the 64 KB.
  const std::uint32_t valueAt = 32420;  // behind the directory
  t.Put(valueAt, value);
  t.Dir(8, std::vector<jpegfix::TEntry>(2700, t.Far(0x0102, 1, std::uint32_t(value.size()), valueAt)));
  const QByteArray file = JpegWithTiff(t.Data());
  const TResult result = ReadEveryWay(file);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.lines.isEmpty());
  // Two full values are 65534 bytes, about as much as the span, so the reading must stop after a
  // few lines. The bound leaves a little room for where exactly the limit is checked.
  EXPECT_LE(result.lines.size(), 4);
  const QString whole = "BitsPerSample=" + QStringList(value.size(), "7").join(',');
  for (const QString& line : result.lines)
    EXPECT_TRUE(line == whole);
  readerfix::ExpectSeedsCommitted("exif_reader_fuzz", {{"entries_naming_one_value", file}});
}

// ---------------------------------------------------------------- names

struct TNameRow {
  const char* name;
  int kind;
  std::uint16_t tag;
  const char* text;
};
PICROVA_PRINT_ROW_BY_NAME(TNameRow)

class ExifNames : public testing::TestWithParam<TNameRow> {};

TEST_P(ExifNames, NamesTagsByKind)
{
  EXPECT_EQ(ExifTagName(GetParam().kind, GetParam().tag), QString(GetParam().text));
}

// The rows take the first and last names of the lists, where a lookup is most easily off by one. A
// tag without a name is written as "Tag" and four hex digits in capitals.
INSTANTIATE_TEST_SUITE_P(
  Rows, ExifNames,
  testing::Values(TNameRow{"first_main", 0, 0x0100, "ImageWidth"},
                  TNameRow{"last_main", 1, 0xA40C, "SubjectDistanceRange"},
                  TNameRow{"exif_pointer", 0, 0x8769, "Exif"},
                  TNameRow{"unknown_main", 0, 0x927D, "Tag 927D"},
                  TNameRow{"gps_first", 2, 0x0000, "GPSVersionID"},
                  TNameRow{"gps_last", 2, 0x001A, "GPSDestDistance"},
                  TNameRow{"gps_knows_no_main_names", 2, 0x010F, "Tag 010F"},
                  TNameRow{"interop", 3, 0x1002, "RelatedImageLength"},
                  TNameRow{"kind_four_lists_nothing", 4, 0x0100, "Tag 0100"}));

}  // namespace
