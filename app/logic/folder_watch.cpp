#include "app/logic/folder_watch.h"

#include "app/logic/path_compare.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

namespace {

struct TStamp {
  std::int64_t Size = 0;
  TDateTime Date = 0;
};

}  // namespace

bool FolderListingDiffers(const QString& AFolder, const TBmpFileList& AList,
                          const TListedFile& AListed)
{
  const QDir dir(AFolder);
  QHash<QString, TStamp> listed;
  for (int i = 0; i < AList.Count(); ++i) {
    const TBmpFileEntry& entry = *AList[i];
    const QFileInfo info(entry.FileName);
    if (SameFolder(info.absolutePath(), dir.absolutePath()))
      listed.insert(info.fileName(), TStamp{entry.FileSize, entry.FileDateUTC});
  }
  QSet<QString> seen;
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (AListed && !AListed(name))
      continue;
    // A name whose bytes are no valid text comes as the text of another
    // (the replacement character's spelling): that file is counted once.
    if (seen.contains(name))
      continue;
    struct stat st {};
    if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    const auto found = listed.constFind(name);
    if (found == listed.constEnd() || found->Size != std::int64_t(st.st_size) ||
        found->Date != FileTimeToUtcDate(st.st_mtim))
      return true;
    seen.insert(name);
  }
  return seen.size() != listed.size();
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

bool TFolderWatch::CheckListing(const TBmpFileList& AList, const TListedFile& AListed)
{
  if (FFolder.isEmpty() || !FolderListingDiffers(FFolder, AList, AListed))
    return false;
  emit Changed();
  return true;
}
