/*
 * Drives a TBitmapScroller with mouse, wheel and key events and checks what it asks of its owner,
 * what it paints and what it does to its bitmap. The fixture shows a view with a small fitted
 * image and counts the view's callbacks in a TRequests, which the click, wheel and key tests
 * compare with the expected counts. The painting tests grab the viewport and look at single
 * pixels, and the bitmap tests work on a view that is not shown. Event tests need the window
 * exposed first, and the click tests also depend on whether the view has the focus.
 */
#include "imaging/ui/bitmap_scroller.h"

#include "core/text/bd_timer.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The image format is derived from the pixel format and both are handed over together, so that a
// test can ask for pf8bit and start from a paletted image, as the resample test does.
TBitmap Filled(int width, int height, QColor colour, TPixelFormat format = TPixelFormat::pf24bit)
{
  QImage image(width, height, TBitmap::ImageFormatFor(format));
  image.fill(colour);
  return TBitmap(std::move(image), format);
}

// Records the requests the view makes of its owner.
struct TRequests {
  int ZoomIn = 0;
  int ZoomOut = 0;
  int Next = 0;
  int Prev = 0;
  std::vector<Qt::MouseButton> ButtonUps;
  // The key codes as OnKeyDown received them, in order; 0 stands for a key the view has used
  // itself.
  std::vector<int> KeysLeft;
};

// The image of 100 x 80 fits into the view of 200 x 150, so at scale 0 there is nothing to scroll.
// Tests that need scroll bars set scale 4 themselves.
class BitmapScrollerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    View = std::make_unique<TBitmapScroller>();
    View->resize(200, 150);
    View->SetBitmap(Filled(100, 80, Qt::green));
    View->SetScale(0);
    View->SetOnZoomIn([this](TBitmapScroller*) { ++Requests.ZoomIn; });
    View->SetOnZoomOut([this](TBitmapScroller*) { ++Requests.ZoomOut; });
    View->SetOnNextImage([this](TBitmapScroller*) { ++Requests.Next; });
    View->SetOnPrevImage([this](TBitmapScroller*) { ++Requests.Prev; });
    View->SetOnKeyDown([this](TBitmapScroller*, int& key, Qt::KeyboardModifiers) {
      Requests.KeysLeft.push_back(key);
    });
    View->show();
    View->activateWindow();
    // A fatal failure here keeps the test body from running, so the tests can rely on an exposed
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
  }
  QWidget* Port() const { return View->viewport(); }
  // Goes to the viewport, which is the widget of a scroll area that receives the mouse. Whether
  // the click counts as one depends on the focus: without it the first click is spent on focusing.
  void Click(Qt::MouseButton button = Qt::LeftButton)
  {
    QTest::mouseClick(Port(), button, Qt::NoModifier, QPoint(50, 50));
  }
  // Gives the focus without a click, so that the next click already counts.
  void Focus()
  {
    View->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(View->hasFocus());
  }
  // The event is built by hand to choose the angle, the modifiers and the held buttons freely. The
  // pixel delta stays empty, so that the angle alone tells how far the wheel turned.
  void Wheel(int delta, Qt::KeyboardModifiers keys, Qt::MouseButtons buttons = Qt::NoButton)
  {
    const QPointF at(50, 50);
    QWheelEvent event(at, Port()->mapToGlobal(at), QPoint(), QPoint(0, delta), buttons, keys,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Port(), &event);
  }
  // Sends press, release, double click and release, the order in which Qt reports a double click:
  // the double click event takes the place of the second press. The view thus sees two releases,
  // and the first comes before it can know of the double click.
  void DoubleClickAt(Qt::MouseButton button = Qt::LeftButton)
  {
    QTest::mousePress(Port(), button, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(Port(), button, Qt::NoModifier, QPoint(50, 50));
    const QPointF at(50, 50);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, Port()->mapToGlobal(at), button, button,
                    Qt::NoModifier);
    QApplication::sendEvent(Port(), &dbl);
    QTest::mouseRelease(Port(), button, Qt::NoModifier, QPoint(50, 50));
  }

  std::unique_ptr<TBitmapScroller> View;
  TRequests Requests;
};

// ---- clicks

