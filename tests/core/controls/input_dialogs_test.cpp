/*
 * Checks the input dialogs at three levels: the pure layout and check box rules, the groups of
 * radio buttons and check boxes, and whole dialogs run modally. A modal call returns only once its
 * dialog is closed, so each such test first arms a callback with WhenModal, which acts inside the
 * dialog's loop and closes it. Results are then compared after the call returns. Messages raised
 * on refused input are collected by a recording sink that the fixture installs, so tests can read
 * their text and buttons.
 */
#include "core/controls/input_dialogs.h"

#include <gtest/gtest.h>

#include "core/language/common_texts.h"
#include "core/controls/form_f1help.h"
#include "core/message_sink.h"
#include "core/text/text_metrics.h"
#include "tests/core/dialog_driver.h"
#include "tests/support/test_env.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

// ---- layouts on fixed metrics: 6 pixels a character, 13 a line

struct ChoiceCase {
  const char* name;
  int left, top;
  const char* prompt;
  QStringList texts;
  int columns, extraWidth, minRight, maxRight;
  QRect promptRect;
  std::vector<QRect> items;
  QSize used;
};
PICROVA_PRINT_ROW_BY_NAME(ChoiceCase)

class ChoiceLayout : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceLayout, PlacesPromptAndItems)
{
  const ChoiceCase& c = GetParam();
  const TFixedTextMetrics metrics(6, 13);
  // The counted number of items is passed beside the texts, and 17 is the height of each button.
  const TChoiceLayout layout =
      LayoutChoiceTexts(metrics, c.left, c.top, c.prompt, c.texts, c.texts.size(), c.columns,
                        c.extraWidth, c.minRight, c.maxRight, 17);
  EXPECT_EQ(layout.prompt, c.promptRect);
  EXPECT_EQ(layout.items, c.items);
  EXPECT_EQ(layout.used, c.used);
}

// In the first case the items start 8 right of the prompt, at 16, and 20 below its bottom: 20 + 13
// + 20 = 53, then 24 further for each row. The prompt spans from 8 to the right edge 342, thus
// 334. The used height is the last item's bottom, 101 + 17 = 118. With several columns the prompt
// covers only the first one, 8 + 54 = 62, whereas the used width includes all three, 8 + 3 * 54 =
// 170.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ChoiceLayout,
    ::testing::Values(
        // Widest text 30 + 24 = 54; the right edge 16 + 54 is raised to 342.
        ChoiceCase{"RadiosRaisedToMinRight", 8, 20, "Pick one:", {"Alpha", "Beta", "Gamma"},
                   1, 24, 342, 0, QRect(8, 20, 334, 13),
                   {QRect(16, 53, 54, 17), QRect(16, 77, 54, 17), QRect(16, 101, 54, 17)},
                   QSize(342, 118)},
        // Seven in three columns: three rows, filled top to bottom; the
        // lowest button, not the last, gives the height.
        ChoiceCase{"ThreeColumnsFilledTopToBottom", 0, 0, "P",
                   {"Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7"}, 3, 24, 0, 0,
                   QRect(0, 0, 62, 13),
                   {QRect(8, 33, 54, 17), QRect(8, 57, 54, 17), QRect(8, 81, 54, 17),
                    QRect(62, 33, 54, 17), QRect(62, 57, 54, 17), QRect(62, 81, 54, 17),
                    QRect(116, 33, 54, 17)},
                   QSize(170, 98)},
        // The right edge is lowered to 100: the prompt wraps to 92 pixels
        // (three lines), the button keeps its width.
        ChoiceCase{"LoweredToMaxRightWrapsThePrompt", 0, 0, "Choose one of these options please",
                   {"A very long option text"}, 1, 24, 0, 100, QRect(0, 0, 100, 39),
                   {QRect(8, 59, 162, 17)}, QSize(170, 76)},
        ChoiceCase{"ColumnsBelowOneAreOne", 0, 0, "", {"ab", "cd"}, 0, 24, 0, 0,
                   QRect(0, 0, 44, 13), {QRect(8, 33, 36, 17), QRect(8, 57, 36, 17)},
                   QSize(44, 74)},
        ChoiceCase{"CheckBoxesAre32Wider", 8, 8, "Which?", {"One", "Three"}, 1, 32, 0, 0,
                   QRect(8, 8, 70, 13), {QRect(16, 41, 62, 17), QRect(16, 65, 62, 17)},
                   QSize(78, 82)}),
    ::testing::PrintToStringParamName());

