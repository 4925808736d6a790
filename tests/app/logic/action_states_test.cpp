/*
 * Checks which actions are enabled, visible, checked and reachable by key in a given state of the
 * program. The tests start from ImageShown, change a few fields of that plain snapshot and hand it
 * to ComputeActionStates. They read the result by action id or, for menus, separators and the page
 * button, by name through Shows. The last suite checks the mapping between a zoom scale and its
 * action in both directions.
 */
#include "app/logic/action_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using enum TActionId;

// An image shown in a folder of three images, the third one current.
TActionSnapshot ImageShown()
{
  // Fields not set here keep the defaults of TActionSnapshot, and the cases build on that:
  // ActEditPaste is expected off until a case sets ClipboardBitmap.
  TActionSnapshot s;
  s.Initialized = true;
  s.ValidBitmap = true;
  s.DisplayMode = 1;
  s.EntryCount = 3;
  // Index counts from 1, with 0 for no entry, so 3 of 3 is the last image. ActFileNext is expected
  // to be enabled even there.
  s.Index = 3;
  s.SelectedCount = 1;
  s.FolderImageCount = 3;
  s.GridImageCount = 3;
  s.RealFile = true;
  s.CurrentFolder = true;
  s.CurrentFolderExists = true;
  s.CanZoomIn = true;
  s.CanZoomOut = true;
  return s;
}

// One action and whether it should be enabled; visibility and check marks have tests of their own
// further down.
struct TExpect {
  TActionId Id;
  bool Enabled;
};

// Change edits the ImageShown snapshot in place, so a case names just what differs from it.
// Expected lists the actions that matter to the case; an action left out is not checked.
struct TStatesCase {
  const char* Name;
  std::function<void(TActionSnapshot&)> Change;
  std::vector<TExpect> Expected;
};

class ActionStates : public testing::TestWithParam<TStatesCase> {};

TEST_P(ActionStates, EnablesAsTheRulesSay)
{
  // A fresh snapshot for each case keeps one change from reaching the next case.
  TActionSnapshot s = ImageShown();
  GetParam().Change(s);
  const TActionStates states = ComputeActionStates(s);
  for (const TExpect& e : GetParam().Expected)
    EXPECT_EQ(states[e.Id].Enabled, e.Enabled) << ActionRow(e.Id).Name;
}

