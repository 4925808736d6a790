/*
 * Drives drawn controls through painting, printing and off-screen buffering, then reads the
 * results back as pixels, paint counts and state flags. A small chart class records what each
 * paint saw and can throw or change its own data halfway, while a page fixture bundles an image, a
 * canvas and a print target. A test shows the control, starts a paint with grab(), render() or
 * Print(), and checks both the picture and which target the control is left on. The order matters:
 * a control has to be visible before it prints, and the canvas is released before its image is
 * read. The last part lays out demo controls in both colour schemes and compares the screen with a
 * page printed at twice the size.
 */
#include "core/controls/basic_control.h"

#include "core/controls/control_helpers.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A chart-like control: a work space inside a 4-pixel margin with an axis
// line across its middle.
class TChart : public TBasicControl {
public:
  explicit TChart(QWidget* parent = nullptr) : TBasicControl(parent) {}

  // Counted after the base paint and before the throw, so a paint that fails still counts.
  int paints = 0;
  // The kind of target each paint ran on, in order, which tells print passes from screen passes.
  QList<TTargetDisplay> displays;
  // Modified() as seen inside each paint, taken before this class sets the mark itself.
  QList<bool> modifiedInPaint;
  // Works once: the paint that uses it clears it, so the next paint draws the whole picture.
  bool changeWhilePainting = false;
  // Stays set until the test clears it, so each paint throws in the meantime.
  bool raise = false;
  // Neither the work space nor the axis has this colour in either scheme, so a half picture is
  // easy to recognise.
  QColor firstPassColor = Qt::red;

  void DoPaint() override
  {
    TBasicControl::DoPaint();
    ++paints;
    displays << TargetDisplay();
    modifiedInPaint << Modified();
    if (raise)
      throw std::runtime_error("paint failed");
    QPainter* painter = Canvas()->Painter();
    const QRect out = OutRect();
    if (changeWhilePainting) {
      // Half of a picture, then the data changes under it.
      changeWhilePainting = false;
      painter->fillRect(out, firstPassColor);
      // Set in the middle of the paint, after the red fill. The early return leaves out the work
      // space and the axis, so this pass ends with an unfinished picture.
      SetModified(true);
      return;
    }
    // For an output rectangle at (10, 5) of 60 by 30 this fills x 14 to 65 and y 9 to 30; the
    // pixel tests pick their points from these ranges.
    painter->fillRect(out.adjusted(4, 4, -4, -4), color::ToQColor(colWorkSpace));
    // QRect::center() rounds down. With rows 5 to 34 the centre is 19, so the axis covers rows 19
    // and 20; a control 20 high has it on rows 9 and 10.
    painter->fillRect(QRect(out.left() + 4, out.center().y(), out.width() - 8, 2),
                      color::ToQColor(colAxis));
  }
};

// Blue marks pixels nobody has painted. Tests look for it outside the output rectangle and in a
// window that received no picture.
QImage BlankPage(int w, int h)
{
  QImage page(w, h, QImage::Format_RGB32);
  page.fill(qRgb(0, 0, 255));
  return page;
}

// A page image with a canvas on it and a target of the given kind whose
// output rectangle is the whole page.
struct TPage {
  // The member order counts: destruction runs backwards, so the target goes first, then the
  // canvas, and last the image it paints on.
  QImage image;
  TCanvas canvas;
  // Optional so that it can be built in the constructor body, once the canvas has begun on the
  // image.
  std::optional<TTargetInfo> target;

  TPage(TTargetDisplay display, int w, int h) : image(BlankPage(w, h))
  {
    // The canvas and the target are given addresses of members, so a TPage has to stay where it
    // was built and must not be copied or moved.
    canvas.Begin(&image);
    target.emplace(display, 96, &canvas);
    target->OutRect = image.rect();
  }
  TTargetInfo* Target() { return &*target; }
  QRgb Pixel(int x, int y)
  {
    // Ends the painting before the image is read. Nothing begins the canvas again, so call this
    // after the last Print.
    canvas.Release();
    return image.pixel(x, y);
  }
};

QRgb Rgb(TColor c)
{
  // QImage::pixel returns an alpha of 255 for an opaque image, so the alpha byte is set here to
  // make the two values comparable.
  return 0xFF000000u | color::ToQRgb(c);
}

