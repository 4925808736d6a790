/*
 * Checks the thumbnail cache from both sides: files the streamer writes are taken apart by the
 * fixtures' parser, and files built from raw records are read by the streamer. A file is a
 * 256-byte header, then data entries of a 32-bit length and JPEG bytes, then one zlib stream of
 * 2,048-byte records. Add gives an entry its ID and its place in the data area, and UpdateFile
 * writes the directory behind it; Load brings the directory back, with the data at once or later
 * through LoadEntryData. Further tests cover damaged input, names, lookups, the rebuild rule,
 * 32-bit offsets and what may be opened.
 */
#include "imaging/thumbs/thumb_cache_file.h"

#include "core/files/streams.h"
#include "imaging/jpeg/jpeg_image.h"
#include "tests/imaging/thumb_cache_fixtures.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

using cachefix::BuildCacheFile;
using cachefix::DataAt;
using cachefix::ParseCacheFile;
using cachefix::SolidJpeg;
using cachefix::StoredName;
using cachefix::TRecord;
using cachefix::U32;

// The field is 32 bytes: 25 of text, the escape byte at offset 25 and six zeros. The damage rows
// below rely on these offsets, and the version follows at 32.
const QByteArray kMagicField = QByteArray("Orvane Picrova Index File\x1B") + QByteArray(6, '\0');

// An entry holding the given JPEG bytes in memory.
std::unique_ptr<TJPGEntry> EntryWithData(const QString& name, const QByteArray& jpeg,
                                         TDateTime date = 0, std::int64_t size = 0,
                                         std::uint32_t orgWidth = 0, std::uint32_t orgHeight = 0,
                                         bool redCross = false)
{
  // The entry takes its data from a stream in the form a cache file keeps it, a 32-bit length and
  // then the bytes. Nothing is decoded here, so tests can pass bytes that are no JPEG at all.
  auto entry = std::make_unique<TJPGEntry>(name, date, size, orgWidth, orgHeight, redCross);
  QBuffer buffer;
  buffer.setData(U32(std::uint32_t(jpeg.size())) + jpeg);
  buffer.open(QIODevice::ReadOnly);
  EXPECT_TRUE(entry->LoadFromStream(buffer));
  return entry;
}

std::unique_ptr<TJPGStreamer> OpenRead(const QString& path)
{
  // A name that cannot be opened may come back as null or as an EStreamError; CacheReaders below
  // counts both as a refusal.
  return TJPGStreamer::CreateAsFileStream(path, TJPGFileMode::jfmOpenRead);
}

class ThumbCacheFile : public testing::Test {
protected:
  QString Path(const QString& name = QStringLiteral("picrovai.dat")) const
  {
    return dir.path() + u'/' + name;
  }
  // Each test has a folder of its own, removed with the fixture, so the one default file name can
  // serve them all.
  QTemporaryDir dir;
};

// ---------------------------------------------------------------- writing

TEST_F(ThumbCacheFile, WritesHeaderDataAndDirectoryByteForByte)
{
  const QByteArray blue = SolidJpeg(8, 8, Qt::blue);
  auto first = std::make_unique<TJPGEntry>(QStringLiteral("a.jpg"), 45000.25, 123456789012LL,
                                           4000, 3000, false);
  QImage picture(16, 12, QImage::Format_RGB888);
  picture.fill(Qt::red);
  ASSERT_TRUE(first->SetBitmap(picture));
  // The bytes are copied before the entry is moved into the file, since the pointer is empty
  // afterwards and the expected offsets need their size.
  const QByteArray red = first->JPGData();
  auto second = EntryWithData(QStringLiteral("b c.jpeg"), blue, -3.5, 7, 8, 8, true);
  {
    // The inner scope closes the streamer before the file is read back by name.
    auto file = TJPGStreamer::CreateAsFileStream(Path(), TJPGFileMode::jfmCreate);
    ASSERT_TRUE(file->Add(std::move(first)));
    ASSERT_TRUE(file->Add(std::move(second)));
    ASSERT_TRUE(file->UpdateFile());
  }
  const QByteArray bytes = testenv::ReadFile(Path());
  const cachefix::TParsed parsed = ParseCacheFile(bytes);
  ASSERT_TRUE(parsed.ok);

  // Data starts right behind the header, and each entry takes four bytes of length plus its JPEG.
  // With 300 bytes of red the second entry would stand at 256 + 4 + 300 = 560, and the directory
  // follows the last entry without a gap.
  const std::uint32_t secondPos = 256 + 4 + std::uint32_t(red.size());
  const std::uint32_t dirPos = secondPos + 4 + std::uint32_t(blue.size());
  EXPECT_EQ(parsed.header.magic, kMagicField);
  EXPECT_EQ(parsed.header.version, 258);
  EXPECT_EQ(parsed.header.headerSize, 256);
  EXPECT_EQ(parsed.header.fileSize, std::uint32_t(bytes.size()));
  EXPECT_EQ(parsed.header.firstData, 256u);
  EXPECT_EQ(parsed.header.dirPos, dirPos);
  EXPECT_EQ(parsed.header.count, 2u);
  // The named fields take 52 bytes: 32 of magic, two 16-bit numbers and four 32-bit ones. The
  // other 204 of the 256 have to be zero.
  EXPECT_EQ(parsed.header.rest, QByteArray(204, '\0'));

  EXPECT_EQ(DataAt(bytes, 256), red);
  EXPECT_EQ(DataAt(bytes, secondPos), blue);

  TRecord a;
  a.name = "a.jpg";
  a.date = 45000.25;
  a.size = 123456789012LL;
  a.orgWidth = 4000;
  a.orgHeight = 3000;
  a.width = 16;
  a.height = 12;
  a.dataPos = 256;
  // The entries were made without an ID, so the file numbers them from 1 in the order they were
  // added.
  a.id = 1;
  TRecord b;
  b.name = "b c.jpeg";
  b.date = -3.5;
  b.size = 7;
  b.orgWidth = 8;
  b.orgHeight = 8;
  b.dataPos = secondPos;
  b.redCross = 1;
  b.id = 2;
  // The file ends with the directory: one level-9 zlib stream of the records.
  EXPECT_EQ(parsed.directory, cachefix::Zlib9(cachefix::RecordBytes(a) + cachefix::RecordBytes(b)));
  // 0x78 stands for deflate with a 32 KiB window, and 0xDA is the second header byte zlib writes
  // at its highest levels.
  EXPECT_EQ(std::uint8_t(parsed.directory[0]), 0x78);
  EXPECT_EQ(std::uint8_t(parsed.directory[1]), 0xDA);
}

