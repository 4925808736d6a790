#pragma once
// The main window's state: every field of the window that is not a widget,
// under its name, in one struct that the window and the classes holding its
// logic share. Beside it the scope guards for its counters and brackets, so
// that a counter raised for an operation is lowered again however the
// operation ends.
#include "imaging/ui/thumb_printing.h"
#include "app/logic/capture_options.h"
#include "app/logic/preferences.h"
#include "core/text/bd_timer.h"
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/bitmap/save_options.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class TThImageLoader;

struct TMainState {
  TMainState();
  TMainState(const TMainState&) = delete;
  TMainState& operator=(const TMainState&) = delete;

  bool FPathChanged = false;
  QString FPath;            // current folder, with a trailing "/"
  QString FFileName;        // current file, or "<Clipboard>", "<Scanner>", "<ScreenShot>"
  QString FFileNameLoaded;  // the file whose bitmap the image view shows
  std::int64_t FFileSize = 0;  // 0 while not yet read
  TBmpFileList FFileList;
  int FIndex = 0;  // 1-based into FFileList, 0 for none
  TBdTimer FBdTimer;
  TSortBy FCompare = sbName;
  bool FCompareForward = true;
  bool FSorting = false;
  bool FInLoading = false;
  int FSyncSelect = 0;
  bool FActivated = false;
  bool FInitialized = false;
  TBdTimer FDirModifiedTimer;
  bool FDirModified = false;
  TPicrovaOptions FPreferences;
  TSaveOptionsImage FSaveOptionsImg;
  bool FClosing = false;
  // The image loaders not yet ended; not owned, each frees itself.
  QList<TThImageLoader*> FThreadList;
  int FLoadImageCtr = 0;

  // Switch flags.
  bool FSwHelp = false;
  bool FSwFlipThumbs = false;
  bool FSWDisplayMode = false;
  bool FSwAutoPaste = false;
  bool FSwFullScreen = false;
  bool FSwSlideShow = false;
  bool FSwUninstall = false;
  bool FSwQuit = false;
  bool FSwMaximize = false;
  bool FSwPrint = false;
  int FSwStartScale = 0;
  bool FSwRecurse = false;
  bool FSwPlayList = false;
  bool FSwSetup = false;
  bool FSwFirstStart = false;
  bool FSwNoHistory = false;
  QString FPlaylistFile;
  QString FCmdHelp;

  int FInProcedure = 0;
  int FTwainIndex = -1;
  QString FScannerFolder;
  bool FScanAskRotate = true;
  QString FScanLastFile;
  int FLastFileIndex = 0;
  bool FQuickThumbPrint = true;
  bool FRecursive = false;
  bool FShowSoundErrors = true;
  bool FSoundStartedAuto = false;
  bool FCancelMP3Browse = false;
  bool FFileOperation = false;
  bool FRebuildThumbs = false;
  QString FTransformMsg;
  int FImgIndex = 0;
  int FImgCount = 0;
  int FImgRot = 0;
  int FImgFlip = 0;
  bool FSubImg = false;
  bool FRejectImgDrop = false;
  bool FDropFileSourceFilled = false;
  bool FForceUpdateFiles = false;
  bool FForceLoad = false;
  bool FDelayLoad = false;
  bool FDoubleClickDelay = false;
  // Sub-timers of the master timer.
  std::array<TBdTimer, 5> FTimers;
  bool FPostcardImgFillPage = false;
  TPrintImageInfos FCardInfos;  // the text blocks of printed cards
  TScreenShotOptions FOptionsCapture;
  bool FPrintCards = false;
  bool FCancelSorting = false;
};

// The pseudo file names of images that have no file.
inline constexpr char kClipboardFileName[] = "<Clipboard>";
inline constexpr char kScannerFileName[] = "<Scanner>";
inline constexpr char kScreenShotFileName[] = "<ScreenShot>";

// Raises a nesting counter (FInProcedure, FLoadImageCtr, FSyncSelect) for
// its lifetime.
class TCounterGuard {
 public:
  explicit TCounterGuard(int& counter) : FCounter(counter) { ++FCounter; }
  ~TCounterGuard() { --FCounter; }
  TCounterGuard(const TCounterGuard&) = delete;
  TCounterGuard& operator=(const TCounterGuard&) = delete;

 private:
  int& FCounter;
};

// Sets a flag (FFileOperation) for its lifetime; its earlier value comes
// back at the end.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag, bool value = true) : FFlag(flag), FPrevious(flag)
  {
    FFlag = value;
  }
  ~TFlagGuard() { FFlag = FPrevious; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
  bool FPrevious;
};

// Disconnects the tree's and the list's change events for its lifetime:
// the function is called with false now and with true at the end.
class TChangeEventsGuard {
 public:
  explicit TChangeEventsGuard(std::function<void(bool connect)> connectEvents);
  ~TChangeEventsGuard();
  TChangeEventsGuard(const TChangeEventsGuard&) = delete;
  TChangeEventsGuard& operator=(const TChangeEventsGuard&) = delete;

 private:
  std::function<void(bool)> FConnect;
};

// Switches a control's redrawing off for its lifetime and redraws it at the
// end. Nothing for a control that is gone by then.
class TRedrawLockGuard {
 public:
  explicit TRedrawLockGuard(QWidget* control, bool updateFirst = false);
  ~TRedrawLockGuard();
  TRedrawLockGuard(const TRedrawLockGuard&) = delete;
  TRedrawLockGuard& operator=(const TRedrawLockGuard&) = delete;

 private:
  QPointer<QWidget> FControl;
};

// The busy cursor over the whole application for its lifetime.
class TBusyCursorGuard {
 public:
  explicit TBusyCursorGuard(Qt::CursorShape shape = Qt::WaitCursor);
  ~TBusyCursorGuard();
  TBusyCursorGuard(const TBusyCursorGuard&) = delete;
  TBusyCursorGuard& operator=(const TBusyCursorGuard&) = delete;
};
