/*
 * Tests two caching streams that sit in front of another device, one for reading and one for
 * writing. Most tests use a counting device that records the position and size of its reads and
 * writes, so they can check not just the bytes but also how often the device is touched. The read
 * cache loads a block when a read needs one, and the write cache holds bytes until room is needed,
 * the position changes, or it is flushed, closed or destroyed. Limits set on the device simulate
 * failing and short transfers.
 */
#include "printing/stream_cache.h"

#include <gtest/gtest.h>

#include "tests/printing/counting_device.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

// Makes test data that shows when a block comes from the wrong place. The factor 7 alone would
// repeat after 256 bytes; the second term shifts the later runs, so byte 0 is 0 but byte 256 is 1.
QByteArray Pattern(qint64 size)
{
  QByteArray bytes(size, Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// ---------------------------------------------------------------------------
// Read cache

struct AlignCase {
  const char* name;
  qint64 cacheSize;
  qint64 position;
  // Device position at which the block holding the wanted byte is expected to begin.
  qint64 loadStart;
};
PICROVA_PRINT_ROW_BY_NAME(AlignCase)

class ReadCacheAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(ReadCacheAlignment, LoadsFromThePositionRoundedDown)
{
  const auto& c = GetParam();
  const QByteArray data = Pattern(200000);
  CountingDevice device(data);
  TReadCacheStream cache(&device, false, c.cacheSize);
  ASSERT_TRUE(cache.seek(c.position));
  char byte = 0;
  ASSERT_EQ(cache.read(&byte, 1), 1);
  EXPECT_EQ(byte, data[c.position]);
  ASSERT_EQ(device.reads.size(), 1u);
  EXPECT_EQ(device.reads[0].pos, c.loadStart);
  // A whole block is requested although the caller wants a single byte.
  EXPECT_EQ(device.reads[0].size, c.cacheSize);
  EXPECT_EQ(cache.pos(), c.position + 1);
}

// The start is rounded down to a multiple of 4096, or of the block size when that is smaller:
// 70000 becomes 17 * 4096 = 69632, and 250 with blocks of 100 becomes 200.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReadCacheAlignment,
    ::testing::Values(AlignCase{"LineIndexBlock", 65536, 70000, 69632},
                      AlignCase{"OnAMultiple", 65536, 4096, 4096},
                      AlignCase{"SmallBlockRoundsToItsOwnSize", 100, 250, 200},
                      AlignCase{"FirstByte", 131072, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCache, RecordsThroughALineIndexBlockTouchTheDeviceOncePerBlock)
{
  const QByteArray data = Pattern(200000);
  CountingDevice device(data);
  TReadCacheStream cache(&device, false, 65536);
  QByteArray seen;
  char record[14];
  // 14285 records make 199990 bytes. A block of 65536 is not a multiple of 14, so records lie
  // across the block edges and have to be put together from two blocks.
  for (int i = 0; i < 200000 / 14; ++i) {
    ASSERT_EQ(cache.read(record, 14), 14);
    seen.append(record, 14);
  }
  EXPECT_EQ(seen, data.left(seen.size()));
  ASSERT_EQ(device.reads.size(), 4u);
  EXPECT_EQ(device.reads[0].pos, 0);
  EXPECT_EQ(device.reads[1].pos, 65536);
  EXPECT_EQ(device.reads[2].pos, 131072);
  EXPECT_EQ(device.reads[3].pos, 196608);
}

TEST(ReadCache, ReadAcrossABlockEdgeLoadsTheNextBlock)
{
  const QByteArray data = Pattern(5000);
  CountingDevice device(data);
  TReadCacheStream cache(&device, false, 1024);
  // The 100 bytes from 1000 on take 24 from the first block and 76 from the next one.
  ASSERT_TRUE(cache.seek(1000));
  QByteArray got(100, Qt::Uninitialized);
  ASSERT_EQ(cache.read(got.data(), 100), 100);
  EXPECT_EQ(got, data.mid(1000, 100));
  ASSERT_EQ(device.reads.size(), 2u);
  EXPECT_EQ(device.reads[0].pos, 0);
  EXPECT_EQ(device.reads[1].pos, 1024);
}

TEST(ReadCache, AskingForMoreThanRemainsReturnsWhatExists)
{
  const QByteArray data = Pattern(3000);
  CountingDevice device(data);
  TReadCacheStream cache(&device, false, 1024);
  ASSERT_TRUE(cache.seek(2900));
  QByteArray got(500, Qt::Uninitialized);
  EXPECT_EQ(cache.read(got.data(), 500), 100);
  EXPECT_EQ(got.left(100), data.mid(2900));
  EXPECT_EQ(cache.pos(), 3000);
  // At the end a read returns 0 and not an error, and the position stays where it is.
  EXPECT_EQ(cache.read(got.data(), 10), 0);
  EXPECT_EQ(cache.size(), 3000);
}

TEST(ReadCache, SeeksInsideTheBlockAreServedFromMemory)
{
  const QByteArray data = Pattern(10000);
  CountingDevice device(data);
  TReadCacheStream cache(&device, false, 4096);
  char byte = 0;
  ASSERT_EQ(cache.read(&byte, 1), 1);
  ASSERT_EQ(device.reads.size(), 1u);
  // Noted after the load, so that a seek belonging to the load itself is not counted.
  const int seeksAfterLoad = device.seeks;

  // The block covers 0 to 4095. Position 4096, directly behind it, still moves without touching
  // the device, and the block is kept for the way back to 17.
  for (const qint64 target : {qint64(4000), qint64(17), qint64(4096)}) {
    ASSERT_TRUE(cache.seek(target));
    EXPECT_EQ(cache.pos(), target);
  }
  EXPECT_EQ(device.seeks, seeksAfterLoad);
  ASSERT_TRUE(cache.seek(17));
  ASSERT_EQ(cache.read(&byte, 1), 1);
  EXPECT_EQ(byte, data[17]);
  EXPECT_EQ(device.reads.size(), 1u);
}

TEST(ReadCache, ASeekOutsideTheBlockLoadsOnTheNextRead)
{
  const QByteArray data = Pattern(20000);
  CountingDevice device(data);
  TReadCacheStream cache(&device, false, 4096);
  char byte = 0;
  ASSERT_EQ(cache.read(&byte, 1), 1);
  ASSERT_TRUE(cache.seek(9000));
  // The seek itself reads nothing; the block is loaded when a byte is wanted.
  EXPECT_EQ(device.reads.size(), 1u);
  ASSERT_EQ(cache.read(&byte, 1), 1);
  EXPECT_EQ(byte, data[9000]);
  ASSERT_EQ(device.reads.size(), 2u);
  EXPECT_EQ(device.reads[1].pos, 8192);
  // Back into the first block: loads again, the second block is gone.
  ASSERT_TRUE(cache.seek(5));
  ASSERT_EQ(cache.read(&byte, 1), 1);
  EXPECT_EQ(byte, data[5]);
  EXPECT_EQ(device.reads.size(), 3u);
}

TEST(ReadCache, SeekToThePositionItIsAtDoesNoWork)
{
  CountingDevice device(Pattern(100));
  TReadCacheStream cache(&device, false, 1024);
  // Noted after construction, so just the call under test is measured.
  const int seeks = device.seeks;
  ASSERT_TRUE(cache.seek(cache.pos()));
  EXPECT_EQ(device.seeks, seeks);
  EXPECT_TRUE(device.reads.empty());
}

TEST(ReadCache, FailingAndShortDeviceReadsShowInTheCount)
{
  const QByteArray data = Pattern(3000);
  {
    CountingDevice device(data);
    device.failReads = true;
    TReadCacheStream cache(&device, false, 1024);
    char buffer[16];
    // A device error comes out as a count of 0, not as a negative result.
    EXPECT_EQ(cache.read(buffer, 16), 0);
  }
  {
    // A device that hands out less than the block asks for still delivers
    // every byte, in more loads.
    CountingDevice device(data);
    // A load brings at most 300 bytes instead of 1024, so the cache must go by what it received
    // and not by its block size.
    device.readLimit = 300;
    TReadCacheStream cache(&device, false, 1024);
    QByteArray got(1000, Qt::Uninitialized);
    EXPECT_EQ(cache.read(got.data(), 1000), 1000);
    EXPECT_EQ(got, data.left(1000));
  }
}

TEST(ReadCache, ResetPlacesTheBlockAtTheStart)
{
  const QByteArray data = Pattern(3000);
  CountingDevice device(data);
  TReadCacheStream cache(&device, false, 1024);
  ASSERT_TRUE(cache.seek(2500));
  char byte = 0;
  // Loads the block that holds 2500, so that Reset() has a block away from the start to replace.
  ASSERT_EQ(cache.read(&byte, 1), 1);
  ASSERT_TRUE(cache.Reset());
  EXPECT_EQ(cache.pos(), 0);
  ASSERT_EQ(cache.read(&byte, 1), 1);
  EXPECT_EQ(byte, data[0]);
  EXPECT_EQ(device.data(), data);  // a read cache never empties its device
}

TEST(ReadCache, FollowsAFileThatGrows)
{
  CountingDevice device(QByteArray("abc"));
  TReadCacheStream cache(&device, false, 1024);
  char buffer[8];
  ASSERT_EQ(cache.read(buffer, 8), 3);
  // The data grows behind the cache after a short block was read. That short block must not be
  // remembered as the end of the file.
  device.buffer().append("defg");
  ASSERT_EQ(cache.read(buffer, 8), 4);
  EXPECT_EQ(QByteArray(buffer, 4), "defg");
}

TEST(ReadCache, WritesNothing)
{
  CountingDevice device(Pattern(10));
  TReadCacheStream cache(&device, false, 1024);
  EXPECT_FALSE(cache.isWritable());
  EXPECT_TRUE(device.writes.empty());
}

TEST(ReadCache, OwnsTheDeviceWhenAsked)
{
  auto* device = new CountingDevice(Pattern(10));
  // Becomes null when the object is destroyed, so ownership can be checked without touching a
  // deleted pointer.
  QPointer<QBuffer> watch(device);
  {
    TReadCacheStream cache(device, true, 1024);
  }
  EXPECT_TRUE(watch.isNull());

  CountingDevice kept(Pattern(10));
  {
    TReadCacheStream cache(&kept, false, 1024);
  }
  // A device that is not owned stays open as well as alive, so the caller can go on using it.
  EXPECT_TRUE(kept.isOpen());
}

TEST(ReadCache, OpensAFileByName)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("data.bin");
  // Larger than two of the default blocks, so reading everything takes several loads.
  const QByteArray data = Pattern(300000);
  testenv::WriteFile(path, data);
  TReadCacheStream cache(path);
  ASSERT_TRUE(cache.isOpen());
  EXPECT_EQ(cache.CacheSize(), 131072);
  EXPECT_EQ(cache.size(), data.size());
  EXPECT_EQ(cache.readAll(), data);

  // A missing file is reported through isOpen(); callers have to check it after construction.
  TReadCacheStream missing(dir.filePath("none.bin"));
  EXPECT_FALSE(missing.isOpen());
}

// ---------------------------------------------------------------------------
// Write cache

TEST(WriteCache, SmallWritesStayInTheBlockUntilItIsFull)
{
  CountingDevice device;
  TWriteCacheStream cache(&device, false, 1024);
  const QByteArray record(14, 'r');
  // 73 records of 14 bytes leave 2 bytes free in the block of 1024.
  for (int i = 0; i < 73; ++i)  // 1022 bytes: fits
    ASSERT_EQ(cache.write(record), 14);
  EXPECT_TRUE(device.writes.empty());
  EXPECT_TRUE(cache.IsData());
  EXPECT_EQ(cache.size(), 0);  // pending bytes are not counted
  EXPECT_EQ(cache.pos(), 1022);

  // The next record does not fit: the block goes out first, whole.
  ASSERT_EQ(cache.write(record), 14);
  ASSERT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(device.writes[0].pos, 0);
  // The 74th record is not split to use the last 2 bytes. The position counts it as well, 1022 +
  // 14 = 1036, while the size shows what the device holds.
  EXPECT_EQ(device.writes[0].size, 1022);
  EXPECT_EQ(cache.size(), 1022);
  EXPECT_EQ(cache.pos(), 1036);
}

// A write larger than the block is split: 65536 bytes go out at once, and the remaining 34464 wait
// for the flush.
TEST(WriteCache, OneLargeWriteSendsOneFullBlockAndKeepsTheRest)
{
  CountingDevice device;
  TWriteCacheStream cache(&device, false, 65536);
  const QByteArray data = Pattern(100000);
  ASSERT_EQ(cache.write(data), 100000);
  ASSERT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(device.writes[0].size, 65536);
  EXPECT_EQ(device.data(), data.left(65536));
  ASSERT_TRUE(cache.Flush());
  ASSERT_EQ(device.writes.size(), 2u);
  EXPECT_EQ(device.writes[1].pos, 65536);
  EXPECT_EQ(device.data(), data);
  EXPECT_FALSE(cache.IsData());
}

TEST(WriteCache, FlushRaisesBothEventsInOrder)
{
  CountingDevice device;
  TWriteCacheStream cache(&device, false, 64);
  std::string log;
  // The size of the device data in the log shows on which side of the write an event was raised: 0
  // bytes before it, 5 after it.
  cache.OnBeforeFlush = [&](TWriteCacheStream& sender, bool& process) {
    EXPECT_EQ(&sender, &cache);
    EXPECT_TRUE(process);
    log += "before(" + std::to_string(device.data().size()) + ")";
  };
  cache.OnAfterFlush = [&](TWriteCacheStream&) {
    log += "after(" + std::to_string(device.data().size()) + ")";
  };
  ASSERT_TRUE(cache.Flush());  // nothing held: no events, no write
  EXPECT_EQ(log, "");
  EXPECT_TRUE(device.writes.empty());

  cache.write("hello");
  ASSERT_TRUE(cache.Flush());
  EXPECT_EQ(log, "before(0)after(5)");
  EXPECT_EQ(device.data(), "hello");
}

// The flag does not cancel the flush. The bytes are written and the call succeeds; just the second
// event is left out.
TEST(WriteCache, ClearingProcessSkipsTheAfterEventButStillWrites)
{
  CountingDevice device;
  TWriteCacheStream cache(&device, false, 64);
  int after = 0;
  cache.OnBeforeFlush = [](TWriteCacheStream&, bool& process) { process = false; };
  cache.OnAfterFlush = [&](TWriteCacheStream&) { ++after; };
  cache.write("abc");
  ASSERT_TRUE(cache.Flush());
  EXPECT_EQ(after, 0);
  EXPECT_EQ(device.data(), "abc");
}

TEST(WriteCache, ASeekElsewhereFlushesAndMovesTheBlock)
{
  CountingDevice device(QByteArray(20, '.'));
  TWriteCacheStream cache(&device, false, 64);
  cache.write("AB");
  ASSERT_TRUE(cache.seek(cache.pos()));  // no work
  EXPECT_TRUE(device.writes.empty());

  // The held bytes belong to position 0, so they must be written before the block can stand for
  // position 10.
  ASSERT_TRUE(cache.seek(10));
  ASSERT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(device.writes[0].pos, 0);
  cache.write("CD");
  ASSERT_TRUE(cache.Flush());
  EXPECT_EQ(device.writes[1].pos, 10);
  EXPECT_EQ(device.data(), QByteArray("AB........CD........"));
}

TEST(WriteCache, StartsAtTheDevicesPosition)
{
  CountingDevice device(QByteArray("0123456789"));
  // The device is moved before the cache is built, because the cache takes over the position it
  // finds at construction.
  ASSERT_TRUE(device.seek(4));
  TWriteCacheStream cache(&device, false, 64);
  EXPECT_EQ(cache.pos(), 4);
  cache.write("xy");
  ASSERT_TRUE(cache.Flush());
  // The bytes overwrite what was there; nothing is inserted.
  EXPECT_EQ(device.data(), QByteArray("0123xy6789"));
}

TEST(WriteCache, DestructionWritesWhatIsHeldAndNothingElse)
{
  CountingDevice device;
  {
    TWriteCacheStream cache(&device, false, 64);
    cache.write("tail");
  }
  EXPECT_EQ(device.data(), "tail");
  ASSERT_EQ(device.writes.size(), 1u);

  CountingDevice untouched;
  {
    TWriteCacheStream cache(&untouched, false, 64);
  }
  // With nothing held, not even a write of zero bytes reaches the device.
  EXPECT_TRUE(untouched.writes.empty());
}

TEST(WriteCache, CloseWritesWhatIsHeld)
{
  CountingDevice device;
  TWriteCacheStream cache(&device, false, 64);
  cache.write("held");
  cache.close();
  // Checked while the cache object still exists, so the bytes were written by close() and not by
  // the destructor.
  EXPECT_EQ(device.data(), "held");
}

TEST(WriteCache, ResetEmptiesTheDevice)
{
  CountingDevice device(QByteArray("old contents"));
  TWriteCacheStream cache(&device, false, 64);
  cache.write("pending");
  // Unlike on the read cache, this empties the device and also discards the bytes still held.
  ASSERT_TRUE(cache.Reset());
  EXPECT_EQ(device.data(), QByteArray());
  EXPECT_EQ(cache.pos(), 0);
  EXPECT_FALSE(cache.IsData());
  cache.write("new");
  ASSERT_TRUE(cache.Flush());
  EXPECT_EQ(device.data(), "new");
}

TEST(WriteCache, ShortDeviceWritesShowInTheCountsAndFlush)
{
  {
    CountingDevice device;
    // The device takes 3 bytes in total and refuses the rest, so the flush of 6 bytes fails half
    // way.
    device.writeBudget = 3;
    TWriteCacheStream cache(&device, false, 64);
    cache.write("abcdef");
    EXPECT_FALSE(cache.Flush());
    EXPECT_EQ(device.data(), "abc");
    // The position reports what really reached the device.
    EXPECT_EQ(cache.pos(), 3);
  }
  {
    // The block cannot go out, so a write that needs the room stops at
    // what it could take.
    CountingDevice device;
    device.writeBudget = 0;
    TWriteCacheStream cache(&device, false, 8);
    EXPECT_EQ(cache.write("12345"), 5);
    // 5 + 5 bytes do not fit into the block of 8, and the block cannot be emptied, so nothing of
    // the second write is taken.
    EXPECT_EQ(cache.write("67890"), 0);
  }
}

TEST(WriteCache, ReadsNothing)
{
  CountingDevice device(QByteArray("data"));
  TWriteCacheStream cache(&device, false, 64);
  // The stream is for writing alone, even when its device already holds data.
  EXPECT_FALSE(cache.isReadable());
  EXPECT_TRUE(device.reads.empty());
}

TEST(WriteCache, OpensOrCreatesAFileByName)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("out.bin");
  const QByteArray data = Pattern(200000);
  {
    TWriteCacheStream cache(path);
    ASSERT_TRUE(cache.isOpen());
    EXPECT_EQ(cache.CacheSize(), 131072);
    // The last piece has 10 bytes, since 14285 pieces of 14 make 199990. The default block takes
    // 9362 whole pieces, 131068 bytes, and the rest is written when the cache is destroyed at the
    // end of the scope.
    for (qint64 i = 0; i < data.size(); i += 14)
      ASSERT_EQ(cache.write(data.mid(i, 14)), std::min<qint64>(14, data.size() - i));
  }
  EXPECT_EQ(testenv::ReadFile(path), data);

  // The file would be created but its missing folder is not, so the stream stays closed.
  TWriteCacheStream nowhere(dir.filePath("missing/folder/out.bin"));
  EXPECT_FALSE(nowhere.isOpen());
}

}  // namespace
