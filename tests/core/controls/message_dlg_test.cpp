/*
 * Tests the message dialogs: which result a click, Enter or an outside close gives, and where
 * captions, icons and button texts come from. Tests of results call the blocking functions, so
 * they arrange with WhenModal beforehand what will be done to the dialog once it is up. Tests of
 * appearance build the box with CreateMessageDialog and read it without showing it. The language
 * switch and the texts are global state, so fixtures that change them restore them afterwards. The
 * last test swaps the dialog for a recording sink.
 */
#include "core/controls/message_dlg.h"

#include <gtest/gtest.h>

#include "core/language/common_texts.h"
#include "core/controls/form_f1help.h"
#include "tests/core/dialog_driver.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

using dialogdriver::ButtonTexts;
using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

// Leaves the language flag and the texts as every other test expects them.
class MessageDlgTest : public ::testing::Test {
 protected:
  // Runs after the test body, when a help hook that captured the test's local variables would
  // refer to destroyed objects, so the hook is cleared here too.
  void TearDown() override
  {
    SetLanguageSupportEnabled(false);
    RestoreEnglishTexts();
    SetHelpHook({});
  }
};

struct ClickCase {
  const char* name;
  TMsgDlgType type;
  TMsgDlgButtons buttons;
  const char* click;  // the button's platform text without '&'
  int result;
};
PICROVA_PRINT_ROW_BY_NAME(ClickCase)

class MessageDlgClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(MessageDlgClicks, ClickedButtonGivesItsModalResult)
{
  const ClickCase& c = GetParam();
  QString title;
  // Has to come before ShowMessageDlg, which does not return until the dialog is answered.
  WhenModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    ClickButton(dialog, c.click);
  });
  EXPECT_EQ(ShowMessageDlg("Message", c.type, c.buttons, 0), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    TypesAndSets, MessageDlgClicks,
    ::testing::Values(
        ClickCase{"ConfirmYes", mtConfirmation, mbYes | mbNo | mbCancel, "Yes", mrYes},
        ClickCase{"ConfirmNo", mtConfirmation, mbYes | mbNo | mbCancel, "No", mrNo},
        ClickCase{"ConfirmCancel", mtConfirmation, mbYes | mbNo | mbCancel, "Cancel", mrCancel},
        ClickCase{"WarningOk", mtWarning, mbOK, "OK", mrOk},
        ClickCase{"ErrorAbort", mtError, mbAbort | mbRetry | mbIgnore, "Abort", mrAbort},
        ClickCase{"ErrorRetry", mtError, mbAbort | mbRetry | mbIgnore, "Retry", mrRetry},
        ClickCase{"ErrorIgnore", mtError, mbAbort | mbRetry | mbIgnore, "Ignore", mrIgnore},
        ClickCase{"InformationCancel", mtInformation, mbOK | mbCancel, "Cancel", mrCancel},
        ClickCase{"CustomAll", mtCustom, mbYes | mbAll | mbNoToAll | mbYesToAll, "All", mrAll},
        ClickCase{"CustomNoToAll", mtCustom, mbYes | mbAll | mbNoToAll | mbYesToAll,
                  "No to All", mrNoToAll},
        ClickCase{"CustomYesToAll", mtCustom, mbYes | mbAll | mbNoToAll | mbYesToAll,
                  "Yes to All", mrYesToAll},
        ClickCase{"CustomClose", mtCustom, mbClose, "Close", mrClose}),
    ::testing::PrintToStringParamName());

struct CaptionCase {
  const char* name;
  TMsgDlgType type;
  // Null in either caption column means that the dialog shows the application's display name
  // instead of a caption of its own.
  const char* platform;
  const char* translated;  // after the texts below were "translated"
};
PICROVA_PRINT_ROW_BY_NAME(CaptionCase)

class MessageDlgCaptions : public ::testing::TestWithParam<CaptionCase> {
 protected:
  void SetUp() override
  {
    slngDefWarning = "Warnung";
    slngDefError = "Fehler";
    slngDefInformation = "Hinweis";
    slngDefConfirmation = "Bestätigen";
  }
  // This fixture does not derive from MessageDlgTest, so it needs its own reset. Otherwise
  // "Warnung" and the other texts would leak into later tests.
  void TearDown() override
  {
    SetLanguageSupportEnabled(false);
    RestoreEnglishTexts();
  }
};

