/*
 * Keeps the file list, the current entry and its file name in step while a folder is listed,
 * sorted, filtered or stepped through. RefreshFolder is the centre: it closes the old folder when
 * another one is asked for, scans, sorts, fills the grid and then picks the current entry.
 * Opening, filtering and updating lead to it, while SortFiles only reorders the entries already
 * there. The state is shared through TMainState, where FIndex counts from 1 and 0 means no entry,
 * whereas FFileList and the list rows count from 0.
 */
#include "app/logic/folder_navigator.h"

#include "app/logic/main_texts.h"
#include "app/logic/path_compare.h"
#include "imaging/thumbs/folder_scan.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

int IndexOfFile(const TBmpFileList& AList, const QString& AFileName)
{
  for (int i = 0; i < AList.Count(); ++i)
    if (SameFileName(AList[i]->FileName, AFileName))
      return i;
  return -1;
}

}  // namespace

// With a, b, c, d before, b current and a, d listed now, the search starts after b, misses c and
// finds d at 0-based place 1, so the result is 2.
int RelistedIndex(const QStringList& APrevious, const QString& ACurrent,
                  const TBmpFileList& AList)
{
  if (AList.Count() == 0)
    return 0;
  const int kept = IndexOfFile(AList, ACurrent);
  if (kept >= 0)
    return kept + 1;
  int old = -1;
  for (int i = 0; i < APrevious.size() && old < 0; ++i)
    if (SameFileName(APrevious[i], ACurrent))
      old = i;
  if (old >= 0)
    for (int i = old + 1; i < APrevious.size(); ++i) {
      const int found = IndexOfFile(AList, APrevious[i]);
      if (found >= 0)
        return found + 1;
    }
  // Reached when no later entry survived, and also when ACurrent was not in APrevious at all.
  return AList.Count();
}

int NextSelectedIndex(const TFileListView& AList, int AIndex)
{
  if (AList.SelectedCount() < 2)
    return -1;
  // AIndex counts from 1, so taken as a row it is already the one after the current: entry 3 is
  // row 2, and the search starts at row 3.
  for (int i = std::max(AIndex, 0); i < AList.ItemCount(); ++i)
    if (AList.IsSelected(i))
      return i;
  return -1;
}

int PrevSelectedIndex(const TFileListView& AList, int AIndex)
{
  if (AList.SelectedCount() < 2)
    return -1;
  // The row before the current entry is AIndex - 2: for entry 3, which is row 2, the search starts
  // at row 1. The minimum keeps an index beyond the list within its rows.
  for (int i = std::min(AIndex - 2, AList.ItemCount() - 1); i >= 0; --i)
    if (AList.IsSelected(i))
      return i;
  return -1;
}

void ChooseSortOrder(TSortBy AKey, TSortBy& ACompare, bool& ACompareForward)
{
  if (AKey == ACompare) {
    ACompareForward = !ACompareForward;
    return;
  }
  ACompare = AKey;
  ACompareForward = true;
}

TFolderChangeRule::TFolderChangeRule(TMainState& AState, TMasterTimer& AMasterTimer,
                                     TFolderChangeHost& AHost)
    : S(AState), FMasterTimer(AMasterTimer), FHost(AHost)
{
}

void TFolderChangeRule::ShellChange()
{
  if (S.FClosing)
    return;
  S.FDirModified = true;
  S.FDirModifiedTimer.SetTime(0);
  if (S.FForceUpdateFiles && !S.FFileOperation) {
    // The relisting happens now, so a pending timer must not cause a second one.
    FMasterTimer.StopSubTimer(stRelist);
    FHost.RelistFolder();
    return;
  }
  FMasterTimer.StartSubTimer(stRelist);
}

void TFolderChangeRule::AppEventsActivate()
{
  if (!S.FInitialized || S.FClosing)
    return;
  // A change still marked here has not been followed by a finished listing, so it takes the way of
  // a new notification.
  if (S.FDirModified)
    ShellChange();
  else
    FHost.UpdateItems();
}

// ---- TFolderNavigator

