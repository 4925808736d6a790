#include "imaging/ui/thumb_window_ex.h"

#include "imaging/readers/format_registry.h"
#include "imaging/jpeg/jpeg_image.h"
#include "core/message_sink.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/readers/decoders.h"
#include "tests/imaging/crowded_cache_fixture.h"
#include "tests/imaging/ui/cached_folder_fixture.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>


#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace {

bool OnMainThread()
{
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

QByteArray JpegBytes(int width, int height, QRgb colour)
{
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(colour);
  for (int x = 0; x < width; x += 3)
    image.setPixel(x, x % height, qRgb(0, 0, 0));
  TJPEGImage jpeg;
  jpeg.Assign(image);
  jpeg.Compress();
  return jpeg.Data();
}

QString NameOf(const QString& path)
{
  return path.mid(path.lastIndexOf(u'/') + 1);
}

// The grid with its deliveries and repaints on record, and a hook that runs
// on the builder thread just before a delivery.
class TRecordingGrid : public TThumbWindowEx {
public:
  struct TDelivery {
    int builder;
    QString name;
  };

  std::function<void(TThumbThread* sender, PBmpFileEntry entry)> BeforeDelivery;
  std::vector<int> Repaints;  // main thread only
  bool RepaintsOnMainThread = true;
  cachedfix::TReadGate* ReadGate = nullptr;

  void ThumbnailsRead(TThumbCacheReader* Sender, int AFailed) override
  {
    TThumbWindowEx::ThumbnailsRead(Sender, AFailed);
    if (ReadGate)
      ReadGate->Pass(Sender);
  }

  void UpdateEntry(TThumbThread* Sender, PBmpFileEntry ABMPEntry, TJPGEntry* AJPGEntry) override
  {
    if (BeforeDelivery)
      BeforeDelivery(Sender, ABMPEntry);
    {
      const std::lock_guard<std::mutex> guard(FDeliveriesLock);
      FDeliveries.push_back({Sender ? Sender->ID() : 0, NameOf(ABMPEntry->FileName)});
    }
    TThumbWindowEx::UpdateEntry(Sender, ABMPEntry, AJPGEntry);
  }

  std::vector<QString> DeliveredBy(int builder) const
  {
    const std::lock_guard<std::mutex> guard(FDeliveriesLock);
    std::vector<QString> names;
    for (const TDelivery& d : FDeliveries)
      if (d.builder == builder)
        names.push_back(d.name);
    return names;
  }

  // Until the last builder has ended (its end event handled).
  void WaitForBuilders()
  {
    if (!ThreadsRunning())
      return;
    QEventLoop loop;
    SetOnCanClose([&](QObject* sender) {
      EXPECT_EQ(sender, this);
      loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a guard against a hang, not a wait
    loop.exec();
    SetOnCanClose({});
    EXPECT_FALSE(ThreadsRunning());
  }

  // Every record's thumbnail by name ("" without one); a thumbnail must be
  // the record's own.
  std::map<QString, QString> Thumbnails()
  {
    std::map<QString, QString> result;
    const std::lock_guard<QRecursiveMutex> grid(GridLock());
    for (int i = 0; i < FileList().Count(); ++i) {
      const TBmpFileEntry& record = *FileList().Items(i);
      QString value;
      if (record.JPGEntry) {
        EXPECT_EQ(record.JPGEntry->FileName(), record.FileName);
        value = record.JPGEntry->RedCross() ? "cross" : "thumb";
        EXPECT_TRUE(record.JPGEntry->HasData());
      }
      result[NameOf(record.FileName)] = value;
    }
    return result;
  }

protected:
  void RepaintEntry(int Index) override
  {
    RepaintsOnMainThread = RepaintsOnMainThread && OnMainThread();
    Repaints.push_back(Index);
    TThumbWindowEx::RepaintEntry(Index);
  }

private:
  mutable std::mutex FDeliveriesLock;
  std::vector<TDelivery> FDeliveries;
};

class ThumbWindowExTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    if (!GlobalFileFormatList()) {
      InitializeReaderFileFormats();
      InitializeThumbnailFileFormats();
      FOwnFormats = true;
    }
  }
  void TearDown() override
  {
    if (FOwnFormats)
      FinalizeReaderFileFormats();
  }

  QString Write(const QString& name, const QByteArray& bytes)
  {
    const QString path = FDir.filePath(name);
    testenv::WriteFile(path, bytes);
    return path;
  }
  static void Add(TBmpFileList& list, const QString& path, TBmpFileType type = tfbImage)
  {
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    list.AddFile(path, st.st_mtim, std::int64_t(st.st_size), type);
  }
  // Appends JPEG files in a sub-folder of their own to the list.
  void AddFolder(TBmpFileList& list, const QString& folder, int count)
  {
    for (int i = 0; i < count; ++i)
      Add(list, Write(QStringLiteral("%1/%1_%2.jpg").arg(folder).arg(i),
                      JpegBytes(160, 120, qRgb(40 * i % 256, 100, 200))));
  }

  // Builds the list's thumbnails in a grid of its own and saves them to the
  // folders' cache files.
  static void CacheThumbnails(const TBmpFileList& list)
  {
    TRecordingGrid grid;
    grid.ThreadCreateThumbNailsList(list, false, {});
    grid.WaitForBuilders();
    const std::lock_guard<QRecursiveMutex> lock(grid.GridLock());
    ASSERT_TRUE(grid.FileList().Buffer().SaveFolderFiles({}));
    grid.FileList().Clear();
  }

  QTemporaryDir FDir;
  bool FOwnFormats = false;
};

TEST_F(ThumbWindowExTest, AFillBuildsTheMissingThumbnailsAndRepaintsTheirCellsOnTheMainThread)
{
  TBmpFileList list;
  Add(list, Write("a.jpg", JpegBytes(400, 300, qRgb(200, 0, 0))));
  Add(list, Write("b.jpg", JpegBytes(300, 400, qRgb(0, 200, 0))));
  Add(list, Write("c.mp3", QByteArray("ID3")), tfbSoundMP3);
  Add(list, Write("d.jpg", QByteArray(64, 'x')));
  TRecordingGrid grid;
  grid.show();
  grid.ThreadCreateThumbNailsList(list, false, {});
  EXPECT_TRUE(grid.ThreadsRunning());
  EXPECT_FALSE(grid.CanClose());
  EXPECT_EQ(grid.ThreadID(), 1);
  grid.WaitForBuilders();
  EXPECT_TRUE(grid.CanClose());
  EXPECT_EQ(grid.DeliveredBy(1), (std::vector<QString>{"a.jpg", "b.jpg", "d.jpg"}));
  EXPECT_EQ(grid.Repaints, (std::vector<int>{0, 1, 3}));
  EXPECT_TRUE(grid.RepaintsOnMainThread);
  EXPECT_EQ(grid.Thumbnails(), (std::map<QString, QString>{
                                 {"a.jpg", "thumb"}, {"b.jpg", "thumb"}, {"c.mp3", ""}, {"d.jpg", "cross"}}));
  // Fitted into the grid's box (140 by default).
  TJPGEntry* a = grid.FileList().Items(0)->JPGEntry;
  EXPECT_EQ(QSize(int(a->Width()), int(a->Height())), QSize(140, 105));
  EXPECT_EQ(QSize(int(a->OrgWidth()), int(a->OrgHeight())), QSize(200, 150));
}

TEST_F(ThumbWindowExTest, AHiddenGridStoresThumbnailsWithoutRepainting)
{
  TBmpFileList list;
  AddFolder(list, "f", 3);
  TRecordingGrid grid;
  grid.ThreadCreateThumbNailsList(list, false, {});
  grid.WaitForBuilders();
  EXPECT_EQ(grid.DeliveredBy(1).size(), 3u);
  EXPECT_TRUE(grid.Repaints.empty());
  for (const auto& [name, thumbnail] : grid.Thumbnails())
    EXPECT_EQ(thumbnail, "thumb") << name.toStdString();
}

TEST_F(ThumbWindowExTest, CachedThumbnailsAreNotBuiltAgainUnlessTheirFileChanged)
{
  TBmpFileList list;
  AddFolder(list, "f", 4);
  CacheThumbnails(list);
  ASSERT_TRUE(QFile::exists(FDir.filePath("f/picrovai.dat")));

  TRecordingGrid grid;
  grid.show();
  grid.ThreadCreateThumbNailsList(list, false, {});
  grid.WaitForBuilders();
  EXPECT_TRUE(grid.DeliveredBy(1).empty());
  EXPECT_TRUE(grid.Repaints.empty());
  for (const auto& [name, thumbnail] : grid.Thumbnails())
    EXPECT_EQ(thumbnail, "thumb") << name.toStdString();

  // One file is rewritten: the refreshed list builds that one alone.
  const QString changed = FDir.filePath("f/f_2.jpg");
  Write("f/f_2.jpg", JpegBytes(200, 100, qRgb(9, 9, 9)));
  TBmpFileList refreshed;
  for (int i = 0; i < list.Count(); ++i)
    Add(refreshed, list.Items(i)->FileName);
  grid.ThreadUpdateThumbNailsList(refreshed, false);
  EXPECT_EQ(grid.ThreadID(), 2);
  grid.WaitForBuilders();
  EXPECT_EQ(grid.DeliveredBy(2), (std::vector<QString>{"f_2.jpg"}));
  EXPECT_EQ(grid.Repaints, (std::vector<int>{2}));
  EXPECT_EQ(grid.FileList().Items(2)->JPGEntry->OrgWidth(), 200u);
}

TEST_F(ThumbWindowExTest, CachedThumbnailsShowAtOnceAndTheOthersArriveInListOrder)
{
  TBmpFileList list;
  AddFolder(list, "f", 6);
  TBmpFileList even;
  for (int i = 0; i < list.Count(); i += 2)
    Add(even, list.Items(i)->FileName);
  CacheThumbnails(even);

  TRecordingGrid grid;
  grid.show();
  QSemaphore arrived;
  QSemaphore proceed;
  std::atomic<bool> first{true};
  grid.BeforeDelivery = [&](TThumbThread*, PBmpFileEntry) {
    if (first.exchange(false)) {
      arrived.release();
      proceed.acquire();
    }
  };
  grid.ThreadCreateThumbNailsList(list, false, {});
  // The builder holds its first thumbnail back; it starts once the cache
  // read has ended, which the main thread learns through its events.
  while (!arrived.tryAcquire(1, 10))
    QCoreApplication::processEvents();
  EXPECT_EQ(grid.Thumbnails(), (std::map<QString, QString>{{"f_0.jpg", "thumb"},
                                                           {"f_1.jpg", ""},
                                                           {"f_2.jpg", "thumb"},
                                                           {"f_3.jpg", ""},
                                                           {"f_4.jpg", "thumb"},
                                                           {"f_5.jpg", ""}}));
  proceed.release();
  grid.WaitForBuilders();
  EXPECT_EQ(grid.DeliveredBy(1), (std::vector<QString>{"f_1.jpg", "f_3.jpg", "f_5.jpg"}));
  EXPECT_EQ(grid.Repaints, (std::vector<int>{1, 3, 5}));
  for (const auto& [name, thumbnail] : grid.Thumbnails())
    EXPECT_EQ(thumbnail, "thumb") << name.toStdString();
}

// ---------------------------------------------------------------- the cache read

// The cached thumbnails' data arrives while the grid shows: what has come is
// there, the rest is known and waits (nothing builds it); the builder starts
// when the read is done and makes only the files that were not cached, each
// once; in the end every file has its own thumbnail and no other.
TEST_F(ThumbWindowExTest, TheCacheReadFillsTheGridBeforeTheBuilderMakesWhatIsMissing)
{
  const QString folder = FDir.filePath("f");
  TBmpFileList cached;
  cachedfix::MakeCachedFolder(folder, "c", 600, Qt::blue, cached);
  TBmpFileList list;
  Add(list, Write("f/a_new.jpg", JpegBytes(160, 120, qRgb(200, 0, 0))));
  for (int i = 0; i < cached.Count(); ++i)
    list.AddCopy(*cached.Items(i), false);
  Add(list, Write("f/z_new.jpg", JpegBytes(160, 120, qRgb(0, 200, 0))));

  TRecordingGrid grid;
  cachedfix::TReadGate gate;
  grid.ReadGate = &gate;
  grid.ThreadCreateThumbNailsList(list, false, {});
  ASSERT_TRUE(gate.WaitHeld());
  {
    // The reader holds after its first slice.
    const std::lock_guard<QRecursiveMutex> lock(grid.GridLock());
    const TBmpFileImageList& files = grid.FileList();
    int read = 0;
    int lastRead = -1;
    int firstWaiting = files.Count();
    for (int i = 0; i < files.Count(); ++i) {
      const TJPGEntry* thumbnail = files.Items(i)->JPGEntry;
      if (i == 0 || i == files.Count() - 1) {
        EXPECT_EQ(thumbnail, nullptr) << i;
        continue;
      }
      ASSERT_NE(thumbnail, nullptr) << i;  // known before its data
      if (grid.FileList().Buffer().EntryPending(thumbnail)) {
        firstWaiting = std::min(firstWaiting, i);
      } else {
        ++read;
        lastRead = i;
      }
    }
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 600);
    EXPECT_LT(lastRead, firstWaiting);  // in the list's order
  }
  EXPECT_TRUE(grid.ThreadsRunning());
  EXPECT_TRUE(grid.DeliveredBy(1).empty());
  gate.Release();
  grid.WaitForBuilders();
  EXPECT_EQ(grid.DeliveredBy(1), (std::vector<QString>{"a_new.jpg", "z_new.jpg"}));
  const std::map<QString, QString> thumbnails = grid.Thumbnails();
  EXPECT_EQ(thumbnails.size(), 602u);
  for (const auto& [name, thumbnail] : thumbnails)
    EXPECT_EQ(thumbnail, "thumb") << name.toStdString();
  EXPECT_EQ(grid.FileList().Buffer().Streamer()->Count(), 602);
}

