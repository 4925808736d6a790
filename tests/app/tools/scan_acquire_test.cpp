/*
 * Drives a scan from the settings dialog to the saved file on SANE's test backend. The first test
 * picks a folder and grey JPEG in TfmScanner, then passes the resulting options on to the save of
 * a page fetched by AcquireScan, and reads the file's bytes to see that they were obeyed. The
 * others check the outcomes for a cancelled scan and for a device that fails. Each test sets up
 * its TSaneTestConfig before it makes the TSaneScanner.
 */
#include "app/tools/scan_acquire.h"

#include "app/tools/scan_target_dialog.h"
#include "core/message_sink.h"
#include "core/controls/wait_form.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/bitmap/image_writers.h"
#include "imaging/ui/options_image_dialog.h"
#include "tests/app/tools/tool_fixtures.h"
#include "tests/core/dialog_driver.h"
#include "tests/support/sane_test_config.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

const TSaneDevice kTestDevice{"test:0", "Noname", "frontend-tester", "virtual device"};

// The number of colour components of a baseline or progressive JPEG.
int JpegComponents(const QByteArray& jpeg)
{
  // Starts behind the two-byte start marker. The bound keeps i + 9, the furthest byte read in a
  // pass, inside the data.
  for (qsizetype i = 2; i + 9 < jpeg.size();) {
    if (std::uint8_t(jpeg[i]) != 0xFF)
      return -1;
    const std::uint8_t marker = std::uint8_t(jpeg[i + 1]);
    const int length = std::uint8_t(jpeg[i + 2]) << 8 | std::uint8_t(jpeg[i + 3]);
    // In a frame header the component count follows the marker (2 bytes), length (2), precision
    // (1), height (2) and width (2), hence offset 9.
    if (marker == 0xC0 || marker == 0xC2)
      return std::uint8_t(jpeg[i + 9]);
    // The length counts its own two bytes but not the marker's: a segment of length 16 at offset 2
    // leads to the next one at 20.
    i += 2 + length;
  }
  return -1;
}

TEST(ScanAcquire, APageScannedAfterTheSettingsIsSavedAsChosen)
{
  TSaneTestConfig config({QStringLiteral("test-picture \"Color pattern\"")});
  toolfix::EnsureFormats();
  QTemporaryDir target;
  const QString chosen = target.path();
  const TSelectFolderFunc saved = ScanTargetFolderDialog();
  // Replaces the folder chooser for the whole process, so that no real folder window waits for a
  // user.
  ScanTargetFolderDialog() = [chosen](const QString&, const QString&, const QString&,
                                      QString& folder) {
    folder = chosen;
    return true;
  };
  QString folder;
  bool ask = false;
  int index = 0;
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  WhenModal([](QWidget* dialog) {
    auto* form = qobject_cast<TfmScanner*>(dialog);
    // The folder arrives some time after the dialog is up; pressing OK earlier would race with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->TargetFolder().isEmpty(); }, 30000));
    form->CobFileFormat->setCurrentIndex(1);
    // Registered before EditOptions, which does not return until the options page is closed.
    WhenModal([](QWidget* page) {
      auto* jpg = qobject_cast<TfmOptionsImage*>(page);
      ASSERT_NE(jpg, nullptr);
      jpg->ChkJpgGrayScale->setChecked(true);
      ClickButton(page, "OK");
    }, dialog);
    form->EditOptions();
    ClickButton(dialog, "OK");
  });
  ASSERT_TRUE(TfmScanner::Execute(folder, ask, index, options));
  ScanTargetFolderDialog() = saved;
  ASSERT_EQ(folder, chosen + "/");
  ASSERT_EQ(options.SelectedType, vifJPG);

  TSaneScanner scanner;
  const TScanResult result = AcquireScan(scanner, kTestDevice);
  ASSERT_EQ(result.Outcome, TScanOutcome::soScanned) << result.Error.toStdString();
  TBitmapRes bitmap;
  ScanPageToBitmap(result.Page, bitmap);
  EXPECT_EQ(bitmap.Width(), 157);
  EXPECT_EQ(bitmap.Height(), 196);
  // 50 / 0.0254 is 1968.5 pixels per metre, rounded up to 1969.
  EXPECT_EQ(bitmap.XPelsPerMeter(), 1969) << "50 dpi";

  const QString file = folder + "page.jpg";
  ASSERT_TRUE(SaveBitmapToImageFile(bitmap.Bitmap(), file, options));
  const QByteArray bytes = testenv::ReadFile(file);
  ASSERT_TRUE(bytes.startsWith("\xFF\xD8"));
  EXPECT_EQ(JpegComponents(bytes), 1) << "grey, as the options say";
  EXPECT_EQ(toolfix::ImageSize(file), QSize(157, 196));
}

TEST(ScanAcquire, CancelInTheWaitWindowStopsTheScan)
{
  // A slow page: about 280 KB at 150 dpi, sent 64 KiB every 200 ms.
  TSaneTestConfig config({QStringLiteral("resolution 150"), QStringLiteral("read-delay true"),
                          QStringLiteral("read-delay-duration 200000")});
  TRecordingMessageSink sink;
  sink.QueueAnswer(mrYes);  // "cancel?" answered yes
  TScopedMessageSink guard(&sink);
  const toolfix::TWaitCancel cancel;
  TSaneScanner scanner;
  int cancels = 0;
  // The callback counts its calls, to show that one Cancel is reported once.
  const TScanResult result = AcquireScan(scanner, kTestDevice, [&] { ++cancels; });
  EXPECT_EQ(result.Outcome, TScanOutcome::soCancelled);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(result.Page.Image.isNull());
  ASSERT_EQ(sink.Messages().size(), 1u) << "the abort question";

  // The next scan is not cancelled by the last one's Cancel.
  const TScanResult again = AcquireScan(scanner, kTestDevice);
  EXPECT_EQ(again.Outcome, TScanOutcome::soScanned);
}

TEST(ScanAcquire, AFailureComesBackWithItsReason)
{
  TSaneTestConfig config;
  TSaneScanner scanner;
  // The error has to name the device asked for, so the user can tell which one failed.
  const TScanResult result =
    AcquireScan(scanner, {"test:7", "Noname", "frontend-tester", "virtual device"});
  EXPECT_EQ(result.Outcome, TScanOutcome::soFailed);
  EXPECT_TRUE(result.Error.contains("test:7")) << result.Error.toStdString();
}

}  // namespace
