#include "app/logic/hints.h"

#include <gtest/gtest.h>

namespace {

TEST(Hints, ShortcutIsAppendedToTheHint)
{
  EXPECT_EQ(HintWithShortcut("Open", QKeySequence(Qt::CTRL | Qt::Key_O)),
            "Open (" + QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText) +
                ")");
  EXPECT_EQ(HintWithShortcut("Open", QKeySequence()), "Open");
  EXPECT_EQ(HintWithShortcut("", QKeySequence(Qt::Key_F1)), "");
}

TEST(Hints, StyleAnswersTheHintPause)
{
  THintStyle style;
  EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

}  // namespace
