/*
 * Drives TfmDownSize, the dialog that chooses a target size and whether to keep the file date.
 * Some tests call Prepare and read the controls directly, others go through the modal Execute. A
 * modal call blocks, so the step that answers it is handed to WhenModal before the call that opens
 * the window. The user box lives in the application's registry settings, which is why each test
 * first creates a TPrivateStore.
 */
#include "app/tools/down_size_dialog.h"

#include "app/tools/down_sizer.h"
#include "core/link_label.h"
#include "core/system/user_registry.h"
#include "imaging/bitmap/save_options.h"
#include "imaging/ui/options_image_dialog.h"
#include "tests/app/logic/private_store.h"
#include "tests/core/dialog_driver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

// Types the value into the integer input that comes up, and confirms it.
void AnswerInput(const QString& value)
{
  // Captured by value: the step runs after AnswerInput has returned, when its parameter may be
  // gone.
  WhenModal([value](QWidget* input) {
    auto* edit = input->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(value);
    ClickButton(input, "OK");
  });
}

TEST(DownSizeDialog, ShowsTheOptionAndReturnsTheChoice)
{
  TPrivateStore store;
  TfmDownSize form;
  form.Prepare({ds1024, true});
  EXPECT_TRUE(form.RadSize[ds1024]->isChecked());
  EXPECT_TRUE(form.ChkKeepFileDate->isChecked());
  EXPECT_EQ(form.RadSize[ds320]->text(), "Handheld PC (fits a 240 x 320 screen)");
  // The store is still empty, so the label shows the default box of 320 by 400. The link targets 0
  // and 1 are the numbers EditUserBox takes for width and height.
  EXPECT_EQ(form.LbOther->text(),
            "Limit to Width <a href=\"0\">320</a> and Height <a href=\"1\">400</a>");

  form.RadSize[ds320]->setChecked(true);
  form.ChkKeepFileDate->setChecked(false);
  const TDownSizeOpt chosen = form.Chosen();
  EXPECT_EQ(chosen.DownSize, ds320);
  EXPECT_FALSE(chosen.KeepDateTime);
}

TEST(DownSizeDialog, ExecuteWritesBackOnlyOnOK)
{
  TPrivateStore store;
  TDownSizeOpt option{ds800, false};
  WhenModal([](QWidget* dialog) {
    auto* form = qobject_cast<TfmDownSize*>(dialog);
    ASSERT_NE(form, nullptr);
    form->RadSize[ds1600]->setChecked(true);
    ClickButton(dialog, "Cancel");
  });
  // The step has already checked another size, so an unchanged option shows that Cancel drops the
  // edits.
  EXPECT_FALSE(TfmDownSize::Execute(option));
  EXPECT_EQ(option.DownSize, ds800);

  WhenModal([](QWidget* dialog) {
    auto* form = qobject_cast<TfmDownSize*>(dialog);
    ASSERT_NE(form, nullptr);
    form->RadSize[ds1600]->setChecked(true);
    form->ChkKeepFileDate->setChecked(true);
    ClickButton(dialog, "OK");
  });
  EXPECT_TRUE(TfmDownSize::Execute(option));
  EXPECT_EQ(option.DownSize, ds1600);
  EXPECT_TRUE(option.KeepDateTime);
}

TEST(DownSizeDialog, TheLinksEditTheUserBoxWithinItsBounds)
{
  TPrivateStore store;
  TfmDownSize form;
  form.Prepare({ds640, false});
  AnswerInput("5");
  form.EditUserBox(0);
  EXPECT_TRUE(form.RadSize[dsUser]->isChecked()) << "a link chooses the user box";
  // An input of 5 is raised to the lower bound 10. The height was not edited and reads 400,
  // although the fallback passed here is 0, so both sides are stored together.
  EXPECT_EQ(ReadAppRegInteger(ApplicationTitle(), "DownSizeWidth", 0), 10);
  EXPECT_EQ(ReadAppRegInteger(ApplicationTitle(), "DownSizeHeight", 0), 400);
  AnswerInput("5000");
  form.EditUserBox(1);
  // 5000 is cut to the upper bound 2000.
  EXPECT_EQ(ReadAppRegInteger(ApplicationTitle(), "DownSizeHeight", 0), 2000);
  EXPECT_EQ(form.LbOther->text(),
            "Limit to Width <a href=\"0\">10</a> and Height <a href=\"1\">2000</a>");

  // A cancelled input changes nothing.
  form.RadSize[ds640]->setChecked(true);
  // The radio button was moved back to ds640 first, so a cancelled link must not choose the user
  // box either.
  WhenModal([](QWidget* input) { ClickButton(input, "Cancel"); });
  form.EditUserBox(0);
  EXPECT_TRUE(form.RadSize[ds640]->isChecked());
  EXPECT_EQ(LoadDownSizeUserBox(), (TDownSizeBox{10, 2000}));
}

TEST(DownSizeDialog, OptionsEditTheDownsizersJpegOptionsOnTheirOwnPage)
{
  TPrivateStore store;
  // The function returns a reference to options that outlive the dialog, so a copy is kept here
  // and written back at the end; otherwise the grey scale setting would leak into later tests.
  const TSaveOptionsJPG before = DownsizerSaveOptionsJPG();
  TfmDownSize form;
  form.Prepare({ds640, false});
  WhenModal([](QWidget* dialog) {
    auto* options = qobject_cast<TfmOptionsImage*>(dialog);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->PageControl->currentIndex(), 1) << "the JPG page";
    EXPECT_FALSE(options->PageControl->tabBar()->isVisible());
    options->ChkJpgGrayScale->setChecked(true);
    ClickButton(dialog, "OK");
  });
  // The click returns once the step above has closed the options window.
  form.BtnOptions->click();
  EXPECT_TRUE(DownsizerSaveOptionsJPG().GrayScale);
  EXPECT_EQ(DownsizerSaveOptionsJPG().Compression, before.Compression);
  DownsizerSaveOptionsJPG() = before;
}

}  // namespace
