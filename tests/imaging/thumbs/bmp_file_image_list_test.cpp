#include "imaging/thumbs/bmp_file_image_list.h"

#include "core/message_sink.h"
#include "tests/imaging/thumb_cache_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

timespec Time(std::int64_t seconds)
{
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  return t;
}

// A thumbnail for a file of the list.
std::unique_ptr<TJPGEntry> Thumbnail(const TBmpFileEntry& file, QColor color = Qt::red)
{
  auto entry =
    std::make_unique<TJPGEntry>(file.FileName, file.FileDateUTC, file.FileSize, 64, 48, false);
  QImage picture(64, 48, QImage::Format_RGB888);
  picture.fill(color);
  EXPECT_TRUE(entry->SetBitmap(picture));
  return entry;
}

void Fill(TBmpFileList& list, const QStringList& names, std::int64_t size = 10)
{
  for (const QString& name : names)
    list.AddFile(name, Time(1600000000), size, tfbImage);
}

// A grid list of the files with a thumbnail for each.
void OpenWithThumbnails(TBmpFileImageList& grid, const QStringList& names)
{
  TBmpFileList files;
  Fill(files, names);
  grid.Assign(files, false);
  grid.VerifyBufferFile();
  for (int i = 0; i < grid.Count(); ++i)
    ASSERT_NE(grid.UpdateJPGEntry(i, Thumbnail(*grid.Items(i)).get()), nullptr);
}

TEST(BmpFileImageList, UpdateJPGEntryStoresACopyAndRefusesBadIndexes)
{
  TBmpFileImageList grid(100, 100);
  OpenWithThumbnails(grid, {"/g/a.jpg", "/g/b.jpg"});
  ASSERT_TRUE(grid.Buffer().StreamValid());
  EXPECT_EQ(grid.Buffer().Streamer()->Count(), 2);

  const auto thumbnail = Thumbnail(*grid.Items(0), Qt::green);
  EXPECT_EQ(grid.UpdateJPGEntry(-1, thumbnail.get()), nullptr);
  EXPECT_EQ(grid.UpdateJPGEntry(grid.Count(), thumbnail.get()), nullptr);
  EXPECT_EQ(grid.Buffer().Streamer()->Count(), 2);

  grid.Items(0)->Rebuild = true;
  TJPGEntry* stored = grid.UpdateJPGEntry(0, thumbnail.get());
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(stored, thumbnail.get());
  EXPECT_EQ(grid.Items(0)->JPGEntry, stored);
  EXPECT_FALSE(grid.Items(0)->Rebuild);
  EXPECT_EQ(grid.Buffer().Streamer()->Count(), 2);  // the old thumbnail is gone
  TBitmap bitmap;
  ASSERT_TRUE(grid.GetBitmap(stored, bitmap));
  EXPECT_GT(qGreen(bitmap.Image().pixel(10, 10)), 200);
}

TEST(BmpFileImageList, UpdateFromKeepsTheThumbnailsOfUnchangedFiles)
{
  TBmpFileImageList grid(100, 100);
  OpenWithThumbnails(grid, {"/u/same.jpg", "/u/bigger.jpg", "/u/Case.jpg", "/u/gone.jpg"});
  grid.Items(0)->Selected = true;
  const QString bufferFile = grid.Buffer().FileName();

  TBmpFileList fresh;
  Fill(fresh, {"/u/same.jpg", "/u/case.jpg", "/u/new.jpg"});
  Fill(fresh, {"/u/bigger.jpg"}, 20);
  grid.UpdateFrom(fresh);
  ASSERT_EQ(grid.Count(), 4);
  EXPECT_EQ(grid.Items(0)->FileName, "/u/same.jpg");
  EXPECT_NE(grid.Items(0)->JPGEntry, nullptr);
  EXPECT_TRUE(grid.Items(0)->Selected);
  // A name differing only in case is another file here.
  EXPECT_EQ(grid.Items(1)->FileName, "/u/case.jpg");
  EXPECT_EQ(grid.Items(1)->JPGEntry, nullptr);
  EXPECT_EQ(grid.Items(2)->JPGEntry, nullptr);
  EXPECT_EQ(grid.Items(3)->FileName, "/u/bigger.jpg");
  EXPECT_EQ(grid.Items(3)->JPGEntry, nullptr);
  EXPECT_EQ(grid.Buffer().FileName(), bufferFile);
  EXPECT_TRUE(grid.Buffer().StreamValid());

  grid.Assign(fresh, false);  // a new list: the buffer file goes
  EXPECT_FALSE(grid.Buffer().StreamValid());
  EXPECT_FALSE(QFile::exists(bufferFile));
}