TEST(GenericInputLayout, EditRightOfThePromptAndTheWiderOfEditAndCaption)
{
  // The edit starts 20 pixels after the prompt, 8 + 60 + 20 = 88, and the prompt is centred on its
  // height, 8 + (21 - 13) / 2 = 12. The edit ends at 168, but the right edge is raised to 188,
  // from which Cancel is placed: 188 - 75 = 113. OK stands 6 pixels to its left, 113 - 6 - 75 =
  // 32.
  const auto narrow = LayoutGenericInput(QSize(60, 13), 80, 21, 50);
  EXPECT_EQ(narrow.prompt, QRect(8, 12, 60, 13));
  EXPECT_EQ(narrow.edit, QRect(88, 8, 80, 21));
  EXPECT_EQ(narrow.client, QSize(196, 74));  // the edit's right edge at least 188, plus 8
  EXPECT_EQ(narrow.cancel, QRect(113, 41, 75, 25));
  EXPECT_EQ(narrow.ok, QRect(32, 41, 75, 25));

  // A caption of 200 needs 80 more, giving 280, which beats the 196 of the edit. An edit of 200
  // ends at 88 + 200 = 288, and the margin of 8 makes 296.
  EXPECT_EQ(LayoutGenericInput(QSize(60, 13), 80, 21, 200).client.width(), 280);
  EXPECT_EQ(LayoutGenericInput(QSize(60, 13), 200, 21, 50).client.width(), 296);
}

TEST(InputQueryLayout, SizedByTheAverageCharacter)
{
  // The rows stack up from the prompt's height: 13 + 26 + 5 = 44 for the edit, 44 + 21 + 8 = 73
  // for the buttons, and 73 + 25 + 8 = 106 for the client area. Cancel ends 8 before the right
  // edge, 300 - 8 - 90 = 202, with OK 8 pixels to its left.
  const auto layout = LayoutInputQuery(6, 13, 26, 21);
  EXPECT_EQ(InputQueryPromptWidth(6), 246);
  EXPECT_EQ(layout.prompt, QRect(8, 13, 246, 26));
  EXPECT_EQ(layout.edit, QRect(8, 44, 284, 21));
  EXPECT_EQ(layout.cancel, QRect(202, 73, 90, 25));
  EXPECT_EQ(layout.ok, QRect(104, 73, 90, 25));
  EXPECT_EQ(layout.client, QSize(300, 106));
}

TEST(SelectChecksLayout, WidthGrowsOnlyForEntriesOf290OrMore)
{
  // The form is 60 wider than its widest entry but at least 350, so 290 is the last entry width
  // without effect: 291 gives 351 and 400 gives 460.
  EXPECT_EQ(SelectChecksFormWidth(100), 350);
  EXPECT_EQ(SelectChecksFormWidth(289), 350);
  EXPECT_EQ(SelectChecksFormWidth(290), 350);
  EXPECT_EQ(SelectChecksFormWidth(291), 351);
  EXPECT_EQ(SelectChecksFormWidth(400), 460);
}

// ---- the all box

constexpr Qt::CheckState U = Qt::Unchecked;
constexpr Qt::CheckState C = Qt::Checked;
constexpr Qt::CheckState G = Qt::PartiallyChecked;

// Index 0 is the all box and the others follow it. The click has already changed the clicked box
// when the states are handed over, so the rule must work from the state after the toggle.
struct AllBoxCase {
  const char* name;
  TCheckStates afterToggle;  // as the platform left them after the click
  int clicked;
  TCheckStates expected;
};
PICROVA_PRINT_ROW_BY_NAME(AllBoxCase)

class AllBox : public ::testing::TestWithParam<AllBoxCase> {};

