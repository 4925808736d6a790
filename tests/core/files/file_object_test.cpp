/*
 * Runs TFile on real files in a temporary folder and checks its answers, its error codes and, in
 * many tests, the bytes read back after Close. Sharing is tested with several TFile objects on one
 * path within a single process, so a refusal comes from the open another object still holds. The
 * chunk tests depend on a stack inside the object: WriteMarkHeader writes a header and stacks it,
 * UpdateHeader takes the latest one off and fills in its size, so updates must run in the reverse
 * order of the writes.
 */
#include "core/files/file_object.h"

#include "core/date_time.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

class TFileTest : public ::testing::Test {
protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  // A fixture object is built for each test, so every test starts with an empty folder, removed
  // when the object goes.
  QTemporaryDir dir;
};

TEST_F(TFileTest, OpenOfAMissingFileTouchesNothing)
{
  TFile file(Path("missing.bin"));
  TFile locked(Path("x"));
  // A missing file is not treated as an error: the opens return false, yet Error() stays 0.
  // OpenCreate in a missing folder, by contrast, gives ENOENT.
  EXPECT_FALSE(file.OpenRead(fsRead));
  EXPECT_FALSE(file.OpenWrite(fsRead));
  EXPECT_FALSE(file.Reset());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Error(), 0);
  EXPECT_FALSE(QFile::exists(Path("missing.bin")));
  for (const QString& name : {QString(), QStringLiteral("<none>")})
    EXPECT_FALSE(TFile(name).OpenRead(fsRead));
}

TEST_F(TFileTest, ALockedFileIsRefusedWithTheSystemsText)
{
  testenv::WriteFile(Path("cache.th"), "data");
  TFile holder(Path("cache.th"));
  // fsNone shares the file with nobody, not even another object of this process, so the lock has
  // to tell two opens of one process apart.
  ASSERT_TRUE(holder.OpenWrite(fsNone));
  TFile other(Path("cache.th"));
  EXPECT_FALSE(other.OpenRead(fsRead));
  EXPECT_EQ(other.Error(), EBUSY);
  EXPECT_EQ(other.GetErrorMessage(), QString::fromLocal8Bit(std::strerror(EBUSY)));
  EXPECT_FALSE(other.OpenReadShareDenyNone());
  holder.Close();
  // A successful open clears the EBUSY left by the refused one.
  EXPECT_TRUE(other.OpenRead(fsRead));
  EXPECT_EQ(other.Error(), 0);

  // A later open of the vanished file does not even try: the error stays.
  other.Close();
  // This second refusal puts EBUSY back. After the removal below, ENOENT would show that the open
  // had been tried.
  ASSERT_TRUE(holder.OpenRead(fsNone));
  EXPECT_FALSE(other.OpenRead(fsRead));
  holder.Close();
  ASSERT_TRUE(QFile::remove(Path("cache.th")));
  EXPECT_FALSE(other.OpenRead(fsRead));
  EXPECT_EQ(other.Error(), EBUSY);
}

TEST_F(TFileTest, SharedOpensCoexist)
{
  testenv::WriteFile(Path("a.jpg"), "jpeg");
  TFile first(Path("a.jpg")), second(Path("a.jpg"));
  ASSERT_TRUE(first.OpenWrite(fsReadWrite));
  EXPECT_TRUE(second.OpenReadShareDenyNone());
  TFile exclusive(Path("a.jpg"));
  // Sharing is checked both ways: the holders allow others in, but this open asks to be alone and
  // is refused because of them.
  EXPECT_FALSE(exclusive.OpenRead(fsNone));
}

TEST_F(TFileTest, OpenCreateOfAFileHeldOpenEmptiesTheSameFile)
{
  testenv::WriteFile(Path("list.txt"), "old contents");
  TFile holder(Path("list.txt"));
  ASSERT_TRUE(holder.OpenWrite(fsReadWrite));
  struct stat before {};
  ASSERT_TRUE(holder.GetFileInfo(before));

  TFile creator(Path("list.txt"));
  ASSERT_TRUE(creator.OpenCreate());
  struct stat after {};
  ASSERT_TRUE(creator.GetFileInfo(after));
  // The same inode proves the file was emptied in place. Had a new file taken over the name, the
  // holder would still see its 12 old bytes.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(holder.Size(), 0);
  EXPECT_EQ(creator.Size(), 0);
}

