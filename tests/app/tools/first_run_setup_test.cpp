/*
 * Walks the setup wizard page by page and checks what each way of leaving it puts in the settings,
 * the desktop data and the home folder. A test first hands DriveSteps one action per page visit
 * and then calls RunFirstRunSetup, so the actions must be queued before the run starts. The
 * actions look at the current page, click, and store what they saw in locals captured by
 * reference, which are compared once the run has returned. The run returns true when the shortcut
 * page is left with Next, and false on Cancel or a closed window. Choices already written by an
 * earlier Next stay written either way.
 */
#include "app/tools/first_run_setup.h"

#include "app/logic/shell_integration.h"
#include "app/logic/shutdown.h"
#include "core/files/file_associate.h"
#include "core/language/language_unit.h"
#include "core/files/shell_helpers.h"
#include "core/system/user_registry.h"
#include "core/system/version_info.h"
#include "platform/desktop_entries.h"
#include "platform/run_tool.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/tools/setup_languages.h"
#include "tests/app/tools/wizard_driver.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <map>
#include <optional>

namespace {

using wizarddriver::Click;
using wizarddriver::TStepAction;

// Every test has its own settings, desktop data, home and languages.
class FirstRunSetup : public ::testing::Test {
 protected:
  // Keeps "no such value" apart from a stored zero: a failed read gives nullopt, so a row can
  // demand that the setup wrote nothing at all.
  static std::optional<std::int32_t> Stored(const char* name)
  {
    std::int32_t value = 0;
    if (!TryReadAppRegInteger(ApplicationTitle(), name, value))
      return std::nullopt;
    return value;
  }
  // findChildren gives the boxes in the order of the child tree, and the tests pick them by index,
  // so at(1) is the JPG box of the association page. The pointers belong to the page shown now;
  // ask again after each Next.
  static QList<QCheckBox*> Boxes(TfmMSISetupSeq& wizard)
  {
    return wizard.Client()->findChildren<QCheckBox*>();
  }
  // One flag for each box, in the order of Boxes, so a flag and a text of BoxTexts at the same
  // index belong together.
  static std::vector<bool> Checked(TfmMSISetupSeq& wizard)
  {
    std::vector<bool> checked;
    for (QCheckBox* box : Boxes(wizard))
      checked.push_back(box->isChecked());
    return checked;
  }

