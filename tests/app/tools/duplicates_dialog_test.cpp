/*
 * Tests TfmDuplicates, the window that lists pairs of equal files in a left and a right list and
 * moves chosen files to the trash. Prepare fills the lists from the caller's pairs, and deleting
 * removes finished pairs from that same list, so the tests read the outcome there, in the trash
 * folder and in the dialog's result. The recording sink answers the confirmation, so an answer has
 * to be queued before each delete. Most tests work on a dialog that is not shown; RunModal covers
 * Execute.
 */
#include "app/tools/duplicates_dialog.h"

#include "app/tools/duplicates_search.h"
#include "core/message_sink.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "tests/support/odd_names.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// Gives each test its own folder of files and an emptied trash. FScoped is declared after the sink
// it points to and is therefore destroyed first.
class DuplicatesDialog : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    // The trash lies under XDG_DATA_HOME and is shared by the tests, so what an earlier one left
    // is removed; Trashed() then lists just this test's files.
    const QString trash = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Trash"));
    QDir(trash).removeRecursively();
    FTrash = trash + QStringLiteral("/files");
  }

  QString Write(const QString& name, const QByteArray& bytes = "same")
  {
    const QString path = QDir(FDir.path()).filePath(name);
    testenv::WriteFile(path, bytes);
    return path;
  }

  static void Select(QTreeWidget* list, std::initializer_list<int> rows)
  {
    // Adds to the selection of this list and does not clear it first.
    for (const int row : rows)
      list->topLevelItem(row)->setSelected(true);
  }

  [[nodiscard]] QStringList Trashed() const
  {
    // Hidden files are included, since a name with a leading dot would otherwise be missing from
    // the list.
    return QDir(FTrash).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  QTemporaryDir FDir;
  QString FTrash;
  TRecordingMessageSink FSink;
  TScopedMessageSink FScoped{&FSink};
};

TEST_F(DuplicatesDialog, OnlyOneSideIsSelectedAtATime)
{
  QStringList pairs{DuplicatePair(Write("a.jpg"), Write("b.jpg")),
                    DuplicatePair(Write("c.jpg"), Write("d.jpg"))};
  TfmDuplicates dialog;
  // Without a grid there is no source of thumbnails, so the preview box stays hidden.
  dialog.Prepare(QStringLiteral("2 pairs"), pairs, nullptr);
  ASSERT_EQ(dialog.LvLeft->topLevelItemCount(), 2);
  EXPECT_EQ(dialog.LvLeft->topLevelItem(1)->text(0), QStringLiteral("c.jpg"));
  EXPECT_EQ(dialog.LvRight->topLevelItem(1)->text(0), QStringLiteral("d.jpg"));
  EXPECT_EQ(dialog.LvRight->topLevelItem(1)->text(1), FDir.path());
  EXPECT_TRUE(dialog.LbInfo->text().startsWith(QStringLiteral("2 pairs\n\n")));
  // isVisibleTo asks whether the box would show if the dialog did; isVisible would be false here
  // in any case, as the dialog is not open.
  EXPECT_FALSE(dialog.GbPreview->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.ActDelete->isEnabled());

  Select(dialog.LvLeft, {0, 1});
  EXPECT_TRUE(dialog.ActDelete->isEnabled());
  EXPECT_TRUE(dialog.ActSelInvert->isEnabled());
  // Selecting on the right empties the left list, so a delete cannot take both files of a pair.
  Select(dialog.LvRight, {1});
  EXPECT_TRUE(dialog.LvLeft->selectedItems().isEmpty());
  EXPECT_EQ(dialog.LvRight->selectedItems().size(), 1);
  EXPECT_TRUE(dialog.ActDelete->isEnabled());

  // Invert works within the side that has a selection: row 1 of the right list gives way to row 0,
  // and the left list stays empty.
  dialog.ActSelInvertExecute();
  ASSERT_EQ(dialog.LvRight->selectedItems().size(), 1);
  EXPECT_EQ(dialog.LvRight->selectedItems()[0], dialog.LvRight->topLevelItem(0));
  dialog.ActSelAllExecute();
  EXPECT_EQ(dialog.LvRight->selectedItems().size(), 2);
  EXPECT_TRUE(dialog.LvLeft->selectedItems().isEmpty());
  dialog.LvRight->clearSelection();
  EXPECT_FALSE(dialog.ActDelete->isEnabled());
}