TEST_F(TFileTest, OpenCreateReplacesAFreeFileAndALinkByANewFile)
{
  testenv::WriteFile(Path("victim"), "precious");
  ASSERT_EQ(::symlink(QFile::encodeName(Path("victim")).constData(),
                      QFile::encodeName(Path("out.txt")).constData()),
            0);
  TFile file(Path("out.txt"));
  // The link itself must give way to a new file. Opening through it would empty the victim and
  // send "new" there.
  ASSERT_TRUE(file.OpenCreate());
  EXPECT_TRUE(file.WriteBytes("new"));
  file.Close();
  EXPECT_EQ(testenv::ReadFile(Path("victim")), "precious");
  EXPECT_EQ(testenv::ReadFile(Path("out.txt")), "new");
  EXPECT_FALSE(QFileInfo(Path("out.txt")).isSymLink());
}

TEST_F(TFileTest, OpenCreateOfAnExclusivelyHeldFileFails)
{
  testenv::WriteFile(Path("busy"), "keep");
  TFile holder(Path("busy"));
  ASSERT_TRUE(holder.OpenRead(fsNone));
  TFile creator(Path("busy"));
  // The refusal has to come before any emptying, or "keep" would be lost although the call failed.
  EXPECT_FALSE(creator.OpenCreate());
  EXPECT_EQ(creator.Error(), EBUSY);
  holder.Close();
  EXPECT_EQ(testenv::ReadFile(Path("busy")), "keep");
}

TEST_F(TFileTest, OpenCreateInAMissingFolderReportsTheError)
{
  TFile file(Path("no/such/folder/file"));
  EXPECT_FALSE(file.OpenCreate());
  EXPECT_EQ(file.Error(), ENOENT);
  EXPECT_FALSE(file.GetErrorMessage().isEmpty());
}

TEST_F(TFileTest, ClosedFileAnswersFalseAndZero)
{
  TFile file(Path("x"));
  char byte = 0;
  // 77 is a marker: a refused UpdateHeader must leave the caller's variable as it was.
  std::int32_t total = 77;
  EXPECT_FALSE(file.Seek(0, soBeginning));
  EXPECT_FALSE(file.Write("a", 1));
  EXPECT_FALSE(file.Read(&byte, 1));
  EXPECT_FALSE(file.FlushFileBuffers());
  EXPECT_FALSE(file.SetEndOfFile());
  EXPECT_FALSE(file.SetDate(0x52345678));
  EXPECT_FALSE(file.UpdateHeader(total));
  EXPECT_EQ(total, 77);
  EXPECT_EQ(file.Size(), 0);
  EXPECT_EQ(file.FilePos(), 0);
  EXPECT_EQ(file.Date(), 0);
  // Closing a file that is not open counts as success, so callers need not ask IsOpen first.
  EXPECT_TRUE(file.Close());
}

TEST_F(TFileTest, ReadWriteSeekAndTruncate)
{
  TFile file(Path("data.bin"));
  ASSERT_TRUE(file.OpenCreate());
  EXPECT_TRUE(file.Write("0123456789", 10));
  EXPECT_EQ(file.Size(), 10);
  // Ten bytes are written, so 4 back from the end is 6, and 2 back from there is 4.
  EXPECT_TRUE(file.Seek(-4, soEnd));
  EXPECT_EQ(file.FilePos(), 6);
  EXPECT_TRUE(file.Seek(-2, soCurrent));
  // Both seeks would land at -1, before the start. They are refused and the position stays at 4.
  EXPECT_FALSE(file.Seek(-5, soCurrent));
  EXPECT_FALSE(file.Seek(-1, soBeginning));
  EXPECT_EQ(file.FilePos(), 4);
  char buf[8] = {};
  EXPECT_TRUE(file.Read(buf, 3));
  EXPECT_EQ(std::string(buf, 3), "456");
  // Reading three bytes from 4 led to 7. Fewer bytes than asked for count as a failure.
  EXPECT_FALSE(file.Read(buf, 8));  // only 3 left
  EXPECT_TRUE(file.Seek(5, soBeginning));
  // The cut is made at the current position, hence the absolute seek to 5 just before it.
  EXPECT_TRUE(file.TruncateFile());
  EXPECT_EQ(file.Size(), 5);
  EXPECT_TRUE(file.Reset());
  EXPECT_EQ(file.FilePos(), 0);
  EXPECT_TRUE(file.FlushFileBuffers());
  file.Close();
  EXPECT_EQ(testenv::ReadFile(Path("data.bin")), "01234");
}

TEST_F(TFileTest, ReadOnlyOpenCannotWrite)
{
  testenv::WriteFile(Path("r"), "abc");
  TFile file(Path("r"));
  ASSERT_TRUE(file.OpenRead(fsRead));
  // The argument of OpenRead says what others may do meanwhile; the access itself is fixed by the
  // method.
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_EQ(testenv::ReadFile(Path("r")), "abc");
}