TEST(BasicControl, CreateState)
{
  TBasicControl control;
  EXPECT_EQ(control.size(), QSize(500, 10));
  EXPECT_FALSE(control.isEnabled()) << "drawn controls start disabled";
  EXPECT_TRUE(control.Printable);
  EXPECT_EQ(control.BorderStyle(), TBorderStyle::bsRaised);
  EXPECT_EQ(control.BkgndColor, bcBlack);
  EXPECT_EQ(control.TargetInfo(), control.ScreenTarget());
  EXPECT_EQ(control.TargetDisplay(), tdScreen);
  EXPECT_TRUE(control.PaintBkgnd());
  EXPECT_FALSE(control.OffScreen());
  EXPECT_FALSE(control.DoubleMap());
  EXPECT_FALSE(control.EraseBkgnd());
  EXPECT_FALSE(control.EraseOnce());
  // A new control counts as changed, so its first paint has something to do.
  EXPECT_TRUE(control.Modified());
  EXPECT_EQ(control.font().family(), PreferredFontName());
  EXPECT_EQ(control.font().pointSize(), 8);
  // The expected colour is read from the palette, so the check does not depend on the desktop
  // theme.
  EXPECT_EQ(control.FocusColor,
            color::FromQColor(QApplication::palette().color(QPalette::Active, QPalette::Highlight)));
  EXPECT_TRUE(control.testAttribute(Qt::WA_OpaquePaintEvent)) << "no erase: it paints all";
  EXPECT_EQ(control.OutRect(), QRect(0, 0, 500, 10));
}

TEST(BasicControl, PrintedOnABitmapIsWhiteWithBlackLinesThenBackOnTheScreen)
{
  TChart chart;
  chart.resize(60, 30);
  chart.SetBorderStyle(TBorderStyle::bsSingle);
  // Dark on purpose: the target has to come out as bcWhite below, although the control itself
  // stays dark for the screen.
  chart.BkgndColor = bcBlack;
  chart.show();

  QImage page = BlankPage(100, 50);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  TTargetInfo target(tdBitmap, 96, &canvas);
  // Covers x 10 to 69 and y 5 to 34 of a larger page. The pixel at (69, 34) is therefore the last
  // one of the border, and (70, 34) must keep the page's blue.
  target.OutRect = QRect(10, 5, 60, 30);
  chart.Print(&target);
  canvas.Release();

  // Just the print is in the list; show() by itself has not led to a paint by this point.
  EXPECT_EQ(chart.displays, QList<TTargetDisplay>{tdBitmap});
  EXPECT_EQ(target.BkgndColor, bcWhite);
  EXPECT_EQ(page.pixel(30, 10), qRgb(255, 255, 255)) << "work space white";
  EXPECT_EQ(page.pixel(30, 20), qRgb(0, 0, 0)) << "axis black";
  EXPECT_EQ(page.pixel(12, 7), qRgb(255, 255, 255)) << "background white";
  EXPECT_EQ(page.pixel(10, 5), qRgb(0, 0, 0)) << "single border black";
  EXPECT_EQ(page.pixel(69, 34), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(9, 5), qRgb(0, 0, 255)) << "nothing outside the output rectangle";
  EXPECT_EQ(page.pixel(70, 34), qRgb(0, 0, 255));

  // Back on its own screen target, in its screen colours.
  EXPECT_EQ(chart.TargetInfo(), chart.ScreenTarget());
  EXPECT_EQ(chart.TargetDisplay(), tdScreen);
  EXPECT_FALSE(chart.Printing());
  // grab() makes the control paint itself on its screen target, which adds the next entry to
  // displays.
  const QImage screen = chart.grab().toImage();
  EXPECT_EQ(chart.displays.last(), tdScreen);
  EXPECT_EQ(screen.pixel(20, 5), qRgb(0, 0, 0)) << "dark work space";
  EXPECT_EQ(screen.pixel(20, 15), qRgb(255, 255, 255)) << "white axis";
  // This point lies inside the one-pixel border but outside the work space, which begins at 4.
  EXPECT_EQ(screen.pixel(2, 2), Rgb(chart.Color())) << "the control's colour";
}

