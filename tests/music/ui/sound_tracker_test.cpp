/*
 * Checks the sound position slider by what it paints, how the mouse drags it and how the arrow
 * keys step it. Painting is read back pixel by pixel, from a page image filled through Print and
 * from a grab of the widget. The mouse tests share TDragged, which sends events to the control and
 * records the position at each OnPosChange. The keyboard test takes one table row at a time, each
 * on a fresh control.
 */
#include "music/ui/sound_tracker.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <optional>

namespace {

// QImage::pixel gives an RGB32 pixel with alpha 255, so a control colour needs the same top byte
// to compare equal.
QRgb Rgb(TColor c)
{
  return 0xFF000000u | color::ToQRgb(c);
}

// The tracker printed onto a page image through a bitmap target.
QImage Printed(TSoundTracker& tracker)
{
  QImage page(tracker.size(), QImage::Format_RGB32);
  // Blue differs from the white track, so a spot that Print leaves unpainted does not pass for
  // track.
  page.fill(qRgb(0, 0, 255));
  TCanvas canvas;
  EXPECT_TRUE(canvas.Begin(&page));
  TTargetInfo target(tdBitmap, 96, &canvas);
  target.OutRect = page.rect();
  tracker.Print(&target);
  canvas.Release();
  return page;
}

// Columns of the middle row whose colour is `c`.
QList<int> ColumnsOf(const QImage& image, QRgb c)
{
  QList<int> columns;
  const int y = image.height() / 2;
  for (int x = 0; x < image.width(); ++x)
    if (image.pixel(x, y) == c)
      columns << x;
  return columns;
}

QList<int> Range(int first, int last)
{
  QList<int> r;
  for (int x = first; x <= last; ++x)
    r << x;
  return r;
}

TEST(SoundTracker, CreateState)
{
  TSoundTracker tracker;
  EXPECT_EQ(tracker.size(), QSize(200, 10));
  EXPECT_TRUE(tracker.isEnabled()) << "it takes input, so it enables itself";
  EXPECT_EQ(tracker.focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(tracker.Min(), 0);
  EXPECT_EQ(tracker.Max(), 1000);
  EXPECT_EQ(tracker.Position(), 0);
  EXPECT_EQ(tracker.StepSize, 5000);
  EXPECT_FALSE(tracker.WantTracking);
  tracker.SetPosition(700);
  // 700 lies above the new range, so limiting it would give 300; the expected 100 shows a reset
  // instead.
  tracker.Setup(100, 300);
  EXPECT_EQ(tracker.Position(), 100) << "a new range starts at its minimum";
}

TEST(SoundTracker, PaintsTheSlideOnABitmapWhereTheScreenShowsIt)
{
  TSoundTracker tracker;
  tracker.resize(124, 12);
  tracker.Setup(0, 100);
  tracker.SetPosition(50);
  tracker.SetColor(color::clMoneyGreen);
  tracker.show();
  // Left edge 2 + Round(50 * (124 - 24) / 100): columns 52 to 71.
  const QImage page = Printed(tracker);
  const QRgb face = Rgb(ButtonFaceColor());
  // The slide is 20 columns wide; its outer ones, 52 and 71, carry the light and dark edges, which
  // leaves 18 in the face colour.
  EXPECT_EQ(ColumnsOf(page, face), Range(53, 70)) << "inside the slide's edges";
  EXPECT_EQ(page.pixel(60, 2), Rgb(ButtonHighlightColor())) << "light upper edge";
  EXPECT_EQ(page.pixel(52, 5), Rgb(ButtonHighlightColor())) << "light left edge";
  EXPECT_EQ(page.pixel(60, 9), Rgb(ButtonShadowColor())) << "dark lower edge";
  EXPECT_EQ(page.pixel(71, 5), Rgb(ButtonShadowColor())) << "dark right edge";
  EXPECT_EQ(page.pixel(30, 5), qRgb(255, 255, 255)) << "white track on paper";

  const QImage screen = tracker.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(ColumnsOf(screen, face), Range(53, 70)) << "the same slide on the screen";
  EXPECT_EQ(screen.pixel(30, 5), Rgb(tracker.Color())) << "in the screen's colours";

  // Positions outside the range paint at its ends.
  tracker.SetPosition(1000);
  // 1000 counts as 100, so the slide starts at 2 + 100 = 102 and ends at 121, with its face
  // between.
  EXPECT_EQ(ColumnsOf(Printed(tracker), face), Range(103, 120));
}

TEST(SoundTracker, PaintsNoSlideWithoutARange)
{
  TSoundTracker tracker;
  tracker.resize(124, 12);
  tracker.Setup(0, 0);
  tracker.show();
  const QImage page = Printed(tracker);
  int notTrack = 0;
  for (int y = 2; y < page.height() - 2; ++y)
    for (int x = 2; x < page.width() - 2; ++x)
      notTrack += page.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_EQ(notTrack, 0) << "only the white track inside the border";
}

TEST(SoundTracker, FocusedSlideTakesItsColour)
{
  QWidget window;
  window.resize(200, 40);
  auto* tracker = new TSoundTracker(&window);
  tracker->setGeometry(10, 10, 124, 12);
  tracker->Setup(0, 100);
  tracker->ColorSlide = color::RGB(200, 30, 30);
  window.show();
  QApplication::setActiveWindow(&window);
  tracker->setFocus();
  // Focus arrives through the event loop once the window is active, so events must be served
  // before the grab; 30 seconds is just the limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tracker->hasFocus(); }, 30000));
  const QImage screen = tracker->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // At position 0 the slide covers columns 2 to 21, so column 10 is inside its face.
  EXPECT_EQ(screen.pixel(10, 5), qRgb(200, 30, 30));
}

// Mouse events straight to the control, with the buttons they carry.
void Mouse(QWidget& w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons)
{
  const QPointF at(x, w.height() / 2);
  // A move has no button of its own but carries the held ones; a release names its button, which
  // is already gone from the held set.
  QMouseEvent event(type, at, w.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

// A shown tracker with its reports recorded. The mouse holds the slide by its middle, so the
// position is x minus 10, limited to the range: x = 40 gives 30.
struct TDragged {
  TSoundTracker tracker;
  QList<std::int64_t> events;

  TDragged()
  {
    tracker.resize(120, 10);  // travel 100: one pixel is one step of a 0-100 range
    tracker.Setup(0, 100);
    tracker.OnPosChange = [this](TSoundTracker* sender) {
      EXPECT_EQ(sender, &tracker);
      events << tracker.Position();
    };
    tracker.show();
  }
  void Press(int x) { Mouse(tracker, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton); }
  void Move(int x) { Mouse(tracker, QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton); }
  void Release(int x) { Mouse(tracker, QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton); }
};

TEST(SoundTracker, PressJumpsAndDragStartsAfterTwoPixels)
{
  TDragged d;
  d.tracker.WantTracking = true;
  d.Press(40);
  EXPECT_EQ(d.tracker.Position(), 30) << "the position jumps to the mouse";
  EXPECT_TRUE(d.events.isEmpty()) << "but reports only later";
  d.Move(41);
  EXPECT_FALSE(d.tracker.Dragging());
  EXPECT_EQ(d.tracker.Position(), 30) << "one pixel is no drag";
  EXPECT_TRUE(d.events.isEmpty());
  d.Move(42);
  EXPECT_TRUE(d.tracker.Dragging());
  EXPECT_EQ(d.tracker.Position(), 32);
  d.tracker.SetPosition(90);
  EXPECT_EQ(d.tracker.Position(), 32) << "the player's updates wait while the mouse drags";
  d.Move(60);
  // The release sets the position from its own x, 70 - 10 = 60, and reports it although no move
  // went there.
  d.Release(70);
  EXPECT_FALSE(d.tracker.Dragging());
  EXPECT_EQ(d.tracker.Position(), 60);
  EXPECT_EQ(d.events, QList<std::int64_t>({32, 50, 60})) << "each move, then the release";
  d.tracker.SetPosition(90);
  EXPECT_EQ(d.tracker.Position(), 90);
}

TEST(SoundTracker, WithoutTrackingOnlyTheReleaseReports)
{
  TDragged d;
  d.Press(20);
  d.Move(30);
  // 200 - 10 = 190 is cut to 100; the release at -30 gives -40, which is cut to 0.
  d.Move(200);
  EXPECT_EQ(d.tracker.Position(), 100) << "limited to the maximum";
  EXPECT_TRUE(d.events.isEmpty());
  d.Release(-30);
  EXPECT_EQ(d.events, QList<std::int64_t>({0})) << "limited to the minimum";

  // A click without a move reports once too.
  d.Press(60);
  // The press already put the position at 50, so this report comes without a change of value.
  d.Release(60);
  EXPECT_EQ(d.events, QList<std::int64_t>({0, 50}));
}

struct KeyRow {
  const char* name;
  std::int64_t start;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::int64_t result;
  // Whether OnPosChange is expected, which is not the same as a changed position: an arrow at the
  // end of the range reports too.
  bool reported;
};
PICROVA_PRINT_ROW_BY_NAME(KeyRow)

class SoundTrackerKeys : public ::testing::TestWithParam<KeyRow> {};

TEST_P(SoundTrackerKeys, ArrowsStepWithinTheRange)
{
  const KeyRow& row = GetParam();
  TSoundTracker volume;
  volume.Setup(0, 100);
  volume.StepSize = 10;
  volume.SetPosition(row.start);
  int events = 0;
  volume.OnPosChange = [&](TSoundTracker*) { ++events; };
  QTest::keyClick(&volume, row.key, row.modifiers);
  EXPECT_EQ(volume.Position(), row.result);
  EXPECT_EQ(events, row.reported ? 1 : 0);
}

// With a step of 10, 95 would go to 105 and is limited to 100.
INSTANTIATE_TEST_SUITE_P(
    Rows, SoundTrackerKeys,
    ::testing::Values(KeyRow{"left_at_zero_stays", 0, Qt::Key_Left, Qt::NoModifier, 0, true},
                      KeyRow{"left", 50, Qt::Key_Left, Qt::NoModifier, 40, true},
                      KeyRow{"right_to_the_limit", 95, Qt::Key_Right, Qt::NoModifier, 100, true},
                      KeyRow{"right_at_the_limit", 100, Qt::Key_Right, Qt::NoModifier, 100, true},
                      KeyRow{"with_shift_nothing", 50, Qt::Key_Right, Qt::ShiftModifier, 50,
                             false},
                      KeyRow{"with_control_nothing", 50, Qt::Key_Left, Qt::ControlModifier, 50,
                             false},
                      KeyRow{"other_key_nothing", 50, Qt::Key_Up, Qt::NoModifier, 50, false}));

}  // namespace