TEST_F(BitmapScrollerTest, FirstClickOnlyFocusesThenClicksZoom)
{
  // Showing and activating the window may already have given the view the focus, which would turn
  // the first click into a zoom.
  View->clearFocus();
  ASSERT_FALSE(View->hasFocus());
  Click();
  EXPECT_TRUE(View->hasFocus());
  EXPECT_EQ(Requests.ZoomIn, 0);
  Click();
  EXPECT_EQ(Requests.ZoomIn, 1);
  Click(Qt::RightButton);
  EXPECT_EQ(Requests.ZoomOut, 1);
}

TEST_F(BitmapScrollerTest, RightClickWithMenuDoesNotZoomOut)
{
  QMenu menu;
  View->SetPopupMenu(&menu);
  // Without the focus the click would be spent on focusing, and the count would stay 0 whatever
  // the menu does.
  Focus();
  Click(Qt::RightButton);
  EXPECT_EQ(Requests.ZoomOut, 0);
}

TEST_F(BitmapScrollerTest, NoZoomWithoutImage)
{
  View->SetBitmap(TBitmap());
  Focus();
  Click();
  EXPECT_EQ(Requests.ZoomIn, 0);
}

TEST_F(BitmapScrollerTest, ButtonUpWaitsQuarterSecondAfterDoubleClick)
{
  TManualTickClock clock(5000);
  // Installed before the view is made anew, so that the new view runs on this clock from its
  // start.
  TScopedTickClock installed(clock);
  View = std::make_unique<TBitmapScroller>();
  View->resize(200, 150);
  View->SetBitmap(Filled(100, 80, Qt::green));
  int doubleClicks = 0;
  View->SetOnDblClick([&](TBitmapScroller*) { ++doubleClicks; });
  View->SetOnButtonUp(
      [this](TBitmapScroller*, Qt::MouseButton button) { Requests.ButtonUps.push_back(button); });
  View->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
  Focus();
  DoubleClickAt();
  EXPECT_EQ(doubleClicks, 1);
  // The first release of the pair came before the double click was known;
  // the release of the double click itself is no click.
  EXPECT_EQ(Requests.ButtonUps.size(), 1u);
  // 200 ms after the double click is still within the quarter second, so the next release is not
  // reported. Another 60 make 260, and the right click after that is.
  clock.Advance(200);
  Click();
  EXPECT_EQ(Requests.ButtonUps.size(), 1u);
  clock.Advance(60);
  Click(Qt::RightButton);
  ASSERT_EQ(Requests.ButtonUps.size(), 2u);
  EXPECT_EQ(Requests.ButtonUps.back(), Qt::RightButton);
  // With button-up handling the owner decides: no zoom requests.
  EXPECT_EQ(Requests.ZoomIn + Requests.ZoomOut, 0);
}

TEST(BitmapScrollerButtonUp, ViewFreedByPumpedEventsIsLeftAlone)
{
  // A plain pointer, because the queued call below deletes the view; an owning pointer would
  // delete it a second time. The QPointer turns null when the view goes and is what the test may
  // still look at afterwards.
  auto* view = new TBitmapScroller();
  QPointer<TBitmapScroller> guard(view);
  view->resize(200, 150);
  view->SetBitmap(Filled(100, 80, Qt::green));
  int calls = 0;
  view->SetOnButtonUp([&](TBitmapScroller*, Qt::MouseButton) { ++calls; });
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  view->setFocus();
  // Queued before the release: runs while the release pumps events.
  QMetaObject::invokeMethod(
      qApp, [view] { delete view; }, Qt::QueuedConnection);
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // The queued delete runs inside this call, while the view is still handling the release. From
  // here on `view` dangles, and the handler must have returned without touching its members or
  // calling OnButtonUp.
  QApplication::sendEvent(view->viewport(), &release);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(calls, 0);
}