TEST(BasicControl, ForcedScreenColoursOnABitmap)
{
  TChart chart;
  chart.resize(40, 20);
  chart.show();
  TPage page(tdBitmap, 40, 20);
  // Without this flag a bitmap print turns to the white scheme, as the test before shows. With it
  // the target takes over the control's own scheme, dark by default.
  page.target->ForceBkgndColor = true;
  chart.Print(page.Target());
  // Above the axis on rows 9 and 10, so this pixel shows the plain work space.
  EXPECT_EQ(page.Pixel(20, 6), qRgb(0, 0, 0)) << "the dark scheme kept";
  EXPECT_EQ(page.target->BkgndColor, bcBlack);
}

TEST(BasicControl, PrintNeedsAVisiblePrintableControlAndATarget)
{
  TChart chart;
  chart.resize(40, 20);
  TPage page(tdPrinter, 40, 20);
  // One condition fails at a time: first visibility, then Printable, then the target. The last
  // call meets all three, so its single paint shows that nothing else was holding the print back.
  chart.Print(page.Target());
  EXPECT_EQ(chart.paints, 0) << "hidden";
  chart.show();
  chart.Printable = false;
  chart.Print(page.Target());
  EXPECT_EQ(chart.paints, 0) << "not printable";
  chart.Printable = true;
  chart.Print(nullptr);
  EXPECT_EQ(chart.paints, 0);
  chart.Print(page.Target());
  EXPECT_EQ(chart.paints, 1);
}

TEST(BasicControl, FailedPrintStillEndsPrinting)
{
  TChart chart;
  chart.resize(40, 20);
  chart.show();
  TPage page(tdPrinter, 40, 20);
  chart.raise = true;
  // The exception starts in TChart::DoPaint and passes through Print to the caller. On its way out
  // the printing and painting states have to be undone, or the control would stay tied to a target
  // that belongs to the caller.
  EXPECT_THROW(chart.Print(page.Target()), std::runtime_error);
  EXPECT_FALSE(chart.Printing());
  EXPECT_FALSE(chart.Painting());
  EXPECT_EQ(chart.TargetInfo(), chart.ScreenTarget());
  chart.raise = false;
  chart.Print(page.Target());
  // One paint that threw and one that finished make 2.
  EXPECT_EQ(chart.paints, 2) << "the next print runs";
}

TEST(BasicControl, PrintSwitchesVisibleChildControlsToo)
{
  TChart parent;
  parent.resize(60, 30);
  // Both children are owned by the parent through Qt, which deletes them with it.
  auto* child = new TChart(&parent);
  auto* hidden = new TChart(&parent);
  // A child created before its parent is shown appears together with it, unless it was hidden
  // explicitly as here.
  hidden->hide();
  parent.show();
  // No canvas is needed, since this test switches targets without painting. The controls hold the
  // target's address, so it has to live until EndPrint.
  TTargetInfo target(tdPreview, 600, nullptr);
  parent.BeginPrint(&target);
  EXPECT_EQ(child->TargetInfo(), &target);
  EXPECT_TRUE(child->Printing());
  EXPECT_EQ(hidden->TargetInfo(), hidden->ScreenTarget());
  // A width of 3 at 300 dots per inch is 3 * 600 / 300 = 6 pixels at 600.
  EXPECT_EQ(child->PenWidth300(3), 6) << "forwards to the print target";
  // Called on the parent alone; the visible child must be switched back by the same call.
  parent.EndPrint();
  EXPECT_EQ(child->TargetInfo(), child->ScreenTarget());
  EXPECT_FALSE(child->Printing());
  EXPECT_EQ(parent.TargetInfo(), parent.ScreenTarget());
}