TEST_P(AllBox, ReactsToAClick)
{
  TCheckStates states = GetParam().afterToggle;
  ReactToCheckClick(states, GetParam().clicked);
  EXPECT_EQ(states, GetParam().expected);
}

// A click on box 0 copies its state to the others, with grey taken as checked: {G, U, C, U}
// becomes four checked boxes. A click on another box recomputes only box 0: all others checked
// gives checked, none gives unchecked, a mixture gives grey. An index past the end, such as 3 in a
// list of three, leaves the states alone.
INSTANTIATE_TEST_SUITE_P(
    Clicks, AllBox,
    ::testing::Values(
        // An unchecked all box turns grey on its click; grey counts as checked.
        AllBoxCase{"UncheckedAllChecksEvery", {G, U, C, U}, 0, {C, C, C, C}},
        AllBoxCase{"GreyAllChecksEvery", {C, C, U, C}, 0, {C, C, C, C}},
        AllBoxCase{"CheckedAllUnchecksEvery", {U, C, C, C}, 0, {U, U, U, U}},
        AllBoxCase{"LastOtherCheckedChecksAll", {G, C, C, C}, 2, {C, C, C, C}},
        AllBoxCase{"OneOtherUncheckedGreysAll", {C, C, U, C}, 2, {G, C, U, C}},
        AllBoxCase{"NoOtherCheckedUnchecksAll", {G, U, U, U}, 1, {U, U, U, U}},
        AllBoxCase{"AllBoxAlone", {G}, 0, {C}},
        AllBoxCase{"ClickOutsideChangesNothing", {U, C, U}, 3, {U, C, U}}),
    ::testing::PrintToStringParamName());

TEST(AllBoxState, FollowsTheOthers)
{
  // The first entry is the all box's own old state and does not count: {U, C, C} gives checked
  // because both others are checked.
  EXPECT_EQ(AllBoxState({U, U, U}), U);
  EXPECT_EQ(AllBoxState({C, C, U}), G);
  EXPECT_EQ(AllBoxState({U, C, C}), C);
}

// ---- building blocks

TEST(RadioButtons, RefusesZeroButtons)
{
  QWidget parent;
  // Caught by hand and not with EXPECT_THROW, because the message text is checked as well.
  try {
    TRadioButtons radios(&parent, 0, 0, 0);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "fmwait.TRadioButtons.Create: NumRadios must not be zero!");
  }
  EXPECT_THROW(TRadioButtons(&parent, 0, 0, -1), std::invalid_argument);
}

TEST(RadioButtons, CheckedIndexIsClampedAndReadsTheFirstChecked)
{
  QWidget parent;
  TRadioButtons radios(&parent, 8, 8, 3);
  // The first button is checked from the start, so a valid index can be read before anything is
  // set.
  EXPECT_EQ(radios.CheckedIndex(), 0);
  EXPECT_TRUE(radios.Button(0)->isChecked());
  radios.SetCheckedIndex(2);
  EXPECT_EQ(radios.CheckedIndex(), 2);
  EXPECT_FALSE(radios.Button(0)->isChecked());
  // Indexes outside the group move to the nearest end: 7 becomes 2, the last of three, and -3
  // becomes 0.
  radios.SetCheckedIndex(7);
  EXPECT_EQ(radios.CheckedIndex(), 2);
  radios.SetCheckedIndex(-3);
  EXPECT_EQ(radios.CheckedIndex(), 0);
}

TEST(RadioButtons, StayApartFromOtherRadiosOfTheParent)
{
  QWidget parent;
  // Qt makes radio buttons of one parent exclude each other by default. The group has to be
  // separate from that, or checking one of its buttons would uncheck this one.
  QRadioButton other(&parent);
  other.setChecked(true);
  TRadioButtons radios(&parent, 8, 8, 2);
  radios.SetCheckedIndex(1);
  EXPECT_TRUE(other.isChecked());
}