  TPrivateStore store;
  TPrivateData data;
  TPrivateHome home;
  TSetupLanguages languages;
};

// The page of the step, by its form's name.
std::string PageName(TfmMSISetupSeq& wizard)
{
  // Without a page the answer is "none", so a walk that has gone wrong fails on a readable name
  // and not on a null pointer.
  return wizard.Client() ? wizard.Client()->objectName().toStdString() : std::string("none");
}

// Next on each page before the one numbered APage (the language page is 0),
// then the actions from that page on.
std::vector<TStepAction> FromPage(int APage, std::vector<TStepAction> AActions)
{
  // With APage 3 this makes three clicks, for pages 0, 1 and 2, and the first of AActions runs on
  // page 3. The pages passed take effect as with a user: Next on the layout page stores the layout
  // it shows.
  std::vector<TStepAction> steps(static_cast<std::size_t>(APage),
                                 [](TfmMSISetupSeq& wizard) { Click(wizard.BtnNext()); });
  steps.insert(steps.end(), AActions.begin(), AActions.end());
  return steps;
}

QStringList BoxTexts(TfmMSISetupSeq& wizard)
{
  QStringList texts;
  for (QCheckBox* box : wizard.Client()->findChildren<QCheckBox*>())
    texts << box->text();
  return texts;
}

// Call it only while the layout page is shown: the cast is to a reference and throws std::bad_cast
// on another page.
TfrmPVLayout& LayoutFrame(TfmMSISetupSeq& wizard)
{
  return *dynamic_cast<TfmPVSetupLayout&>(*wizard.Client()).Frame();
}

// ---- walking the pages back and forth

enum class TEnd { Next, Back, Cancel, CloseRequest };

// One visit to a page: what must be checked on arrival, what to click, and how to leave. An empty
// preselected means no check and an empty choose means no click, so both are for the layout page
// only.
struct TStep {
  const char* page;
  TEnd end;
  std::optional<TSetupLayout> preselected = std::nullopt;  // the layout page on arrival
  std::optional<TSetupLayout> choose = std::nullopt;       // the layout page's choice
};

// The stored values are written before the wizard opens. The two last fields are the settings
// after the run, where nullopt means the value must not exist.
struct WalkRow {
  const char* name;
  std::map<QString, std::int32_t> stored;
  std::vector<TStep> steps;
  bool completed;
  std::optional<std::int32_t> activePageIndex;
  std::optional<std::int32_t> displayMode;
};
PICROVA_PRINT_ROW_BY_NAME(WalkRow)

class SetupWalk : public FirstRunSetup, public ::testing::WithParamInterface<WalkRow> {};

TEST_P(SetupWalk, WritesTheLayoutOnlyWhenLeftWithNext)
{
  const WalkRow& row = GetParam();
  for (const auto& [name, value] : row.stored)
    ASSERT_TRUE(WriteAppRegInteger(ApplicationTitle(), name, value));
  std::vector<TStepAction> actions;
  for (const TStep& step : row.steps) {
    // The step is copied into its action, which runs later, from inside the wizard.
    actions.push_back([step](TfmMSISetupSeq& wizard) {
      EXPECT_EQ(PageName(wizard), step.page);
      if (step.preselected) {
        // Compared before the choice below is clicked, as that click changes what Checked returns.
        EXPECT_EQ(LayoutFrame(wizard).Checked(), *step.preselected) << step.page;
      }
      if (step.choose) {
        TfrmPVLayout& frame = LayoutFrame(wizard);
        // Rad2 is the music layout and Rad0 the default one; what is left, flipped thumbs, is
        // Rad1.
        Click(*step.choose == slMusicExplorer ? frame.Rad2 : *step.choose == slDefault ? frame.Rad0 : frame.Rad1);
      }
      switch (step.end) {
      case TEnd::Next: Click(wizard.BtnNext()); break;
      case TEnd::Back: Click(wizard.BtnPrev()); break;
      case TEnd::Cancel: Click(wizard.BtnCancel()); break;
      // Closing the window has to count as not completed, just as Cancel does.
      case TEnd::CloseRequest: wizard.close(); break;
      }
    });
  }
  wizarddriver::DriveSteps(std::move(actions));
  EXPECT_EQ(RunFirstRunSetup(), row.completed);
  EXPECT_EQ(Stored("ActivePageIndex"), row.activePageIndex);
  EXPECT_EQ(Stored("DisplayMode"), row.displayMode);
}

// The form names of the four pages in the order Next visits them: language, layout, file types,
// shortcuts.
constexpr const char* L = "FmPVSetupLanguage";
constexpr const char* Y = "FmPVSetupLayout";
constexpr const char* F = "FmPVFileAssos";
constexpr const char* D = "FmPVDesktop";

// Next on the layout page writes ActivePageIndex 0 with DisplayMode 3 for flipped thumbs, and 0
// with 1 for the default layout. Music writes ActivePageIndex 1 and leaves DisplayMode alone: a
// stored 4 stays 4 and a stored 1 stays 1. On arrival ActivePageIndex 1 preselects music;
// otherwise flipped thumbs is shown, even after the default layout was chosen. Leaving the page by
// Back writes nothing, and a Cancel on a later page takes nothing back.
INSTANTIATE_TEST_SUITE_P(
    Walks, SetupWalk,
    ::testing::Values(
        WalkRow{"fresh_system_next_through",
                {},
                {{L, TEnd::Next}, {Y, TEnd::Next, slFlippedThumbs}, {F, TEnd::Next}, {D, TEnd::Next}},
                true, 0, 3},
        WalkRow{"cancel_on_language", {}, {{L, TEnd::Cancel}}, false, std::nullopt, std::nullopt},
        WalkRow{"back_from_layout_writes_nothing",
                {},
                {{L, TEnd::Next}, {Y, TEnd::Back, slFlippedThumbs, slMusicExplorer}, {L, TEnd::Cancel}},
                false, std::nullopt, std::nullopt},
        WalkRow{"music_shown_again_after_back",
                {{"DisplayMode", 4}},
                {{L, TEnd::Next},
                 {Y, TEnd::Next, slFlippedThumbs, slMusicExplorer},
                 {F, TEnd::Back},
                 {Y, TEnd::Cancel, slMusicExplorer}},
                false, 1, 4},
        WalkRow{"default_shows_flipped_after_back",
                {},
                {{L, TEnd::Next},
                 {Y, TEnd::Next, slFlippedThumbs, slDefault},
                 {F, TEnd::Back},
                 {Y, TEnd::Back, slFlippedThumbs},
                 {L, TEnd::Next},
                 {Y, TEnd::Next, slFlippedThumbs, slDefault},
                 {F, TEnd::Next},
                 {D, TEnd::Back},
                 {F, TEnd::Next},
                 {D, TEnd::Next}},
                true, 0, 1},
        WalkRow{"stored_music_page_preselected",
                {{"ActivePageIndex", 1}, {"DisplayMode", 1}},
                {{L, TEnd::Next}, {Y, TEnd::Next, slMusicExplorer}, {F, TEnd::Next}, {D, TEnd::Cancel}},
                false, 1, 1},
        WalkRow{"closed_by_the_title_bar",
                {},
                {{L, TEnd::Next}, {Y, TEnd::Next}, {F, TEnd::Next}, {D, TEnd::CloseRequest}},
                false, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the pages

TEST_F(FirstRunSetup, TheLanguageSwitchesAtOnceAndThePagesFollow)
{
  QString germanTitle;
  QStringList germanRadios;
  QString layoutRadio;
  wizarddriver::DriveSteps({
      [&](TfmMSISetupSeq& wizard) {
        // isHidden tells whether the button itself was hidden, whatever the state of its parents,
        // which isVisible would mix in.
        EXPECT_TRUE(wizard.BtnPrev()->isHidden());
        EXPECT_FALSE(wizard.BtnNext()->isHidden());
        EXPECT_EQ(wizard.LbTitle()->text(), "Welcome to Orvane Picrova");
        EXPECT_EQ(wizard.LbHeader()->text(), "Language select");
        const QList<QRadioButton*> radios = wizard.Client()->findChildren<QRadioButton*>();
        // A failed ASSERT leaves only this lambda, not the test, so the click on Next at its end
        // is skipped too.
        ASSERT_EQ(radios.size(), 2);
        EXPECT_TRUE(radios[0]->isChecked());
        EXPECT_EQ(radios[0]->text(), GetLanguageDisplayName("ENU", false));
        Click(radios[1]);
        EXPECT_EQ(LanguagesManager().ActiveLng(), "DEU");
        germanTitle = wizard.LbTitle()->text();
        // Looked up anew after the switch, so the check holds whether the page changes its radios'
        // texts or makes new radios.
        for (QRadioButton* radio : wizard.Client()->findChildren<QRadioButton*>())
          germanRadios << radio->text();
        // findChild without a name takes the first label found on the page, which has to be the
        // prompt.
        EXPECT_EQ(wizard.Client()->findChild<QLabel*>()->text(), GermanCaption("*slngSetup1Prompt"));
        EXPECT_EQ(wizard.BtnNext()->text(), GermanCaption("*slngDefNextCap"));
        EXPECT_EQ(wizard.BtnCancel()->text(), GermanCaption("*slngDefCancelCap"));
        Click(wizard.BtnNext());
      },
      [&](TfmMSISetupSeq& wizard) {
        EXPECT_FALSE(wizard.BtnPrev()->isHidden());
        EXPECT_EQ(wizard.BtnPrev()->text(), GermanCaption("*slngDefBackCap"));
        EXPECT_EQ(wizard.LbHeader()->text(), GermanCaption("*slngSetup2Header"));
        layoutRadio = LayoutFrame(wizard).Rad1->text();
        EXPECT_EQ(LayoutFrame(wizard).LbDescription->text(), GermanCaption("*slngSetup2Desc1"));
        Click(wizard.BtnCancel());
      },
  });
  EXPECT_FALSE(RunFirstRunSetup());
  EXPECT_EQ(germanTitle, GermanCaption("*slngSetup1Title"));
  EXPECT_EQ(germanRadios, QStringList({GetLanguageDisplayName("ENU", false), GetLanguageDisplayName("DEU", false)}));
  EXPECT_EQ(layoutRadio, GermanCaption("*slngSetup2Lo1"));
}

TEST_F(FirstRunSetup, TheLayoutPageShowsTheChosenExampleAndBringsAPictureForward)
{
  wizarddriver::DriveSteps(FromPage(1, {
      [](TfmMSISetupSeq& wizard) {
        TfrmPVLayout& frame = LayoutFrame(wizard);
        // The division drops a remainder: a difference of 101 pixels puts the frame at 50.
        EXPECT_EQ(frame.x(), (wizard.Client()->width() - frame.width()) / 2);
        // Flipped thumbs comes last on purpose: the description and the two pictures checked below
        // are those of its example page.
        for (const auto& [radio, layout] : {std::pair{frame.Rad0, slDefault}, std::pair{frame.Rad2, slMusicExplorer},
                                            std::pair{frame.Rad1, slFlippedThumbs}}) {
          Click(radio);
          // The layout's enum value is also the index of its example page, so the two orders must
          // stay the same.
          EXPECT_EQ(frame.PageControl->currentIndex(), int(layout));
        }
        EXPECT_EQ(frame.LbDescription->text(), slngSetup2Desc1);
        // The first picture lies under the second; a click where it shows
        // brings it and its mark to the front.
        QWidget* page = frame.PageControl->currentWidget();
        auto* first = page->findChild<QLabel*>("setupLayout1A");
        auto* mark = page->findChild<QLabel*>("setupLayout1AMark");
        ASSERT_TRUE(first && mark);
        // Qt keeps sibling widgets in stacking order, the topmost last, and raising a widget moves
        // it to the end of the list. The mark must not be last yet, or the click would prove
        // nothing.
        EXPECT_NE(page->children().last(), mark);
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(page->children().last(), mark);
        // The picture lies directly below its mark, so it has to be raised first and the mark
        // after it; the other way round the picture would cover the mark.
        EXPECT_EQ(page->children().at(page->children().size() - 2), first);
        Click(wizard.BtnCancel());
      },
  }));
  EXPECT_FALSE(RunFirstRunSetup());
}

TEST_F(FirstRunSetup, TheAssociationPageRegistersTheCheckedTypes)
{
  // Registered in lower case, as the page itself does.
  ASSERT_TRUE(TRegFileAssociate().RegisterExtension(ShellProgramId(), ".tif"));
  // This makes the TIF box arrive checked, so the page is seen to show types that are already
  // registered.
  std::vector<bool> before;
  QStringList texts;
  wizarddriver::DriveSteps(FromPage(2, {
      [&](TfmMSISetupSeq& wizard) {
        // Taken before the click on the JPG box, which would otherwise show up in the flags.
        before = Checked(wizard);
        texts = BoxTexts(wizard);
        EXPECT_EQ(wizard.LbHeader()->text(), "Register File Assosciations");
        Click(Boxes(wizard).at(1));
        Click(wizard.BtnNext());
      },
      [](TfmMSISetupSeq& wizard) { Click(wizard.BtnCancel()); },
  }));
  // The run counts as not completed because the shortcut page is cancelled, yet the types
  // registered by Next one page earlier must remain.
  EXPECT_FALSE(RunFirstRunSetup());
  EXPECT_EQ(before, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(texts, QStringList({"BMP: Windows Bitmaps", "JPG: Images", "PNG: Portable network graphic images",
                                "TIF: Tagged image file format images"}));
  TRegFileAssociate model;
  // One box stands for a whole group: the JPG box covers three extensions, while .tif is kept
  // because its box stayed checked.
  for (const char* extension : {".jpg", ".jpe", ".jpeg", ".tif"})
    EXPECT_TRUE(model.CheckExtensionRegistered(ShellProgramId(), extension)) << extension;
  EXPECT_FALSE(model.CheckExtensionRegistered(ShellProgramId(), ".bmp"));
  QString answer;
  // Asks the desktop's own tool, so the registration is seen to work outside the program's own
  // records as well.
  ASSERT_TRUE(RunTool("xdg-mime", {"query", "default", "image/jpeg"}, &answer));
  EXPECT_EQ(answer.trimmed(), "orvane.image.desktop");
  const auto entry = desktop::TKeyFile::Parse(
      testenv::ReadFile(data.Folder() + "/applications/" + ProgramDesktopId(ShellProgramId())));
  // The handler's command ends in %f, the desktop entry code for a single file; the path is quoted
  // so that a space in it does not split the command.
  EXPECT_EQ(entry.Value(desktop::kDesktopEntryGroup, "Exec"),
            desktop::QuoteExecArgument(QCoreApplication::applicationFilePath()) + " %f");
}

TEST_F(FirstRunSetup, TheAssociationPageWithNothingCheckedWritesNothing)
{
  wizarddriver::DriveSteps(FromPage(2, {
      [](TfmMSISetupSeq& wizard) {
        // Nothing is registered in the test's private data, so no box arrives checked and Next has
        // nothing to write, but it still goes on to the next page.
        EXPECT_EQ(Checked(wizard), (std::vector<bool>{false, false, false, false}));
        Click(wizard.BtnNext());
      },
      [](TfmMSISetupSeq& wizard) { Click(wizard.BtnCancel()); },
  }));
  EXPECT_FALSE(RunFirstRunSetup());
  EXPECT_FALSE(QFileInfo::exists(data.Folder() + "/applications/" + ProgramDesktopId(ShellProgramId())));
  EXPECT_FALSE(TRegistry(TRegistryRoot::HKEY_CLASSES_ROOT).KeyExists("\\orvane.image"));
}

// The shortcut page's Next, as the user leaves it.
TEST_F(FirstRunSetup, WithBothShortcutsPresentNothingIsCreated)
{
  // The old target differs from the running program's path, so a shortcut written again would
  // differ in its bytes. The result holds the flags of the shortcuts made, and both are needed
  // here.
  ASSERT_EQ(CreateShortcuts(kShortcutDesktop | kShortcutPrograms, "/old/picrova", ApplicationTitle()),
            kShortcutDesktop | kShortcutPrograms);
  const QByteArray desktopBefore = testenv::ReadFile(ShellLinkPath(kDesktopLinkKind, ApplicationTitle()));
  std::vector<bool> offered;
  wizarddriver::DriveSteps(FromPage(3, {[&](TfmMSISetupSeq& wizard) {
    offered = Checked(wizard);
    Click(wizard.BtnNext());
  }}));
  EXPECT_TRUE(RunFirstRunSetup());
  // Shortcuts that exist are offered unchecked, so a plain Next leaves them as they are.
  EXPECT_EQ(offered, (std::vector<bool>{false, false}));
  EXPECT_EQ(testenv::ReadFile(ShellLinkPath(kDesktopLinkKind, ApplicationTitle())), desktopBefore);
}

TEST_F(FirstRunSetup, AShortcutThatCannotBeWrittenIsPassedOver)
{
  // A plain file where the desktop folder belongs makes it impossible to write a shortcut inside
  // it, whatever the user's rights.
  testenv::WriteFile(home.Folder() + "/Desktop", "not a folder");
  std::vector<bool> offered;
  QStringList texts;
  wizarddriver::DriveSteps(FromPage(3, {[&](TfmMSISetupSeq& wizard) {
    offered = Checked(wizard);
    texts = BoxTexts(wizard);
    Click(wizard.BtnNext());
  }}));
  // The failed desktop shortcut neither stops the setup nor keeps the menu shortcut from being
  // made.
  EXPECT_TRUE(RunFirstRunSetup());
  EXPECT_EQ(offered, (std::vector<bool>{true, true}));
  EXPECT_EQ(texts, QStringList({"Add Orvane Picrova to Desktop", "Add Orvane Picrova to the applications menu"}));
  const auto entry =
      desktop::TKeyFile::Parse(testenv::ReadFile(ShellLinkPath(kProgramsLinkKind, ApplicationTitle())));
  // A shortcut starts the program without a file, so unlike the handler's command this one has no
  // %f.
  EXPECT_EQ(entry.Value(desktop::kDesktopEntryGroup, "Exec"),
            desktop::QuoteExecArgument(QCoreApplication::applicationFilePath()));
}

// Every desktop entry the setup writes (the file types' handler, the folder
// verb, both shortcuts) names the program's icon, which the setup installs
// in the user's icon theme; the uninstall takes the icon away with them and
// leaves other programs' icons alone.
TEST_F(FirstRunSetup, TheEntriesNameTheInstalledIconAndTheUninstallRemovesIt)
{
  wizarddriver::DriveSteps(FromPage(2, {
      [](TfmMSISetupSeq& wizard) {
        Click(Boxes(wizard).at(1));
        Click(wizard.BtnNext());
      },
      [](TfmMSISetupSeq& wizard) {
        // Neither shortcut exists yet, so both boxes arrive checked and Next alone creates them.
        EXPECT_EQ(Checked(wizard), (std::vector<bool>{true, true}));
        Click(wizard.BtnNext());
      },
  }));
  // An ASSERT, as the files read below are there only after a completed run.
  ASSERT_TRUE(RunFirstRunSetup());
  const QString applications = data.Folder() + "/applications/";
  const QStringList entries = {applications + ProgramDesktopId(ShellProgramId()),
                               applications + FolderVerbDesktopId(ShellFolderVerbText()),
                               ShellLinkPath(kDesktopLinkKind, ApplicationTitle()),
                               ShellLinkPath(kProgramsLinkKind, ApplicationTitle())};
  for (const QString& path : entries) {
    const auto entry = desktop::TKeyFile::Parse(testenv::ReadFile(path));
    EXPECT_EQ(entry.Value(desktop::kDesktopEntryGroup, "Icon"), "picrova") << path.toStdString();
  }
  QStringList icons;
  for (const int size : {16, 24, 32, 48}) {
    // arg replaces both places of %1, so size 48 gives "48x48".
    const QString file =
        data.Folder() + QStringLiteral("/icons/hicolor/%1x%1/apps/picrova.png").arg(size);
    icons << file;
    const QImage icon(file, "PNG");
    // A missing or unreadable file gives a null image of size 0 by 0, so this check also fails
    // when the icon was not installed.
    EXPECT_EQ(icon.size(), QSize(size, size)) << file.toStdString();
    EXPECT_TRUE(icon.hasAlphaChannel()) << file.toStdString();
  }
  // The lists are compared in order, so ProgramIconFiles has to go from the smallest size to the
  // largest.
  EXPECT_EQ(ProgramIconFiles(), icons);

  // It lies in the same folder as the program's 48 pixel icon, so a removal of whole folders would
  // be noticed.
  const QString other = data.Folder() + "/icons/hicolor/48x48/apps/another-program.png";
  testenv::WriteFile(other, "another program's icon");
  RemoveProgramTraces(ProgramTraces("{00000000-0000-0000-0000-000000000000}"));
  for (const QString& path : entries + icons)
    EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  EXPECT_EQ(testenv::ReadFile(other), "another program's icon");
}

TEST_F(FirstRunSetup, TheWindowIsTheProgramsSetup)
{
  // Built directly and not shown. focusWidget still names the child that will have the focus, as
  // it does not depend on the window being active.
  TfmPVSetup wizard;
  EXPECT_EQ(wizard.size(), QSize(624, 440));
  EXPECT_EQ(wizard.windowTitle(), ApplicationTitle() + " " + ovinfo::GetVersionText(false));
  EXPECT_EQ(wizard.focusWidget(), wizard.BtnNext());
}

// The built-in unit holds every text with its English.
TEST(SetupUnit, TheBuiltInUnitHasEveryText)
{
  TLanguage unit;
  ASSERT_TRUE(unit.LoadUnit(kSetupUnitId.toString()));
  // Goes over the table of texts itself, so a text added to it without an entry in the built-in
  // unit fails here.
  for (const TTextVariable& text : SetupTexts()) {
    TLangItem* item = unit.FindItem(text.itemName.toString());
    ASSERT_TRUE(item) << text.itemName.toString().toStdString();
    // The unit's captions may break lines with "\r\n" where the table has a lone "\r": "a\r\nb"
    // becomes "a\rb" before the two are compared.
    EXPECT_EQ(item->GetCaption("ENU").replace("\r\n", "\r"), text.englishText.toString());
  }
}

}  // namespace
