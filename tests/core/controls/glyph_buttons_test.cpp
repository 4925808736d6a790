/*
 * Checks the buttons with glyphs and the group box with a caption and button, from pure arithmetic
 * up to live widgets. Text cutting, width rounding and layout are tested with fixed numbers that
 * do not depend on installed fonts. The widget tests then measure with the real font and therefore
 * compare relations, such as label before button, instead of exact pixels. Tests that install a
 * help hook or open a modal dialog set that up before the click that triggers it.
 */
#include "core/controls/glyph_buttons.h"

#include <gtest/gtest.h>

#include "core/controls/form_f1help.h"
#include "core/text/text_metrics.h"
#include "tests/core/dialog_driver.h"
#include "tests/support/test_env.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

struct EllipsisCase {
  const char* name;
  const char* text;
  qreal maxWidth;
  const char* expected;
};
PICROVA_PRINT_ROW_BY_NAME(EllipsisCase)

class Ellipsis : public ::testing::TestWithParam<EllipsisCase> {};

TEST_P(Ellipsis, CutsToTheLongestFittingBeginning)
{
  const TFixedTextMetrics metrics(6, 13);
  EXPECT_EQ(EllipsisText(metrics, GetParam().text, GetParam().maxWidth), GetParam().expected);
}

// At 6 pixels a character "Hello world" is 66 wide, so a limit of 66 keeps it whole. At 65 the
// dots count too: "Hello w..." takes 60, one more letter would take 66. At 40, "Hel..." takes 36
// and "Hell..." would take 42. A limit of 5 still yields "H...", which is 24 wide, so the result
// can exceed the limit.
INSTANTIATE_TEST_SUITE_P(
    Texts, Ellipsis,
    ::testing::Values(EllipsisCase{"Fits", "Hello", 30, "Hello"},
                      EllipsisCase{"FitsExactly", "Hello world", 66, "Hello world"},
                      EllipsisCase{"Cut", "Hello world", 40, "Hel..."},
                      EllipsisCase{"CutOneShort", "Hello world", 65, "Hello w..."},
                      EllipsisCase{"AtLeastOneCharacter", "Hello world", 5, "H..."},
                      EllipsisCase{"Empty", "", 0, ""}),
    ::testing::PrintToStringParamName());

struct WidthCase {
  const char* name;
  int w;
  int width;
};
PICROVA_PRINT_ROW_BY_NAME(WidthCase)

class GroupWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(GroupWidth, HoldsCaptionAndGlyph)
{
  EXPECT_EQ(GroupButtonWidth(GetParam().w), GetParam().width);
  EXPECT_GE(GroupButtonWidth(GetParam().w), GetParam().w);
}

// Widths go up to the next multiple of 30 and never below 90: 91 gives 120 and 200 gives 210,
// while 90 and 120 are already multiples and stay.
INSTANTIATE_TEST_SUITE_P(
    Widths, GroupWidth,
    ::testing::Values(WidthCase{"Nothing", 0, 90}, WidthCase{"Short", 60, 90},
                      WidthCase{"Ninety", 90, 90}, WidthCase{"JustOver", 91, 120},
                      WidthCase{"NinetyFive", 95, 120}, WidthCase{"OneTwenty", 120, 120},
                      WidthCase{"Long", 200, 210}),
    ::testing::PrintToStringParamName());

TEST(GroupButtonLayout, ButtonAtTheRightLabelUpToIt)
{
  // The button ends 4 pixels before the right edge: 300 - 4 - 90 = 206. The label starts at 4 and
  // is 198 wide, so it stops at 202, 4 pixels before the button. It is centred on the button's
  // height: 14 + (25 - 15) / 2 = 19.
  const auto layout = LayoutGroupButton(QRect(0, 20, 300, 40), 90, 25, 15);
  EXPECT_EQ(layout.button, QRect(206, 14, 90, 25));
  EXPECT_EQ(layout.label, QRect(4, 19, 198, 15));
}

TEST(BitBtnResource, EveryStyleHasItsGlyph)
{
  // Indexed by the style's numeric value, so the entries must keep the order of the enumeration,
  // with bbsCustom as 0 and no glyph name.
  const char* names[] = {"",
                         "bmpglBtnHelp",
                         "bmpglBtnInfo",
                         "bmpglBtnPlus",
                         "bmpglBtnMinus",
                         "bmpglBtnPrint",
                         "bmpglBtnReport",
                         "bmpglBtnCopy",
                         "bmpglBtnPaste",
                         "bmpglBtnSave",
                         "bmpglBtnOpen",
                         "bmpglBtnNotepad",
                         "bmpglBtnDelete"};
  for (int style = bbsCustom; style <= bbsDelete; ++style) {
    const auto s = static_cast<TBitBtnStyle>(style);
    EXPECT_EQ(TBitBtnResource::ResName(s), names[style]);
    TBitBtnResource button;
    button.SetBitBtnStyle(s);
    EXPECT_EQ(button.ResourceName(), names[style]);
    EXPECT_EQ(button.GlyphWidth(), style == bbsCustom ? 0 : 16) << names[style];
    EXPECT_EQ(button.icon().isNull(), style == bbsCustom) << names[style];
  }
}