TEST_F(DuplicatesDialog, ASharedFileGoesToTheTrashOnceAndEndsItsPairs)
{
  const QString a = Write("a.jpg");
  const QString b = Write("bb.jpg");
  const QString c = Write("cc.jpg");
  // The file a belongs to both pairs. Moving it once must end both of them, while b and c stay on
  // disk.
  QStringList pairs{DuplicatePair(a, b), DuplicatePair(a, c)};
  TfmDuplicates dialog;
  dialog.Prepare(QString(), pairs, nullptr);
  Select(dialog.LvLeft, {0, 1});
  FSink.QueueAnswer(mrYes);
  dialog.ActDeleteExecute();
  // One question covers the whole selection, so a single queued answer is enough.
  ASSERT_EQ(FSink.Messages().size(), 1u);
  EXPECT_EQ(FSink.Messages()[0].dlgType, mtConfirmation);
  EXPECT_TRUE(FSink.Messages()[0].msg.contains(a)) << FSink.Messages()[0].msg.toStdString();
  EXPECT_EQ(Trashed(), QStringList{"a.jpg"});
  EXPECT_TRUE(QFileInfo::exists(b));
  EXPECT_TRUE(QFileInfo::exists(c));
  EXPECT_TRUE(pairs.isEmpty());
  EXPECT_TRUE(dialog.Deleted());
  // With no pair left the dialog ends itself with mrRetry.
  EXPECT_EQ(dialog.result(), mrRetry);
}

TEST_F(DuplicatesDialog, NamesThatDifferInCaseAreTwoFiles)
{
  // Needs a file system that tells upper from lower case; elsewhere the two names would be one
  // file.
  QStringList pairs{DuplicatePair(Write("A.jpg"), Write("x1.jpg")),
                    DuplicatePair(Write("a.jpg"), Write("x2.jpg")),
                    DuplicatePair(Write("k1.jpg"), Write("k2.jpg"))};
  TfmDuplicates dialog;
  dialog.Prepare(QString(), pairs, nullptr);
  Select(dialog.LvLeft, {0, 1});
  FSink.QueueAnswer(mrYes);
  dialog.ActDeleteExecute();
  EXPECT_EQ(Trashed(), (QStringList{"A.jpg", "a.jpg"}));
  // The pair whose files are both left stays.
  ASSERT_EQ(pairs.size(), 1);
  EXPECT_EQ(dialog.LvLeft->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.LvLeft->topLevelItem(0)->text(0), QStringLiteral("k1.jpg"));
  // One pair is left, so the dialog stays open for it.
  EXPECT_NE(dialog.result(), mrRetry);
}

TEST_F(DuplicatesDialog, PairsOfFilesGoneElsewhereAreDroppedToo)
{
  const QString gone = Write("c.jpg");
  QStringList pairs{DuplicatePair(Write("a.jpg"), Write("b.jpg")), DuplicatePair(gone, Write("d.jpg")),
                    DuplicatePair(Write("e.jpg"), Write("f.jpg"))};
  TfmDuplicates dialog;
  dialog.Prepare(QString(), pairs, nullptr);
  // Removed after Prepare, so the dialog still lists the pair and finds the file missing only when
  // it checks after the delete.
  QFile::remove(gone);
  Select(dialog.LvRight, {0});
  FSink.QueueAnswer(mrYes);
  dialog.ActDeleteExecute();
  EXPECT_EQ(Trashed(), QStringList{"b.jpg"});
  // Of three pairs, the first goes through the delete, the second because c.jpg is gone, and the
  // last remains.
  ASSERT_EQ(pairs.size(), 1);
  EXPECT_TRUE(pairs[0].endsWith(QStringLiteral("/f.jpg")));
  EXPECT_EQ(dialog.LvRight->topLevelItemCount(), 1);
}

