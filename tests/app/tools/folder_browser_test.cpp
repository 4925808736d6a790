// The folder browser offscreen on folder trees of the test's own: the fill
// towards the start folder with the buttons held until it ends, the folder
// returned with its "/", a missing start folder, Enter on a typed path, the
// size kept for the run, the header and the check box; the image page's
// Browse; where the keys go and how that shows; the desktop's folder
// dialog; and the completion of paths.
#include "app/tools/folder_browser.h"

#include "core/controls/wait_form.h"
#include "tests/app/tools/wizard_driver.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

using wizarddriver::Click;
using wizarddriver::WhenShown;

constexpr int kFillMs = 30000;

class FolderBrowser : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(tree.isValid());
    for (const char* folder : {"photos/2024/summer", "photos/2025", "music"})
      ASSERT_TRUE(QDir(tree.path()).mkpath(folder));
    testenv::WriteFile(tree.filePath("photos/a file.jpg"), "x");
  }
  void TearDown() override { QDir::setCurrent(savedCurrent); }

  QString Folder(const QString& relative) const { return QDir::cleanPath(tree.filePath(relative)); }

  // Runs the browser from its header and start, hands the filled dialog to
  // the action and returns what the browser returned.
  struct TBrowse {
    bool result = false;
    QString folder;
    bool checked = false;
  };
  static TBrowse Browse(const QString& AHeader, const QString& ACheckText, bool AChecked,
                        const QString& AStart, std::function<void(TfmBrowseForFolder&)> AAction)
  {
    WhenShown([AAction](QDialog& dialog) {
      auto& form = dynamic_cast<TfmBrowseForFolder&>(dialog);
      ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Filling(); }, kFillMs));
      AAction(form);
    });
    TBrowse browse;
    browse.folder = "not emptied";
    browse.checked = AChecked;
    browse.result = BrowseForFolderDlg("Caption", AHeader, ACheckText, browse.folder, browse.checked, AStart);
    return browse;
  }

  QTemporaryDir tree;
  const QString savedCurrent = QDir::currentPath();
};

TEST_F(FolderBrowser, TheButtonsWaitUntilTheTreeHasReachedTheStartFolder)
{
  TfmBrowseForFolder form;
  form.FInitialDir = Folder("photos/2024/summer");
  form.show();
  // Shown and not yet filled: the animation runs over the panel, and
  // neither button nor the box can be used.
  EXPECT_TRUE(form.Filling());
  EXPECT_FALSE(form.BtnOK->isEnabled());
  EXPECT_FALSE(form.BtnCancel->isEnabled());
  EXPECT_FALSE(form.CheckBox->isEnabled());
  EXPECT_FALSE(form.FTvShellTree->isVisible());
  // The fill starts once the window has painted; the tree's folders are
  // listed in the model's own thread, whose answers are not taken here.
  QCoreApplication::sendPostedEvents(&form, QEvent::MetaCall);
  EXPECT_TRUE(form.Filling());
  EXPECT_NE(form.findChild<TBusyAnimation*>(), nullptr);
  EXPECT_FALSE(form.BtnOK->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Filling(); }, kFillMs));
  EXPECT_EQ(form.findChild<TBusyAnimation*>(), nullptr);
  EXPECT_TRUE(form.FTvShellTree->isVisible());
  EXPECT_TRUE(form.FCobShell->isVisible());
  EXPECT_EQ(form.Path(), Folder("photos/2024/summer"));
  EXPECT_EQ(form.FCobShell->currentText(), Folder("photos/2024/summer"));
  EXPECT_TRUE(form.BtnOK->isEnabled());
  EXPECT_TRUE(form.BtnCancel->isEnabled());
  EXPECT_TRUE(form.CheckBox->isEnabled());
  // The way down is open in the tree.
  EXPECT_TRUE(form.FTvShellTree->isExpanded(form.FTvShellTree->currentIndex().parent()));
}

