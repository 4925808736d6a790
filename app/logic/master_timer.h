#pragma once
// The window's one 250 ms timer and the five sub-timers it ticks in index
// order: each sub-timer is a TBdTimer whose Enabled flag says it runs, so the
// owners of the work (a refused close, a paste, a drag, a change
// notification) only start or stop it and the tick does the rest.
#include "core/text/bd_timer.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>

enum TSubTimer : int {
  stBusyLamp = 0,    // always running: the busy lamp follows the workers
  stRetryClose = 1,  // after a refused close: try closing again every tick
  stToFront = 2,     // after a paste from the recent list: raise the program
  stExpandDrop = 3,  // a drag resting over a collapsed folder: expand it
  stRelist = 4,      // after a change notification: relist the folder
};

inline constexpr int kMasterTimerMs = 250;
inline constexpr std::array<std::uint32_t, 5> kSubTimerIntervals = {0, 0, 350, 500, 2500};

// What the sub-timers act on.
class TMasterTimerHost {
public:
  virtual ~TMasterTimerHost() = default;
  // FSorting, or the grid's builder threads at work.
  virtual bool IsBusy() const = 0;
  virtual void SetBusyLamp(bool AOn) = 0;
  virtual void RetryClose() = 0;
  virtual bool IsClosing() const = 0;
  virtual void BringToFront() = 0;
  // The tree's drop-target node is still the one the drag rested over.
  virtual bool DropNodeUnchanged() const = 0;
  virtual void ExpandDropNode() = 0;
  virtual bool IsApplicationActive() const = 0;
  virtual bool ForceUpdateFiles() const = 0;
  virtual bool FileOperationRunning() const = 0;
  // RefreshFolder with no folder and no file.
  virtual void RelistFolder() = 0;
};

class TMasterTimer : public QObject {
  Q_OBJECT
public:
  // ATimers are the window's sub-timers (FTimers); they get their intervals
  // here, sub-timer 0 running and the others stopped.
  TMasterTimer(std::array<TBdTimer, 5>& ATimers, TMasterTimerHost& AHost,
               QObject* AParent = nullptr);

  void Start() { FTimer.start(); }
  void Stop() { FTimer.stop(); }

  // Starts the sub-timer anew: it expires one interval from now.
  void StartSubTimer(TSubTimer AIndex);
  void StopSubTimer(TSubTimer AIndex);
  [[nodiscard]] bool SubTimerRunning(TSubTimer AIndex) const;

  // MasterTimerTimer: one tick, also called by tests on their own clock.
  void MasterTimerTimer();

signals:
  // After every tick's sub-timers, for the window's own per-tick work.
  void Ticked();

private:
  [[nodiscard]] bool Due(TSubTimer AIndex) const;

  std::array<TBdTimer, 5>& FTimers;
  TMasterTimerHost& FHost;
  QTimer FTimer;
};
