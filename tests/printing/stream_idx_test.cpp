/*
 * Exercises a file of fixed-size records addressed by record number, along with the byte layout of
 * one record and the rule that names the index after its text file. The tests open the index in
 * one mode, write or seek, then flush, reopen or destroy it and compare the outcome with the file
 * itself. The disk carries the state between these steps, so a test can look at it from outside
 * the class by size, permission bits, link count or raw content. Records buffered by the index
 * reach that outside view after a flush, a reopen or the end of the object's scope.
 */
#include "printing/stream_idx.h"

#include <gtest/gtest.h>

#include "core/files/file_helpers.h"
#include "tests/printing/line_index_fixtures.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ModeOf(const QString& path)
{
  struct stat st {};
  // lstat describes a symbolic link itself instead of its target, so a link could not pass for the
  // file it points to.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    return -1;
  // The mask drops the file type bits: a regular file with mode 0100600 gives 0600. The failure
  // value -1 can equal no masked mode.
  return static_cast<int>(st.st_mode & 0777);
}

// Returns 0 when the path cannot be examined, which differs from both counts the temporary index
// test expects, 2 and 1.
nlink_t LinksOf(const QString& path)
{
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    return 0;
  return st.st_nlink;
}

void ExpectEntry(const TTextLineEntry& got, const TTextLineEntry& expected)
{
  EXPECT_EQ(got.FilePos, expected.FilePos);
  EXPECT_EQ(got.Color, expected.Color);
  EXPECT_EQ(got.Len, expected.Len);
}

TEST(TextLineEntry, IsFourteenLittleEndianBytes)
{
  char bytes[kTextLineEntrySize];
  EncodeTextLineEntry(MakeEntry(0x0102030405060708LL, 0x0000FF, 0xABCD), bytes);
  // The hex literal is split at the field borders: eight bytes of FilePos, four of Color, two of
  // Len, each with the lowest byte first. 0xABCD therefore ends the record as cd ab, and 8 + 4 + 2
  // gives the 14 bytes.
  EXPECT_EQ(QByteArray(bytes, kTextLineEntrySize),
            QByteArray::fromHex("0807060504030201" "ff000000" "cdab"));
  ExpectEntry(DecodeTextLineEntry(bytes), MakeEntry(0x0102030405060708LL, 0x0000FF, 0xABCD));
  // Negative values come back as they were.
  EncodeTextLineEntry(MakeEntry(-2, -1, 65535), bytes);
  // 65535 fills both bytes of Len, so it must come back unsigned, while -2 and -1 must keep their
  // sign.
  ExpectEntry(DecodeTextLineEntry(bytes), MakeEntry(-2, -1, 65535));
}

struct NameCase {
  // Becomes part of the test's name, where googletest accepts no blanks or punctuation and needs
  // each name to be unique within the suite.
  const char* name;
  QString text;
  QString index;
};
PICROVA_PRINT_ROW_BY_NAME(NameCase)

class IndexName : public ::testing::TestWithParam<NameCase> {};

TEST_P(IndexName, ReplacesTheFileNamesExtension)
{
  EXPECT_EQ(IndexFileNameFor(GetParam().text), GetParam().index);
}