// A fill takes the cache its folder's request read meanwhile; a read of
// another folder is not taken for it: either way every cached thumbnail
// shows and nothing is built.
class PrefetchTest : public ThumbWindowExTest, public testing::WithParamInterface<const char*> {};

TEST_P(PrefetchTest, TheFillTakesTheReadOfItsOwnFolderOnly)
{
  TBmpFileList list;
  AddFolder(list, "f", 4);
  CacheThumbnails(list);
  QDir().mkpath(FDir.filePath("g"));

  TRecordingGrid grid;
  grid.show();
  grid.PrefetchThumbnails(FDir.filePath(GetParam()) + u'/');
  grid.ThreadCreateThumbNailsList(list, false, {});
  grid.WaitForBuilders();
  EXPECT_TRUE(grid.DeliveredBy(1).empty());
  for (const auto& [name, thumbnail] : grid.Thumbnails())
    EXPECT_EQ(thumbnail, "thumb") << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, PrefetchTest, testing::Values("f", "g"));

// A cache file of millions of records, none of them a file of the folder:
// it fits its stream, so only the bound on what a folder can need stops it;
// without that bound the open would inflate gigabytes first. The folder's
// files are built as if it had no cache, with the read beside the listing
// and without.
class CrowdedCacheTest : public ThumbWindowExTest, public testing::WithParamInterface<bool> {};

