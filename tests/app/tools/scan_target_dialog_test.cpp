/*
 * Checks what the scanner settings dialog gives back on OK and Cancel, when it opens the folder
 * chooser, and how it edits the options of the chosen format. In every test a FolderStub takes the
 * chooser's place, answering at once and counting the openings. Two tests go through the modal
 * Execute, whose arguments are both input and result; the other two hold a TfmScanner themselves
 * and look at it between steps. Handlers for modal windows are registered before the call that
 * opens the window, since that call blocks.
 */
#include "app/tools/scan_target_dialog.h"

#include "core/controls/glyph_buttons.h"
#include "imaging/ui/options_image_dialog.h"
#include "tests/core/dialog_driver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

// Stands in for the folder dialog: counts its openings and answers with the
// folder given (none when empty).
class FolderStub {
 public:
  // The installed function captures this, so the stub must outlive any form that may call it. The
  // tests declare it first, which makes it the last to be destroyed.
  explicit FolderStub(QString answer) : FAnswer(std::move(answer))
  {
    // Read before the next line overwrites it; the destructor puts it back for the following test.
    FSaved = ScanTargetFolderDialog();
    ScanTargetFolderDialog() = [this](const QString& title, const QString& prompt,
                                      const QString& start, QString& folder) {
      ++Opened;
      Title = title;
      Prompt = prompt;
      Start = start;
      // The opening and its texts are recorded before this point, so a declined choice counts too.
      // The caller's folder is then left untouched.
      if (FAnswer.isEmpty())
        return false;
      folder = FAnswer;
      return true;
    };
  }
  ~FolderStub() { ScanTargetFolderDialog() = FSaved; }

  int Opened = 0;
  QString Title;
  QString Prompt;
  QString Start;

 private:
  QString FAnswer;
  TSelectFolderFunc FSaved;
};

TSaveOptionsImage JpegOptions()
{
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  options.SelectedType = vifJPG;
  // A recognisable value, used to show that choosing or editing PNG leaves the JPEG settings
  // alone.
  options.JPG.Compression = 55;
  return options;
}

TEST(ScanTargetDialog, OkWritesBackTheChoices)
{
  FolderStub stub("/srv/scans");
  QString folder = "/home/u/";
  bool ask = false;
  int index = 1;
  TSaveOptionsImage options = JpegOptions();
  WhenModal([&stub](QWidget* dialog) {
    auto* form = qobject_cast<TfmScanner*>(dialog);
    ASSERT_NE(form, nullptr);
    // The folder dialog opens once the window is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stub.Opened == 1; }, 30000));
    form->ChkAsk->setChecked(true);
    // Moves the format from 1 (JPEG) to 2 (PNG); the index and the options' SelectedType must both
    // follow.
    form->CobFileFormat->setCurrentIndex(2);
    ClickButton(dialog, "OK");
  });
  ASSERT_TRUE(TfmScanner::Execute(folder, ask, index, options));
  EXPECT_EQ(folder, "/srv/scans/") << "with a trailing separator";
  EXPECT_TRUE(ask);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(options.SelectedType, vifPNG);
  EXPECT_EQ(options.JPG.Compression, 55);
  EXPECT_EQ(stub.Opened, 1);
  EXPECT_EQ(stub.Title, "Browse for Target Folder");
  EXPECT_EQ(stub.Prompt, "Please select target folder:");
  EXPECT_EQ(stub.Start, "/home/u/");
}

TEST(ScanTargetDialog, CancelChangesNothingEvenAfterAFolderWasChosen)
{
  FolderStub stub("/srv/scans");
  QString folder = "/home/u/";
  bool ask = true;
  int index = 1;
  TSaveOptionsImage options = JpegOptions();
  WhenModal([&stub](QWidget* dialog) {
    auto* form = qobject_cast<TfmScanner*>(dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stub.Opened == 1; }, 30000));
    // Proves that the form had taken the new folder, so the unchanged value after Execute is due
    // to Cancel and not to a choice that never arrived.
    EXPECT_EQ(form->TargetFolder(), "/srv/scans/");
    EXPECT_EQ(form->GbTargetFolder->LbCaption(), "/srv/scans/");
    // Ask starts as true here and the format as 1, so both edits differ from the input and would
    // show if Cancel let them through.
    form->ChkAsk->setChecked(false);
    form->CobFileFormat->setCurrentIndex(0);
    ClickButton(dialog, "Cancel");
  });
  EXPECT_FALSE(TfmScanner::Execute(folder, ask, index, options));
  EXPECT_EQ(folder, "/home/u/");
  EXPECT_TRUE(ask);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(options.SelectedType, vifJPG);
}

TEST(ScanTargetDialog, TheFolderDialogOpensOnShowAfterOptionsAndOnBrowseOnly)
{
  FolderStub stub("");  // the user closes it without a choice
  TfmScanner form;
  form.Prepare("/home/u/", false, 1, JpegOptions());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The opening comes through the event loop and not within show(), so it is waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return stub.Opened == 1; }, 30000)) << "on the first show";
  EXPECT_EQ(form.TargetFolder(), "/home/u/") << "no choice keeps the folder";

  // Activated again (as after the folder dialog itself): no new opening.
  form.hide();
  form.show();
  form.activateWindow();
  // Gives a wrongly repeated opening time to happen before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(stub.Opened, 1);

  // Even a cancelled options dialog is followed by the folder dialog. The click returns after both
  // have closed, so the count goes from 1 to 2 without a wait.
  WhenModal([](QWidget* dialog) { ClickButton(dialog, "Cancel"); }, &form);
  form.BtnOptions->click();
  EXPECT_EQ(stub.Opened, 2) << "after the options dialog closed";

  form.GbTargetFolder->Button()->click();
  EXPECT_EQ(stub.Opened, 3) << "on Browse";
}

TEST(ScanTargetDialog, OptionsShowOnlyThePageOfTheChosenFormat)
{
  FolderStub stub("");
  TfmScanner form;
  form.Prepare("/tmp/", false, 1, JpegOptions());
  // Differs from the prepared JPEG, so the page shown must follow the combo box and not the
  // options passed in.
  form.CobFileFormat->setCurrentIndex(2);
  WhenModal(
    [](QWidget* dialog) {
      auto* options = qobject_cast<TfmOptionsImage*>(dialog);
      ASSERT_NE(options, nullptr);
      EXPECT_EQ(options->PageControl->currentIndex(), 2) << "the PNG page";
      // With the tabs hidden, the user cannot switch to another format's page from here.
      EXPECT_FALSE(options->PageControl->tabBar()->isVisible());
      options->ChkPngTransparency->setChecked(true);
      ClickButton(dialog, "OK");
    },
    &form);
  // Blocks until the handler above has pressed OK; the form's options can then be read directly.
  form.EditOptions();
  EXPECT_EQ(form.Options().SelectedType, vifPNG);
  EXPECT_TRUE(form.Options().PNG.Transparency);
  EXPECT_EQ(form.Options().JPG.Compression, 55) << "the other pages stay";
}

}  // namespace
