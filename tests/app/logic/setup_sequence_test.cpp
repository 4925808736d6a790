/*
 * Checks the logic behind the first-start setup without showing a window. RunSetupSequence asks a
 * callback for each page and moves on, back or out by its answer; the layout, file-type and
 * shortcut pages are tested through the functions that fill them and store their choices.
 * ApplyStartupSetup decides from the stored FirstStart value and the setup switch whether the
 * setup runs at all. Tables hold the cases, and small recording classes or private folders take
 * the place of the user's settings, associations and desktop.
 */
#include "app/logic/setup_sequence.h"

#include "app/logic/shell_integration.h"
#include "core/files/shell_helpers.h"
#include "core/system/user_registry.h"
#include "platform/desktop_entries.h"
#include "tests/app/logic/private_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <map>
#include <optional>
#include <vector>

namespace {

// ---- the sequence

struct SequenceRow {
  const char* name;
  // One answer for each page shown, in order, so this list is as long as the one of the pages.
  std::vector<TW2KUserSelection> answers;
  std::vector<TSetupPage> pages;  // shown, in order
  TW2KUserSelection last;
};
PICROVA_PRINT_ROW_BY_NAME(SequenceRow)

class SetupSequence : public ::testing::TestWithParam<SequenceRow> {};

// The callback plays the user: it notes the page and gives the next answer of the script.
TEST_P(SetupSequence, ShowsThePagesInTheOrderOfTheAnswers)
{
  const SequenceRow& row = GetParam();
  std::vector<TSetupPage> shown;
  std::size_t next = 0;
  const TW2KUserSelection last = RunSetupSequence([&](TSetupPage page) {
    shown.push_back(page);
    // A sequence that goes on too long would read past the end of the answers. The test fails
    // instead, and the cancel makes the sequence stop.
    if (next >= row.answers.size()) {
      ADD_FAILURE() << "the sequence asks for more pages than the script has";
      return usCancel;
    }
    return row.answers[next++];
  });
  EXPECT_EQ(shown, row.pages);
  // Catches the opposite case, a sequence that ends before all answers were used.
  EXPECT_EQ(next, row.answers.size());
  EXPECT_EQ(last, row.last);
}

// The pages in the order in which usNext leads through them, shortened to keep the rows readable.
constexpr TSetupPage L = TSetupPage::Language;
constexpr TSetupPage Y = TSetupPage::Layout;
constexpr TSetupPage F = TSetupPage::FileAssos;
constexpr TSetupPage D = TSetupPage::Desktop;

// Back goes one page back and can be repeated. In the last row it is pressed on D and again on F,
// so F and Y are shown once more and the way forward starts from Y. A cancel ends the sequence on
// the page where it is given, and the result is the last answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetupSequence,
    ::testing::Values(
        SequenceRow{"next_through_all", {usNext, usNext, usNext, usNext}, {L, Y, F, D}, usNext},
        SequenceRow{"cancel_on_language", {usCancel}, {L}, usCancel},
        SequenceRow{"cancel_on_layout", {usNext, usCancel}, {L, Y}, usCancel},
        SequenceRow{"cancel_on_file_types", {usNext, usNext, usCancel}, {L, Y, F}, usCancel},
        SequenceRow{"cancel_on_shortcuts", {usNext, usNext, usNext, usCancel}, {L, Y, F, D}, usCancel},
        SequenceRow{"back_from_layout_to_language",
                    {usNext, usBack, usNext, usNext, usNext, usNext},
                    {L, Y, L, Y, F, D},
                    usNext},
        SequenceRow{"back_from_file_types_to_layout",
                    {usNext, usNext, usBack, usNext, usNext, usNext},
                    {L, Y, F, Y, F, D},
                    usNext},
        SequenceRow{"back_from_shortcuts_to_file_types",
                    {usNext, usNext, usNext, usBack, usBack, usNext, usNext, usNext},
                    {L, Y, F, D, F, Y, F, D},
                    usNext}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the layout page

class TMapStore : public TSetupStore {
 public:
  std::int32_t ReadInteger(const QString& AName, std::int32_t ADefault) const override
  {
    // Looks the name up without inserting it. The test compares the whole map after writing, so a
    // read that left a key behind would show up as a wrong entry.
    const auto it = Values.find(AName);
    return it == Values.end() ? ADefault : it->second;
  }
  void WriteInteger(const QString& AName, std::int32_t AValue) override { Values[AName] = AValue; }
  std::map<QString, std::int32_t> Values;
};

struct LayoutRow {
  const char* name;
  std::map<QString, std::int32_t> stored;
  TSetupLayout preselected;
  TSetupLayout chosen;
  std::map<QString, std::int32_t> written;  // the store after Next
  TSetupLayout preselectedAgain;            // the page built anew after Back
};
PICROVA_PRINT_ROW_BY_NAME(LayoutRow)

class SetupLayout : public ::testing::TestWithParam<LayoutRow> {};

// Goes through the page twice: preselect, press Next, come back. The second preselection has to
// follow from what was written, not from the choice itself.
TEST_P(SetupLayout, PreselectsFromTheStoreAndWritesOnNext)
{
  const LayoutRow& row = GetParam();
  TMapStore store;
  store.Values = row.stored;
  EXPECT_EQ(PreselectLayout(store), row.preselected);
  WriteLayout(store, row.chosen);
  EXPECT_EQ(store.Values, row.written);
  EXPECT_EQ(PreselectLayout(store), row.preselectedAgain);
}

// In these rows any ActivePageIndex other than 0, even 7, preselects the music layout, and
// everything else the flipped one. So a chosen slDefault comes back as slFlippedThumbs:
// DisplayMode 1 is stored but does not change the preselection. slMusicExplorer writes the page
// index only, which is why a DisplayMode of 4 survives it, while the other two layouts write both
// values.
INSTANTIATE_TEST_SUITE_P(
    Stored, SetupLayout,
    ::testing::Values(
        LayoutRow{"fresh_system_flipped", {}, slFlippedThumbs, slFlippedThumbs,
                  {{"ActivePageIndex", 0}, {"DisplayMode", 3}}, slFlippedThumbs},
        LayoutRow{"fresh_system_default", {}, slFlippedThumbs, slDefault,
                  {{"ActivePageIndex", 0}, {"DisplayMode", 1}}, slFlippedThumbs},
        LayoutRow{"music_keeps_the_display_mode", {{"DisplayMode", 4}}, slFlippedThumbs, slMusicExplorer,
                  {{"ActivePageIndex", 1}, {"DisplayMode", 4}}, slMusicExplorer},
        LayoutRow{"any_music_page_index", {{"ActivePageIndex", 7}, {"DisplayMode", 1}}, slMusicExplorer,
                  slDefault, {{"ActivePageIndex", 0}, {"DisplayMode", 1}}, slFlippedThumbs},
        LayoutRow{"display_mode_above_two", {{"ActivePageIndex", 0}, {"DisplayMode", 4}}, slFlippedThumbs,
                  slFlippedThumbs, {{"ActivePageIndex", 0}, {"DisplayMode", 3}}, slFlippedThumbs},
        LayoutRow{"default_mode_stored", {{"ActivePageIndex", 0}, {"DisplayMode", 1}}, slFlippedThumbs,
                  slMusicExplorer, {{"ActivePageIndex", 1}, {"DisplayMode", 1}}, slMusicExplorer}),
    [](const auto& info) { return std::string(info.param.name); });

// The same two functions on the real settings store, to show that they use the names and the place
// the application reads from.
TEST(SetupLayoutStore, ReadsAndWritesTheApplicationKey)
{
  TPrivateStore folder;
  ASSERT_TRUE(WriteAppRegInteger(kTestApp, "ActivePageIndex", 1));
  TAppSetupStore store(kTestApp);
  EXPECT_EQ(PreselectLayout(store), slMusicExplorer);
  WriteLayout(store, slFlippedThumbs);
  // The default of -1 is a value WriteLayout does not store, so a missing key cannot pass for the
  // 0 expected here.
  EXPECT_EQ(ReadAppRegInteger(kTestApp, "ActivePageIndex", -1), 0);
  EXPECT_EQ(ReadAppRegInteger(kTestApp, "DisplayMode", -1), 3);
}

// ---- the file-association page

class TRecordingAssociations : public TSetupAssociations {
 public:
  bool IsRegistered(const QString& AExtension) override { return Owned.contains(AExtension); }
  bool RegisterExtension(const QString& AExtension) override
  {
    // Kept in the order of the calls, because the test compares the extensions as a sequence.
    Registered << AExtension;
    return true;
  }
  bool UnregisterExtension(const QString&) override { return false; }
  bool RegisterShellIntegration() override
  {
    ++ShellIntegrations;
    return true;
  }

  QStringList Owned;
  QStringList Registered;
  int ShellIntegrations = 0;
};

struct FileTypeRow {
  const char* name;
  // Bit mask of the checked boxes: bit 0 is BMP, bit 1 JPG, bit 2 PNG and bit 3 TIF.
  std::uint32_t checked;
  QStringList registered;
  int shellIntegrations;
};
PICROVA_PRINT_ROW_BY_NAME(FileTypeRow)

class SetupFileTypeRegistering : public ::testing::TestWithParam<FileTypeRow> {};

// However many types are checked, the shell integration is registered once, and not at all when no
// box is checked.
TEST_P(SetupFileTypeRegistering, RegistersTheCheckedTypesThenTheShellOnce)
{
  const FileTypeRow& row = GetParam();
  TRecordingAssociations associations;
  RegisterFileTypes(row.checked, associations);
  EXPECT_EQ(associations.Registered, row.registered);
  EXPECT_EQ(associations.ShellIntegrations, row.shellIntegrations);
}

// One box can stand for several extensions: 0b0010 registers .jpg, .jpe and .jpeg but still gives
// one shell registration. For 0b1001 the order follows the bits, .bmp before .tif.
INSTANTIATE_TEST_SUITE_P(
    Checked, SetupFileTypeRegistering,
    ::testing::Values(FileTypeRow{"none", 0, {}, 0},
                      FileTypeRow{"only_jpg", 0b0010, {".jpg", ".jpe", ".jpeg"}, 1},
                      FileTypeRow{"bmp_and_tif", 0b1001, {".bmp", ".tif"}, 1},
                      FileTypeRow{"all", 0b1111, {".bmp", ".jpg", ".jpe", ".jpeg", ".png", ".tif"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetupFileTypesChecked, EachBoxFollowsItsOwnExtension)
{
  TRecordingAssociations associations;
  // ".jpe" alone is not the JPG box's extension.
  associations.Owned = {".png", ".jpe", ".TIF"};
  // PNG and TIF give bits 2 and 3, 0b1100. The recorder compares with regard to case, so the TIF
  // box is looked up as ".TIF", although registering uses ".tif".
  EXPECT_EQ(RegisteredFileTypes(associations), 0b1100u);
  ASSERT_EQ(SetupFileTypes().size(), 4u);
  EXPECT_EQ(SetupFileTypes()[3].Text, "TIF: Tagged image file format images");
}

// ---- the shortcut page

class SetupShortcuts : public ::testing::Test {
 protected:
  static QString DesktopFile() { return ShellLinkPath(kDesktopLinkKind, kTestApp); }
  static QString ProgramsFile() { return ShellLinkPath(kProgramsLinkKind, kTestApp); }

  // Declared before any test code runs, so both link paths lead into private folders: the desktop
  // link lies below the home folder, the programs link below the data folder.
  TPrivateHome home;
  TPrivateData data;
  const QString program = "/opt/picrova/picrova";
};

// Creates the two links one after the other and checks after each that only the missing one is
// still offered.
TEST_F(SetupShortcuts, OffersTheMissingOnesAndCreatesTheChecked)
{
  // Asserted and not just expected: if the paths did not lie in the private folders, the test must
  // stop before it creates files on a real desktop.
  ASSERT_TRUE(DesktopFile().startsWith(home.Folder()));
  ASSERT_TRUE(ProgramsFile().startsWith(data.Folder()));
  EXPECT_EQ(MissingShortcuts(kTestApp), kShortcutDesktop | kShortcutPrograms);

  // The result is a mask of the links that were really created, with the same bits as the request.
  EXPECT_EQ(CreateShortcuts(kShortcutPrograms, program, kTestApp), kShortcutPrograms);
  EXPECT_FALSE(QFileInfo::exists(DesktopFile()));
  EXPECT_EQ(MissingShortcuts(kTestApp), kShortcutDesktop);

  EXPECT_EQ(CreateShortcuts(kShortcutDesktop, program, kTestApp), kShortcutDesktop);
  EXPECT_EQ(MissingShortcuts(kTestApp), 0u);
  const auto entry = desktop::TKeyFile::Parse(testenv::ReadFile(DesktopFile()));
  EXPECT_EQ(entry.Value(desktop::kDesktopEntryGroup, "Exec"), program);
  EXPECT_EQ(entry.Value(desktop::kDesktopEntryGroup, "Name"), kTestApp);
  EXPECT_FALSE(entry.Value(desktop::kDesktopEntryGroup, "Comment"));
  // A desktop file usually has to be executable before the desktop will start it, so creating the
  // link includes setting that right.
  EXPECT_TRUE(QFileInfo(DesktopFile()).isExecutable());
}

// What MissingShortcuts offers is what the page passes on. With both links there the mask is 0.
TEST_F(SetupShortcuts, WithBothPresentNothingIsOfferedOrWritten)
{
  ASSERT_EQ(CreateShortcuts(kShortcutDesktop | kShortcutPrograms, program, kTestApp),
            kShortcutDesktop | kShortcutPrograms);
  const QByteArray before = testenv::ReadFile(DesktopFile());
  const std::uint32_t offered = MissingShortcuts(kTestApp);
  EXPECT_EQ(offered, 0u);
  // Passes a different program on purpose: had the link been written again, its bytes would have
  // changed.
  EXPECT_EQ(CreateShortcuts(offered, "/elsewhere/other", kTestApp), 0u);
  EXPECT_EQ(testenv::ReadFile(DesktopFile()), before);
}

// A link that fails must not stop the one after it. The desktop bit is missing from the result,
// and that link is offered again the next time.
TEST_F(SetupShortcuts, AnUnwritablePlaceIsPassedOver)
{
  // A file where the desktop folder should be: nothing can go in there,
  // whoever runs the test.
  testenv::WriteFile(home.Folder() + "/Desktop", "not a folder");
  EXPECT_EQ(CreateShortcuts(kShortcutDesktop | kShortcutPrograms, program, kTestApp), kShortcutPrograms);
  EXPECT_TRUE(QFileInfo(ProgramsFile()).isFile());
  EXPECT_EQ(MissingShortcuts(kTestApp), kShortcutDesktop);
}

// ---- start-up

struct StartupRow {
  const char* name;
  std::optional<std::int32_t> firstStart;  // none: a store without the key
  bool setupSwitch;
  // What the setup callback returns: true when the user went through to the end, false after a
  // cancel.
  bool completes;
  std::vector<QString> calls;
  // FSwSetup after the start; it is true only if the setup ran and was completed.
  bool setupAfter;
};
PICROVA_PRINT_ROW_BY_NAME(StartupRow)

class StartupSetup : public ::testing::TestWithParam<StartupRow> {};

// The two callbacks write into one list, so the test sees which of them ran and also in which
// order.
TEST_P(StartupSetup, RunsTheSetupOnceWhenItIsDue)
{
  const StartupRow& row = GetParam();
  TPrivateStore store;
  if (row.firstStart) {
    // Stored before the start only if the row has a value. Without one the key stays missing,
    // which counts as a first start.
    ASSERT_TRUE(WriteAppRegInteger(kTestApp, "FirstStart", *row.firstStart));
  }
  std::vector<QString> calls;
  const TFirstStart start =
      ApplyStartupSetup(kTestApp, row.setupSwitch,
                        {[&] { calls.push_back("uninstall entry"); },
                         [&] {
                           calls.push_back("setup");
                           return row.completes;
                         }});
  EXPECT_EQ(calls, row.calls);
  EXPECT_EQ(start.FSwSetup, row.setupAfter);
  // The mark is set to 0 in every row, after a cancelled setup too. The default of -1 would show
  // up if nothing had been written.
  EXPECT_EQ(ReadAppRegInteger(kTestApp, "FirstStart", -1), 0);

  // The next plain start runs nothing.
  calls.clear();
  // Starts again on the store as the first start left it. This is where a cancelled setup is shown
  // not to come back by itself.
  const TFirstStart next = ApplyStartupSetup(kTestApp, false, {[&] { calls.push_back("uninstall entry"); },
                                                               [&] {
                                                                 calls.push_back("setup");
                                                                 return true;
                                                               }});
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(next.FSwSetup);
}

// A missing FirstStart or a 1 runs the setup alone, even when the switch is given. With a stored 0
// only the switch starts it, and then the uninstall entry comes first. In "later_start_plain" the
// setup would complete, but it is not asked, so FSwSetup stays false.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartupSetup,
    ::testing::Values(
        StartupRow{"first_start_completed", std::nullopt, false, true, {"setup"}, true},
        StartupRow{"first_start_cancelled", std::nullopt, false, false, {"setup"}, false},
        StartupRow{"marked_first_start_with_switch", 1, true, true, {"setup"}, true},
        StartupRow{"later_start_plain", 0, false, true, {}, false},
        StartupRow{"later_start_with_switch", 0, true, true, {"uninstall entry", "setup"}, true},
        StartupRow{"later_start_with_switch_cancelled", 0, true, false, {"uninstall entry", "setup"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
