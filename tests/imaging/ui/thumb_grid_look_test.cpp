// Pictures to look at: with PICROVA_SHOT_DIR set, a grid of generated
// photos (EXIF made in code) with several entries selected, a long name and
// a sound file, and the hint of one entry; and a grid whose cached
// thumbnails are still being read; written there as PNG files. Run on a
// real display (xvfb-run with QT_QPA_PLATFORM=xcb) to see the hint.
#include "imaging/readers/format_registry.h"
#include "imaging/ui/thumb_grid.h"
#include "tests/imaging/ui/cached_folder_fixture.h"
#include "tests/imaging/ui/exif_fixture.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void Add(TBmpFileList& list, const QString& path, TBmpFileType type)
{
  struct stat st{};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  list.AddFile(path, st.st_mtim, std::int64_t(st.st_size), type);
}

// The grid where the pictures are taken, filled with the list.
void ShowFilled(TThumbGrid& grid, const TBmpFileList& list)
{
  grid.SetThumbWidthHeight(100, 100);
  grid.resize(760, 430);
  grid.move(20, 20);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.ThreadCreateThumbNailsList(list, false, {});
}

TEST(ThumbGridLook, WritesTheGridWithASelectionAndAHint)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));
  const bool ownFormats = !GlobalFileFormatList();
  if (ownFormats) {
    InitializeReaderFileFormats();
    InitializeThumbnailFileFormats();
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TBmpFileList list;
  const char* models[] = {"P-1", "P-2 Pro", "Z 50"};
  for (int i = 0; i < 13; ++i) {
    const int w = i % 4 == 3 ? 120 : 160;
    const int h = i % 4 == 3 ? 160 : 120;
    QString name = QStringLiteral("holiday_%1.jpg").arg(i + 1, 2, 10, QChar(u'0'));
    if (i == 5)
      name = QStringLiteral("a_very_long_file_name_from_the_camera_roll_%1.jpg").arg(i);
    const QString path = dir.filePath(name);
    testenv::WriteFile(path, exiffix::JpegWithExif(exiffix::Picture(w, h, i),
                                                   exiffix::CameraTiff("Orvane", models[i % 3], w, h)));
    Add(list, path, tfbImage);
  }
  testenv::WriteFile(dir.filePath("song.mp3"), QByteArray(100, 'x'));
  Add(list, dir.filePath("song.mp3"), tfbSoundMP3);

  TThumbGrid grid;
  ShowFilled(grid, list);
  QElapsedTimer timer;
  timer.start();
  while (grid.ThreadsRunning() && timer.elapsed() < 30000)
    QTest::qWait(20);
  grid.SetFocusedIndex(1);
  grid.SelectItem(2, true);
  grid.SelectItem(3, true);
  grid.SelectItem(8, true);
  QApplication::setActiveWindow(&grid);
  grid.setFocus();
  QTest::qWait(200);
  ASSERT_TRUE(grid.viewport()->grab().save(target + "/thumb_grid.png"));

  const QRect cell = grid.CellRect(7);
  QHelpEvent help(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(grid.viewport(), &help);
  QTest::qWait(400);
  EXPECT_TRUE(grid.HintText(7).contains("Manufacturer: Orvane"));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    ASSERT_TRUE(screen->grabWindow(0).save(target + "/thumb_grid_hint.png"));
  }
  QToolTip::hideText();
  grid.Clear();
  if (ownFormats)
    FinalizeReaderFileFormats();
}

// A grid whose reader holds after its first slice.
class THeldGrid : public TThumbGrid {
public:
  cachedfix::TReadGate Gate;

protected:
  void ThumbnailsRead(TThumbCacheReader* Sender, int AFailed) override
  {
    TThumbGrid::ThumbnailsRead(Sender, AFailed);
    Gate.Pass(Sender);
  }
};

TEST(ThumbGridLook, WritesTheGridWhileItsCachedThumbnailsAreRead)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TBmpFileList list;
  cachedfix::MakeCachedFolder(dir.path(), "cached", 600, QColor(40, 110, 200), list, QSize(100, 75));

  THeldGrid grid;
  ShowFilled(grid, list);
  ASSERT_TRUE(grid.Gate.WaitHeld());
  // The last thumbnail read at the middle of the screen, those still to
  // come below it.
  int waiting = 0;
  const TJPGBuffer& buffer = grid.FileList().Buffer();
  while (waiting < list.Count() && !buffer.EntryAwaited(grid.FileList().Items(waiting)->JPGEntry))
    ++waiting;
  ASSERT_LT(waiting, list.Count());
  QScrollBar* bar = grid.verticalScrollBar();
  bar->setValue(std::max(grid.CellRect(waiting).top() + bar->value() - 150, 0));
  QTest::qWait(200);
  ASSERT_TRUE(grid.viewport()->grab().save(target + "/thumb_grid_reading.png"));
  grid.Gate.Release();
  QElapsedTimer timer;
  timer.start();
  while (grid.ThreadsRunning() && timer.elapsed() < 30000)
    QTest::qWait(20);
  QTest::qWait(200);
  ASSERT_TRUE(grid.viewport()->grab().save(target + "/thumb_grid_read.png"));
  grid.Clear();
}

}  // namespace
