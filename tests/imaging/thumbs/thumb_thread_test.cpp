/*
 * Tests which entries of a file list TThumbThread turns into thumbnails, what it hands over for
 * each, and how it behaves when told to stop. The fixture writes files to a temporary folder and
 * lists them; the builder goes through that list and calls its ready event, where a collector
 * copies the thumbnail for the test to examine. Execute does the work before it returns, whereas
 * start runs a thread, so those tests wait for its end before they read the results. The last
 * tests check the worker count and the placeholder image without a builder.
 */
#include "imaging/thumbs/thumb_thread.h"

#include "imaging/bitmap/bitmap_res.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "tests/imaging/gif_fixture.h"
#include "tests/imaging/loader_fixtures.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

using loaderfix::TPage;
using loaderfix::TPagesGraphic;

// What a builder handed over, copied on its thread.
struct TDelivery {
  QString fileName;
  QSize source;
  QSize size;
  bool redCross = false;
  bool hasData = false;
  int imageCount = 0;
  // Stays null when the thumbnail gives no bitmap.
  QImage image;
  QByteArray data;
  bool progressive = false;
  bool onMainThread = false;
};

// The event may run on a builder's thread while the list is read on the test's thread, so both
// sides go through FLock.
class TCollector {
public:
  // The returned function keeps a pointer to this collector, so the collector must outlive every
  // builder that was given it.
  TThumbThread::TThumbReadyEvent Event()
  {
    return [this](TThumbThread*, PBmpFileEntry entry, TJPGEntry* thumbnail) {
      TDelivery d;
      d.fileName = entry->FileName;
      // Checked here and not in the tests, so that each collected delivery proves that its
      // thumbnail carries the name, size and time of its own entry.
      EXPECT_EQ(thumbnail->FileName(), entry->FileName);
      EXPECT_EQ(thumbnail->FileSize(), entry->FileSize);
      EXPECT_EQ(thumbnail->FileDateUTC(), entry->FileDateUTC);
      d.source = QSize(int(thumbnail->OrgWidth()), int(thumbnail->OrgHeight()));
      d.size = QSize(int(thumbnail->Width()), int(thumbnail->Height()));
      d.redCross = thumbnail->RedCross();
      d.hasData = thumbnail->HasData();
      d.imageCount = thumbnail->ImageCount();
      TBitmap bitmap;
      // One pixel format for all the copies, so that the colour checks do not depend on how a
      // thumbnail was decoded.
      if (thumbnail->GetBitmap(bitmap))
        d.image = bitmap.Image().convertToFormat(QImage::Format_RGB888);
      if (d.hasData) {
        d.data = thumbnail->JPGData();
        d.progressive = ReadJpegHeader(d.data).progressive;
      }
      d.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
      // Taken only now, so that decoding and header reading above do not hold up another caller;
      // the lock covers just the append.
      const std::lock_guard<std::mutex> guard(FLock);
      FItems.push_back(std::move(d));
    };
  }
  // Returns a copy made under the lock, which the caller can go through without holding it.
  std::vector<TDelivery> Items() const
  {
    const std::lock_guard<std::mutex> guard(FLock);
    return FItems;
  }
  // The file names without their folder, in order of delivery. It takes no lock itself, because
  // Items() does and a std::mutex must not be locked twice by one thread. A name without a slash
  // is kept whole: lastIndexOf gives -1, and the cut starts at 0.
  std::vector<QString> Names() const
  {
    std::vector<QString> names;
    for (const TDelivery& d : Items())
      names.push_back(d.fileName.mid(d.fileName.lastIndexOf(u'/') + 1));
    return names;
  }

private:
  mutable std::mutex FLock;
  std::vector<TDelivery> FItems;
};