TEST(BmpFileImageList, RebuildFlagFollowsFileAndBox)
{
  TBmpFileImageList grid(64, 64);
  OpenWithThumbnails(grid, {"/r/fits.jpg", "/r/changed.jpg", "/r/none.jpg"});
  // The thumbnails are 64 x 48 of 64 x 48 sources.
  grid.Items(1)->FileSize = 11;
  grid.Items(2)->JPGEntry = nullptr;
  grid.UpdateRebuildFlag(false);
  EXPECT_FALSE(grid.Items(0)->Rebuild);
  EXPECT_TRUE(grid.Items(1)->Rebuild);
  EXPECT_FALSE(grid.Items(2)->Rebuild);  // no thumbnail: left to the builder as missing

  grid.SetThumbWidthHeight(50, 50);  // the thumbnails are now larger than the box
  grid.UpdateRebuildFlag(false);
  EXPECT_FALSE(grid.Items(0)->Rebuild);
  grid.UpdateRebuildFlag(true);
  EXPECT_TRUE(grid.Items(0)->Rebuild);
  grid.SetThumbWidthHeight(64, 64);
  grid.UpdateRebuildFlag(true);
  EXPECT_FALSE(grid.Items(0)->Rebuild);
  EXPECT_TRUE(grid.Items(1)->Rebuild);
}

TEST(BmpFileImageList, ACachedThumbnailServesOneRecordOnly)
{
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  cachefix::TRecord record;
  record.name = "a.jpg";
  record.size = 10;
  record.date = 44087.51851851852;  // 2020-09-13 12:26:40 UTC
  testenv::WriteFile(folder + "picrovai.dat",
                     cachefix::BuildCacheFile({record}, {cachefix::SolidJpeg(8, 8, Qt::red)}).bytes);

  TBmpFileImageList grid(100, 100);
  TBmpFileList files;
  Fill(files, {folder + "A.jpg", folder + "a.jpg", folder + "b.jpg"});
  grid.Assign(files, false);
  grid.LoadThumbnails({});
  int linked = 0;
  for (int i = 0; i < grid.Count(); ++i)
    linked += grid.Items(i)->JPGEntry ? 1 : 0;
  EXPECT_EQ(linked, 1);
  EXPECT_EQ(grid.Items(2)->JPGEntry, nullptr);
  grid.UpdateRebuildFlag(false);
  // Replacing the thumbnail of each record frees only its own.
  for (int i = 0; i < grid.Count(); ++i)
    ASSERT_NE(grid.UpdateJPGEntry(i, Thumbnail(*grid.Items(i)).get()), nullptr);
  TBitmap bitmap;
  for (int i = 0; i < grid.Count(); ++i)
    EXPECT_TRUE(grid.GetBitmap(grid.Items(i)->JPGEntry, bitmap));
  EXPECT_EQ(grid.Buffer().Streamer()->Count(), 3);
}

TEST(BmpFileImageList, LoadThumbnailsDropsThumbnailsOfFilesNotListed)
{
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  std::vector<cachefix::TRecord> records(3);
  records[0].name = "keep.jpg";
  records[1].name = "drop.jpg";
  records[2].name = "also.jpg";
  const QByteArray jpeg = cachefix::SolidJpeg(8, 8, Qt::red);
  testenv::WriteFile(folder + "picrovai.dat", cachefix::BuildCacheFile(records, {jpeg, jpeg, jpeg}).bytes);
  TBmpFileImageList grid(100, 100);
  TBmpFileList files;
  Fill(files, {folder + "Keep.JPG", folder + "also.jpg", folder + "new.jpg"});
  files.Items(0)->Rebuild = true;
  grid.Assign(files, false);
  grid.LoadThumbnails({});
  ASSERT_NE(grid.Items(0)->JPGEntry, nullptr);
  EXPECT_FALSE(grid.Items(0)->Rebuild);
  EXPECT_EQ(grid.Items(0)->JPGEntry->FileName(), folder + "keep.jpg");
  ASSERT_NE(grid.Items(1)->JPGEntry, nullptr);
  EXPECT_TRUE(grid.Items(1)->JPGEntry->Referenced());
  EXPECT_EQ(grid.Items(2)->JPGEntry, nullptr);
  EXPECT_EQ(grid.Buffer().Streamer()->Count(), 2);
}

