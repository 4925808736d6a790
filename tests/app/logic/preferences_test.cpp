/*
 * Checks how TPreferencesStore turns stored values into a TPicrovaOptions record and a
 * TPreferencesRead for the window, and what SavePreferences writes back. Tests that touch the
 * store create a TPrivateStore first; many then plant raw values with the WriteAppReg functions,
 * load, save and read the raw value again, so that a correction is seen both in memory and in the
 * store. What belongs to the window, such as the sort order, is carried by hand from the read
 * result into a TPreferencesWrite before the save.
 */
#include "app/logic/preferences.h"

#include <gtest/gtest.h>

#include "core/system/user_registry.h"
#include "tests/app/logic/private_store.h"
#include "tests/support/test_env.h"

#include <functional>

namespace {

TEST(Preferences, MissingValuesTakeTheirDefaults)
{
  // Nothing is written to the store, so the values below are the ones LoadPreferences falls back
  // to.
  TPrivateStore store;
  TPicrovaOptions prefs;
  prefs.QuitWithEsc = true;  // kept: only read when present
  // The last two arguments are the sort order and direction to keep when the store gives no usable
  // ones; they come back in Compare and CompareForward.
  const TPreferencesRead read =
      TPreferencesStore(kTestApp).LoadPreferences(prefs, TSortSwitch::None, sbName, true);

  EXPECT_TRUE(prefs.QuitWithEsc);
  EXPECT_FALSE(prefs.StartLoadImage);
  EXPECT_FALSE(prefs.StartLoadMP3);
  EXPECT_TRUE(prefs.HideCursor);
  EXPECT_FALSE(prefs.UseCtxExplorer);
  EXPECT_TRUE(prefs.DeleteConfirm);
  EXPECT_FALSE(prefs.HideMP3Explorer);
  EXPECT_FALSE(prefs.UseMP3CrossFade);
  EXPECT_EQ(prefs.MP3CrossFadeMS, 5000u);
  EXPECT_EQ(prefs.SlideShowDelayMS, 3000u);
  EXPECT_TRUE(prefs.SlideShowFullScreen);
  EXPECT_FALSE(prefs.SlideShowNoSaver);
  EXPECT_TRUE(prefs.SlideShowAutoRestart);
  EXPECT_FALSE(prefs.FitShrinkOnly);
  EXPECT_FALSE(prefs.ShowImageInfo);
  EXPECT_FALSE(prefs.ShowHiddenFolders);
  EXPECT_TRUE(prefs.ImageInfoRotated);
  EXPECT_EQ(prefs.ThumbNailSize, 100);
  EXPECT_EQ(prefs.ThumbNailPrnSize, 360);
  EXPECT_EQ(prefs.ThumbNailPrnOffset, 20);
  EXPECT_EQ(prefs.PrnFileInfo, (TPrnFileInfo{false, true, true}));
  EXPECT_EQ(prefs.CardLayoutIndex, 2);
  EXPECT_TRUE(prefs.ThumbsSave);
  EXPECT_TRUE(prefs.ThumbsHide);
  EXPECT_TRUE(prefs.ImageEditor.isEmpty());
  EXPECT_EQ(prefs.BkColorFullScreen, 0u);
  // 8421504 is 0x808080, a mid grey with 128 in each channel.
  EXPECT_EQ(prefs.BkColorWindow, 8421504u);
  EXPECT_FLOAT_EQ(prefs.CropFactor, 5.0f);

  // These stay empty instead of taking a default, so the caller can tell a value that was never
  // stored from a stored false or 0.
  EXPECT_FALSE(read.ShowToolbar.has_value());
  EXPECT_FALSE(read.ShowToolTips.has_value());
  EXPECT_FALSE(read.PageControlWidth.has_value());
  EXPECT_FALSE(read.FolderHeight.has_value());
  EXPECT_EQ(read.DisplayMode, 0);
  EXPECT_FALSE(read.ActivateMusicPage);
  EXPECT_EQ(read.Compare, sbName);
  EXPECT_TRUE(read.CompareForward);
}

// One stored value, what the record or the window reads from it, and what
// the next save writes back.
struct StoredCase {
  const char* name;
  const char* value;
  std::int32_t stored;
  // Picks the value to check from either result, widened to 64 bits so that unsigned fields and
  // the -1 for an empty optional both fit.
  std::function<std::int64_t(const TPicrovaOptions&, const TPreferencesRead&)> read;
  std::int64_t expectedRead;
  std::int32_t writtenBack;  // -999: not checked
};
PICROVA_PRINT_ROW_BY_NAME(StoredCase)

class PreferencesStored : public ::testing::TestWithParam<StoredCase> {};

TEST_P(PreferencesStored, ReadsCorrectsAndWritesBack)
{
  const StoredCase& c = GetParam();
  TPrivateStore store;
  ASSERT_TRUE(WriteAppRegInteger(kTestApp, c.value, c.stored));
  TPicrovaOptions prefs;
  const TPreferencesStore prefStore(kTestApp);
  const TPreferencesRead read = prefStore.LoadPreferences(prefs, TSortSwitch::None, sbName, true);
  EXPECT_EQ(c.read(prefs, read), c.expectedRead);
  // The rows that stop here concern FolderHeight, DisplayMode and ActivePageIndex, which a save
  // takes from the window's TPreferencesWrite and not from the record. The test does not fill them
  // in, so the stored value would say nothing about the load.
  if (c.writtenBack == -999)
    return;
  TPreferencesWrite window;
  window.Compare = read.Compare;
  window.CompareForward = read.CompareForward;
  ASSERT_TRUE(prefStore.SavePreferences(prefs, window));
  // The fallback -12345 equals no expected value, so an entry missing after the save fails the
  // check.
  EXPECT_EQ(ReadAppRegInteger(kTestApp, c.value, -12345), c.writtenBack);
}

// These lambdas fill the read column of the table below; each looks at either the record or the
// read result and leaves the other parameter unnamed.
auto ThumbSize = [](const TPicrovaOptions& p, const TPreferencesRead&) { return p.ThumbNailSize; };
auto PrnSize = [](const TPicrovaOptions& p, const TPreferencesRead&) { return p.ThumbNailPrnSize; };
auto PrnOffset = [](const TPicrovaOptions& p, const TPreferencesRead&) {
  return p.ThumbNailPrnOffset;
};
// An ignored height leaves the optional empty, which shows here as -1.
auto Folder = [](const TPicrovaOptions&, const TPreferencesRead& r) {
  return std::int64_t(r.FolderHeight.value_or(-1));
};
auto Mode = [](const TPicrovaOptions&, const TPreferencesRead& r) { return r.DisplayMode; };
auto Delay = [](const TPicrovaOptions& p, const TPreferencesRead&) {
  return std::int64_t(p.SlideShowDelayMS);
};
auto Music = [](const TPicrovaOptions&, const TPreferencesRead& r) {
  return std::int64_t(r.ActivateMusicPage);
};
auto Window = [](const TPicrovaOptions& p, const TPreferencesRead&) {
  return std::int64_t(p.BkColorWindow);
};

// A thumbnail size out of range falls back to the default, so 30 and 400 both give 100, while 50
// and 300 are still accepted. The print size and offset go to the nearest limit instead: 3000
// becomes 2000 and 250 becomes 200. DisplayMode keeps its low byte, so 0x0103 reads as 3.
INSTANTIATE_TEST_SUITE_P(
    Values, PreferencesStored,
    ::testing::Values(
        StoredCase{"ThumbSizeBelow", "ThumbNailSize", 30, ThumbSize, 100, 100},
        StoredCase{"ThumbSizeAbove", "ThumbNailSize", 400, ThumbSize, 100, 100},
        StoredCase{"ThumbSizeLow", "ThumbNailSize", 50, ThumbSize, 50, 50},
        StoredCase{"ThumbSizeHigh", "ThumbNailSize", 300, ThumbSize, 300, 300},
        StoredCase{"PrnOffsetZero", "ThumbNailPrnOffset", 0, PrnOffset, 1, 1},
        StoredCase{"PrnOffsetNegative", "ThumbNailPrnOffset", -5, PrnOffset, 1, 1},
        StoredCase{"PrnOffsetAbove", "ThumbNailPrnOffset", 250, PrnOffset, 200, 200},
        StoredCase{"PrnSizeBelow", "ThumbNailPrnSize", 50, PrnSize, 100, 100},
        StoredCase{"PrnSizeAbove", "ThumbNailPrnSize", 3000, PrnSize, 2000, 2000},
        StoredCase{"FolderHeight20Ignored", "FolderHeight", 20, Folder, -1, -999},
        StoredCase{"FolderHeight21Applied", "FolderHeight", 21, Folder, 21, -999},
        StoredCase{"DisplayModeLowByte", "DisplayMode", 0x0103, Mode, 3, -999},
        StoredCase{"SlideShowDelayNotClamped", "SlideShowDelay", 5, Delay, 5, 5},
        StoredCase{"ActivePageNonZero", "ActivePageIndex", 1, Music, 1, -999},
        StoredCase{"ColorBitForBit", "BkColorWindow", 0x00FF8040, Window, 0x00FF8040,
                   0x00FF8040}));

TEST(Preferences, CropFactorIsClampedAndWrittenBackCorrected)
{
  // The first pair names its type for the braces after it. 0.5 is raised to 1, 12 is lowered to 10
  // and 2.5 passes unchanged; each value gets a store of its own, so no result leaks into the next
  // round.
  for (const auto& [stored, expected] : {std::pair{0.5, 1.0f}, {12.0, 10.0f}, {2.5, 2.5f}}) {
    TPrivateStore store;
    ASSERT_TRUE(WriteAppRegFloat(kTestApp, "CropFactor", float(stored)));
    TPicrovaOptions prefs;
    const TPreferencesStore prefStore(kTestApp);
    prefStore.LoadPreferences(prefs, TSortSwitch::None, sbName, true);
    EXPECT_FLOAT_EQ(prefs.CropFactor, expected) << stored;
    ASSERT_TRUE(prefStore.SavePreferences(prefs, {}));
    EXPECT_FLOAT_EQ(ReadAppRegFloat(kTestApp, "CropFactor", -1), expected) << stored;
  }
}

TEST(Preferences, ValueOfAnotherKindReadsAsItsDefault)
{
  TPrivateStore store;
  // Text is planted where a number and a boolean are expected. "no" is not parsed as false: the
  // wrong kind counts as missing, so DeleteConfirm stays at its default true.
  ASSERT_TRUE(WriteAppRegString(kTestApp, "ThumbNailSize", "big"));
  ASSERT_TRUE(WriteAppRegString(kTestApp, "DeleteConfirm", "no"));
  TPicrovaOptions prefs;
  TPreferencesStore(kTestApp).LoadPreferences(prefs, TSortSwitch::None, sbName, true);
  EXPECT_EQ(prefs.ThumbNailSize, 100);
  EXPECT_TRUE(prefs.DeleteConfirm);
}

TEST(Preferences, PresentOnlyValuesAreReadWhenStored)
{
  TPrivateStore store;
  ASSERT_TRUE(WriteAppRegBool(kTestApp, "QuitWithEsc", true));
  ASSERT_TRUE(WriteAppRegBool(kTestApp, "ShowToolbar", false));
  ASSERT_TRUE(WriteAppRegInteger(kTestApp, "PageControlWidth", 333));
  TPicrovaOptions prefs;
  const TPreferencesRead read =
      TPreferencesStore(kTestApp).LoadPreferences(prefs, TSortSwitch::None, sbName, true);
  EXPECT_TRUE(prefs.QuitWithEsc);
  // Compared with an optional that holds false, because an empty optional must fail here.
  EXPECT_EQ(read.ShowToolbar, std::optional<bool>(false));
  EXPECT_EQ(read.PageControlWidth, std::optional<std::int32_t>(333));
}

struct SortCase {
  const char* name;
  std::int32_t order;    // -1: not stored
  std::int32_t forward;  // -1: not stored
  TSortSwitch sw;
  TSortBy compare;
  bool compareForward;
  // The number expected in the store after the save: 0 name, 1 time, 2 location, 3 size, 4 type.
  std::int32_t writtenOrder;
};
PICROVA_PRINT_ROW_BY_NAME(SortCase)

class PreferencesSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(PreferencesSort, StoredOrderAndSwitches)
{
  const SortCase& c = GetParam();
  TPrivateStore store;
  ASSERT_TRUE(WriteAppRegInteger(kTestApp, "CardLayoutIndex", 2));  // the key exists
  // A row with -1 leaves the entry out instead of storing -1, which keeps a missing order apart
  // from an unknown one such as the 7 in the table.
  if (c.order != -1) {
    ASSERT_TRUE(WriteAppRegInteger(kTestApp, "SortOrder", c.order));
  }
  if (c.forward != -1) {
    ASSERT_TRUE(WriteAppRegInteger(kTestApp, "SortOrderForward", c.forward));
  }
  TPicrovaOptions prefs;
  const TPreferencesStore prefStore(kTestApp);
  const TPreferencesRead read = prefStore.LoadPreferences(prefs, c.sw, sbName, true);
  EXPECT_EQ(read.Compare, c.compare);
  EXPECT_EQ(read.CompareForward, c.compareForward);

