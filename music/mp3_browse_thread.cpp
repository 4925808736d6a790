/*
 * Reads MP3 tags on a worker thread, either for a whole folder into an index or for a given list
 * of jobs. The constructor used decides which: run takes the folder path when it was given an
 * index. Both loops test for a stop before each file and pace their reports through
 * ReportProgress, whose handler can ask for the stop. The stop flag and the percentage cross
 * threads as atomics, the file name and the list's size under one mutex.
 */
#include "music/mp3_browse_thread.h"

#include "core/files/file_helpers.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <cmath>

namespace {

bool HasExtension(const QString& fileName, QLatin1String extension)
{
  return fileName.endsWith(extension, Qt::CaseInsensitive);
}

}  // namespace

TMp3BrowseThread::TMp3BrowseThread(TMP3TagList& list, const QString& folder,
                                   const TTickClock* clock)
    : FList(&list), FFolder(folder), FTimer(0, clock)
{
  if (!FFolder.endsWith(u'/'))
    FFolder += u'/';
}

TMp3BrowseThread::TMp3BrowseThread(QList<TRefreshJob> jobs, QObject* receiver,
                                   TRefreshResultEvent onResult, const TTickClock* clock)
    : FJobs(std::move(jobs)), FReceiver(receiver), FOnResult(std::move(onResult)),
      FTimer(0, clock)
{
}

TMp3BrowseThread::~TMp3BrowseThread()
{
  // The base waits for a running thread; it must not read the fields of
  // this class after they are gone, so it is told to stop here.
  if (isRunning()) {
    Abort();
    requestInterruption();
    WaitFor();
  }
}

QString TMp3BrowseThread::FileName() const
{
  QMutexLocker locker(&FFileNameLock);
  return FFileName;
}

TMp3BrowseThread::TListSize TMp3BrowseThread::IndexSize() const
{
  QMutexLocker locker(&FFileNameLock);
  return FListSize;
}

bool TMp3BrowseThread::ReportProgress(int position, int count, const QString& fileName,
                                      bool always)
{
  // A report that is not yet due is skipped, but a stop is still noticed.
  if (!always && !FTimer.TimeOut())
    return !Terminated();
  // File 3 of 8 gives 37.5, rounded to 38. A count of zero, as in the report before the listing,
  // gives 0 instead of a division by zero.
  const int progress =
      count > 0 ? static_cast<int>(std::nearbyint(position * 100.0 / count)) : 0;
  FProgress = progress;
  {
    // The lock ends before the handler is called: a handler on the main thread that asks for
    // FileName or IndexSize would otherwise wait for this thread while this thread waits for it.
    QMutexLocker locker(&FFileNameLock);
    FFileName = fileName;
  }
  if (OnProgress) {
    bool abort = false;
    SyncProgressCancel(
        [this, progress, &fileName](float, const QString&, bool& userBreak) {
          OnProgress(this, progress, fileName, userBreak);
        },
        static_cast<float>(progress), fileName, abort);
    if (abort)
      Abort();
  }
  // The first report before the listing leaves the timer due for the first
  // file.
  if (!always)
    FTimer.SetTime(kProgressInterval);
  return !Terminated();
}

void TMp3BrowseThread::run()
{
  // Due at once: the first file reports.
  FTimer.SetTime(0);
  if (FolderMode())
    BrowseFolder();
  else
    RefreshList();
}

void TMp3BrowseThread::BrowseFolder()
{
  // A stop at this first report returns before the index is cleared, so its old contents stay.
  if (OnProgress && !ReportProgress(0, 0, QString(), true))
    return;
  QStringList files;
  FindFilesRecursive(FFolder + QStringLiteral("*.*"), files);
  FList->Clear();
  {
    QMutexLocker locker(&FFileNameLock);
    FListSize = {};
  }
  const int count = static_cast<int>(files.size());
  for (int i = 0; i < count; ++i) {
    if (Terminated())
      break;
    const QString& file = files[i];
    if (HasExtension(file, QLatin1String(".m3u"))) {
      FList->AddPlayList(file);
      continue;
    }
    if (!HasExtension(file, QLatin1String(".mp3")))
      continue;
    if (OnProgress && !ReportProgress(i, count, file, false))
      break;
    if (FList->AddTag(file)) {
      // The size is copied out after each added tag, so that IndexSize can answer without touching
      // the list this thread is changing.
      QMutexLocker locker(&FFileNameLock);
      FListSize = {FList->Count(), FList->TotalDuration()};
    }
  }
  // Play lists are sorted even after a stop, the tags only when the run was not stopped.
  FList->SortPlayLists();
  if (!Terminated())
    FList->Sortby(sbTitle);
}

void TMp3BrowseThread::RefreshList()
{
  const int count = static_cast<int>(FJobs.size());
  for (int i = 0; i < count; ++i) {
    if (Terminated())
      break;
    const TRefreshJob& job = FJobs[i];
    if (OnProgress && !ReportProgress(i, count, job.FileName, false))
      break;
    TMP3Tag tag;
    if (!ReadMP3Tag(job.FileName, tag))
      continue;
    if (!FReceiver || !FOnResult)
      continue;
    // The call holds its own copies of the callback and the record, so it stays valid after this
    // loop has moved on. The target is only passed along, never dereferenced here.
    QMetaObject::invokeMethod(
        FReceiver, [onResult = FOnResult, target = job.Target, tag] { onResult(target, tag); },
        Qt::QueuedConnection);
  }
}
