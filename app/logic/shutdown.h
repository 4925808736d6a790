#pragma once
// The end of the main window: every worker it knows (thumbnail builders,
// image loaders, the slide show, the music scan) is told to stop and waited
// for before anything they use is freed, and then what the window keeps is
// saved. A running thread is never destroyed. The wait serves the event
// loop, because a worker inside a synchronised call waits for the main
// thread: a blocking join would never end.
#include <QString>

#include <functional>
#include <vector>

// What the close rule looks at.
struct TCloseState {
  bool GridCanClose = true;  // the grid's builders have ended
  bool SlideShowExists = false;
  int QueuedLoaders = 0;
  int InProcedure = 0;
  int LoadImageCtr = 0;
  bool MusicBusy = false;
};

// The window may close now: no worker runs and no handler of its own is
// under way (a close that came from inside one would free what it uses).
[[nodiscard]] bool MayCloseNow(const TCloseState& AState);

// One worker of the window: how to tell it to stop and whether it still runs.
struct TShutdownWorker {
  QString Name;
  std::function<void()> Stop;
  std::function<bool()> Running;
};

// What the window saves at its end.
struct TShutdownSaves {
  std::function<void()> SavePreferences;
  std::function<void()> SaveWindowPosition;  // under "Main"
  std::function<void()> SaveRecentLists;     // files, image and music folders
};

class TMainShutdown {
 public:
  void AddWorker(TShutdownWorker worker);
  void SetSaves(TShutdownSaves saves) { FSaves = std::move(saves); }

  [[nodiscard]] bool AnyWorkerRunning() const;
  // Tells every worker to stop and serves queued and synchronised calls
  // until none runs; user input waits meanwhile. Every worker still running
  // is told again at each round, so that one started by another's end
  // handler stops too.
  void StopAndWaitWorkers();
  // The end of the window's destruction: the workers stopped, then the
  // preferences, the window position and, unless noHistory, the recent
  // lists. With uninstall nothing is written. Runs once; later calls only
  // wait for workers.
  void Destroy(bool uninstall, bool noHistory);

 private:
  void TellRunningToStop();

  std::vector<TShutdownWorker> FWorkers;
  TShutdownSaves FSaves;
  bool FSaved = false;
};
