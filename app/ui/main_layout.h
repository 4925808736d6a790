#pragma once
// The image explorer's two layouts and the master pages' status bars, on
// the widgets the window hands in. Normal: the image page control ("Files",
// "Thumbnails") left of the splitter and the view right of it. Flipped: the
// files panel left, the page control ("Thumbnails", "Image", the view on the
// latter) right.
#include "app/logic/display_modes.h"

#include <QPointer>

#include <functional>

class QFrame;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QWidget;

struct TMainLayoutWidgets {
  QTabWidget* PageControl = nullptr;     // master pages: images 0, music 1
  QWidget* TabMasterImg = nullptr;
  QTabWidget* PageControlImg = nullptr;  // Files, Thumbnails, Image
  QWidget* TabFileList = nullptr;
  QFrame* PnFiles = nullptr;
  QFrame* PnImage = nullptr;             // on the "Image" page
  QWidget* View = nullptr;
  QSplitter* Splitter = nullptr;         // on the image master page
  QWidget* Player = nullptr;             // the small player
  QWidget* Tree = nullptr;
  QStatusBar* StatusBarImg = nullptr;
  QStatusBar* StatusBarSnd = nullptr;
};

// What the layouts ask of the window.
struct TMainLayoutHooks {
  std::function<bool()> ViewValid;
  std::function<bool()> GridHasSelection;
  std::function<QString()> TreePath;
  std::function<void(const QString&)> RestoreTreePath;
  std::function<void(bool)> ConnectChangeEvents;
  std::function<void(bool)> FlipChecked;  // the action's, button's and item's check
  std::function<void()> ShowCurrentItem;
  std::function<void()> UpdateItems;
  std::function<bool()> FocusGrid;
  std::function<bool()> FocusFileList;  // with items only
  std::function<bool()> FileListFocused;
  std::function<bool()> FocusView;
  // The progress bars made by long work, nullptr when none.
  std::function<QProgressBar*()> ProgressBarImg;
  std::function<QProgressBar*()> ProgressBarSnd;
};

class TMainLayout {
 public:
  TMainLayout(const TMainLayoutWidgets& AWidgets, TMainLayoutHooks AHooks);

  [[nodiscard]] bool Flipped() const { return FFlipped; }
  void SetFlipThumbs(bool AFlipped);
  void ActFlipThumbsExecute() { SetFlipThumbs(!FFlipped); }
  // The view back at its place in the layout shown (the "Image" page when
  // flipped, right of the splitter otherwise), as when it comes back from
  // the full-screen window.
  void PlaceView();
  [[nodiscard]] int GetDisplayMode() const;
  // Values other than 1 to 4 change nothing.
  void SetDisplayMode(int AMode);
  // Both master tabs go; the page of the index becomes active and stays usable.
  void HideMasterTabs(int APageIndex);
  // The status bar of the active master page, its progress bar re-placed.
  void PageControlChange();

 private:
  void ActivateImgPage(TImgPage APage);

  TMainLayoutWidgets W;
  TMainLayoutHooks H;
  bool FFlipped = false;
};
