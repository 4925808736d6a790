/*
 * Checks the lamp by the pixels it draws and by its counts of strip loads and paints. The look
 * test runs once per table row and compares the middle of the drawn lamp with the middle of the
 * expected strip cell. The other tests show that setting a value already held causes neither a
 * load nor a repaint.
 */
#include "app/ui/led.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TCountingLed : public TLed {
 public:
  using TLed::TLed;
  int Paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override
  {
    ++Paints;
    TLed::paintEvent(event);
  }
};

const QColor kBackground(200, 30, 200);

struct TLedCase {
  const char* Name;
  bool On;
  bool Neutral;
  // Index of the 16 pixel wide strip cell the state should show. Cell 2, for example, has its
  // middle at x = 2 * 16 + 8 = 40, y = 8.
  int Cell;
};

class LedLook : public testing::TestWithParam<TLedCase> {};

TEST_P(LedLook, LampInItsCellsColoursWithTheParentAroundIt)
{
  QWidget parent;
  parent.resize(32, 32);
  parent.setAutoFillBackground(true);
  QPalette palette;
  palette.setColor(QPalette::Window, kBackground);
  parent.setPalette(palette);
  TLed led(&parent);
  led.SetLedOn(GetParam().On);
  led.SetNeutral(GetParam().Neutral);
  const QImage shot = parent.grab().toImage();
  const QImage& strip = led.Bitmap();
  ASSERT_EQ(strip.size(), QSize(64, 16));
  // The lamp sits in the middle of the 32 x 32 control.
  EXPECT_EQ(shot.pixelColor(16, 16), strip.pixelColor(GetParam().Cell * 16 + 8, 8));
  // Around the lamp, inside its cell and outside it, the parent shows.
  for (const QPoint at : {QPoint(8, 8), QPoint(23, 23), QPoint(1, 1), QPoint(30, 16)})
    EXPECT_EQ(shot.pixelColor(at), kBackground) << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(States, LedLook,
                         testing::ValuesIn(std::vector<TLedCase>{
                             {"Off", false, false, 0},
                             {"On", true, false, 1},
                             {"NeutralOutranksOn", true, true, 2},
                             {"NeutralWhenOff", false, true, 2},
                         }),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Led, StartsRedOffAndLoadsAStripOnlyForANewColour)
{
  TLed led;
  EXPECT_EQ(led.size(), QSize(32, 32));
  EXPECT_EQ(led.LedColor(), clLedRed);
  EXPECT_FALSE(led.LedOn());
  EXPECT_EQ(led.StripLoads(), 1);
  // Kept by value, so that the yellow strip loaded below does not replace the red one in the
  // comparison.
  const QImage red = led.Bitmap();
  led.SetLedColor(clLedRed);
  EXPECT_EQ(led.StripLoads(), 1);
  led.SetLedColor(clLedYellow);
  EXPECT_EQ(led.StripLoads(), 2);
  EXPECT_NE(led.Bitmap().pixelColor(24, 8), red.pixelColor(24, 8));
  EXPECT_EQ(TLed::StripName(200), "Bmp_LedRed");
  EXPECT_EQ(TLed::StripName(clLedBlue), "Bmp_LedBlue");
}

TEST(Led, RepaintsOnlyForAChange)
{
  QWidget parent;
  TCountingLed led(&parent);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  QApplication::processEvents();
  // Drops the paints that came from showing the window.
  led.Paints = 0;
  led.Toggle();
  // Qt merges pending updates, so without this the two toggles could end in a single paint.
  QApplication::processEvents();
  led.Toggle();
  QApplication::processEvents();
  EXPECT_FALSE(led.LedOn());
  EXPECT_EQ(led.Paints, 2);
  led.SetLedOn(false);
  led.SetNeutral(false);
  QApplication::processEvents();
  EXPECT_EQ(led.Paints, 2);
}

}  // namespace