TEST_F(BitmapScrollerTest, ButtonUpSkippedWhenPumpedEventsEmptyTheView)
{
  View->SetOnButtonUp(
      [this](TBitmapScroller*, Qt::MouseButton button) { Requests.ButtonUps.push_back(button); });
  Focus();
  TBitmapScroller* view = View.get();
  // Waits in the event queue until the release pumps events. The view then lives on but has no
  // image, so the check for an image has to come after the pumping, or the button-up would still
  // be reported.
  QMetaObject::invokeMethod(
      qApp, [view] { view->SetBitmap(TBitmap()); }, Qt::QueuedConnection);
  Click();
  EXPECT_TRUE(Requests.ButtonUps.empty());
}

// ---- wheel

struct WheelRow {
  const char* name;
  // In the units of Qt's angleDelta: 120 is one notch of a usual wheel, and negative values turn
  // towards the user.
  int delta;
  Qt::KeyboardModifiers keys;
  Qt::MouseButtons buttons;
  // The requests expected from this one event.
  int next, prev, zoomIn, zoomOut;
};
PICROVA_PRINT_ROW_BY_NAME(WheelRow)

class BitmapScrollerWheel : public BitmapScrollerTest,
                            public ::testing::WithParamInterface<WheelRow> {};

// All four counts are compared, so a row also fails when a notch is sent to the wrong request in
// addition to the right one.
TEST_P(BitmapScrollerWheel, RoutesTheNotches)
{
  const WheelRow& row = GetParam();
  Wheel(row.delta, row.keys, row.buttons);
  EXPECT_EQ(Requests.Next, row.next);
  EXPECT_EQ(Requests.Prev, row.prev);
  EXPECT_EQ(Requests.ZoomIn, row.zoomIn);
  EXPECT_EQ(Requests.ZoomOut, row.zoomOut);
}

