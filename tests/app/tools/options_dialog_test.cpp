// The preferences dialog driven offscreen: the record edited on OK and kept
// on Cancel with the language switched either way, the values shown and read
// back, the number fields, what is enabled, the page's help, the page shown
// last, the file type page; and the two guards of the external editor with
// their stored value.
#include "app/tools/options_dialog.h"

#include "app/logic/main_texts.h"
#include "core/controls/form_f1help.h"
#include "core/language/language_manager.h"
#include "core/message_sink.h"
#include "core/system/user_registry.h"
#include "imaging/thumbs/folder_scan.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/tools/setup_languages.h"
#include "tests/app/tools/wizard_driver.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using wizarddriver::Click;
using wizarddriver::WhenShown;

// Tests the preferences dialog and the guards around choosing an external image editor. Modal runs
// follow one order: WhenShown first registers what to do with the next dialog, then the blocking
// call opens it and returns once that callback has closed it. Other tests make the form directly
// and call Prepare and ReadControls without an event loop. The fixture shares a message sink,
// which records messages and gives queued answers, and installs this filter text, from which the
// file type page gets its rows.
const QString kFilter =
    "All (*.bmp;*.ico;*.png)|*.bmp;*.ico;*.png"
    "|Windows Bitmap (*.bmp)|*.bmp|Icon (*.ico)|*.ico|Portable Network Graphics (*.png)|*.png";

// The record as the main window has it after reading an empty store.
TPicrovaOptions Defaults()
{
  // Fields not named here keep the initial values of the struct. Times are in milliseconds and
  // print measures in tenths of the unit shown: 5000 appears as 5.0, 360 as 36.0.
  TPicrovaOptions o;
  o.HideCursor = true;
  o.DeleteConfirm = true;
  o.MP3CrossFadeMS = 5000;
  o.SlideShowDelayMS = 3000;
  o.SlideShowFullScreen = true;
  o.SlideShowAutoRestart = true;
  o.ImageInfoRotated = true;
  o.ThumbNailSize = 100;
  o.ThumbNailPrnSize = 360;
  o.ThumbNailPrnOffset = 20;
  o.PrnFileInfo = {false, true, true};
  o.CardLayoutIndex = 2;
  o.ThumbsSave = true;
  o.ThumbsHide = true;
  o.BkColorWindow = 8421504;
  o.CropFactor = 5.0f;
  return o;
}

// Logs each request in order instead of changing the system: "+.bmp" registers, "-.bmp"
// unregisters. IsRegistered gives a fixed answer and does not follow the calls made.
class TRecordingAssociations : public TSetupAssociations {
 public:
  bool IsRegistered(const QString& AExtension) override { return AExtension == ".png"; }
  bool RegisterExtension(const QString& AExtension) override
  {
    Calls << "+" + AExtension;
    return true;
  }
  bool UnregisterExtension(const QString& AExtension) override
  {
    Calls << "-" + AExtension;
    return true;
  }
  bool RegisterShellIntegration() override
  {
    Calls << "shell";
    return true;
  }
  QStringList Calls;
};

class OptionsDialog : public ::testing::Test {
 protected:
  // The filter source outlives a single form, so the destructor takes it away again and later
  // tests do not inherit it.
  OptionsDialog() { SetGraphicFilterSource([] { return kFilter; }); }
  ~OptionsDialog() override { SetGraphicFilterSource({}); }

  // The field as a person leaves it: typed, then the focus elsewhere.
  static void Type(QLineEdit* AField, const QString& AText)
  {
    AField->setText(AText);
    // setText clears the modified flag and sends no editingFinished, so both are supplied by hand
    // after it, in this order.
    AField->setModified(true);
    emit AField->editingFinished();
  }

  TPrivateStore store;
  TPrivateData data;
  TSetupLanguages languages;
  TRecordingMessageSink sink;
  // Declared after sink, since it holds its address: members are destroyed in reverse, so the sink
  // is still there when the scope ends.
  TScopedMessageSink scoped{&sink};
};