  TPreferencesWrite window;
  window.Compare = read.Compare;
  window.CompareForward = read.CompareForward;
  ASSERT_TRUE(prefStore.SavePreferences(prefs, window));
  EXPECT_EQ(ReadAppRegInteger(kTestApp, "SortOrder", -1), c.writtenOrder);
  EXPECT_EQ(ReadAppRegInteger(kTestApp, "SortOrderForward", -1), c.compareForward ? 1 : 0);
}

// The unknown order 7 discards the stored direction as well, so the 0 beside it does not turn the
// sort round. The name switch overrides both stored values. The random switch sorts scrambled for
// this run, but the save writes 0, so a later start without the switch sorts by name.
INSTANTIATE_TEST_SUITE_P(
    Orders, PreferencesSort,
    ::testing::Values(
        SortCase{"Missing", -1, -1, TSortSwitch::None, sbName, true, 0},
        SortCase{"Name", 0, -1, TSortSwitch::None, sbName, true, 0},
        SortCase{"TimeDescending", 1, 0, TSortSwitch::None, sbTime, false, 1},
        SortCase{"Location", 2, 1, TSortSwitch::None, sbLocation, true, 2},
        SortCase{"Size", 3, 1, TSortSwitch::None, sbSize, true, 3},
        SortCase{"Type", 4, 0, TSortSwitch::None, sbType, false, 4},
        SortCase{"SevenKeepsNameAndDirection", 7, 0, TSortSwitch::None, sbName, true, 0},
        SortCase{"SwitchNameIgnoresStore", 1, 0, TSortSwitch::Name, sbName, true, 0},
        SortCase{"SwitchRandomNotKept", 3, 0, TSortSwitch::Random, sbScramble, true, 0}));

TEST(Preferences, BooleansAreWrittenAsIntegersUnderTheirNames)
{
  TPrivateStore store;
  TPicrovaOptions prefs;
  prefs.HideCursor = true;
  prefs.PrnFileInfo.FileSize = true;
  prefs.ImageEditor = "/usr/bin/gimp";
  TPreferencesWrite window;
  window.ShowToolbar = false;
  window.FolderHeight = 180;
  window.DisplayMode = 3;
  window.ActivePageIndex = 1;
  window.Language = QStringLiteral("English");
  window.LangCount = 4;
  ASSERT_TRUE(TPreferencesStore(kTestApp).SavePreferences(prefs, window));

  // The entries are read raw and not through LoadPreferences, because a wrong name or kind used by
  // both the save and the load would cancel out and go unseen.
  TUserRegistry reg(kTestApp);
  ASSERT_TRUE(reg.OpenApplicationKey(false));
  // Stored names can differ from the fields: HideCursor is kept as HideCursorFullScreen, and
  // PrnFileInfo.FileSize as PrnFileSize. Renaming an entry would lose what users have stored.
  for (const char* name :
       {"ShowToolbar", "ShowToolTips", "QuitWithEsc", "StartLoadImage", "StartLoadMP3",
        "HideCursorFullScreen", "HideMP3Explorer", "UseMP3CrossFade", "UseCtxExplorer",
        "DeleteConfirm", "SlideShowFullScreen", "SlideShowNoSaver", "SlideShowAutoRestart",
        "FitShrinkOnly", "ShowImageInfo", "ShowHiddenFolders", "ImageInfoRotated", "PrnFileName",
        "PrnFilePath", "PrnFileSize", "ThumbsSave", "ThumbsHide", "SortOrderForward"}) {
    ASSERT_TRUE(reg.ValueExists(name)) << name;
    EXPECT_EQ(reg.GetDataType(name), rdInteger) << name;
  }
  EXPECT_EQ(reg.ReadInteger("HideCursorFullScreen"), 1);
  EXPECT_EQ(reg.ReadInteger("ShowToolbar"), 0);
  EXPECT_EQ(reg.ReadInteger("PrnFileSize"), 1);
  EXPECT_EQ(reg.ReadInteger("FolderHeight"), 180);
  EXPECT_EQ(reg.ReadInteger("DisplayMode"), 3);
  EXPECT_EQ(reg.ReadInteger("ActivePageIndex"), 1);
  EXPECT_EQ(reg.ReadInteger("LangCount"), 4);
  EXPECT_EQ(reg.ReadString("Language"), "English");
  EXPECT_EQ(reg.ReadString("ImageEditor"), "/usr/bin/gimp");
}

TEST(Preferences, FolderHeightAndLanguageOnlyWhenGiven)
{
  TPrivateStore store;
  // A default TPreferencesWrite carries neither a folder height nor a language, and the save must
  // leave both out. ThumbNailSize is checked as well to show that the save did write.
  ASSERT_TRUE(TPreferencesStore(kTestApp).SavePreferences(TPicrovaOptions{}, {}));
  TUserRegistry reg(kTestApp);
  ASSERT_TRUE(reg.OpenApplicationKey(false));
  EXPECT_FALSE(reg.ValueExists("FolderHeight"));
  EXPECT_FALSE(reg.ValueExists("Language"));
  EXPECT_TRUE(reg.ValueExists("ThumbNailSize"));
}

TEST(Preferences, SavedRecordReadsBackTheSame)
{
  TPrivateStore store;
  TPicrovaOptions saved;
  const TPreferencesStore prefStore(kTestApp);
  // The record starts from loaded defaults, and the changes below stay within the accepted ranges
  // (222 within 50 to 300, 1.5 within 1 to 10), so no correction can come between what is saved
  // and what is read.
  prefStore.LoadPreferences(saved, TSortSwitch::None, sbName, true);
  saved.QuitWithEsc = true;
  saved.StartLoadMP3 = true;
  // Too large for a signed 32-bit integer, where the same bits would mean -294967296; the value
  // must come back unsigned.
  saved.MP3CrossFadeMS = 4000000000u;
  saved.ThumbNailSize = 222;
  saved.CropFactor = 1.5f;
  saved.BkColorFullScreen = 0x00112233;
  // The blank in the path must survive the round trip.
  saved.ImageEditor = "/opt/ed it/editor";
  ASSERT_TRUE(prefStore.SavePreferences(saved, {}));
  TPicrovaOptions read;
  prefStore.LoadPreferences(read, TSortSwitch::None, sbName, true);
  EXPECT_EQ(read, saved);
}

TEST(Preferences, SlideShowDelayFromTheSwitchIsClamped)
{
  // Loading accepts a stored delay of 5 as it is; this separate function applies the limits. A
  // negative number must end at the minimum and not wrap round to a huge unsigned delay.
  EXPECT_EQ(ClampSlideShowDelay(5), kSlideShowDelayMinMS);
  EXPECT_EQ(ClampSlideShowDelay(-3), kSlideShowDelayMinMS);
  EXPECT_EQ(ClampSlideShowDelay(5000), 5000u);
  EXPECT_EQ(ClampSlideShowDelay(10'000'000), kSlideShowDelayMaxMS);
}

}  // namespace
