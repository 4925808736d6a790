/*
 * Drives tool bar buttons with simulated mouse events and with changes to their actions. The
 * parameterized test presses a drop-down button on its face or near its right edge and compares
 * whether the menu opened and how often the action fired. The other test follows buttons and a gap
 * through layout, check state and visibility.
 */
#include "app/ui/tool_bar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses at a point of the button; true when its menu opened meanwhile.
bool PressOpensMenu(TToolButton* AButton, QMenu* AMenu, QPoint AAt)
{
  bool opened = false;
  // The signal comes before the menu is on screen, so the close is put off to the next turn of the
  // event loop. That turn also comes inside a loop run by the menu itself, which would otherwise
  // keep the press from returning.
  QObject::connect(AMenu, &QMenu::aboutToShow, AMenu, [&] {
    opened = true;
    QTimer::singleShot(0, AMenu, [AMenu] { AMenu->close(); });
  });
  QTest::mousePress(AButton, Qt::LeftButton, {}, AAt);
  QTest::mouseRelease(AButton, Qt::LeftButton, {}, AAt);
  QApplication::processEvents();
  // The handler refers to the local variable opened, so it must not outlive this call.
  AMenu->disconnect(AMenu);
  return opened;
}

struct TDropDownCase {
  const char* Name;
  bool Whole;
  bool AtArrow;
  bool MenuOpens;
  int Clicks;
};

class WholeDropDown : public testing::TestWithParam<TDropDownCase> {};

TEST_P(WholeDropDown, PressOpensTheMenuOrClicks)
{
  TToolBar bar(QStringLiteral("bar"));
  QAction action(QStringLiteral("Export"));
  QMenu menu;
  menu.addAction(QStringLiteral("All Titles..."));
  TToolButton* button = bar.AddBtnByAction(&action);
  button->setMenu(&menu);
  button->SetDropDown();
  button->SetWholeDropDown(GetParam().Whole);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  QSignalSpy clicks(&action, &QAction::triggered);
  // Three pixels in from the right edge lies on the arrow part, four from the left on the face.
  const QPoint at = GetParam().AtArrow ? QPoint(button->width() - 3, button->height() / 2)
                                       : QPoint(4, button->height() / 2);
  EXPECT_EQ(PressOpensMenu(button, &menu, at), GetParam().MenuOpens);
  EXPECT_EQ(clicks.count(), GetParam().Clicks);
}

// Only the face press with the whole drop-down off reaches the action, giving one click and no
// menu; the other rows open the menu and click nothing.
INSTANTIATE_TEST_SUITE_P(Presses, WholeDropDown,
                         testing::ValuesIn(std::vector<TDropDownCase>{
                             {"OnFace", true, false, true, 0},
                             {"OnArrowPart", true, true, true, 0},
                             {"OffFace", false, false, false, 1},
                             {"OffArrow", false, true, true, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ToolBar, AddBtnByActionAppendsAButtonOrAGap)
{
  TToolBar bar(QStringLiteral("bar"));
  QAction open(QStringLiteral("Open"));
  open.setToolTip(QStringLiteral("Open a file"));
  open.setCheckable(true);
  TToolButton* first = bar.AddBtnByAction(&open);
  TToolButton* gap = bar.AddBtnByAction(nullptr);
  TToolButton* last = bar.AddBtnByAction(&open);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  EXPECT_EQ(first->defaultAction(), &open);
  EXPECT_EQ(first->text(), "Open");
  EXPECT_EQ(gap->defaultAction(), nullptr);
  EXPECT_EQ(gap->width(), TToolBar::kSeparatorWidth);
  EXPECT_FALSE(gap->isEnabled());
  // QRect::right() is the last pixel inside, so neighbours that touch still pass: a button at 0
  // that is 24 wide ends at 23, and the next starts at 24.
  EXPECT_LT(first->geometry().right(), gap->geometry().left());
  EXPECT_LT(gap->geometry().right(), last->geometry().left());
  // The button follows its action's check and visibility.
  open.setChecked(true);
  EXPECT_TRUE(first->isChecked());
  open.setVisible(false);
  QApplication::processEvents();
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(bar.BtnVisible(first));
  open.setVisible(true);
  QApplication::processEvents();
  EXPECT_TRUE(first->isVisible());
  // A gap has no action to hide it by, so it is hidden through the bar.
  bar.SetBtnVisible(gap, false);
  QApplication::processEvents();
  EXPECT_FALSE(gap->isVisible());
}

}  // namespace