// The first case changes nothing and fixes the starting point for the others. ActFileSaveAs is
// true there, so the false under LoaderQueued can come from ImageQueued alone.
const std::vector<TStatesCase> kStatesCases = {
    {"ImageShown", [](TActionSnapshot&) {},
     {{ActScaleFit, true}, {ActFileSaveAs, true}, {ActImgResample, true}, {ActEditEdit, true},
      {ActSlideShow, true}, {ActFileRename, true}, {ActFileDelete, true}, {ActFileNext, true},
      {ActViewPgNext, false}, {ActToolsDuplicates, true}, {ActImgExifInfo, false},
      {ActFileClearMRU, true}, {ActEditPaste, false}}},
    {"NotInitialized", [](TActionSnapshot& s) { s.Initialized = false; },
     {{ActScaleFit, false}, {ActFileOpen, false}, {ActFileClose, false}, {ActFileNext, false},
      {ActWPClear, true}, {ActFileUpdate, true}}},
    {"Closing", [](TActionSnapshot& s) { s.Closing = true; },
     {{ActFileOpen, false}, {ActFileBrowse, false}, {ActEditCopy, false}}},
    {"NoBitmap", [](TActionSnapshot& s) { s.ValidBitmap = false; },
     {{ActFileClose, false}, {ActFileSaveAs, false}, {ActFileCopy, false}, {ActFileOpen, true},
      {ActFileDelete, true}, {ActFileNext, true}, {ActViewFullScreenImage, false}}},
    {"LoaderQueued", [](TActionSnapshot& s) { s.ImageQueued = true; },
     {{ActFileSaveAs, false}, {ActImgRotLeft, false}, {ActImgResample, false},
      {ActFileClose, true}}},
    {"ViewProcessing", [](TActionSnapshot& s) { s.ViewProcessing = true; },
     {{ActImgFlipHorz, false}, {ActImgDownSize, false}, {ActEditCopy, true}}},
    {"FolderListed", [](TActionSnapshot& s) { s.Listing = true; },
     {{ActFileOpen, false}, {ActFileBrowse, false}, {ActFilePrefers, false},
      {ActEditCopy, false}, {ActEditEdit, false}, {ActTwainAcquire, false},
      {ActToolsDuplicates, false}, {ActFileSaveAs, false}, {ActFileClose, true},
      {ActFileDelete, false}, {ActFileDeleteNoRecycle, false}, {ActFileMove, false},
      {ActFileCopy, false}, {ActFileRename, false}, {ActFileSendto, false}}},
    // Mode 3 shows the grid in place of the view.
    {"ModeThreeHidesTheView", [](TActionSnapshot& s) { s.DisplayMode = 3; },
     {{ActScaleFit, false}, {ActScaleZoomIn, false}, {ActFileNext, false}, {ActFileClose, true}}},
    {"ModeThreeInFullScreen",
     [](TActionSnapshot& s) {
       // Mode 3 by itself turns ActScaleFit and ActFileNext off, as the case before shows; the
       // full screen image brings them back.
       s.DisplayMode = 3;
       s.FullScreenImage = true;
     },
     {{ActScaleFit, true}, {ActFileNext, true}}},
    {"CannotZoomIn", [](TActionSnapshot& s) { s.CanZoomIn = false; },
     {{ActScaleZoomIn, false}, {ActScaleZoomOut, true}}},
    {"SlideShowRuns", [](TActionSnapshot& s) { s.SlideShow = true; },
     {{ActFileCopy, false}, {ActFileMove, false}, {ActFileRename, false}, {ActFileDelete, false},
      {ActFileUpdate, false}, {ActSlideShow, true}}},
    {"NoEntry",
     [](TActionSnapshot& s) {
       // The three fields change together because they describe one list: no entries, no current
       // index and no images.
       s.EntryCount = 0;
       s.Index = 0;
       s.FolderImageCount = 0;
     },
     {{ActFileNext, false}, {ActEditSelectAll, false}, {ActFileDelete, false},
      {ActFileCopy, false}, {ActSlideShow, false}}},
    {"OneEntry",
     [](TActionSnapshot& s) {
       // With one entry the slide show and the duplicate search are off while ActFileNext stays
       // on; with no entry it is off as well.
       s.EntryCount = 1;
       s.Index = 1;
       s.FolderImageCount = 1;
     },
     {{ActToolsDuplicates, false}, {ActImgAutoDateExif, false}, {ActSlideShow, false},
      {ActFileNext, true}}},
    {"OneImageAmongSounds", [](TActionSnapshot& s) { s.FolderImageCount = 1; },
     {{ActSlideShow, false}, {ActFileNext, true}}},
    {"TreeFocused", [](TActionSnapshot& s) { s.TreeFocused = true; },
     {{ActFileRename, false}, {ActFileDelete, false}, {ActFileDeleteNoRecycle, false},
      {ActFileCopy, true}}},
    {"NoHistory", [](TActionSnapshot& s) { s.NoHistory = true; }, {{ActFileClearMRU, false}}},
    {"TwoSelected", [](TActionSnapshot& s) { s.SelectedCount = 2; },
     {{ActImgResample, false}, {ActImgDownSize, true}}},
    {"ExifLines", [](TActionSnapshot& s) { s.HasExif = true; }, {{ActImgExifInfo, true}}},
    {"ClipboardBitmap", [](TActionSnapshot& s) { s.ClipboardBitmap = true; },
     {{ActEditPaste, true}}},
    {"PseudoFile", [](TActionSnapshot& s) { s.RealFile = false; },
     {{ActEditEdit, false}, {ActEditCopy, true}}},
    {"GridEmpty", [](TActionSnapshot& s) { s.GridImageCount = 0; },
     {{ActFilePrintThumb, false}, {ActFilePrintCards, false}}},
    {"FolderGone", [](TActionSnapshot& s) { s.CurrentFolderExists = false; },
     {{ActFileNewFolder, false}}},
    {"FirstOfThreePages",
     [](TActionSnapshot& s) {
       // PageIndex counts from 0, unlike Index: of three pages 0 is the first and 2 the last.
       s.PageCount = 3;
       s.PageIndex = 0;
     },
     {{ActViewPgNext, true}, {ActViewPgPrev, false}}},
    {"LastOfThreePages",
     [](TActionSnapshot& s) {
       s.PageCount = 3;
       s.PageIndex = 2;
     },
     {{ActViewPgNext, false}, {ActViewPgPrev, true}}},
    {"MusicPage", [](TActionSnapshot& s) { s.MasterPage = 1; },
     {{ActFileBrowse, true}, {ActFileOpen, false}, {ActScaleFit, false}, {ActFileClose, false},
      {ActFileMP3ExcelAll, false}, {ActFileSyncBMP, false}, {ActWPClear, false},
      {ActFilePrefers, true}, {ActFileClearMRU, true}}},
    {"MusicPageBusy",
     [](TActionSnapshot& s) {
       s.MasterPage = 1;
       // The flag turns ActFileBrowse off on the music page; the MusicBusyOnImagePage case sets
       // the same flag on the image page and expects it on.
       s.MusicBusy = true;
     },
     {{ActFileBrowse, false}}},
    {"MusicPageWithFiles",
     [](TActionSnapshot& s) {
       // PlayListHasTitles stays unset, so ActFileMP3ExcelPlayList is expected off while the two
       // exports beside it come on.
       s.MasterPage = 1;
       s.MusicHasFiles = true;
       s.MusicHasFolder = true;
       s.MusicFindEnabled = true;
     },
     {{ActFileMP3ExcelAll, true}, {ActFileMP3ExcelList, true}, {ActFileMP3ExcelPlayList, false},
      {ActFileSyncBMP, true}, {ActMP3Find, true}}},
    {"MusicPageScanning",
     [](TActionSnapshot& s) {
       s.MasterPage = 1;
       s.MusicHasFiles = true;
       s.PlayListHasTitles = true;
       // Files and titles are both present here, so it is the scan that keeps the exports off.
       s.MusicScanning = true;
     },
     {{ActFileMP3ExcelAll, false}, {ActFileMP3ExcelPlayList, false}}},
    {"MusicBusyOnImagePage", [](TActionSnapshot& s) { s.MusicBusy = true; },
     {{ActFileSyncMP3, false}, {ActFileBrowse, true}}},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Snapshots, ActionStates, testing::ValuesIn(kStatesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ActionStatesPages, MusicPageHidesTheImageCommandsAndMenus)
{
  TActionSnapshot s = ImageShown();
  s.MasterPage = 1;
  const TActionStates states = ComputeActionStates(s);
  for (TActionId id : {ActScaleFit, ActFileOpen, ActFileDelete, ActImgRotLeft, ActFileNext,
                       ActFileSyncMP3, ActSlideShow})
    EXPECT_FALSE(states[id].Visible) << ActionRow(id).Name;
  for (TActionId id : {ActMP3Find, ActFileMP3ExcelExport, ActFileSyncBMP, ActFileBrowse,
                       ActFilePrefers})
    EXPECT_TRUE(states[id].Visible) << ActionRow(id).Name;
  for (const char* menu : {kMenuEdit, kMenuView, kMenuImage, kMenuTools, kMenuPrint, kMenuTwain})
    EXPECT_FALSE(states.Shows(menu)) << menu;

  // The same lookups on the image page give the opposite answers, which shows that MasterPage does
  // the hiding.
  const TActionStates image = ComputeActionStates(ImageShown());
  EXPECT_FALSE(image[ActMP3Find].Visible);
  EXPECT_TRUE(image[ActFileSyncMP3].Visible);
  EXPECT_TRUE(image.Shows(kMenuEdit));
}

TEST(ActionStatesPages, PageCommandsShowOnlyForSeveralPages)
{
  TActionSnapshot s = ImageShown();
  // PageCount still has its default here, which has to count as a document without several pages.
  TActionStates one = ComputeActionStates(s);
  EXPECT_FALSE(one[ActViewPgNext].Visible);
  EXPECT_FALSE(one.Shows(kPageSelectButton));
  EXPECT_FALSE(one.Shows("SepPages"));
  s.PageCount = 2;
  TActionStates two = ComputeActionStates(s);
  EXPECT_TRUE(two[ActViewPgNext].Visible);
  EXPECT_TRUE(two[ActViewPgPrev].Visible);
  EXPECT_TRUE(two.Shows(kPageSelectButton));
  EXPECT_TRUE(two.Shows("SepPages"));
  // The button wants the view; the actions show still.
  s.DisplayMode = 3;
  TActionStates grid = ComputeActionStates(s);
  EXPECT_TRUE(grid[ActViewPgNext].Visible);
  EXPECT_FALSE(grid.Shows(kPageSelectButton));
}

TEST(ActionStatesShortcuts, OnlyTheFourComeAndGoWithTheirAction)
{
  TActionSnapshot s = ImageShown();
  // The focused tree turns rename and delete off, and the empty list below turns next and previous
  // off, so one snapshot disables all four.
  s.TreeFocused = true;
  s.EntryCount = 0;
  s.Index = 0;
  const TActionStates states = ComputeActionStates(s);
  for (TActionId id : {ActFileRename, ActFileDelete, ActFileNext, ActFilePrev}) {
    EXPECT_FALSE(states[id].Enabled) << ActionRow(id).Name;
    EXPECT_FALSE(states[id].ShortcutsOn) << ActionRow(id).Name;
  }
  // Other disabled actions keep their keys; Qt ignores them while off.
  EXPECT_FALSE(states[ActFileCopy].Enabled);
  EXPECT_TRUE(states[ActFileCopy].ShortcutsOn);
  // With the plain snapshot the four are enabled, and their keys have to be back.
  const TActionStates shown = ComputeActionStates(ImageShown());
  for (TActionId id : {ActFileRename, ActFileDelete, ActFileNext, ActFilePrev})
    EXPECT_TRUE(shown[id].ShortcutsOn) << ActionRow(id).Name;
}

TEST(ActionStatesSeparators, NoneStandsAloneOrTwiceInARow)
{
  for (int page : {0, 1}) {
    TActionSnapshot s = ImageShown();
    s.MasterPage = page;
    const TActionStates states = ComputeActionStates(s);
    // Both flags follow the shown entries alone. Button, separator, button passes. In separator,
    // button, separator with the button hidden, the second separator finds lastWasSeparator still
    // true and fails.
    bool buttonBefore = false;
    bool lastWasSeparator = false;
    for (const TMenuEntry& e : ToolBarEntries()) {
      const TActionRow* row = FindActionRow(e.Name ? e.Name : "");
      // A separator is asked for by name. Other entries go by the Visible of their action, or by
      // name when no action row matches, as with the page button.
      const bool shows = e.Kind == TMenuKind::Separator ? states.Shows(e.Name)
                         : row                          ? states[row->Id].Visible
                                                        : states.Shows(e.Name);
      if (!shows)
        continue;
      if (e.Kind == TMenuKind::Separator) {
        EXPECT_TRUE(buttonBefore) << "page " << page << ": " << e.Name << " opens the bar";
        EXPECT_FALSE(lastWasSeparator) << "page " << page << ": " << e.Name << " follows another";
        lastWasSeparator = true;
      } else {
        buttonBefore = true;
        lastWasSeparator = false;
      }
    }
    // A flag still set after the loop means that the bar ends in a separator.
    EXPECT_FALSE(lastWasSeparator) << "page " << page;
  }
  // On the music page the navigation group is gone and its separator too.
  TActionSnapshot music = ImageShown();
  music.MasterPage = 1;
  const TActionStates states = ComputeActionStates(music);
  EXPECT_FALSE(states.Shows("SepNavigation"));
  EXPECT_TRUE(ComputeActionStates(ImageShown()).Shows("SepNavigation"));
}

TEST(ActionStatesSlideShow, CheckedWhileItRuns)
{
  TActionSnapshot s = ImageShown();
  // Checked is optional: an action that can be checked holds true or false, while ActFileOpen
  // holds no value at all.
  EXPECT_EQ(ComputeActionStates(s)[ActSlideShow].Checked, false);
  s.SlideShow = true;
  EXPECT_EQ(ComputeActionStates(s)[ActSlideShow].Checked, true);
  EXPECT_FALSE(ComputeActionStates(s)[ActFileOpen].Checked.has_value());
}

// A scale with the action that stands for it, or no value when no action has that scale.
struct TScaleCase {
  const char* Name;
  double Scale;
  std::optional<TActionId> Action;
};

class ScaleChecks : public testing::TestWithParam<TScaleCase> {};

TEST_P(ScaleChecks, TheActionOfTheSetScale)
{
  EXPECT_EQ(ScaleActionOf(GetParam().Scale), GetParam().Action);
  // Without an action there is no way back to test, and an empty optional must not be
  // dereferenced.
  if (GetParam().Action) {
    // Near rather than equal, because 1.0000005 maps to ActScale100 and comes back as about 1.0.
    // The difference of 0.0000005 is within the 0.000001 allowed.
    EXPECT_NEAR(ScaleOfAction(*GetParam().Action), GetParam().Scale, 0.000001);
  }
}

// The rows close to 1.0 pin the tolerance from both sides: off by 0.0000005 is still ActScale100,
// off by 0.00001 is no action's scale. Scale 0 stands for fit.
INSTANTIATE_TEST_SUITE_P(
    Scales, ScaleChecks,
    testing::ValuesIn(std::vector<TScaleCase>{
        {"Fit", 0, ActScaleFit},
        {"Half", 0.5, ActScale50},
        {"Whole", 1.0, ActScale100},
        {"WholeWithinRounding", 1.0000005, ActScale100},
        {"Double", 2.0, ActScale200},
        {"AZoomStep", 1.5, std::nullopt},
        {"NearlyWhole", 1.00001, std::nullopt},
    }),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