TEST(BasicControl, UnmodifiedOffScreenControlOnlyCopiesItsBitmap)
{
  TChart chart;
  chart.resize(40, 20);
  chart.SetOffScreen(true);
  chart.show();
  // The first grab draws into the off-screen bitmap and copies it out; later grabs are compared
  // with this picture.
  const QImage first = chart.grab().toImage();
  ASSERT_EQ(chart.paints, 1);
  EXPECT_FALSE(chart.PaintSkipped());
  EXPECT_EQ(chart.OffScreenBitmap().size(), QSize(40, 20));
  EXPECT_EQ(chart.OffScreenBitmap().format(), QImage::Format_RGB888);
  const QImage second = chart.grab().toImage();
  EXPECT_EQ(chart.paints, 1) << "nothing drawn again";
  EXPECT_TRUE(chart.PaintSkipped());
  EXPECT_EQ(second, first);

  // Printing in between leaves the screen picture; it is still only copied.
  TPage page(tdBitmap, 40, 20);
  // The print runs DoPaint and raises the count to 2, but it draws on the page. The bitmap and its
  // up-to-date state must be left as they were, so the grab that follows adds no paint.
  chart.Print(page.Target());
  EXPECT_EQ(chart.paints, 2);
  EXPECT_EQ(chart.grab().toImage(), first);
  EXPECT_EQ(chart.paints, 2);

  // From here the count goes to 3 for the marked change and to 4 for the resize, which replaces
  // the bitmap by one of the new size.
  chart.ModifyAndInvalidate();
  chart.grab();
  EXPECT_EQ(chart.paints, 3) << "a change paints again";
  chart.resize(50, 20);
  chart.grab();
  EXPECT_EQ(chart.paints, 4) << "a new size paints again";
  EXPECT_EQ(chart.OffScreenBitmap().size(), QSize(50, 20));
}

TEST(BasicControl, ChangeBeforePrintingStillReachesTheScreen)
{
  TChart chart;
  chart.resize(40, 20);
  chart.SetOffScreen(true);
  chart.show();
  chart.grab();
  // The change is still waiting when the print starts. The page gets the new data while the
  // off-screen bitmap holds the old picture, so the print must not use up the mark.
  chart.SetModified(true);
  TPage page(tdBitmap, 40, 20);
  chart.Print(page.Target());
  // Read after the print, so that one more paint can come from the grab alone.
  const int printed = chart.paints;
  chart.grab();
  EXPECT_EQ(chart.paints, printed + 1);
}

TEST(BasicControl, ChangedWhilePaintingPaintsAgainAndNeverShowsTheHalfPicture)
{
  TChart chart;
  chart.resize(40, 20);
  chart.SetOffScreen(true);
  chart.show();
  chart.changeWhilePainting = true;
  QImage window = BlankPage(40, 20);
  // render() draws into an image the test has filled itself. If the control copies nothing, each
  // pixel is still blue, which the loop below checks one by one.
  chart.render(&window);
  EXPECT_EQ(chart.paints, 1);
  EXPECT_TRUE(chart.Modified());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(window.pixel(x, y), qRgb(0, 0, 255)) << "torn bitmap shown at " << x << "," << y;

  // The switch has cleared itself, so this pass draws the complete picture and the copy to the
  // window goes ahead.
  chart.render(&window);
  EXPECT_EQ(chart.paints, 2);
  EXPECT_FALSE(chart.Modified());
  EXPECT_EQ(window.pixel(20, 6), qRgb(0, 0, 0));
  EXPECT_EQ(window.pixel(20, 10), qRgb(255, 255, 255));
  EXPECT_NE(window.pixel(20, 6), qRgb(255, 0, 0));
}

// A control that stops painting when it finds itself changed (a list whose
// line source altered it) must see the change that asked for the paint as
// done, with or without the off-screen bitmap, and a change it makes itself.
class BasicControlModifiedInPaintTest : public ::testing::TestWithParam<bool> {};

TEST_P(BasicControlModifiedInPaintTest, OnlyAChangeDuringThePaintCounts)
{
  TChart chart;
  chart.resize(40, 20);
  chart.SetOffScreen(GetParam());
  chart.show();
  // Uses up the mark that a new control starts with, and gives the first of the two records
  // checked below.
  chart.grab();
  chart.ModifyAndInvalidate();
  ASSERT_TRUE(chart.Modified());
  chart.grab();
  // The control was marked before both paints, yet both records are false: the mark is already
  // cleared when DoPaint reads it.
  ASSERT_EQ(chart.modifiedInPaint.size(), 2);
  EXPECT_FALSE(chart.modifiedInPaint[0]);
  EXPECT_FALSE(chart.modifiedInPaint[1]);
  EXPECT_FALSE(chart.Modified());

  // This paint sets the mark after the clearing, so it is still there at the end. Clearing it when
  // the paint finishes would lose the change and leave the old picture standing.
  chart.changeWhilePainting = true;
  chart.ModifyAndInvalidate();
  chart.grab();
  EXPECT_TRUE(chart.Modified()) << "the change made while painting stays";
}

INSTANTIATE_TEST_SUITE_P(BasicControl, BasicControlModifiedInPaintTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Gives the two cases readable names in place of GoogleTest's default
                           // index.
                           return std::string(info.param ? "OffScreen" : "Direct");
                         });