TEST_P(CrowdedCacheTest, IsRefusedAndTheFolderOwnFilesAreBuilt)
{
  constexpr std::uint32_t kRecords = 4800000;
  TBmpFileList list;
  AddFolder(list, "f", 4);
  const QByteArray crowded = crowdedfix::CrowdedCacheFile(kRecords, "gone.jpg");
  // Its count is one the stream can hold at deflate's best ratio.
  ASSERT_LE(std::int64_t(kRecords) * 2048, (crowded.size() - 256) * kDeflateMostPerByte);
  Write("f/picrovai.dat", crowded);

  TRecordingGrid grid;
  grid.show();
  if (GetParam())
    grid.PrefetchThumbnails(FDir.filePath("f") + u'/');
  grid.ThreadCreateThumbNailsList(list, false, {});
  grid.WaitForBuilders();
  EXPECT_EQ(grid.DeliveredBy(1), (std::vector<QString>{"f_0.jpg", "f_1.jpg", "f_2.jpg", "f_3.jpg"}));
  for (const auto& [name, thumbnail] : grid.Thumbnails())
    EXPECT_EQ(thumbnail, "thumb") << name.toStdString();
  EXPECT_EQ(grid.FileList().Buffer().Streamer()->Count(), 4);
}

INSTANTIATE_TEST_SUITE_P(ReadBesideTheListing, CrowdedCacheTest, testing::Bool());