// Limits instead of exact values, since JPEG compression shifts colours a little. No colour can
// pass both this and IsWhite: green has to be below 80 here and above 230 there.
bool IsRed(QRgb c)
{
  return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool IsWhite(QRgb c)
{
  return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
}

class ThumbThreadTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

  // Writes the file (unless bytes is null) and appends it to the list.
  PBmpFileEntry Add(const QString& name, const QByteArray& bytes, TBmpFileType type = tfbImage)
  {
    const QString path = FDir.filePath(name);
    // Zeroed, so that an entry whose file is not written is listed with time 0 and size 0.
    struct stat st{};
    // The test is for null, not for empty: an empty but non-null array still makes a file of no
    // bytes.
    if (!bytes.isNull()) {
      testenv::WriteFile(path, bytes);
      // Asked after the write, so that the entry gets the time and size the file really has.
      EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    }
    FList.AddFile(path, st.st_mtim, std::int64_t(st.st_size), type);
    // Tests use the returned entry to set its ID, link or Rebuild mark before they build.
    return FList.Items(FList.Count() - 1);
  }

  // Builds the list in the calling thread.
  void Build(int box = 100, const TThumbThread::TOnCreateLoadGraphic& factory = {})
  {
    // The box is square, and an empty factory leaves the builder to load the listed files itself.
    // Execute is called directly, without start, so all deliveries are in FCollector when Build
    // returns.
    TThumbThread builder(1, FList, std::uint32_t(box), std::uint32_t(box));
    builder.SetOnThumbReady(FCollector.Event());
    builder.SetOnLoadImage(factory);
    builder.Execute();
  }

  loaderfix::TScopedGlobalFormats FFormats;
  QTemporaryDir FDir;
  TBmpFileList FList;
  TCollector FCollector;
};

TEST_F(ThumbThreadTest, BuildsTheMissingThumbnailsInListOrder)
{
  // A thumbnail the list already links; the builder only reads the link.
  TJPGEntry cached(FDir.filePath("b.jpg"), 0, 0, 10, 10, false);
  Add("c.jpg", loaderfix::Jpeg(40, 30));
  Add("a.mp3", QByteArray("ID3"), tfbSoundMP3);
  Add("b.jpg", loaderfix::Jpeg(40, 30))->JPGEntry = &cached;
  Add("d.txt", QByteArray("text"), tfbUnknown);
  Add("e.wav", QByteArray("RIFF"), tfbSoundWAV);
  PBmpFileEntry stale = Add("f.jpg", loaderfix::Jpeg(30, 40));
  stale->JPGEntry = &cached;
  // With the link alone the entry would be passed over, as b.jpg is; the mark makes the builder
  // replace the thumbnail it has.
  stale->Rebuild = true;
  Add("g.tpgs", loaderfix::PagesFile({TPage{60, 20}, TPage{8, 8}, TPage{8, 8}}));
  Add("h.mid", QByteArray("MThd"), tfbSoundMID);

  Build();
  // Four of the eight entries are built. The three sound files and the linked b.jpg are passed
  // over, while d.txt, of unknown type, is delivered with a red cross.
  EXPECT_EQ(FCollector.Names(), (std::vector<QString>{"c.jpg", "d.txt", "f.jpg", "g.tpgs"}));
  const std::vector<TDelivery> items = FCollector.Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].size, QSize(40, 30));  // small pictures are not enlarged
  EXPECT_FALSE(items[0].redCross);
  EXPECT_TRUE(items[1].redCross);
  EXPECT_EQ(items[2].size, QSize(30, 40));
  // The size comes from the first page, 60 by 20; the two pages of 8 by 8 only add to the image
  // count.
  EXPECT_EQ(items[3].size, QSize(60, 20));
  EXPECT_EQ(items[3].imageCount, 3);
  for (const TDelivery& d : items) {
    EXPECT_TRUE(d.hasData) << d.fileName.toStdString();
    EXPECT_TRUE(d.progressive) << d.fileName.toStdString();
  }
}

TEST_F(ThumbThreadTest, APortraitPhotoIsDecodedAtAnEighthAndFitted)
{
  Add("portrait.jpg", loaderfix::Jpeg(3000, 4000, 80));
  Build();
  const std::vector<TDelivery> items = FCollector.Items();
  ASSERT_EQ(items.size(), 1u);
  // The source size is that of the decoded picture, not of the file: 3000 / 8 = 375 and 4000 / 8 =
  // 500. Fitting 500 rows into 100 then scales by a fifth, which gives 75 by 100.
  EXPECT_EQ(items[0].source, QSize(375, 500));
  EXPECT_EQ(items[0].size, QSize(75, 100));
  EXPECT_EQ(items[0].image.size(), QSize(75, 100));
  EXPECT_FALSE(items[0].redCross);
}

