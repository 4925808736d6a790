/*
 * Checks how a button picks and paints one of four images held side by side in a strip, and when
 * it reports a click. Each image gets its own solid colour, so a single pixel tells which one is
 * shown. Mouse events are sent straight to the widget and handled before the call returns, so the
 * checks can follow without waiting.
 */
#include "music/ui/focus_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

namespace {

TBitmap Solid(QColor c, int w = 10, int h = 8)
{
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(c);
  return TBitmap(std::move(image));
}

// The index is the image number: normal, mouse over, pressed, disabled.
const QColor kStates[] = {Qt::red, Qt::green, Qt::blue, Qt::gray};

// A button with one solid colour per image.
void FillStrip(TFocusButton& button)
{
  for (int n = 0; n < 4; ++n)
    button.SetGlyphNo(Solid(kStates[n]), n);
}

QRgb Centre(TFocusButton& button)
{
  // On a 24 by 24 button this is pixel (12, 12), inside a centred 10 by 8 image, which covers x 7
  // to 16 and y 8 to 15.
  return button.grab().toImage().pixel(button.width() / 2, button.height() / 2);
}

// The first button is the one that changed, the second set those held after the event: a release
// has left and none, a drag none and left. The point may lie outside the widget.
void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons buttons)
{
  QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

void Enter(QWidget& w)
{
  QEnterEvent event(QPointF(5, 5), QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(&w, &event);
}

void Leave(QWidget& w)
{
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(&w, &event);
}

TEST(FocusButton, StripOfFourImagesSizedByTheFirst)
{
  TFocusButton button;
  EXPECT_EQ(button.size(), QSize(24, 24));
  // The first image set fixes the cell size even when it is not number 0: four cells of 10 make a
  // strip 40 wide. Number 1 covers x 10 to 19, so x 15 falls in it and x 5 in the empty number 0.
  button.SetGlyphNo(Solid(Qt::green), 1);
  ASSERT_EQ(button.Glyph().Image().size(), QSize(40, 8));
  EXPECT_EQ(button.Glyph().Image().pixelColor(15, 4), QColor(Qt::green));
  EXPECT_EQ(button.Glyph().Image().pixelColor(5, 4).alpha(), 0) << "the other images are empty";
  button.SetGlyphNo(Solid(Qt::red), 0);
  button.SetGlyphNo(Solid(Qt::blue), 4);
  EXPECT_EQ(button.Glyph().Image().size(), QSize(40, 8)) << "no fifth image";
  EXPECT_EQ(button.Glyph().Image().pixelColor(5, 4), QColor(Qt::red));

  // A whole strip: each image a quarter of its width.
  QImage strip(48, 12, QImage::Format_ARGB32);
  strip.fill(Qt::yellow);
  // Replaces the strip built so far, so its size is now 48 by 12, not 40 by 8.
  button.SetGlyph(TBitmap(strip));
  EXPECT_EQ(button.Glyph().Image().size(), QSize(48, 12));
}

TEST(FocusButton, ShowsTheImageOfItsStateCentred)
{
  QWidget window;
  // The window owns the button and deletes it at the end of the test.
  auto* button = new TFocusButton(&window);
  FillStrip(*button);
  int clicks = 0;
  button->OnClick = [&](TFocusButton* sender) {
    EXPECT_EQ(sender, button);
    ++clicks;
  };
  window.show();
  EXPECT_EQ(Centre(*button), QColor(Qt::red).rgb());
  EXPECT_EQ(button->grab().toImage().pixelColor(2, 2), window.palette().color(QPalette::Window))
      << "an opaque button fills around its image";

  Enter(*button);
  EXPECT_EQ(button->ShownImage(), TFocusButton::giMouseOver);
  EXPECT_EQ(Centre(*button), QColor(Qt::green).rgb());
  Mouse(*button, QEvent::MouseButtonPress, {12, 12}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(Centre(*button), QColor(Qt::blue).rgb());
  // Held while pressed: outside it shows normal, back over it pressed.
  Mouse(*button, QEvent::MouseMove, {40, 12}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(button->ShownImage(), TFocusButton::giNormal);
  // A leave while the button is held must not end the press, or the move back would not show the
  // pressed image.
  Leave(*button);
  Mouse(*button, QEvent::MouseMove, {12, 12}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(button->ShownImage(), TFocusButton::giDown);
  Mouse(*button, QEvent::MouseButtonRelease, {12, 12}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(clicks, 1);
  // The pointer is still over the button after the release, so it returns to the mouse-over image
  // and not to normal.
  EXPECT_EQ(button->ShownImage(), TFocusButton::giMouseOver);
  Leave(*button);
  EXPECT_EQ(button->ShownImage(), TFocusButton::giNormal);

  // Released outside: no click.
  Mouse(*button, QEvent::MouseButtonPress, {12, 12}, Qt::LeftButton, Qt::LeftButton);
  // x 40 is beyond the 24 pixel width, so the press ends without a click and the count stays at 1.
  Mouse(*button, QEvent::MouseButtonRelease, {40, 12}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(clicks, 1);

  button->setEnabled(false);
  EXPECT_EQ(Centre(*button), QColor(Qt::gray).rgb());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1) << "a disabled button does not click";
}

TEST(FocusButton, TransparentLetsTheParentShowAround)
{
  QWidget window;
  window.resize(60, 40);
  QPalette colors = window.palette();
  colors.setColor(QPalette::Window, QColor(10, 120, 10));
  window.setPalette(colors);
  window.setAutoFillBackground(true);
  auto* button = new TFocusButton(&window);
  FillStrip(*button);
  button->SetTransparent(true);
  window.show();
  // With this attribute set Qt would not paint the parent beneath the button, and the surround
  // would be left undefined.
  EXPECT_FALSE(button->testAttribute(Qt::WA_OpaquePaintEvent));
  // Grabs the window, so that the parent's background is in the picture. The button sits at its
  // origin, so button and window coordinates agree: (2, 2) is beside the image, (12, 12) inside
  // it.
  const QImage shot = window.grab().toImage();
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(10, 120, 10)) << "the parent around the image";
  EXPECT_EQ(shot.pixelColor(12, 12), QColor(Qt::red));
}

}  // namespace
