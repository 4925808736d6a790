// Pictures to look at: with PICROVA_SHOT_DIR set, the batch rename dialog
// with its link labels, its Verify listing in the lister, and the duplicates
// dialog with pairs, a selected row and its preview, written there as PNG
// files. Run on a real display (xvfb-run with QT_QPA_PLATFORM=xcb).
#include "app/tools/batch_rename_dialog.h"
#include "app/tools/duplicates_dialog.h"
#include "app/tools/duplicates_search.h"
#include "core/link_label.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Gives an empty string when the variable is unset, which both tests take as the signal to skip.
QString ShotDir()
{
  return qEnvironmentVariable("PICROVA_SHOT_DIR");
}

void Save(QWidget& widget, const QString& name)
{
  widget.show();
  // Runs the event loop for 150 ms so that the show, layout and paint events are handled before
  // the grab.
  QTest::qWait(150);
  EXPECT_TRUE(widget.grab().save(QDir(ShotDir()).filePath(name)));
}

TEST(RenameDuplicatesLook, WritesTheRenameDialogAndItsListing)
{
  if (ShotDir().isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(ShotDir()));
  QTemporaryDir dir;
  QStringList files;
  for (const char* name : {"DSC_0412.JPG", "DSC_0413.JPG", "holiday beach.jpg", "scan.png"}) {
    files << dir.filePath(QString::fromLatin1(name));
    testenv::WriteFile(files.back(), "x");
  }
  TfmBatchRename dialog;
  dialog.SetSourceFiles(files);
  dialog.EdMask->setText(QStringLiteral("Rome [YYYY]-[MM]-[DD] [###]"));
  dialog.ShowCounterText();
  Save(dialog, QStringLiteral("batch_rename_dialog.png"));

  QTimer timer;
  timer.setInterval(50);
  bool grabbed = false;
  // BtnVerifyClick does not return while its listing is open, so the picture has to be taken from
  // inside the listing's event loop. The timer must therefore be running before the click; it
  // looks every 50 ms for a modal window other than the dialog itself.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &dialog || grabbed)
      return;
    // Set before the wait: qWait runs the event loop, so the timer can fire again during those 150
    // ms, and the flag turns such nested calls away.
    grabbed = true;
    QTest::qWait(150);
    EXPECT_TRUE(modal->grab().save(QDir(ShotDir()).filePath(QStringLiteral("batch_rename_verify.png"))));
    // Closing the listing lets BtnVerifyClick return to the test.
    modal->close();
  });
  timer.start();
  dialog.BtnVerifyClick();
  EXPECT_TRUE(grabbed);
}

// A photo-like thumbnail: a sky, a sea and a sun.
QImage Picture(int seed)
{
  // A new QImage has uninitialised pixels. The two bands cover rows 0 to 39 and 40 to 71, so no
  // part of the 72 rows is left unpainted.
  QImage image(96, 72, QImage::Format_RGB888);
  QPainter painter(&image);
  painter.fillRect(0, 0, 96, 40, QColor(90 + seed * 30, 150, 220));
  painter.fillRect(0, 40, 96, 32, QColor(30, 90 + seed * 20, 140));
  painter.setBrush(QColor(250, 210, 60));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(60 - seed * 10, 10, 18, 18);
  return image;
}

TEST(RenameDuplicatesLook, WritesTheDuplicatesDialog)
{
  if (ShotDir().isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(ShotDir()));
  QTemporaryDir dir;
  const auto file = [&](const QString& name) {
    const QString path = dir.filePath(name);
    // The content is four bytes long, which matches the size 4 given to AddFile and TJPGEntry
    // below.
    testenv::WriteFile(path, "same");
    return path;
  };
  const QStringList left{file("IMG_0001.JPG"), file("IMG_0002.JPG"), file("beach.jpg")};
  const QStringList right{file("backup/IMG_0001.JPG"), file("copy of IMG_0002.JPG"),
                          file("old/beach (2).jpg")};
  TBmpFileImageList grid(100, 100);
  TBmpFileList list;
  timespec time{};
  time.tv_sec = 1600000000;
  // The left files go in as 0 to 2 and the right ones as 3 to 5. With that order kept in the grid,
  // i % 3 gives both files of a pair the same picture: 1 and 4 both get seed 1.
  for (const QString& name : left + right)
    list.AddFile(name, time, 4, tfbImage);
  grid.Assign(list, false);
  grid.VerifyBufferFile();
  for (int i = 0; i < grid.Count(); ++i) {
    TJPGEntry thumb(grid.Items(i)->FileName, 0, 4, 96, 72, false);
    ASSERT_TRUE(thumb.SetBitmap(Picture(i % 3)));
    ASSERT_NE(grid.UpdateJPGEntry(i, &thumb), nullptr);
  }
  QStringList pairs;
  // Pairs by position, so both lists must have the same length.
  for (int i = 0; i < left.size(); ++i)
    pairs << DuplicatePair(left[i], right[i]);
  TfmDuplicates dialog;
  dialog.Prepare(DuplicatesSummary(pairs.size(), 57), pairs, &grid);
  dialog.LvLeft->setCurrentItem(dialog.LvLeft->topLevelItem(1));
  Save(dialog, QStringLiteral("duplicates_dialog.png"));
}

}  // namespace