TEST_F(TFileTest, ResetOfAClosedFileOpensItForWriting)
{
  testenv::WriteFile(Path("r"), "abc");
  TFile file(Path("r"));
  // Reset on a closed file opens it without emptying it, so one written byte replaces only the
  // "a".
  ASSERT_TRUE(file.Reset());
  EXPECT_TRUE(file.Write("X", 1));
  file.Close();
  EXPECT_EQ(testenv::ReadFile(Path("r")), "Xbc");
}

// A chunk header of a made-up format: a tag and the size of the chunk.
struct ChunkHeader {
  char tag[4];
  // Lies at offset 4 of the header, so the totals patched on disk are found 4 bytes after each
  // tag.
  std::int32_t size;
};

TEST_F(TFileTest, NestedHeadersArePatchedInnerFirst)
{
  TFile file(Path("chunks.bin"));
  ASSERT_TRUE(file.OpenCreate());
  ASSERT_TRUE(file.Write("PRE", 3));
  ChunkHeader outer{{'O', 'U', 'T', 'R'}, 0};
  ChunkHeader inner{{'I', 'N', 'N', 'R'}, 0};
  // The size is still 0, since the length of the body is known only once it has been written.
  ASSERT_TRUE(file.WriteMarkHeader(&outer, sizeof outer));
  ASSERT_TRUE(file.Write("ab", 2));
  ASSERT_TRUE(file.WriteMarkHeader(&inner, sizeof inner));
  ASSERT_TRUE(file.Write("body!", 5));
  EXPECT_EQ(file.HeaderDepth(), 2u);

  // A total runs from the start of its header to the end of the data, header included: 8 + 5 = 13
  // for the inner chunk, then 8 + 2 + 8 + 5 = 23 for the outer one.
  ASSERT_TRUE(file.UpdateHeader(inner.size));
  EXPECT_EQ(inner.size, static_cast<std::int32_t>(sizeof inner + 5));
  EXPECT_EQ(outer.size, 0);
  ASSERT_TRUE(file.UpdateHeader(outer.size));
  EXPECT_EQ(outer.size, static_cast<std::int32_t>(sizeof outer + 2 + sizeof inner + 5));
  EXPECT_EQ(file.HeaderDepth(), 0u);
  // Patching moves back into the file, so the position must return to the end, or "END" would
  // overwrite earlier bytes.
  EXPECT_EQ(file.FilePos(), file.Size());
  ASSERT_TRUE(file.Write("END", 3));
  file.Close();

  const QByteArray bytes = testenv::ReadFile(Path("chunks.bin"));
  // The layout is PRE at 0, OUTR at 3 with its size at 7, ab at 11, INNR at 13 with its size at
  // 17, body! at 21 and END at 26, 29 bytes in all.
  ASSERT_EQ(bytes.size(), 3 + 8 + 2 + 8 + 5 + 3);
  EXPECT_EQ(bytes.mid(3, 4), "OUTR");
  EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData() + 7), 23);
  EXPECT_EQ(bytes.mid(11, 2), "ab");
  EXPECT_EQ(bytes.mid(13, 4), "INNR");
  EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData() + 17), 13);
  EXPECT_EQ(bytes.mid(21), "body!END");
}

TEST_F(TFileTest, UpdateHeaderWithAnEmptyStackChangesNothing)
{
  TFile file(Path("h.bin"));
  ASSERT_TRUE(file.OpenCreate());
  ASSERT_TRUE(file.Write("abc", 3));
  std::int32_t total = 99;
  EXPECT_FALSE(file.UpdateHeader(total));
  EXPECT_EQ(total, 99);
  EXPECT_EQ(file.FilePos(), 3);
  EXPECT_EQ(file.Size(), 3);
}

TEST_F(TFileTest, AFailedHeaderWriteIsNotStacked)
{
  testenv::WriteFile(Path("r"), "abc");
  TFile file(Path("r"));
  ASSERT_TRUE(file.OpenRead(fsRead));
  ChunkHeader header{};
  // A mark stacked without its header on disk would make a later UpdateHeader patch the wrong
  // bytes.
  EXPECT_FALSE(file.WriteMarkHeader(&header, sizeof header));
  EXPECT_EQ(file.HeaderDepth(), 0u);
}

