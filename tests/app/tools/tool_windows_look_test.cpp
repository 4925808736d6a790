// Pictures to look at: with PICROVA_SHOT_DIR set, the resample, downsize,
// card layout, screen capture and scan settings windows as a user meets
// them, and a downsized copy beside its original, written there as PNG
// files. Run on a real display (xvfb-run with QT_QPA_PLATFORM=xcb).
#include "tests/app/tools/tool_look.h"
#include "app/tools/card_layouts_dialog.h"
#include "app/tools/down_size_dialog.h"
#include "app/tools/down_sizer.h"
#include "app/tools/resample_dialog.h"
#include "app/tools/scan_target_dialog.h"
#include "app/tools/screen_capture.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/tools/tool_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

using toollook::ShotFolder;
using toollook::Shoot;

TEST(ToolWindowsLook, WritesTheToolWindows)
{
  if (ShotFolder().isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  TPrivateStore store;

  TfmResampleImage resample;
  resample.Prepare(InitialRebuildSetup(4000, 3000, 11811, 11811, 96, dimPixels));
  resample.EdScaleWidth->setText("50");
  emit resample.EdScaleWidth->textEdited("50");
  emit resample.EdScaleWidth->editingFinished();
  Shoot(resample, "resample.png");
  resample.CobDimensions->setCurrentIndex(1);
  Shoot(resample, "resample_mm.png");

  TfmDownSize downsize;
  downsize.Prepare({ds1024, true});
  Shoot(downsize, "downsize.png");

  TfmCardLayouts cards;
  cards.BuildPreviews(4);
  Shoot(cards, "card_layouts.png");
  // The previews themselves, four times their size, side by side.
  QImage sheet(5 * 100 * 2, 3 * 75 * 2, QImage::Format_RGB32);
  sheet.fill(Qt::lightGray);
  {
    QPainter painter(&sheet);
    for (int i = 0; i < 15; ++i)
      painter.drawImage(QRect((i % 5) * 200, (i / 5) * 150, 196, 146), CardLayoutPreview(i));
  }
  ASSERT_TRUE(sheet.save(ShotFolder() + "/card_previews.png"));

  TfmScreenCapture capture;
  capture.Prepare({false, int(Qt::ShiftModifier) | Qt::Key_F5, 10, true});
  Shoot(capture, "screen_capture.png");

  const TSelectFolderFunc saved = ScanTargetFolderDialog();
  ScanTargetFolderDialog() = [](const QString&, const QString&, const QString&, QString&) {
    return false;
  };
  TfmScanner scan;
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  options.SelectedType = vifJPG;
  scan.Prepare("/home/user/Pictures/Scans/", true, 1, options);
  Shoot(scan, "scan_settings.png");
  ScanTargetFolderDialog() = saved;

  // A photo and its reduced copy, drawn side by side at their sizes.
  toolfix::EnsureFormats();
  QTemporaryDir dir;
  const QString photo = dir.filePath("photo.jpg");
  toolfix::WriteJpeg(photo, 1200, 900);
  QStringList written;
  TDownSizer::QuickDownSizeEx({photo}, written, {ds320, false}, QString());
  ASSERT_EQ(written.size(), 1);
  TBitmapRes original;
  TBitmapRes reduced;
  ASSERT_TRUE(LoadImageToBitmap(photo, original, 0));
  ASSERT_TRUE(LoadImageToBitmap(written.first(), reduced, 0));
  QImage pair(1200 + 20 + reduced.Width(), 900, QImage::Format_RGB32);
  pair.fill(Qt::white);
  {
    QPainter painter(&pair);
    painter.drawImage(0, 0, original.Image());
    painter.drawImage(1220, 0, reduced.Image());
  }
  ASSERT_TRUE(pair.save(ShotFolder() + "/downsized_pair.png"));
}

}  // namespace
