/*
 * Checks that the image options dialog edits a copy and writes it back to the caller only on OK.
 * The modal tests queue an action that sets controls and ends the dialog, then look at the return
 * value and the caller's record. The other two call Prepare on a dialog of their own, with no
 * modal loop, and read the controls and Options() directly.
 */
#include "imaging/ui/options_image_dialog.h"

#include "core/controls/control_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the dialog once it is shown modally.
void WhenShown(std::function<void(TfmOptionsImage&)> act)
{
  // Has to be queued before the blocking call, whose event loop runs it. Nothing here closes the
  // dialog: act must end with OK, Cancel or reject, or the call does not return.
  QTimer::singleShot(0, [act] {
    auto* form = qobject_cast<TfmOptionsImage*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    act(*form);
  });
}

TEST(OptionsImageDialog, OkWritesTheEditedCopyBack)
{
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  options.SelectedType = vifPNG;
  WhenShown([](TfmOptionsImage& form) {
    EXPECT_EQ(form.windowTitle(), "Image Format Options");
    // The selected type picks the page: vifPNG opens page 2.
    EXPECT_EQ(form.PageControl->currentIndex(), 2);
    EXPECT_TRUE(form.PageControl->tabBar()->isVisible());
    form.CobPngCompression->setCurrentIndex(9);
    form.CobPngColors->setCurrentIndex(1);
    form.ChkPngInterlaced->setChecked(true);
    // Belongs to a page that is not in front. OK must write it back too, while the untouched JPEG
    // quality stays at 95.
    form.CobBMPColors->setCurrentIndex(0);
    form.BtnOK->click();
  });
  ASSERT_TRUE(TfmOptionsImage::Execute(options, true));
  EXPECT_EQ(options.PNG.Compression, 9);
  EXPECT_EQ(options.PNG.PixelFormat, 1);
  EXPECT_TRUE(options.PNG.Interlaced);
  EXPECT_EQ(options.BMP.PixelFormat, 0);
  EXPECT_EQ(options.JPG.Compression, 95);
  EXPECT_EQ(options.SelectedType, vifPNG);
}

TEST(OptionsImageDialog, CancelLeavesTheOptionsAlone)
{
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  WhenShown([](TfmOptionsImage& form) {
    form.CobBMPColors->setCurrentIndex(0);
    form.TrackBar->setValue(10);
    form.BtnCancel->click();
  });
  // False reports the cancel. The edits made to two pages, 0 and 10, must not reach the caller's 3
  // and 95.
  EXPECT_FALSE(TfmOptionsImage::Execute(options, true));
  EXPECT_EQ(options.BMP.PixelFormat, 3);
  EXPECT_EQ(options.JPG.Compression, 95);
}

TEST(OptionsImageDialog, ExecuteJpgShowsOnlyItsPage)
{
  // Quality 70, progressive on, greyscale off.
  TSaveOptionsJPG jpg{70, true, false};
  WhenShown([](TfmOptionsImage& form) {
    EXPECT_EQ(form.PageControl->currentIndex(), 1);
    // With the tab bar hidden, the user cannot reach the pages of the other formats.
    EXPECT_FALSE(form.PageControl->tabBar()->isVisible());
    EXPECT_EQ(form.TrackBar->value(), 70);
    form.TrackBar->setValue(80);
    // The label follows the slider at once, before OK.
    EXPECT_EQ(form.LbJPGQuality->text(), "Compression Quality (1..100): 80 (use 80 or better!)");
    form.BtnOK->click();
  });
  ASSERT_TRUE(TfmOptionsImage::ExecuteJPG(jpg));
  EXPECT_EQ(jpg.Compression, 80);
  EXPECT_TRUE(jpg.Progressive);
  EXPECT_FALSE(jpg.GrayScale);

  // Second round, from the 80 just written back. It leaves through reject() and not through the
  // Cancel button, and the changes to 5 and greyscale must be dropped all the same.
  WhenShown([](TfmOptionsImage& form) {
    form.TrackBar->setValue(5);
    form.ChkJpgGrayScale->setChecked(true);
    form.reject();
  });
  EXPECT_FALSE(TfmOptionsImage::ExecuteJPG(jpg));
  EXPECT_EQ(jpg.Compression, 80);
  EXPECT_FALSE(jpg.GrayScale);
}

