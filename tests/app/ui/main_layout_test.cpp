/*
 * Checks how the layout object moves panels between two arrangements, with simple widgets in the
 * roles of the real controls. Normally the splitter holds the page control and the view; flipped,
 * it holds the files panel and the page control, and the view sits on the "Image" page. The layout
 * object asks and notifies the window through hooks, which here read the test window's fields or
 * count calls, so a test sets the fields first and then calls the layout. Display modes 1 and 2
 * use the normal arrangement, 3 and 4 the flipped one.
 */
#include "app/ui/main_layout.h"

#include "app/logic/status_panels.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the host a layout without margins, so that a child fills it completely. The host owns the
// layout.
QVBoxLayout* Fill(QWidget* AHost)
{
  auto* layout = new QVBoxLayout(AHost);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

// The window's widgets as the main window builds them, in the normal layout.
struct TWindow {
  QWidget Window;
  TMainLayoutWidgets W;
  QWidget* TabThumbNails = nullptr;
  QLineEdit* Grid = nullptr;
  QProgressBar* BarImg = nullptr;
  // Read through a hook at the moment of flipping; together with GridSelected it decides which
  // page comes to the front.
  bool ViewValid = true;
  bool GridSelected = false;
  // Plays the tree's current folder: one hook reads it, another writes it back after a move.
  QString TreeFolder = QStringLiteral("/photos/2026");
  int Flips = 0;
  int Updates = 0;
  // Declared last and so destroyed first, while the widgets and the fields its hooks use still
  // exist.
  std::unique_ptr<TMainLayout> Layout;

  TWindow()
  {
    Window.resize(900, 500);
    QVBoxLayout* root = Fill(&Window);
    W.PageControl = new QTabWidget;
    root->addWidget(W.PageControl, 1);
    W.TabMasterImg = new QWidget;
    W.PageControl->addTab(W.TabMasterImg, "Image Explorer");
    W.PageControl->addTab(new QLineEdit, "MP3 Music Explorer");
    W.Splitter = new QSplitter(Qt::Horizontal);
    Fill(W.TabMasterImg)->addWidget(W.Splitter);
    W.PageControlImg = new QTabWidget;
    W.TabFileList = new QWidget;
    TabThumbNails = new QWidget;
    auto* tabImage = new QWidget;
    W.PageControlImg->addTab(W.TabFileList, "Files");
    W.PageControlImg->addTab(TabThumbNails, "Thumbnails");
    W.PageControlImg->addTab(tabImage, "Image");
    // In the normal arrangement the view is in the splitter, so the "Image" page would be empty
    // and stays hidden.
    W.PageControlImg->setTabVisible(2, false);
    W.PnFiles = new QFrame;
    Fill(W.TabFileList)->addWidget(W.PnFiles);
    W.Tree = new QLineEdit;
    Fill(W.PnFiles)->addWidget(W.Tree);
    W.Player = new QFrame;
    W.TabFileList->layout()->addWidget(W.Player);
    Grid = new QLineEdit;
    Fill(TabThumbNails)->addWidget(Grid);
    W.PnImage = new QFrame;
    Fill(tabImage)->addWidget(W.PnImage);
    W.View = new QLineEdit;
    W.Splitter->addWidget(W.PageControlImg);
    W.Splitter->addWidget(W.View);
    // The two add up to the window's width of 900, but the splitter handle and the tab frame take
    // some of it. The tests therefore read the sizes back instead of relying on these numbers.
    W.Splitter->setSizes({230, 670});
    W.StatusBarImg = new QStatusBar;
    W.StatusBarSnd = new QStatusBar;
    root->addWidget(W.StatusBarImg);
    root->addWidget(W.StatusBarSnd);
    W.StatusBarSnd->hide();
    // A child of the status bar but not added to its layout, so its geometry has to be set from
    // outside.
    BarImg = new QProgressBar(W.StatusBarImg);

    TMainLayoutHooks h;
    h.ViewValid = [this] { return ViewValid; };
    h.GridHasSelection = [this] { return GridSelected; };
    h.TreePath = [this] { return TreeFolder; };
    h.RestoreTreePath = [this](const QString& APath) { TreeFolder = APath; };
    h.FlipChecked = [this](bool) { ++Flips; };
    h.UpdateItems = [this] { ++Updates; };
    // The result tells whether the control can be seen; a grid on a page that is not in front
    // returns false.
    h.FocusGrid = [this] { Grid->setFocus(); return Grid->isVisible(); };
    h.FocusFileList = [this] { W.Tree->setFocus(); return W.Tree->isVisible(); };
    h.FileListFocused = [this] { return W.Tree->hasFocus(); };
    h.FocusView = [this] { W.View->setFocus(); return true; };
    h.ProgressBarImg = [this] { return BarImg; };
    h.ProgressBarSnd = [] { return nullptr; };
    // Comes after the widgets are built, because W must hold their pointers by now.
    Layout = std::make_unique<TMainLayout>(W, h);
    Window.show();
    QApplication::processEvents();
  }
};

TEST(MainLayout, FlipsBothWaysKeepingTheLeftWidthAndTheTreesFolder)
{
  TWindow t;
  const int left = t.W.Splitter->sizes()[0];
  t.Layout->SetFlipThumbs(true);
  QApplication::processEvents();
  EXPECT_TRUE(t.Layout->Flipped());
  EXPECT_EQ(t.W.Splitter->widget(0), t.W.PnFiles);
  EXPECT_EQ(t.W.Splitter->widget(1), t.W.PageControlImg);
  EXPECT_EQ(t.W.View->parentWidget(), t.W.PnImage);
  EXPECT_EQ(t.W.Player->parentWidget(), t.W.PnFiles);
  // The files panel has left this page for the splitter, so its tab goes.
  EXPECT_FALSE(t.W.PageControlImg->isTabVisible(0));
  EXPECT_TRUE(t.W.PageControlImg->isTabVisible(2));
  EXPECT_EQ(t.W.Splitter->sizes()[0], left);
  EXPECT_EQ(t.W.PnFiles->frameShadow(), QFrame::Raised);
  // A bitmap and no grid selection: the image page.
  EXPECT_EQ(t.W.PageControlImg->currentIndex(), 2);
  // Flipped with the image page in front counts as mode 4.
  EXPECT_EQ(t.Layout->GetDisplayMode(), 4);
  // Moves the handle while flipped, so the way back must carry over this width and not the one
  // from the start.
  t.W.Splitter->setSizes({260, 640});
  const int flippedLeft = t.W.Splitter->sizes()[0];
  t.Layout->SetFlipThumbs(false);
  QApplication::processEvents();
  EXPECT_FALSE(t.Layout->Flipped());
  EXPECT_EQ(t.W.Splitter->widget(0), t.W.PageControlImg);
  EXPECT_EQ(t.W.Splitter->widget(1), t.W.View);
  EXPECT_EQ(t.W.PnFiles->parentWidget(), t.W.TabFileList);
  EXPECT_EQ(t.W.Player->parentWidget(), t.W.TabFileList);
  EXPECT_TRUE(t.W.PageControlImg->isTabVisible(0));
  EXPECT_FALSE(t.W.PageControlImg->isTabVisible(2));
  EXPECT_EQ(t.W.Splitter->sizes()[0], flippedLeft);
  EXPECT_EQ(t.W.PageControlImg->currentIndex(), 0);
  EXPECT_EQ(t.W.PnFiles->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(t.TreeFolder, "/photos/2026");
  // One call for each of the two real changes.
  EXPECT_EQ(t.Flips, 2);
  EXPECT_EQ(t.Updates, 2);
  // The same state again does nothing.
  t.Layout->SetFlipThumbs(false);
  EXPECT_EQ(t.Flips, 2);
}

// The view comes back from the full-screen window to its place in either
// layout: on the "Image" page when flipped, never beside the pages.
TEST(MainLayout, ViewComesBackToItsPlaceInEitherLayout)
{
  TWindow t;
  QWidget fullScreen;
  for (const bool flipped : {true, false}) {
    SCOPED_TRACE(flipped ? "flipped" : "normal");
    t.Layout->SetFlipThumbs(flipped);
    const QList<int> sizes = t.W.Splitter->sizes();
    // Takes the view out of its place as the full-screen window would. It has to come back before
    // fullScreen is destroyed, or it would be deleted along with it.
    t.W.View->setParent(&fullScreen);
    t.Layout->PlaceView();
    QApplication::processEvents();
    EXPECT_EQ(t.W.View->parentWidget(), flipped ? t.W.PnImage : t.W.Splitter);
    EXPECT_EQ(t.W.Splitter->count(), 2);
    EXPECT_EQ(t.W.Splitter->widget(1), flipped ? static_cast<QWidget*>(t.W.PageControlImg) : t.W.View);
    EXPECT_TRUE(t.W.View->isVisible());
    // When flipped the view is no direct child of the splitter, so taking it away and back must
    // leave the widths untouched.
    if (flipped) {
      EXPECT_EQ(t.W.Splitter->sizes(), sizes);
    }
  }
}

TEST(MainLayout, FlipTreePathComesBackWhenTheMoveChangedIt)
{
  TWindow t;
  // The tree loses its node while its panel moves.
  struct TLose : QObject {
    TWindow* T;
    explicit TLose(TWindow* AT) : T(AT) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
      // Qt sends this event to the panel during the change of parent, so the folder is lost in the
      // middle of the flip and the layout must restore the path it had before.
      if (e->type() == QEvent::ParentChange)
        T->TreeFolder = QStringLiteral("/");
      // False lets the panel handle the event as usual.
      return false;
    }
  } lose(&t);
  t.W.PnFiles->installEventFilter(&lose);
  t.Layout->SetFlipThumbs(true);
  EXPECT_EQ(t.TreeFolder, "/photos/2026");
}

struct TFlipPageCase {
  const char* Name;
  bool ViewValid;
  bool GridSelected;
  // Expected page index: 1 is "Thumbnails", 2 is "Image". The image page needs a valid bitmap and
  // no selection in the grid; a selected grid entry wins even with a bitmap.
  int Page;
};

class FlipPage : public testing::TestWithParam<TFlipPageCase> {};

TEST_P(FlipPage, PageChosenOnFlipping)
{
  TWindow t;
  t.ViewValid = GetParam().ViewValid;
  t.GridSelected = GetParam().GridSelected;
  t.Layout->SetFlipThumbs(true);
  EXPECT_EQ(t.W.PageControlImg->currentIndex(), GetParam().Page);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlipPage,
                         testing::ValuesIn(std::vector<TFlipPageCase>{
                             {"ImageShown", true, false, 2},
                             {"GridEntrySelected", true, true, 1},
                             {"NoBitmap", false, false, 1},
                         }),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MainLayout, EveryDisplayModeInAndOutAndOthersChangeNothing)
{
  TWindow t;
  // Steps up and down through neighbouring modes and then jumps from 1 to 4 and back, so that both
  // small and large changes are covered.
  for (int mode : {1, 2, 3, 4, 3, 2, 1, 4, 1}) {
    t.Layout->SetDisplayMode(mode);
    QApplication::processEvents();
    EXPECT_EQ(t.Layout->GetDisplayMode(), mode);
    EXPECT_EQ(t.Layout->Flipped(), mode >= 3) << mode;
  }
  t.Layout->SetDisplayMode(3);
  // Numbers outside 1 to 4 are ignored; starting from mode 3 shows that they do not fall back to
  // the normal arrangement.
  for (int mode : {0, 5, -2}) {
    t.Layout->SetDisplayMode(mode);
    EXPECT_EQ(t.Layout->GetDisplayMode(), 3) << mode;
    EXPECT_TRUE(t.Layout->Flipped());
  }
}

TEST(MainLayout, ModeFourFocusesTheFileList)
{
  TWindow t;
  t.Grid->setFocus();
  // The change to mode 4 also moves the tree into the splitter, so the focus must hold after that
  // move.
  t.Layout->SetDisplayMode(4);
  QApplication::processEvents();
  EXPECT_TRUE(t.W.Tree->hasFocus());
}

TEST(MainLayout, MusicPageSwapsTheStatusBarsAndTheProgressBarFollows)
{
  TWindow t;
  // A geometry unlike the computed one, so that it shows whether the layout has placed the bar.
  t.BarImg->setGeometry(0, 0, 5, 5);
  t.W.PageControl->setCurrentIndex(1);
  // The tab widget's signal is not connected in this window, so the test reports the page change
  // itself.
  t.Layout->PageControlChange();
  QApplication::processEvents();
  EXPECT_FALSE(t.W.StatusBarImg->isVisible());
  EXPECT_TRUE(t.W.StatusBarSnd->isVisible());
  // Hidden with its bar, which stays where it was.
  EXPECT_EQ(t.BarImg->geometry(), QRect(0, 0, 5, 5));
  t.W.PageControl->setCurrentIndex(0);
  t.Layout->PageControlChange();
  QApplication::processEvents();
  EXPECT_TRUE(t.W.StatusBarImg->isVisible());
  EXPECT_FALSE(t.W.StatusBarSnd->isVisible());
  // Back on the image page the progress bar is placed anew from the present size of its status
  // bar.
  EXPECT_EQ(t.BarImg->geometry(), StatusProgressRect(t.W.StatusBarImg->size()));
  // The file list takes the focus on the "Files" page, the grid on its own.
  EXPECT_TRUE(t.W.Tree->hasFocus());
  t.W.PageControlImg->setCurrentIndex(1);
  t.Layout->PageControlChange();
  EXPECT_TRUE(t.Grid->hasFocus());
}

TEST(MainLayout, HiddenMasterTabsKeepThePagesUsable)
{
  TWindow t;
  // The argument is the page to show. The tab bar disappears as a whole while the page itself
  // stays current and visible.
  t.Layout->HideMasterTabs(1);
  QApplication::processEvents();
  EXPECT_FALSE(t.W.PageControl->tabBar()->isVisible());
  EXPECT_EQ(t.W.PageControl->currentIndex(), 1);
  EXPECT_TRUE(t.W.PageControl->currentWidget()->isVisible());
  t.Layout->HideMasterTabs(0);
  QApplication::processEvents();
  EXPECT_TRUE(t.W.View->isVisible());
}

}  // namespace
