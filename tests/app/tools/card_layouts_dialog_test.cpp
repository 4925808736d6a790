/*
 * Checks the card layout chooser in two ways: the preview images by single pixels, and the dialog
 * by its selection, its OK button and the index it hands back. Execute blocks until the dialog
 * closes, so the tests that call it first register a step with WhenModal, which acts on the open
 * dialog. The other dialog tests build and show the form themselves and look at it directly.
 */
#include "app/tools/card_layouts_dialog.h"

#include "app/logic/card_layouts.h"
#include "core/controls/color.h"
#include "core/controls/target_info.h"
#include "printing/arrange_layout.h"
#include "tests/app/logic/private_store.h"
#include "tests/core/dialog_driver.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

// qRgb sets full opacity, and QImage::pixel returns the alpha as well, so these match opaque
// pixels alone.
const QRgb kNavy = qRgb(0, 0, 128);
const QRgb kWhite = qRgb(255, 255, 255);

QRgb Rgb(TColor c)
{
  return color::ToQColor(c).rgb();
}

TEST(CardLayoutPreview, SunkenBorderAndOneFrameForEveryCard)
{
  for (const int index : {0, 2, 14}) {
    const QImage preview = CardLayoutPreview(index);
    ASSERT_EQ(preview.size(), QSize(100, 75));
    // Left and top edges in the shadow colour, right and bottom in the highlight.
    EXPECT_EQ(preview.pixel(0, 40), Rgb(ButtonShadowColor())) << index;
    EXPECT_EQ(preview.pixel(50, 0), Rgb(ButtonShadowColor())) << index;
    EXPECT_EQ(preview.pixel(99, 40), Rgb(ButtonHighlightColor())) << index;
    EXPECT_EQ(preview.pixel(50, 74), Rgb(ButtonHighlightColor())) << index;
    // Inside the border, each card's slot has a navy frame around white.
    const TCardLayoutEntry& layout = kCardLayouts[index];
    // The expected slots come from the shared arranging function, so this loop checks the drawing
    // and not the arrangement. Moved by one pixel, the area covers columns 1 to 97 and rows 1 to
    // 72, clear of the border.
    const QList<QRect> cards =
      ArrangeSlotRects(aoAutoLines, layout.Columns * layout.Rows, QRect(0, 0, 97, 72));
    ASSERT_EQ(cards.size(), layout.Columns * layout.Rows);
    for (const QRect& card : cards) {
      const QRect s = card.translated(1, 1);
      EXPECT_EQ(preview.pixel(s.left(), s.center().y()), kNavy) << index;
      EXPECT_EQ(preview.pixel(s.center().x(), s.top()), kNavy) << index;
      // A slot of two pixels or less in either direction is all frame and has no white inside to
      // look at.
      if (s.width() > 2 && s.height() > 2) {
        EXPECT_EQ(preview.pixel(s.left() + 1, s.top() + 1), kWhite) << index;
      }
    }
  }
  // Four cards meet in the middle of the 2 x 2 preview: a frame line there.
  const QImage four = CardLayoutPreview(2);
  // Half of 97 is 48 and half of 72 is 36; the shift by one puts the inner frame lines at column
  // 49 and row 37.
  EXPECT_EQ(four.pixel(49, 20), kNavy);
  EXPECT_EQ(four.pixel(25, 20), kWhite);
  EXPECT_EQ(four.pixel(25, 37), kNavy);
}

class CardLayoutsDialog : public ::testing::Test {
 protected:
  TPrivateStore FStore;
};

TEST_F(CardLayoutsDialog, PreselectsTheIndexAndOkReturnsIt)
{
  WhenModal([](QWidget* dialog) {
    auto* form = qobject_cast<TfmCardLayouts*>(dialog);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ListView->count(), kCardLayoutCount);
    // Both numbers are padded to two places, so the captions line up with "12 x 12".
    EXPECT_EQ(form->ListView->item(2)->text(), " 2 x  2");
    EXPECT_EQ(form->ListView->item(14)->text(), "12 x 12");
    EXPECT_EQ(form->SelectedIndex(), 2);
    EXPECT_TRUE(form->BtnOK->isEnabled());
    ClickButton(dialog, "OK");
  });
  int index = 2;
  EXPECT_TRUE(TfmCardLayouts::Execute(index));
  EXPECT_EQ(index, 2);

  WhenModal([](QWidget* dialog) {
    auto* form = qobject_cast<TfmCardLayouts*>(dialog);
    // Another layout is selected before Cancel, so an index still at 2 shows that the selection
    // was not handed back.
    form->ListView->item(7)->setSelected(true);
    ClickButton(dialog, "Cancel");
  });
  EXPECT_FALSE(TfmCardLayouts::Execute(index));
  EXPECT_EQ(index, 2) << "Cancel leaves the index";
}

// 15 lies just past the last entry, 14, and -1 just before the first. OK follows the selection
// both ways, and building the previews again with a bad index leaves it disabled.
TEST_F(CardLayoutsDialog, AnIndexOutsideTheTableSelectsNothingUntilTheUserPicks)
{
  TfmCardLayouts form;
  form.BuildPreviews(15);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  EXPECT_EQ(form.SelectedIndex(), -1);
  EXPECT_FALSE(form.BtnOK->isEnabled());
  form.ListView->item(14)->setSelected(true);
  EXPECT_TRUE(form.BtnOK->isEnabled());
  form.ListView->clearSelection();
  EXPECT_FALSE(form.BtnOK->isEnabled());
  form.BuildPreviews(-1);
  EXPECT_FALSE(form.BtnOK->isEnabled());
}

TEST_F(CardLayoutsDialog, DoubleClickOnTheSelectedLayoutPressesOk)
{
  WhenModal([](QWidget* dialog) {
    auto* form = qobject_cast<TfmCardLayouts*>(dialog);
    QListWidget* list = form->ListView;
    list->item(1)->setSelected(true);
    // What the view reports for a double click on the item.
    emit list->doubleClicked(list->model()->index(1, 0));
    // The signal is handled before emit returns, so the dialog should be hidden by now. If not, it
    // is rejected here, as Execute would otherwise keep waiting.
    if (form->isVisible()) {
      ADD_FAILURE() << "the double click did not close the dialog";
      form->reject();
    }
  });
  int index = 0;
  EXPECT_TRUE(TfmCardLayouts::Execute(index));
  EXPECT_EQ(index, 1);
}

TEST_F(CardLayoutsDialog, ShowsTwoPreviewsAcrossAndThreeDown)
{
  TfmCardLayouts form;
  form.BuildPreviews(0);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  QListWidget* list = form.ListView;
  const QSize grid = list->gridSize();
  // Two grid cells must fit across but not a third. The height may fall two pixels short of three
  // full cells.
  EXPECT_GE(list->viewport()->width(), 2 * grid.width());
  EXPECT_LT(list->viewport()->width(), 3 * grid.width());
  EXPECT_GE(list->viewport()->height(), 3 * grid.height() - 2);
  EXPECT_EQ(list->iconSize(), QSize(100, 75));
}

}  // namespace
