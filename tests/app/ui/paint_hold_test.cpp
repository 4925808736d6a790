#include "app/ui/paint_hold.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;
// Longer than any test runs: only the tests' own releases end a hold.
constexpr int kNeverMs = 600000;

class TCountingWidget : public QWidget {
public:
  using QWidget::QWidget;
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

class PaintHold : public ::testing::Test {
protected:
  void SetUp() override
  {
    fWindow.resize(200, 150);
    fWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fWindow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fWindow.paints > 0; }, kWaitMs));
  }
  // Paints are asked for and the events that would carry them are served.
  void AskForAPaint()
  {
    fWindow.update();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  TCountingWidget fWindow;
};

TEST_F(PaintHold, HeldPaintsComeAtTheRelease)
{
  auto hold = std::make_unique<TPaintHold>(fWindow, kNeverMs);
  const int before = fWindow.paints;
  AskForAPaint();
  AskForAPaint();
  EXPECT_EQ(fWindow.paints, before);
  hold.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fWindow.paints > before; }, kWaitMs));
}

TEST_F(PaintHold, ADialogMadeMeanwhilePaints)
{
  const TPaintHold hold(fWindow, kNeverMs);
  QDialog dialog(&fWindow);
  auto* content = new TCountingWidget(&dialog);
  content->resize(80, 60);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(QTest::qWaitFor([&] { return content->paints > 0; }, kWaitMs));
}

TEST_F(PaintHold, ItsLongestTimeEndsTheHoldOnItsOwn)
{
  const TPaintHold hold(fWindow, 1);
  const int before = fWindow.paints;
  // The paint that is asked for during the hold still comes.
  fWindow.update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fWindow.paints > before; }, kWaitMs));
}

}  // namespace