TEST(RadioButtons, OnClickReachesEveryButtonAndIsReplaced)
{
  QWidget parent;
  TRadioButtons radios(&parent, 8, 8, 3);
  QList<QAbstractButton*> first, second;
  radios.SetOnClick([&](QAbstractButton* b) { first << b; });
  radios.Button(1)->click();
  // Setting a handler replaces the earlier one for all buttons, so the first list must not receive
  // the second click.
  radios.SetOnClick([&](QAbstractButton* b) { second << b; });
  radios.Button(2)->click();
  EXPECT_EQ(first, QList<QAbstractButton*>({radios.Button(1)}));
  EXPECT_EQ(second, QList<QAbstractButton*>({radios.Button(2)}));
  EXPECT_TRUE(radios.OnClick());
}

TEST(RadioButtons, SetTextsPlacesTheWidgets)
{
  QWidget parent;
  TRadioButtons radios(&parent, 8, 20, 2);
  // Both texts are 18 wide, plus 24 for the button makes 42. The second button sits one row of 24
  // below the first: 20 + 13 + 20 + 24 = 77.
  const QSize used = radios.SetTexts(TFixedTextMetrics(6, 13), "Pick:", {"One", "Two"}, 342, 0);
  EXPECT_EQ(radios.Button(1)->text(), "Two");
  EXPECT_EQ(radios.Button(1)->geometry().topLeft(), QPoint(16, 77));
  EXPECT_EQ(radios.Button(0)->width(), 42);
  EXPECT_EQ(radios.Prompt()->geometry(), QRect(8, 20, 334, 13));
  EXPECT_EQ(used.width(), 342);
}

TEST(CheckBoxes, ThirtyOneBoxesFitTheBitSetAndThirtyTwoAreRefused)
{
  QWidget parent;
  TCheckBoxes boxes(&parent, 0, 0, 31);
  // Sets bit 30 and bit 0, the highest and lowest box of 31. Box numbers equal bit numbers.
  boxes.SetChecked(0x40000001u);
  EXPECT_TRUE(boxes.Box(30)->isChecked());
  EXPECT_TRUE(boxes.Box(0)->isChecked());
  EXPECT_EQ(boxes.Checked(), 0x40000001u);
  EXPECT_THROW(TCheckBoxes(&parent, 0, 0, 32), std::invalid_argument);
}

TEST(CheckBoxes, SettingBitsNeverUnchecks)
{
  QWidget parent;
  TCheckBoxes boxes(&parent, 0, 0, 3);
  EXPECT_EQ(boxes.Checked(), 0u);
  // The second call adds its bit to the first one's, so the result is 0b101; a caller that wants a
  // box cleared cannot do so through SetChecked.
  boxes.SetChecked(0b001);
  boxes.SetChecked(0b100);
  EXPECT_EQ(boxes.Checked(), 0b101u);
}

// ---- dialogs, driven from inside their loop

class InputDialogTest : public ::testing::Test {
 protected:
  // The C locale keeps number texts in the messages the same on every machine; a test that needs
  // group separators sets its own locale.
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override
  {
    QLocale::setDefault(QLocale::system());
    // Tests install hooks that refer to their local variables, so none may remain after the test.
    SetHelpHook({});
  }

  // Declared before the guard that holds its address: members are destroyed in reverse order, so
  // the guard goes first and the sink is never left pointing to a dead recorder.
  TRecordingMessageSink recorder;
  TScopedMessageSink guard{&recorder};
};

// Types the text into the form's edit (replacing it) and presses OK; the form
// is expected to stay open, and is then cancelled.
void RefuseThenCancel(const QString& text, bool* stayedOpen)
{
  // Captures by copy because the callback runs after this function has returned, when the caller's
  // text may be gone. The pointer's target must live until the dialog closes.
  WhenModal([=](QWidget* dialog) {
    auto* form = qobject_cast<TGenericInputForm*>(dialog);
    ASSERT_NE(form, nullptr);
    form->Edit()->setText(text);
    form->OkButton()->click();
    *stayedOpen = form->isVisible();
    form->reject();
  });
}

void EnterAndConfirm(const QString& text)
{
  WhenModal([=](QWidget* dialog) {
    auto* form = qobject_cast<TGenericInputForm*>(dialog);
    ASSERT_NE(form, nullptr);
    form->Edit()->setText(text);
    form->OkButton()->click();
    // If OK was refused the dialog is still open and its loop would go on without end, so the
    // failure is noted and the dialog cancelled.
    if (form->isVisible()) {
      ADD_FAILURE() << "refused " << text.toStdString();
      form->reject();
    }
  });
}