TEST(BitBtnResource, StartsCustomAndAnEmptyNameRemovesTheGlyph)
{
  TBitBtnResource button;
  EXPECT_EQ(button.BitBtnStyle(), bbsCustom);
  EXPECT_EQ(button.height(), 25);
  button.SetResourceName("bmpglBtnSave");
  EXPECT_FALSE(button.icon().isNull());
  button.SetResourceName("");
  EXPECT_TRUE(button.icon().isNull());
  EXPECT_EQ(button.GlyphWidth(), 0);
}

TEST(BtnHelp, WithATopicOpensItAndFiresNoClick)
{
  QStringList topics;
  SetHelpHook([&](const QString& topic) { topics << topic; });
  int clicks = 0;
  TBtnHelp button;
  EXPECT_EQ(button.text(), "&Help");
  EXPECT_EQ(button.BitBtnStyle(), bbsHelp);
  // Without a topic the click goes to this handler; once a topic is set, the same click goes to
  // the help hook instead and the count stays at 1.
  button.SetOnClick([&](QObject*) { ++clicks; });
  button.click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(topics.isEmpty());
  button.SetHelpJump("viewer/zoom.html");
  button.click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(topics, QStringList({"viewer/zoom.html"}));
  // The hook refers to the local list, so it must not outlive this test.
  SetHelpHook({});
}

TEST(BtnInfo, ClickEventThenTheAboutBox)
{
  TBtnInfo button;
  EXPECT_EQ(button.text(), "&About...");
  EXPECT_EQ(button.BitBtnStyle(), bbsInfo);
  QStringList order;
  button.SetOnClick([&](QObject*) { order << "click"; });
  // Armed before the click because click() returns only after the about box has closed. The
  // callback runs inside the dialog's loop and closes it, and the shared list proves that the
  // handler ran before the box opened.
  dialogdriver::WhenModal([&](QWidget* dialog) {
    order << dialog->windowTitle();
    dialogdriver::ClickButton(dialog, "Close");
  });
  button.click();
  EXPECT_EQ(order, QStringList({"click", "Program Information"}));
}

class GroupButtonTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    group.setTitle("Folder:");
    group.resize(320, 60);
    group.SetBtnCaption("&Browse...");
    group.show();
  }
  TGroupButton group;
};

TEST_F(GroupButtonTest, LongPathIsShortenedAndCutToTheLabel)
{
  const QString path = "/home/someone/Pictures/2023/Holidays in the mountains/day three/raw";
  group.SetLbCaption(path);
  const QString shown = group.Label()->text();
  EXPECT_NE(shown, path);
  // The full path stays available although the label shows a shortened one, so callers must read
  // LbCaption and not the label's text.
  EXPECT_EQ(group.LbCaption(), path);
  EXPECT_LE(QFontMetrics(group.Label()->font()).horizontalAdvance(shown), group.LabelMaxWidth());
  EXPECT_LE(group.Label()->geometry().right(), group.Button()->geometry().left());
}

TEST_F(GroupButtonTest, ShortCaptionIsShownUnchanged)
{
  group.SetLbCaption("/tmp");
  EXPECT_EQ(group.Label()->text(), "/tmp");
}

TEST_F(GroupButtonTest, WithoutCutOnlyTheEllipsisApplies)
{
  group.SetCanCut(false);
  // 200 characters are meant to be wider than the label, and with no folders to drop only cutting
  // at the end can make them fit.
  group.SetLbCaption(QString(200, 'x'));
  EXPECT_TRUE(group.Label()->text().endsWith("..."));
  EXPECT_TRUE(group.Label()->text().startsWith("xxx"));
}

TEST_F(GroupButtonTest, ButtonWidthIsAMultipleOf30HoldingCaptionAndGlyph)
{
  group.SetBitBtnStyle(bbsOpen);
  group.SetBtnCaption("Choose another folder");
  // The 16 is the glyph's width, which the button needs in addition to its caption.
  const int needed = QFontMetrics(group.Button()->font()).horizontalAdvance("Choose another folder") + 16;
  EXPECT_EQ(group.Button()->width() % 30, 0);
  EXPECT_GE(group.Button()->width(), needed);
  EXPECT_EQ(group.Button()->geometry().right(), group.contentsRect().right() - 4);
}

TEST_F(GroupButtonTest, EnabledIsTheButtonsAndTheColourSurvivesAFontChange)
{
  group.SetEnabled(false);
  EXPECT_FALSE(group.Enabled());
  EXPECT_FALSE(group.isEnabled());
  group.SetEnabled(true);
  group.SetTextColor(Qt::darkRed);
  // Only the size changes, so the colour set before must still be there when the new font has
  // reached the label.
  QFont font = group.font();
  font.setPointSize(font.pointSize() + 3);
  group.setFont(font);
  EXPECT_EQ(group.TextColor(), QColor(Qt::darkRed));
  EXPECT_EQ(group.Label()->font().pointSize(), font.pointSize());
}

TEST_F(GroupButtonTest, ButtonClickReachesTheHandler)
{
  int clicks = 0;
  group.SetOnBtnClick([&](QObject* sender) {
    // The handler receives the inner button as sender, not the group box around it.
    EXPECT_EQ(sender, group.Button());
    ++clicks;
  });
  group.Button()->click();
  EXPECT_EQ(clicks, 1);
  group.SetBtnVisible(false);
  EXPECT_FALSE(group.BtnVisible());
}

}  // namespace
