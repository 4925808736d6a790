// The real main window, started on a folder of its own as a user would, and
// driven with key presses and mouse clicks.
#include "app/logic/action_table.h"
#include "app/logic/selection_mirror.h"
#include "app/mainform.h"
#include "app/ui/full_screen_form.h"
#include "app/ui/main_actions.h"
#include "app/ui/music_page.h"
#include "core/system/command_line.h"
#include "core/system/user_registry.h"
#include "imaging/readers/format_registry.h"
#include "imaging/ui/bitmap_scroller.h"
#include "imaging/ui/thumb_grid.h"
#include "music/media/media_back_end.h"
#include "music/ui/music_explorer.h"
#include "music/ui/track_list.h"
#include "tests/app/logic/private_store.h"
#include "tests/support/fresh_process.h"
#include "tests/support/loaded_libraries.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLayout>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using enum TActionId;

class TMainFormProbe {
public:
  explicit TMainFormProbe(TMainForm& AForm) : F(AForm) {}
  TMainState& State() { return F.FState; }
  TThumbGrid* Grid() { return F.FThumbNails; }
  QTableView* List() { return F.FLvFiles; }
  TBitmapScroller* View() { return F.FBMPScroller; }
  QTabWidget* MasterPages() { return F.FPageControl; }
  TPnMP3Explorer* Music() { return F.MP3Explorer(); }
  TPnMP3Explorer* MadeMusic() { return F.FMusicPage->MadeExplorer(); }
  QWidget* FullScreenForm() { return F.FFullForm.data(); }
  QAction* Action(TActionId AId) { return F.Actions().Action(AId); }
  QStringList SelectedFiles() { return F.FMirror->GetSelectedFiles(); }
  void SetDisplayMode(int AMode) { F.SetDisplayMode(AMode); }
  void UpdateItems() { F.UpdateItems(); }

private:
  TMainForm& F;
};

namespace {

constexpr int kWaitMs = 30000;

// Tells the photos apart by their colour and their size.
void WritePhoto(const QString& APath, int AIndex)
{
  QImage image(120 + 8 * AIndex, 90, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((AIndex * 67) % 360, 200, 220));
  ASSERT_TRUE(image.save(APath, "JPG"));
}

class MainWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    InitializeReaderFileFormats();
    InitializeThumbnailFileFormats();
  }
  static void TearDownTestSuite() { FinalizeReaderFileFormats(); }

  void SetUp() override
  {
    ASSERT_TRUE(fFolder.isValid());
    // Mixed-case names whose first letters two files share.
    fNames = {"Canon_40D.jpg", "Canon_DIGITAL_IXUS_400.jpg", "beach.jpg", "dunes.jpg"};
    for (int i = 0; i < fNames.size(); ++i)
      WritePhoto(fFolder.filePath(fNames[i]), i);
    // No first-start set-up: the program has run here before.
    WriteAppRegInteger(ApplicationTitle(), QStringLiteral("FirstStart"), 0);
    fArgs = {QByteArray("picrova"), QFile::encodeName(fFolder.path())};
    fArgv = {fArgs[0].constData(), fArgs[1].constData()};
    SetProgramArgumentBytes(int(fArgv.size()), fArgv.data());

    fForm = std::make_unique<TMainForm>();
    fProbe = std::make_unique<TMainFormProbe>(*fForm);
    fForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    TMainState& s = fProbe->State();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return s.FInitialized && !s.FSorting && s.FFileList.Count() == fNames.size(); },
        kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(CurrentFile()); }, kWaitMs));
  }

  void TearDown() override
  {
    fProbe.reset();
    fForm.reset();
    FreeCommandLine();
    SetProgramArgumentBytes(0, nullptr);
  }

  QString PathOf(const QString& AName) const { return QDir(fFolder.path()).filePath(AName); }
  // The position of a name in the window's sorted list.
  int IndexOf(const QString& AName)
  {
    const TBmpFileList& list = fProbe->State().FFileList;
    for (int i = 0; i < list.Count(); ++i)
      if (list.Items(i)->FileName == PathOf(AName))
        return i;
    return -1;
  }
  QString CurrentFile()
  {
    const TMainState& s = fProbe->State();
    return s.FIndex >= 1 && s.FIndex <= s.FFileList.Count() ? s.FFileList[s.FIndex - 1]->FileName
                                                            : QString();
  }
  bool Loaded(const QString& AFile)
  {
    const TMainState& s = fProbe->State();
    return !AFile.isEmpty() && s.FFileName == AFile && s.FFileNameLoaded == AFile &&
           fProbe->View()->BitmapValid();
  }
  std::vector<int> ListRows()
  {
    std::vector<int> rows;
    for (const QModelIndex& index : fProbe->List()->selectionModel()->selectedRows())
      rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // The entry becomes current in the list, the window's state, the view and
  // for the actions.
  void ExpectCurrentEverywhere(int AIndex)
  {
    const QString file = fProbe->State().FFileList[AIndex]->FileName;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(file); }, kWaitMs)) << file.toStdString();
    EXPECT_EQ(fProbe->State().FIndex, AIndex + 1);
    EXPECT_EQ(ListRows(), std::vector<int>{AIndex});
    EXPECT_EQ(fProbe->SelectedFiles(), QStringList{file});
    fProbe->UpdateItems();
    for (TActionId id : {ActImgRotLeft, ActFileRename, ActFileDelete, ActFileCopy})
      EXPECT_TRUE(fProbe->Action(id)->isEnabled()) << ActionRow(id).Name;
  }
  QPoint CellCentre(int AIndex) { return fProbe->Grid()->CellRect(AIndex).center(); }

  // The window saves its layout when it closes: each test starts from
  // settings of its own, not from the window before.
  TPrivateStore fStore;
  QTemporaryDir fFolder;
  QStringList fNames;
  std::vector<QByteArray> fArgs;
  std::vector<const char*> fArgv;
  std::unique_ptr<TMainForm> fForm;
  std::unique_ptr<TMainFormProbe> fProbe;
};

