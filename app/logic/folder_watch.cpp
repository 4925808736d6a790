/*
 * Finds out whether a folder's files still match the listed entries. Watch points the file system
 * watcher at one folder, and CheckListing scans that same folder anew and compares through
 * FolderListingDiffers; both ways end in the Changed signal.
 */
#include "app/logic/folder_watch.h"

#include "app/logic/path_compare.h"

#include "imaging/thumbs/folder_scan.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

struct TStamp {
  std::int64_t Size = 0;
  TDateTime Date = 0;
};

}  // namespace

bool FolderListingDiffers(const QString& AFolder, const TBmpFileList& AList,
                          const TBmpFileList& AFresh)
{
  const QString folder = QDir(AFolder).absolutePath();
  QHash<QString, TStamp> listed;
  for (int i = 0; i < AList.Count(); ++i) {
    const TBmpFileEntry& entry = *AList[i];
    const QFileInfo info(entry.FileName);
    // A recursive listing also holds files of sub-folders, which the fresh listing lacks; counting
    // them would always give a difference.
    if (SameFolder(info.absolutePath(), folder))
      listed.insert(info.fileName(), TStamp{entry.FileSize, entry.FileDateUTC});
  }
  // Once the counts agree, looking up the fresh names is enough: a vanished file then implies a
  // new name, which the loop does not find.
  if (listed.size() != AFresh.Count())
    return true;
  for (int i = 0; i < AFresh.Count(); ++i) {
    const TBmpFileEntry& entry = *AFresh[i];
    const auto found = listed.constFind(QFileInfo(entry.FileName).fileName());
    if (found == listed.constEnd() || found->Size != entry.FileSize ||
        found->Date != entry.FileDateUTC)
      return true;
  }
  return false;
}

TFolderWatch::TFolderWatch(QObject* AParent) : QObject(AParent)
{
  connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &TFolderWatch::Changed);
}

void TFolderWatch::Watch(const QString& AFolder)
{
  const QStringList watched = FWatcher.directories();
  if (!watched.isEmpty())
    FWatcher.removePaths(watched);
  FFolder = AFolder;
  if (!AFolder.isEmpty())
    FWatcher.addPath(AFolder);
}

bool TFolderWatch::CheckListing(const TBmpFileList& AList, TThumbFileFilter AFilter)
{
  if (FFolder.isEmpty())
    return false;
  TBmpFileList fresh;
  ScanFolderFiles(FFolder, AFilter, fresh, {}, false);
  if (!FolderListingDiffers(FFolder, AList, fresh))
    return false;
  emit Changed();
  return true;
}
