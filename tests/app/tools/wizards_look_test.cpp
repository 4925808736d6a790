// Pictures to look at: with PICROVA_SHOT_DIR set, the rotation wizard and
// the time stamp wizard with their lists and previews, and the wait window
// of a scan, written there as PNG files. Run on a real display (xvfb-run
// with QT_QPA_PLATFORM=xcb).
#include "tests/app/tools/tool_look.h"
#include "app/tools/exif_date_wizard.h"
#include "app/tools/rotate_wizard.h"
#include "core/controls/list_view_sort.h"
#include "core/controls/wait_form.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/logic/wizard_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using toollook::ShotFolder;
using toollook::Shoot;

// The grid's list with the stored (not yet turned) picture of each file as
// its thumbnail.
void GridOf(TBmpFileImageList& grid, const QStringList& files)
{
  // The entries share one fixed time and size, as these pictures need no real file data in the
  // list.
  TBmpFileList list;
  timespec t{};
  t.tv_sec = 1600000000;
  for (const QString& file : files)
    list.AddFile(file, t, 4, tfbImage);
  grid.Assign(list, false);
  grid.VerifyBufferFile();
  // The names come from the grid and not from the argument, so each thumbnail goes to its own file
  // whatever the order of the items.
  for (int i = 0; i < grid.Count(); ++i) {
    // Fits the picture into 96 x 96 and keeps its proportions, so one side may be shorter.
    const QImage picture = wizfix::Decoded(testenv::ReadFile(grid.Items(i)->FileName))
                               .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Takes the size from the scaled picture for that reason, and not a fixed 96 x 96.
    TJPGEntry thumb(grid.Items(i)->FileName, 0, 4, picture.width(), picture.height(), false);
    ASSERT_TRUE(thumb.SetBitmap(picture));
    ASSERT_NE(grid.UpdateJPGEntry(i, &thumb), nullptr);
  }
}

// The windows are shown one after the other without a modal loop. There is nothing to compare: the
// test fails if a thumbnail cannot be made, and the pictures are for the eye.
TEST(WizardsLook, WritesBothWizardsAndTheWaitWindow)
{
  // Comes before any file or window is made, so an ordinary run just reports the test as skipped.
  if (ShotFolder().isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  // Declared first and so destroyed last, after the folder, the grids and the windows.
  TPrivateStore store;
  QTemporaryDir dir(QDir::homePath() + "/look-XXXXXX");
  // Returns the full path, so that writing a file and naming it in a list is one expression.
  const auto write = [&dir](const QString& name, const QByteArray& bytes) {
    testenv::WriteFile(dir.path() + "/" + name, bytes);
    return dir.path() + "/" + name;
  };

  // The names mix upper and lower case and one has a space, so the picture also shows the order of
  // the rows and a longer text in the column.
  TRotateList rotations{{write("IMG_0012.jpg", wizfix::OrientedJpeg(6)), 6},
                        {write("img_0007.jpg", wizfix::OrientedJpeg(8)), 8},
                        {write("Holiday beach.jpg", wizfix::OrientedJpeg(6)), 6}};
  TBmpFileImageList grid(100, 100);
  GridOf(grid, {rotations[0].FileName, rotations[1].FileName, rotations[2].FileName});
  TfmRotWizard rotate;
  rotate.Prepare(rotations, &grid, QString());
  rotate.LvFiles->setCurrentItem(rotate.LvFiles->topLevelItem(1));
  Shoot(rotate, "rotate_wizard.png");
  rotate.LvFiles->setCurrentItem(rotate.LvFiles->topLevelItem(2));
  Shoot(rotate, "rotate_wizard_left.png");
  // Hidden before the next window appears, so the two do not overlap on the display.
  rotate.hide();

  // Each entry has the date taken and then a later date for the file, so the list has a difference
  // to show.
  TExifDateList dates{
      {write("a.jpg", wizfix::OrientedJpeg(1)), datetime::EncodeDateTime(2021, 7, 1, 14, 5, 9),
       datetime::EncodeDateTime(2023, 1, 3, 9, 0, 0)},
      {write("b.jpg", wizfix::OrientedJpeg(1)), datetime::EncodeDateTime(2020, 12, 24, 18, 30, 0),
       datetime::EncodeDateTime(2023, 1, 3, 9, 0, 2)}};
  TBmpFileImageList dateGrid(100, 100);
  GridOf(dateGrid, {dates[0].FileName, dates[1].FileName});
  TfmExifDateWizard date;
  date.Prepare(dates, &dateGrid, QString());
  date.LvFiles->setCurrentItem(date.LvFiles->topLevelItem(0));
  Shoot(date, "exif_date_wizard.png");
  date.hide();

  // Uses the rotation wizard's own texts, so the window looks as it does during a scan. It is
  // driven by hand and must be closed again.
  TfmWait wait;
  wait.Show(fmRotWiz::slngCaption, fmRotWiz::slngSearching);
  wait.ProgressStatus(40, QStringLiteral("Processing file 'IMG_0012.jpg'..."), QString());
  Shoot(wait, "rotate_scan_wait.png");
  wait.Close();
}

}  // namespace
