/*
 * Checks the setup dialog of the screen capture, and the capture object itself on a platform
 * without X11. The table cases fill a form with Prepare, compare its controls, and then read the
 * options back through Chosen, so both directions are tested on the same form. The modal cases
 * queue their clicks with WhenModal before they call Execute, since Execute returns only after the
 * dialog has been closed. The last cases use TScreenCapture without a form.
 */
#include "app/tools/screen_capture.h"

#include "core/controls/form_f1help.h"
#include "core/message_sink.h"
#include "tests/app/logic/private_store.h"
#include "tests/core/dialog_driver.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

// One case: the options that go in, and what the form must show and give back for them. The
// expectations are held apart from the options because a key or delay the form does not offer is
// replaced.
struct SetupRow {
  const char* name;
  TScreenShotOptions options;
  bool desktop;
  const char* hotkeyText;
  bool hotkeyChosen;
  const char* delayText;
};
PICROVA_PRINT_ROW_BY_NAME(SetupRow)

class CaptureSetupTest : public ::testing::TestWithParam<SetupRow> {
 protected:
  TPrivateStore FStore;
};

TEST_P(CaptureSetupTest, ShowsTheOptionsAndGivesThemBack)
{
  const SetupRow& row = GetParam();
  TfmScreenCapture form;
  form.Prepare(row.options);
  EXPECT_EQ(form.RbDesktop->isChecked(), row.desktop);
  EXPECT_EQ(form.RbWindow->isChecked(), !row.desktop);
  EXPECT_EQ(form.CobHotkey->currentText(), row.hotkeyText);
  EXPECT_EQ(form.RbHotkey->isChecked(), row.hotkeyChosen);
  EXPECT_EQ(form.CobDelay->currentText(), row.delayText);
  // Only the combo of the chosen way can be changed.
  EXPECT_EQ(form.CobHotkey->isEnabled(), row.hotkeyChosen);
  EXPECT_EQ(form.CobDelay->isEnabled(), !row.hotkeyChosen);

  // Chosen gives what the controls show, not what Prepare was given: a delay of 7 comes back as 5,
  // and Key_A as F11.
  const TScreenShotOptions chosen = form.Chosen();
  EXPECT_EQ(chosen.DeskTop, row.desktop);
  EXPECT_EQ(chosen.UseHotKey, row.hotkeyChosen);
  EXPECT_EQ(ShortCutToText(chosen.Hotkey), row.hotkeyText);
  EXPECT_EQ(QString::number(chosen.Delay), row.delayText);
}

// The options stand in the order desktop, hot key, delay, use of the hot key. A delay of 0 is
// raised to 1, 7 comes down to 5, and 500 stops at 120.
const SetupRow kSetupRows[] = {
  {"NoHotKeyStartsOnF11", {false, 0, 0, true}, false, "F11", true, "1"},
  {"DesktopWithCtrlF5", {true, int(Qt::ControlModifier) | Qt::Key_F5, 3, true}, true, "Ctrl+F5",
   true, "3"},
  {"DelaySevenShowsFive", {false, Qt::Key_F2, 7, false}, false, "F2", false, "5"},
  {"LongDelayShowsTheLast", {true, int(Qt::AltModifier) | Qt::Key_F12, 500, false}, true,
   "Alt+F12", false, "120"},
  {"KeyNotOfferedShowsF11", {false, Qt::Key_A, 60, true}, false, "F11", true, "60"},
};
INSTANTIATE_TEST_SUITE_P(Rows, CaptureSetupTest, ::testing::ValuesIn(kSetupRows));

TEST(CaptureSetup, RadioClicksSwitchTheCombosAndCaptureNowReturns)
{
  TPrivateStore store;
  TScreenShotOptions options{false, Qt::Key_F11, 1, true};
  WhenModal([](QWidget* dialog) {
    auto* form = qobject_cast<TfmScreenCapture*>(dialog);
    ASSERT_NE(form, nullptr);
    form->RbDelay->click();
    EXPECT_FALSE(form->CobHotkey->isEnabled());
    EXPECT_TRUE(form->CobDelay->isEnabled());
    form->CobDelay->setCurrentIndex(6);  // 15 seconds
    form->RbDesktop->click();
    ClickButton(dialog, "Capture Now");
  });
  ASSERT_TRUE(TfmScreenCapture::Execute(options));
  EXPECT_TRUE(options.DeskTop);
  EXPECT_FALSE(options.UseHotKey);
  EXPECT_EQ(options.Delay, 15);

  // This run starts from the delay way accepted above, so the click on RbHotkey is a real change,
  // which Cancel has to drop.
  WhenModal([](QWidget* dialog) {
    qobject_cast<TfmScreenCapture*>(dialog)->RbHotkey->click();
    ClickButton(dialog, "Cancel");
  });
  EXPECT_FALSE(TfmScreenCapture::Execute(options));
  EXPECT_FALSE(options.UseHotKey) << "Cancel leaves the options";
}

TEST(CaptureSetup, F1WithAModifierOpensTheTopic)
{
  TPrivateStore store;
  QStringList topics;
  SetHelpHook([&](const QString& topic) { topics << topic; });
  TfmScreenCapture form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::keyClick(form.CobHotkey, Qt::Key_F1, Qt::ShiftModifier);
  QTest::keyClick(form.CobHotkey, Qt::Key_F1);
  // The hook holds a reference to the local list, so it is taken out before the list goes out of
  // scope.
  SetHelpHook({});
  EXPECT_EQ(topics, (QStringList{"picrova/edit/EditScreenCapture", "picrova/edit/EditScreenCapture"}));
}

// Without X11 (here: offscreen) there are no global keys, and the wait
// says so instead of waiting for ever.
TEST(ScreenCaptureNoX11, TheWaitReturnsAtOnceWithAMessage)
{
  ASSERT_NE(QGuiApplication::platformName(), "xcb") << "the X11 cases are in their own suite";
  TRecordingMessageSink sink;
  // Declared after the sink, so the guard is destroyed first and never outlives the sink it points
  // to.
  TScopedMessageSink guard(&sink);
  TScreenCapture capture;
  capture.SetActive(true);
  capture.SetHotkey(Qt::Key_F11);
  EXPECT_EQ(capture.HotkeyState(), THotKeyResult::hkNoX11);
  EXPECT_FALSE(capture.WaitForHotkey());
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, slngNoGlobalHotKeys);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
}

TEST(ScreenCaptureNoX11, TheDesktopIsTheScreenAndTheCaptureIsAnnounced)
{
  TScreenCapture capture;
  capture.SetDesktop(true);
  int announced = 0;
  capture.SetOnCapture([&](TScreenCapture* sender) {
    EXPECT_EQ(sender, &capture);
    ++announced;
  });
  ASSERT_TRUE(capture.Capture());
  EXPECT_EQ(capture.Bitmap().Width(), QGuiApplication::primaryScreen()->geometry().width());
  EXPECT_EQ(capture.Bitmap().Height(), QGuiApplication::primaryScreen()->geometry().height());
  EXPECT_EQ(announced, 1);
}

}  // namespace