// The zoom rows turn the same way as the paging rows, so the modifier or the held button alone
// makes the difference. The Shift row shows that no request is made; the movement itself is
// checked in ShiftWheelMovesTheImage. The row names become part of the test names, so they must be
// unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BitmapScrollerWheel,
    ::testing::Values(
        WheelRow{"down_is_next", -120, Qt::NoModifier, Qt::NoButton, 1, 0, 0, 0},
        WheelRow{"up_is_previous", 120, Qt::NoModifier, Qt::NoButton, 0, 1, 0, 0},
        WheelRow{"two_notches", -240, Qt::NoModifier, Qt::NoButton, 2, 0, 0, 0},
        WheelRow{"half_notch_waits", -60, Qt::NoModifier, Qt::NoButton, 0, 0, 0, 0},
        WheelRow{"control_up_zooms_in", 120, Qt::ControlModifier, Qt::NoButton, 0, 0, 1, 0},
        WheelRow{"control_down_zooms_out", -120, Qt::ControlModifier, Qt::NoButton, 0, 0, 0, 1},
        WheelRow{"middle_button_zooms", 120, Qt::NoModifier, Qt::MiddleButton, 0, 0, 1, 0},
        WheelRow{"shift_scrolls_only", -120, Qt::ShiftModifier, Qt::NoButton, 0, 0, 0, 0},
        WheelRow{"alt_does_nothing", -120, Qt::AltModifier, Qt::NoButton, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The view has to keep the rest between events: -60 and -60 make -120, one whole notch and so one
// request.
TEST_F(BitmapScrollerTest, HalfNotchesAddUp)
{
  Wheel(-60, Qt::NoModifier);
  Wheel(-60, Qt::NoModifier);
  EXPECT_EQ(Requests.Next, 1);
}

TEST_F(BitmapScrollerTest, ShiftWheelMovesTheImage)
{
  // At scale 4 the image is 400 x 320, far higher than the view, which gives the vertical bar a
  // range beyond 100. Starting at 100 leaves room both ways.
  View->SetScale(4);
  QScrollBar* bar = View->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 100);
  bar->setValue(100);
  Wheel(-120, Qt::ShiftModifier);
  // One notch moves the bar by 25, and turning down lowers its value.
  EXPECT_EQ(bar->value(), 75);
  Wheel(120, Qt::ShiftModifier);
  EXPECT_EQ(bar->value(), 100);
}

// ---- keys

struct KeyRow {
  const char* name;
  // 0 fits the image, so that no bars are needed; 4 makes it larger than the view in both
  // directions.
  float scale;
  Qt::Key key;
  Qt::KeyboardModifiers keys;
  int next, prev;
  bool scrolls;  // a scroll bar moved
  bool used;     // the key reached OnKeyDown as 0
};
PICROVA_PRINT_ROW_BY_NAME(KeyRow)

class BitmapScrollerKeys : public BitmapScrollerTest,
                           public ::testing::WithParamInterface<KeyRow> {};

TEST_P(BitmapScrollerKeys, RoutesTheKey)
{
  const KeyRow& row = GetParam();
  View->SetScale(row.scale);
  // Starting away from the ends lets a key move the bars either way. At scale 0 the bars have no
  // range and cut the 50 down, so the position to compare with is read back instead of taken as
  // 50.
  View->horizontalScrollBar()->setValue(50);
  View->verticalScrollBar()->setValue(50);
  const QPoint before(View->horizontalScrollBar()->value(), View->verticalScrollBar()->value());
  Focus();
  QTest::keyClick(View.get(), row.key, row.keys);
  EXPECT_EQ(Requests.Next, row.next);
  EXPECT_EQ(Requests.Prev, row.prev);
  const QPoint after(View->horizontalScrollBar()->value(), View->verticalScrollBar()->value());
  EXPECT_EQ(after != before, row.scrolls);
  // A modifier comes as a key of its own first.
  ASSERT_FALSE(Requests.KeysLeft.empty());
  EXPECT_EQ(Requests.KeysLeft.back() == 0, row.used);
}

// The arrow keys depend on the bars: they scroll while there is something to scroll and page
// otherwise, and Shift makes them page in both cases. Space and Page Down page even with bars. A
// key the view has no use for must reach the owner with its code unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, BitmapScrollerKeys,
    ::testing::Values(
        KeyRow{"right_fitted_is_next", 0, Qt::Key_Right, Qt::NoModifier, 1, 0, false, true},
        KeyRow{"left_fitted_is_previous", 0, Qt::Key_Left, Qt::NoModifier, 0, 1, false, true},
        KeyRow{"down_fitted_is_next", 0, Qt::Key_Down, Qt::NoModifier, 1, 0, false, true},
        KeyRow{"right_with_bars_scrolls", 4, Qt::Key_Right, Qt::NoModifier, 0, 0, true, true},
        KeyRow{"up_with_bars_scrolls", 4, Qt::Key_Up, Qt::NoModifier, 0, 0, true, true},
        KeyRow{"shift_right_with_bars_is_next", 4, Qt::Key_Right, Qt::ShiftModifier, 1, 0, false,
               true},
        KeyRow{"space_with_bars_is_next", 4, Qt::Key_Space, Qt::NoModifier, 1, 0, false, true},
        KeyRow{"backspace_is_previous", 0, Qt::Key_Backspace, Qt::NoModifier, 0, 1, false, true},
        KeyRow{"page_down_is_next", 4, Qt::Key_PageDown, Qt::NoModifier, 1, 0, false, true},
        KeyRow{"page_up_is_previous", 0, Qt::Key_PageUp, Qt::NoModifier, 0, 1, false, true},
        KeyRow{"other_key_passes", 0, Qt::Key_A, Qt::NoModifier, 0, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- painting

QColor PixelAt(TBitmapScroller& view, QPoint at)
{
  // Renders the viewport again on each call, so a change between two calls shows.
  return view.viewport()->grab().toImage().pixelColor(at);
}

// Compares channel by channel and leaves out alpha. The default tolerance takes up rounding in
// blending: 126 passes for 128, 125 does not.
bool Near(QColor a, QColor b, int tolerance = 2)
{
  return std::abs(a.red() - b.red()) <= tolerance &&
         std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(BitmapScrollerPaint, AlphaBlendsOverTheBackground)
{
  TBitmapScroller view;
  view.resize(100, 100);
  view.SetColor(color::RGB(0, 0, 255));
  view.SetUseHalfTone(false);
  QImage image(40, 20, QImage::Format_ARGB32);
  // Red with alpha 0: painting that ignored the alpha would show red here and not the background.
  image.fill(QColor(255, 0, 0, 0));
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x)
      image.setPixelColor(x, y, QColor(255, 0, 0, 128));
  view.SetBitmapScale(TBitmap(std::move(image)), 1);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The image is centred: columns 30..69, rows 40..59.
  EXPECT_TRUE(Near(PixelAt(view, {35, 50}), QColor(0, 0, 255))) << "clear part";
  // Column 60 of the view is column 30 of the image, in its half-clear part. Alpha 128 takes
  // 128/255 of the red and leaves 127/255 of the blue, hence 128, 0, 127.
  EXPECT_TRUE(Near(PixelAt(view, {60, 50}), QColor(128, 0, 127))) << "half part";
  EXPECT_TRUE(Near(PixelAt(view, {10, 10}), QColor(0, 0, 255))) << "background";
}

TEST(BitmapScrollerPaint, TransparentColourShowsTheBackground)
{
  TBitmapScroller view;
  view.resize(100, 100);
  view.SetColor(color::RGB(0, 0, 255));
  view.SetUseHalfTone(false);
  QImage image(40, 20, TBitmap::ImageFormatFor(TPixelFormat::pf24bit));
  image.fill(QColor(0, 255, 0));
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x)
      image.setPixelColor(x, y, QColor(255, 255, 0));
  TBitmap bitmap(std::move(image), TPixelFormat::pf24bit);
  bitmap.Transparent = true;
  bitmap.TransparentMode = TTransparentMode::tmFixed;
  // The yellow of the right half differs from this green in the red channel alone, so it stays
  // visible only if whole colours are compared.
  bitmap.TransparentColor = color::RGB(0, 255, 0);
  view.SetBitmapScale(bitmap, 1);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_TRUE(Near(PixelAt(view, {35, 50}), QColor(0, 0, 255)));
  EXPECT_TRUE(Near(PixelAt(view, {60, 50}), QColor(255, 255, 0)));
}

TEST(BitmapScrollerPaint, MessageWithoutImage)
{
  TBitmapScroller view;
  view.resize(300, 200);
  view.SetColor(color::RGB(255, 255, 255));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.SetUserMessage("No image");
  const QImage shot = view.viewport()->grab().toImage();
  // Counts pixels of the message's colour. White does not count because its red is 255. The loose
  // limits let in part of the smoothed glyph edges, and the low threshold below leaves room for
  // different fonts.
  int teal = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() < 60 && c.green() > 90 && c.blue() > 90)
        ++teal;
    }
  EXPECT_GT(teal, 20);
  // A picture takes the message away.
  view.SetBitmap(Filled(10, 10, Qt::red));
  EXPECT_TRUE(view.UserMessage().isEmpty());
}

