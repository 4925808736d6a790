/*
 * Runs the rotation and EXIF date wizards on real files in a fresh folder and checks what a run
 * leaves behind: the rows, the bytes and times on disk, the result and the Modified flag. A test
 * writes its files, builds or scans a list and hands it to Prepare, then triggers the run action
 * directly, so the window need not be shown. The wizard works on the caller's list itself and
 * takes finished files out of it, so the list must live as long as the wizard is used, and its
 * indexes shift after a run.
 */
#include "app/tools/exif_date_wizard.h"
#include "app/tools/rotate_wizard.h"
#include "core/file_replace.h"
#include "core/controls/list_view_sort.h"
#include "core/message_sink.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "platform/xdg_paths.h"
#include "tests/app/logic/wizard_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <turbojpeg.h>

#include <sys/stat.h>

namespace {

using wizfix::OrientedJpeg;

// The folder belongs to the fixture, so it outlives the lists and wizards that the test bodies
// hold as locals and is removed after them.
class WizardFileList : public testing::Test {
 protected:
  // Returns the full path, so a call can stand directly inside a list initialiser.
  QString Write(const QString& name, const QByteArray& bytes)
  {
    const QString path = FDir.path() + "/" + name;
    testenv::WriteFile(path, bytes);
    return path;
  }
  // Hidden and system entries count too, so comparing with the exact names also shows a working
  // file that a run left behind. The order is by name.
  QStringList Names() const
  {
    return QDir(FDir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  // Reads the rows from top to bottom as the list shows them, which lets the sort tests compare
  // the order as well as the texts.
  static QStringList Column(const QTreeWidget* list, int column)
  {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      texts << list->topLevelItem(i)->text(column);
    return texts;
  }
  // Replaces the selection instead of adding to it. Names are compared with column 0, which holds
  // the file name without its folder, and their case must match.
  static void Select(QTreeWidget* list, const QStringList& names)
  {
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (names.contains(list->topLevelItem(i)->text(0)))
        list->topLevelItem(i)->setSelected(true);
  }
  // Each run gets a scripted wait window; the wizard's own trash copy is
  // the real one (the suite's private data folder).
  static void Script(TfmWizardFileList& wizard)
  {
    // The factory makes a new object on each call, so a second run does not meet the state of the
    // first.
    wizard.SetProgressFactory([] { return std::make_unique<wizfix::TScriptedProgress>(); });
  }

  QTemporaryDir FDir{QDir::homePath() + "/wiz-XXXXXX"};
};

// Two runs on one wizard: the first takes two of three rows and must leave it open, the second
// takes the last row and must close it.
TEST_F(WizardFileList, RotateNowTurnsTheSelectedRowsAndKeepsTheOthers)
{
  TRotateList list{{Write("a.jpg", OrientedJpeg(6)), 6},
                   {Write("b.jpg", OrientedJpeg(8)), 8},
                   {Write("c.jpg", OrientedJpeg(6)), 6}};
  // Taken before the run, while c.jpg is still list[2]. Once the two others are done it has moved
  // to list[0].
  const QByteArray cBytes = testenv::ReadFile(list[2].FileName);
  TfmRotWizard wizard;
  Script(wizard);
  // The last argument names the file the main window shows. Modified() is about that file and not
  // about the run as a whole.
  wizard.Prepare(list, nullptr, list[1].FileName);
  // Orientation 6 needs a turn to the right and 8 one to the left, so 6, 8, 6 reads Right, Left,
  // Right.
  EXPECT_EQ(Column(wizard.LvFiles, 1), (QStringList{"Right", "Left", "Right"}));
  EXPECT_EQ(Column(wizard.LvFiles, 2).first(), FDir.path() + "/");
  // Prepare selects all rows, so a run straight after it works on the whole list.
  EXPECT_EQ(wizard.LvFiles->selectedItems().size(), 3);
  // The wizard is not shown here, so isVisible() would be false in any case. isVisibleTo tells
  // whether the picture would appear together with the window.
  EXPECT_FALSE(wizard.Image->isVisibleTo(&wizard));  // no grid list: no preview

  Select(wizard.LvFiles, {"a.jpg", "b.jpg"});
  wizard.ActRun->trigger();
  EXPECT_EQ(Column(wizard.LvFiles, 0), QStringList{"c.jpg"});
  // The finished files have left the caller's list too. ASSERT, because list[0] is read below.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(wizard.result(), 0);  // still open
  EXPECT_TRUE(wizard.isEnabled());
  EXPECT_TRUE(wizard.BtnClose->isEnabled());
  EXPECT_TRUE(wizard.Modified());  // b.jpg is the main window's file
  // Orientation 1 means upright: the turn is now in the pixels, and a viewer that honours the tag
  // must not turn them again.
  EXPECT_EQ(ReadExifOrientation(FDir.path() + "/a.jpg"), 1);
  EXPECT_EQ(ReadExifOrientation(FDir.path() + "/b.jpg"), 1);
  EXPECT_EQ(testenv::ReadFile(list[0].FileName), cBytes);

  // The last row: the wizard closes with OK, the photos as they were wait
  // in the trash.
  wizard.LvFiles->selectAll();
  wizard.ActRun->trigger();
  EXPECT_EQ(wizard.result(), 1);
  // The trash holds the bytes from before the turn, so the copy must have been made before the
  // photo was replaced.
  EXPECT_EQ(testenv::ReadFile(xdg::DataHome() + "/Trash/files/c.jpg"), cBytes);
  EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
}

// The main window's file is the one that fails. Turning a.jpg succeeds, yet Modified() stays false
// because the shown file did not change.
TEST_F(WizardFileList, AFileThatFailsKeepsItsRowAndTheCurrentFileFlag)
{
  TRotateList list{{Write("a.jpg", OrientedJpeg(6)), 6}, {Write("bad.jpg", "no picture"), 8}};
  TfmRotWizard wizard;
  Script(wizard);
  wizard.Prepare(list, nullptr, FDir.path() + "/bad.jpg");
  wizard.ActRun->trigger();
  EXPECT_EQ(Column(wizard.LvFiles, 0), QStringList{"bad.jpg"});
  EXPECT_FALSE(wizard.Modified());
  EXPECT_EQ(testenv::ReadFile(FDir.path() + "/bad.jpg"), "no picture");
}

// A commit whose rename went through but whose folder flush failed has put
// the turned photo in place: its row goes, and a second "Rotate now!" finds
// nothing to turn again.
TEST_F(WizardFileList, AFileReplacedButNotFlushedIsTurnedOnce)
{
  TRotateList list{{Write("a.jpg", OrientedJpeg(6)), 6}, {Write("b.jpg", OrientedJpeg(8)), 8}};
  TfmRotWizard wizard;
  Script(wizard);
  wizard.Prepare(list, nullptr, QString());
  // The hook is shared by the whole process. It has to be put back before the second run, and
  // nothing between here and the reset may leave the test early, or later tests would see EIO as
  // well.
  SetFolderFlush([](const QString&) { return EIO; });
  Select(wizard.LvFiles, {"a.jpg"});
  wizard.ActRun->trigger();
  SetFolderFlush({});
  EXPECT_EQ(Column(wizard.LvFiles, 0), QStringList{"b.jpg"});
  EXPECT_EQ(ReadExifOrientation(FDir.path() + "/a.jpg"), 1);
  // The second run is compared with these bytes and not just with the orientation: a file turned
  // twice could still carry orientation 1.
  const QByteArray turned = testenv::ReadFile(FDir.path() + "/a.jpg");
  // Selects b.jpg alone, as the row of a.jpg is gone. If it had stayed, this run would take it
  // again.
  wizard.LvFiles->selectAll();
  wizard.ActRun->trigger();
  EXPECT_EQ(testenv::ReadFile(FDir.path() + "/a.jpg"), turned);
  EXPECT_EQ(ReadExifOrientation(FDir.path() + "/b.jpg"), 1);
}

// A file the user may not write (read-only, another user's) keeps its row
// and its bytes, and one message names it; a writable one is turned. Run
// in a child without root's override of file modes.
struct TWizardFileModeRow {
  // Also the suffix of the generated test's name, so it must be unique among the rows and made of
  // letters, digits and underscores.
  const char* name;
  mode_t mode;
  // The file is given to another user before the run, which needs root. Without root the row is
  // skipped.
  bool foreign;
  bool turned;
};
PICROVA_PRINT_ROW_BY_NAME(TWizardFileModeRow)

class RotWizardFileMode : public WizardFileList,
                          public testing::WithParamInterface<TWizardFileModeRow> {};

// The wizard is prepared in the parent and run in the child. What the widgets show is therefore
// checked inside the child, and what is on disk afterwards in the parent.
TEST_P(RotWizardFileMode, TurnsOnlyAFileTheUserMayWriteAndNamesTheOthers)
{
  const TWizardFileModeRow& row = GetParam();
  TRotateList list{{Write("a.jpg", OrientedJpeg(6)), 6}};
  const QString file = list[0].FileName;
  // An explicit chmod sets the exact mode, whatever umask was in force when the file was written.
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), row.mode), 0);
  if (row.foreign && !testenv::GiveToAnotherUser(file))
    GTEST_SKIP() << "only root can make a file another user's";
  const QByteArray before = testenv::ReadFile(file);
  TfmRotWizard wizard;
  Script(wizard);
  // The job's callback answers true for any file and does nothing else, so the outcome depends on
  // writing the photo alone.
  wizard.SetJob(TRotateFileJob([](const QString&) { return true; }));
  wizard.Prepare(list, nullptr, QString());
  // The exit code tells which check failed: 98 the override could not be dropped, 1 a writable
  // file kept its row or caused a message, 2 a refused file lost its row or the number of messages
  // is not one, 3 the message is wrong. Only 0 passes.
  const int code = testenv::RunInChild([&] {
    if (!testenv::DropPermissionOverride())
      return 98;
    TRecordingMessageSink sink;
    const TScopedMessageSink scoped(&sink);
    wizard.ActRun->trigger();
    const bool rowKept = Column(wizard.LvFiles, 0) == QStringList{"a.jpg"};
    if (row.turned)
      return !rowKept && sink.Messages().empty() ? 0 : 1;
    if (!rowKept || sink.Messages().size() != 1)
      return 2;
    const TMessageRequest& told = sink.Messages().front();
    // The message must carry the full path and the system's own text for EACCES, so that the user
    // learns which file was refused and why.
    return told.dlgType == mtError && told.msg.contains(file) &&
                   told.msg.contains(QString::fromLocal8Bit(std::strerror(EACCES)))
               ? 0
               : 3;
  });
  EXPECT_EQ(code, 0);
  // Equal bytes are expected exactly when the row is not turned: for "writable" the comparison
  // must be false, for the two others true.
  EXPECT_EQ(testenv::ReadFile(file) == before, !row.turned);
  EXPECT_EQ(Names(), QStringList{"a.jpg"});
}

