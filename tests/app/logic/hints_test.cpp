/*
 * Checks the hint text, the pause the style answers and the event filter without showing a window:
 * the filter is called directly with hand-made events.
 */
#include "app/logic/hints.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QWidget>

namespace {

TEST(Hints, ShortcutIsAppendedToTheHint)
{
  EXPECT_EQ(HintWithShortcut("Open", QKeySequence(Qt::CTRL | Qt::Key_O)),
            "Open (" + QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText) +
                ")");
  EXPECT_EQ(HintWithShortcut("Open", QKeySequence()), "Open");
  // An empty hint stays empty, so no lone shortcut in brackets appears.
  EXPECT_EQ(HintWithShortcut("", QKeySequence(Qt::Key_F1)), "");
}

TEST(Hints, StyleAnswersTheHintPause)
{
  THintStyle style;
  EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

TEST(Hints, FilterTakesEveryHintWhileHintsAreOff)
{
  THintFilter filter;
  QWidget widget;
  widget.setToolTip("Tip");
  QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  filter.SetHintsShown(false);
  EXPECT_TRUE(filter.eventFilter(&widget, &tip));
  QHelpEvent untipped(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  QWidget plain;
  // With hints shown, a tip event for a widget without a tip passes.
  filter.SetHintsShown(true);
  EXPECT_FALSE(filter.eventFilter(&plain, &untipped));
  QEvent other(QEvent::Enter);
  EXPECT_FALSE(filter.eventFilter(&widget, &other));
}

}  // namespace
