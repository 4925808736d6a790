/*
 * Runs TThImageLoader over small files in a temporary directory and checks what a caller can read
 * from it: bitmap, status, EXIF lines, page data and reader class. Many tests go through Run,
 * which starts the loader as a thread and serves its calls until it ends; others use Execute or
 * the synchronous functions. Where pacing matters a scoped test clock supplies the time, and
 * TPagesGraphic::RowHook lets a test act between two rows. Clock and hook have to be in place
 * before the load starts.
 */
#include "imaging/loading/image_loader.h"

#include "core/message_sink.h"
#include "imaging/readers/format_registry.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/readers/platform_pictures.h"
#include "imaging/thumbs/sound_glyph.h"
#include "tests/imaging/jpeg_fixtures.h"
#include "tests/imaging/loader_fixtures.h"
#include "tests/imaging/jp2_fixtures.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using loaderfix::TPage;
using loaderfix::TPagesGraphic;

// The main thread is taken to be the one the application object lives in, so a QCoreApplication
// has to exist before this is called.
bool OnMainThread()
{
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A clock that moves on by a second whenever it is read: every paced
// report is due.
class TRacingClock : public TTickClock {
public:
  // The value after the addition comes back: the first read gives 1000, the second 2000. Two reads
  // are thus at least 1000 ms apart, well over the 250 ms between progress reports.
  [[nodiscard]] std::uint32_t Now() const override { return FNow += 1000; }

private:
  mutable std::atomic<std::uint32_t> FNow{0};
};

QByteArray JpegWithExif()
{
  // The block has one directory at offset 8 with a single ASCII entry (type 2) for tag 0x010F, the
  // camera make. Six bytes do not fit the entry's four-byte value field, so the text lies at
  // offset 100.
  jpegfix::TTiffBlock tiff(false);
  // The length is given because the closing zero counts in an EXIF string; without it QByteArray
  // would stop after five bytes.
  tiff.Put(100, QByteArray("Canon\0", 6));
  tiff.Dir(8, {tiff.Far(0x010F, 2, 6, 100)});
  return jpegfix::InsertAfterSoi(loaderfix::Jpeg(16, 12),
                                 {jpegfix::Segment(0xE1, jpegfix::ExifPayload(tiff.Data()))});
}

class ImageLoaderTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

  // The extension in the name matters as much as the bytes: the same JPEG data that loads as .jpg
  // does not load under an unknown extension.
  QString Put(const QString& name, const QByteArray& bytes)
  {
    const QString path = FDir.filePath(name);
    testenv::WriteFile(path, bytes);
    return path;
  }

  // Runs a loader as a thread and waits for it (serving its synchronised
  // calls meanwhile).
  static void Run(TThImageLoader& loader)
  {
    loader.start();
    // A wait that blocked this thread would hang a load that reports progress: the handlers run
    // here, and the loader stands still meanwhile.
    loader.WaitFor();
  }

  loaderfix::TScopedGlobalFormats FFormats;
  QTemporaryDir FDir;
};

// ---- pictures that cannot be shown

// The loader's status carries the reason, which the window shows in place
// of the picture.
TEST_F(ImageLoaderTest, ACmykJpeg2000EndsWithItsReasonAndNoBitmap)
{
  std::vector<jp2fix::TComponent> inks;
  for (int ink = 0; ink < 4; ++ink)
    inks.push_back(jp2fix::Make(256, 256, [ink](int x, int) { return (x + 50 * ink) % 256; }));
  const QByteArray cmyk =
      jp2fix::ReplaceColourBox(jp2fix::Encode(inks), jp2fix::EnumeratedColour(12));
  // After the path come three choices: whether the loader frees itself at its end, whether EXIF
  // lines are wanted, and the page index. Self-freeing stays off for a loader on the stack that is
  // read after its end.
  TThImageLoader loader(Put("inks.jp2", cmyk), false, false, 0);
  Run(loader);
  EXPECT_FALSE(loader.Success());
  EXPECT_EQ(loader.Bitmap(), nullptr);
  EXPECT_EQ(loader.Status(), "Cannot show the JPEG 2000 image: its CMYK colours are not supported.");
}

// ---- sound files

