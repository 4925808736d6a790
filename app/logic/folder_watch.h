#pragma once
// Following changes of the listed folder: a QFileSystemWatcher on it, plus a
// light relisting the master timer runs now and then, because the watcher
// misses a file rewritten in place. Either raises Changed, which the window
// connects to ShellChange.
#include "imaging/thumbs/bmp_file_list.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// AFresh, the files of AFolder (no sub-folders) as a listing by the filter
// gives them now, against the entries of AList in that folder: a name
// missing on either side, or a size or modification time that differs, is
// a difference. Names compare exactly.
bool FolderListingDiffers(const QString& AFolder, const TBmpFileList& AList,
                          const TBmpFileList& AFresh);

class TFolderWatch : public QObject {
  Q_OBJECT
public:
  explicit TFolderWatch(QObject* AParent = nullptr);

  // Watches this folder alone; an empty name stops watching.
  void Watch(const QString& AFolder);
  [[nodiscard]] const QString& Folder() const { return FFolder; }
  // The light relisting: the folder's own files listed anew by the filter
  // (one status each) and compared with AList; raises Changed when they
  // differ.
  bool CheckListing(const TBmpFileList& AList, TThumbFileFilter AFilter);

signals:
  void Changed();

private:
  QFileSystemWatcher FWatcher;
  QString FFolder;
};