TEST_F(MainWindow, AGridClickAKeyAndADoubleClickMakeThatPictureCurrentEverywhere)
{
  fProbe->SetDisplayMode(2);
  TThumbGrid* grid = fProbe->Grid();
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isVisible(); }, kWaitMs));
  const int clicked = IndexOf("beach.jpg");
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(clicked));
  ExpectCurrentEverywhere(clicked);

  // The grid's own keys move the current picture as well.
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Right);
  ExpectCurrentEverywhere(clicked + 1);

  // A double click on another thumbnail shows that one, not the one before.
  const int shown = IndexOf("Canon_40D.jpg");
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(shown));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fProbe->FullScreenForm() != nullptr; }, kWaitMs));
  ExpectCurrentEverywhere(shown);
}

// Typed quickly, with Shift for the capitals and the underscore as a
// keyboard gives them: the one matching file is chosen, not a range.
TEST_F(MainWindow, TypeAheadOfAMixedCaseNameSelectsThatOneFile)
{
  QTableView* list = fProbe->List();
  list->setFocus();
  for (const QChar c : QStringLiteral("Canon_DIG")) {
    const bool shifted = c.isUpper() || c == u'_';
    QTest::keyClick(list, c.toLatin1(), shifted ? Qt::ShiftModifier : Qt::NoModifier);
  }
  const int wanted = IndexOf("Canon_DIGITAL_IXUS_400.jpg");
  ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentFile() == PathOf(fNames[1]); }, kWaitMs));
  ExpectCurrentEverywhere(wanted);
}

TEST_F(MainWindow, EscLeavesTheFullScreenThatF11Entered)
{
  QTableView* list = fProbe->List();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_F11);
  ASSERT_TRUE(fProbe->Action(ActViewFullScreen)->isChecked());
  ASSERT_TRUE(QTest::qWaitFor([&] { return fForm->isFullScreen(); }, kWaitMs));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(fProbe->Action(ActViewFullScreen)->isChecked());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fForm->isFullScreen(); }, kWaitMs));
}