struct TSoundRow {
  const char* name;
  const char* fileName;
  const char* label;
};
PICROVA_PRINT_ROW_BY_NAME(TSoundRow)

class SoundFileTest : public ImageLoaderTest, public ::testing::WithParamInterface<TSoundRow> {};

TEST_P(SoundFileTest, ASoundFileGivesItsGlyphLabelledWithTheExtension)
{
  const TSoundRow& row = GetParam();
  // The MP3, WAV and MIDI rows share these ten bytes, so the extension alone decides on the glyph
  // and its label. The length is explicit because the data holds zero bytes.
  TThImageLoader loader(Put(row.fileName, QByteArray("ID3\3\0\0\0\0\0\0", 10)), false, true, 0);
  Run(loader);
  EXPECT_TRUE(loader.Success());
  EXPECT_TRUE(loader.Status().isEmpty());
  ASSERT_NE(loader.Bitmap(), nullptr);
  const TBitmap& bitmap = loader.Bitmap()->Bitmap();
  EXPECT_EQ(bitmap.Image().size(), QSize(50, 50));
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  TBitmap expected;
  DrawSoundGlyph(QString::fromLatin1(row.label), expected);
  EXPECT_EQ(bitmap.Image(), expected.Image());
  // The expected image comes from DrawSoundGlyph too, so equality would also hold if the text were
  // ignored. A different image for another label shows that the comparison above does test the
  // label.
  TBitmap other;
  DrawSoundGlyph(QStringLiteral("???"), other);
  EXPECT_NE(bitmap.Image(), other.Image());
  EXPECT_TRUE(loader.Exifs().isEmpty());
  // No reader took part, so the class is null although the load succeeded; a null class alone does
  // not mean failure.
  EXPECT_EQ(loader.LastGraphicClass(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundFileTest,
                         ::testing::Values(TSoundRow{"mp3", "song.mp3", "MP3"},
                                           TSoundRow{"wave_upper_case", "take.WAV", "WAV"},
                                           TSoundRow{"midi", "tune.mid", "MID"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- pictures

TEST_F(ImageLoaderTest, AJpegGivesItsBitmapAndOnRequestItsExifLines)
{
  const QString path = Put("photo.jpg", JpegWithExif());
  for (const bool withExif : {true, false}) {
    TThImageLoader loader(path, false, withExif, 0);
    Run(loader);
    EXPECT_TRUE(loader.Success());
    ASSERT_NE(loader.Bitmap(), nullptr);
    EXPECT_EQ(loader.Bitmap()->Bitmap().Image().size(), QSize(16, 12));
    EXPECT_EQ(loader.LastGraphicClass(), &TJPEGImage::Class);
    EXPECT_EQ(loader.Exifs(), withExif ? QStringList{"Make=Canon"} : QStringList());
    // The caller takes the result over.
    const std::unique_ptr<TBitmapRes> taken = loader.TakeBitmap();
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(loader.Bitmap(), nullptr);
  }
}

// The picture's bytes serve its EXIF lines too: the file is not opened a
// second time for them, so a file gone once it was read still gives them.
TEST_F(ImageLoaderTest, TheExifLinesComeFromTheBytesThePictureWasReadFrom)
{
  // In real time a quick decode could end within the first 250 ms without a report, and the file
  // would not be removed. This clock makes reports due while decoding.
  const TRacingClock clock;
  const TScopedTickClock useClock(clock);
  jpegfix::TTiffBlock tiff(false);
  tiff.Put(100, QByteArray("Canon\0", 6));
  tiff.Dir(8, {tiff.Far(0x010F, 2, 6, 100)});
  const QString path = Put("photo.jpg", jpegfix::InsertAfterSoi(
                                          loaderfix::Jpeg(1200, 900),
                                          {jpegfix::Segment(0xE1, jpegfix::ExifPayload(tiff.Data()))}));
  TThImageLoader loader(path, false, true, 0);
  bool removed = false;
  loader.SetOnProgress([&](TThImageLoader*, int, const QString&) {
    // Reported while decoding: the file has been read.
    if (!removed)
      removed = QFile::remove(path);
  });
  Run(loader);
  // Unless the file really went away during the load, the EXIF check below would prove nothing.
  ASSERT_TRUE(removed);
  EXPECT_TRUE(loader.Success());
  EXPECT_EQ(loader.Exifs(), QStringList{"Make=Canon"});
}

TEST_F(ImageLoaderTest, AFileWithoutExifLoadsWithNoLines)
{
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage(3, 3, QImage::Format_RGB888).save(&buffer, "PNG");
  TThImageLoader loader(Put("a.png", png), false, true, 0);
  Run(loader);
  EXPECT_TRUE(loader.Success());
  EXPECT_TRUE(loader.Exifs().isEmpty());
}

struct TResolutionRow {
  const char* name;
  TPage page;
  int x;
  int y;
};
PICROVA_PRINT_ROW_BY_NAME(TResolutionRow)

class LoaderResolutionRowTest : public ImageLoaderTest,
                                public ::testing::WithParamInterface<TResolutionRow> {};

TEST_P(LoaderResolutionRowTest, AReadersDotsPerInchBecomePelsPerMetre)
{
  const TResolutionRow& row = GetParam();
  TThImageLoader loader(Put("a.tpgs", loaderfix::PagesFile({row.page})), false, false, 0);
  Run(loader);
  ASSERT_NE(loader.Bitmap(), nullptr);
  EXPECT_EQ(loader.Bitmap()->XPelsPerMeter(), row.x);
  EXPECT_EQ(loader.Bitmap()->YPelsPerMeter(), row.y);
}

// Dots per inch are divided by 0.0254 and rounded: 300 gives 11811.02, so 11811, and 150 gives
// 5905.5, so 5906. A resolution equal to the picture's own size, 800 x 600 for both, is taken as
// none and gives 0.
INSTANTIATE_TEST_SUITE_P(
  Pages, LoaderResolutionRowTest,
  ::testing::Values(TResolutionRow{"stated", {8, 6, 300, 150}, 11811, 5906},
                    TResolutionRow{"reported_as_the_size", {800, 600, 800, 600}, 0, 0},
                    TResolutionRow{"none", {8, 6, 0, 0}, 0, 0}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageLoaderTest, OtherPicturesTakeTheScreenResolution)
{
  TThImageLoader loader(Put("a.jpg", loaderfix::Jpeg(8, 8)), false, false, 0);
  Run(loader);
  ASSERT_NE(loader.Bitmap(), nullptr);
  EXPECT_EQ(loader.Bitmap()->XPelsPerMeter(), ScreenPelsPerMeter());
  EXPECT_EQ(loader.Bitmap()->YPelsPerMeter(), ScreenPelsPerMeter());
}

TEST_F(ImageLoaderTest, AnIconIsDrawnOnWhite)
{
  QImage icon(4, 4, QImage::Format_ARGB32);
  icon.fill(qRgba(200, 0, 0, 255));
  // This pixel is transparent black: were the alpha merely dropped, it would come out black. White
  // in the result shows that it was blended over a white ground.
  icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(icon.save(&buffer, "ICO"));
  TThImageLoader loader(Put("a.ico", bytes), false, false, 0);
  Run(loader);
  ASSERT_NE(loader.Bitmap(), nullptr) << loader.Status().toStdString();
  EXPECT_EQ(loader.LastGraphicClass(), &TIcon::Class);
  const QImage& image = loader.Bitmap()->Bitmap().Image();
  EXPECT_FALSE(image.hasAlphaChannel());
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2, 2), qRgb(200, 0, 0));
}

TEST_F(ImageLoaderTest, ThePageIndexChoosesThePageAndTheCountIsReported)
{
  TThImageLoader loader(
    Put("a.tpgs", loaderfix::PagesFile({TPage{5, 2}, TPage{6, 2}, TPage{7, 2}})), false, false,
    1);
  Run(loader);
  ASSERT_NE(loader.Bitmap(), nullptr);
  EXPECT_EQ(loader.Bitmap()->Width(), 6);
  EXPECT_EQ(loader.ImageCount(), 3);
  EXPECT_EQ(loader.ImageIndex(), 1);
}

TEST_F(ImageLoaderTest, AFailedLoadKeepsTheErrorMessage)
{
  const QString path = Put("a.pcx", QByteArray(64, '\x33'));
  QString expected;
  try {
    // The wanted text comes from the same reader called directly, so the test checks that the
    // message passes through unchanged without fixing its wording.
    GlobalFileFormatList()->GraphicFromExtension("pcx")->Create()->LoadFromFile(path);
  } catch (const std::exception& e) {
    expected = QString::fromUtf8(e.what());
  }
  TThImageLoader loader(path, false, true, 0);
  Run(loader);
  EXPECT_FALSE(loader.Success());
  EXPECT_EQ(loader.Bitmap(), nullptr);
  EXPECT_EQ(loader.Status(), expected);
  // Had the direct call not thrown, both texts could be empty and still match; this rules that
  // out.
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_TRUE(loader.Exifs().isEmpty());
}

// A reader that leaves the picture empty without an error: the load fails
// with a message for the window to show, not with an empty bitmap.
TEST_F(ImageLoaderTest, AnEmptyPictureIsAFailureWithItsMessage)
{
  // An 18-byte TGA header for 2 x 2 uncompressed pixels of 24 bits is followed by one byte where 2
  // * 2 * 3 = 12 are needed. The explicit length keeps the zeros.
  const QByteArray shortTarga("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x18\0\x01", 19);
  TThImageLoader loader(Put("short.tga", shortTarga), false, false, 0);
  Run(loader);
  EXPECT_FALSE(loader.Success());
  EXPECT_EQ(loader.Bitmap(), nullptr);
  EXPECT_EQ(loader.Status(), "Cannot load image. Invalid or unexpected TGA image format.");
}

// ---- stopping

TEST_F(ImageLoaderTest, ALoaderToldToStopBeforeItStartsDoesNothing)
{
  const QString path = Put("a.tpgs", loaderfix::PagesFile({TPage{8, 8}}));
  int rows = 0;
  TPagesGraphic::RowHook = [&](int) { ++rows; };
  // Both ways of running are tried, on a thread and by a direct Execute. The empty status means
  // that a stop is no error to show.
  for (const bool asThread : {true, false}) {
    TThImageLoader loader(path, false, true, 0);
    loader.Terminate();
    if (asThread)
      Run(loader);
    else
      loader.Execute();
    EXPECT_TRUE(loader.Terminated());
    EXPECT_FALSE(loader.Success());
    EXPECT_EQ(loader.Bitmap(), nullptr);
    EXPECT_TRUE(loader.Status().isEmpty());
    EXPECT_EQ(loader.ImageCount(), 0);
    EXPECT_EQ(loader.LastGraphicClass(), nullptr);
  }
  EXPECT_EQ(rows, 0);
}

TEST_F(ImageLoaderTest, AStopDuringTheDecodeEndsItAtTheNextReportQuietly)
{
  TThImageLoader loader(Put("a.tpgs", loaderfix::PagesFile({TPage{4, 50}})), false, true, 0);
  int rows = 0;
  TPagesGraphic::RowHook = [&](int row) {
    ++rows;
    // The hook runs on the loading thread just before the report of row 3, and that report ends
    // the decode: rows 0 to 3 make four calls. No progress handler is set, so the stop is noticed
    // without one.
    if (row == 3)
      loader.Terminate();
  };
  Run(loader);
  EXPECT_EQ(rows, 4);  // no row read after the stop
  EXPECT_FALSE(loader.Success());
  EXPECT_EQ(loader.Bitmap(), nullptr);
  EXPECT_TRUE(loader.Status().isEmpty());
  EXPECT_TRUE(loader.Exifs().isEmpty());
}

TEST_F(ImageLoaderTest, AStopDuringAJpegDecodeLeavesNoBitmapAndNoMoreReports)
{
  const TRacingClock clock;
  const TScopedTickClock useClock(clock);
  TThImageLoader loader(Put("a.jpg", loaderfix::Jpeg(1200, 900)), false, true, 0);
  int reports = 0;
  // The handler runs while the loader waits for it, so the stop is in place before decoding goes
  // on. The clock would make further reports due, so a count of 1 shows they were held back.
  loader.SetOnProgress([&](TThImageLoader* sender, int, const QString&) {
    ++reports;
    sender->Terminate();
  });
  Run(loader);
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(loader.Success());
  EXPECT_EQ(loader.Bitmap(), nullptr);
  EXPECT_TRUE(loader.Status().isEmpty());
}

// ---- progress

struct TPacingRow {
  const char* name;
  // Each of the ten rows needs its entry, as at() throws beyond the end. With steps of 100 the
  // clock reads 300 at row 2, which reports 20 and restarts the timer; 600 falls on row 5, 900 on
  // row 8.
  std::vector<std::uint32_t> advance;  // ms the clock moves before each row's report
  // Exactly 250 ms is due, 249 is not. A report of 0 percent is dropped without restarting the
  // timer: with 300 before row 0 and nothing after, row 1 still finds 300 elapsed and reports 10.
  std::vector<int> reported;
};
PICROVA_PRINT_ROW_BY_NAME(TPacingRow)

class ProgressPacingTest : public ImageLoaderTest, public ::testing::WithParamInterface<TPacingRow> {};

TEST_P(ProgressPacingTest, ReportsComeOnTheMainThreadAtMostEvery250Ms)
{
  const TPacingRow& row = GetParam();
  loaderfix::TAtomicTickClock clock;
  const TScopedTickClock useClock(clock);
  const QString path = Put("pages.tpgs", loaderfix::PagesFile({TPage{4, 10}}));
  TPagesGraphic::RowHook = [&](int y) { clock.Advance(row.advance.at(std::size_t(y))); };
  TThImageLoader loader(path, false, false, 0);
  std::vector<int> reported;
  bool allOnMain = true;
  loader.SetOnProgress([&](TThImageLoader* sender, int percent, const QString& fileName) {
    EXPECT_EQ(sender, &loader);
    EXPECT_EQ(fileName, path);
    allOnMain = allOnMain && OnMainThread();
    reported.push_back(percent);
  });
  Run(loader);
  EXPECT_TRUE(loader.Success());
  EXPECT_EQ(reported, row.reported);
  EXPECT_TRUE(allOnMain);
}

// Ten rows at 0, 10, ..., 90 percent; the timer starts with the load.
INSTANTIATE_TEST_SUITE_P(
  Clocks, ProgressPacingTest,
  ::testing::Values(
    TPacingRow{"every_100ms", {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, {20, 50, 80}},
    TPacingRow{"every_250ms", {250, 250, 250, 250, 250, 250, 250, 250, 250, 250},
               {10, 20, 30, 40, 50, 60, 70, 80, 90}},
    TPacingRow{"zero_percent_is_not_reported", {300, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {10}},
    TPacingRow{"never_due", {0, 0, 0, 0, 0, 0, 0, 0, 249, 0}, {}}),
  [](const auto& info) { return std::string(info.param.name); });

// ---- in place

struct TInPlaceRow {
  const char* name;
  const char* fileName;
  std::function<QByteArray()> bytes;
  const TGraphicClass* (*expected)();  // none: the load fails
  // Needed beside the class because a sound glyph loads and still gives a null class.
  bool loaded;
  QSize size;
  bool outOfResources;
};
PICROVA_PRINT_ROW_BY_NAME(TInPlaceRow)

class InPlaceLoadTest : public ImageLoaderTest, public ::testing::WithParamInterface<TInPlaceRow> {};

TEST_P(InPlaceLoadTest, TheSynchronousLoadAnswersAndNeverRaises)
{
  const TInPlaceRow& row = GetParam();
  const QString path =
    row.bytes ? Put(row.fileName, row.bytes()) : FDir.filePath(QString::fromLatin1(row.fileName));
  TRecordingMessageSink sink;
  const TScopedMessageSink useSink(&sink);
  TBitmapRes bitmap;
  // The bitmap starts as 3 x 3 so that a failed load can be seen to leave the caller's picture in
  // place.
  bitmap.Bitmap().SetImage(QImage(3, 3, QImage::Format_RGB888));
  const TGraphicClass* cls = nullptr;
  EXPECT_NO_THROW(cls = LoadImageGraphicClass(path, bitmap, 0));
  EXPECT_EQ(cls, row.expected ? row.expected() : nullptr);
  EXPECT_EQ(bitmap.Bitmap().Image().size(), row.loaded ? row.size : QSize(3, 3));
  TBitmapRes other;
  EXPECT_EQ(LoadImageToBitmap(path, other, 0), row.loaded);
  if (row.outOfResources) {
    // The file is loaded twice above, by LoadImageGraphicClass and by LoadImageToBitmap, and each
    // failure adds a message.
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].msg, QStringLiteral("Out of system resources."));
    EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
    EXPECT_EQ(sink.Messages()[0].buttons, TMsgDlgButtons(mbOK));
  } else {
    EXPECT_TRUE(sink.Messages().empty());
  }
}

// Data that is no JPEG fails silently, as do a missing file and an unknown extension; only the row
// with a readable header and a refused size brings the resource message.
INSTANTIATE_TEST_SUITE_P(
  Files, InPlaceLoadTest,
  ::testing::Values(
    TInPlaceRow{"jpeg", "a.jpg", [] { return loaderfix::Jpeg(20, 10); },
                [] { return &TJPEGImage::Class; }, true, {20, 10}, false},
    TInPlaceRow{"sound_glyph", "a.mp3", [] { return QByteArray("ID3"); }, nullptr, true,
                {50, 50}, false},
    TInPlaceRow{"missing_file", "none.jpg", nullptr, nullptr, false, {}, false},
    TInPlaceRow{"unknown_extension", "a.xyz", [] { return loaderfix::Jpeg(8, 8); }, nullptr,
                false, {}, false},
    TInPlaceRow{"not_a_jpeg", "a.jpg", [] { return QByteArray(100, 'x'); }, nullptr, false, {},
                false},
    // The header reads, but the decoder refuses the size twice.
    TInPlaceRow{"undecodable_jpeg", "a.jpg", [] { return loaderfix::JpegClaimingSize(20000, 20000); },
                nullptr, false, {}, true}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageLoaderTest, TheSynchronousFormReportsOnTheCallingThread)
{
  loaderfix::TAtomicTickClock clock;
  const TScopedTickClock useClock(clock);
  const QString path = Put("a.tpgs", loaderfix::PagesFile({TPage{4, 10}}));
  // A step of 300 exceeds the 250 ms spacing, so each row is due; only row 0 with its 0 percent is
  // left out, which makes nine reports.
  TPagesGraphic::RowHook = [&](int) { clock.Advance(300); };
  std::vector<int> reported;
  std::thread::id reportThread;
  const TGraphicClass* cls = nullptr;
  // The main thread serves no events while it joins: a report sent to it
  // would never return.
  std::thread worker([&] {
    TBitmapRes bitmap;
    cls = LoadImageGraphicClass(path, bitmap, 0, [&](TThImageLoader*, int percent, const QString&) {
      reported.push_back(percent);
      reportThread = std::this_thread::get_id();
    });
  });
  // The id is read before the join, since a joined std::thread gives the empty id and no longer
  // the worker's.
  const std::thread::id workerId = worker.get_id();
  worker.join();
  EXPECT_EQ(cls, &TPagesGraphic::Class);
  EXPECT_EQ(reported, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_EQ(reportThread, workerId);
}

// ---- the end of a started loader

TEST_F(ImageLoaderTest, AnAutoFreeLoaderHandlesItsEndOnTheMainThreadAndFreesItself)
{
  auto owned = std::make_unique<TThImageLoader>(Put("a.jpg", loaderfix::Jpeg(8, 8)), true, false, 0);
  const QPointer<TThImageLoader> loader(owned.get());
  bool ended = false;
  loader->SetOnTerminate([&](TThImageLoader* sender) {
    EXPECT_TRUE(OnMainThread());
    EXPECT_TRUE(sender->Success());
    ended = true;
  });
  QEventLoop loop;
  QObject::connect(loader.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a guard against a hang, not a wait
  owned.release()->start();  // from here on it owns itself
  loop.exec();
  EXPECT_TRUE(ended);
  // The guard timer ends the loop as well, so only the null pointer proves that the loader was
  // really destroyed.
  EXPECT_TRUE(loader.isNull());
}

}  // namespace