TEST_F(OptionsDialog, OkTakesTheEditsCancelKeepsTheRecordAndTheLanguageChangesEitherWay)
{
  for (const bool ok : {false, true}) {
    // The previous round leaves German active, so each round starts again from English; otherwise
    // the second one would prove nothing about the switch.
    LanguagesManager().TranslateTo("ENU");
    TPicrovaOptions options = Defaults();
    WhenShown([ok](QDialog& dialog) {
      auto& form = dynamic_cast<TfmOptions&>(dialog);
      form.PageControl->setCurrentIndex(int(TOptionsPage::General));
      ASSERT_TRUE(form.CobLanguage->isEnabled());
      ASSERT_EQ(form.CobLanguage->count(), 2);
      form.CobLanguage->setCurrentIndex(1);
      // setCurrentIndex from code does not send activated, which Qt keeps for a choice by the
      // user.
      emit form.CobLanguage->activated(1);
      Click(form.ChkQuitWithEsc);
      form.CobThumbSize->setCurrentIndex(0);
      Click(ok ? form.BtnOK : form.BtnCancel);
    });
    // True is expected after Cancel as well, where the record is unchanged and only the language
    // differs.
    EXPECT_TRUE(TfmOptions::Execute(options)) << ok;
    EXPECT_EQ(LanguagesManager().ActiveLng(), "DEU") << ok;
    TPicrovaOptions expected = Defaults();
    if (ok) {
      expected.QuitWithEsc = true;
      expected.ThumbNailSize = 50;
    }
    // Compares the whole record, so an edit that leaks through Cancel or a field that OK changes
    // by mistake shows up.
    EXPECT_EQ(options, expected) << ok;
  }
}

TEST_F(OptionsDialog, EveryValueIsShownAndReadBackUnchanged)
{
  // Many values are set away from the defaults, so that a control which is not filled or not read
  // back makes the final comparison fail.
  TPicrovaOptions options = Defaults();
  options.QuitWithEsc = true;
  options.StartLoadMP3 = true;
  options.UseCtxExplorer = true;
  options.PrnFileInfo = {true, false, true};
  options.ShowImageInfo = true;
  options.ImageInfoRotated = false;
  options.SlideShowNoSaver = true;
  options.UseMP3CrossFade = true;
  options.ThumbsHide = false;
  options.ThumbNailSize = 260;
  options.BkColorFullScreen = 0x123456;
  options.ImageEditor = "/usr/bin/editor";
  TfmOptions form;
  form.Prepare(options);
  EXPECT_EQ(form.CobInfoAlign->currentText(), "Bottom aligned text");
  EXPECT_EQ(form.CobThumbSize->currentText(), "260 x 260 pixels");
  EXPECT_EQ(form.LbImageEditor->text(), "/usr/bin/editor");
  EXPECT_EQ(form.EdCropFactor->text(), "5.0");
  EXPECT_EQ(form.EdMP3CrossFade->text(), "5.0");
  EXPECT_EQ(form.EdSlideShowDelay->text(), "3.0");
  EXPECT_EQ(form.EdThumbPrnSize->text(), "36.0");
  EXPECT_EQ(form.EdThumbPrnOffset->text(), "2.0");
  // Nothing was edited in between, so shown values must convert back exactly: "36.0" to 360, "5.0"
  // to 5000.
  form.ReadControls();
  EXPECT_EQ(form.Options(), options);

  options.ImageEditor.clear();
  // The same form is filled a second time: the former path must give way to the placeholder for an
  // empty editor.
  form.Prepare(options);
  EXPECT_EQ(form.LbImageEditor->text(), "<none>");
}