TEST(BasicControl, DirectPaintingShowsAChangeWhilePaintingAtOnce)
{
  // Without the off-screen bitmap there is nothing to hold back.
  TChart chart;
  chart.resize(40, 20);
  chart.show();
  chart.changeWhilePainting = true;
  QImage window = BlankPage(40, 20);
  chart.render(&window);
  // A complete picture has the white axis at this point; red shows that the unfinished one reached
  // the window.
  EXPECT_EQ(window.pixel(20, 10), qRgb(255, 0, 0));
}

TEST(BasicControl, DoubleMapRedrawsOnlyTheOverlay)
{
  TChart chart;
  chart.resize(40, 20);
  chart.SetOffScreen(true);
  // Has to follow SetOffScreen(true), because the request is refused without an off-screen bitmap,
  // as the plain control below shows.
  chart.SetDoubleMap(true);
  ASSERT_TRUE(chart.DoubleMap());
  int overlays = 0;
  chart.OnPaintDoubleMap = [&](TBasicControl* sender) {
    ++overlays;
    sender->Canvas()->Painter()->fillRect(QRect(0, 0, 3, 3), Qt::green);
  };
  chart.show();
  const QImage first = chart.grab().toImage();
  EXPECT_EQ(chart.paints, 1);
  EXPECT_EQ(overlays, 1);
  EXPECT_EQ(first.pixel(1, 1), qRgb(0, 255, 0));
  // The overlay is in the grabbed picture but not in the stored one. That keeps the stored picture
  // reusable when just the overlay changes.
  EXPECT_NE(chart.OffScreenBitmap().pixel(1, 1), qRgb(0, 255, 0))
      << "the overlay stays out of the first bitmap";
  // Nothing was marked as changed, so DoPaint is skipped, but the handler runs again for each copy
  // to the screen.
  const QImage second = chart.grab().toImage();
  EXPECT_EQ(chart.paints, 1);
  EXPECT_EQ(overlays, 2);
  EXPECT_EQ(second, first);

  TChart plain;
  plain.SetDoubleMap(true);
  EXPECT_FALSE(plain.DoubleMap()) << "double mapping needs the off-screen bitmap";
  // Giving up the off-screen bitmap also switches double mapping off and frees the image.
  chart.SetOffScreen(false);
  EXPECT_FALSE(chart.DoubleMap());
  EXPECT_TRUE(chart.OffScreenBitmap().isNull());
}

TEST(BasicControl, OnPaintAfterThePenIsPrepared)
{
  TChart chart;
  chart.resize(40, 20);
  chart.show();
  QColor penColor;
  int penWidth = 0;
  // Copies the pen out while the paint is running, for checking after it.
  chart.OnPaint = [&](TBasicControl* sender) {
    penColor = sender->Canvas()->Painter()->pen().color();
    penWidth = sender->Canvas()->Painter()->pen().width();
  };
  chart.grab();
  EXPECT_EQ(penColor, QColor(0, 128, 0));
  EXPECT_EQ(penWidth, chart.PenWidth300(3));
}

TEST(BasicControl, CenterTextOutIsRedAndTheOwnFontComesBack)
{
  struct TNotice : TBasicControl {
    void DoPaint() override
    {
      TBasicControl::DoPaint();
      CenterTextOut("Nothing to show");
      // Read after CenterTextOut. The test compares pointers, so the target has to refer to the
      // control's own font object again and not to an equal copy.
      fontAfter = TargetInfo()->Font;
    }
    const QFont* fontAfter = nullptr;
  } notice;
  notice.resize(200, 60);
  notice.show();
  const QImage image = notice.grab().toImage();
  EXPECT_EQ(notice.fontAfter, &notice.font());
  int red = 0;
  QRect ink;
  // Counts the clearly red pixels and grows a rectangle around them. Its centre should lie near
  // (100, 30), the middle of a 200 by 60 control, with 6 pixels of slack for the shape of the
  // letters.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80) {
        ++red;
        ink |= QRect(x, y, 1, 1);
      }
  EXPECT_GT(red, 100);
  EXPECT_NEAR(ink.center().x(), 100, 6);
  EXPECT_NEAR(ink.center().y(), 30, 6);
}

