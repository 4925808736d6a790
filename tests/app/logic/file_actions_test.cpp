/*
 * Checks the file commands: rename, delete, copy, move, new folder, wallpaper and external editor.
 * The first tables test functions that only work out a name or a choice; the rest run TFileActions
 * on four small files in a temporary folder. FakeFileHost supplies the answers of the dialogs and
 * counts the calls made to it, while FState holds the folder, the file list and the current file
 * that the actions read and change. The results are checked on disk as well as in both of these.
 */
#include "app/logic/file_actions.h"

#include "app/logic/folder_navigator.h"
#include "app/logic/path_compare.h"
#include "core/files/file_helpers.h"
#include "core/controls/mru_folders.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/thumbs/folder_scan.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <ctime>

#include <sys/stat.h>

namespace {

// ---- the rename target

struct RenameRow {
  const char* name;
  QString typed;
  TRenameTarget::TKind kind;
  // Compared only when the kind is rtRename; the other rows leave it empty.
  QString target;
};
PICROVA_PRINT_ROW_BY_NAME(RenameRow)

class RenameTarget : public testing::TestWithParam<RenameRow> {};

TEST_P(RenameTarget, StaysInTheFolderWithTheOldExtension)
{
  const RenameRow& row = GetParam();
  const TRenameTarget target = RenameTargetOf(QStringLiteral("/p/a.jpg"), row.typed);
  EXPECT_EQ(target.Kind, row.kind);
  if (row.kind == TRenameTarget::rtRename) {
    EXPECT_EQ(target.Target, row.target);
  }
}

// A name without an extension gets the old one, so "b" becomes b.jpg and "a" turns out to be the
// same name. A typed extension is kept, case counts, and shell characters are ordinary text.
// Anything with a slash is refused, which keeps the file in its folder.
const RenameRow kRenameRows[] = {
    {"NoExtensionKeepsTheOld", "b", TRenameTarget::rtRename, "/p/b.jpg"},
    {"OwnExtension", "b.png", TRenameTarget::rtRename, "/p/b.png"},
    {"SameName", "a.jpg", TRenameTarget::rtSame, ""},
    {"SameNameWithoutExtension", "a", TRenameTarget::rtSame, ""},
    {"OtherCaseIsAnotherName", "A.jpg", TRenameTarget::rtRename, "/p/A.jpg"},
    {"ShellCharactersAreJustAName", "$(x) `y`;.jpg", TRenameTarget::rtRename, "/p/$(x) `y`;.jpg"},
    {"Empty", "", TRenameTarget::rtRefused, ""},
    {"Blank", "   ", TRenameTarget::rtRefused, ""},
    {"Dot", ".", TRenameTarget::rtRefused, ""},
    {"DotDot", "..", TRenameTarget::rtRefused, ""},
    {"Slash", "../b.jpg", TRenameTarget::rtRefused, ""},
    {"Absolute", "/etc/passwd", TRenameTarget::rtRefused, ""},
};
// No name generator is given, so gtest numbers these tests by row.
INSTANTIATE_TEST_SUITE_P(Rows, RenameTarget, testing::ValuesIn(kRenameRows));

// ---- the copy and move picker

struct PickerRow {
  const char* name;
  QStringList targets;
  bool shown;
  QString start;
  // The entry for browsing plus one for each target that is not the current folder.
  int items;
};
PICROVA_PRINT_ROW_BY_NAME(PickerRow)

class CopyPicker : public testing::TestWithParam<PickerRow> {};

// The entry made from the label stands first in every row, whether or not the picker is shown.
TEST_P(CopyPicker, ShowsWithTwoOtherTargets)
{
  const PickerRow& row = GetParam();
  const TCopyTargetChoice choice =
      CopyTargetChoice(QStringLiteral("label"), row.targets, QStringLiteral("/here/"));
  EXPECT_EQ(choice.ShowPicker, row.shown);
  EXPECT_EQ(choice.StartFolder, row.start);
  EXPECT_EQ(choice.Items.size(), row.items);
  EXPECT_EQ(choice.Items.first(), QStringLiteral("label ..."));
}

// "/here" without its slash still counts as the current folder, so the last row has two other
// targets and three items. Browsing starts at the first other target, or in the current folder
// when there is none.
const PickerRow kPickerRows[] = {
    {"None", {}, false, "/here/", 1},
    {"OnlyTheCurrentFolder", {"/here/"}, false, "/here/", 1},
    {"OneOther", {"/here/", "/x/"}, false, "/x/", 2},
    {"TwoOthers", {"/y/", "/here", "/x/"}, true, "/y/", 3},
};
INSTANTIATE_TEST_SUITE_P(Rows, CopyPicker, testing::ValuesIn(kPickerRows));

// The number is the selection less the file that is named: three selected files give "[+ 2]". When
// the current file is not selected, the first selected one is named instead.
TEST(CopyMoveLabel, NamesTheCurrentFileAndCountsTheOthers)
{
  EXPECT_EQ(CopyMoveLabel("/p/a.jpg", {"/p/a.jpg"}, false),
            QStringLiteral("Select folder to copy a.jpg to."));
  EXPECT_EQ(CopyMoveLabel("/p/b.jpg", {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}, true),
            QStringLiteral("Select folder to move b.jpg [+ 2] to."));
  // A current file outside the selection is not named for it.
  EXPECT_EQ(CopyMoveLabel("/p/x.jpg", {"/p/a.jpg", "/p/b.jpg"}, false),
            QStringLiteral("Select folder to copy a.jpg [+ 1] to."));
}

// ---- the actions on real files

struct FakeFileHost : TFileActionsHost {
  QStringList Selected;
  QStringList Errors;
  QStringList Inputs;  // answers of the input dialog, in turn; none left: cancelled
  QStringList PickerItems;
  // The index that PickItem hands back; -1 matches no item.
  int Pick = -1;
  QString BrowseAnswer;
  QString BrowseStart;
  int Browses = 0;
  int ShellChanges = 0;
  int Terminates = 0;
  int TreeRefreshes = 0;
  TBitmapRes Shown;
  QList<QPair<QString, int>> Wallpapers;