TEST_F(OptionsDialog, TheNearestSizeIsShownAndStored)
{
  TPicrovaOptions options = Defaults();
  // 110 is not in the list, and 100 is the closest entry. Reading the controls then stores 100, so
  // such a value is rounded even when the user touches nothing.
  options.ThumbNailSize = 110;
  TfmOptions form;
  form.Prepare(options);
  EXPECT_EQ(form.CobThumbSize->currentText(), "100 x 100 pixels (default)");
  EXPECT_EQ(form.CobThumbSize->maxVisibleItems(), 16);
  EXPECT_EQ(form.CobThumbSize->count(), 16);
  form.ReadControls();
  EXPECT_EQ(form.Options().ThumbNailSize, 100);
}

TEST_F(OptionsDialog, NumberFieldsAreTakenWhenLeftAndOnOk)
{
  TPicrovaOptions options = Defaults();
  WhenShown([this](QDialog& dialog) {
    auto& form = dynamic_cast<TfmOptions&>(dialog);
    // Values under the minimum are raised, not refused: 0.05 becomes 0.1, stored as 100 ms. The
    // offset 0 likewise becomes 0.1, stored as 1.
    Type(form.EdSlideShowDelay, "0.05");
    EXPECT_EQ(form.EdSlideShowDelay->text(), "0.1");
    Type(form.EdThumbPrnOffset, "0");
    EXPECT_EQ(form.EdThumbPrnOffset->text(), "0.1");
    // Not a number: the conversion error; the text stays for the user to
    // mend, on its page and with the focus.
    form.PageControl->setCurrentIndex(0);
    Type(form.EdCropFactor, "abc");
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
    EXPECT_EQ(sink.Messages()[0].msg, "'abc' is not a valid floating point value");
    EXPECT_EQ(form.EdCropFactor->text(), "abc");
    // A widget on a tab page that is not current is not visible, so this also proves that the
    // field's page is in front.
    EXPECT_TRUE(form.EdCropFactor->isVisible());
    // The form's focusWidget() names the child that has the focus within the window, so the check
    // holds even if the window is not active.
    EXPECT_EQ(form.focusWidget(), form.EdCropFactor);
    // OK keeps the dialog open on it, without saying it twice.
    Click(form.BtnOK);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(form.focusWidget(), form.EdCropFactor);
    form.EdCropFactor->setText("5");
    // Typing would send textEdited while setText does not, so it is sent by hand to tell the
    // dialog that the refused text has changed.
    emit form.EdCropFactor->textEdited("5");
    form.EdCropFactor->setModified(true);
    // The last field still has the focus when OK is pressed.
    form.EdThumbPrnSize->setText("5000");
    form.EdThumbPrnSize->setModified(true);
    // No editingFinished was sent for the print size, so OK has to take the pending text itself.
    // 5000 is above the limit and ends as 2000, which is 200.0 in the field.
    Click(form.BtnOK);
  });
  TfmOptions::Execute(options);
  EXPECT_EQ(options.SlideShowDelayMS, 100u);
  EXPECT_EQ(options.ThumbNailPrnOffset, 1);
  EXPECT_FLOAT_EQ(options.CropFactor, 5.0f);
  EXPECT_EQ(options.ThumbNailPrnSize, 2000);
}

using TControlOf = std::function<QWidget*(TfmOptions&)>;

// Controls are given as functions of the form, because the rows are built before any form exists.
// Each function in follow names a control that must be enabled exactly while the box is checked.
struct TEnablingRow {
  const char* name;
  std::function<QCheckBox*(TfmOptions&)> box;
  std::vector<TControlOf> follow;
};
PICROVA_PRINT_ROW_BY_NAME(TEnablingRow)

class OptionsEnabling : public OptionsDialog, public ::testing::WithParamInterface<TEnablingRow> {};

