#include "app/logic/folder_navigator.h"

#include "app/logic/path_compare.h"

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
  return AList.Count();
}

int NextSelectedIndex(const TFileListView& AList, int AIndex)
{
  if (AList.SelectedCount() < 2)
    return -1;
  for (int i = std::max(AIndex, 0); i < AList.ItemCount(); ++i)
    if (AList.IsSelected(i))
      return i;
  return -1;
}

int PrevSelectedIndex(const TFileListView& AList, int AIndex)
{
  if (AList.SelectedCount() < 2)
    return -1;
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
  if (S.FDirModified)
    ShellChange();
  else
    FHost.UpdateItems();
}
