/*
 * Loads and saves the preferences under one application key of the user's registry store.
 * TPreferenceReader turns whatever it cannot read into an empty optional, and LoadPreferences then
 * puts a default in its place or hands the gap on to the window. TPreferenceWriter carries on
 * after a refused write and reports the outcome once, in Finish. Options go straight into
 * TPicrovaOptions, while window state travels in TPreferencesRead and TPreferencesWrite. A value
 * survives a restart only if its name is spelled alike in LoadPreferences and SavePreferences.
 */
#include "app/logic/preferences.h"

#include "core/system/user_registry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Reads of one application key. A value of another kind than asked for (a
// hand-edited file, an older program) counts as missing, as does every value
// when the key is not there.
class TPreferenceReader {
 public:
  explicit TPreferenceReader(const QString& application) : FReg(application)
  {
    FOpen = FReg.OpenApplicationKey(false);
  }

  std::optional<bool> Bool(const char* name) const
  {
    // The type has to be spelled out, as T cannot be deduced from a lambda passed for a
    // std::function.
    return Read<bool>(name, [this](const QString& n) { return FReg.ReadBool(n); });
  }
  std::optional<std::int32_t> Integer(const char* name) const
  {
    return Read<std::int32_t>(name, [this](const QString& n) { return FReg.ReadInteger(n); });
  }
  std::optional<QString> String(const char* name) const
  {
    return Read<QString>(name, [this](const QString& n) { return FReg.ReadString(n); });
  }
  std::optional<double> Float(const char* name) const
  {
    return Read<double>(name, [this](const QString& n) { return FReg.ReadFloat(n); });
  }

  bool BoolOr(const char* name, bool def) const { return Bool(name).value_or(def); }
  std::int32_t IntegerOr(const char* name, std::int32_t def) const
  {
    return Integer(name).value_or(def);
  }
  // Unsigned values are kept in the store's 32-bit integers bit for bit.
  std::uint32_t CardinalOr(const char* name, std::uint32_t def) const
  {
    // The default makes the same trip through the signed type and comes back unchanged: 4294967295
    // travels as -1.
    return static_cast<std::uint32_t>(IntegerOr(name, static_cast<std::int32_t>(def)));
  }
  TColor ColorOr(const char* name, TColor def) const { return CardinalOr(name, def); }

 private:
  template <class T>
  std::optional<T> Read(const char* name, const std::function<T(const QString&)>& read) const
  {
    const QString key = QString::fromLatin1(name);
    if (!FOpen || !FReg.ValueExists(key))
      return std::nullopt;
    // Only ERegistryException is taken for a missing value; any other exception reaches the
    // caller.
    try {
      return read(key);
    } catch (const ERegistryException&) {
      return std::nullopt;
    }
  }

  TUserRegistry FReg;
  bool FOpen = false;
};

// Writes to one application key; each write that the store refuses is
// noted, the others still go through.
class TPreferenceWriter {
 public:
  explicit TPreferenceWriter(const QString& application) : FReg(application)
  {
    FOpen = FReg.OpenApplicationKey(true);
  }

  [[nodiscard]] bool IsOpen() const { return FOpen; }

  void Bool(const char* name, bool value)
  {
    Write([&](const QString& n) { FReg.WriteBool(n, value); }, name);
  }
  void Integer(const char* name, std::int32_t value)
  {
    Write([&](const QString& n) { FReg.WriteInteger(n, value); }, name);
  }
  void Cardinal(const char* name, std::uint32_t value)
  {
    // The counterpart of CardinalOr: the bits are kept, so large values are stored as negative
    // numbers.
    Integer(name, static_cast<std::int32_t>(value));
  }
  void String(const char* name, const QString& value)
  {
    Write([&](const QString& n) { FReg.WriteString(n, value); }, name);
  }
  void Float(const char* name, double value)
  {
    Write([&](const QString& n) { FReg.WriteFloat(n, value); }, name);
  }