TEST_F(FolderBrowser, TheFolderComesBackWithItsSlashAndTheBoxState)
{
  const TBrowse chosen = Browse("Pick one:", "Recurse", false, Folder("photos/2025"),
                                [](TfmBrowseForFolder& form) {
                                  EXPECT_EQ(form.windowTitle(), "Caption");
                                  EXPECT_EQ(form.LbHeader->text(), "Pick one:");
                                  ASSERT_TRUE(form.CheckBox->isVisible());
                                  EXPECT_EQ(form.CheckBox->text(), "Recurse");
                                  Click(form.CheckBox);
                                  Click(form.BtnOK);
                                });
  EXPECT_TRUE(chosen.result);
  EXPECT_EQ(chosen.folder, Folder("photos/2025") + "/");
  EXPECT_TRUE(chosen.checked);

  const TBrowse root = Browse("", "", true, "/", [](TfmBrowseForFolder& form) {
    // No header: the general text; no box text: no box.
    EXPECT_EQ(form.LbHeader->text(), "&Browse folder...");
    EXPECT_FALSE(form.CheckBox->isVisible());
    EXPECT_EQ(form.Path(), "/");
    Click(form.BtnOK);
  });
  EXPECT_TRUE(root.result);
  EXPECT_EQ(root.folder, "/");
  EXPECT_FALSE(root.checked);

  const TBrowse cancelled = Browse("", "Recurse", true, Folder("music"),
                                   [](TfmBrowseForFolder& form) { Click(form.BtnCancel); });
  EXPECT_FALSE(cancelled.result);
  EXPECT_TRUE(cancelled.folder.isEmpty());
  EXPECT_TRUE(cancelled.checked);
}

TEST_F(FolderBrowser, AMissingStartFolderLeavesNothingSelectedAndOkDisabled)
{
  for (const QString& start : {Folder("photos/gone/deeper"), QString()}) {
    const TBrowse browse = Browse("", "", false, start, [this](TfmBrowseForFolder& form) {
      EXPECT_TRUE(form.Path().isEmpty());
      EXPECT_FALSE(form.BtnOK->isEnabled());
      EXPECT_TRUE(form.BtnCancel->isEnabled());
      // Once a folder is chosen, OK can be pressed.
      auto* model = qobject_cast<QFileSystemModel*>(form.FTvShellTree->model());
      form.FTvShellTree->setCurrentIndex(model->index(Folder("music")));
      EXPECT_TRUE(form.BtnOK->isEnabled());
      Click(form.BtnOK);
    });
    EXPECT_TRUE(browse.result);
    EXPECT_EQ(browse.folder, Folder("music") + "/");
  }
}

TEST_F(FolderBrowser, EnterOnATypedPathSelectsItAndMakesItTheCurrentFolder)
{
  ASSERT_TRUE(QDir::setCurrent(Folder("photos")));
  const TBrowse browse = Browse("", "", false, Folder("music"), [this](TfmBrowseForFolder& form) {
    QLineEdit* edit = form.FCobShell->lineEdit();
    // A path that names no folder is passed over.
    for (const QString& typed : {QString("nowhere"), QString("a file.jpg")}) {
      edit->setText(typed);
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_EQ(form.Path(), Folder("music")) << typed.toStdString();
      EXPECT_EQ(QDir::currentPath(), Folder("photos"));
    }
    edit->setText("2024/./summer/..");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form.Path(), Folder("photos/2024"));
    EXPECT_EQ(QDir::currentPath(), Folder("photos/2024"));
    // Enter stayed in the field: the dialog is still open.
    EXPECT_TRUE(form.isVisible());
    edit->setText("summer");
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.Path(), Folder("photos/2024/summer"));
    Click(form.BtnOK);
  });
  EXPECT_EQ(browse.folder, Folder("photos/2024/summer") + "/");
}

// Typed key by key over a folder the tree showed before: Enter takes the
// typed folder into the tree and enables OK, and OK returns it, not the
// folder the tree showed.
TEST_F(FolderBrowser, ATypedPathIsWhatOkReturns)
{
  const TBrowse browse = Browse("", "", false, Folder("music"), [this](TfmBrowseForFolder& form) {
    QLineEdit* edit = form.FCobShell->lineEdit();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, Folder("photos/2024"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form.Path(), Folder("photos/2024"));
    EXPECT_TRUE(form.BtnOK->isEnabled());
    EXPECT_TRUE(form.isVisible());
    Click(form.BtnOK);
  });
  EXPECT_TRUE(browse.result);
  EXPECT_EQ(browse.folder, Folder("photos/2024") + "/");

  // Without Enter, OK itself takes what the field names.
  const TBrowse typed = Browse("", "", false, Folder("music"), [this](TfmBrowseForFolder& form) {
    form.FCobShell->lineEdit()->setText(Folder("photos/2025"));
    Click(form.BtnOK);
  });
  EXPECT_TRUE(typed.result);
  EXPECT_EQ(typed.folder, Folder("photos/2025") + "/");
}

