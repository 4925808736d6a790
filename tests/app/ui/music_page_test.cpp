// The main window's music widgets offscreen: where the explorer and the
// small player go, the music status bar during and after a browse's
// progress, and both players reset.
#include "app/ui/music_page.h"

#include "app/logic/status_panels.h"
#include "tests/app/ui/music_page_fixtures.h"
#include "tests/support/test_env.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Both areas stay in view in one window, so isVisible() on a page's widget tells whether the page
// itself hides it, not whether a tab does.
class MusicPageTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    window.resize(800, 500);
    auto* outer = new QVBoxLayout(&window);
    outer->addWidget(pageWidget, 1);
    outer->addWidget(filesWidget, 1);
    outer->addWidget(statusBar);
    // Takes the first place in the file layout before the page is made; without it the player
    // would be the only item and the check for the last place would prove nothing.
    filesLayout->addWidget(new QLabel("file list", filesWidget));
    page = std::make_unique<TMusicPage>(pageLayout, filesLayout, statusBar,
                                        musicpage::SilentPlayers());
    window.show();
  }

  QTemporaryDir dir;
  QWidget window;
  // Declaration order matters from here on: each layout is built on the widget above it, and the
  // parents hand ownership of them all to window.
  QWidget* pageWidget = new QWidget(&window);
  QVBoxLayout* pageLayout = new QVBoxLayout(pageWidget);
  QWidget* filesWidget = new QWidget(&window);
  QVBoxLayout* filesLayout = new QVBoxLayout(filesWidget);
  QStatusBar* statusBar = new QStatusBar(&window);
  // Declared last and so destroyed first, while the widgets and layouts it was given still exist.
  std::unique_ptr<TMusicPage> page;
};

TEST_F(MusicPageTest, ExplorerFillsItsPageAndTheHiddenPlayerSitsUnderTheFileList)
{
  EXPECT_EQ(page->Explorer()->parentWidget(), pageWidget);
  EXPECT_EQ(pageLayout->indexOf(page->Explorer()), 0);
  EXPECT_EQ(page->Player()->parentWidget(), filesWidget);
  EXPECT_EQ(filesLayout->indexOf(page->Player()), filesLayout->count() - 1);
  EXPECT_FALSE(page->Player()->isVisible());
  page->ShowPlayer();
  EXPECT_TRUE(page->Player()->isVisible());
}

TEST_F(MusicPageTest, ProgressShowsOnePanelAndABarThatGoesAtCompletion)
{
  // The grip has to be on at the start, or its return after the browse would show nothing.
  ASSERT_TRUE(statusBar->isSizeGripEnabled());
  // Kept to show that the panel comes back with its old text once the message is gone.
  const QString noFolder = page->Panels()[0]->text();
  QProgressBar* bar = page->CreateProgressBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(page->CreateProgressBar(), bar) << "one bar per browse";
  EXPECT_FALSE(statusBar->isSizeGripEnabled());
  EXPECT_EQ(bar->maximum(), 100);

  page->ShowProgress("Browsing folder  ...", 40);
  EXPECT_EQ(statusBar->currentMessage(), "Browsing folder  ...");
  EXPECT_EQ(bar->value(), 40);
  // The expected place comes from the status bar's current size, so the check holds for whatever
  // height the style gives the bar.
  EXPECT_EQ(bar->geometry(), StatusProgressRect(statusBar->size()));
  EXPECT_FALSE(page->Panels()[0]->isVisible()) << "the message stands in for the panels";

  page->FreeProgressBar();
  EXPECT_EQ(page->ProgressBar(), nullptr);
  // No events are served between the release and this search, so a bar merely hidden or left to
  // deleteLater would still be found.
  EXPECT_TRUE(statusBar->findChildren<QProgressBar*>().isEmpty());
  EXPECT_TRUE(statusBar->currentMessage().isEmpty());
  EXPECT_TRUE(statusBar->isSizeGripEnabled());
  EXPECT_TRUE(page->Panels()[0]->isVisible());
  EXPECT_EQ(page->Panels()[0]->text(), noFolder);
  // A second browse gets a new bar.
  EXPECT_NE(page->CreateProgressBar(), nullptr);
}