TEST_P(OptionsEnabling, TheDependentControlsFollowTheirBox)
{
  TfmOptions form;
  form.Prepare(Defaults());
  QCheckBox* box = GetParam().box(form);
  // A box that is already checked sends no signal on the first true. Going on to false and back to
  // true makes sure that both changes really happen.
  for (const bool checked : {true, false, true}) {
    box->setChecked(checked);
    for (const TControlOf& follower : GetParam().follow)
      EXPECT_EQ(follower(form)->isEnabled(), checked) << follower(form)->objectName().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, OptionsEnabling,
    ::testing::Values(
        TEnablingRow{"PrintFileName", [](TfmOptions& f) { return f.ChkPrnFileName; },
                     {[](TfmOptions& f) { return f.ChkPrnFilePath; },
                      [](TfmOptions& f) { return f.ChkPrnFileSize; }}},
        TEnablingRow{"ImageInfo", [](TfmOptions& f) { return f.ChkImageInfo; },
                     {[](TfmOptions& f) { return f.CobInfoAlign; }}},
        TEnablingRow{"ThumbsSave", [](TfmOptions& f) { return f.ChkThumbsSave; },
                     {[](TfmOptions& f) { return f.ChkThumbsHide; }}},
        TEnablingRow{"CrossFade", [](TfmOptions& f) { return f.ChkUseMP3CrossFade; },
                     {[](TfmOptions& f) { return f.EdMP3CrossFade; }}}));

TEST_F(OptionsDialog, HelpOpensThePagesTopicAndThePageShownLastComesBack)
{
  QStringList topics;
  SetHelpHook([&topics](const QString& topic) { topics << topic; });
  TPicrovaOptions options = Defaults();
  WhenShown([](QDialog& dialog) {
    auto& form = dynamic_cast<TfmOptions&>(dialog);
    for (int page = 0; page < form.PageControl->count(); ++page) {
      form.PageControl->setCurrentIndex(page);
      // Even pages use the F1 key and odd ones the button, so both ways are covered. Each page
      // adds one topic; if Shift+F1 counted too, the list would be longer than five.
      if (page % 2 == 0)
        QTest::keyClick(form.PageControl->currentWidget(), Qt::Key_F1);
      else
        Click(form.BtnHelp);
      // F1 with a modifier is no help key.
      QTest::keyClick(form.PageControl->currentWidget(), Qt::Key_F1, Qt::ShiftModifier);
    }
    form.PageControl->setCurrentIndex(3);
    Click(form.BtnCancel);
  });
  TfmOptions::Execute(options);
  // The hook holds a reference to the local list, so it has to be removed before the test returns.
  SetHelpHook({});
  EXPECT_EQ(topics, (QStringList{"picrova/preferences/PrefGeneral", "picrova/Preferences/PrefDisplay",
                                 "picrova/Preferences/PrefMore", "picrova/Preferences/PrefThumbnails",
                                 "picrova/Preferences/PrefFileAssos"}));
  // A new form opens on page 3 although the earlier one was cancelled: the page is remembered
  // outside the form and apart from the options.
  TfmOptions again;
  again.Prepare(options);
  EXPECT_EQ(again.PageControl->currentIndex(), 3);
}

TEST_F(OptionsDialog, TheColourPanelsTakeThePickedColourOnOk)
{
  TPicrovaOptions options = Defaults();
  WhenShown([](QDialog& dialog) {
    auto& form = dynamic_cast<TfmOptions&>(dialog);
    // Replaces the colour dialog. The colour comes in as the panel's present one and goes out as
    // the choice; true means it was accepted. Only the window panel starts at 8421504, so the two
    // results also show that each panel passes its own colour.
    form.PickColor = [](TColor& colour) {
      colour = colour == 8421504 ? 0x0000FF : 0x00FF00;
      return true;
    };
    form.PageControl->setCurrentIndex(int(TOptionsPage::Display));
    for (const char* panel : {"PnColWindow", "PnColFullScreen"})
      QTest::mouseClick(form.findChild<QWidget*>(panel), Qt::LeftButton);
    Click(form.BtnOK);
  });
  TfmOptions::Execute(options);
  EXPECT_EQ(options.BkColorWindow, 0x0000FFu);
  EXPECT_EQ(options.BkColorFullScreen, 0x00FF00u);
}

TEST_F(OptionsDialog, TheFileTypePageRegistersWhatIsCheckedOnIt)
{
  TRecordingAssociations associations;
  TfmOptions form;
  // Set before Prepare and show, so that the check marks come from the recorder: .png is
  // registered, .bmp is not. It is declared before the form and so outlives it.
  form.SetAssociations(&associations);
  form.Prepare(Defaults());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.PageControl->setCurrentIndex(0);
  EXPECT_FALSE(form.BtnSelectAll->isVisible());
  form.PageControl->setCurrentIndex(int(TOptionsPage::FileAssos));
  EXPECT_TRUE(form.BtnSelectAll->isVisible());
  EXPECT_TRUE(form.BtnUnselectAll->isVisible());

  QTreeWidget* list = form.LvFileAssos;
  ASSERT_EQ(list->topLevelItemCount(), 2);  // no icons
  EXPECT_EQ(list->topLevelItem(0)->text(0), "bmp");
  // The pattern in brackets, "(*.bmp)", is cut from the filter's label. The combined first entry
  // and the icon type get no row.
  EXPECT_EQ(list->topLevelItem(0)->text(1), "Windows Bitmap");
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(list->headerItem()->text(0), "Extension");
  // A click on the row's text toggles it, and so does a click on the box
  // itself, once.
  const QRect row = list->visualItemRect(list->topLevelItem(0));
  // Four pixels in from the right edge is well away from the check box, so this click tests the
  // row's own toggling.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 4, row.center().y()));
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.rect = list->visualRect(list->model()->index(0, 0));
  // Without this feature the style would not reckon with a check box, and the rectangle would not
  // be where the view draws it.
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box =
      list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
  // The row is checked by now. If the box and the row handler both reacted, one click would toggle
  // twice and leave the state as it was. The loop ends checked, which the registration below
  // relies on.
  for (const Qt::CheckState expected : {Qt::Unchecked, Qt::Checked}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), expected);
  }

  sink.QueueAnswer(mrYes);
  sink.QueueAnswer(mrNo);
  Click(form.BtnRegister);
  // Both rows are checked, and the answers are yes, then no: only .bmp is registered, followed by
  // one call for the shell integration.
  EXPECT_EQ(associations.Calls, (QStringList{"+.bmp", "shell"}));

  associations.Calls.clear();
  Click(form.BtnUnselectAll);
  Click(form.BtnRegister);
  // Clearing the marks unregisters both types, and this time no shell call follows.
  EXPECT_EQ(associations.Calls, (QStringList{"-.bmp", "-.png"}));
  Click(form.BtnSelectAll);
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
}