// A cached thumbnail whose data turns out unreadable during the read: a beep,
// and its file is built like one never cached, not given the red cross.
TEST_F(ThumbWindowExTest, AThumbnailThatCannotBeReadIsBuiltAfterTheRead)
{
  TBmpFileList list;
  AddFolder(list, "f", 3);
  CacheThumbnails(list);
  // The second thumbnail's length now runs past the data area.
  QByteArray bytes = testenv::ReadFile(FDir.filePath("f/picrovai.dat"));
  std::uint32_t pos = 0;
  {
    auto file = TJPGStreamer::CreateAsFileStream(FDir.filePath("f/picrovai.dat"),
                                                 TJPGFileMode::jfmOpenRead);
    ASSERT_TRUE(file->Load(false));
    pos = file->Directory()[1]->DataPos();
  }
  bytes.replace(qsizetype(pos), 4, QByteArray("\xF0\xFF\xFF\x7F", 4));
  Write("f/picrovai.dat", bytes);

  TRecordingMessageSink sink;
  const TScopedMessageSink useSink(&sink);
  TRecordingGrid grid;
  grid.ThreadCreateThumbNailsList(list, false, {});
  grid.WaitForBuilders();
  EXPECT_EQ(sink.Beeps(), 1);
  EXPECT_EQ(grid.DeliveredBy(1), (std::vector<QString>{"f_1.jpg"}));
  for (const auto& [name, thumbnail] : grid.Thumbnails())
    EXPECT_EQ(thumbnail, "thumb") << name.toStdString();
}

