#pragma once
// Which actions of the main window show, work and carry a check mark, from
// one snapshot of the window's state; the window applies the result after
// every change. Also which menus, tool-bar separators and the page button
// show, and which shortcuts exist.
#include "app/logic/action_table.h"

#include <array>
#include <map>
#include <optional>
#include <string>

// The master pages by index.
inline constexpr int kImageMasterPage = 0;
inline constexpr int kMusicMasterPage = 1;

struct TActionSnapshot {
  int MasterPage = kImageMasterPage;
  bool Initialized = false;
  bool Closing = false;
  bool ValidBitmap = false;
  bool ImageQueued = false;     // a loader is queued
  bool ViewProcessing = false;
  bool Listing = false;         // a folder is being listed (FSorting)
  int DisplayMode = 1;
  bool FullScreenImage = false; // the full-screen image window is open
  bool SlideShow = false;
  int EntryCount = 0;           // N
  int Index = 0;                // X, FIndex
  int SelectedCount = 0;        // list items selected
  int FolderImageCount = 0;     // images (not sounds) of the folder's entries
  int GridImageCount = 0;       // images the grid's list holds
  bool TreeFocused = false;
  int PageCount = 0;            // FImgCount
  int PageIndex = 0;            // FImgIndex
  bool HasExif = false;
  bool ClipboardBitmap = false;
  bool RealFile = false;        // the current file is on disk with a size above 0
  bool NoHistory = false;       // the switch "nohist"
  bool CurrentFolder = false;   // a folder is current
  bool CurrentFolderExists = false;
  bool CanZoomIn = false;
  bool CanZoomOut = false;
  // The music page's panel.
  bool MusicBusy = false;
  bool MusicScanning = false;
  bool MusicHasFiles = false;
  bool MusicHasFolder = false;
  bool PlayListHasTitles = false;
  bool MusicFindEnabled = false;
};

struct TActionState {
  bool Visible = true;
  bool Enabled = true;
  std::optional<bool> Checked;  // none: the rules leave the check alone
  bool ShortcutsOn = true;
};

struct TActionStates {
  std::array<TActionState, kActionCount> Actions;
  // By the names of action_table.h: the sub-menus, the tool-bar
  // separators and the page-select button; an entry not listed shows.
  std::map<std::string, bool> Visible;

  [[nodiscard]] const TActionState& operator[](TActionId AId) const
  {
    return Actions[std::size_t(AId)];
  }
  [[nodiscard]] bool Shows(const std::string& AName) const
  {
    const auto it = Visible.find(AName);
    return it == Visible.end() || it->second;
  }
};

TActionStates ComputeActionStates(const TActionSnapshot& S);

// The scale action whose scale the view's set scale is (0: fit), or none.
std::optional<TActionId> ScaleActionOf(double AScale);
// The scale an action sets: 0 (fit), 0.5, 1 or 2; -1 for another action.
double ScaleOfAction(TActionId AId);