TEST_P(MessageDlgCaptions, CaptionFollowsTheLanguageSupport)
{
  const CaptionCase& c = GetParam();
  const QString appTitle = QGuiApplication::applicationDisplayName();
  const auto expected = [&](const char* text) { return text ? QString(text) : appTitle; };

  SetLanguageSupportEnabled(false);
  EXPECT_EQ(CreateMessageDialog({"m", c.type, mbOK})->windowTitle(), expected(c.platform));

  SetLanguageSupportEnabled(true);
  // For mtCustom the title stays the application name with the support on as well. The extended
  // dialog below differs, as its title is then empty.
  EXPECT_EQ(CreateMessageDialog({"m", c.type, mbOK})->windowTitle(), expected(c.translated));

  // The extended dialog is translated even with the support off, and the
  // custom type has no caption there.
  SetLanguageSupportEnabled(false);
  TMessageRequest ex{"m", c.type, mbOK, 0, TMessageDlgMode::Translated};
  const QString exTitle = CreateMessageDialog(ex)->windowTitle();
  EXPECT_EQ(exTitle, c.type == mtCustom ? QString() : expected(c.translated));
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessageDlgCaptions,
    ::testing::Values(CaptionCase{"Warning", mtWarning, "Warning", "Warnung"},
                      CaptionCase{"Error", mtError, "Error", "Fehler"},
                      CaptionCase{"Information", mtInformation, "Information", "Hinweis"},
                      CaptionCase{"Confirmation", mtConfirmation, "Confirm", "Bestätigen"},
                      CaptionCase{"Custom", mtCustom, nullptr, nullptr}),
    ::testing::PrintToStringParamName());

TEST_F(MessageDlgTest, IconFollowsTheType)
{
  EXPECT_EQ(CreateMessageDialog({"m", mtWarning, mbOK})->icon(), QMessageBox::Warning);
  EXPECT_EQ(CreateMessageDialog({"m", mtError, mbOK})->icon(), QMessageBox::Critical);
  EXPECT_EQ(CreateMessageDialog({"m", mtInformation, mbOK})->icon(), QMessageBox::Information);
  EXPECT_EQ(CreateMessageDialog({"m", mtConfirmation, mbOK})->icon(), QMessageBox::Question);
  EXPECT_EQ(CreateMessageDialog({"m", mtCustom, mbOK})->icon(), QMessageBox::NoIcon);
}

TEST_F(MessageDlgTest, ButtonTextsAreThePlatformsWhileTheSupportIsOff)
{
  // The texts are changed before either dialog is built, so the first one shows that they are
  // ignored while the support is off, and not merely that they were still English.
  slngDefYes = "Ja";
  slngDefNo = "Nein";
  slngDefCancelCap = "&Abbrechen";
  const TMsgDlgButtons buttons = mbYes | mbNo | mbCancel;

  SetLanguageSupportEnabled(false);
  auto platform = CreateMessageDialog({"m", mtConfirmation, buttons});
  QStringList platformTexts = ButtonTexts(platform.get());
  EXPECT_FALSE(platformTexts.contains("Ja"));
  // The position of the '&' mnemonic depends on the platform, so it is stripped before looking for
  // "Yes".
  EXPECT_EQ(platformTexts.replaceInStrings("&", "").filter("Yes").size(), 1);

  SetLanguageSupportEnabled(true);
  auto translated = CreateMessageDialog({"m", mtConfirmation, buttons});
  QStringList texts = ButtonTexts(translated.get());
  // Buttons are laid out in an order that depends on the platform. Sorting makes the list
  // comparable, and "&Abbrechen" comes first because '&' has a lower code than the letters.
  texts.sort();
  EXPECT_EQ(texts, QStringList({"&Abbrechen", "Ja", "Nein"}));
}

TEST_F(MessageDlgTest, HelpAndCloseKeepThePlatformText)
{
  SetLanguageSupportEnabled(true);
  auto box = CreateMessageDialog({"m", mtInformation, mbOK | mbHelp | mbClose});
  // The expected text is taken from a fresh QMessageBox, because the platform's wording and
  // mnemonics vary. OK, in contrast, has a fixed text from the language support.
  EXPECT_EQ(box->button(QMessageBox::Help)->text(),
            QMessageBox().addButton(QMessageBox::Help)->text());
  EXPECT_EQ(box->button(QMessageBox::Close)->text(),
            QMessageBox().addButton(QMessageBox::Close)->text());
  EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "&OK");
}

TEST_F(MessageDlgTest, TranslatedYesNoCancelAnswersWithTheTranslatedButtons)
{
  SetLanguageSupportEnabled(true);
  // Set after the support was switched on and still effective, so the texts are read when a dialog
  // is built and not when the switch is thrown.
  slngDefYes = "Ja";
  slngDefNo = "Nein";
  for (const auto& [click, result] :
       {std::pair{"Ja", mrYes}, std::pair{"Nein", mrNo}, std::pair{"Cancel", mrCancel}}) {
    QString title;
    // The init-capture turns the structured binding into a variable of the lambda, as C++17 does
    // not let a lambda capture the binding itself.
    WhenModal([&, click = click](QWidget* dialog) {
      title = dialog->windowTitle();
      ClickButton(dialog, click);
    });
    EXPECT_EQ(ShowMessageDlg("Go on?", mtConfirmation, mbYes | mbNo | mbCancel, 0), result);
    EXPECT_EQ(title, "Confirm");
  }
}