// The message is compared only for refused texts, so accepted rows leave it empty.
struct IntegerCase {
  const char* name;
  const char* text;
  bool withRange;
  bool accepted;
  int value;            // after the dialog, from 42
  const char* message;  // the refusal's text
};
PICROVA_PRINT_ROW_BY_NAME(IntegerCase)

class IntegerInput : public InputDialogTest,
                     public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerInput, RefusesAnythingButAnIntegerAndKeepsTheValue)
{
  const IntegerCase& c = GetParam();
  int value = 42;
  bool stayedOpen = false;
  // The callback is armed first, because the dialog call below blocks until it has closed the
  // dialog.
  if (c.accepted)
    EnterAndConfirm(c.text);
  else
    RefuseThenCancel(c.text, &stayedOpen);
  const bool result = c.withRange ? InputIntegerRange("Count", "Number:", true, value, 1, 100)
                                  : InputInteger("Count", "Number:", true, value);
  EXPECT_EQ(result, c.accepted);
  EXPECT_EQ(value, c.value);
  if (c.accepted) {
    EXPECT_TRUE(recorder.Messages().empty());
  } else {
    EXPECT_TRUE(stayedOpen);
    // Exactly one message is expected; the assertion also protects the access to entry 0 below.
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].msg, c.message);
    EXPECT_EQ(recorder.Messages()[0].dlgType, mtError);
    EXPECT_EQ(recorder.Messages()[0].buttons, TMsgDlgButtons(mbOK));
  }
}

// Without a range the message quotes the refused text; with one, the same range message serves for
// numbers outside it and for texts that are no integers. 3000000000 exceeds the largest 32-bit
// value 2147483647, which itself is accepted. Both bounds, 1 and 100, belong to the range, while 0
// and 101 are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerInput,
    ::testing::Values(
        IntegerCase{"Decimal", "1.5", false, false, 42, "'1.5' is not a valid integer value"},
        IntegerCase{"Exponent", "1e3", false, false, 42, "'1e3' is not a valid integer value"},
        IntegerCase{"Letters", "abc", false, false, 42, "'abc' is not a valid integer value"},
        IntegerCase{"Empty", "", false, false, 42, "'' is not a valid integer value"},
        IntegerCase{"Beyond32Bits", "3000000000", false, false, 42,
                    "'3000000000' is not a valid integer value"},
        IntegerCase{"Negative", "-17", false, true, -17, ""},
        IntegerCase{"Largest", "2147483647", false, true, 2147483647, ""},
        IntegerCase{"RangeBelow", "0", true, false, 42, "Value out of range [1..100]!"},
        IntegerCase{"RangeAbove", "101", true, false, 42, "Value out of range [1..100]!"},
        IntegerCase{"RangeDecimal", "1.5", true, false, 42, "Value out of range [1..100]!"},
        IntegerCase{"RangeLetters", "abc", true, false, 42, "Value out of range [1..100]!"},
        IntegerCase{"RangeUpperBound", "100", true, true, 100, ""},
        IntegerCase{"RangeLowerBound", "1", true, true, 1, ""}),
    ::testing::PrintToStringParamName());

TEST_F(InputDialogTest, RangeMessageUsesTheLocalesGroupSeparator)
{
  // Under this locale 12000 is written as 12,000, while -5 needs no separator. TearDown resets the
  // default locale.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(RangeMessage("Value out of range [%0.0n..%0.0n]!", -5, 12000),
            "Value out of range [-5..12,000]!");
}