TEST_F(MusicPageTest, ResetStopsBothPlayers)
{
  const QString song = dir.filePath("song.mp3");
  testenv::WriteFile(song, "ID3");
  page->ShowPlayer();
  page->Player()->SetFileName(song);
  // Naming a file is enough to start the panel; the test makes no play call of its own.
  ASSERT_TRUE(page->Player()->Playing());
  // The explorer has a player separate from the small one, so both are started and both are
  // checked after the one reset.
  page->Explorer()->Player()->SetFileName(song);
  ASSERT_TRUE(page->Explorer()->Player()->Playing());
  page->ResetPlayers();
  EXPECT_FALSE(page->Player()->Playing());
  EXPECT_FALSE(page->Explorer()->Player()->Playing());
}

// The explorer waits for its page: made when the page is first shown, it
// fills the page at once; asked for earlier, it is made then, once.
TEST(MusicPageExplorer, IsMadeWhenItsPageIsFirstShownOrFirstAskedFor)
{
  // The first pass lets the tab change make the explorer; the second asks for it through
  // Explorer() while its tab is still hidden.
  for (const bool askFirst : {false, true}) {
    QWidget window;
    window.resize(800, 500);
    auto* tabs = new QTabWidget(&window);
    auto* files = new QWidget;
    auto* filesLayout = new QVBoxLayout(files);
    auto* music = new QWidget;
    auto* musicLayout = new QVBoxLayout(music);
    tabs->addTab(files, "Files");
    tabs->addTab(music, "Music");
    auto* outer = new QVBoxLayout(&window);
    outer->addWidget(tabs, 1);
    auto* statusBar = new QStatusBar(&window);
    outer->addWidget(statusBar);
    TMusicPage page(musicLayout, filesLayout, statusBar, musicpage::SilentPlayers());
    int made = 0;
    // Can be set after the constructor because no explorer has been made by then. During the call
    // MadeExplorer() already returns the new one, so a handler may use it.
    page.OnExplorerMade = [&](TPnMP3Explorer& explorer) {
      ++made;
      EXPECT_EQ(&explorer, page.MadeExplorer());
      EXPECT_FALSE(explorer.isVisible()) << "the handlers come before it shows";
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // MadeExplorer() only looks and gives null before the making, while Explorer() makes one on
    // demand; checks that must not cause the making use the former.
    EXPECT_EQ(page.MadeExplorer(), nullptr);
    EXPECT_FALSE(page.Panels()[0]->text().isEmpty()) << "the status without an explorer";
    // Resetting must cope with a missing explorer and must not make one just to stop its player.
    page.ResetPlayers();
    EXPECT_EQ(page.MadeExplorer(), nullptr);

    TPnMP3Explorer* explorer = nullptr;
    if (askFirst) {
      explorer = page.Explorer();
      ASSERT_NE(explorer, nullptr);
      EXPECT_FALSE(explorer->isVisible()) << "its page is not shown";
    }
    // Changing the tab shows the page within the call, so the explorer can be checked next without
    // serving events.
    tabs->setCurrentIndex(1);
    ASSERT_NE(page.MadeExplorer(), nullptr);
    if (askFirst) {
      EXPECT_EQ(page.MadeExplorer(), explorer);
    }
    explorer = page.MadeExplorer();
    EXPECT_TRUE(explorer->isVisible());
    EXPECT_EQ(explorer->parentWidget(), music);
    EXPECT_EQ(musicLayout->indexOf(explorer), 0);
    EXPECT_EQ(page.Explorer(), explorer);
    // In the second pass the early request, the tab change and the last Explorer() call together
    // still make just one.
    EXPECT_EQ(made, 1);
  }
}

}  // namespace
