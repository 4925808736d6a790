#include "imaging/ui/thumb_grid.h"

#include "imaging/readers/format_registry.h"
#include "imaging/readers/fit_graphic.h"
#include "imaging/thumbs/sound_glyph.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "tests/imaging/ui/cached_folder_fixture.h"
#include "tests/imaging/ui/exif_fixture.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace {

// The grid with its paints and drags on record, and a gate that holds each
// builder delivery until the test lets it through.
class TRecordingGrid : public TThumbGrid {
public:
  std::vector<QRegion> Paints;
  int Drags = 0;
  QSemaphore* Gate = nullptr;
  cachedfix::TReadGate* ReadGate = nullptr;

  void ThumbnailsRead(TThumbCacheReader* Sender, int AFailed) override
  {
    TThumbGrid::ThumbnailsRead(Sender, AFailed);
    if (ReadGate)
      ReadGate->Pass(Sender);
  }

  void UpdateEntry(TThumbThread* Sender, PBmpFileEntry ABMPEntry, TJPGEntry* AJPGEntry) override
  {
    // Waits on the builder thread, holding none of the grid's locks.
    if (Gate && !Gate->tryAcquire(1, 10000))
      ADD_FAILURE() << "delivery never let through";
    TThumbGrid::UpdateEntry(Sender, ABMPEntry, AJPGEntry);
  }

  void WaitForBuilders()
  {
    if (!ThreadsRunning())
      return;
    QEventLoop loop;
    SetOnCanClose([&](QObject*) { loop.quit(); });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a guard against a hang
    loop.exec();
    SetOnCanClose({});
    EXPECT_FALSE(ThreadsRunning());
  }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    Paints.push_back(event->region());
    TThumbGrid::paintEvent(event);
  }
  void StartDrag() override { ++Drags; }
};

bool WaitFor(const std::function<bool()>& done, int ms = 30000)
{
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                    type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
  QApplication::sendEvent(target, &event);
}

class ThumbGridTest : public ::testing::Test {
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

  static void Add(TBmpFileList& list, const QString& path, TBmpFileType type = tfbImage)
  {
    struct stat st{};
    const bool found = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    list.AddFile(path, st.st_mtim, found ? std::int64_t(st.st_size) : 0, type);
  }
  // Photos with EXIF blocks in a folder of their own.
  void Folder(TBmpFileList& list, const QString& folder, int count)
  {
    QDir().mkpath(FDir.filePath(folder));
    for (int i = 0; i < count; ++i) {
      const QString path = FDir.filePath(QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 2, 10, QChar(u'0')));
      testenv::WriteFile(path, exiffix::JpegWithExif(exiffix::Picture(96, 72, i),
                                                     exiffix::CameraTiff("Orvane", "P-1", 96, 72)));
      Add(list, path);
    }
  }
  // The grid at a size with 100-pixel thumbnails, shown and filled with the
  // photos of a folder, its builders ended.
  void ShowFilled(TRecordingGrid& grid, const QString& folder, int count, QSize size)
  {
    TBmpFileList list;
    Folder(list, folder, count);
    grid.SetThumbWidthHeight(100, 100);
    grid.resize(size);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.ThreadCreateThumbNailsList(list, false, {});
    grid.WaitForBuilders();
  }
  // Entries of files that need not exist, straight into the grid.
  static void Names(TRecordingGrid& grid, int count)
  {
    TBmpFileList list;
    for (int i = 0; i < count; ++i)
      list.AddFile(QStringLiteral("/nowhere/%1.jpg").arg(i), timespec{}, 10, tfbImage);
    grid.FileList().Assign(list, false);
  }
  // The grid at a size with 100-pixel cells, shown with such entries.
  static void ShowNames(TRecordingGrid& grid, int count)
  {
    grid.SetThumbWidthHeight(100, 100);
    grid.resize(720, 400);
    Names(grid, count);
    grid.show();
  }

  QTemporaryDir FDir;
  bool FOwnFormats = false;
};