TEST(BasicControl, BorderStyleSetsTheClientMargins)
{
  TBasicControl control;
  EXPECT_EQ(control.contentsMargins().left(), control.PenWidth300(2));
  EXPECT_EQ(control.AdjustClientRect(QRect(0, 0, 20, 20)),
            QRect(0, 0, 20, 20).adjusted(1, 1, -1, -1));
  control.SetBorderStyle(TBorderStyle::bsNone);
  EXPECT_EQ(control.contentsMargins().left(), 0);
  control.SetBorderStyle(TBorderStyle::bsPrintOnly);
  EXPECT_EQ(control.contentsMargins().left(), 0) << "print-only has no border on the screen";
  TTargetInfo printer(tdPrinter, 600, nullptr);
  printer.PixelsPerInch = 600;
  control.show();
  control.BeginPrint(&printer);
  // The border is 2 at 300 dots per inch, so 4 pixels at 600. Taken off each side of a 20-pixel
  // square, that leaves 12 by 12 at (4, 4).
  EXPECT_EQ(control.AdjustClientRect(QRect(0, 0, 20, 20)), QRect(4, 4, 12, 12));
  control.EndPrint();
}

TEST(BasicControl, AutoSizeAnswersTheAlignExtents)
{
  struct TLabelLike : TBasicControl {
    bool GetAlignExtents(QSize& size) override
    {
      TBasicControl::GetAlignExtents(size);
      // Called from SetAutoSize, outside any paint, so measuring cannot count on a painter being
      // open.
      measuredHeight = TextHeightList();
      // Replaces whatever the base class answered; returning true makes the control take this
      // size.
      size = QSize(123, 45);
      return true;
    }
    qreal measuredHeight = 0;
  } label;
  label.SetAutoSize(true);
  EXPECT_EQ(label.size(), QSize(123, 45));
  EXPECT_EQ(label.sizeHint(), QSize(123, 45));
  EXPECT_GT(label.measuredHeight, 0) << "measured on a borrowed screen canvas";
  int w = 10;
  int h = 10;
  TTargetInfo printer(tdPrinter, 600, nullptr);
  label.show();
  label.BeginPrint(&printer);
  // Auto-sizing is refused during a print, so the screen control is not resized to printer
  // measurements, and w keeps its 10.
  EXPECT_FALSE(label.CanAutoSize(w, h));
  label.EndPrint();
  EXPECT_EQ(w, 10);
}

TEST(BasicControl, ColoursPerScheme)
{
  TChart chart;
  chart.resize(20, 20);
  chart.show();
  chart.BkgndColor = bcWhite;
  chart.grab();
  EXPECT_EQ(chart.colWorkSpace, color::clWhite);
  EXPECT_EQ(chart.colAxis, color::clBlack);
  EXPECT_EQ(chart.colAxis3DRear, ButtonShadowColor());
  chart.BkgndColor = bcBlack;
  // BkgndColor is a plain field and assigning it triggers no repaint, so the change is announced
  // here before the colours are read again.
  chart.ModifyAndInvalidate();
  chart.grab();
  EXPECT_EQ(chart.colWorkSpace, color::clBlack);
  EXPECT_EQ(chart.colAxis, color::clWhite);
  EXPECT_EQ(chart.colAxisTicks, color::clBlack);
  EXPECT_EQ(chart.colAxis3DFront, color::RGB(255, 255, 0));
  EXPECT_EQ(chart.colAxis3DRear, color::RGB(0, 0, 128));
  EXPECT_EQ(chart.colDotLine, ButtonShadowColor());
}

