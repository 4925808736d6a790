#pragma once
// The end of the main window: every worker it knows (thumbnail builders,
// image loaders, the slide show, the music scan) is told to stop and waited
// for before anything they use is freed, and then what the window keeps is
// saved. A running thread is never destroyed. The wait serves the event
// loop, because a worker inside a synchronised call waits for the main
// thread: a blocking join would never end.
#include <QString>
#include <QStringList>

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

// What the program leaves on the system, and the uninstall takes away.
struct TProgramTraces {
  QString Application;     // the store key, and the name of both shortcuts
  QString ProgramId;       // the owner the extensions are registered to
  QString FolderVerb;      // the folder verb's text
  QString UninstallKey;    // the uninstall entry below the machine's root
  QStringList Extensions;  // the graphic extensions, without the leading dot
  QStringList IconFiles;   // the program's icon in the user's icon theme
};

// This program's traces: its title, "orvane.image", the folder verb
// "Browse with <title>", the registered graphic formats and the icon's
// files.
[[nodiscard]] TProgramTraces ProgramTraces(const QString& uninstallKey);

// Removes the application key (and the company key when that leaves it
// empty), the shortcuts on the desktop and in the programs menu, the folder
// verb, every extension still owned by ProgramId (its kept previous owner
// and default application come back; extensions of other programs stay),
// the program's own desktop entry, the icon's files (a link as itself; a
// folder of that name and everything else in theirs stays) and the
// uninstall entry. Each step is tried whatever the others gave; none
// raises.
void RemoveProgramTraces(const TProgramTraces& traces);

class TMainShutdown {
 public:
  void AddWorker(TShutdownWorker worker);
  void SetSaves(TShutdownSaves saves) { FSaves = std::move(saves); }
  // What Destroy does instead of the saves when uninstalling.
  void SetUninstall(std::function<void()> removeTraces) { FUninstall = std::move(removeTraces); }

  [[nodiscard]] bool AnyWorkerRunning() const;
  // Tells every worker to stop and serves queued and synchronised calls
  // until none runs; user input waits meanwhile. Every worker still running
  // is told again at each round, so that one started by another's end
  // handler stops too.
  void StopAndWaitWorkers();
  // The end of the window's destruction: the workers stopped, then the
  // preferences, the window position and, unless noHistory, the recent
  // lists. With uninstall nothing is saved: the program's traces are
  // removed instead. Runs once; later calls only
  // wait for workers.
  void Destroy(bool uninstall, bool noHistory);

 private:
  void TellRunningToStop();

  std::vector<TShutdownWorker> FWorkers;
  TShutdownSaves FSaves;
  std::function<void()> FUninstall;
  bool FSaved = false;
};