struct DefaultCase {
  const char* name;
  TMsgDlgButtons buttons;
  // Also selects the function under test: mrNone calls ShowMessageDlg, other values go to
  // ShowMessageDlgEx.
  int defaultResult;  // for the extended dialog; mrNone for the plain one
  int enterGives;
};
PICROVA_PRINT_ROW_BY_NAME(DefaultCase)

class MessageDlgDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(MessageDlgDefaults, EnterPressesTheDefaultButtonWhichHasTheFocus)
{
  const DefaultCase& c = GetParam();
  bool focused = false;
  WhenModal([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    QApplication::processEvents();
    // Read before Enter is sent, because the key closes the dialog. The events processed just
    // before let the focus settle first.
    focused = box->defaultButton() && box->focusWidget() == box->defaultButton();
    QTest::keyClick(box, Qt::Key_Return);
  });
  const int result = c.defaultResult == mrNone
                         ? ShowMessageDlg("m", mtConfirmation, c.buttons, 0)
                         : ShowMessageDlgEx("m", mtConfirmation, c.buttons, 0, c.defaultResult);
  EXPECT_EQ(result, c.enterGives);
  EXPECT_TRUE(focused);
}

// Without a requested default, OK wins over Yes, Yes is next, and Retry is taken when both are
// absent. A requested result counts only if its button is in the set: ExAbsentFallsBack asks for
// mrOk with Yes and No, so Enter gives mrYes.
INSTANTIATE_TEST_SUITE_P(
    Sets, MessageDlgDefaults,
    ::testing::Values(DefaultCase{"OkBeforeYes", mbYes | mbNo | mbOK, mrNone, mrOk},
                      DefaultCase{"YesWithoutOk", mbYes | mbNo | mbCancel, mrNone, mrYes},
                      DefaultCase{"RetryLast", mbAbort | mbRetry | mbIgnore, mrNone, mrRetry},
                      DefaultCase{"ExNo", mbYes | mbNo | mbCancel, mrNo, mrNo},
                      DefaultCase{"ExAll", mbYes | mbAll | mbNoToAll, mrAll, mrAll},
                      DefaultCase{"ExAbsentFallsBack", mbYes | mbNo, mrOk, mrYes}),
    ::testing::PrintToStringParamName());

TEST_F(MessageDlgTest, HelpOpensTheContextAndAsksAgain)
{
  QStringList topics;
  SetHelpHook([&](const QString& topic) { topics << topic; });
  int shown = 0;
  // Needs the explicit std::function type because the lambda names itself. Help does not end the
  // call: the first pass clicks Help and arms the handler again for the dialog that follows, and
  // the second pass clicks OK, so shown ends at 2 and the caller gets mrOk alone.
  std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
    ++shown;
    if (shown == 1) {
      ClickButton(dialog, QMessageBox().addButton(QMessageBox::Help)->text().remove('&'));
      WhenModal(answer);
    } else {
      ClickButton(dialog, "OK");
    }
  };
  WhenModal(answer);
  EXPECT_EQ(ShowMessageDlg("m", mtInformation, mbOK | mbHelp, 77), mrOk);
  // The help context number reaches the hook as decimal text, once for the one click.
  EXPECT_EQ(topics, QStringList({"77"}));
  EXPECT_EQ(shown, 2);
}

TEST_F(MessageDlgTest, RejectedFromOutsideCountsAsCancel)
{
  WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  // The set has no Cancel button, yet closing without a click gives mrCancel. Callers that offer
  // only Yes and No must expect this third result.
  EXPECT_EQ(ShowMessageDlg("m", mtConfirmation, mbYes | mbNo, 0), mrCancel);
}

TEST_F(MessageDlgTest, TheSeamTakesTheCallsWhenATestInstallsARecorder)
{
  TRecordingMessageSink recorder;
  TScopedMessageSink guard(&recorder);
  // Queued before the call, because with the recorder installed no dialog opens and the answer
  // comes from the queue. The request arrives with its arguments intact, and the extended function
  // marks it as Translated.
  recorder.QueueAnswer(mrNo);
  EXPECT_EQ(ShowMessageDlgEx("Replace?", mtWarning, mbYes | mbNo, 5, mrNo), mrNo);
  ASSERT_EQ(recorder.Messages().size(), 1u);
  const TMessageRequest& r = recorder.Messages()[0];
  EXPECT_EQ(r.msg, "Replace?");
  EXPECT_EQ(r.helpCtx, 5);
  EXPECT_EQ(r.mode, TMessageDlgMode::Translated);
  EXPECT_EQ(r.defaultResult, mrNo);
}

}  // namespace