// ---- the bitmap

TEST(BitmapScrollerBitmap, QuarterTurnExchangesTheResolutions)
{
  TBitmapScroller view;
  // Unequal sides and unequal resolutions, so that a missed exchange shows: 30 x 10 at 1000 x 2000
  // must become 10 x 30 at 2000 x 1000, and the turn back must restore both.
  TBitmap bitmap = Filled(30, 10, Qt::red);
  bitmap.XPelsPerMeter = 1000;
  bitmap.YPelsPerMeter = 2000;
  view.SetBitmap(bitmap);
  view.RotateLeft();
  EXPECT_EQ(view.Bitmap().Width(), 10);
  EXPECT_EQ(view.Bitmap().Height(), 30);
  EXPECT_EQ(view.Bitmap().XPelsPerMeter(), 2000);
  EXPECT_EQ(view.Bitmap().YPelsPerMeter(), 1000);
  view.RotateRight();
  EXPECT_EQ(view.Bitmap().Width(), 30);
  EXPECT_EQ(view.Bitmap().XPelsPerMeter(), 1000);
}

TEST(BitmapScrollerBitmap, ResampleMakesTheNewSizeFromPalettedImages)
{
  TBitmapScroller view;
  view.SetBitmap(Filled(40, 20, Qt::red, TPixelFormat::pf8bit));
  int changed = 0;
  // Set after the first bitmap, so that the count covers the resampling alone.
  view.SetOnScaleChanged([&](TBitmapScroller*) { ++changed; });
  view.Resample(20, 10, 5000, 5000, TResamplingFilter::sfTriangle);
  EXPECT_EQ(view.Bitmap().Width(), 20);
  EXPECT_EQ(view.Bitmap().Height(), 10);
  // Resampling can mix colours that a palette does not hold, so the 8 bit image is expected to
  // come back with 24 bits.
  EXPECT_EQ(view.Bitmap().Bitmap().PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(view.Bitmap().XPelsPerMeter(), 5000);
  EXPECT_EQ(changed, 1);
  // A width of 0 has to be refused before the current image is given up, as the check after it
  // shows.
  EXPECT_THROW(view.Resample(0, 10, 5000, 5000, TResamplingFilter::sfTriangle),
               EImageSizeError);
  EXPECT_EQ(view.Bitmap().Width(), 20) << "a failed resample keeps the image";
}

TEST(BitmapScrollerBitmap, PasteTakesTheClipboardImage)
{
  // The unequal sides would reveal an exchange of width and height.
  QImage image(12, 7, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QGuiApplication::clipboard()->setImage(image);
  TBitmapScroller view;
  view.PasteFromClipboard();
  ASSERT_TRUE(view.BitmapValid());
  EXPECT_EQ(view.Bitmap().Width(), 12);
  EXPECT_EQ(view.Bitmap().Height(), 7);
}

}  // namespace

namespace {

struct ShrinkRow {
  const char* name;
  QImage::Format format;
  // Has to be square like the view, or the fitted picture would leave the corners free that the
  // test looks at.
  QSize image;
  bool stripes;  // else all of one colour
};
PICROVA_PRINT_ROW_BY_NAME(ShrinkRow)

class BitmapScrollerShrink : public ::testing::TestWithParam<ShrinkRow> {};

// Fine black and white stripes shrunk to a quarter or less turn grey, and a
// picture of one colour keeps it up to its edges, where the blocks that
// average it are cut short.
TEST_P(BitmapScrollerShrink, FittedPictureIsAveraged)
{
  const ShrinkRow& row = GetParam();
  const QColor plain(200, 100, 50);
  QImage image(row.image, row.format);
  if (row.format == QImage::Format_Indexed8) {
    // An indexed image needs its colour table before pixels are set, and setPixel then takes an
    // index into it, here 0 for black and 1 for white. The other formats take colours, so they are
    // filled in a branch of their own.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, x % 2);
  } else {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixelColor(x, y, !row.stripes ? plain : x % 2 ? Qt::white : Qt::black);
  }
  // Equal parts of 0 and 255 average to about 128. Picking single pixels instead would give black
  // or white, far outside the tolerance of 12.
  const QColor expected = row.stripes ? QColor(128, 128, 128) : plain;
  TBitmapScroller view;
  view.resize(100, 100);
  // The red background differs from both expected colours by more than the tolerance, so an edge
  // the picture fails to cover is noticed.
  view.SetColor(color::RGB(255, 0, 0));
  view.SetBitmapScale(TBitmap(std::move(image)), 0);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QImage shot = view.viewport()->grab().toImage();
  // The picture is square: it fills the view.
  for (const QPoint at : {QPoint(0, 0), QPoint(50, 50), QPoint(99, 99), QPoint(99, 0)})
    EXPECT_TRUE(Near(shot.pixelColor(at), expected, 12))
        << at.x() << "," << at.y() << " " << shot.pixelColor(at).name().toStdString();
}

// The view is 100 wide: 400 shrinks to exactly a quarter and 1000 to a tenth. 403 leaves 3 over
// when divided by 4, and 257 leaves 1 over when divided by 2, so blocks of such sizes end short at
// the edges.
INSTANTIATE_TEST_SUITE_P(
    Table, BitmapScrollerShrink,
    ::testing::Values(ShrinkRow{"rgb24_stripes", QImage::Format_RGB888, {400, 400}, true},
                      ShrinkRow{"rgb32_stripes", QImage::Format_RGB32, {1000, 1000}, true},
                      ShrinkRow{"rgb24_cut_blocks", QImage::Format_RGB888, {403, 403}, false},
                      ShrinkRow{"rgb32_cut_blocks", QImage::Format_RGB32, {257, 257}, false},
                      ShrinkRow{"palette_stripes", QImage::Format_Indexed8, {400, 400}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