TEST_F(ThumbCacheFile, AnEmptyFileIsTheHeaderAndAnEmptyStream)
{
  {
    auto file = TJPGStreamer::CreateAsFileStream(Path(), TJPGFileMode::jfmCreate);
    ASSERT_TRUE(file->UpdateFile());
  }
  const QByteArray bytes = testenv::ReadFile(Path());
  const cachefix::TParsed parsed = ParseCacheFile(bytes);
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.header.dirPos, 256u);
  EXPECT_EQ(parsed.header.count, 0u);
  EXPECT_EQ(parsed.header.fileSize, std::uint32_t(bytes.size()));
  // An empty zlib stream is eight bytes: the header 78 DA, the empty final block 03 00 and the
  // Adler-32 of no data, 00000001. The directory is written even when it holds no record, because
  // a position at the file's end is refused on reading.
  EXPECT_EQ(bytes.mid(256), QByteArray::fromHex("78da030000000001"));
}

TEST_F(ThumbCacheFile, ReadsBackWhatItWrote)
{
  const QByteArray jpeg = SolidJpeg(10, 6, Qt::green);
  {
    auto file = TJPGStreamer::CreateAsFileStream(Path(), TJPGFileMode::jfmCreate);
    ASSERT_TRUE(file->Add(EntryWithData("x.jpg", jpeg, 44000.125, 5000000000LL, 640, 480)));
    ASSERT_TRUE(file->Add(EntryWithData("y.jpg", jpeg, 1, 2, 3, 4, true)));
    ASSERT_TRUE(file->UpdateFile());
  }
  auto file = OpenRead(Path());
  // With true, Load reads each entry's JPEG along with the directory, so JPGData can be compared
  // without a call to LoadEntryData.
  ASSERT_TRUE(file->Load(true));
  ASSERT_EQ(file->Count(), 2);
  const TJPGEntry& x = *file->Directory()[0];
  EXPECT_EQ(x.FileName(), "x.jpg");
  EXPECT_EQ(x.FileDateUTC(), 44000.125);
  EXPECT_EQ(x.FileSize(), 5000000000LL);
  EXPECT_EQ(x.OrgWidth(), 640u);
  EXPECT_EQ(x.OrgHeight(), 480u);
  EXPECT_EQ(x.ID(), 1);
  EXPECT_FALSE(x.Modified());
  EXPECT_FALSE(x.RedCross());
  EXPECT_EQ(x.JPGData(), jpeg);
  EXPECT_TRUE(file->Directory()[1]->RedCross());
  EXPECT_EQ(file->Directory()[1]->ID(), 2);
  TBitmap bitmap;
  ASSERT_TRUE(file->GetBitmap(file->Directory()[1], bitmap));
  EXPECT_EQ(bitmap.Width(), 10);
  EXPECT_EQ(bitmap.Height(), 6);
}

TEST_F(ThumbCacheFile, DataAddedAfterADirectoryReplacesIt)
{
  const QByteArray jpeg = SolidJpeg(8, 8, Qt::red);
  auto file = TJPGStreamer::CreateAsFileStream(Path(), TJPGFileMode::jfmCreate);
  ASSERT_TRUE(file->Add(EntryWithData("one.jpg", jpeg)));
  ASSERT_TRUE(file->UpdateFile());
  // After an update the next free position is where the directory begins, not where the file ends.
  // The next data entry therefore overwrites the directory, and until UpdateFile runs again the
  // file has no valid one at that place.
  const std::uint32_t firstDir = file->NextFreePos();
  ASSERT_TRUE(file->UpdateFile());  // nothing changed: nothing written
  ASSERT_TRUE(file->Add(EntryWithData("two.jpg", jpeg)));
  ASSERT_TRUE(file->UpdateFile());
  file.reset();

  const QByteArray bytes = testenv::ReadFile(Path());
  const cachefix::TParsed parsed = ParseCacheFile(bytes);
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(DataAt(bytes, firstDir), jpeg);  // the new data sits where the old directory was
  EXPECT_EQ(parsed.header.dirPos, firstDir + 4 + std::uint32_t(jpeg.size()));
  EXPECT_EQ(parsed.header.dirPos + parsed.directory.size(), bytes.size());
  ASSERT_EQ(parsed.records.size(), 2u);
  EXPECT_EQ(StoredName(parsed.records[1]), "two.jpg");
  EXPECT_EQ(parsed.records[1].dataPos, firstDir);
}

// ---------------------------------------------------------------- names

struct TCutRow {
  const char* name;
  QString text;
  // The name field of a record is 1,024 bytes and keeps one for the closing zero, so at most 1,023
  // bytes of UTF-8 are stored.
  int storedBytes;
};
PICROVA_PRINT_ROW_BY_NAME(TCutRow)

class ThumbCacheNameCut : public ThumbCacheFile, public testing::WithParamInterface<TCutRow> {};

TEST_P(ThumbCacheNameCut, StoresWholeCharactersOnly)
{
  const TCutRow& row = GetParam();
  {
    auto file = TJPGStreamer::CreateAsFileStream(Path(), TJPGFileMode::jfmCreate);
    ASSERT_TRUE(file->Add(EntryWithData(row.text, SolidJpeg(8, 8, Qt::red))));
    ASSERT_TRUE(file->UpdateFile());
  }
  const cachefix::TParsed parsed = ParseCacheFile(testenv::ReadFile(Path()));
  ASSERT_TRUE(parsed.ok);
  ASSERT_EQ(parsed.records.size(), 1u);
  const QByteArray stored = StoredName(parsed.records[0]);
  EXPECT_EQ(stored.size(), row.storedBytes);
  EXPECT_TRUE(row.text.toUtf8().startsWith(stored));
  // QString::fromUtf8 puts a replacement character in place of a broken sequence, so a character
  // cut in half would come back as other bytes than were stored.
  EXPECT_EQ(QString::fromUtf8(stored).toUtf8(), stored);  // valid UTF-8, nothing cut in half
}

// An "é" takes two bytes: after 1,021 letters it ends at 1,023 and fits, after 1,022 it would need
// 1,024 and is dropped whole. The emoji takes four, so after 1,020 letters it goes as a whole too,
// although three of its bytes would have fitted.
INSTANTIATE_TEST_SUITE_P(
  Rows, ThumbCacheNameCut,
  testing::Values(TCutRow{"fits", QString(1021, u'a') + QStringLiteral("é"), 1023},
                  TCutRow{"two_byte_char_cut", QString(1022, u'a') + QStringLiteral("é"), 1022},
                  TCutRow{"four_byte_char_cut", QString(1020, u'a') + QStringLiteral("😀"), 1020},
                  TCutRow{"ascii_cut", QString(2000, u'b'), 1023}),
  [](const auto& info) { return std::string(info.param.name); });