TEST(OptionsImageDialog, ControlsShowTheOptions)
{
  TfmOptionsImage form;
  // Mostly values the controls cannot show: colour formats 9 and -2 for lists with indexes 0 to 4,
  // and PNG compression 12 for a list that ends at 9. In each case the last item is selected, for
  // the negative value as well.
  TSaveOptionsImage options{vifJPG, {9, false}, {33, false, true}, {-2, 12, true, false, false, 0}};
  form.Prepare(options, false);
  EXPECT_EQ(form.CobBMPColors->count(), 5);
  EXPECT_EQ(form.CobBMPColors->itemText(0), "Black and White");
  EXPECT_EQ(form.CobBMPColors->itemText(4), "True Color");
  EXPECT_EQ(form.CobBMPColors->currentIndex(), 4);  // refused: the last item
  EXPECT_EQ(form.CobPngColors->currentIndex(), 4);
  EXPECT_EQ(form.CobPngCompression->currentIndex(), 9);
  EXPECT_EQ(form.CobPngCompression->itemText(7), "7 (default compression)");
  EXPECT_EQ(form.TrackBar->value(), 33);
  EXPECT_EQ(form.TrackBar->tickInterval(), 5);
  EXPECT_EQ(form.LbJPGQuality->text(), "Compression Quality (1..100): 33 (use 80 or better!)");
  EXPECT_TRUE(form.ChkJpgGrayScale->isChecked());
  EXPECT_TRUE(form.ChkPngInterlaced->isChecked());
  // Showing the options changes nothing by itself.
  EXPECT_EQ(form.Options().BMP.PixelFormat, 9);
  // The control shows 9 but the record keeps 12, so an out-of-range value is not silently
  // rewritten by being displayed.
  EXPECT_EQ(form.Options().PNG.Compression, 12);
  // No page belongs to format number 7; the dialog then shows page 2.
  options.SelectedType = TValidImageFormat(7);
  form.Prepare(options, true);
  EXPECT_EQ(form.PageControl->currentIndex(), 2);
}

TEST(OptionsImageDialog, TheColourPanelFollowsTransparency)
{
  TfmOptionsImage form;
  int picks = 0;
  // Stands in for the colour picker, which would otherwise wait for a user. Returning true means
  // that a colour was chosen.
  form.PickColor = [&picks](TColor& colour) {
    ++picks;
    colour = color::RGB(1, 2, 3);
    return true;
  };
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  options.SelectedType = vifPNG;
  options.PNG.Transparency = true;
  form.Prepare(options, true);
  // isVisible() is true only when the parents are shown as well, and the mouse click needs an
  // exposed window.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(form.PnPngColTransparent->isVisible());
  EXPECT_TRUE(form.LbPngColTransparent->isVisible());
  EXPECT_EQ(form.ColorPanel->palette().color(QPalette::Window), QColor(0xFF, 0xC0, 0x6F));

  QTest::mouseClick(form.ColorPanel, Qt::LeftButton);
  EXPECT_EQ(picks, 1);
  // The pick reaches the edited copy at once, without OK.
  EXPECT_EQ(form.Options().PNG.TransparentColor, color::RGB(1, 2, 3));
  EXPECT_EQ(form.ColorPanel->palette().color(QPalette::Window), QColor(1, 2, 3));

  form.ChkPngTransparency->setChecked(false);
  EXPECT_FALSE(form.PnPngColTransparent->isVisible());
  EXPECT_FALSE(form.LbPngColTransparent->isVisible());
  EXPECT_FALSE(form.Options().PNG.Transparency);
  emit form.ColorPanel->Clicked();  // a click that reaches the hidden panel
  // Still 1: the colour is not asked for while transparency is off, even if the signal arrives.
  EXPECT_EQ(picks, 1);
  form.ChkPngTransparency->setChecked(true);
  EXPECT_TRUE(form.PnPngColTransparent->isVisible());
}

}  // namespace