TEST_F(DuplicatesDialog, ADeclinedDeleteStillCountsAsAChange)
{
  QStringList pairs{DuplicatePair(Write("a.jpg"), Write("b.jpg"))};
  TfmDuplicates dialog;
  dialog.Prepare(QString(), pairs, nullptr);
  Select(dialog.LvLeft, {0});
  FSink.QueueAnswer(mrNo);
  dialog.ActDeleteExecute();
  EXPECT_TRUE(Trashed().isEmpty());
  EXPECT_EQ(pairs.size(), 1);
  // Deleted() does not prove that a file was moved: it is true after a "No" as well.
  EXPECT_TRUE(dialog.Deleted());
}

// Execute's modal run, ended by a step taken while it is open.
struct TRun {
  bool Redo = false;
  bool Changed = false;
};

TRun RunModal(QStringList& pairs, const std::function<void(TfmDuplicates&)>& step)
{
  TfmDuplicates dialog;
  // Queued before Execute, the step runs once the dialog's event loop turns. Capturing by
  // reference holds because Execute does not return before the step has ended the dialog. A step
  // that leaves it open would hang the test.
  QTimer::singleShot(0, &dialog, [&] { step(dialog); });
  TRun run;
  EXPECT_TRUE(dialog.Execute(QStringLiteral("header"), pairs, run.Redo, run.Changed, nullptr));
  return run;
}

TEST_F(DuplicatesDialog, EndsOfTheModalRun)
{
  QStringList pairs{DuplicatePair(Write("a.jpg"), Write("b.jpg"))};
  const TRun closed = RunModal(pairs, [](TfmDuplicates& d) { d.BtnClose->click(); });
  EXPECT_FALSE(closed.Redo);
  EXPECT_FALSE(closed.Changed);

  // The first run left the pair in the list, so the same list serves again.
  const TRun again = RunModal(pairs, [](TfmDuplicates& d) { d.BtnRecompare->click(); });
  EXPECT_TRUE(again.Redo);
  EXPECT_FALSE(again.Changed);

  FSink.QueueAnswer(mrYes);
  // No button closes this run: deleting the last pair does, and that end asks for a new comparison
  // as BtnRecompare does.
  const TRun last = RunModal(pairs, [](TfmDuplicates& d) {
    Select(d.LvLeft, {0});
    d.BtnDelete->click();
  });
  EXPECT_TRUE(last.Redo);
  EXPECT_TRUE(last.Changed);
  EXPECT_TRUE(pairs.isEmpty());
}

timespec Time(std::int64_t seconds)
{
  // Value-initialised, so the nanoseconds are 0.
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  return t;
}

// The grid's list of the files, with a thumbnail for those asked for.
void GridWithThumbnails(TBmpFileImageList& grid, const QStringList& files,
                        const QStringList& withThumbnail)
{
  TBmpFileList list;
  for (const QString& file : files)
    list.AddFile(file, Time(1600000000), 4, tfbImage);
  grid.Assign(list, false);
  grid.VerifyBufferFile();
  for (int i = 0; i < grid.Count(); ++i) {
    if (!withThumbnail.contains(grid.Items(i)->FileName))
      continue;
    TJPGEntry thumb(grid.Items(i)->FileName, 0, 4, 64, 48, false);
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    // A failed ASSERT leaves only this helper; the calling test would run on with an incomplete
    // grid.
    ASSERT_TRUE(thumb.SetBitmap(picture));
    ASSERT_NE(grid.UpdateJPGEntry(i, &thumb), nullptr);
  }
}