// With 0644 the owner may write and others may just read. The same mode thus lets the first row
// through and stops the last one, where the file has another owner.
INSTANTIATE_TEST_SUITE_P(Rows, RotWizardFileMode,
                         testing::Values(TWizardFileModeRow{"writable", 0644, false, true},
                                         TWizardFileModeRow{"read_only", 0444, false, false},
                                         TWizardFileModeRow{"another_users", 0644, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty selection switches off the run action, its button and both selection actions.
TEST_F(WizardFileList, NoSelectionDisablesTheActions)
{
  TRotateList list{{Write("a.jpg", OrientedJpeg(6)), 6}};
  TfmRotWizard wizard;
  wizard.Prepare(list, nullptr, QString());
  EXPECT_TRUE(wizard.ActRun->isEnabled());
  wizard.LvFiles->clearSelection();
  for (const QAction* action : {wizard.ActRun, wizard.ActSelAll, wizard.ActSelInvert})
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  EXPECT_FALSE(wizard.BtnRotate->isEnabled());
  // A disabled action ignores trigger(), so it is switched on by hand to reach its code. Inverting
  // an empty selection in a list of one row selects that row, and the run action comes back.
  wizard.ActSelInvert->setEnabled(true);
  wizard.ActSelInvert->trigger();
  EXPECT_EQ(wizard.LvFiles->selectedItems().size(), 1);
  EXPECT_TRUE(wizard.ActRun->isEnabled());
}

// CompareCol() gives the sorted column counted from 1, negative when descending: column 1 is 2
// after the first click and -2 after the second. Counting from 1 lets the first column have a sign
// too.
TEST_F(WizardFileList, ColumnsSortIgnoringCaseAndBackOnTheSecondClick)
{
  TRotateList list{{Write("b.jpg", OrientedJpeg(6)), 6},
                   {Write("A.jpg", OrientedJpeg(8)), 8},
                   {Write("c.jpg", OrientedJpeg(8)), 8}};
  TfmRotWizard wizard;
  wizard.Prepare(list, nullptr, QString());
  // Ignoring case puts "A.jpg" before "b.jpg" although it was added second. The list is in this
  // order right after Prepare, without a click.
  EXPECT_EQ(Column(wizard.LvFiles, 0), (QStringList{"A.jpg", "b.jpg", "c.jpg"}));
  wizard.LvFiles->SortByColumn(1);
  EXPECT_EQ(wizard.CompareCol(), 2);
  EXPECT_EQ(Column(wizard.LvFiles, 1), (QStringList{"Left", "Left", "Right"}));
  wizard.LvFiles->SortByColumn(1);
  EXPECT_EQ(wizard.CompareCol(), -2);
  EXPECT_EQ(Column(wizard.LvFiles, 1), (QStringList{"Right", "Left", "Left"}));
  // Coming from another column, the first click sorts ascending again and the second turns it
  // round, which gives c, b, A.
  wizard.LvFiles->SortByColumn(0);
  wizard.LvFiles->SortByColumn(0);
  EXPECT_EQ(Column(wizard.LvFiles, 0), (QStringList{"c.jpg", "b.jpg", "A.jpg"}));
}

TEST_F(WizardFileList, TheExifDateColumnSortsByItsText)
{
  // In the text order the 10th month comes before the 9th.
  TExifDateList list{{Write("a.jpg", "a"), datetime::EncodeDateTime(2021, 9, 5, 8, 0, 0), 1},
                     {Write("b.jpg", "b"), datetime::EncodeDateTime(2021, 10, 5, 8, 0, 0), 1}};
  TfmExifDateWizard wizard;
  wizard.Prepare(list, nullptr, QString());
  wizard.LvFiles->SortByColumn(1);
  const QStringList dates = Column(wizard.LvFiles, 1);
  // The expected order is made from the texts on show, so the test does not depend on how the
  // dates are formatted.
  QStringList sorted = dates;
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(dates, sorted);
  // Descending on the second click: the reverse of the text order.
  wizard.LvFiles->SortByColumn(1);
  std::reverse(sorted.begin(), sorted.end());
  EXPECT_EQ(Column(wizard.LvFiles, 1), sorted);
}

// The third file was not written, so its time cannot be set. Its row stays and keeps the wizard
// open, while the two others are finished.
TEST_F(WizardFileList, TimeStampNowSetsTheTimesAndKeepsTheFilesItCannotSet)
{
  const TDateTime taken = datetime::EncodeDateTime(2020, 2, 3, 4, 5, 6);
  TExifDateList list{{Write("a.jpg", "a"), taken, 1}, {Write("b.jpg", "b"), taken, 1},
                     {FDir.path() + "/gone.jpg", taken, 1}};
  TfmExifDateWizard wizard;
  Script(wizard);
  wizard.Prepare(list, nullptr, list[0].FileName);
  EXPECT_FALSE(wizard.Modified());
  wizard.ActRun->trigger();
  EXPECT_EQ(Column(wizard.LvFiles, 0), QStringList{"gone.jpg"});
  // The window reads the shown file again afterwards.
  EXPECT_TRUE(wizard.Modified());
  // The EXIF time has no zone here and is taken as local time, so the expected value goes through
  // the same conversion to milliseconds since 1970.
  EXPECT_EQ(wizfix::MTimeMs(FDir.path() + "/a.jpg"), datetime::EpochMsFromLocal(taken));
  EXPECT_EQ(wizfix::MTimeMs(FDir.path() + "/b.jpg"), datetime::EpochMsFromLocal(taken));
  EXPECT_EQ(wizard.result(), 0);
}

TEST_F(WizardFileList, AfterAllTimesAreSetTheWizardClosesAndAScanFindsNothing)
{
  const QString a = Write("a.jpg", wizfix::ExifJpeg({0, {}, "2020:02:03 04:05:06"}));
  // Moves the file's time to the start of 1970, far from the EXIF time, so that the scan has a
  // difference to find.
  wizfix::SetMTimeMs(a, 0);
  TExifDateList list = ExifDateListOf({a});
  wizfix::TScriptedProgress progress;
  // The scan works on the list in place and keeps the files whose time differs. The wizard then
  // gets its result and not the full list of files.
  ASSERT_TRUE(CollectExifDateFiles(list, progress));
  ASSERT_EQ(list.size(), 1u);
  TfmExifDateWizard wizard;
  Script(wizard);
  wizard.Prepare(list, nullptr, QString());
  wizard.ActRun->trigger();
  EXPECT_EQ(wizard.result(), 1);
  // A new list of the same path. The file's time now equals the EXIF time, so the scan has to drop
  // the entry.
  TExifDateList again = ExifDateListOf({a});
  ASSERT_TRUE(CollectExifDateFiles(again, progress));
  EXPECT_TRUE(again.empty());
}

// The value-initialised struct leaves the nanoseconds at zero.
timespec Time(std::int64_t seconds)
{
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  return t;
}

// The grid's list with a thumbnail for each file: green with a red top-left
// corner, so the preview's turn shows.
void GridWithThumbnails(TBmpFileImageList& grid, const QStringList& files)
{
  TBmpFileList list;
  for (const QString& file : files)
    list.AddFile(file, Time(1600000000), 4, tfbImage);
  grid.Assign(list, false);
  grid.VerifyBufferFile();
  // Walks the grid and takes each name from it, so the thumbnails match even if the grid orders
  // its items differently from the files passed in.
  for (int i = 0; i < grid.Count(); ++i) {
    TJPGEntry thumb(grid.Items(i)->FileName, 0, 4, 64, 48, false);
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        picture.setPixel(x, y, qRgb(255, 0, 0));
    // An ASSERT in a helper returns from the helper alone. The calling test is marked as failed
    // but goes on.
    ASSERT_TRUE(thumb.SetBitmap(picture));
    ASSERT_NE(grid.UpdateJPGEntry(i, &thumb), nullptr);
  }
}

// The 64 x 48 thumbnail becomes 48 x 64. A turn to the right moves the pixel (x, y) to (47 - y,
// x), so (3, 3) inside the red corner lands at (44, 3). A turn to the left moves it to (y, 63 -
// x), which is (3, 60).
TEST_F(WizardFileList, ThePreviewShowsTheThumbnailTurnedAsTheFileWillBe)
{
  TRotateList list{{Write("right.jpg", OrientedJpeg(6)), 6}, {Write("left.jpg", OrientedJpeg(8)), 8}};
  TBmpFileImageList grid(100, 100);
  GridWithThumbnails(grid, {list[0].FileName, list[1].FileName});
  TfmRotWizard wizard;
  wizard.Prepare(list, &grid, QString());
  EXPECT_TRUE(wizard.Image->isVisibleTo(&wizard));
  struct TCorner {
    const char* name;
    QPoint red;  // where the red corner lands
  };
  for (const auto& [name, red] : {TCorner{"right.jpg", {44, 3}}, TCorner{"left.jpg", {3, 60}}}) {
    // The rows are sorted by name and not in list order, so the row is looked up by its text.
    for (int i = 0; i < wizard.LvFiles->topLevelItemCount(); ++i)
      if (wizard.LvFiles->topLevelItem(i)->text(0) == name)
        wizard.LvFiles->setCurrentItem(wizard.LvFiles->topLevelItem(i));
    const QImage shown = wizard.Image->pixmap().toImage();
    // ASSERT, because the points read below lie inside the picture just when it has this size.
    ASSERT_EQ(shown.size(), QSize(48, 64)) << name;
    // The thumbnail went through JPEG: red within a few steps.
    const auto isRed = [&shown](QPoint at) {
      const QRgb pixel = shown.pixel(at);
      return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
    };
    EXPECT_TRUE(isRed(red)) << name;
    // This is where the red would be without a turn, so a preview that shows the thumbnail as
    // stored fails here.
    EXPECT_FALSE(isRed({3, 3})) << name;
  }
  // Without a selected row the preview is emptied and the remembered index goes back to -1.
  wizard.LvFiles->clearSelection();
  EXPECT_TRUE(wizard.Image->pixmap().isNull());
  EXPECT_EQ(wizard.LastImg(), -1);
}

// Each row of the shared table describes a set of names that lead to one photo, and the name whose
// row the list is expected to keep.
class WizardLinkedPhoto : public WizardFileList,
                          public testing::WithParamInterface<wizfix::TLinkedPhotoRow> {
 protected:
  QString Folder() const { return FDir.path() + "/ordner"; }
  // Creates the folder first, then the names in it. The optional pointer receives the path of the
  // photo itself.
  QStringList MakeNames(const QByteArray& bytes, QString* photo = nullptr)
  {
    EXPECT_TRUE(QDir().mkpath(Folder()));
    return wizfix::MakePhotoNames(Folder(), GetParam().names, bytes, photo);
  }
};

// "Rotate now!" on a folder where several names reach one photo: one row,
// one turn, every name showing the pixels of one lossless turn.
TEST_P(WizardLinkedPhoto, RotateNowTurnsThePhotoOnce)
{
  const QByteArray bytes = wizfix::OddSizedPhoto(8);
  QString photo;
  const QStringList names = MakeNames(bytes, &photo);
  TRotateList list = RotateListOf(names);
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectRotateFiles(list, progress));
  TfmRotWizard wizard;
  Script(wizard);
  // The main window shows the last name, which need not be the one in the row. Modified() must
  // still become true, since the photo behind both is the same.
  wizard.Prepare(list, nullptr, names.last());
  EXPECT_EQ(Column(wizard.LvFiles, 0), QStringList{QString::fromUtf8(GetParam().kept)});
  wizard.LvFiles->selectAll();
  wizard.ActRun->trigger();
  EXPECT_EQ(wizard.result(), 1);
  // The main window's file is one of the names: it is read again.
  EXPECT_TRUE(wizard.Modified());
  // The expected picture is made from the original bytes by one lossless turn of 270 degrees
  // clockwise, which is what orientation 8 needs. A second turn through another name would give a
  // different picture.
  const QImage once = wizfix::OneTurnByLibrary(bytes, TJXOP_ROT270);
  for (const QString& name : names) {
    EXPECT_EQ(wizfix::Decoded(testenv::ReadFile(name)), once) << name.toStdString();
    // The inode must be the photo's own for each name. A replacement that put a new file under one
    // name would leave the others on the old one.
    EXPECT_EQ(wizfix::InodeOf(name), wizfix::InodeOf(photo)) << name.toStdString();
  }
}

// "Time Stamp Now!": one row for the photo, and every name reads the EXIF
// time afterwards.
TEST_P(WizardLinkedPhoto, TimeStampNowSetsThePhotosTimeOnce)
{
  const QStringList names = MakeNames(wizfix::ExifJpeg({0, {}, "2020:02:03 04:05:06"}));
  // Symbolic links are left out: the times are reset through the names that are real directory
  // entries.
  for (const QString& name : names)
    if (!wizfix::IsSymLink(name))
      wizfix::SetMTimeMs(name, 0);
  TExifDateList list = ExifDateListOf(names);
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectExifDateFiles(list, progress));
  TfmExifDateWizard wizard;
  Script(wizard);
  wizard.Prepare(list, nullptr, QString());
  EXPECT_EQ(Column(wizard.LvFiles, 0), QStringList{QString::fromUtf8(GetParam().kept)});
  // Nothing is selected by hand, as Prepare has already selected the single row.
  wizard.ActRun->trigger();
  EXPECT_EQ(wizard.result(), 1);
  const std::int64_t taken = datetime::EpochMsFromLocal(datetime::EncodeDateTime(2020, 2, 3, 4, 5, 6));
  for (const QString& name : names)
    EXPECT_EQ(wizfix::MTimeMs(name), taken) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, WizardLinkedPhoto, testing::ValuesIn(wizfix::LinkedPhotoRows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