  bool Finish()
  {
    if (!FOpen)
      return false;
    // Flush stands first so that it also runs when a write was refused; the values that did go
    // through are still flushed.
    return FReg.Flush() && FAllWritten;
  }

 private:
  void Write(const std::function<void(const QString&)>& write, const char* name)
  {
    // Without an open key the writes do nothing, and Finish reports the failure.
    if (!FOpen)
      return;
    try {
      write(QString::fromLatin1(name));
    } catch (const ERegistryException&) {
      FAllWritten = false;
    }
  }

  TUserRegistry FReg;
  bool FOpen = false;
  bool FAllWritten = true;
};

}  // namespace

std::int32_t CorrectThumbNailSize(std::int32_t size)
{
  // A size out of range falls back to 100 instead of the nearer limit: 50 and 300 stay, 49 and 301
  // both become 100.
  return size < 50 || size > 300 ? 100 : size;
}

std::int32_t CorrectThumbNailPrnSize(std::int32_t size)
{
  return std::clamp(size, 100, 2000);
}

std::int32_t CorrectThumbNailPrnOffset(std::int32_t offset)
{
  return std::clamp(offset, 1, 200);
}

float CorrectCropFactor(float factor)
{
  // NaN compares false with both limits and would pass through clamp unchanged, so it is caught
  // first.
  if (std::isnan(factor))
    return kCropFactorMin;
  return std::clamp(factor, kCropFactorMin, kCropFactorMax);
}

std::uint32_t ClampSlideShowDelay(std::int64_t delay)
{
  // The 64-bit parameter lets the limits act before the cast: -1 becomes the minimum, not a huge
  // unsigned number.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(delay, kSlideShowDelayMinMS,
                                                             kSlideShowDelayMaxMS));
}

std::optional<TSortBy> SortOrderFromStored(std::int32_t value)
{
  // These numbers are the stored format and must stay in step with SortOrderToStored; renumbering
  // them would change the meaning of saved settings.
  switch (value) {
  case 0: return sbName;
  case 1: return sbTime;
  case 2: return sbLocation;
  case 3: return sbSize;
  case 4: return sbType;
  default: return std::nullopt;
  }
}

std::int32_t SortOrderToStored(TSortBy sortBy)
{
  // Orders without a number of their own are stored as 0 and so come back as sbName. With no
  // default label, a compiler can warn about a new TSortBy value that has no case.
  switch (sortBy) {
  case sbTime: return 1;
  case sbLocation: return 2;
  case sbSize: return 3;
  case sbType: return 4;
  case sbNoSort:
  case sbInternal:
  case sbName:
  case sbScramble: return 0;
  }
  return 0;
}

// An empty name selects the key of ApplicationTitle(). The parameter may have been moved from, so
// later code must use FApplication.
TPreferencesStore::TPreferencesStore(QString application)
    : FApplication(application.isEmpty() ? ApplicationTitle() : std::move(application))
{
}

