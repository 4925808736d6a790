/*
 * Checks the hot key and delay lists of the capture options. It covers the order of the hot key
 * texts, the item preselected for a stored value, and how a shortcut splits into a key and at most
 * one modifier.
 */
#include "app/logic/capture_options.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureOptions, HotKeyListRunsThroughTheFunctionKeysByModifier)
{
  // Twelve keys for each of four modifier groups, so the index is group * 12 + key - 1. Ctrl is
  // group 2, and Ctrl+F12 sits at 24 + 11 = 35.
  const QStringList texts = HotKeyItemTexts();
  ASSERT_EQ(texts.size(), kHotKeyCount);
  EXPECT_EQ(texts[0], "F1");
  EXPECT_EQ(texts[kDefaultHotKeyIndex], "F11");
  EXPECT_EQ(texts[12], "Shift+F1");
  EXPECT_EQ(texts[24 + 11], "Ctrl+F12");
  EXPECT_EQ(texts[47], "Alt+F12");
  // Each text turns back into its own shortcut.
  for (int i = 0; i < kHotKeyCount; ++i)
    EXPECT_EQ(TextToShortCut(texts[i]), HotKeyItem(i)) << texts[i].toStdString();
}

struct PreselectRow {
  const char* name;
  TShortCut hotkey;
  int delay;
  int hotkeyIndex;
  int delayIndex;
};
PICROVA_PRINT_ROW_BY_NAME(PreselectRow)

class CapturePreselectTest : public ::testing::TestWithParam<PreselectRow> {};

TEST_P(CapturePreselectTest, Items)
{
  const PreselectRow& row = GetParam();
  EXPECT_EQ(HotKeyItemIndex(row.hotkey), row.hotkeyIndex);
  EXPECT_EQ(DelayItemIndex(row.delay), row.delayIndex);
}

// A hot key not in the list gives index 10, which is F11. A delay between two items takes the
// lower one: 7 gives index 4, the same as 5. Values outside the list go to the first or last item.
const PreselectRow kPreselectRows[] = {
  {"NoHotKeyIsF11", 0, 1, 10, 0},
  {"PlainKey", Qt::Key_F3, 5, 2, 4},
  {"ShiftKey", int(Qt::ShiftModifier) | Qt::Key_F2, 10, 13, 5},
  {"AltKey", int(Qt::AltModifier) | Qt::Key_F12, 120, 47, 9},
  {"KeyNotOfferedFallsBackToF11", int(Qt::ControlModifier | Qt::ShiftModifier) | Qt::Key_F1, 2,
   10, 1},
  {"LetterNotOfferedFallsBackToF11", Qt::Key_A, 3, 10, 2},
  {"DelaySevenIsFive", Qt::Key_F11, 7, 10, 4},
  {"DelayZeroIsTheFirst", Qt::Key_F11, 0, 10, 0},
  {"NegativeDelayIsTheFirst", Qt::Key_F11, -5, 10, 0},
  {"DelayAboveTheLastIsTheLast", Qt::Key_F11, 1000, 10, 9},
  {"DelayBetweenTwoIsTheLower", Qt::Key_F11, 59, 10, 7},
};
INSTANTIATE_TEST_SUITE_P(Rows, CapturePreselectTest, ::testing::ValuesIn(kPreselectRows));

TEST(CaptureOptions, OneModifierRegistersWithItAnyOtherSetWithNone)
{
  EXPECT_EQ(HotKeyModifierOf(Qt::Key_F5), THotKeyModifier::hmNone);
  EXPECT_EQ(HotKeyModifierOf(int(Qt::ShiftModifier) | Qt::Key_F5), THotKeyModifier::hmShift);
  EXPECT_EQ(HotKeyModifierOf(int(Qt::ControlModifier) | Qt::Key_F5), THotKeyModifier::hmCtrl);
  EXPECT_EQ(HotKeyModifierOf(int(Qt::AltModifier) | Qt::Key_F5), THotKeyModifier::hmAlt);
  // Two modifiers at once count as none, yet the key itself is still found.
  EXPECT_EQ(HotKeyModifierOf(int(Qt::AltModifier | Qt::ControlModifier) | Qt::Key_F5),
            THotKeyModifier::hmNone);
  EXPECT_EQ(HotKeyKeyOf(int(Qt::AltModifier | Qt::ControlModifier) | Qt::Key_F5), Qt::Key_F5);
}

}  // namespace