TEST(FocusControl, EnabledControlTakesTheFocusOnALeftPress)
{
  QWidget window;
  window.resize(200, 100);
  auto* control = new TFocusControl(&window);
  control->setGeometry(10, 10, 100, 40);
  auto* other = new QWidget(&window);
  other->setFocusPolicy(Qt::StrongFocus);
  window.show();
  // Qt gives a widget the keyboard focus just in the active window, so the test waits for that
  // before it checks hasFocus().
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(control->EraseBkgnd());
  EXPECT_TRUE(control->PaintBkgnd());
  EXPECT_TRUE(control->Ctl3D());
  EXPECT_TRUE(control->testAttribute(Qt::WA_OpaquePaintEvent));

  // The focus starts on another widget, so a later hasFocus() shows that the click moved it.
  other->setFocus();
  QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(control->hasFocus()) << "disabled: no presses arrive";
  control->setEnabled(true);
  QTest::mouseClick(control, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_FALSE(control->hasFocus());
  QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(control->hasFocus());
}

TEST(FocusControl, HelpGoesToTheParentFocusControl)
{
  struct THelpful : TFocusControl {
    bool DoHelp() override { return true; }
  } helpful;
  auto* child = new TFocusControl(&helpful);
  EXPECT_TRUE(child->DoHelp());
  QWidget plain;
  // Its parent is a plain QWidget, so there is no focus control to pass the request to and the
  // answer is false.
  auto* orphan = new TFocusControl(&plain);
  EXPECT_FALSE(orphan->DoHelp());
}

TEST(FocusControl, EraseFillsWithTheControlColour)
{
  struct TBare : TFocusControl {
    // With background painting off and an empty DoPaint, the erase step is all that is left to put
    // the colour on the control.
    TBare() { SetPaintBkgnd(false); }
    void DoPaint() override {}
  } bare;
  bare.resize(20, 20);
  bare.SetColor(color::RGB(0, 200, 0));
  bare.show();
  const QImage image = bare.grab().toImage();
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 200, 0));
}

}  // namespace

namespace {

// ---- how it looks: both colour schemes, the border styles, and the text
// helpers, on the screen and printed at twice the resolution.

class TDemoControl : public TFocusControl {
public:
  // Drawn controls start disabled, so the demo enables itself.
  explicit TDemoControl(QWidget* parent) : TFocusControl(parent) { setEnabled(true); }

  // Inside the border and a margin: the work space.
  QRect WorkSpace() const
  {
    // Each measure here comes from the current target, so the same function lays out both the
    // screen and the print.
    const QRect client = AdjustClientRect(OutRect());
    const int margin = const_cast<TDemoControl*>(this)->TargetInfo()->MMtoPix(1.5f);
    const int header = static_cast<int>(2 * TextHeight());
    return client.adjusted(margin, margin + header, -margin, -margin);
  }

  void DoPaint() override
  {
    TFocusControl::DoPaint();
    QPainter* painter = Canvas()->Painter();
    const QRect work = WorkSpace();
    const QRect client = AdjustClientRect(OutRect());
    const int margin = TargetInfo()->MMtoPix(1.5f);

    // The height works out as the header part of WorkSpace(), two text lines, because work.top()
    // is client.top() plus margin plus header. Both places must use the same margin.
    QRect header(client.left() + margin, client.top() + margin, client.width() - 2 * margin,
                 work.top() - client.top() - margin);
    painter->setPen(color::ToQColor(colAxisText));
    DrawTextWithSideTexts(*Canvas(), "Side texts stay clear of the first line's ends", -1,
                          dtLeft, header, "3 of 7", "12:00");

    painter->fillRect(work, color::ToQColor(colWorkSpace));
    TPaintTool frame;
    frame.Color[bcBlack] = {color::RGB(192, 192, 192), 0, 0};
    frame.Color[bcWhite] = {color::RGB(192, 192, 192), 0, 0};
    frame.PenWidth = 2;
    frame.BrushStyle = TBrushStyle::bsClear;
    SetPaintTool(frame, false);
    // drawRect puts its right edge at left plus width. A work space 100 wide gives left 2 and
    // width 95, so the line falls on column 97, two in from the last column just as on the left.
    painter->drawRect(work.adjusted(2, 2, -3, -3));

    // SetPaintTool has left the frame's pen on the painter, so the axis sets its own.
    painter->setPen(color::ToQColor(colAxis));
    painter->drawLine(work.left() + 4, work.bottom() - 4, work.right() - 4, work.bottom() - 4);
    RotatedTextOut(work.left() + 4, work.bottom() - 6, "Rotated", 90);
    DrawOutlinedTextLines(*Canvas(), true, true, {"Outlined", "lines"}, PenWidth300(3),
                          colAxis3DFront, colDotLine, work.bottom() - 6, work.right() - 6, 0);
    CenterTextOut("Picrova");
  }
};

struct TDemoWindow {
  QWidget window;
  QList<TDemoControl*> controls;

