#pragma once
// TMp3BrowseThread: the one worker that reads MP3 tags for the music
// explorer. In folder mode it lists every file below a folder, collects the
// M3U play lists and reads the tags of the MP3 files into the index; in
// refresh mode it reads the tags of the play list records that only have a
// file name, into records of its own that it hands to the main thread one
// by one. Progress goes to the main thread through synchronised calls at
// most every 250 ms, and the main thread can abort it.
#include "core/text/bd_timer.h"
#include "core/system/thread_ex.h"
#include "music/mp3_tag_list.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

class TMp3BrowseThread : public TThreadEx {
public:
  // Progress in per cent and the file being read; setting abort stops the
  // thread.
  using TBrowseProgressEvent =
      std::function<void(QObject* sender, int progress, const QString& fileName, bool& abort)>;
  // A record read in refresh mode, for the record it was read for; called on
  // the main thread, later than the read, when the record may have gone.
  using TRefreshResultEvent = std::function<void(PMP3Tag target, const TMP3Tag& tag)>;

  // A record to fill in refresh mode: its file name is taken on the main
  // thread before the thread starts, and the record is never touched here.
  struct TRefreshJob {
    PMP3Tag Target = nullptr;
    QString FileName;
  };

  static constexpr std::uint32_t kProgressInterval = 250;

  // Folder mode: fills `list`, which nobody else changes or reads while the
  // thread runs (the main thread reads it only inside the progress calls or
  // after the end). The folder keeps a trailing "/".
  TMp3BrowseThread(TMP3TagList& list, const QString& folder, const TTickClock* clock = nullptr);
  // Refresh mode: the results go to `onResult` through queued calls on
  // `receiver`, which must outlive the thread; calls still queued when it
  // goes are dropped.
  TMp3BrowseThread(QList<TRefreshJob> jobs, QObject* receiver, TRefreshResultEvent onResult,
                   const TTickClock* clock = nullptr);
  ~TMp3BrowseThread() override;

  // Set before the start.
  TBrowseProgressEvent OnProgress;

  bool FolderMode() const { return FList != nullptr; }
  const QString& Folder() const { return FFolder; }
  // From the main thread: the thread stops at its next file.
  void Abort() { FAbort = true; }
  bool Aborted() const { return FAbort.load(); }
  int Progress() const { return FProgress.load(); }
  QString FileName() const;
  // In folder mode: the list's size as the thread last left it, read under
  // the lock it is written with.
  struct TListSize {
    int Count = 0;
    qint64 Duration = 0;
  };
  TListSize IndexSize() const;

protected:
  void run() override;

private:
  bool Terminated() const { return FAbort.load() || isInterruptionRequested(); }
  // Reports the progress when the pacing timer has run out (or always);
  // false when the thread is to stop.
  bool ReportProgress(int position, int count, const QString& fileName, bool always);
  void BrowseFolder();
  void RefreshList();

  TMP3TagList* FList = nullptr;
  QString FFolder;
  QList<TRefreshJob> FJobs;
  QObject* FReceiver = nullptr;
  TRefreshResultEvent FOnResult;
  TBdTimer FTimer;
  std::atomic<bool> FAbort{false};
  std::atomic<int> FProgress{0};
  // Guards the file name and the list's size.
  mutable QMutex FFileNameLock;
  QString FFileName;
  TListSize FListSize;
};