  QStringList GetSelectedFiles() override { return Selected; }
  void StopSlideShow() override {}
  QWidget* OwnerWindow() override { return nullptr; }
  void TerminateThumbThreads() override { ++Terminates; }
  void ShellChange() override { ++ShellChanges; }
  // Each call uses up one answer, so a test that runs a command several times lists its answers in
  // that order. When cancelled, AValue keeps what the caller put in.
  bool InputQuery(const QString&, const QString&, QString& AValue, int) override
  {
    if (Inputs.isEmpty())
      return false;
    AValue = Inputs.takeFirst();
    return true;
  }
  void ShowError(const QString& AText) override { Errors << AText; }
  int PickItem(const QStringList& AItems) override
  {
    PickerItems = AItems;
    return Pick;
  }
  QString SelectFolder(const QString&, const QString&, const QString& AStartFolder) override
  {
    ++Browses;
    BrowseStart = AStartFolder;
    return BrowseAnswer;
  }
  void RefreshShellTree() override {}
  void RefreshTreeAfterNewFolder() override { ++TreeRefreshes; }
  void EnsureImageLoaded() override {}
  // Null stands for no picture, which is how the wallpaper test without a bitmap gets its case.
  const TBitmapRes* ViewBitmap() const override { return Shown.Empty() ? nullptr : &Shown; }
  // Only notes the request, so the desktop of the machine running the test is left alone.
  bool SetDesktopWallpaper(const QString& AFileName, int AMode) override
  {
    Wallpapers.append({AFileName, AMode});
    return true;
  }
};

class FileActionsTest : public testing::Test {
protected:
  // Each file holds its own name as content, so a test can tell which file ended up under which
  // name. The list is filled to match the disk, and b.jpg, with neighbours on both sides, is the
  // current file.
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    // The trailing slash is needed: File and the tests append names directly.
    FState.FPath = FDir.path() + u'/';
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
      const QString path = FState.FPath + QLatin1String(name);
      testenv::WriteFile(path, QByteArray(name));
      FState.FFileList.AddFile(path, timespec{1700000000, 0}, 5, tfbImage);
      FFiles << path;
    }
    FState.FFileName = FFiles.at(1);
  }

  QString File(const char* name) const { return FState.FPath + QLatin1String(name); }

  QTemporaryDir FDir;
  QStringList FFiles;
  TMainState FState;
  FakeFileHost FHost;
  TMRUFolders FTargets{nullptr, nullptr, QStringLiteral("TargetFolders")};
  // Members are built in the order of declaration, so the three objects passed here have to stand
  // above it.
  TFileActions FActions{FState, FHost, FTargets};
};