// Just the last dot of the file name counts: list.old.txt loses .txt and keeps .old, and a dot in
// a folder name is not taken for an extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, IndexName,
    ::testing::Values(NameCase{"Plain", "/a/list.txt", "/a/list.lox"},
                      NameCase{"NoExtension", "/a/list", "/a/list.lox"},
                      NameCase{"DotInAFolder", "/a.d/list", "/a.d/list.lox"},
                      NameCase{"TwoDots", "/a/list.old.txt", "/a/list.old.lox"},
                      NameCase{"CaseKept", "/A/List.TXT", "/A/List.lox"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamIdx, WritesAndReadsRecordsByNumber)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("sub/folder/x.lox");
  TStreamIdx index(path);
  // Both numbers are -1 until a file is open, which keeps that state apart from 0, the position in
  // a newly emptied file.
  EXPECT_EQ(index.SetIndex(), -1);
  EXPECT_EQ(index.SetsOnFile(), -1);
  ASSERT_TRUE(index.OpenCreate());  // makes the folders
  EXPECT_EQ(index.StreamMode(), TStreamMode::smWrite);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(index.Write(MakeEntry(i * 10, i, static_cast<std::uint16_t>(10))));
  TTextLineEntry entry;
  EXPECT_FALSE(index.Read(entry));  // not in write mode
  // Seeking is refused while writing, and the refusal leaves the position at 3, behind the three
  // records written.
  EXPECT_FALSE(index.SetSetIndex(0));
  EXPECT_EQ(index.SetIndex(), 3);
  ASSERT_TRUE(index.Flush());
  EXPECT_EQ(testenv::ReadFile(path).size(), 3 * kTextLineEntrySize);

  ASSERT_TRUE(index.OpenRead());
  EXPECT_EQ(index.StreamMode(), TStreamMode::smRead);
  EXPECT_EQ(index.SetsOnFile(), 3);
  EXPECT_FALSE(index.Write(MakeEntry(0, 0, 0)));
  ASSERT_TRUE(index.SetSetIndex(2));
  // A read moves on by one record, here from 2 to 3. As 3 is also the record count, the next read
  // fails, yet a later seek to 0 makes the index readable again.
  ASSERT_TRUE(index.Read(entry));
  ExpectEntry(entry, MakeEntry(20, 2, 10));
  EXPECT_EQ(index.SetIndex(), 3);
  EXPECT_FALSE(index.Read(entry));  // past the last record
  ASSERT_TRUE(index.SetSetIndex(0));
  ASSERT_TRUE(index.Read(entry));
  ExpectEntry(entry, MakeEntry(0, 0, 10));
  EXPECT_FALSE(index.SetSetIndex(-1));
}

TEST(StreamIdx, OpenCreateEmptiesAndOpenAppendKeeps)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("x.lox");
  // Five records' worth of filler is enough, because the starting position comes from the file
  // size: 70 bytes / 14 = 5. The appended record brings the file to 84 bytes.
  testenv::WriteFile(path, QByteArray(5 * kTextLineEntrySize, 'z'));
  {
    // The inner scope destroys the index before the size is checked, so the record has reached the
    // disk without a call to Flush.
    TStreamIdx index(path);
    ASSERT_TRUE(index.OpenAppend());
    EXPECT_EQ(index.SetIndex(), 5);
    ASSERT_TRUE(index.Write(MakeEntry(1, 2, 3)));
  }
  EXPECT_EQ(testenv::ReadFile(path).size(), 6 * kTextLineEntrySize);
  {
    TStreamIdx index(path);
    ASSERT_TRUE(index.OpenCreate());
    EXPECT_EQ(index.SetIndex(), 0);
  }
  EXPECT_EQ(testenv::ReadFile(path).size(), 0);
}

TEST(StreamIdx, AppendingCutsATornRecordSoNewOnesStayAligned)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("x.lox");
  char record[kTextLineEntrySize];
  EncodeTextLineEntry(MakeEntry(0, 0, 7), record);
  // The file holds 14 + 4 = 18 bytes, one whole record and a rest. If the rest stayed, the next
  // record would begin at byte 18 and a read of record 1, which begins at byte 14, would mix both.
  testenv::WriteFile(path, QByteArray(record, kTextLineEntrySize) + QByteArray("torn"));
  {
    TStreamIdx index(path);
    ASSERT_TRUE(index.OpenAppend());
    EXPECT_EQ(index.SetIndex(), 1);
    ASSERT_TRUE(index.Write(MakeEntry(7, 0, 9)));
  }
  TStreamIdx index(path);
  ASSERT_TRUE(index.OpenRead());
  EXPECT_EQ(index.SetsOnFile(), 2);
  TTextLineEntry entry;
  ASSERT_TRUE(index.SetSetIndex(1));
  ASSERT_TRUE(index.Read(entry));
  ExpectEntry(entry, MakeEntry(7, 0, 9));
}

TEST(StreamIdx, ExclusiveCreateRefusesAnythingAlreadyThere)
{
  QTemporaryDir dir;
  const QString planted = dir.filePath("planted.lox");
  testenv::WriteFile(planted, "keep");
  TStreamIdx onFile(planted);
  EXPECT_FALSE(onFile.OpenCreate(true));
  EXPECT_EQ(onFile.LastError(), EEXIST);
  EXPECT_EQ(testenv::ReadFile(planted), "keep");

  const QString target = dir.filePath("target");
  testenv::WriteFile(target, "target");
  const QString link = dir.filePath("link.lox");
  // The link counts as an existing entry even though it is not a regular file. Were it followed,
  // the create would empty the target.
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0);
  TStreamIdx onLink(link);
  EXPECT_FALSE(onLink.OpenCreate(true));
  EXPECT_EQ(testenv::ReadFile(target), "target");

  const QString fresh = dir.filePath("fresh.lox");
  TStreamIdx created(fresh);
  ASSERT_TRUE(created.OpenCreate(true));
  EXPECT_EQ(ModeOf(fresh), 0600);
}

