#pragma once
// Moving through a folder's entries: which entry is current after the
// folder was listed again, the next and previous of several selected
// entries, the sort order a sort key gives, and the rule that turns change
// notifications into relistings.
#include "app/logic/mainstate.h"
#include "app/logic/master_timer.h"
#include "app/logic/selection_mirror.h"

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
