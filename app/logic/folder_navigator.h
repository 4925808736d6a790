#pragma once
// Moving through a folder's entries: which entry is current after the
// folder was listed again, the next and previous of several selected
// entries, the sort order a sort key gives, and the rule that turns change
// notifications into relistings.
#include "app/logic/mainstate.h"
#include "app/logic/master_timer.h"
#include "app/logic/selection_mirror.h"

#include "imaging/thumbs/bmp_file_list.h"

#include <QStringList>

// The 1-based current entry once AList replaced the listing APrevious of
// the same folder, in which ACurrent was current: the current file where it
// still is; when it vanished, the first entry that followed it before and
// is still there (the one that took its place), else the last entry; 0 for
// an empty list.
int RelistedIndex(const QStringList& APrevious, const QString& ACurrent,
                  const TBmpFileList& AList);

// The 0-based list row of the next (previous) selected entry after (before)
// the current one, -1 when none or when fewer than two rows are selected.
int NextSelectedIndex(const TFileListView& AList, int AIndex);
int PrevSelectedIndex(const TFileListView& AList, int AIndex);

// SortFiles' order: the same key again reverses it, another key sorts
// ascending by that key.
void ChooseSortOrder(TSortBy AKey, TSortBy& ACompare, bool& ACompareForward);

// The sort actions of the menu in order, with their captions.
struct TSortAction {
  TSortBy Key;
  const char* Caption;
};
inline constexpr TSortAction kSortActions[] = {
    {sbName, "By &name"},   {sbLocation, "By &location"}, {sbSize, "By &size"},
    {sbTime, "By &time"},   {sbType, "By t&ype"},         {sbScramble, "S&huffle"},
};

class TFolderChangeHost {
public:
  virtual ~TFolderChangeHost() = default;
  // RefreshFolder with no folder and no file.
  virtual void RelistFolder() = 0;
  virtual void UpdateItems() = 0;
};

// ShellChange and AppEventsActivate: a change notification relists at once
// when the program forced it and no file operation runs, else 2500 ms after
// the last one (sub-timer 4, which waits while in the background).
class TFolderChangeRule {
public:
  TFolderChangeRule(TMainState& AState, TMasterTimer& AMasterTimer, TFolderChangeHost& AHost);

  void ShellChange();
  void AppEventsActivate();

private:
  TMainState& S;
  TMasterTimer& FMasterTimer;
  TFolderChangeHost& FHost;
};

// What a listing does to the window beside the entries: tree, notifier,
// status bar, grid, file list and image view.
class TFolderNavHost {
public:
  virtual ~TFolderNavHost() = default;
  // Moves the tree to the folder, with its change events disconnected;
  // errors are ignored.
  virtual void ShowTreeFolder(const QString& AFolder) = 0;
  [[nodiscard]] virtual QString TreePath() const = 0;
  // Rebuilds the tree, keeping its selected node where it can.
  virtual void RefreshShellTree() = 0;
  // The tree's node of the folder shows its sub-folders as they are now
  // (once read before; a node not read yet is read when shown).
  virtual void RereadTreeFolder(const QString& AFolder) { (void)AFolder; }
  // The notifier watches this folder alone; empty: it watches nothing.
  virtual void WatchFolder(const QString& AFolder) = 0;
  // The status bar's simple text; empty: back to its panels.
  virtual void ShowStatusText(const QString& AText) = 0;
  // What the status bar says for a while once a listing has ended (the
  // panels come back after it); empty: nothing to say.
  virtual void ShowListingNote(const QString& ANote) = 0;
  // Busy cursor and the busy lamp hidden, or both back.
  virtual void SetBusy(bool ABusy) = 0;
  virtual void ShowRecurseBox(bool AChecked) = 0;
  // Unchecks the box; its click event runs FilterChange again.
  virtual void UncheckRecurseBox() = 0;
  // A new list of another folder (the cache files read first) or a
  // changed list of the same folder; builders make the missing thumbnails.
  virtual void FillGrid(const TBmpFileList& AList, bool ANewFolder, bool ARebuild) = 0;
  // A new folder is about to be listed: the grid may read its thumbnail
  // cache meanwhile, for the FillGrid that follows.
  virtual void PrefetchThumbnails(const QString& AFolder) { (void)AFolder; }
  virtual void UpdateGridSortOrder(const TBmpFileList& AList) = 0;
  // Stops the builders, writes the caches back and empties the grid.
  virtual void ClearGrid() = 0;
  // The owner-data list gets this many rows, none selected.
  virtual void SetListCount(int ACount) = 0;
  virtual void LoadImage(const QString& AFileName, int APage) = 0;
  virtual void PostDelayedLoad(int APage) = 0;
  [[nodiscard]] virtual bool ViewHasBitmap() const = 0;
  virtual void ClearView() = 0;
  virtual void PlayFolderSound() = 0;
  // Both music players stop and let their file go.
  virtual void ResetSoundPlayers() = 0;
  virtual void StopSlideShow() = 0;
  [[nodiscard]] virtual bool FullScreenImageOpen() const = 0;
  virtual void LeaveFullScreen() = 0;
  virtual void Beep() = 0;
  virtual void UpdateItems() = 0;
};

// Opening, listing, filtering and sorting a folder, stepping through its
// entries and closing the image. A listing pumps events through its
// progress callbacks, so FSorting guards it: a request for another folder
// meanwhile only cancels the running listing.
class TFolderNavigator {
public:
  TFolderNavigator(TMainState& AState, TFolderNavHost& AHost, TSelectionMirror& AMirror,
                   TFileListView& AList);

  // Either may be empty: no folder relists the current one; a file alone
  // opens its folder and makes it current.
  void RefreshFolder(const QString& AFolder, const QString& AFileName);
  void OpenFolder(const QString& AFolder, bool AForce);
  void ShellTreeChange() { OpenFolder(FHost.TreePath(), false); }
  // The filter combo's index and the recurse box's state.
  void FilterChange(int AFilter, bool ARecurse);
  void SortFiles(TSortBy AKey);
  // The list's columns: file name, size, modified, location.
  static TSortBy ColumnSortKey(int AColumn);
  // Both give the key that now carries the check mark among the sort
  // actions.
  TSortBy LvFilesColumnClick(int AColumn);
  TSortBy ActSortByClick(TSortBy AKey);
  void ActFileNextExecute();
  void ActFilePrevExecute();
  void CloseImage();
  // Ctrl+F5: the tree is rebuilt and the folder listed again; Ctrl+Shift+F5
  // also makes every thumbnail anew instead of taking the cached ones.
  void ActFileUpdateExecute();
  void ActFileUpdateThumbsExecute();
  // The folder scan's progress: the folder at hand in the status bar, and
  // the cancel answer of a listing that another folder's request stopped.
  void ScanFolderProgress(const QString& AScanned, bool& ACancel);
  // The list gets one row per entry and shows the current one.
  void FillFileListView();

private:
  // With several rows selected, to the next (previous) selected one; else
  // one entry on; at the end a beep.
  void StepImage(bool AForward);
  // FIndex and FFileName from FFileName's place in the list; true when the
  // current file changed.
  bool RecomputeIndex();

  TMainState& S;
  TFolderNavHost& FHost;
  TSelectionMirror& FMirror;
  TFileListView& FList;
};