// The current entry after a delete, by the relisting that follows it.
struct DeleteRow {
  const char* name;
  QStringList deleted;
  const char* current;
  const char* expected;  // empty: none left
};
PICROVA_PRINT_ROW_BY_NAME(DeleteRow)

class DeleteCurrent : public FileActionsTest, public testing::WithParamInterface<DeleteRow> {};

// Runs a delete and then the relisting after it. With b.jpg deleted from a, b, c, d the new list
// is a, c, d, and the place of b, the second, now belongs to c.jpg.
TEST_P(DeleteCurrent, TheEntryThatTookItsPlaceBecomesCurrent)
{
  const DeleteRow& row = GetParam();
  FState.FFileName = File(row.current);
  QStringList previous;
  // Noted before the delete, because the folder read afterwards no longer tells where the deleted
  // file stood.
  FState.FFileList.GetFileNames(previous);
  for (const QString& name : row.deleted)
    FHost.Selected << FState.FPath + name;
  ASSERT_TRUE(FActions.DeleteFiles(false));
  // The current name still points to the deleted file; RelistedIndex needs it to find the old
  // place in the previous names.
  EXPECT_EQ(FState.FFileName, File(row.current));
  TBmpFileList relisted;
  ScanFolderFiles(FState.FPath, ffAll, relisted, {}, false);
  // The scan result is sorted by name so that its order matches that of the previous names.
  relisted.SortList(sbName, true);
  const int index = RelistedIndex(previous, FState.FFileName, relisted);
  // The index counts from 1, and 0 means that no entry is left.
  EXPECT_EQ(index > 0 ? QFileInfo(relisted[index - 1]->FileName).fileName() : QString(),
            QString::fromLatin1(row.expected));
}

// The next surviving file takes over. With none after it the choice goes back: deleting b, c and d
// leaves a.jpg. A current file that was not deleted stays current, even when its index shifts.
const DeleteRow kDeleteRows[] = {
    {"CurrentAlone", {"b.jpg"}, "b.jpg", "c.jpg"},
    {"CurrentAndNext", {"b.jpg", "c.jpg"}, "b.jpg", "d.jpg"},
    {"SelectionBeforeAndWithCurrent", {"a.jpg", "b.jpg"}, "b.jpg", "c.jpg"},
    {"SelectionBeforeCurrentOnly", {"a.jpg"}, "b.jpg", "b.jpg"},
    {"SelectionAfterCurrentOnly", {"c.jpg", "d.jpg"}, "b.jpg", "b.jpg"},
    {"CurrentIsLast", {"d.jpg"}, "d.jpg", "c.jpg"},
    {"TailFromCurrent", {"b.jpg", "c.jpg", "d.jpg"}, "b.jpg", "a.jpg"},
    {"Everything", {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, "b.jpg", ""},
};
INSTANTIATE_TEST_SUITE_P(Rows, DeleteCurrent, testing::ValuesIn(kDeleteRows));

TEST_F(FileActionsTest, DeleteToTheTrashRelistsAtOnce)
{
  FHost.Selected = {FFiles.at(1), FFiles.at(2)};
  ASSERT_TRUE(FActions.DeleteFiles(true));
  EXPECT_FALSE(QFileInfo::exists(FFiles.at(1)));
  EXPECT_FALSE(QFileInfo::exists(FFiles.at(2)));
  // The desktop's trash keeps its files below XDG_DATA_HOME, so the test depends on that variable
  // being set.
  const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/");
  EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("b.jpg")));
  // The request for a relisting stays set after the delete, while the mark of a running operation
  // is cleared again. Two files still cause a single shell change.
  EXPECT_TRUE(FState.FForceUpdateFiles);
  EXPECT_FALSE(FState.FFileOperation);
  EXPECT_EQ(FHost.ShellChanges, 1);
  EXPECT_EQ(FHost.Terminates, 1);
}