TEST_F(ThumbWindowExTest, ThePlaceholderIsBuiltAgainOnlyWhenTheSizeIsChecked)
{
  TBmpFileList list;
  Add(list, Write("broken.jpg", QByteArray(64, 'x')));
  Add(list, Write("good.jpg", JpegBytes(40, 30, qRgb(1, 2, 3))));
  TRecordingGrid grid;
  grid.ThreadCreateThumbNailsList(list, false, {});
  grid.WaitForBuilders();
  EXPECT_EQ(grid.Thumbnails(),
            (std::map<QString, QString>{{"broken.jpg", "cross"}, {"good.jpg", "thumb"}}));

  grid.ThreadUpdateThumbNailsList(list, false);
  grid.WaitForBuilders();
  EXPECT_TRUE(grid.DeliveredBy(2).empty());

  grid.ThreadUpdateThumbNailsList(list, true);
  grid.WaitForBuilders();
  EXPECT_EQ(grid.DeliveredBy(3), (std::vector<QString>{"broken.jpg"}));
  EXPECT_EQ(grid.Thumbnails(),
            (std::map<QString, QString>{{"broken.jpg", "cross"}, {"good.jpg", "thumb"}}));
}

TEST_F(ThumbWindowExTest, AStopEndsTheBuilderAfterTheEntryAtHandAndReportsTheClose)
{
  TRecordingGrid grid;
  QSemaphore arrived;
  QSemaphore proceed;
  grid.BeforeDelivery = [&](TThumbThread*, PBmpFileEntry) {
    arrived.release();
    proceed.acquire();
  };
  TBmpFileList list;
  AddFolder(list, "f", 6);
  grid.ThreadCreateThumbNailsList(list, false, {});
  arrived.acquire();  // the builder waits at its first delivery
  grid.TerminateThread();
  EXPECT_TRUE(grid.ThreadsRunning());  // told, not waited for
  proceed.release();
  int closes = 0;
  QEventLoop loop;
  grid.SetOnCanClose([&](QObject*) {
    ++closes;
    loop.quit();
  });
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a guard against a hang, not a wait
  loop.exec();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(grid.CanClose());
  EXPECT_EQ(grid.DeliveredBy(1).size(), 1u);
}