TPreferencesRead TPreferencesStore::LoadPreferences(TPicrovaOptions& prefs,
                                                    TSortSwitch sortSwitch, TSortBy compare,
                                                    bool forward) const
{
  TPreferencesRead read;
  LoadSaveOptionsImage(read.SaveOptions, FApplication);

  const TPreferenceReader r(FApplication);
  // Kept optional, so that the window can tell a missing value from a stored false.
  read.ShowToolbar = r.Bool("ShowToolbar");
  read.ShowToolTips = r.Bool("ShowToolTips");
  // For these three the value already in prefs is the default, so the caller must have set them
  // before. The options below overwrite prefs with fixed defaults when nothing is stored.
  prefs.QuitWithEsc = r.BoolOr("QuitWithEsc", prefs.QuitWithEsc);
  prefs.StartLoadImage = r.BoolOr("StartLoadImage", prefs.StartLoadImage);
  prefs.StartLoadMP3 = r.BoolOr("StartLoadMP3", prefs.StartLoadMP3);

  prefs.HideCursor = r.BoolOr("HideCursorFullScreen", true);
  prefs.UseCtxExplorer = r.BoolOr("UseCtxExplorer", false);
  prefs.DeleteConfirm = r.BoolOr("DeleteConfirm", true);
  prefs.HideMP3Explorer = r.BoolOr("HideMP3Explorer", false);
  prefs.UseMP3CrossFade = r.BoolOr("UseMP3CrossFade", false);
  prefs.MP3CrossFadeMS = r.CardinalOr("MP3CrossFadeMS", 5000);
  prefs.SlideShowDelayMS = r.CardinalOr("SlideShowDelay", 3000);
  prefs.SlideShowFullScreen = r.BoolOr("SlideShowFullScreen", true);
  prefs.SlideShowNoSaver = r.BoolOr("SlideShowNoSaver", false);
  prefs.SlideShowAutoRestart = r.BoolOr("SlideShowAutoRestart", true);
  prefs.FitShrinkOnly = r.BoolOr("FitShrinkOnly", false);
  prefs.ShowImageInfo = r.BoolOr("ShowImageInfo", false);
  prefs.ShowHiddenFolders = r.BoolOr("ShowHiddenFolders", false);

  prefs.BkColorFullScreen = r.ColorOr("BkColorFullScreen", color::clBlack);
  prefs.BkColorWindow = r.ColorOr("BkColorWindow", color::RGB(128, 128, 128));

  prefs.ImageInfoRotated = r.BoolOr("ImageInfoRotated", true);
  prefs.ThumbNailSize = CorrectThumbNailSize(r.IntegerOr("ThumbNailSize", 100));
  prefs.ImageEditor = r.String("ImageEditor").value_or(QString());

  // Narrowed to float before the correction, which therefore checks the very value that is kept.
  prefs.CropFactor = CorrectCropFactor(static_cast<float>(r.Float("CropFactor").value_or(5.0)));

  prefs.ThumbNailPrnSize = CorrectThumbNailPrnSize(r.IntegerOr("ThumbNailPrnSize", 360));
  prefs.ThumbNailPrnOffset = CorrectThumbNailPrnOffset(r.IntegerOr("ThumbNailPrnOffset", 20));
  read.PageControlWidth = r.Integer("PageControlWidth");
  // A height below the minimum is treated like a missing one and leaves read.FolderHeight empty.
  if (const auto height = r.Integer("FolderHeight"); height && *height >= kFolderHeightMin)
    read.FolderHeight = height;
  // Only the low byte counts: a stored 259 gives 3.
  if (const auto mode = r.Integer("DisplayMode"))
    read.DisplayMode = *mode & 0xFF;
  prefs.PrnFileInfo.FileName = r.BoolOr("PrnFileName", false);
  prefs.PrnFileInfo.FilePath = r.BoolOr("PrnFilePath", true);
  prefs.PrnFileInfo.FileSize = r.BoolOr("PrnFileSize", true);
  prefs.CardLayoutIndex = r.IntegerOr("CardLayoutIndex", 2);
  prefs.ThumbsSave = r.BoolOr("ThumbsSave", true);
  prefs.ThumbsHide = r.BoolOr("ThumbsHide", true);

  read.ActivateMusicPage = r.IntegerOr("ActivePageIndex", 0) != 0;

  // The caller's order is the starting point; the Name switch leaves it as it is, and the stored
  // order is consulted only when there is no switch.
  read.Compare = compare;
  read.CompareForward = forward;
  switch (sortSwitch) {
  case TSortSwitch::Name: break;
  case TSortSwitch::Random:
    read.Compare = sbScramble;
    read.CompareForward = true;
    break;
  case TSortSwitch::None: {
    // -1 stands for "nothing stored" and is no valid order, so the caller's Compare remains.
    const std::int32_t stored = r.IntegerOr("SortOrder", -1);
    if (const auto order = SortOrderFromStored(stored))
      read.Compare = *order;
    // The direction is read for any number below 5, including the -1 of a missing order. A stored
    // 4 gives sbType with the stored direction, whereas a stored 7 leaves both the caller's order
    // and direction.
    if (stored < 5)
      read.CompareForward = r.BoolOr("SortOrderForward", true);
    break;
  }
  }
  return read;
}