TEST_F(FileActionsTest, PlainDeleteLeavesNothingInTheTrash)
{
  FHost.Selected = {FFiles.at(0)};
  ASSERT_TRUE(FActions.DeleteFiles(false));
  EXPECT_FALSE(QFileInfo::exists(FFiles.at(0)));
  const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/a.jpg");
  EXPECT_FALSE(QFileInfo::exists(trash));
}

// The typed name has no extension and gets .jpg. The current file name has to follow, or the
// relisting would look for a file that is gone.
TEST_F(FileActionsTest, RenameKeepsTheExtensionAndFollowsTheCurrentFile)
{
  FHost.Inputs = {QStringLiteral("renamed")};
  ASSERT_TRUE(FActions.ActFileRenameExecute({FFiles.at(1)}));
  EXPECT_TRUE(QFileInfo::exists(File("renamed.jpg")));
  EXPECT_FALSE(QFileInfo::exists(FFiles.at(1)));
  EXPECT_EQ(FState.FFileName, File("renamed.jpg"));
  EXPECT_TRUE(FState.FForceUpdateFiles);
  EXPECT_EQ(FHost.ShellChanges, 1);
}

TEST_F(FileActionsTest, RenameOntoAnExistingFileIsReportedAndReplacesNothing)
{
  FHost.Inputs = {QStringLiteral("c.jpg")};
  EXPECT_FALSE(FActions.ActFileRenameExecute({FFiles.at(1)}));
  // The contents are the original names, so these two reads show that neither file was replaced or
  // moved.
  EXPECT_EQ(testenv::ReadFile(File("c.jpg")), QByteArray("c.jpg"));
  EXPECT_EQ(testenv::ReadFile(File("b.jpg")), QByteArray("b.jpg"));
  ASSERT_EQ(FHost.Errors.size(), 1);
  EXPECT_TRUE(FHost.Errors.first().contains(File("c.jpg")));
}

// Two calls use the two answers in turn. The same name ends quietly, the refused one with an
// error; both return false and neither announces a change.
TEST_F(FileActionsTest, RenameToTheSameOrARefusedNameChangesNothing)
{
  FHost.Inputs = {QStringLiteral("b.jpg"), QStringLiteral("../b")};
  EXPECT_FALSE(FActions.ActFileRenameExecute({FFiles.at(1)}));
  EXPECT_TRUE(FHost.Errors.isEmpty());
  EXPECT_FALSE(FActions.ActFileRenameExecute({FFiles.at(1)}));
  EXPECT_EQ(FHost.Errors.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(FFiles.at(1)));
  EXPECT_FALSE(QFileInfo::exists(FDir.path() + QStringLiteral("/../b.jpg")));
  EXPECT_EQ(FHost.ShellChanges, 0);
}

TEST_F(FileActionsTest, SeveralFilesGoToTheBatchRename)
{
  QStringList batch;
  // Replaces the batch rename dialog and keeps the files it is given, so the test runs without a
  // window.
  FActions.Seams.BatchRename = [&](const QStringList& AFiles) {
    batch = AFiles;
    return true;
  };
  FHost.Selected = {FFiles.at(0), FFiles.at(2)};
  // Called without a list, the command takes the files selected in the host.
  EXPECT_TRUE(FActions.ActFileRenameExecute());
  EXPECT_EQ(batch, FHost.Selected);
  EXPECT_EQ(FHost.ShellChanges, 1);
}