struct TReadNameRow {
  const char* name;
  // These are the bytes as they stand in the record, not text; they need not be valid UTF-8 or end
  // in a zero.
  QByteArray stored;
  QString expected;  // empty: the record is dropped
};
PICROVA_PRINT_ROW_BY_NAME(TReadNameRow)

class ThumbCacheStoredName : public ThumbCacheFile,
                             public testing::WithParamInterface<TReadNameRow> {};

TEST_P(ThumbCacheStoredName, ReadsSafeNamesOnly)
{
  const TReadNameRow& row = GetParam();
  TRecord hostile;
  hostile.name = row.stored;
  TRecord plain;
  plain.name = "plain.jpg";
  // The plain record comes second on purpose: it has to be read in every row, which shows that a
  // refused name costs its own record only and does not end the directory.
  testenv::WriteFile(Path(), BuildCacheFile({hostile, plain}, {}).bytes);
  auto file = OpenRead(Path());
  ASSERT_TRUE(file->Load(false));
  QStringList names;
  for (int i = 0; i < file->Count(); ++i)
    names.append(file->Directory()[i]->FileName());
  QStringList expected;
  if (!row.expected.isEmpty())
    expected.append(row.expected);
  expected.append(QStringLiteral("plain.jpg"));
  EXPECT_EQ(names, expected);
}