// ---- the guards of the external editor

bool WarningShown()
{
  // A value that was never stored counts as true, so the warning is on until someone turns it off.
  return ReadAppRegBool(QString(), kMsgShow3rdPartyWarning, true);
}

TEST_F(OptionsDialog, AnAlwaysWarningAsksYesOrNoWithNoPreselected)
{
  for (const int answer : {mrYes, mrNo}) {
    // The sink keeps messages across rounds; without clearing, the second round would count two.
    sink.Clear();
    sink.QueueAnswer(answer);
    EXPECT_EQ(ConfirmExternalApp(true), answer == mrYes);
    ASSERT_EQ(sink.Messages().size(), 1u);
    const TMessageRequest& request = sink.Messages()[0];
    EXPECT_EQ(request.dlgType, mtWarning);
    EXPECT_EQ(request.buttons, mbYes | mbNo);
    EXPECT_EQ(request.defaultResult, mrNo);
    EXPECT_EQ(request.msg, slng3rdPartyWarning);
  }
}

// tick and ok are what the user does; result is the function's answer, and shownAfter whether the
// warning is still on afterwards.
struct TConfirmRow {
  const char* name;
  bool tick;
  bool ok;
  bool result;
  bool shownAfter;
};
PICROVA_PRINT_ROW_BY_NAME(TConfirmRow)

class ConfirmExternal : public OptionsDialog, public ::testing::WithParamInterface<TConfirmRow> {};