bool TPreferencesStore::SavePreferences(const TPicrovaOptions& prefs,
                                        const TPreferencesWrite& window) const
{
  // The result is held back until the end, so that a failure here does not keep the other
  // preferences from being written.
  const bool saveOptions = StoreSaveOptionsImage(window.SaveOptions, FApplication);

  TPreferenceWriter w(FApplication);
  w.Bool("ShowToolbar", window.ShowToolbar);
  w.Bool("ShowToolTips", window.ShowToolTips);
  w.Bool("QuitWithEsc", prefs.QuitWithEsc);
  w.Bool("StartLoadImage", prefs.StartLoadImage);
  w.Bool("StartLoadMP3", prefs.StartLoadMP3);
  w.Bool("HideCursorFullScreen", prefs.HideCursor);
  w.Bool("HideMP3Explorer", prefs.HideMP3Explorer);
  w.Bool("UseMP3CrossFade", prefs.UseMP3CrossFade);
  w.Cardinal("MP3CrossFadeMS", prefs.MP3CrossFadeMS);
  w.Bool("UseCtxExplorer", prefs.UseCtxExplorer);
  w.Bool("DeleteConfirm", prefs.DeleteConfirm);
  w.Bool("SlideShowFullScreen", prefs.SlideShowFullScreen);
  w.Bool("SlideShowNoSaver", prefs.SlideShowNoSaver);
  w.Bool("SlideShowAutoRestart", prefs.SlideShowAutoRestart);
  w.Bool("FitShrinkOnly", prefs.FitShrinkOnly);
  w.Bool("ShowImageInfo", prefs.ShowImageInfo);
  w.Bool("ShowHiddenFolders", prefs.ShowHiddenFolders);
  w.Cardinal("BkColorFullScreen", prefs.BkColorFullScreen);
  w.Cardinal("BkColorWindow", prefs.BkColorWindow);
  w.Bool("ImageInfoRotated", prefs.ImageInfoRotated);
  w.Cardinal("SlideShowDelay", prefs.SlideShowDelayMS);
  w.Integer("ThumbNailSize", prefs.ThumbNailSize);
  w.Integer("ThumbNailPrnSize", prefs.ThumbNailPrnSize);
  w.Integer("ThumbNailPrnOffset", prefs.ThumbNailPrnOffset);
  w.String("ImageEditor", prefs.ImageEditor);
  w.Integer("PageControlWidth", window.PageControlWidth);
  // Without a height the stored one stays untouched; nothing is deleted.
  if (window.FolderHeight)
    w.Integer("FolderHeight", *window.FolderHeight);
  w.Integer("DisplayMode", window.DisplayMode);
  w.Bool("PrnFileName", prefs.PrnFileInfo.FileName);
  w.Bool("PrnFilePath", prefs.PrnFileInfo.FilePath);
  w.Bool("PrnFileSize", prefs.PrnFileInfo.FileSize);
  w.Integer("CardLayoutIndex", prefs.CardLayoutIndex);
  w.Integer("ActivePageIndex", window.ActivePageIndex);
  w.Bool("ThumbsSave", prefs.ThumbsSave);
  w.Bool("ThumbsHide", prefs.ThumbsHide);
  w.Float("CropFactor", prefs.CropFactor);
  // Language and count are written together or not at all, so the stored pair stays matched.
  if (window.Language) {
    w.String("Language", *window.Language);
    w.Integer("LangCount", window.LangCount);
  }
  // A scrambled order is saved as 0, so the next start without a sort switch sorts by name.
  w.Integer("SortOrder", SortOrderToStored(window.Compare));
  w.Bool("SortOrderForward", window.CompareForward);
  // Finish is called first, because a false saveOptions on the left would skip the flush.
  return w.Finish() && saveOptions;
}