// Whether the field paints a caret. Told that the focus has left it (as a
// window's going tells it), a field stops painting its caret and changes
// nothing else it shows; so what it shows changes only when a caret was
// there. It paints none from then on until it gets the focus again.
bool PaintsCaret(QLineEdit* AEdit)
{
  const QImage shown = AEdit->grab().toImage();
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(AEdit, &out);
  return AEdit->grab().toImage() != shown;
}

// Keys a user types go where the focus is.
void Type(const QString& AText)
{
  QTest::keyClicks(QApplication::focusWidget(), AText);
}

// Whether the tree's frame shows the focus colour, as the field's does.
bool FramedInFocusColour(QWidget* AWidget)
{
  const QImage shown = AWidget->grab().toImage();
  return shown.pixelColor(0, shown.height() / 2) == AWidget->palette().color(QPalette::Highlight);
}

// Once filled the tree has the keys, and shows it: its frame is in the focus
// colour, and the path field shows no caret (it showed one, and keys typed
// there went to the tree's search). A click into the field moves both
// there; the path typed then stays while the folders around change (each
// change wrote the selected folder over it), is the folder Enter selects,
// leaving the dialog open, and OK returns.
TEST_F(FolderBrowser, AfterTheFillTheKeysGoWhereTheFocusShows)
{
  const int flashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);  // a caret that does not blink
  const QString start = Folder("photos/2025");
  const TBrowse browse = Browse("", "", false, start, [this, start](TfmBrowseForFolder& form) {
    // Where keys go is the active window's matter; a check that cannot be
    // made closes the dialog rather than leave it waiting.
    if (!QTest::qWaitForWindowActive(&form)) {
      ADD_FAILURE() << "the browser never became the active window";
      form.reject();
      return;
    }
    QLineEdit* edit = form.FCobShell->lineEdit();
    EXPECT_EQ(QApplication::focusWidget(), form.FTvShellTree);
    EXPECT_TRUE(FramedInFocusColour(form.FTvShellTree));
    EXPECT_FALSE(PaintsCaret(edit));
    // Letters no folder around begins with, so that the tree's search stays
    // where it is; none of them lands in the field.
    Type(QString(2, QChar(0xFF)));
    EXPECT_EQ(form.Path(), start);
    EXPECT_EQ(edit->text(), start);

    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    EXPECT_EQ(QApplication::focusWidget(), form.FCobShell);
    EXPECT_FALSE(FramedInFocusColour(form.FTvShellTree));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    Type(Folder("nowhere"));
    QSignalSpy told(form.FTvShellTree->selectionModel(), &QItemSelectionModel::selectionChanged);
    EXPECT_TRUE(QDir(Folder("photos")).mkdir("2023"));
    EXPECT_TRUE(QTest::qWaitFor([&told] { return !told.isEmpty(); }, kFillMs));
    EXPECT_EQ(edit->text(), Folder("nowhere"));
    // A path that names no folder: Enter passes it over, OK is not pressed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Path(), start);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    Type(Folder("photos/2024"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(form.Path(), Folder("photos/2024"));
    EXPECT_TRUE(form.BtnOK->isEnabled());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(PaintsCaret(edit));
    if (form.isVisible())
      Click(form.BtnOK);
  });
  QApplication::setCursorFlashTime(flashTime);
  EXPECT_TRUE(browse.result);
  EXPECT_EQ(browse.folder, Folder("photos/2024") + "/");
}

TEST_F(FolderBrowser, TheSizeOfTheLastBrowserIsKeptForTheRun)
{
  const QSize size(500, 600);
  Browse("", "", false, Folder("music"), [size](TfmBrowseForFolder& form) {
    form.resize(size);
    Click(form.BtnCancel);
  });
  Browse("", "", false, Folder("music"), [size](TfmBrowseForFolder& form) {
    EXPECT_EQ(form.size(), size);
    Click(form.BtnCancel);
  });
}