TEST_F(FileActionsTest, NewFolderIsMadeBelowTheFolderAndBecomesATarget)
{
  FHost.Inputs = {QStringLiteral("New Folder")};
  ASSERT_TRUE(FActions.ActFileNewFolderExecute());
  EXPECT_TRUE(QFileInfo(File("New Folder")).isDir());
  EXPECT_EQ(FTargets.MRUFolder(), IncludeTrailingSlash(File("New Folder")));
  EXPECT_EQ(FHost.TreeRefreshes, 1);

  // A name already taken, the parent folder and a name with a slash: each is refused with its own
  // error, and no part of "x/y" is created.
  FHost.Inputs = {QStringLiteral("New Folder"), QStringLiteral(".."), QStringLiteral("x/y")};
  EXPECT_FALSE(FActions.ActFileNewFolderExecute());
  EXPECT_FALSE(FActions.ActFileNewFolderExecute());
  EXPECT_FALSE(FActions.ActFileNewFolderExecute());
  EXPECT_EQ(FHost.Errors.size(), 3);
  EXPECT_FALSE(QFileInfo::exists(File("x")));
}

TEST_F(FileActionsTest, CopyWithTwoOtherTargetsPicksOneOfThem)
{
  QTemporaryDir first;
  QTemporaryDir second;
  FTargets.SetMRUFolder(first.path());
  FTargets.SetMRUFolder(second.path());
  FHost.Selected = {FFiles.at(0)};
  // Item 0 is the browse entry and the latest target comes first, so second is item 1 and first is
  // item 2.
  FHost.Pick = 2;
  ASSERT_TRUE(FActions.CopyMoveFiles(false));
  EXPECT_EQ(FHost.PickerItems.size(), 3);
  EXPECT_EQ(FHost.Browses, 0);
  EXPECT_TRUE(QFileInfo::exists(first.path() + QStringLiteral("/a.jpg")));
  EXPECT_TRUE(QFileInfo::exists(FFiles.at(0)));
  // A copy into another folder leaves the current one as it was, so no change is announced; the
  // move in the next test announces one.
  EXPECT_EQ(FHost.ShellChanges, 0);
}

// With only one other target there is nothing to pick, so the folder browser opens directly and
// starts at that target.
TEST_F(FileActionsTest, MoveWithOneOtherTargetGoesToTheBrowserThere)
{
  QTemporaryDir other;
  FTargets.SetMRUFolder(other.path());
  FHost.Selected = {FFiles.at(0), FFiles.at(3)};
  FHost.BrowseAnswer = other.path();
  ASSERT_TRUE(FActions.CopyMoveFiles(true));
  EXPECT_TRUE(FHost.PickerItems.isEmpty());
  EXPECT_EQ(FHost.Browses, 1);
  EXPECT_TRUE(SameFolder(FHost.BrowseStart, other.path()));
  EXPECT_TRUE(QFileInfo::exists(other.path() + QStringLiteral("/d.jpg")));
  EXPECT_FALSE(QFileInfo::exists(FFiles.at(0)));
  EXPECT_EQ(FHost.ShellChanges, 1);
  // The current folder is offered next time.
  EXPECT_TRUE(FTargets.Folders().contains(IncludeTrailingSlash(FDir.path())));
}