TEST_P(ConfirmExternal, TheCheckBoxStopsTheWarning)
{
  const TConfirmRow& row = GetParam();
  WhenShown([row](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Warning");
    QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), "Don't show this message again.");
    if (row.tick)
      Click(boxes[0]);
    // Button texts may carry an "&" for the shortcut key, so it is removed before comparing.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text().remove('&') == (row.ok ? "OK" : "Cancel"))
        Click(button);
  });
  // Blocks until the callback above has pressed a button, which is why that is registered first.
  EXPECT_EQ(ConfirmExternalApp(false), row.result);
  EXPECT_EQ(WarningShown(), row.shownAfter);
  if (!row.shownAfter) {
    // Not asked any more: no dialog comes up.
    EXPECT_TRUE(ConfirmExternalApp(false));
  }
}

// The tick is stored on Cancel too. In the last row the first call refuses, but the next one
// returns true without asking, because the stored value only tells whether to ask.
INSTANTIATE_TEST_SUITE_P(Answers, ConfirmExternal,
                         ::testing::Values(TConfirmRow{"OkAsksAgainNextTime", false, true, true, true},
                                           TConfirmRow{"TickedOkAsksNoMore", true, true, true, false},
                                           TConfirmRow{"CancelRefuses", false, false, false, true},
                                           TConfirmRow{"TickedCancelRefusesAndAsksNoMore", true, false,
                                                       false, false}));

class SelectEditor : public OptionsDialog {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    testenv::WriteFile(picture, "not a program");
    testenv::WriteFile(program, "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    // Starts with the warning turned off, so the tests can tell whether choosing a new program
    // turns it on again.
    ASSERT_TRUE(WriteAppRegBool(QString(), kMsgShow3rdPartyWarning, false));
  }
  // Chooses the file in the open dialog once it is up.
  static void Choose(const QString& AFile, std::function<void()> AThen = {})
  {
    WhenShown([AFile, AThen](QDialog& dialog) {
      auto* files = qobject_cast<QFileDialog*>(&dialog);
      ASSERT_TRUE(files);
      EXPECT_EQ(files->windowTitle(), "Select external image editor");
      // Runs before accept(), because accepting leads straight on to the next dialog, whose
      // callback must be in place by then.
      if (AThen)
        AThen();
      files->selectFile(AFile);
      // accept() is protected in QFileDialog but public in QDialog; the cast makes it callable,
      // and the virtual call still reaches the file dialog's own version.
      static_cast<QDialog*>(files)->accept();
    });
  }

  // Has to stay above the two paths, whose initialisers use it: members are initialised in the
  // order of declaration.
  QTemporaryDir folder;
  const QString picture = folder.filePath("picture.jpg");
  const QString program = folder.filePath("editor");
};

TEST_F(SelectEditor, RefusesAFileThatIsNoProgramAndTakesOneThatIs)
{
  QString editor = "/old/editor";
  // The picture first, refused with a message; then the program.
  Choose(picture, [this] { Choose(program); });
  // The answers are used in order: mrOk closes the refusal of the picture, mrYes accepts the
  // warning for the program.
  sink.QueueAnswer(mrOk);
  sink.QueueAnswer(mrYes);
  EXPECT_TRUE(SelectImageEditor(editor));
  EXPECT_EQ(editor, program);
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
  EXPECT_TRUE(sink.Messages()[0].msg.contains("picture.jpg"));
  EXPECT_EQ(sink.Messages()[1].msg, slng3rdPartyWarning);
  // The warning is shown again from now on.
  EXPECT_TRUE(WarningShown());
}

TEST_F(SelectEditor, AWarningAnsweredNoKeepsTheEditor)
{
  QString editor = "/old/editor";
  Choose(program);
  sink.QueueAnswer(mrNo);
  EXPECT_FALSE(SelectImageEditor(editor));
  EXPECT_EQ(editor, "/old/editor");
  // SetUp turned the warning off, and a refused choice leaves that stored value alone.
  EXPECT_FALSE(WarningShown());
}

}  // namespace