namespace {

QString WithSlash(const QString& AFolder)
{
  return AFolder.endsWith(u'/') ? AFolder : AFolder + u'/';
}

// The current entry after a listing: the current file's, the one that took
// its place when it vanished from the previous listing, else the first.
int CurrentIndex(const QStringList& APrevious, const QString& ACurrent, const TBmpFileList& AList)
{
  if (AList.Count() == 0)
    return 0;
  const int found = IndexOfFile(AList, ACurrent);
  if (found >= 0)
    return found + 1;
  // RelistedIndex would answer with the last entry for a file the previous listing did not hold;
  // this check lets such a file, or an empty APrevious, fall through to the first entry.
  for (const QString& name : APrevious)
    if (SameFileName(name, ACurrent))
      return RelistedIndex(APrevious, ACurrent, AList);
  return 1;
}

// The end steps of a listing, run also when it ends by an exception.
class TListingEnd {
public:
  TListingEnd(TMainState& AState, TFolderNavHost& AHost, TSelectionMirror& AMirror)
      : S(AState), FHost(AHost), FMirror(AMirror)
  {
  }
  // A copy would run the end steps a second time.
  TListingEnd(const TListingEnd&) = delete;
  TListingEnd& operator=(const TListingEnd&) = delete;
  // Names the scan left out, told once the listing has ended.
  int FUnshownNames = 0;

  ~TListingEnd()
  {
    try {
      FHost.ShowStatusText(QString());
      QString note;
      if (FUnshownNames > 0)
        note = QString(slngNamesLeftOut)
                 .replace(QStringLiteral("%d"), QString::number(FUnshownNames));
      FHost.ShowListingNote(note);
      FHost.SetBusy(false);
      S.FPathChanged = true;
      FMirror.SyncListSelection();
      S.FDirModified = false;
      S.FDirModifiedTimer.SetTime(0);
      S.FForceUpdateFiles = false;
      S.FSorting = false;
      // Comes after the flags are reset, so that the window's items are updated from the state of
      // a finished listing.
      FHost.UpdateItems();
    } catch (...) {
      // A destructor must not throw; the flags that guard re-entry are the
      // part that has to be right.
      S.FSorting = false;
    }
  }

private:
  TMainState& S;
  TFolderNavHost& FHost;
  TSelectionMirror& FMirror;
};

}  // namespace

TFolderNavigator::TFolderNavigator(TMainState& AState, TFolderNavHost& AHost,
                                   TSelectionMirror& AMirror, TFileListView& AList)
    : S(AState), FHost(AHost), FMirror(AMirror), FList(AList)
{
}