TEST_F(FolderBrowser, TheImagePagesBrowseOpensTheFolderWithTheRecurseState)
{
  for (const bool before : {false, true}) {
    WhenShown([before](QDialog& dialog) {
      auto& form = dynamic_cast<TfmBrowseForFolder&>(dialog);
      ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Filling(); }, kFillMs));
      EXPECT_EQ(form.windowTitle(), "Browse for Folder");
      EXPECT_EQ(form.LbHeader->text(), "Please select image folder:");
      EXPECT_EQ(form.CheckBox->text(), "Recurse subfolders for images");
      EXPECT_EQ(form.CheckBox->isChecked(), before);
      Click(form.CheckBox);
      Click(form.BtnOK);
    });
    bool recursive = before;
    QStringList opened;
    bool recursiveWhenOpened = false;
    EXPECT_TRUE(BrowseImageFolder(recursive, Folder("photos"), [&](const QString& folder) {
      opened << folder;
      recursiveWhenOpened = recursive;
      return true;
    }));
    EXPECT_EQ(opened, QStringList{Folder("photos") + "/"});
    EXPECT_EQ(recursiveWhenOpened, !before);
  }

  WhenShown([](QDialog& dialog) {
    auto& form = dynamic_cast<TfmBrowseForFolder&>(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Filling(); }, kFillMs));
    Click(form.CheckBox);
    Click(form.BtnCancel);
  });
  bool recursive = false;
  EXPECT_FALSE(BrowseImageFolder(recursive, Folder("photos"), [](const QString&) {
    ADD_FAILURE() << "nothing is opened after Cancel";
    return true;
  }));
  EXPECT_FALSE(recursive);
}

TEST_F(FolderBrowser, TheDesktopsDialogShowsOnlyThePrompt)
{
  WhenShown([this](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->windowTitle(), "Please select the target folder:");
    EXPECT_EQ(QDir::cleanPath(files->directory().absolutePath()), Folder("photos"));
    EXPECT_EQ(files->fileMode(), QFileDialog::Directory);
    files->selectFile(Folder("photos/2025"));
    static_cast<QDialog*>(files)->accept();
  });
  QString folder = "before";
  EXPECT_TRUE(SelectFolderDlg("Unused title", "Please select the target folder:", Folder("photos"), folder));
  EXPECT_EQ(QDir::cleanPath(folder), Folder("photos/2025"));

  WhenShown([](QDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(SelectFolderDlg("Unused title", "Prompt", Folder("music"), folder));
  EXPECT_EQ(folder, Folder("music"));
}

TEST(AutoComplete, TakesTheEditOrTheComboBoxsEdit)
{
  QLineEdit edit;
  EXPECT_EQ(AutoComplete(&edit, SHACF_FILESYS_DIRS), &edit);
  ASSERT_TRUE(edit.completer());
  auto* folders = qobject_cast<QFileSystemModel*>(edit.completer()->model());
  ASSERT_TRUE(folders);
  EXPECT_FALSE(folders->filter() & QDir::Files);

  QComboBox combo;
  combo.setEditable(true);
  EXPECT_EQ(AutoComplete(&combo, SHACF_FILESYSTEM | SHACF_AUTOSUGGEST_FORCE_ON), combo.lineEdit());
  ASSERT_TRUE(combo.lineEdit()->completer());
  auto* files = qobject_cast<QFileSystemModel*>(combo.lineEdit()->completer()->model());
  ASSERT_TRUE(files);
  EXPECT_TRUE(files->filter() & QDir::Files);
  EXPECT_EQ(combo.lineEdit()->completer()->completionMode(), QCompleter::PopupCompletion);

  QLabel label;
  EXPECT_EQ(AutoComplete(&label, SHACF_FILESYS_DIRS), nullptr);
}

TEST(AutoComplete, SuggestsTheFoldersOfATypedPath)
{
  QTemporaryDir tree;
  ASSERT_TRUE(tree.isValid());
  for (const char* folder : {"alpha", "album", "beta"})
    ASSERT_TRUE(QDir(tree.path()).mkdir(folder));
  testenv::WriteFile(tree.filePath("alps.txt"), "x");
  QLineEdit edit;
  AutoComplete(&edit, SHACF_FILESYS_DIRS | SHACF_FILESYSTEM | SHACF_AUTOSUGGEST_FORCE_ON);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setFocus();
  QTest::keyClicks(&edit, tree.path() + "/al");
  QCompleter* completer = edit.completer();
  ASSERT_TRUE(QTest::qWaitFor([completer] { return completer->completionCount() >= 2; }, kFillMs));
  QStringList found;
  for (int i = 0; completer->setCurrentRow(i); ++i)
    found << completer->currentCompletion();
  found.sort();
  EXPECT_EQ(found, (QStringList{tree.path() + "/album", tree.path() + "/alpha"}));
}

}  // namespace