struct TPlaceholderRow {
  const char* name;
  const char* fileName;
  std::function<QByteArray()> bytes;  // none: the file is missing
  TBmpFileType type;
  // The original size the red cross must report. It is the 100 by 100 of the box where no picture
  // size was found; for the 20000 by 20000 claim it is an eighth of each side, 2500, although
  // decoding was refused.
  QSize source;
};
PICROVA_PRINT_ROW_BY_NAME(TPlaceholderRow)

class ThumbPlaceholderTest : public ThumbThreadTest,
                             public ::testing::WithParamInterface<TPlaceholderRow> {};

TEST_P(ThumbPlaceholderTest, AFileThatCannotBeShownGetsTheRedCross)
{
  const TPlaceholderRow& row = GetParam();
  // A row without a function passes a null array, so Add lists the file without writing it.
  Add(row.fileName, row.bytes ? row.bytes() : QByteArray(), row.type);
  Build();
  const std::vector<TDelivery> items = FCollector.Items();
  ASSERT_EQ(items.size(), 1u);
  const TDelivery& d = items[0];
  // Marked, so that a fill that checks the cached thumbnails tries it again.
  EXPECT_TRUE(d.redCross);
  EXPECT_EQ(d.source, row.source);
  ASSERT_EQ(d.image.size(), QSize(100, 100));
  // The corners and the centre lie on the diagonals; the points of the next loop, near the middle
  // of each side, lie in the white between them.
  for (const QPoint p : {QPoint(1, 1), QPoint(50, 50), QPoint(98, 1), QPoint(1, 98), QPoint(97, 97)})
    EXPECT_TRUE(IsRed(d.image.pixel(p))) << p.x() << ", " << p.y();
  for (const QPoint p : {QPoint(50, 5), QPoint(5, 50), QPoint(95, 50), QPoint(50, 95)})
    EXPECT_TRUE(IsWhite(d.image.pixel(p))) << p.x() << ", " << p.y();
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. The a.xyz row holds a good JPEG on purpose: the extension alone is
// enough to get the red cross.
INSTANTIATE_TEST_SUITE_P(
  Files, ThumbPlaceholderTest,
  ::testing::Values(
    TPlaceholderRow{"no_jpeg_data", "a.jpg", [] { return QByteArray(300, 'x'); }, tfbImage,
                    {100, 100}},
    TPlaceholderRow{"missing_file", "gone.jpg", nullptr, tfbImage, {100, 100}},
    TPlaceholderRow{"unknown_extension", "a.xyz", [] { return loaderfix::Jpeg(8, 8); }, tfbImage,
                    {100, 100}},
    TPlaceholderRow{"unknown_kind", "notes.txt", [] { return QByteArray("text"); }, tfbUnknown,
                    {100, 100}},
    // Decoding fails twice: refused for its size before anything is allocated.
    TPlaceholderRow{"size_over_the_cap", "huge.jpg",
                    [] { return loaderfix::JpegClaimingSize(20000, 20000); }, tfbImage,
                    {2500, 2500}},
    TPlaceholderRow{"too_many_scans", "scans.jpg", [] { return loaderfix::ManyScansJpeg(); },
                    tfbImage, {16, 16}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbThreadTest, AGifWithoutColoursIsShrunkInTheDefaultColours)
{
  // The left half index 0, the right half index 1.
  Add("plain.gif", giffix::ColourlessGif(200, 100, [](int x, int) { return x < 100 ? 0 : 1; }));
  Build();
  const std::vector<TDelivery> items = FCollector.Items();
  ASSERT_EQ(items.size(), 1u);
  const TDelivery& d = items[0];
  EXPECT_FALSE(d.redCross);
  EXPECT_EQ(d.source, QSize(200, 100));
  ASSERT_EQ(d.image.size(), QSize(100, 50));
  // The thumbnail is half the size of the GIF, so column 20 comes from column 40, of index 0, and
  // column 80 from column 160, of index 1. The default colours must make the first dark and the
  // second light.
  EXPECT_LT(qGray(d.image.pixel(20, 25)), 40);
  EXPECT_GT(qGray(d.image.pixel(80, 25)), 215);
}

// The counterpart of the too_many_scans row: being progressive does not by itself lead to a red
// cross.
TEST_F(ThumbThreadTest, AnOrdinaryProgressiveJpegIsNoFailure)
{
  Add("a.jpg", loaderfix::Jpeg(200, 100, 85, true));
  Build();
  const std::vector<TDelivery> items = FCollector.Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(items[0].redCross);
  EXPECT_EQ(items[0].size, QSize(100, 50));
}

TEST_F(ThumbThreadTest, TheFactoryMakesThePictureByTheEntrysId)
{
  // No files: the factory stands in for them.
  Add("one", QByteArray())->ID = 7;
  Add("two", QByteArray())->ID = 8;
  Add("three", QByteArray())->ID = 9;
  std::vector<std::uint32_t> asked;
  Build(100, [&](std::uint32_t id, const TGraphicProgressEvent& onProgress) -> std::unique_ptr<TGraphic> {
    EXPECT_TRUE(onProgress);
    asked.push_back(id);
    // A null picture and an exception must end alike, in a red cross for that entry only. ID 9 is
    // still asked for after the null for 8, and the exception for 9 does not leave Build.
    if (id == 8)
      return nullptr;
    if (id == 9)
      throw std::runtime_error("no picture");
    auto picture = std::make_unique<TBitmapRes>();
    QImage image(200, 100, QImage::Format_RGB888);
    image.fill(qRgb(0, 0, 255));
    picture->Bitmap().SetImage(image);
    return picture;
  });
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{7, 8, 9}));
  const std::vector<TDelivery> items = FCollector.Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_FALSE(items[0].redCross);
  EXPECT_EQ(items[0].size, QSize(100, 50));
  EXPECT_EQ(items[0].source, QSize(200, 100));
  EXPECT_EQ(qBlue(items[0].image.pixel(50, 25)) > 200, true);
  EXPECT_TRUE(items[1].redCross);
  EXPECT_TRUE(items[2].redCross);
}

TEST_F(ThumbThreadTest, NoReceiverOrNoEntriesMeansNoWork)
{
  Add("a.tpgs", loaderfix::PagesFile({TPage{8, 8}}));
  int rows = 0;
  // Counts decoded rows, so the test shows that no picture was even begun, not just that none was
  // delivered.
  TPagesGraphic::RowHook = [&](int) { ++rows; };
  TThumbThread noReceiver(1, FList, 100, 100);
  noReceiver.Execute();
  TBmpFileList empty;
  TThumbThread noEntries(2, empty, 100, 100);
  noEntries.SetOnThumbReady(FCollector.Event());
  noEntries.Execute();
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(FCollector.Items().empty());
}

// ---- as a thread

TEST_F(ThumbThreadTest, AStopEndsTheFillAfterTheEntryAtHand)
{
  for (int i = 0; i < 5; ++i)
    Add(QStringLiteral("p%1.tpgs").arg(i), loaderfix::PagesFile({TPage{8, 8}}));
  TThumbThread builder(1, FList, 100, 100);
  // The builder lives on the stack, so it must not delete itself when its thread ends. Each test
  // with a started local builder needs this before start.
  builder.SetFreeOnTerminate(false);
  const TThumbThread::TThumbReadyEvent collect = FCollector.Event();
  builder.SetOnThumbReady([&](TThumbThread* sender, PBmpFileEntry entry, TJPGEntry* thumbnail) {
    collect(sender, entry, thumbnail);
    // Given on the builder's own thread during the delivery, so the stop is in place before p1 can
    // be begun and the result does not depend on timing.
    sender->Terminate();
  });
  builder.start();
  builder.WaitFor();
  EXPECT_EQ(FCollector.Names(), (std::vector<QString>{"p0.tpgs"}));
  EXPECT_FALSE(FCollector.Items()[0].onMainThread);
}

TEST_F(ThumbThreadTest, AStopDuringADecodeEndsItAndDeliversNothingMore)
{
  Add("first.tpgs", loaderfix::PagesFile({TPage{8, 8}}));
  Add("second.tpgs", loaderfix::PagesFile({TPage{8, 40}}));
  Add("third.tpgs", loaderfix::PagesFile({TPage{8, 8}}));
  TThumbThread builder(1, FList, 100, 100);
  builder.SetFreeOnTerminate(false);
  builder.SetOnThumbReady(FCollector.Event());
  int rows = 0;
  TPagesGraphic::RowHook = [&](int) {
    // The first picture has 8 rows, so count 11 is row 3 of the 40 in the second. That the count
    // stays at 11 shows that the decode ended there and that the third picture was not begun.
    if (++rows == 8 + 3)  // the third row of the second picture
      builder.Terminate();
  };
  builder.start();
  builder.WaitFor();
  EXPECT_EQ(rows, 11);
  EXPECT_EQ(FCollector.Names(), (std::vector<QString>{"first.tpgs"}));
}

TEST_F(ThumbThreadTest, ABuilderToldToStopBeforeItStartsBuildsNothing)
{
  Add("a.tpgs", loaderfix::PagesFile({TPage{8, 8}}));
  TThumbThread builder(1, FList, 100, 100);
  builder.SetFreeOnTerminate(false);
  builder.SetOnThumbReady(FCollector.Event());
  // The stop must outlast start: a start that cleared it would let a.tpgs be built.
  builder.Terminate();
  builder.start();
  builder.WaitFor();
  EXPECT_TRUE(FCollector.Items().empty());
}

TEST_F(ThumbThreadTest, AStartedBuilderHandlesItsEndOnTheMainThreadAndFreesItself)
{
  Add("a.tpgs", loaderfix::PagesFile({TPage{8, 8}}));
  QObject owner;
  // On the heap and with FreeOnTerminate left alone, since this builder deletes itself. The
  // QPointer turns null when that happens, so the test can look without touching a freed object.
  QPointer<TThumbThread> builder(new TThumbThread(4, FList, 100, 100, &owner));
  builder->SetOnThumbReady(FCollector.Event());
  int ended = 0;
  builder->SetOnTerminate([&](TThumbThread* sender) {
    EXPECT_EQ(sender->ID(), 4);
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    ++ended;
  });
  QEventLoop loop;
  // Connected before start, so the signal cannot be missed. Leaving the loop on destroyed, not on
  // the end of the thread, means that the end handler and the deletion are both over when exec
  // returns.
  QObject::connect(builder.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a guard against a hang, not a wait
  builder->start();
  loop.exec();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(builder.isNull());
  EXPECT_EQ(FCollector.Items().size(), 1u);
}

// ---- on workers

// A few hundred files of every kind the builder meets: what the workers make
// is what one thread makes, to the byte, and it arrives in the same order.
TEST_F(ThumbThreadTest, WorkersMakeTheSameThumbnailsInTheSameOrderAsOneThread)
{
  for (int i = 0; i < 300; ++i) {
    const QString name = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
    switch (i % 10) {
      case 3:
        Add(name + ".jpg", QByteArray(40 + i, 'x'));  // no JPEG data
        break;
      case 5:
        Add(name + ".mp3", QByteArray("ID3"), tfbSoundMP3);
        break;
      case 7:
        Add(name + ".txt", QByteArray("text"), tfbUnknown);
        break;
      case 8:
        Add(name + ".tpgs", loaderfix::PagesFile({TPage{30 + i % 50, 20}, TPage{8, 8}}));
        break;
      default:
        // Widths run from 60 to 359 and heights from 40 to 299, so some pictures fit the box and
        // others are shrunk. For i = 1 the picture is 97 by 93 and stays as it is; for i = 2 it is
        // 134 by 146 and does not fit.
        Add(name + ".jpg", loaderfix::Jpeg(60 + (i * 37) % 300, 40 + (i * 53) % 260, 70 + i % 25,
                                           i % 4 == 0));
        break;
    }
  }
  Build();
  const std::vector<TDelivery> alone = FCollector.Items();
  // One file in ten is an mp3, which gets no thumbnail: 300 - 30 = 270.
  ASSERT_EQ(alone.size(), 270u);

  // A collector of its own keeps the two runs apart. Neither run links its thumbnails to the
  // entries of FList, so the second finds the same 270 to build.
  TCollector onWorkers;
  TThumbThread builder(2, FList, 100, 100);
  builder.SetWorkerCount(4);
  builder.SetOnThumbReady(onWorkers.Event());
  builder.Execute();
  const std::vector<TDelivery> pooled = onWorkers.Items();
  ASSERT_EQ(pooled.size(), alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    SCOPED_TRACE(alone[i].fileName.toStdString());
    EXPECT_EQ(pooled[i].fileName, alone[i].fileName);
    EXPECT_EQ(pooled[i].source, alone[i].source);
    EXPECT_EQ(pooled[i].size, alone[i].size);
    EXPECT_EQ(pooled[i].redCross, alone[i].redCross);
    EXPECT_EQ(pooled[i].imageCount, alone[i].imageCount);
    EXPECT_EQ(pooled[i].data, alone[i].data);
    // Without this, two empty results would pass as equal.
    EXPECT_FALSE(pooled[i].data.isEmpty());
  }
}

// The stop comes at the first delivery while every worker is inside a
// picture: each of those ends at its next progress report, no worker takes
// another, and nothing more is handed over.
TEST_F(ThumbThreadTest, AStopOnWorkersEndsEachAfterThePictureAtHandAndDeliversNothingMore)
{
  constexpr int kWorkers = 3;
  for (int i = 0; i < 40; ++i)
    Add(QStringLiteral("p%1").arg(i), QByteArray())->ID = std::uint32_t(i);
  TThumbThread builder(1, FList, 100, 100);
  builder.SetFreeOnTerminate(false);
  builder.SetWorkerCount(kWorkers);

  // Starts with no permits, so every picture but the first waits inside the factory until the
  // first delivery opens it.
  QSemaphore gate;
  std::mutex lock;
  std::vector<std::uint32_t> started;
  std::atomic<int> aborted{0};
  std::atomic<int> inside{0};
  builder.SetOnLoadImage([&](std::uint32_t id, const TGraphicProgressEvent& onProgress) {
    ++inside;
    {
      const std::lock_guard<std::mutex> guard(lock);
      started.push_back(id);
    }
    // All but the first wait until the stop has been given.
    if (id != 0) {
      EXPECT_TRUE(gate.tryAcquire(1, 60000));  // a guard against a hang, not a wait
    }
    auto picture = std::make_unique<TBitmapRes>();
    picture->Bitmap().SetImage(QImage(20, 10, QImage::Format_RGB888));
    try {
      // This is where a stop reaches a picture under way: once the builder is told to stop, the
      // call throws EGraphicAbort.
      onProgress(*picture, TProgressStage::psRunning, 50, false, QRect(), QString());
    } catch (const EGraphicAbort&) {
      ++aborted;
      --inside;
      // Passed on, so that the builder sees the abort and does not take the picture for a finished
      // one.
      throw;
    }
    --inside;
    return std::unique_ptr<TGraphic>(std::move(picture));
  });
  const TThumbThread::TThumbReadyEvent collect = FCollector.Event();
  builder.SetOnThumbReady([&](TThumbThread* sender, PBmpFileEntry entry, TJPGEntry* thumbnail) {
    collect(sender, entry, thumbnail);
    sender->Terminate();
    // Must come after Terminate: a worker let through earlier could report its progress before the
    // stop and finish its picture. 1000 permits are more than the 39 other pictures can use.
    gate.release(1000);
  });
  builder.start();
  builder.WaitFor();

  EXPECT_EQ(FCollector.Names(), (std::vector<QString>{"p0"}));
  EXPECT_EQ(inside, 0);
  std::vector<std::uint32_t> ids = started;
  std::sort(ids.begin(), ids.end());
  // The first picture, then one more at most for each worker.
  ASSERT_GE(ids.size(), 1u);
  // The worker that made p0 may take another entry before the delivery brings the stop, so up to 1
  // + 3 = 4 pictures are begun.
  ASSERT_LE(ids.size(), std::size_t(1 + kWorkers));
  // Sorted, the IDs must run from 0 without a gap, because entries are taken in list order. The
  // order in started itself can vary, since the workers race for the lock.
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ids[i], std::uint32_t(i));
  // Every picture begun except p0 ends by the abort: with four begun, three are aborted.
  EXPECT_EQ(aborted, int(ids.size()) - 1);
}

// A stop may come before any worker has taken an entry, or while some are
// waiting for their turn: the builder ends all the same.
TEST_F(ThumbThreadTest, AStopJustAfterTheStartOnWorkersEndsTheBuilder)
{
  for (int i = 0; i < 12; ++i)
    Add(QStringLiteral("p%1.tpgs").arg(i), loaderfix::PagesFile({TPage{8, 8}}));
  // Repeated, because the stop meets the workers at a different moment each time. What was
  // delivered depends on that moment, so only the end of the thread is checked.
  for (int round = 0; round < 20; ++round) {
    TThumbThread builder(1, FList, 100, 100);
    builder.SetFreeOnTerminate(false);
    builder.SetWorkerCount(3);
    builder.SetOnThumbReady(FCollector.Event());
    builder.start();
    builder.Terminate();
    EXPECT_TRUE(builder.wait(QDeadlineTimer(60000)));  // a guard against a hang, not a wait
  }
}

struct TWorkerCountRow {
  const char* name;
  const char* environment;  // null: unset
  int expected;             // 0: the cores less one, at least one
};
PICROVA_PRINT_ROW_BY_NAME(TWorkerCountRow)

class WorkerCountTest : public ::testing::TestWithParam<TWorkerCountRow> {};

TEST_P(WorkerCountTest, TheEnvironmentLowersTheCountButNeverRaisesIt)
{
  const TWorkerCountRow& row = GetParam();
  const QByteArray saved = qgetenv("PICROVA_THUMB_WORKERS");
  // qgetenv gives an empty array both for an unset variable and for an empty one, so this is
  // needed to restore the right state.
  const bool wasSet = qEnvironmentVariableIsSet("PICROVA_THUMB_WORKERS");
  if (row.environment)
    qputenv("PICROVA_THUMB_WORKERS", row.environment);
  else
    qunsetenv("PICROVA_THUMB_WORKERS");
  const int machine = std::max(1, QThread::idealThreadCount() - 1);
  // With 8 cores the machine's count is 7: "2" gives 2, while "4096", "0" and "many" give 7. With
  // 2 cores it is 1, and "2" gives 1 as well. EXPECT rather than ASSERT, so that the variable is
  // restored after a failure too.
  EXPECT_EQ(ThumbBuilderWorkerCount(), row.expected ? std::min(row.expected, machine) : machine);
  if (wasSet)
    qputenv("PICROVA_THUMB_WORKERS", saved);
  else
    qunsetenv("PICROVA_THUMB_WORKERS");
}

INSTANTIATE_TEST_SUITE_P(
  Values, WorkerCountTest,
  ::testing::Values(TWorkerCountRow{"unset", nullptr, 0}, TWorkerCountRow{"one", "1", 1},
                    TWorkerCountRow{"two", "2", 2}, TWorkerCountRow{"above_the_cores", "4096", 0},
                    TWorkerCountRow{"zero", "0", 0}, TWorkerCountRow{"no_number", "many", 0}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(RedCross, IsAWhiteBoxWithBothDiagonals)
{
  // Twice as wide as high, so that diagonals drawn at 45 degrees would miss the corners.
  const QImage image = RedCrossImage(40, 20);
  ASSERT_EQ(image.size(), QSize(40, 20));
  EXPECT_TRUE(IsRed(image.pixel(0, 0)));
  EXPECT_TRUE(IsRed(image.pixel(39, 19)));
  EXPECT_TRUE(IsRed(image.pixel(39, 0)));
  EXPECT_TRUE(IsRed(image.pixel(0, 19)));
  EXPECT_TRUE(IsRed(image.pixel(20, 10)));
  EXPECT_TRUE(IsWhite(image.pixel(20, 1)));
  EXPECT_TRUE(IsWhite(image.pixel(2, 10)));
  // The pen is 5 pixels wide: two pixels either side of the line.
  EXPECT_TRUE(IsRed(image.pixel(10, 6)));
  // At column 10 the two lines pass near rows 5 and 14, so row 6 above is within the pen and row
  // 10 lies clear of both.
  EXPECT_TRUE(IsWhite(image.pixel(10, 10)));
  // A box without width gives a null image.
  EXPECT_TRUE(RedCrossImage(0, 10).isNull());
}

}  // namespace