void TFolderNavigator::RefreshFolder(const QString& AFolderIn, const QString& AFileName)
{
  if (S.FClosing)
    return;
  const TCounterGuard procedure(S.FInProcedure);
  QString folder = AFolderIn;
  if (folder.isEmpty() && !AFileName.isEmpty())
    folder = QFileInfo(AFileName).absolutePath();
  if (!folder.isEmpty())
    folder = WithSlash(folder);
  // Compared before CloseImage below clears FPath.
  const bool newFolder = !folder.isEmpty() && !SameFolder(folder, S.FPath);
  // A listing is already filling the list, so this call must not touch it. The cancel flag reaches
  // the running scan through ScanFolderProgress; a request for the same folder changes nothing.
  if (S.FSorting) {
    if (newFolder)
      S.FCancelSorting = true;
    return;
  }
  S.FSorting = true;
  S.FCancelSorting = false;
  FHost.ShowRecurseBox(S.FRecursive);
  FHost.UpdateItems();
  {
    // The inner block ends this object's life before the full-screen check at the bottom, and its
    // destructor also covers the early return for an empty path.
    TListingEnd end(S, FHost, FMirror);
    FHost.SetBusy(true);
    if (S.FPath.isEmpty() || !QFileInfo(S.FPath).isDir())
      FHost.WatchFolder(QString());
    if (newFolder) {
      // A request to rebuild thumbnails does not carry over to another folder.
      S.FRebuildThumbs = false;
      // A folder's sound ends with its folder; once stopped it is no
      // folder's any more, so music the user starts next is left alone.
      if (S.FSoundStartedAuto) {
        FHost.ResetSoundPlayers();
        S.FSoundStartedAuto = false;
      }
      // Clears FPath, FFileName and the list, so the new path can be set only afterwards.
      CloseImage();
      S.FPath = folder;
      FHost.RereadTreeFolder(S.FPath);
      if (!SameFolder(FHost.TreePath(), S.FPath))
        FHost.ShowTreeFolder(S.FPath);
      FHost.WatchFolder(QFileInfo(S.FPath).isDir() ? S.FPath : QString());
      FHost.PrefetchThumbnails(S.FPath);
    } else if (!S.FPath.isEmpty()) {
      // The model of the tree does not follow the folder's changes itself.
      FHost.RereadTreeFolder(S.FPath);
    }
    if (!AFileName.isEmpty() && !SameFileName(AFileName, S.FFileName) &&
        QFileInfo(AFileName).isFile()) {
      S.FFileName = AFileName;
      FHost.LoadImage(S.FFileName, -1);
    }
    // Remembered so that the image is loaded again after the listing only if another file has
    // become current.
    const QString shownFileName = S.FFileName;
    // The names are copied before the scan refills FFileList, because RelistedIndex needs the old
    // order. For a new folder CloseImage has already emptied the list.
    const QStringList previous = [this] {
      QStringList names;
      for (int i = 0; i < S.FFileList.Count(); ++i)
        names << S.FFileList[i]->FileName;
      return names;
    }();
    if (S.FPath.isEmpty())
      return;
    FHost.ShowStatusText(SubstText(slngBrowsingFolder, S.FPath));
    // Once the scan returns, cancelled or not, the entries the list then holds are sorted and
    // shown.
    ScanFolderFiles(S.FPath, S.FPreferences.FileFilter, S.FFileList,
                    [this](const QString& AScanned, bool& ACancel) {
                      ScanFolderProgress(AScanned, ACancel);
                    },
                    S.FRecursive, &end.FUnshownNames);
    FHost.ShowStatusText(SubstText(slngSortingImages, S.FPath));
    S.FFileList.SortList(S.FCompare, S.FCompareForward);
    if (newFolder)
      FHost.ShowStatusText(slngLoadingThumbs);
    FHost.FillGrid(S.FFileList, newFolder, S.FRebuildThumbs);
    // A relisting of the same folder keeps the place of a vanished current
    // file; a new folder starts at the current file or its first entry.
    S.FIndex = CurrentIndex(newFolder ? QStringList() : previous, S.FFileName, S.FFileList);
    S.FFileName = S.FIndex > 0 ? S.FFileList[S.FIndex - 1]->FileName : QString();
    if (!S.FFileName.isEmpty() && !SameFileName(S.FFileName, shownFileName))
      FHost.LoadImage(S.FFileName, -1);
    // No entry is left but the view still shows an image. CloseImage also clears FPath, which is
    // why the path is tested again before the tree is moved below.
    if (S.FFileName.isEmpty() && FHost.ViewHasBitmap())
      CloseImage();
    FillFileListView();
    // Only a caller that names a folder gets its sound; a plain relisting, or a file given alone,
    // does not.
    if (!AFolderIn.isEmpty()) {
      FHost.PlayFolderSound();
      if (S.FInitialized && !S.FPath.isEmpty() && !SameFolder(FHost.TreePath(), S.FPath))
        FHost.ShowTreeFolder(S.FPath);
    }
  }
  if (FHost.FullScreenImageOpen() && S.FFileList.Count() == 0)
    FHost.LeaveFullScreen();
}

void TFolderNavigator::OpenFolder(const QString& AFolder, bool AForce)
{
  if (S.FClosing || AFolder.isEmpty())
    return;
  // Without AForce the folder already open is not listed again, so a tree change that merely
  // reports the current folder ends here.
  if (!AForce && SameFolder(AFolder, S.FPath))
    return;
  const QString folder = WithSlash(AFolder);
  if (QFileInfo(folder).isDir())
    RefreshFolder(folder, QString());
  else
    FHost.RefreshShellTree();
}

void TFolderNavigator::FilterChange(int AFilter, bool ARecurse)
{
  // The range is checked before the cast, so FileFilter keeps its old value for an index outside
  // it.
  if (AFilter < ffImagesAndSounds || AFilter > ffAll)
    return;
  S.FPreferences.FileFilter = TThumbFileFilter(AFilter);
  // Showing all files is not combined with recursion. Unchecking the box brings a second call with
  // ARecurse false, and that one does the listing.
  if (AFilter == ffAll && ARecurse) {
    FHost.UncheckRecurseBox();
    return;
  }
  S.FRecursive = ARecurse;
  // Forced, because the folder is usually the same and only the filter or the recursion differs.
  OpenFolder(FHost.TreePath().isEmpty() ? S.FPath : FHost.TreePath(), true);
}