TEST(StreamIdx, TemporaryIndexLivesUntilClosedForGood)
{
  QString first;
  {
    TStreamIdx index("/unused/name.lox");
    ASSERT_TRUE(index.OpenWriteTempFile());
    EXPECT_TRUE(index.TempFile());
    // Opening a temporary file replaces the name given to the constructor, so the path has to be
    // asked for afterwards.
    first = index.FileName();
    EXPECT_TRUE(first.startsWith(GetTempFolder()));
    EXPECT_EQ(ModeOf(first), 0600);
    ASSERT_TRUE(index.Write(MakeEntry(0, 0, 2)));

    // Reopening by name keeps the file and its records.
    ASSERT_TRUE(index.OpenRead());
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(index.SetsOnFile(), 1);
    ASSERT_TRUE(index.OpenAppend());
    EXPECT_EQ(index.SetIndex(), 1);
    ASSERT_TRUE(index.Write(MakeEntry(2, 0, 2)));
    ASSERT_TRUE(index.OpenRead());
    EXPECT_EQ(index.SetsOnFile(), 2);

    // A new temporary index replaces the old one for good. Its name is
    // drawn anew and may even be the old one's again, so the old file is
    // told by a second link of its own: once that is its only name, the
    // old index's name is gone.
    QTemporaryDir hold;
    const QString held = hold.filePath("old.lox");
    // A hard link needs both names on one file system, so the holding folder must share it with
    // the temporary index.
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(held).constData()), 0);
    ASSERT_EQ(LinksOf(held), 2);
    ASSERT_TRUE(index.OpenWriteTempFile());
    EXPECT_EQ(LinksOf(held), 1);
    EXPECT_TRUE(index.FileName().startsWith(GetTempFolder()));
    ASSERT_TRUE(index.OpenRead());
    EXPECT_EQ(index.SetsOnFile(), 0) << "none of the old index's records";
    // The name is fetched again because leaving the scope has to delete the second temporary file,
    // not the first, which is already gone.
    first = index.FileName();
  }
  EXPECT_FALSE(QFileInfo::exists(first));

  TStreamIdx closed("/unused/name.lox");
  ASSERT_TRUE(closed.OpenWriteTempFile());
  // Taken before Close so that the check does not depend on what FileName returns afterwards.
  // Close deletes the temporary file at once, without waiting for the destructor.
  const QString name = closed.FileName();
  closed.Close();
  EXPECT_FALSE(QFileInfo::exists(name));
  EXPECT_FALSE(closed.IsOpen());
}

TEST(StreamIdx, CacheWrapperHoldsRecordsUntilFlushed)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("x.lox");
  TStreamIdx index(path);
  ASSERT_TRUE(index.OpenCreate());
  index.CreateCacheWrapper();
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(index.Write(MakeEntry(i, 0, 1)));
  // All 100 records, 1400 bytes, are still held in memory here. A reader of the file sees nothing
  // of them until Flush.
  EXPECT_EQ(QFileInfo(path).size(), 0);
  ASSERT_TRUE(index.Flush());
  EXPECT_EQ(QFileInfo(path).size(), 100 * kTextLineEntrySize);

  ASSERT_TRUE(index.OpenRead());
  index.CreateCacheWrapper();
  TTextLineEntry entry;
  // Jumping to the last record and then back to 3 shows that the cache follows a seek in both
  // directions instead of serving records in sequence.
  ASSERT_TRUE(index.SetSetIndex(99));
  ASSERT_TRUE(index.Read(entry));
  EXPECT_EQ(entry.FilePos, 99);
  ASSERT_TRUE(index.SetSetIndex(3));
  ASSERT_TRUE(index.Read(entry));
  EXPECT_EQ(entry.FilePos, 3);
}

TEST(StreamIdx, OpenReadOfAMissingFileFails)
{
  QTemporaryDir dir;
  TStreamIdx index(dir.filePath("none.lox"));
  EXPECT_FALSE(index.OpenRead());
  EXPECT_FALSE(index.IsOpen());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.lox")));
}

}  // namespace