// The byte E9 before a dot is no valid UTF-8, so that name is read in the code page and gives the
// same "é". Of 1,024 bytes without a closing zero the last is given up. Dots are refused only when
// they are the whole name or when a separator comes with them; a slash or a backslash anywhere
// drops the record.
INSTANTIATE_TEST_SUITE_P(
  Rows, ThumbCacheStoredName,
  testing::Values(TReadNameRow{"utf8", "caf\xC3\xA9.jpg", QStringLiteral("café.jpg")},
                  TReadNameRow{"ansi_fallback", "caf\xE9.jpg", QStringLiteral("café.jpg")},
                  TReadNameRow{"unterminated_1024_bytes", QByteArray(1024, 'n'), QString(1023, u'n')},
                  TReadNameRow{"dots_inside", "..a..jpg", QStringLiteral("..a..jpg")},
                  TReadNameRow{"parent_path", "../../x/a.jpg", QString()},
                  TReadNameRow{"sub_folder", "a/b.jpg", QString()},
                  TReadNameRow{"backslash", "a\\b.jpg", QString()},
                  TReadNameRow{"dot", ".", QString()},
                  TReadNameRow{"dot_dot", "..", QString()},
                  TReadNameRow{"empty", "", QString()},
                  TReadNameRow{"absolute", "/etc/a.jpg", QString()}),
  [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- damaged files

struct TDamageRow {
  const char* name;
  // Changes the finished file in place before it is written to disk; dirPos is where its directory
  // begins, which the rows need that work on the compressed records.
  std::function<void(QByteArray& file, std::uint32_t dirPos)> damage;
  bool loads;
  int entries;
};
PICROVA_PRINT_ROW_BY_NAME(TDamageRow)

void PutU32At(QByteArray& bytes, int at, std::uint32_t value)
{
  // Four bytes replace four, so nothing behind them moves. The rows use it on the header's 32-bit
  // fields: file size at 36, first data at 40, directory position at 44 and record count at 48.
  bytes.replace(at, 4, U32(value));
}

class ThumbCacheDamage : public ThumbCacheFile, public testing::WithParamInterface<TDamageRow> {};

TEST_P(ThumbCacheDamage, LoadsWhatIsSoundAndNothingElse)
{
  const TDamageRow& row = GetParam();
  TRecord a;
  a.name = "a.jpg";
  a.id = 1;
  TRecord b;
  b.name = "b.jpg";
  b.id = 2;
  const QByteArray jpeg = SolidJpeg(8, 8, Qt::red);
  cachefix::TBuilt built = BuildCacheFile({a, b}, {jpeg, jpeg});
  row.damage(built.bytes, built.dirPos);
  testenv::WriteFile(Path(), built.bytes);

  auto file = OpenRead(Path());
  // Only the directory is read at this point. A refused file must leave the list empty, so a
  // caller that overlooks the result finds no half-read entries.
  EXPECT_EQ(file->Load(false), row.loads);
  EXPECT_EQ(file->Count(), row.entries);
  for (int i = 0; i < file->Count(); ++i) {
    // Loading the data afterwards shows that the positions in the surviving records still lead to
    // the right JPEG.
    ASSERT_TRUE(file->LoadEntryData(*file->Directory()[i]));
    EXPECT_EQ(file->Directory()[i]->JPGData(), jpeg);
  }
}

// The directory position has to lie behind the header and before the file's end: 100 is refused,
// and so is the end itself. Cutting four bytes takes away just the Adler-32, and the whole
// directory is refused though its records would still inflate. A count below the records stored is
// no damage: reading stops there, and a count of 0 gives a valid file without entries.
INSTANTIATE_TEST_SUITE_P(
  Rows, ThumbCacheDamage,
  testing::Values(
    TDamageRow{"intact", [](QByteArray&, std::uint32_t) {}, true, 2},
    TDamageRow{"magic_one_byte", [](QByteArray& f, std::uint32_t) { f[3] = char(f[3] ^ 1); },
               false, 0},
    TDamageRow{"magic_without_escape", [](QByteArray& f, std::uint32_t) { f[25] = 'X'; }, false, 0},
    TDamageRow{"magic_unterminated",
               [](QByteArray& f, std::uint32_t) { f.replace(26, 6, QByteArray(6, 'Z')); }, false, 0},
    TDamageRow{"version_257", [](QByteArray& f, std::uint32_t) { f.replace(32, 2, cachefix::U16(257)); },
               false, 0},
    TDamageRow{"header_size_255",
               [](QByteArray& f, std::uint32_t) { f.replace(34, 2, cachefix::U16(255)); }, false, 0},
    TDamageRow{"short_header", [](QByteArray& f, std::uint32_t) { f.truncate(255); }, false, 0},
    TDamageRow{"dir_pos_past_end",
               [](QByteArray& f, std::uint32_t) { PutU32At(f, 44, std::uint32_t(f.size() + 10)); },
               false, 0},
    TDamageRow{"dir_pos_at_end",
               [](QByteArray& f, std::uint32_t) { PutU32At(f, 44, std::uint32_t(f.size())); }, false, 0},
    TDamageRow{"dir_pos_in_header", [](QByteArray& f, std::uint32_t) { PutU32At(f, 44, 100); }, false,
               0},
    TDamageRow{"directory_bit_flipped",
               [](QByteArray& f, std::uint32_t dir) {
                 // The middle of the directory is hit, far from the zlib header. The change either
                 // breaks the deflate codes or leaves records that no longer match the checksum,
                 // and both must refuse the file.
                 const int at = int(dir) + (f.size() - int(dir)) / 2;
                 f[at] = char(f[at] ^ 0x10);
               },
               false, 0},
    TDamageRow{"directory_cut", [](QByteArray& f, std::uint32_t) { f.chop(4); }, false, 0},
    // More records than the stream could hold at deflate's best: damage.
    TDamageRow{"huge_count_short_stream",
               [](QByteArray& f, std::uint32_t) { PutU32At(f, 48, 0xFFFFFFFFu); }, false, 0},
    TDamageRow{"count_below_records", [](QByteArray& f, std::uint32_t) { PutU32At(f, 48, 1); }, true,
               1},
    TDamageRow{"count_zero", [](QByteArray& f, std::uint32_t) { PutU32At(f, 48, 0); }, true, 0},
    TDamageRow{"size_and_first_data_ignored",
               [](QByteArray& f, std::uint32_t) {
                 PutU32At(f, 36, 0xDEADBEEF);
                 PutU32At(f, 40, 7);
               },
               true, 2},
    TDamageRow{"trailing_short_record",
               [](QByteArray& f, std::uint32_t dir) {
                 QByteArray raw;
                 // ASSERT_TRUE returns from this lambda only; the test itself would go on with the
                 // file as it was.
                 ASSERT_TRUE(cachefix::Inflate(f.mid(dir), &raw));
                 f = f.left(dir) + cachefix::Zlib9(raw + QByteArray(100, 'q'));
                 // The count is raised to 3 so that the reader goes on to the 100 odd bytes behind
                 // the second record. They are too few for a record of 2,048, so they are left out
                 // and the two whole ones are kept.
                 PutU32At(f, 48, 3);
               },
               true, 2}),
  [](const auto& info) { return std::string(info.param.name); });

// A stream over bytes in memory that counts what is read from it.
class TCountingStream : public QIODevice {
public:
  explicit TCountingStream(const QByteArray& bytes) : FBytes(bytes)
  {
    // Unbuffered matters here: QIODevice would otherwise read ahead into a buffer of its own, and
    // the count would include bytes the streamer never asked for.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  qint64 BytesRead() const { return FRead; }
  qint64 size() const override { return FBytes.size(); }

protected:
  qint64 readData(char* data, qint64 maxSize) override
  {
    // The base class keeps the position, and its seek() moves it. The clamp gives 0 at the end of
    // the bytes and also for a position beyond it, where the difference is negative.
    const qint64 count = std::clamp<qint64>(FBytes.size() - pos(), 0, maxSize);
    std::memcpy(data, FBytes.constData() + pos(), size_t(count));
    FRead += count;
    return count;
  }
  // The device is open for reading only; -1 is QIODevice's sign for a failed write.
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray FBytes;
  qint64 FRead = 0;
};

struct TCountRow {
  const char* name;
  // The header's count, from the size of the compressed directory.
  std::function<std::uint32_t(qint64 compressed)> count;
  bool loads;
  int entries;
};
PICROVA_PRINT_ROW_BY_NAME(TCountRow)

// The most records a stream of this size can hold at deflate's best ratio.
std::uint32_t MostRecords(qint64 compressed)
{
  // Deflate cannot shrink data by more than about 1032 to 1, and a record is 2,048 bytes. A stream
  // of 4,000 bytes thus holds at most 4000 * 1032 / 2048 = 2,015 records. Multiplying first keeps
  // the precision, and the 64-bit type keeps the product from overflowing. The reader's own limit
  // must round the same way, since the rows test both sides of it.
  return std::uint32_t(compressed * 1032 / 2048);
}

class ThumbCacheCount : public testing::TestWithParam<TCountRow> {};

TEST_P(ThumbCacheCount, InflatesNoMoreThanTheCountAndTheStreamCanHold)
{
  // 200 records whose unused bytes are noise, so the directory does not
  // compress: what is read of it is what is inflated.
  std::mt19937 noise(7);
  QByteArray records;
  for (int i = 0; i < 200; ++i) {
    TRecord r;
    r.name = "n" + QByteArray::number(i) + ".jpg";
    r.id = std::uint32_t(i + 1);
    QByteArray record = cachefix::RecordBytes(r);
    // Noise starts behind the name and its closing zero, in the unused rest of the 1,024-byte name
    // field. The bytes from 1024 to 1067 hold the record's other fields and stay as they are; what
    // follows up to 2,048 is noise again.
    for (int at = 100; at < 1024; ++at)
      record[at] = char(noise());
    for (int at = 1068; at < 2048; ++at)
      record[at] = char(noise());
    records += record;
  }
  const QByteArray directory = cachefix::Zlib9(records);
  // The count can be worked out only now, because the limit depends on the compressed size.
  const std::uint32_t count = GetParam().count(directory.size());
  const QByteArray file =
    cachefix::HeaderBytes(std::uint32_t(256 + directory.size()), 256, count) + directory;

  TCountingStream stream(file);
  TJPGStreamer streamer(&stream);
  EXPECT_EQ(streamer.Load(false), GetParam().loads);
  EXPECT_EQ(streamer.Count(), GetParam().entries);
  // The header, then at most the records counted and what the inflater takes
  // in at one time (64 KiB); of a refused count nothing past the header.
  const qint64 bound = GetParam().loads ? 256 + qint64(count) * 2048 + 65536 : 256;
  // For high counts the bound exceeds the file, and then the total read may not pass the file's
  // own size.
  EXPECT_LE(stream.BytesRead(), std::min<qint64>(bound, file.size()));
}

// The highest count allowed is far above the 200 records stored, and the load still succeeds: the
// stream's end closes the directory, and the count is an upper limit only. One more than the limit
// is refused from the header alone.
INSTANTIATE_TEST_SUITE_P(
  Rows, ThumbCacheCount,
  testing::Values(
    TCountRow{"all_records", [](qint64) { return 200u; }, true, 200},
    TCountRow{"fewer_than_stored", [](qint64) { return 3u; }, true, 3},
    TCountRow{"as_many_as_the_stream_can_hold", MostRecords, true, 200},
    TCountRow{"one_more_than_the_stream_can_hold",
              [](qint64 compressed) { return MostRecords(compressed) + 1; }, false, 0},
    TCountRow{"count_of_a_damaged_header", [](qint64) { return 0x7FFFFFFFu; }, false, 0}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbCacheFile, DataEntriesOutsideTheDataAreaHoldNoThumbnail)
{
  const QByteArray jpeg = SolidJpeg(8, 8, Qt::red);
  // Data area: a good entry, a zero length, a huge length, and a length
  // that runs one byte into the directory.
  QByteArray area = U32(std::uint32_t(jpeg.size())) + jpeg;
  // The area will be written right behind the 256-byte header, so its size so far plus 256 is the
  // file position of the next entry.
  const std::uint32_t zeroPos = 256 + std::uint32_t(area.size());
  area += U32(0);
  const std::uint32_t hugePos = 256 + std::uint32_t(area.size());
  // In 32 bits this length wraps round: the position plus 4 plus 0xFFFFFFF0 comes out 12 below the
  // position and would seem to lie well inside the data area. The check must not be fooled by that
  // sum.
  area += U32(0xFFFFFFF0u) + "abcd";
  const std::uint32_t pastPos = 256 + std::uint32_t(area.size());
  area += U32(5) + "abcd";
  const std::uint32_t dirPos = 256 + std::uint32_t(area.size());

  const std::vector<std::pair<const char*, std::uint32_t>> positions = {
    {"good", 256},         {"before_data", 100},       {"at_directory", dirPos},
    {"past_directory", dirPos + 50}, {"zero_length", zeroPos}, {"huge_length", hugePos},
    {"runs_past", pastPos}};
  QByteArray records;
  for (const auto& [name, pos] : positions) {
    TRecord r;
    r.name = name;
    r.dataPos = pos;
    records += cachefix::RecordBytes(r);
  }
  const QByteArray directory = cachefix::Zlib9(records);
  testenv::WriteFile(Path(), cachefix::HeaderBytes(0, dirPos, std::uint32_t(positions.size())) +
                               area + directory);

  auto file = OpenRead(Path());
  // The result is false, yet all seven entries stay in the list. Unlike a damaged directory, bad
  // data costs only the thumbnail, and the name and other fields remain usable.
  EXPECT_FALSE(file->Load(true));  // not all data could be read
  ASSERT_EQ(file->Count(), int(positions.size()));
  for (int i = 0; i < file->Count(); ++i) {
    TJPGEntry& entry = *file->Directory()[i];
    SCOPED_TRACE(entry.FileName().toStdString());
    const bool good = entry.FileName() == "good";
    EXPECT_EQ(file->LoadEntryData(entry), good);
    EXPECT_EQ(entry.HasData(), good);
    TBitmap bitmap;
    // An entry without data makes GetBitmap return false and does not raise an error; the
    // exception is for data that is there but cannot be decoded.
    EXPECT_EQ(file->GetBitmap(&entry, bitmap), good);
  }
}

TEST_F(ThumbCacheFile, ADamagedThumbnailRaisesTheCodecError)
{
  auto entry = EntryWithData("bad.jpg", QByteArray("\xFF\xD8not a jpeg at all", 19));
  TBitmap bitmap;
  // The two ways to the picture report the same damage differently: GetBitmap throws, while
  // GetJPGImage returns false. A caller of GetBitmap has to be ready for both a false result and
  // an exception.
  EXPECT_THROW(entry->GetBitmap(bitmap), EInvalidGraphic);
  TJPEGImage jpg;
  EXPECT_FALSE(entry->GetJPGImage(jpg));
}

TEST_F(ThumbCacheFile, AThumbnailLargerThanAnyBoxIsNotDecoded)
{
  // Its decoding would take a photo's time, on the thread that paints.
  const auto entry = EntryWithData("a.jpg", SolidJpeg(kMaxThumbnailSide + 1, 8, Qt::blue));
  TBitmap bitmap;
  // The limit holds for each side by itself and includes the limit: one pixel more in width is
  // refused though the height is only 8, and a height of exactly kMaxThumbnailSide is decoded.
  // After a refusal the bitmap stays empty.
  EXPECT_FALSE(entry->GetBitmap(bitmap));
  EXPECT_TRUE(bitmap.Empty());
  const auto largest = EntryWithData("b.jpg", SolidJpeg(8, kMaxThumbnailSide, Qt::blue));
  ASSERT_TRUE(largest->GetBitmap(bitmap));
  EXPECT_EQ(bitmap.Height(), kMaxThumbnailSide);
}

TEST_F(ThumbCacheFile, ThumbnailsAreProgressiveJpegs)
{
  TJPGEntry entry("p.jpg", 0, 0, 0, 0, false);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(entry.SetBitmap(picture));
  EXPECT_EQ(entry.Width(), 40u);
  EXPECT_EQ(entry.Height(), 30u);
  const TJpegHeader header = ReadJpegHeader(entry.JPGData());
  EXPECT_TRUE(header.progressive);
  EXPECT_EQ(header.width, 40);
  // Setting an empty image fails and also drops the JPEG held before, so a failed SetBitmap does
  // not leave the old thumbnail in the entry.
  EXPECT_FALSE(entry.SetBitmap(QImage()));
  EXPECT_FALSE(entry.HasData());
}

// ---------------------------------------------------------------- IDs

TEST(ThumbCacheIds, NewIdsFollowTheHighestSeen)
{
  // The flag says whether an ID the entry brings is kept; an entry without one gets the next in
  // either case. After 1 and 2, the kept 7 raises the highest seen to 7, and the kept 5 does not
  // lower it. The last entry's 3 is not kept, so it becomes 8.
  TJPGEntryList list;
  list.Add(std::make_unique<TJPGEntry>("a", 0, 0, 0, 0, false), true);
  list.Add(std::make_unique<TJPGEntry>("b", 0, 0, 0, 0, false), true);
  EXPECT_EQ(list[0]->ID(), 1);
  EXPECT_EQ(list[1]->ID(), 2);
  auto seven = std::make_unique<TJPGEntry>("c", 0, 0, 0, 0, false);
  seven->SetID(7);
  list.Add(std::move(seven), true);
  EXPECT_EQ(list[2]->ID(), 7);
  auto five = std::make_unique<TJPGEntry>("d", 0, 0, 0, 0, false);
  five->SetID(5);
  list.Add(std::move(five), true);
  EXPECT_EQ(list[3]->ID(), 5);
  auto given = std::make_unique<TJPGEntry>("e", 0, 0, 0, 0, false);
  given->SetID(3);
  list.Add(std::move(given), false);  // an ID not to be kept
  EXPECT_EQ(list[4]->ID(), 8);
}

TEST_F(ThumbCacheFile, IdsReadFromAFileRaiseTheNextId)
{
  TRecord seven;
  seven.name = "seven.jpg";
  seven.id = 7;
  TRecord wild;
  wild.name = "wild.jpg";
  wild.id = 0xFFFFFFFFu;  // beyond the signed range: given a new one
  testenv::WriteFile(Path(), BuildCacheFile({seven, wild}, {}).bytes);
  auto file = OpenRead(Path());
  ASSERT_TRUE(file->Load(false));
  EXPECT_EQ(file->Directory()[0]->ID(), 7);
  EXPECT_EQ(file->Directory()[1]->ID(), 8);
  // The 8 handed out while reading counts as seen too, so an entry added later gets 9 and no ID is
  // given twice.
  file->Directory().Add(std::make_unique<TJPGEntry>("new.jpg", 0, 0, 0, 0, false), false);
  EXPECT_EQ(file->Directory()[2]->ID(), 9);
}

// ---------------------------------------------------------------- names put in a folder

struct TPutInFolderRow {
  const char* name;
  QString stored;  // the entry's name as a cache file gives it
  // The folder ends with its slash, since the full name is made by simply joining the two.
  QString folder;
};
PICROVA_PRINT_ROW_BY_NAME(TPutInFolderRow)

class ThumbCachePutInFolder : public testing::TestWithParam<TPutInFolderRow> {};

// A read folder's entries share its lower-cased path; every lookup and the
// name written back see what a full SetFileName would have made.
TEST_P(ThumbCachePutInFolder, GivesWhatSetFileNameGives)
{
  const TPutInFolderRow& row = GetParam();
  TJPGEntry put(row.stored, 0, 0, 0, 0, false);
  // The lower-cased folder is passed in beside the folder, so a caller with many entries folds it
  // once. It has to be made with LowerCaseAZ from the same folder, or the lookups would not match
  // what SetFileName gives.
  put.PutInFolder(row.folder, LowerCaseAZ(row.folder));
  TJPGEntry set(row.folder + row.stored, 0, 0, 0, 0, false);
  EXPECT_EQ(put.FileName(), set.FileName());
  EXPECT_EQ(put.IntPath(), set.IntPath());
  EXPECT_EQ(put.IntName(), set.IntName());
  EXPECT_EQ(put.ExactPath(), set.ExactPath());
  EXPECT_EQ(put.ExactName(), set.ExactName());
}

// In the row with a folder part the stored name brings "sub/" along, so the given folder alone is
// not the entry's whole path. With an empty name the full name is just the folder.
INSTANTIATE_TEST_SUITE_P(
  Rows, ThumbCachePutInFolder,
  testing::Values(TPutInFolderRow{"plain", "a.jpg", "/fotos/"},
                  TPutInFolderRow{"mixed_case", "Zeta_[1].JPG", "/Fotos/Urlaub 2020/"},
                  TPutInFolderRow{"non_ascii", "\u00c4pfel.jpg", "/B\u00e4ume/"},
                  TPutInFolderRow{"with_a_folder_part", "sub/B.jpg", "/Fotos/"},
                  TPutInFolderRow{"empty_name", "", "/x/"}),
  [](const auto& info) { return std::string(info.param.name); });

// Read straight into a folder, the entries are what reading them bare and
// putting them in the folder makes: plain, mixed-case, UTF-8 and code-page
// names alike.
TEST_F(ThumbCacheFile, ReadIntoAFolderNamesEntriesAsPutInFolderDoes)
{
  std::vector<TRecord> records(4);
  records[0].name = "a.jpg";
  records[1].name = "Zeta_[1].JPG";
  records[2].name = "\xc3\x84pfel.jpg";  // UTF-8
  records[3].name = "B\xe4ume.jpg";       // not UTF-8: the code page's
  testenv::WriteFile(Path(), BuildCacheFile(records, {}).bytes);
  const QString folder = QStringLiteral("/Fotos/Urlaub 2020/");
  auto read = OpenRead(Path());
  // The folder given to Load goes in front of each name while the records are read; the second
  // reader gets bare names and adds the folder afterwards.
  ASSERT_TRUE(read->Load(false, folder));
  auto bare = OpenRead(Path());
  ASSERT_TRUE(bare->Load(false));
  ASSERT_EQ(read->Count(), 4);
  ASSERT_EQ(bare->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    TJPGEntry& put = *bare->Directory()[i];
    put.PutInFolder(folder, LowerCaseAZ(folder));
    const TJPGEntry& entry = *read->Directory()[i];
    EXPECT_EQ(entry.FileName(), put.FileName());
    EXPECT_EQ(entry.IntPath(), put.IntPath());
    EXPECT_EQ(entry.IntName(), put.IntName());
    EXPECT_EQ(entry.ExactPath(), put.ExactPath());
  }
  EXPECT_EQ(read->Directory()[2]->FileName(), folder + QStringLiteral("\u00c4pfel.jpg"));
}

// A directory of many records is read in batches, made on other threads:
// the entries still come in the file's order with the IDs of a read one by
// one, an unsafe name is still left out, and a header that counts fewer
// records than the stream holds still ends the directory at its count.
TEST_F(ThumbCacheFile, ALargeDirectoryReadsInTheFilesOrder)
{
  constexpr int kRecords = 1500;
  std::vector<TRecord> records(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    records[std::size_t(i)].name = QStringLiteral("f%1.jpg").arg(i, 4, 10, QChar(u'0')).toLatin1();
    records[std::size_t(i)].id = std::uint32_t(i + 1);
  }
  // The highest ID before this record is 700, so it becomes 701, which is also what the loop below
  // expects of it. If IDs were given only after all records had been read, it would be 1,501.
  records[700].id = 0;           // given the next one: 701
  records[900].name = "../x";    // could leave its folder
  const cachefix::TBuilt built = BuildCacheFile(records, {});
  testenv::WriteFile(Path(), built.bytes);
  auto file = OpenRead(Path());
  ASSERT_TRUE(file->Load(false, QStringLiteral("/p/")));
  ASSERT_EQ(file->Count(), kRecords - 1);
  // k counts the entries kept and i the records written; from the record left out at 900 on, k is
  // one behind.
  for (int i = 0, k = 0; i < kRecords; ++i) {
    if (i == 900)
      continue;
    const TJPGEntry& entry = *file->Directory()[k++];
    ASSERT_EQ(entry.FileName(), QStringLiteral("/p/") + QString::fromLatin1(records[std::size_t(i)].name));
    ASSERT_EQ(entry.ID(), i + 1);
  }

  QByteArray counted = built.bytes;
  // Only the header's count changes, to 1,000, while the stream still holds 1,500 records. Records
  // 0 to 999 are read and 900 is dropped, so 999 entries remain and f0999.jpg stands last, at
  // index 998.
  counted.replace(48, 4, U32(1000));
  testenv::WriteFile(Path(), counted);
  auto fewer = OpenRead(Path());
  ASSERT_TRUE(fewer->Load(false));
  EXPECT_EQ(fewer->Count(), 999);  // the first 1,000 records less the unsafe one
  EXPECT_EQ(fewer->Directory()[998]->FileName(), QStringLiteral("f0999.jpg"));
}

// ---------------------------------------------------------------- lookups

struct TLookupRow {
  const char* name;
  QString query;
  // Where several stored names differ only in case, this is the one whose spelling equals the
  // query, if there is one.
  QString expected;  // the exact stored name; empty: none
  bool ignoringCase;  // any entry equal to `expected` ignoring case will do
};
PICROVA_PRINT_ROW_BY_NAME(TLookupRow)

const QStringList kStored = {
  "/fotos/a.jpg", "/Fotos/a.jpg", "/fotos/B.jpg", "/x/[1].jpg", "/x/_a.jpg", "/x/^.jpg",
  "/x/`.jpg",     "/x/Zeta.jpg",  "/x/alpha.jpg", "/x/ALPHA.jpg", "/x/\\.jpg", "/y/only.JPG",
};

class ThumbCacheLookup : public testing::TestWithParam<TLookupRow> {};

TEST_P(ThumbCacheLookup, FindsTheExactPathFirst)
{
  const TLookupRow& row = GetParam();
  // The streamer needs a device, but nothing is loaded from or written to it here; the test uses
  // the directory in memory only.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TJPGStreamer streamer(&buffer);
  QStringList stored = kStored;
  std::mt19937 random(7);
  // The entries go in shuffled, so the answer cannot rest on the order of adding; the fixed seed
  // makes a failure repeatable.
  std::shuffle(stored.begin(), stored.end(), random);
  for (const QString& name : stored)
    streamer.Directory().Add(std::make_unique<TJPGEntry>(name, 0, 0, 0, 0, false), false);

  const TJPGEntry* found = streamer.FastFindEntryByName(row.query);
  // The table of a fill's lookups answers alike, to the very entry.
  EXPECT_EQ(TJPGNameIndex(streamer.Directory()).Find(row.query), found);
  if (row.expected.isEmpty()) {
    EXPECT_EQ(found, nullptr);
    return;
  }
  ASSERT_NE(found, nullptr);
  // When no spelling matches exactly, as with /x/Alpha.jpg beside alpha.jpg and ALPHA.jpg, either
  // entry is a right answer and only equality without case is asked for.
  if (row.ignoringCase)
    EXPECT_EQ(CompareTextAZ(found->FileName(), row.expected), 0) << found->FileName().toStdString();
  else
    EXPECT_EQ(found->FileName(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
  Rows, ThumbCacheLookup,
  testing::Values(TLookupRow{"exact_lower_folder", "/fotos/a.jpg", "/fotos/a.jpg", false},
                  TLookupRow{"exact_upper_folder", "/Fotos/a.jpg", "/Fotos/a.jpg", false},
                  TLookupRow{"all_upper", "/FOTOS/A.JPG", "/fotos/a.jpg", true},
                  TLookupRow{"name_case", "/fotos/b.jpg", "/fotos/B.jpg", false},
                  TLookupRow{"folder_and_name_case", "/Y/ONLY.jpg", "/y/only.JPG", false},
                  TLookupRow{"exact_of_two_spellings", "/x/ALPHA.jpg", "/x/ALPHA.jpg", false},
                  TLookupRow{"neither_spelling", "/x/Alpha.jpg", "/x/alpha.jpg", true},
                  TLookupRow{"bracket", "/x/[1].jpg", "/x/[1].jpg", false},
                  TLookupRow{"underscore", "/X/_A.JPG", "/x/_a.jpg", false},
                  TLookupRow{"caret", "/x/^.jpg", "/x/^.jpg", false},
                  TLookupRow{"backtick", "/x/`.JPG", "/x/`.jpg", false},
                  TLookupRow{"backslash", "/x/\\.jpg", "/x/\\.jpg", false},
                  TLookupRow{"upper_z", "/x/zeta.jpg", "/x/Zeta.jpg", false},
                  TLookupRow{"missing", "/x/beta.jpg", QString(), false},
                  TLookupRow{"folder_only", "/fotos/", QString(), false},
                  TLookupRow{"none_text", "<none>", QString(), false},
                  TLookupRow{"empty", "", QString(), false}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbCacheLookups, EveryStoredNameIsFoundInAnyOrder)
{
  // Names full of the characters between "Z" and "a", whose order depends on
  // which way case is folded.
  const QString alphabet = QStringLiteral("aZ_[^`]\\bY09");
  std::mt19937 random(11);
  QStringList names;
  for (int i = 0; i < 400; ++i) {
    QString name = QStringLiteral("/d%1/").arg(i % 7 == 0 ? "X" : "x");
    for (int k = 0; k < 4; ++k)
      name += alphabet[int(random() % alphabet.size())];
    // Repeated names are skipped, so an exact lookup has one right answer. The same ending may
    // still occur under both /dX/ and /dx/, which then differ in case only.
    if (!names.contains(name))
      names.append(name);
  }
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TJPGStreamer streamer(&buffer);
  for (const QString& name : names)
    streamer.Directory().Add(std::make_unique<TJPGEntry>(name, 0, 0, 0, 0, false), false);
  // The list is put in order by full name first; the lookups and the index built next then work on
  // the same settled list.
  streamer.Directory().ValidateSortFullName();
  const TJPGNameIndex index(streamer.Directory());
  for (const QString& name : names) {
    const TJPGEntry* exact = streamer.FastFindEntryByName(name);
    ASSERT_NE(exact, nullptr) << name.toStdString();
    EXPECT_EQ(exact->FileName(), name);
    EXPECT_EQ(index.Find(name), exact);
    // The upper-case query equals no stored name, as each begins with a small "d" in its folder,
    // so only the comparison without case can find it. Where two entries match, the index must
    // still choose the same one as the streamer.
    const TJPGEntry* folded = streamer.FastFindEntryByName(name.toUpper());
    ASSERT_NE(folded, nullptr) << name.toStdString();
    EXPECT_EQ(CompareTextAZ(folded->FileName(), name), 0);
    EXPECT_EQ(index.Find(name.toUpper()), folded) << name.toStdString();
  }
}

// ---------------------------------------------------------------- rebuild test

struct TRebuildRow {
  const char* name;
  // The first pair is the size of the original picture, the second that of the thumbnail made from
  // it.
  std::uint32_t orgWidth, orgHeight, width, height;
  bool redCross;
  bool rebuild;
};
PICROVA_PRINT_ROW_BY_NAME(TRebuildRow)

class ThumbCacheRebuild : public testing::TestWithParam<TRebuildRow> {};

TEST_P(ThumbCacheRebuild, ForABoxOf100)
{
  const TRebuildRow& row = GetParam();
  // A thumbnail of the given size, read from a file.
  TRecord record;
  record.name = "r.jpg";
  record.orgWidth = row.orgWidth;
  record.orgHeight = row.orgHeight;
  record.width = row.width;
  record.height = row.height;
  record.redCross = row.redCross ? 1 : 0;
  QBuffer buffer;
  buffer.setData(BuildCacheFile({record}, {}).bytes);
  buffer.open(QIODevice::ReadOnly);
  TJPGStreamer streamer(&buffer);
  ASSERT_TRUE(streamer.Load(false));
  // The entry is only asked about sizes and the red cross flag; the record has no data, and none
  // is needed for the answer.
  EXPECT_EQ(streamer.Directory()[0]->RebuildRecommended(100, 100), row.rebuild);
}

// A thumbnail is kept if it fits the box and touches one side, as 100 x 75 does, or if it shows
// the whole small picture, as 90 x 68 of 90 x 68. The same 90 x 68 made from 4000 x 3000 is
// rebuilt, as the box has room for more. One pixel over the box, 101 x 50, is rebuilt too, and so
// is the placeholder though its size would do.
INSTANTIATE_TEST_SUITE_P(Rows, ThumbCacheRebuild,
                         testing::Values(TRebuildRow{"fills_width", 4000, 3000, 100, 75, false, false},
                                         TRebuildRow{"smaller_box", 4000, 3000, 90, 68, false, true},
                                         TRebuildRow{"whole_small_image", 90, 68, 90, 68, false, false},
                                         TRebuildRow{"placeholder", 90, 68, 90, 68, true, true},
                                         TRebuildRow{"wider_than_box", 4000, 2000, 101, 50, false, true},
                                         TRebuildRow{"taller_than_box", 2000, 4000, 50, 101, false, true},
                                         TRebuildRow{"fills_height", 3000, 4000, 75, 100, false, false},
                                         TRebuildRow{"short_of_height", 3000, 4000, 68, 90, false, true},
                                         TRebuildRow{"square_whole", 60, 60, 60, 60, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- 32-bit offsets

TEST_F(ThumbCacheFile, AnAppendPastTheOffsetRangeIsRefused)
{
  // A sparse file whose data area reaches nearly 4 GiB.
  const std::uint32_t dirPos = 0xFFFFFFF0u;
  {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(cachefix::HeaderBytes(0, dirPos, 0)), 256);
    // Seeking past the end and writing there leaves a hole, which takes no room on disk where the
    // file system supports it; only the header and the eight directory bytes are real.
    ASSERT_TRUE(file.seek(dirPos));
    ASSERT_EQ(file.write(cachefix::Zlib9(QByteArray())), 8);
  }
  QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Opened for writing without truncation: a streamer over the caller's file.
  QFile stream(Path());
  ASSERT_TRUE(stream.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
  TJPGStreamer streamer(&stream);
  ASSERT_TRUE(streamer.Load(false));
  const qint64 size = stream.size();

  // The entry would end at 0xFFFFFFF0 + 4 + 12 = 0x100000000, one more than 32 bits can hold. With
  // 11 bytes it ends at 0xFFFFFFFF and is taken.
  EXPECT_FALSE(streamer.Add(EntryWithData("big.jpg", QByteArray(12, 'x'))));
  const auto big = EntryWithData("big.jpg", QByteArray(12, 'x'));
  // Add takes the entry over, even when it refuses it, so the copying call gets a fresh one, which
  // stays with the caller.
  EXPECT_EQ(streamer.AddCopyOf(*big), nullptr);
  // The refusal has to come before the first byte is written, because new data would go over the
  // directory and damage a file that is still good.
  EXPECT_EQ(stream.size(), size);
  EXPECT_EQ(streamer.Count(), 0);
  EXPECT_EQ(streamer.NextFreePos(), dirPos);

  // Exactly to the last offset still fits.
  EXPECT_TRUE(streamer.Add(EntryWithData("fits.jpg", QByteArray(11, 'y'))));
  EXPECT_EQ(streamer.NextFreePos(), 0xFFFFFFFFu);
  stream.close();
  QFile::remove(Path());
}

// ---------------------------------------------------------------- entries that are no regular files

// The folder may be anyone's: what stands at the cache's name is opened for
// reading only when it is a regular file itself, never through a link, and
// a pipe or a device there is never opened at all.
std::vector<testenv::TReadByName> CacheReaders()
{
  return {{"cache_read_open",
           [](const QString& name) {
             try {
               // Null and EStreamError both count as "not read"; another kind of exception would
               // pass through and fail the test.
               return OpenRead(name) != nullptr;
             } catch (const EStreamError&) {
               return false;
             }
           },
           false}};
}

class ThumbCacheOpenOfSpecialEntry : public testing::TestWithParam<testenv::TSpecialReadRow> {};

TEST_P(ThumbCacheOpenOfSpecialEntry, RefusesAtOnceAllButARegularFile)
{
  QTemporaryDir dir;
  // A regular file under another name, whose content could be reached through the cache's name
  // only if a link there were followed.
  testenv::WriteFile(dir.filePath("elsewhere.dat"), "1");
  testenv::ExpectReadAsItsRuleSays(GetParam(), dir.filePath("picrovai.dat"),
                                   dir.filePath("elsewhere.dat"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ThumbCacheOpenOfSpecialEntry,
                         testing::ValuesIn(testenv::SpecialReadRows(CacheReaders())),
                         testenv::SpecialReadTestName);

TEST_F(ThumbCacheFile, AReadOpenTakesARegularFile)
{
  // One byte is no valid cache file, and the open still succeeds: opening looks at what kind of
  // entry stands there, and the content is judged by Load.
  testenv::WriteFile(Path(), "1");
  EXPECT_NE(OpenRead(Path()), nullptr);
}

}  // namespace