bool TFolderNavigator::RecomputeIndex()
{
  const QString before = S.FFileName;
  S.FIndex = CurrentIndex({}, S.FFileName, S.FFileList);
  S.FFileName = S.FIndex > 0 ? S.FFileList[S.FIndex - 1]->FileName : QString();
  return !SameFileName(before, S.FFileName);
}

void TFolderNavigator::SortFiles(TSortBy AKey)
{
  ChooseSortOrder(AKey, S.FCompare, S.FCompareForward);
  FHost.SetBusy(true);
  // The destructor ends the busy state even if sorting throws.
  struct TBusyEnd {
    TFolderNavHost& Host;
    ~TBusyEnd() { Host.SetBusy(false); }
  } busyEnd{FHost};
  S.FFileList.SortList(S.FCompare, S.FCompareForward);
  FHost.UpdateGridSortOrder(S.FFileList);
  // Sorting leaves FFileName alone, so the index is found again by name: reversing a, b, c with a
  // current moves FIndex from 1 to 3.
  RecomputeIndex();
  FillFileListView();
}

TSortBy TFolderNavigator::ColumnSortKey(int AColumn)
{
  switch (AColumn) {
    case 1: return sbSize;
    case 2: return sbTime;
    case 3: return sbLocation;
    default: return sbName;
  }
}

TSortBy TFolderNavigator::LvFilesColumnClick(int AColumn)
{
  SortFiles(ColumnSortKey(AColumn));
  return S.FCompare;
}

TSortBy TFolderNavigator::ActSortByClick(TSortBy AKey)
{
  SortFiles(AKey);
  return S.FCompare;
}

void TFolderNavigator::ActFileNextExecute()
{
  StepImage(true);
}

void TFolderNavigator::ActFilePrevExecute()
{
  StepImage(false);
}

void TFolderNavigator::StepImage(bool AForward)
{
  if (S.FIndex < 1 || S.FFileList.Count() < 2)
    return;
  FHost.StopSlideShow();
  if (FList.SelectedCount() > 1) {
    const int found =
        AForward ? NextSelectedIndex(FList, S.FIndex) : PrevSelectedIndex(FList, S.FIndex);
    // With several rows selected the step stays among them: at the last one nothing moves, and
    // there is no beep.
    if (found >= 0) {
      S.FIndex = found + 1;
      FMirror.SyncListSelection();
      FHost.PostDelayedLoad(-1);
    }
    return;
  }
  // In a list of 5, a step forward is possible from 1 to 4 and a step back from 5 to 2.
  if (AForward ? S.FIndex < S.FFileList.Count() : S.FIndex > 1) {
    S.FIndex += AForward ? 1 : -1;
    FList.ClearSelection();
    FMirror.SyncListSelection();
    FHost.PostDelayedLoad(-1);
    return;
  }
  FHost.Beep();
  if (FHost.FullScreenImageOpen())
    FHost.LeaveFullScreen();
}

void TFolderNavigator::CloseImage()
{
  FHost.StopSlideShow();
  S.FFileName.clear();
  S.FPath.clear();
  S.FPathChanged = true;
  // The view drops its rows before the entries go, since it reads their texts from the list when
  // drawing.
  FHost.SetListCount(0);
  S.FFileList.Clear();
  S.FIndex = 0;
  S.FFileSize = 0;
  FHost.ClearView();
  FHost.ClearGrid();
  FHost.UpdateItems();
}

void TFolderNavigator::FillFileListView()
{
  FHost.SetListCount(S.FFileList.Count());
  // Setting the count leaves no row selected, so the selection is restored after it.
  FMirror.SyncListSelection();
}

void TFolderNavigator::ActFileUpdateExecute()
{
  FHost.RefreshShellTree();
  RefreshFolder(QString(), QString());
}

void TFolderNavigator::ActFileUpdateThumbsExecute()
{
  // Set before the relisting, which hands it to FillGrid; with no folder named it is not reset on
  // the way.
  S.FRebuildThumbs = true;
  RefreshFolder(QString(), QString());
}

void TFolderNavigator::ScanFolderProgress(const QString& AScanned, bool& ACancel)
{
  FHost.ShowStatusText(SubstText(slngBrowsingFolder, QFileInfo(AScanned).absolutePath()));
  // Keeps a cancel that is already set.
  ACancel = ACancel || S.FCancelSorting;
}