TEST_F(TFileTest, AHeaderRewriteThatFailsIsReported)
{
  // Opened read-write, then the descriptor is swapped for a read-only one on
  // the same position: the rewrite of the header cannot succeed.
  TFile file(Path("h.bin"));
  ASSERT_TRUE(file.OpenCreate());
  ChunkHeader header{};
  ASSERT_TRUE(file.WriteMarkHeader(&header, sizeof header));
  ASSERT_TRUE(file.Write("xyz", 3));
  auto* device = static_cast<QFileDevice*>(file.Stream());
  const int ro = ::open(QFile::encodeName(Path("h.bin")).constData(), O_RDONLY);
  ASSERT_GE(ro, 0);
  // dup2 keeps the descriptor's number, so the object goes on using it as if it were still
  // writable.
  ASSERT_GE(::dup2(ro, device->handle()), 0);
  ::close(ro);
  std::int32_t total = 0;
  EXPECT_FALSE(file.UpdateHeader(total));
  // The mark is taken off the stack even when the rewrite fails.
  EXPECT_EQ(file.HeaderDepth(), 0u);
}

TEST_F(TFileTest, DatesAsDosDateInLocalTime)
{
  testenv::WriteFile(Path("d"), "x");
  TFile file(Path("d"));
  ASSERT_TRUE(file.OpenWrite(fsRead));
  // DOS times count in steps of two seconds. The even 30 survives the round trip, while 31 could
  // not.
  const std::int32_t dos =
      datetime::DateTimeToFileDate(datetime::EncodeDateTime(2020, 4, 27, 13, 45, 30));
  ASSERT_TRUE(file.SetDate(dos));
  EXPECT_EQ(file.Date(), dos);
  EXPECT_FALSE(file.SetDate(-1));  // no valid DOS date
  file.Close();
  // A second object shows that the date is on the disk and outlives the close, not merely
  // remembered by the first.
  TFile again(Path("d"));
  ASSERT_TRUE(again.OpenRead(fsRead));
  EXPECT_EQ(again.Date(), dos);
}

TEST_F(TFileTest, StreamCopiesWholeOrCounted)
{
  // The odd 17 bytes make a copy in power-of-two blocks end on a partial block.
  QByteArray payload(3 * 1048576 + 17, 'a');
  for (int i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<char>(i * 7);
  QBuffer source(&payload);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  source.seek(100);

  TFile file(Path("copy.bin"));
  ASSERT_TRUE(file.OpenCreate());
  // A count of 0 means the whole stream, so the source's position of 100 is ignored. Other counts
  // start at the current position.
  EXPECT_EQ(file.StreamToFile(&source, 0), payload.size());  // from the beginning
  source.seek(10);
  EXPECT_EQ(file.StreamToFile(&source, 5), 5);
  source.seek(payload.size() - 3);
  EXPECT_EQ(file.StreamToFile(&source, 10), 3);  // only what is there
  EXPECT_EQ(file.Size(), payload.size() + 8);

  QBuffer whole;
  whole.open(QIODevice::WriteOnly);
  // The file stands at its end after the writes, yet a count of 0 copies it from the beginning.
  // The 8 extra bytes are the 5 and the 3 copied above.
  EXPECT_EQ(file.FileToStream(&whole, 0), payload.size() + 8);
  EXPECT_EQ(whole.data().left(payload.size()), payload);
  EXPECT_EQ(whole.data().mid(payload.size(), 5), payload.mid(10, 5));

  ASSERT_TRUE(file.Seek(1, soBeginning));
  QBuffer part;
  part.open(QIODevice::WriteOnly);
  EXPECT_EQ(file.FileToStream(&part, 4), 4);
  EXPECT_EQ(part.data(), payload.mid(1, 4));
}

TEST_F(TFileTest, StringsAsUtf16LittleEndianOrRawBytes)
{
  TFile file(Path("s.bin"));
  ASSERT_TRUE(file.OpenCreate());
  // Each UTF-16 unit goes out low byte first, with no byte order mark or terminator. The last
  // character lies beyond U+FFFF and becomes the pair D83D DCF7, so this string takes 8 bytes.
  EXPECT_TRUE(file.WriteString(QString::fromUtf8("A\xC3\xA9\xF0\x9F\x93\xB7")));
  EXPECT_TRUE(file.WriteString(QByteArray("\xE9z")));
  EXPECT_TRUE(file.WriteBytes(QByteArray("\x00\x01", 2)));
  // A null string succeeds and adds nothing: 8 + 2 + 2 = 12 bytes in total.
  EXPECT_TRUE(file.WriteString(QString()));
  file.Close();
  EXPECT_EQ(testenv::ReadFile(Path("s.bin")),
            QByteArray("A\x00\xE9\x00\x3D\xD8\xF7\xDC\xE9z\x00\x01", 12));
}

}  // namespace