TEST_F(FileActionsTest, WallpaperIsWrittenToTheDataFolderForEachMode)
{
  // The pixels are left unset, since only the size of the written file is compared.
  FHost.Shown.Bitmap() = TBitmap(QImage(12, 8, QImage::Format_RGB888));
  // Mode 0, the one that clears, comes last; the file read below therefore also shows that
  // clearing does not delete it.
  for (int mode : {1, 2, 3, 0})
    FActions.SetWallpaper(mode);
  const QString file = qEnvironmentVariable("XDG_DATA_HOME") +
                       QStringLiteral("/Orvane Group/Wallpaper_Picrova.bmp");
  EXPECT_EQ(WallpaperFileName(), file);
  EXPECT_EQ(QImage(file).size(), QSize(12, 8));
  ASSERT_EQ(FHost.Wallpapers.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FHost.Wallpapers.at(i).first, file);
    EXPECT_EQ(FHost.Wallpapers.at(i).second, (QList<int>{1, 2, 3, 0}).at(i));
  }
}

TEST_F(FileActionsTest, ClearWithoutABitmapClearsWithoutWriting)
{
  // Another test writes the same file, and a leftover would make the check below fail.
  QFile::remove(WallpaperFileName());
  FActions.SetWallpaper(1);
  FActions.SetWallpaper(0);
  EXPECT_FALSE(QFileInfo::exists(WallpaperFileName()));
  // Mode 1 has nothing to show and does not reach the host, so the single entry is the clearing
  // one.
  ASSERT_EQ(FHost.Wallpapers.size(), 1);
  EXPECT_EQ(FHost.Wallpapers.first().second, 0);
}

// The editor gets the file name as one argument, whatever it holds.
TEST_F(FileActionsTest, TheEditorGetsTheNameAsOneArgument)
{
  const QString record = FDir.filePath(QStringLiteral("args.txt"));
  const QString script = FDir.filePath(QStringLiteral("editor.sh"));
  // The script writes one argument per line to a .part file and renames it when done. The waiting
  // loop below therefore finds either no record or a complete one.
  testenv::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                 QFile::encodeName(record) + ".part\"\nmv \"" +
                                 QFile::encodeName(record) + ".part\" \"" +
                                 QFile::encodeName(record) + "\"\n");
  // Without the execute permission the script would not be accepted as an editor.
  ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0755), 0);
  const QString odd = File("it's \"$(touch pwned)\" `x`; a.jpg");
  testenv::WriteFile(odd, "x");
  FState.FFileName = odd;
  FState.FPreferences.ImageEditor = script;
  int confirms = 0;
  // Counts the question and answers yes in the same expression.
  FActions.Seams.ConfirmExternalApp = [&] { return ++confirms > 0; };

  ASSERT_TRUE(FActions.ActEditEditExecute());
  // The editor runs as a separate process, so the record is awaited for up to 20 seconds; after
  // that the comparison fails instead of the test hanging.
  const QDeadlineTimer deadline(20000);
  while (!QFileInfo::exists(record) && !deadline.hasExpired())
    QThread::msleep(20);
  // Exactly one line: a name split at its spaces would give several.
  EXPECT_EQ(testenv::ReadFile(record), QFile::encodeName(odd) + '\n');
  EXPECT_EQ(confirms, 1);
  EXPECT_FALSE(QFileInfo::exists(File("pwned")));
}

// Without a way to choose an editor, the command reports an error. With one, the user is asked
// once, and the empty answer ends the command before the confirmation.
TEST_F(FileActionsTest, AMissingEditorLetsTheUserChooseOneElseReports)
{
  FState.FPreferences.ImageEditor = File("no-such-editor");
  EXPECT_FALSE(FActions.ActEditEditExecute());
  EXPECT_EQ(FHost.Errors.size(), 1);

  int choices = 0;
  int confirms = 0;
  FActions.Seams.SelectImageEditor = [&] {
    ++choices;
    return QString();
  };
  FActions.Seams.ConfirmExternalApp = [&] { return ++confirms > 0; };
  EXPECT_FALSE(FActions.ActEditEditExecute());
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(confirms, 0);
  // A plain file that is not executable is no editor either.
  EXPECT_TRUE(ImageEditorProgram(FFiles.first()).isEmpty());
  // A bare command name is resolved as well, not only a full path.
  EXPECT_FALSE(ImageEditorProgram(QStringLiteral("sh")).isEmpty());
}

}  // namespace
