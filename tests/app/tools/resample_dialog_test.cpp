#include "app/tools/resample_dialog.h"

#include "core/bitmap.h"
#include "core/message_sink.h"
#include "core/controls/target_info.h"
#include "tests/app/logic/private_store.h"
#include "tests/core/dialog_driver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

// Types into a field and leaves it, as the user does.
void Type(QLineEdit* edit, const QString& text)
{
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Tab);
}

class ResampleDialog : public ::testing::Test {
 protected:
  void SetUp() override
  {
    FForm.Prepare(InitialRebuildSetup(4000, 3000, 3780, 3780, 96, dimPixels));
    FForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
  }
  TPrivateStore FStore;
  TRecordingMessageSink FSink;
  TScopedMessageSink FGuard{&FSink};
  TfmResampleImage FForm;
};

TEST_F(ResampleDialog, PerCentWithTheRatioKeptSetsBothSides)
{
  Type(FForm.EdScaleWidth, "50");
  EXPECT_EQ(FForm.EdWidth->text(), "2000");
  EXPECT_EQ(FForm.EdHeight->text(), "1500");
  EXPECT_EQ(FForm.EdScaleHeight->text(), "50.0");
  FForm.ChkAspectRatio->setChecked(false);
  Type(FForm.EdHeight, "100");
  EXPECT_EQ(FForm.EdWidth->text(), "2000");
  EXPECT_EQ(FForm.EdScaleHeight->text(), "3.3");
}

TEST_F(ResampleDialog, MillimetresAndTheResolutionClamp)
{
  Type(FForm.EdResHorz, "30");
  EXPECT_EQ(FForm.EdResHorz->text(), "72");
  EXPECT_EQ(FForm.Setup().XPelsPerMeter, 2835);
  FForm.CobDimensions->setCurrentIndex(1);
  // 4000 pixels at 72 dpi.
  EXPECT_EQ(FForm.EdWidth->text(), "1410.93");
  Type(FForm.EdWidth, "254");
  EXPECT_EQ(FForm.Setup().Width, 720);
  EXPECT_EQ(FForm.Setup().Height, 540);
  // Shown again from the whole pixels: 720 at 2835 pels per metre.
  EXPECT_EQ(FForm.EdWidth->text(), "253.97");
}

// Enter in the field: the error once, and the dialog stays open on the
// field with its text, for the user to mend; the setup keeps its value.
TEST_F(ResampleDialog, TextThatIsNoNumberIsReportedAndKeepsTheDialogOnTheField)
{
  FForm.EdWidth->setFocus();
  FForm.EdWidth->setText("12a");
  emit FForm.EdWidth->textEdited("12a");
  QTest::keyClick(FForm.EdWidth, Qt::Key_Return);
  ASSERT_EQ(FSink.Messages().size(), 1u);
  EXPECT_EQ(FSink.Messages()[0].msg, "'12a' is not a valid floating point value");
  EXPECT_TRUE(FForm.isVisible());
  EXPECT_EQ(FForm.result(), QDialog::Rejected);
  EXPECT_EQ(FForm.EdWidth->text(), "12a");
  EXPECT_EQ(FForm.focusWidget(), FForm.EdWidth);
  EXPECT_EQ(FForm.Setup().Width, 4000);
  FForm.accept();
  EXPECT_TRUE(FForm.isVisible());
  EXPECT_EQ(FSink.Messages().size(), 1u);
  // Mended, OK goes through.
  FForm.EdWidth->setText("2000");
  emit FForm.EdWidth->textEdited("2000");
  FForm.accept();
  EXPECT_FALSE(FForm.isVisible());
  EXPECT_EQ(FForm.Setup().Width, 2000);
}

// One decimal of a per-cent value fits its field.
TEST_F(ResampleDialog, PerCentFieldsShowTheirDecimal)
{
  Type(FForm.EdScaleWidth, "100");
  EXPECT_EQ(FForm.EdScaleWidth->text(), "100.0");
  EXPECT_EQ(FForm.EdScaleHeight->text(), "100.0");
}

TEST_F(ResampleDialog, TheKeyFiltersFollowTheUnits)
{
  FForm.EdWidth->clear();
  QTest::keyClicks(FForm.EdWidth, "1.5x");
  EXPECT_EQ(FForm.EdWidth->text(), "15") << "pixels: digits only";
  FForm.CobDimensions->setCurrentIndex(1);
  FForm.EdWidth->clear();
  QTest::keyClicks(FForm.EdWidth, "1.5x");
  EXPECT_EQ(FForm.EdWidth->text(), "1.5") << "millimetres: a decimal point too";
}

TEST(ResampleDialogRun, OkTakesTheLastFieldAndTheUnitsAreRemembered)
{
  TPrivateStore store;
  LastResampleUnits() = dimPixels;
  TBitmap bitmap(QImage(400, 300, QImage::Format_RGB888));  // no resolution of its own
  WhenModal([](QWidget* dialog) {
    auto* form = qobject_cast<TfmResampleImage*>(dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EdResHorz->text(), QString::number(ScreenPixelsPerInch()));
    // Typed, and OK pressed while the field still has the focus.
    form->EdWidth->setText("200");
    emit form->EdWidth->textEdited("200");
    form->ChkAntiAlias->setChecked(false);
    ClickButton(dialog, "OK");
  });
  TImgRebuildSetup setup;
  ASSERT_TRUE(TfmResampleImage::Execute(bitmap, setup));
  EXPECT_EQ(setup.Width, 200);
  EXPECT_EQ(setup.Height, 150);
  EXPECT_FALSE(setup.AntiAlias);
  EXPECT_EQ(setup.OriginalWidth, 400);
  EXPECT_EQ(LastResampleUnits(), dimPixels);

  // Cancel: no setup, but the units chosen are kept for the next time.
  WhenModal([](QWidget* dialog) {
    qobject_cast<TfmResampleImage*>(dialog)->CobDimensions->setCurrentIndex(1);
    ClickButton(dialog, "Cancel");
  });
  TImgRebuildSetup untouched;
  EXPECT_FALSE(TfmResampleImage::Execute(bitmap, untouched));
  EXPECT_EQ(untouched.Width, 0);
  EXPECT_EQ(LastResampleUnits(), dimMM);
  WhenModal([](QWidget* dialog) {
    EXPECT_EQ(qobject_cast<TfmResampleImage*>(dialog)->CobDimensions->currentIndex(), 1);
    ClickButton(dialog, "Cancel");
  });
  EXPECT_FALSE(TfmResampleImage::Execute(bitmap, untouched));
  LastResampleUnits() = dimPixels;
}

}  // namespace