TEST_F(ThumbGridTest, ADeliveryRepaintsOnlyItsCell)
{
  TBmpFileList list;
  Folder(list, "one", 4);
  QSemaphore gate;
  TRecordingGrid grid;
  grid.SetThumbWidthHeight(100, 100);
  grid.resize(720, 400);
  grid.Gate = &gate;
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.ThreadCreateThumbNailsList(list, false, {});
  ASSERT_TRUE(WaitFor([&] { return !grid.Paints.empty(); }));
  // Until the paints of showing and filling are over. The grid runs no
  // timer and the gate holds every delivery, so once the posted events are
  // served no paint is due, however long the machine takes.
  for (std::size_t seen = SIZE_MAX; seen != grid.Paints.size();) {
    seen = grid.Paints.size();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  grid.Paints.clear();

  std::set<int> cells;
  for (int n = 0; n < 4; ++n) {
    gate.release(1);
    ASSERT_TRUE(WaitFor([&] { return !grid.Paints.empty(); })) << "delivery " << n;
    ASSERT_EQ(grid.Paints.size(), 1u);
    const QRect painted = grid.Paints.front().boundingRect();
    grid.Paints.clear();
    int cell = -1;
    for (int i = 0; i < 4; ++i)
      if (grid.CellRect(i) == painted)
        cell = i;
    EXPECT_GE(cell, 0) << "painted " << painted.x() << "," << painted.y() << " "
                       << painted.width() << "x" << painted.height();
    cells.insert(cell);
  }
  EXPECT_EQ(cells, std::set<int>({0, 1, 2, 3}));
  grid.WaitForBuilders();
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(grid.FileList().Items(i)->JPGEntry, nullptr);
}

TEST_F(ThumbGridTest, ADragStartsOnlyPastTheThreshold)
{
  TRecordingGrid grid;
  ShowNames(grid, 3);
  QWidget* view = grid.viewport();
  const QPoint press = grid.CellRect(1).center();

  SendMouse(view, QEvent::MouseButtonPress, press, Qt::LeftButton);
  EXPECT_EQ(grid.SelectedIndex(), 1);
  SendMouse(view, QEvent::MouseMove, press + QPoint(5, -5), Qt::LeftButton);
  EXPECT_EQ(grid.Drags, 0);
  SendMouse(view, QEvent::MouseMove, press + QPoint(6, 0), Qt::LeftButton);
  EXPECT_EQ(grid.Drags, 1);
  SendMouse(view, QEvent::MouseMove, press + QPoint(30, 0), Qt::LeftButton);
  EXPECT_EQ(grid.Drags, 1);
  SendMouse(view, QEvent::MouseButtonRelease, press + QPoint(30, 0), Qt::LeftButton);

  // A press in the gap between cells remembers nothing.
  const QPoint gap = grid.CellRect(0).topRight() + QPoint(-1, 10);
  SendMouse(view, QEvent::MouseButtonPress, gap, Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, gap + QPoint(0, 40), Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, gap + QPoint(0, 40), Qt::LeftButton);
  EXPECT_EQ(grid.Drags, 1);
  EXPECT_EQ(grid.FindEntryAt(gap.x(), gap.y()), nullptr);
  EXPECT_EQ(grid.FindEntryAt(press.x(), press.y()), grid.FileList().Items(1));
}

TEST_F(ThumbGridTest, ADoubleClickIsReportedWithItsEntryAlreadySelected)
{
  TRecordingGrid grid;
  ShowNames(grid, 3);
  std::vector<int> reported;
  grid.SetOnDblClick([&](TThumbGrid* sender) {
    EXPECT_EQ(sender, &grid);
    reported.push_back(grid.SelectedIndex());
  });
  QWidget* view = grid.viewport();
  const QPoint cell = grid.CellRect(2).center();
  SendMouse(view, QEvent::MouseButtonPress, cell, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, cell, Qt::LeftButton);
  EXPECT_TRUE(reported.empty());
  SendMouse(view, QEvent::MouseButtonDblClick, cell, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, cell, Qt::LeftButton);
  EXPECT_EQ(reported, std::vector<int>{2});
  SendMouse(view, QEvent::MouseButtonDblClick, grid.CellRect(0).center(), Qt::RightButton);
  EXPECT_EQ(reported, std::vector<int>{2});
}

TEST_F(ThumbGridTest, ClearWritesTheFolderCachesOnceAndEmptiesTheGrid)
{
  TRecordingGrid grid;
  ShowFilled(grid, "f", 12, QSize(720, 200));
  grid.SetFocusedIndex(11);
  ASSERT_GT(grid.verticalScrollBar()->value(), 0);

  int progress = 0;
  grid.Clear([&](TJPGBuffer*, int, const QString&, bool&) { ++progress; });
  const QString cache = FDir.filePath(QStringLiteral("f/") + kThumbCacheFileName);
  EXPECT_TRUE(QFile::exists(cache));
  EXPECT_GT(progress, 0);
  EXPECT_EQ(grid.FileList().Count(), 0);
  EXPECT_EQ(grid.SelectedIndex(), -1);
  EXPECT_EQ(grid.Selected(), nullptr);
  EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
  EXPECT_FALSE(grid.FileList().Buffer().StreamValid());

  // An empty grid has nothing to write.
  ASSERT_TRUE(QFile::remove(cache));
  progress = 0;
  grid.Clear([&](TJPGBuffer*, int, const QString&, bool&) { ++progress; });
  EXPECT_FALSE(QFile::exists(cache));
  EXPECT_EQ(progress, 0);

  // The next fill takes the thumbnails from the cache again.
  TBmpFileList again;
  Folder(again, "g", 2);
  grid.ThreadCreateThumbNailsList(again, false, {});
  grid.WaitForBuilders();
  grid.Clear();
  EXPECT_TRUE(QFile::exists(FDir.filePath(QStringLiteral("g/") + kThumbCacheFileName)));
}

// ---------------------------------------------------------------- the cache read

// Where the middle of an entry's picture box is, and the colour the grid
// shows there.
QPoint PictureMiddle(TRecordingGrid& grid, int index)
{
  return grid.CellRect(index).topLeft() + QPoint(3 + 50, 3 + 50);
}
QColor PictureColour(TRecordingGrid& grid, int index)
{
  return grid.viewport()->grab().toImage().pixelColor(PictureMiddle(grid, index));
}
// The entries on screen whose picture's middle is in view.
std::vector<int> PicturesInView(TRecordingGrid& grid)
{
  std::vector<int> indexes;
  const auto [first, count] = grid.CellsOnScreen();
  for (int i = first; i < first + count; ++i)
    if (grid.viewport()->rect().contains(PictureMiddle(grid, i)))
      indexes.push_back(i);
  return indexes;
}

bool IsBlue(QColor c)
{
  return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// What is on screen comes with the first paint; a cell whose thumbnail is
// still being read is an empty frame (never the red cross) and is painted
// again when its thumbnail arrives.
TEST_F(ThumbGridTest, ACellWaitingForItsCachedThumbnailIsEmptyUntilItArrives)
{
  const QString folder = FDir.filePath("f");
  TBmpFileList list;
  cachedfix::MakeCachedFolder(folder, "c", 600, Qt::blue, list);
  TRecordingGrid grid;
  cachedfix::TReadGate gate;
  grid.ReadGate = &gate;
  grid.SetThumbWidthHeight(100, 100);
  grid.resize(400, 300);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.ThreadCreateThumbNailsList(list, false, {});
  const std::vector<int> screen = PicturesInView(grid);
  ASSERT_GT(screen.size(), 2u);
  for (const int i : screen)
    EXPECT_TRUE(IsBlue(PictureColour(grid, i))) << i;
  ASSERT_TRUE(gate.WaitHeld());

  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  std::vector<int> waiting;
  {
    const std::lock_guard<QRecursiveMutex> lock(grid.FileList().ListLock());
    for (const int i : PicturesInView(grid))
      if (grid.FileList().Buffer().EntryAwaited(grid.FileList().Items(i)->JPGEntry))
        waiting.push_back(i);
  }
  ASSERT_FALSE(waiting.empty());
  for (const int i : waiting) {
    const QColor c = PictureColour(grid, i);
    EXPECT_EQ(c, grid.palette().color(QPalette::Base)) << i << " " << c.name().toStdString();
  }

  grid.Paints.clear();
  gate.Release();
  ASSERT_TRUE(WaitFor([&] { return !grid.ThreadsRunning(); }, 60000));
  ASSERT_TRUE(WaitFor([&] {
    return std::all_of(waiting.begin(), waiting.end(), [&](int i) {
      return std::any_of(grid.Paints.begin(), grid.Paints.end(),
                         [&](const QRegion& r) { return r.intersects(grid.CellRect(i)); });
    });
  }));
  for (const int i : waiting)
    EXPECT_TRUE(IsBlue(PictureColour(grid, i))) << i;
}

// A fill that needs the scroll bar has it at once: the grid's first paint
// after the fill is at its final width, not one without the bar that a
// queued call narrows later; and a fill that needs none has the bar gone.
TEST_F(ThumbGridTest, TheScrollBarComesAndGoesWithTheFillBeforeAnyPaint)
{
  TRecordingGrid grid;
  grid.SetThumbWidthHeight(100, 100);
  grid.resize(400, 300);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  QCoreApplication::sendPostedEvents();
  const int wide = grid.viewport()->width();
  ASSERT_FALSE(grid.verticalScrollBar()->isVisible());

  const QString folder = FDir.filePath("many");
  TBmpFileList many;
  cachedfix::MakeCachedFolder(folder, "m", 60, Qt::blue, many);
  grid.Paints.clear();
  // No event is served between the fill and these looks.
  grid.ThreadCreateThumbNailsList(many, false, {});
  EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
  EXPECT_EQ(grid.viewport()->width(), wide - grid.verticalScrollBar()->width());
  EXPECT_TRUE(grid.Paints.empty());
  ASSERT_TRUE(WaitFor([&] { return !grid.ThreadsRunning(); }, 60000));

  TBmpFileList few;
  cachedfix::MakeCachedFolder(FDir.filePath("few"), "f", 2, Qt::blue, few);
  grid.ThreadCreateThumbNailsList(few, false, {});
  EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
  EXPECT_EQ(grid.viewport()->width(), wide);
  ASSERT_TRUE(WaitFor([&] { return !grid.ThreadsRunning(); }, 60000));
}

// Closing the grid while the read is under way writes the cache file that a
// close after the read writes: every thumbnail, whether it had come or not.
TEST_F(ThumbGridTest, ClosingDuringTheCacheReadWritesTheWholeFile)
{
  QByteArray written[2];
  for (int run = 0; run < 2; ++run) {
    const QString folder = FDir.filePath(run == 0 ? "during" : "after");
    TBmpFileList made;
    cachedfix::MakeCachedFolder(folder, "c", 600, Qt::blue, made);
    // One file went: the folder's file is written again.
    TBmpFileList list;
    for (int i = 0; i < made.Count(); ++i)
      if (i != 100)
        list.AddCopy(*made.Items(i), false);
    ASSERT_TRUE(QFile::remove(made.Items(100)->FileName));

    TRecordingGrid grid;
    cachedfix::TReadGate gate;
    grid.ReadGate = run == 0 ? &gate : nullptr;
    grid.ThreadCreateThumbNailsList(list, false, {});
    if (run == 0) {
      ASSERT_TRUE(gate.WaitHeld());
      EXPECT_TRUE(grid.FileList().ThumbnailsPending());
    } else {
      grid.WaitForBuilders();
      EXPECT_FALSE(grid.FileList().ThumbnailsPending());
    }
    grid.Clear();
    written[run] = testenv::ReadFile(folder + QStringLiteral("/picrovai.dat"));

    auto file = TJPGStreamer::CreateAsFileStream(folder + QStringLiteral("/picrovai.dat"),
                                                 TJPGFileMode::jfmOpenRead);
    ASSERT_TRUE(file->Load(true));
    EXPECT_EQ(file->Count(), 599);
  }
  EXPECT_EQ(written[0], written[1]);
}

TEST_F(ThumbGridTest, BuildersDeliveringWhileTheGridSortsPaintsAndClearsEndCleanly)
{
  TBmpFileList list;
  Folder(list, "race", 24);
  auto grid = std::make_unique<TRecordingGrid>();
  grid->SetThumbWidthHeight(60, 60);
  grid->resize(500, 400);
  grid->show();
  for (int round = 0; round < 2; ++round) {
    grid->ThreadCreateThumbNailsList(list, false, {});
    for (int i = 0; grid->ThreadsRunning() && i < 40; ++i) {
      grid->SortList(i % 2 ? sbName : sbSize, i % 3 == 0);
      grid->viewport()->repaint();
      grid->SetFocusedIndex(i % 24);
      QCoreApplication::processEvents();
      if (i == 20 && round == 0)
        grid->Clear();
    }
    grid->Clear();
    grid->WaitForBuilders();
  }
  // Destroyed while a builder still runs: it is stopped and waited for.
  grid->ThreadCreateThumbNailsList(list, false, {});
  grid->viewport()->repaint();
  grid.reset();
}

TEST_F(ThumbGridTest, KeysWheelAndFocusMoveTheGrid)
{
  TRecordingGrid grid;
  grid.SetThumbWidthHeight(100, 100);
  grid.resize(700 + 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width(),
              300 + 2 * grid.frameWidth());
  Names(grid, 40);
  std::vector<int> reports;
  grid.SetOnSelectItem([&](QObject* sender, PBmpFileEntry entry, int index) {
    EXPECT_EQ(sender, &grid);
    EXPECT_EQ(entry, index >= 0 ? grid.FileList().Items(index) : nullptr);
    reports.push_back(index);
  });
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  ASSERT_EQ(grid.Layout().FCols, 6);

  grid.SetFocusedIndex(30);  // row 5 of 7, two rows visible
  EXPECT_EQ(grid.verticalScrollBar()->value(), 4 * 128);
  QTest::keyClick(&grid, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedIndex(), 30);
  EXPECT_EQ(grid.FileList().SelCount(), 10);
  QTest::keyClick(&grid, Qt::Key_Home);
  EXPECT_EQ(grid.SelectedIndex(), 0);
  EXPECT_EQ(grid.FileList().SelCount(), 1);
  EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
  EXPECT_EQ(reports, std::vector<int>({30, 30, 0}));

  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid.viewport(), &wheel);
  EXPECT_EQ(grid.verticalScrollBar()->value(), 100);

  // The scroll bar ends with the last row in view.
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  EXPECT_EQ(grid.CellRect(39).bottom(), grid.viewport()->height() - 1);
}

TEST_F(ThumbGridTest, TheHintShowsItsLinesAsLineBreaks)
{
  TBmpFileList list;
  Folder(list, "hint", 1);
  TRecordingGrid grid;
  grid.FileList().Assign(list, false);
  const QString hint = grid.HintText(0);
  EXPECT_TRUE(hint.startsWith("photo_00.jpg ("));
  EXPECT_TRUE(hint.contains("\n-----\nManufacturer: Orvane\n"));
  EXPECT_FALSE(hint.contains(u'\r'));
  EXPECT_TRUE(grid.HintText(1).isEmpty());
}

// Frame colours by selection and focus: a point of the frame above the
// centred 4:3 thumbnail shows the fill.
TEST_F(ThumbGridTest, SelectedFramesAreHighlightedWithTheFocusAndGreyWithout)
{
  TRecordingGrid grid;
  ShowFilled(grid, "colours", 6, QSize(720, 400));
  grid.SetFocusedIndex(1);
  grid.SelectItem(4, true);
  QApplication::setActiveWindow(&grid);
  grid.setFocus();
  ASSERT_TRUE(WaitFor([&] { return grid.hasFocus(); }));

  const auto fillAt = [&](int index) {
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect frame = grid.Layout().FrameRect(index);
    return QColor(shot.pixel(frame.center().x(), frame.top() + 8));
  };
  const QPalette& pal = grid.palette();
  EXPECT_EQ(fillAt(1), pal.color(QPalette::Highlight));
  EXPECT_EQ(fillAt(4), pal.color(QPalette::Highlight));
  EXPECT_EQ(fillAt(0), pal.color(QPalette::Base));
  // The thumbnail itself is drawn in its box.
  const QImage shot = grid.viewport()->grab().toImage();
  EXPECT_NE(QColor(shot.pixel(grid.Layout().FrameRect(0).center())), pal.color(QPalette::Base));

  grid.clearFocus();
  ASSERT_TRUE(WaitFor([&] { return !grid.hasFocus(); }));
  EXPECT_EQ(fillAt(1), QColor(Qt::gray));
  EXPECT_EQ(fillAt(0), pal.color(QPalette::Base));
}

// A sound file's cell shows the glyph of its kind, drawn when such a cell
// is first painted: the same picture the glyph's maker draws, centred in
// the thumbnail's box.
TEST_F(ThumbGridTest, SoundFilesShowTheGlyphOfTheirKind)
{
  TRecordingGrid grid;
  grid.SetThumbWidthHeight(100, 100);
  grid.resize(720, 400);
  TBmpFileList list;
  list.AddFile("/nowhere/photo.jpg", timespec{}, 10, tfbImage);
  list.AddFile("/nowhere/song.mp3", timespec{}, 10, tfbSoundMP3);
  list.AddFile("/nowhere/sound.wav", timespec{}, 10, tfbSoundWAV);
  grid.FileList().Assign(list, false);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  for (const auto& [index, label] : {std::pair{1, "MP3"}, std::pair{2, "Wav"}}) {
    TBitmap expected;
    DrawSoundGlyph(QString::fromLatin1(label), expected);
    const QImage glyph = expected.Image().convertToFormat(QImage::Format_RGB32);
    QRect box;
    ASSERT_TRUE(FitGraphicRectCentered(glyph.width(), glyph.height(), 0, 0, 100, 100, box, false));
    const QImage shot = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = grid.CellRect(index).topLeft() + grid.Layout().PictureOrigin();
    EXPECT_EQ(shot.copy(box.translated(origin)), glyph) << label;
  }
}

}  // namespace
