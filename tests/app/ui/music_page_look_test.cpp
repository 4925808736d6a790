// Pictures to look at: with PICROVA_SHOT_DIR set, the music page during a
// browse with the progress bar in the music status bar, and the small
// player under a file list playing a folder's sound. Run on a real display
// (xvfb-run with QT_QPA_PLATFORM=xcb) to see them as the screen shows them.
#include "app/ui/music_page.h"

#include "tests/app/ui/music_page_fixtures.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(MusicPageLook, WritesTheBrowseProgressAndTheSmallPlayer)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  QWidget window;
  window.resize(900, 560);
  auto* outer = new QVBoxLayout(&window);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* tabs = new QTabWidget(&window);
  auto* files = new QWidget;
  auto* music = new QWidget;
  tabs->addTab(files, "Image Explorer");
  tabs->addTab(music, "MP3 Music Explorer");
  outer->addWidget(tabs, 1);
  auto* status = new QStatusBar(&window);
  outer->addWidget(status);
  auto* filesLayout = new QVBoxLayout(files);
  auto* list = new QListWidget(files);
  for (const char* name : {"beach.jpg", "dunes.jpg", "harbour.jpg", "intro.mp3", "picrova.ini"})
    list->addItem(name);
  filesLayout->addWidget(list, 1);
  TMusicPage page(new QVBoxLayout(music), filesLayout, status, musicpage::SilentPlayers());

  tabs->setCurrentIndex(1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  page.CreateProgressBar();
  page.ShowProgress("Browsing folder  ...", 40);
  QTest::qWait(100);
  EXPECT_TRUE(window.grab().save(QDir(target).filePath("music_page_browse.png")));

  page.FreeProgressBar();
  tabs->setCurrentIndex(0);
  const QString sound = dir.filePath("intro.mp3");
  testenv::WriteFile(sound, "ID3");
  page.ShowPlayer();
  page.Player()->SetFileName(sound);
  page.Player()->TimerTick();
  QTest::qWait(100);
  EXPECT_TRUE(page.Player()->Playing());
  EXPECT_TRUE(window.grab().save(QDir(target).filePath("music_page_small_player.png")));
}

}  // namespace