TEST_F(InputDialogTest, PastedTextPassesTheFilterAndIsRefusedAtOk)
{
  int value = 7;
  bool stayedOpen = false;
  QString selected;
  WhenModal([&](QWidget* dialog) {
    auto* form = qobject_cast<TGenericInputForm*>(dialog);
    ASSERT_NE(form, nullptr);
    // The old value is selected when the dialog opens, so the paste below replaces it and the edit
    // holds exactly "x1.5".
    selected = form->Edit()->selectedText();
    QGuiApplication::clipboard()->setText("x1.5");
    // Pasting does not go through the filter for single typed characters, so the check at OK has
    // to catch the wrong text.
    QTest::keyClick(form->Edit(), Qt::Key_V, Qt::ControlModifier);
    form->OkButton()->click();
    stayedOpen = form->isVisible();
    form->reject();
  });
  EXPECT_FALSE(InputInteger("Count", "Number:", false, value));
  EXPECT_EQ(selected, "7");
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(value, 7);
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_EQ(recorder.Messages()[0].msg, "'x1.5' is not a valid integer value");
}

TEST_F(InputDialogTest, TypedMinusIsRefusedWithoutNegatives)
{
  int value = 0;
  WhenModal([&](QWidget* dialog) {
    auto* form = qobject_cast<TGenericInputForm*>(dialog);
    ASSERT_NE(form, nullptr);
    form->Edit()->clear();
    // Negatives are not allowed here, so the minus is swallowed with one beep and only "25"
    // arrives in the edit, which OK then accepts.
    QTest::keyClicks(form->Edit(), "-25");
    form->OkButton()->click();
  });
  EXPECT_TRUE(InputInteger("Count", "Number:", false, value));
  EXPECT_EQ(value, 25);
  EXPECT_EQ(recorder.Beeps(), 1);
}

TEST_F(InputDialogTest, TextDialogValidatesAndReturnsTheText)
{
  QString value = "old";
  QStringList validated;
  WhenModal([&](QWidget* dialog) {
    auto* form = qobject_cast<TGenericInputForm*>(dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Edit()->maxLength(), 255);
    form->Edit()->setText("bad");
    // The validator refuses this text and the form stays open, so the same callback can enter a
    // second one and press OK again.
    form->OkButton()->click();
    form->Edit()->setText("good");
    form->OkButton()->click();
  });
  EXPECT_TRUE(InputTextDlg("Name", "Name:", value, [&](const QString& input) {
    validated << input;
    return input == "good";
  }));
  EXPECT_EQ(value, "good");
  EXPECT_EQ(validated, QStringList({"bad", "good"}));
}

TEST_F(InputDialogTest, CancelLeavesTheText)
{
  QString value = "old";
  WhenModal([](QWidget* dialog) { ClickButton(dialog, "Cancel"); });
  EXPECT_FALSE(InputTextDlg("Name", "Name:", value));
  EXPECT_EQ(value, "old");
}

TEST_F(InputDialogTest, GenericFormIsAsWideAsItsCaptionNeeds)
{
  TGenericInputForm narrow(nullptr, "A", "Value:", "", {});
  TGenericInputForm wide(nullptr, QString(60, 'W'), "Value:", "", {});
  EXPECT_GE(narrow.width(), 196);
  EXPECT_GT(wide.width(), narrow.width());
  // Remembered before the edit is widened, since the form has to grow along with it.
  const int before = narrow.width();
  narrow.SetEditWidth(300);
  EXPECT_EQ(narrow.Edit()->width(), 300);
  EXPECT_GT(narrow.width(), before);
}

TEST_F(InputDialogTest, OptionIndexOutsideTheOptionsStartsAtTheFirst)
{
  // With two options the valid indexes are 0 and 1, so 2 tests the value just past the end.
  for (int start : {5, -1, 2}) {
    int index = start;
    // Stays at -1 if no button is checked, so a dialog opening without a selection fails the test
    // too.
    int checkedAtStart = -1;
    WhenModal([&](QWidget* dialog) {
      const auto radios = dialog->findChildren<QRadioButton*>();
      for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
          checkedAtStart = i;
      // Choosing the second option shows that the index returned comes from the buttons and not
      // from the invalid start.
      radios[1]->click();
      ClickButton(dialog, "OK");
    });
    EXPECT_TRUE(SelectOptionDlg("Pick", "Which one?", {"First", "Second"}, index));
    EXPECT_EQ(checkedAtStart, 0) << start;
    EXPECT_EQ(index, 1);
  }
}