// Thumbnails whose data turns out unreadable only when it is read, after
// the fill has linked them: each costs a beep and goes, and its file is
// built like one never cached; the others stay.
TEST(BmpFileImageList, AThumbnailWhoseDataCannotBeReadIsDroppedForBuilding)
{
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  std::vector<cachefix::TRecord> records(4);
  const char* names[] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].name = names[i];
    records[i].size = 10;
    records[i].date = 44087.51851851852;  // 2020-09-13 12:26:40 UTC
  }
  const QByteArray jpeg = cachefix::SolidJpeg(8, 8, Qt::red);
  cachefix::TBuilt built = cachefix::BuildCacheFile(records, {jpeg, jpeg, jpeg, jpeg});
  // b's length runs past the data area, d's is 0.
  const QByteArray past = cachefix::U32(0x7FFFFFF0u);
  built.bytes.replace(qsizetype(built.dataPos[1]), 4, past);
  built.bytes.replace(qsizetype(built.dataPos[3]), 4, cachefix::U32(0));
  testenv::WriteFile(folder + "picrovai.dat", built.bytes);

  TRecordingMessageSink sink;
  const TScopedMessageSink useSink(&sink);
  TBmpFileImageList grid(100, 100);
  TBmpFileList files;
  Fill(files, {folder + "a.jpg", folder + "b.jpg", folder + "c.jpg", folder + "d.jpg"});
  grid.Assign(files, false);
  grid.BeginLoadThumbnails({});
  for (int i = 0; i < grid.Count(); ++i)
    EXPECT_TRUE(grid.Buffer().EntryAwaited(grid.Items(i)->JPGEntry)) << i;
  int failed = 0;
  while (grid.ReadPendingThumbnails(3, failed) > 0) {
  }
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(sink.Beeps(), 0);  // the caller beeps, on the main thread
  EXPECT_EQ(grid.DropFailedThumbnails(), 2);
  EXPECT_FALSE(grid.ThumbnailsPending());
  EXPECT_EQ(grid.Buffer().Streamer()->Count(), 2);
  TBmpFileList missing;
  missing.AssignMissingImages(grid);
  ASSERT_EQ(missing.Count(), 2);
  EXPECT_EQ(missing.Items(0)->FileName, folder + "b.jpg");
  EXPECT_EQ(missing.Items(1)->FileName, folder + "d.jpg");
  TBitmap bitmap;
  EXPECT_TRUE(grid.GetBitmap(grid.Items(2)->JPGEntry, bitmap));

  // The one-step form beeps for each itself.
  grid.Assign(files, false);
  grid.LoadThumbnails({});
  EXPECT_EQ(sink.Beeps(), 2);
  EXPECT_EQ(grid.Items(1)->JPGEntry, nullptr);
  EXPECT_NE(grid.Items(2)->JPGEntry, nullptr);
}

// A builder delivering thumbnails and a painter reading them while the main
// thread replaces the list again and again. Under the sanitizers an overlap
// shows as a use after free.
TEST(BmpFileImageList, DeliveriesRaceReplacementsSafely)
{
  TBmpFileImageList grid(64, 64);
  QStringList names;
  for (int i = 0; i < 40; ++i)
    names.append(QStringLiteral("/race/%1.jpg").arg(i));
  TBmpFileList first;
  Fill(first, names);
  TBmpFileList second;
  Fill(second, names.mid(10));
  Fill(second, {"/race/extra.jpg"});

  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  std::thread builder([&] {
    const auto thumbnail = Thumbnail(*first.Items(0));
    int i = 0;
    while (!stop) {
      // The grid's delivery: find by name and store under the lock.
      const std::lock_guard<QRecursiveMutex> guard(grid.ListLock());
      const int index = grid.FastFindIndexByFileName(names[i++ % names.size()]);
      if (grid.UpdateJPGEntry(index, thumbnail.get()))
        ++delivered;
    }
  });
  std::thread painter([&] {
    TBitmap bitmap;
    while (!stop) {
      const std::lock_guard<QRecursiveMutex> guard(grid.ListLock());
      for (int i = 0; i < grid.Count(); ++i) {
        if (TJPGEntry* entry = grid.Items(i)->JPGEntry) {
          EXPECT_TRUE(grid.GetBitmap(entry, bitmap));
        }
      }
    }
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  // A busy machine may hold the builder back for the whole time: the rounds
  // go on until it has delivered at least once (within a bound).
  const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end || rounds < 20 ||
         (delivered.load() == 0 && std::chrono::steady_clock::now() < latest)) {
    grid.Assign(first, false);
    grid.VerifyBufferFile();
    std::this_thread::yield();
    grid.UpdateFrom(second);
    grid.UpdateRebuildFlag(true);
    grid.Assign(second, true);
    std::this_thread::yield();
    grid.Clear();
    grid.UpdateFrom(first);
    grid.VerifyBufferFile();
    ++rounds;
  }
  stop = true;
  builder.join();
  painter.join();
  EXPECT_GT(delivered.load(), 0);
  grid.Clear();
}

}  // namespace