// The full-screen image window has the window's keys: F2, Del and the turns
// are not lost in front of it.
TEST_F(MainWindow, TheFullScreenImageWindowTakesTheWindowsShortcuts)
{
  fProbe->View()->setFocus();
  QTest::keyClick(fProbe->View(), Qt::Key_F11, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fProbe->FullScreenForm() != nullptr; }, kWaitMs));
  QWidget* form = fProbe->FullScreenForm();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  QSignalSpy next(fProbe->Action(ActFileNext), &QAction::triggered);
  QSignalSpy fit(fProbe->Action(ActScaleFit), &QAction::triggered);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(fit.count(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fProbe->FullScreenForm() == nullptr; }, kWaitMs));
}

// The explorer, a good part of the window's build, waits for its page; made
// then, it fills the page at once and serves the window as before.
TEST_F(MainWindow, TheMusicExplorerIsMadeWhenItsPageIsFirstShown)
{
  EXPECT_EQ(fProbe->MadeMusic(), nullptr) << "a start on pictures made the explorer";
  fProbe->UpdateItems();
  EXPECT_EQ(fProbe->MadeMusic(), nullptr) << "the actions' states made the explorer";

  fProbe->MasterPages()->setCurrentIndex(1);
  TPnMP3Explorer* explorer = fProbe->MadeMusic();
  ASSERT_NE(explorer, nullptr);
  EXPECT_TRUE(explorer->isVisible());
  EXPECT_EQ(explorer->parentWidget(), fProbe->MasterPages()->widget(1));
  EXPECT_EQ(fProbe->MasterPages()->widget(1)->layout()->indexOf(explorer), 0);
  EXPECT_TRUE(bool(explorer->OnChange));
  EXPECT_TRUE(bool(explorer->OnBrowseRequest));
  EXPECT_TRUE(bool(explorer->AfterTranslate));
  fProbe->UpdateItems();
  QAction* find = fProbe->Action(ActMP3Find);
  EXPECT_TRUE(find->isVisible());
  EXPECT_EQ(find->text(), explorer->ActTvFind->text());
  EXPECT_EQ(find->isEnabled(), explorer->ActTvFind->isEnabled());

  fProbe->MasterPages()->setCurrentIndex(0);
  fProbe->MasterPages()->setCurrentIndex(1);
  EXPECT_EQ(fProbe->MadeMusic(), explorer) << "made once";
}

TEST_F(MainWindow, KeypadPlusZoomsTheImageAndAddsToThePlayListOnTheMusicPage)
{
  TBitmapScroller* view = fProbe->View();
  view->setFocus();
  fProbe->UpdateItems();
  const float before = view->LastScale();
  QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->LastScale() > before; }, kWaitMs));

  fProbe->MasterPages()->setCurrentIndex(1);
  fProbe->UpdateItems();
  QSignalSpy zoom(fProbe->Action(ActScaleZoomIn), &QAction::triggered);
  QSignalSpy add(fProbe->Music()->ActLvMP3Add, &QAction::triggered);
  QWidget* tracks = fProbe->Music()->LvMP3;
  tracks->setFocus();
  fProbe->Music()->ActLvMP3Add->setEnabled(true);
  QTest::keyClick(tracks, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(zoom.count(), 0);
  EXPECT_EQ(add.count(), 1);
}

// In a process of its own, which has started no window before: a start
// on a folder of pictures shows them without the media framework, which
// the first title loads.
class MainWindowStart : public MainWindow {};

TEST_F(MainWindowStart, ShowsAFolderWithoutLoadingTheSoundBackEnd)
{
  if (testenv::RanInFreshProcess())
    return;
  EXPECT_EQ(fProbe->State().FFileList.Count(), fNames.size());
  EXPECT_FALSE(LibraryIsLoaded("libQt6Multimedia.so"));
  EXPECT_FALSE(LibraryIsLoaded(QFileInfo(MediaModuleFile()).fileName().toStdString()));
}

}  // namespace