TEST_F(InputDialogTest, OptionDialogShowsHelpOnlyWithATopic)
{
  QStringList topics;
  SetHelpHook([&](const QString& topic) { topics << topic; });
  int index = 0;
  bool helpShown = true;
  WhenModal([&](QWidget* dialog) {
    helpShown = !dialogdriver::ButtonTexts(dialog).filter("Help").isEmpty();
    ClickButton(dialog, "Cancel");
  });
  EXPECT_FALSE(SelectOptionDlg("Pick", "Which?", {"A", "B"}, index));
  EXPECT_FALSE(helpShown);

  WhenModal([&](QWidget* dialog) {
    // Help opens the topic but leaves the dialog running, so OK is still needed to end it.
    ClickButton(dialog, "Help");
    ClickButton(dialog, "OK");
  });
  EXPECT_TRUE(SelectOptionDlgEx("Pick", "Which?", {"A", "B"}, index, "pick.html"));
  EXPECT_EQ(topics, QStringList({"pick.html"}));
}

TEST_F(InputDialogTest, ChecksWithAllBoxStartGreyAndTheAllBoxChecksEvery)
{
  // Bit 0 belongs to the first option: 0b101 checks A and C and leaves B unchecked, hence the grey
  // all box at the start.
  int bits = 0b101;
  Qt::CheckState allAtStart = Qt::Unchecked;
  QList<bool> othersAtStart;
  QList<bool> othersAfter;
  WhenModal([&](QWidget* dialog) {
    // With an all box present it takes the name Chk0, and the options follow as Chk1 to Chk3.
    auto* all = dialog->findChild<QCheckBox*>("Chk0");
    ASSERT_NE(all, nullptr);
    allAtStart = all->checkState();
    for (int i = 1; i <= 3; ++i)
      othersAtStart << dialog->findChild<QCheckBox*>(QString("Chk%1").arg(i))->isChecked();
    QTest::mouseClick(all, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i)
      othersAfter << dialog->findChild<QCheckBox*>(QString("Chk%1").arg(i))->isChecked();
    EXPECT_EQ(all->checkState(), Qt::Checked);
    ClickButton(dialog, "OK");
  });
  EXPECT_TRUE(SelectChecksDlg("Columns", "Show these:", {"A", "B", "C"}, "All", bits));
  EXPECT_EQ(allAtStart, Qt::PartiallyChecked);
  EXPECT_EQ(othersAtStart, QList<bool>({true, false, true}));
  EXPECT_EQ(othersAfter, QList<bool>({true, true, true}));
  // The all box has no bit of its own in the result; three checked options give 0b111.
  EXPECT_EQ(bits, 0b111);
}

TEST_F(InputDialogTest, ChecksUncheckingTheLastTurnsTheAllBoxGreyThenOff)
{
  // Both options are checked at first, so the all box passes through checked, grey and unchecked
  // as they are cleared one by one.
  int bits = 0b11;
  QList<Qt::CheckState> allStates;
  WhenModal([&](QWidget* dialog) {
    auto* all = dialog->findChild<QCheckBox*>("Chk0");
    allStates << all->checkState();
    QTest::mouseClick(dialog->findChild<QCheckBox*>("Chk1"), Qt::LeftButton);
    allStates << all->checkState();
    QTest::mouseClick(dialog->findChild<QCheckBox*>("Chk2"), Qt::LeftButton);
    allStates << all->checkState();
    ClickButton(dialog, "OK");
  });
  EXPECT_TRUE(SelectChecksDlg("Columns", "Show:", {"A", "B"}, "All", bits));
  EXPECT_EQ(allStates, QList<Qt::CheckState>({C, G, U}));
  EXPECT_EQ(bits, 0);
}

TEST_F(InputDialogTest, ChecksWithoutAllBoxKeepTheBitsAsTheyAre)
{
  int bits = 0b10;
  WhenModal([&](QWidget* dialog) {
    // Without an all box the options themselves start at Chk0, so the number in the name is also
    // the bit: clicking Chk0 adds bit 0 to 0b10.
    EXPECT_EQ(dialog->findChild<QCheckBox*>("Chk1")->property("tag").toInt(), 1);
    QTest::mouseClick(dialog->findChild<QCheckBox*>("Chk0"), Qt::LeftButton);
    ClickButton(dialog, "OK");
  });
  EXPECT_TRUE(SelectChecksDlg("Columns", "Show:", {"A", "B", "C"}, "", bits));
  EXPECT_EQ(bits, 0b11);
}