  TDemoWindow()
  {
    const TBorderStyle styles[] = {TBorderStyle::bsSingle, TBorderStyle::bsRaised,
                                   TBorderStyle::bsLowered, TBorderStyle::bsPrintOnly};
    const TBkgndColorType schemes[] = {bcBlack, bcWhite};
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 4; ++col) {
        auto* control = new TDemoControl(&window);
        control->BkgndColor = schemes[row];
        control->SetBorderStyle(styles[col]);
        // Cells are 232 by 142 and controls 224 by 134, which leaves gaps of 8. The window comes
        // to 936 by 292.
        control->setGeometry(8 + col * 232, 8 + row * 142, 224, 134);
        // Filled row by row, so the index is row * 4 + col: 0 is dark with a single border, 1 dark
        // raised, 3 dark print-only and 4 light single.
        controls << control;
      }
    window.resize(8 + 4 * 232, 8 + 2 * 142);
  }
};

TEST(DrawnControlsLook, ScreenAndPrintShowTheSameControls)
{
  TDemoWindow demo;
  demo.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&demo.window));
  QApplication::processEvents();
  const QImage screen = demo.window.grab().toImage();

  // Printed at twice the resolution: white paper, black lines and frames.
  QImage page(demo.window.size() * 2, QImage::Format_RGB32);
  page.fill(Qt::white);
  // 192 dots per inch are 7559.06 per metre, stored as 7559. The target is given 0 as its
  // resolution and must arrive at 192 again.
  page.setDotsPerMeterX(static_cast<int>(192 / 0.0254 + 0.5));
  page.setDotsPerMeterY(page.dotsPerMeterX());
  {
    // The canvas lives in this inner block, so painting has ended before the page is read.
    TCanvas canvas;
    ASSERT_TRUE(canvas.Begin(&page));
    TTargetInfo printer(tdPrinter, 0, &canvas);
    ASSERT_EQ(printer.PixelsPerInch, 192);
    for (TDemoControl* control : demo.controls) {
      const QRect g = control->geometry();
      // Doubles position and size, not the corners, since QRect's right and bottom are one less
      // than the sum. A control at (8, 8) prints at (16, 16) as 448 by 268.
      printer.OutRect = QRect(g.topLeft() * 2, g.size() * 2);
      control->Print(&printer);
    }
  }

  const auto screenAt = [&](const TDemoControl* c, QPoint p) {
    return screen.pixel(c->geometry().topLeft() + p);
  };
  // Here the offset is in page pixels, so callers double a screen offset themselves.
  const auto pageAt = [&](const TDemoControl* c, QPoint p) {
    return page.pixel(c->geometry().topLeft() * 2 + p);
  };
  const TDemoControl* dark = demo.controls[0];
  const TDemoControl* light = demo.controls[4];
  // Asked after the print, when the control is back on its screen target, so the answer is in
  // screen pixels.
  const QRect darkWork = dark->WorkSpace();
  const QPoint inWork = darkWork.topLeft() + QPoint(darkWork.width() / 4, 6);
  EXPECT_EQ(screenAt(dark, inWork), qRgb(0, 0, 0)) << "dark work space on the screen";
  EXPECT_EQ(screenAt(light, inWork), qRgb(255, 255, 255));
  EXPECT_EQ(pageAt(dark, inWork * 2), qRgb(255, 255, 255)) << "white on paper";
  EXPECT_EQ(pageAt(dark, QPoint(0, 0)), qRgb(0, 0, 0)) << "black frame on paper";
  EXPECT_EQ(pageAt(demo.controls[3], QPoint(0, 0)), qRgb(0, 0, 0)) << "print-only frame printed";
  EXPECT_NE(screenAt(demo.controls[3], QPoint(0, 0)), qRgb(0, 0, 0)) << "and not shown";
  EXPECT_EQ(screenAt(demo.controls[1], QPoint(0, 0)),
            0xFF000000u | color::ToQRgb(ButtonHighlightColor()));

  // The pictures are for looking at and no check depends on them. The directory has to exist
  // already, because QImage::save does not create it.
  const QString dir = qEnvironmentVariable("PICROVA_LOOK_DIR");
  if (!dir.isEmpty()) {
    screen.save(dir + "/drawn_controls_grab.png");
    page.save(dir + "/drawn_controls_print.png");
    TBitmap captured;
    CaptureScreenToBitmap(&demo.window, captured);
    captured.Image().save(dir + "/drawn_controls_screen.png");
  }
}

}  // namespace
