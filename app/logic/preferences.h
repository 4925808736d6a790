#pragma once
// The user's preferences of the main window (TPicrovaOptions) and their
// values in the settings store, below the application key: reading them at
// the first activation with their defaults and corrections, and writing them
// back. The window settings read and written beside the record (tool bar,
// pane sizes, display mode, master page, sort order, language) travel in
// plain structs; the window applies what was read.
#include "core/controls/color.h"
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/bitmap/save_options.h"

#include <QString>

#include <cstdint>
#include <optional>

struct TPrnFileInfo {
  bool FileName = false;
  bool FilePath = false;
  bool FileSize = false;

  friend bool operator==(const TPrnFileInfo&, const TPrnFileInfo&) = default;
};

// Zero at construction: every flag false, every number 0.
struct TPicrovaOptions {
  bool QuitWithEsc = false;
  bool StartLoadImage = false;
  bool StartLoadMP3 = false;
  bool HideCursor = false;
  bool UseCtxExplorer = false;
  bool DeleteConfirm = false;
  bool HideMP3Explorer = false;
  bool UseMP3CrossFade = false;
  std::uint32_t MP3CrossFadeMS = 0;
  std::uint32_t SlideShowDelayMS = 0;
  bool SlideShowFullScreen = false;
  bool SlideShowNoSaver = false;
  bool SlideShowAutoRestart = false;
  bool FitShrinkOnly = false;
  bool ShowImageInfo = false;
  bool ShowHiddenFolders = false;
  bool ImageInfoRotated = false;
  std::int32_t ThumbNailSize = 0;
  std::int32_t ThumbNailPrnSize = 0;
  std::int32_t ThumbNailPrnOffset = 0;
  TPrnFileInfo PrnFileInfo;
  std::int32_t CardLayoutIndex = 0;
  bool ThumbsSave = false;
  bool ThumbsHide = false;
  QString ImageEditor;
  TColor BkColorFullScreen = 0;
  TColor BkColorWindow = 0;
  float CropFactor = 0;
  TThumbFileFilter FileFilter = ffImagesAndSounds;  // not stored

  friend bool operator==(const TPicrovaOptions&, const TPicrovaOptions&) = default;
};

// ---- limits and corrections

inline constexpr std::uint32_t kSlideShowDelayMinMS = 100;
inline constexpr std::uint32_t kSlideShowDelayMaxMS = 3600000;
inline constexpr float kCropFactorMin = 1.0f;
inline constexpr float kCropFactorMax = 10.0f;
inline constexpr std::int32_t kFolderHeightMin = 21;

// Outside 50 .. 300 it is 100.
std::int32_t CorrectThumbNailSize(std::int32_t size);
// 100 .. 2000 tenths of a millimetre.
std::int32_t CorrectThumbNailPrnSize(std::int32_t size);
// 0 or less is 1, above 200 is 200.
std::int32_t CorrectThumbNailPrnOffset(std::int32_t offset);
// 1 .. 10; a value that is no number is the lower bound.
float CorrectCropFactor(float factor);
// 100 .. 3,600,000 ms, for a delay given on the command line.
std::uint32_t ClampSlideShowDelay(std::int64_t delay);

// "SortOrder" as stored: 0 name, 1 time, 2 location, 3 size, 4 type. Every
// other number keeps the current order (nullopt). Written: the number of
// time, location, size and type, 0 for every other order.
std::optional<TSortBy> SortOrderFromStored(std::int32_t value);
std::int32_t SortOrderToStored(TSortBy sortBy);

// The sort switches of the command line ("sort:name", "sort:random").
enum class TSortSwitch { None, Name, Random };

// What the window takes from the store besides the record.
struct TPreferencesRead {
  TSaveOptionsImage SaveOptions{};
  std::optional<bool> ShowToolbar;
  std::optional<bool> ShowToolTips;
  std::optional<std::int32_t> PageControlWidth;
  std::optional<std::int32_t> FolderHeight;  // only above 20
  int DisplayMode = 0;                       // the low byte; 0 changes nothing
  bool ActivateMusicPage = false;            // "ActivePageIndex" non-zero
  TSortBy Compare = sbName;
  bool CompareForward = true;
};

// What the window writes besides the record.
struct TPreferencesWrite {
  TSaveOptionsImage SaveOptions{};
  bool ShowToolbar = true;
  bool ShowToolTips = true;
  std::int32_t PageControlWidth = 0;
  std::optional<std::int32_t> FolderHeight;  // only while the tree is visible
  std::int32_t DisplayMode = 0;
  std::int32_t ActivePageIndex = 0;
  TSortBy Compare = sbName;
  bool CompareForward = true;
  // The active language and the number offered; nothing written without it.
  std::optional<QString> Language;
  std::int32_t LangCount = 0;
};

// The preferences of one application key (the application title when the
// name is empty).
class TPreferencesStore {
 public:
  explicit TPreferencesStore(QString application = QString());

  // Reads the record over its current values: values missing from the store
  // take their defaults, except "QuitWithEsc", "StartLoadImage" and
  // "StartLoadMP3", which stay as they are. A value of the wrong kind counts
  // as missing. The sort order starts from `compare` and `forward`.
  TPreferencesRead LoadPreferences(TPicrovaOptions& prefs, TSortSwitch sortSwitch,
                                   TSortBy compare, bool forward) const;
  // Writes the record and the window settings; Booleans as 0 and 1. A key
  // that cannot be opened drops the writes silently. False when not
  // everything was saved.
  bool SavePreferences(const TPicrovaOptions& prefs, const TPreferencesWrite& window) const;

  [[nodiscard]] const QString& Application() const { return FApplication; }

 private:
  QString FApplication;
};