TEST_F(InputDialogTest, ChecksTakeThirtyOptionsWithAnAllBoxAndNoMore)
{
  QStringList thirty;
  for (int i = 0; i < 30; ++i)
    thirty << QString("Option %1").arg(i);
  // Only the last of the thirty options is checked. Bit 29 must come back as bit 29, although the
  // all box shifts the option's box number to 30.
  int bits = 1 << 29;
  WhenModal([](QWidget* dialog) { ClickButton(dialog, "OK"); });
  EXPECT_TRUE(SelectChecksDlg("Many", "Pick:", thirty, "All", bits));
  EXPECT_EQ(bits, 1 << 29);

  int more = 0;
  // Thirty-one options and the all box make 32 boxes, one more than a bit set holds. No callback
  // is armed, so the refusal has to come before a dialog opens.
  EXPECT_THROW(SelectChecksDlg("Many", "Pick:", thirty + QStringList{"one more"}, "All", more),
               std::invalid_argument);
}

TEST_F(InputDialogTest, QueryDialogHoldsAtMostMaxLength)
{
  QString value = "photo.jpg";
  int maxLength = 0;
  QString title;
  WhenModal([&](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>();
    maxLength = edit->maxLength();
    title = dialog->windowTitle();
    EXPECT_EQ(edit->selectedText(), "photo.jpg");
    edit->setText("renamed.jpg");
    ClickButton(dialog, "OK");
  });
  // The empty title is replaced by the application's display name, and the last argument limits
  // the length of the edit.
  EXPECT_TRUE(InputQueryDlg("", "Please enter new filename:", value, 255));
  EXPECT_EQ(value, "renamed.jpg");
  EXPECT_EQ(maxLength, 255);
  EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
}

TEST_F(InputDialogTest, PromptBreaksItsLinesAtCarriageReturns)
{
  QString value;
  QString shown;
  WhenModal([&](QWidget* dialog) {
    shown = dialog->findChild<QLabel*>()->text();
    ClickButton(dialog, "Cancel");
  });
  // A lone carriage return and a carriage return with line feed each become one line break, so the
  // second pair does not leave an empty line.
  InputQueryDlg("", "Please select your preferred language.\rBitte Sprache waehlen.\r\nEnd", value, 0);
  EXPECT_EQ(shown, QString("Please select your preferred language.\nBitte Sprache waehlen.\nEnd"));
}

TEST_F(InputDialogTest, SaveTextFileDialogAddsTheTxtSuffix)
{
  QTemporaryDir folder;
  QString result = "stale";
  QStringList filters;
  QString directory;
  WhenModal([&](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    filters = files->nameFilters();
    directory = files->directory().absolutePath();
    // Entered without a suffix, so the .txt in the result must come from the dialog.
    files->selectFile("listing");
    // accept() is protected in QFileDialog but public in QDialog. The cast only makes the call
    // possible; being virtual, it still runs the file dialog's version.
    static_cast<QDialog*>(files)->accept();
  });
  // The folder argument is empty, so the starting directory comes from the path in the suggested
  // file name.
  EXPECT_TRUE(ExecuteSaveTextFileDlg("Save listing", "", folder.filePath("exif.txt"), result));
  EXPECT_EQ(filters, QStringList({"Text File (*.txt)"}));
  EXPECT_EQ(directory, QDir(folder.path()).absolutePath());
  EXPECT_EQ(result, QDir(folder.path()).absoluteFilePath("listing.txt"));
}

TEST_F(InputDialogTest, SaveTextFileDialogCancelledClearsTheResult)
{
  // Starts filled to show that cancelling empties the result and does not merely leave it
  // untouched.
  QString result = "stale";
  WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  EXPECT_FALSE(ExecuteSaveTextFileDlg("Save", QDir::tempPath(), "a.txt", result));
  EXPECT_TRUE(result.isEmpty());
}

}  // namespace