TEST_F(DuplicatesDialog, PreviewShowsTheLeftThumbnailElseTheRight)
{
  const QString a = Write("a.jpg");
  const QString b = Write("b.jpg");
  const QString c = Write("c.jpg");
  const QString d = Write("d.jpg");
  const QString e = Write("e.jpg");
  const QString f = Write("f.jpg");
  TBmpFileImageList grid(100, 100);
  // Of the first pair a has a thumbnail, of the second only d, and the grid does not know e and f
  // at all. That gives the three cases: left, right and none.
  GridWithThumbnails(grid, {a, b, c, d}, {a, d});
  QStringList pairs{DuplicatePair(a, b), DuplicatePair(c, d), DuplicatePair(e, f)};
  TfmDuplicates dialog;
  dialog.Prepare(QString(), pairs, &grid);
  EXPECT_TRUE(dialog.GbPreview->isVisibleTo(&dialog));

  for (const int row : {0, 1}) {
    // The selection is cleared first, so that the change of the current row alone has to bring up
    // the preview.
    dialog.LvLeft->clearSelection();
    dialog.LvLeft->setCurrentItem(dialog.LvLeft->topLevelItem(row));
    EXPECT_EQ(dialog.LastImg(), row);
    ASSERT_FALSE(dialog.Image->pixmap().isNull()) << row;
    EXPECT_EQ(dialog.Image->pixmap().size(), QSize(64, 48));
  }
  // Neither file of the third pair has a thumbnail: the preview clears.
  dialog.LvRight->setCurrentItem(dialog.LvRight->topLevelItem(2));
  // LastImg follows the row even when there is no picture to show.
  EXPECT_EQ(dialog.LastImg(), 2);
  EXPECT_TRUE(dialog.Image->pixmap().isNull());

  // Tips come from the grid for the files it holds.
  EXPECT_TRUE(dialog.RowHint(dialog.LvLeft, 0).contains(QStringLiteral("a.jpg")));
  // Row 2 holds e or f, which the grid does not list, so the hint is empty.
  EXPECT_TRUE(dialog.RowHint(dialog.LvLeft, 2).isEmpty());
}

// A file whose name holds line breaks, a leading "-", quotes or blanks goes
// to the trash as itself: its bystanders and its pair's other file stay
// byte for byte.
class DuplicatesDialogOddNames : public DuplicatesDialog,
                                 public ::testing::WithParamInterface<testenv::TOddName> {};

TEST_P(DuplicatesDialogOddNames, OnlyTheChosenFileGoesToTheTrash)
{
  const QByteArray odd = testenv::WriteOddFolder(FDir.path(), GetParam().file);
  const QString chosen = QDir(FDir.path()).filePath(GetParam().file);
  // The twin gets the odd file's bytes, which makes the two a true pair of duplicates.
  const QString twin = Write("zz-twin.jpg", odd);
  const QMap<QString, QByteArray> before = testenv::FolderContents(FDir.path());
  QStringList pairs{DuplicatePair(chosen, twin)};
  TfmDuplicates dialog;
  dialog.Prepare(QString(), pairs, nullptr);
  // The pair itself decides which file stands on the left, so the side of the chosen file is
  // looked up and not assumed.
  QTreeWidget* side = DuplicatePairLeft(pairs[0]) == chosen ? dialog.LvLeft : dialog.LvRight;
  Select(side, {0});
  FSink.QueueAnswer(mrYes);
  dialog.ActDeleteExecute();
  QMap<QString, QByteArray> expected = before;
  expected.remove(GetParam().file);
  // Compares the names and contents of the whole folder, so a bystander that was moved, renamed or
  // altered shows up too.
  EXPECT_EQ(testenv::FolderContents(FDir.path()), expected);
  // The file must keep its odd name in the trash as well, not an escaped or shortened one.
  EXPECT_EQ(testenv::ReadFile(FTrash + u'/' + GetParam().file), odd);
}

INSTANTIATE_TEST_SUITE_P(Names, DuplicatesDialogOddNames, ::testing::ValuesIn(testenv::OddNames()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