struct TRefillRow {
  const char* name;
  bool shareFile;  // the new list holds the file being delivered
  int count;       // files in each folder; many keep every worker busy
};
PICROVA_PRINT_ROW_BY_NAME(TRefillRow)

class RefillTest : public ThumbWindowExTest, public ::testing::WithParamInterface<TRefillRow> {};

TEST_P(RefillTest, ADeliveryPastItsLastStopCheckNeverPutsAnOldThumbnailInTheNewList)
{
  const int count = GetParam().count;
  TBmpFileList oldList;
  AddFolder(oldList, "old", count);
  TBmpFileList newList;
  AddFolder(newList, "new", count);
  if (GetParam().shareFile)
    Add(newList, oldList.Items(0)->FileName);

  TRecordingGrid grid;
  grid.show();
  QSemaphore arrived;
  QSemaphore proceed;
  grid.BeforeDelivery = [&](TThumbThread* sender, PBmpFileEntry) {
    if (sender->ID() == 1) {
      arrived.release();
      proceed.acquire();
    }
  };
  grid.ThreadCreateThumbNailsList(oldList, false, {});
  arrived.acquire();  // the old builder is about to deliver its first thumbnail
  grid.ThreadCreateThumbNailsList(newList, false, {});
  proceed.release(count);
  grid.WaitForBuilders();

  EXPECT_EQ(grid.DeliveredBy(1), (std::vector<QString>{"old_0.jpg"}));
  // The new fill starts clean: each of its files built once, in list order.
  std::vector<QString> built;
  std::map<QString, QString> expected;
  for (int i = 0; i < newList.Count(); ++i) {
    built.push_back(NameOf(newList.Items(i)->FileName));
    expected[built.back()] = "thumb";  // a shared file's thumbnail is its own
  }
  EXPECT_EQ(grid.DeliveredBy(2), built);
  EXPECT_EQ(grid.Thumbnails(), expected);
  EXPECT_TRUE(grid.RepaintsOnMainThread);
}

INSTANTIATE_TEST_SUITE_P(Lists, RefillTest,
                         ::testing::Values(TRefillRow{"other_folder", false, 3},
                                           TRefillRow{"shared_file", true, 3},
                                           TRefillRow{"pictures_in_flight", false, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbWindowExTest, RefillsInQuickSuccessionLeaveEveryThumbnailWithItsOwnFile)
{
  TBmpFileList first;
  AddFolder(first, "one", 8);
  TBmpFileList second;
  AddFolder(second, "two", 8);
  TRecordingGrid grid;
  grid.show();
  for (int round = 0; round < 12; ++round) {
    grid.ThreadCreateThumbNailsList(round % 2 ? second : first, false, {});
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(grid.ThreadID(), 12);
  grid.WaitForBuilders();
  for (const auto& [name, thumbnail] : grid.Thumbnails()) {
    EXPECT_TRUE(name.startsWith("two_")) << name.toStdString();
    EXPECT_EQ(thumbnail, "thumb") << name.toStdString();
  }
}

TEST_F(ThumbWindowExTest, AGridDestroyedWhileItsBuilderRunsWaitsForIt)
{
  std::atomic<int> deliveries{0};
  TBmpFileList list;
  AddFolder(list, "f", 6);
  {
    TRecordingGrid grid;
    grid.show();
    grid.BeforeDelivery = [&](TThumbThread*, PBmpFileEntry) { ++deliveries; };
    grid.ThreadCreateThumbNailsList(list, false, {});
  }
  // Nothing is left to run into the freed grid: its queued repaints and end
  // events went with it.
  const int after = deliveries;
  QCoreApplication::processEvents();
  EXPECT_EQ(deliveries, after);
}

TEST_F(ThumbWindowExTest, ANameThatDiffersInCaseIsAnotherFile)
{
  TBmpFileList list;
  Add(list, Write("a.jpg", JpegBytes(20, 20, qRgb(5, 5, 5))));
  TRecordingGrid grid;
  grid.ThreadCreateThumbNailsList(list, false, {});
  grid.WaitForBuilders();
  TBmpFileEntry other;
  other.FileName = FDir.filePath("A.jpg");
  TJPGEntry thumbnail(other.FileName, 0, 0, 20, 20, false);
  QImage image(20, 20, QImage::Format_RGB888);
  image.fill(Qt::red);
  ASSERT_TRUE(thumbnail.SetBitmap(image));
  TJPGEntry* before = grid.FileList().Items(0)->JPGEntry;
  grid.UpdateEntry(nullptr, &other, &thumbnail);
  EXPECT_EQ(grid.FileList().Items(0)->JPGEntry, before);
}

TEST_F(ThumbWindowExTest, ANewThumbnailSizeStopsTheBuildersAndServesTheNextFill)
{
  TRecordingGrid grid;
  grid.SetThumbWidthHeight(140, 140);
  EXPECT_EQ(grid.ThreadID(), 0);
  QSemaphore arrived;
  QSemaphore proceed;
  grid.BeforeDelivery = [&](TThumbThread* sender, PBmpFileEntry) {
    if (sender->ID() == 1) {
      arrived.release();
      proceed.acquire();
    }
  };
  TBmpFileList list;
  AddFolder(list, "f", 4);
  grid.ThreadCreateThumbNailsList(list, false, {});
  arrived.acquire();
  grid.SetThumbWidthHeight(60, 40);
  proceed.release();
  grid.WaitForBuilders();
  EXPECT_EQ(grid.DeliveredBy(1).size(), 1u);
  EXPECT_EQ(grid.ThumbWidth(), 60);
  EXPECT_EQ(grid.FileList().ThumbHeight(), 40);

  grid.ThreadCreateThumbNailsList(list, false, {});
  grid.WaitForBuilders();
  EXPECT_EQ(grid.DeliveredBy(2).size(), 4u);
  TJPGEntry* thumbnail = grid.FileList().Items(3)->JPGEntry;
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(QSize(int(thumbnail->Width()), int(thumbnail->Height())), QSize(53, 40));
}

TEST_F(ThumbWindowExTest, TheFactoryOfTheFillReachesItsBuilder)
{
  TBmpFileList list;
  Add(list, Write("a.jpg", JpegBytes(20, 20, qRgb(5, 5, 5))));
  list.Items(0)->ID = 42;
  std::atomic<std::uint32_t> asked{0};
  TRecordingGrid grid;
  grid.ThreadCreateThumbNailsList(list, false, {},
                                  [&](std::uint32_t id, const TGraphicProgressEvent&) {
                                    asked = id;
                                    auto picture = std::make_unique<TBitmapRes>();
                                    picture->Bitmap().SetImage(QImage(30, 10, QImage::Format_RGB888));
                                    return std::unique_ptr<TGraphic>(std::move(picture));
                                  });
  grid.WaitForBuilders();
  EXPECT_EQ(asked, 42u);
  EXPECT_EQ(grid.FileList().Items(0)->JPGEntry->OrgWidth(), 30u);
}

TEST_F(ThumbWindowExTest, FullSizeImagesLoadInPlace)
{
  TThumbWindowEx grid;
  TBitmapRes bitmap;
  EXPECT_TRUE(grid.LoadImageFile(Write("a.jpg", JpegBytes(64, 48, qRgb(1, 2, 3))), bitmap, 0, {}));
  EXPECT_EQ(bitmap.Bitmap().Image().size(), QSize(64, 48));
  EXPECT_FALSE(grid.LoadImageFile(FDir.filePath("missing.jpg"), bitmap, 0, {}));
  TThumbWindow plain;
  EXPECT_FALSE(plain.LoadImageFile(FDir.filePath("a.jpg"), bitmap, 0, {}));
  EXPECT_TRUE(plain.CanClose());
}

}  // namespace
