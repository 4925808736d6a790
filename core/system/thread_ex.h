#pragma once
// The base of the program's worker threads: a QThread with a sleep that a
// wake call ends early, and class functions that hand a notification, a
// status text or a progress value to the main thread and wait until it has
// handled them. StartThread runs a short piece of work in a thread of its own
// while the starter keeps the user interface alive.
#include <QString>
#include <QThread>

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class TThreadEx : public QThread {
public:
  using TNotifyEvent = std::function<void(QObject* sender)>;
  using TStatusEvent = std::function<void(const QString& status)>;
  using TProgressEvent = std::function<void(float progress, const QString& status)>;
  using TProgressCancelEvent =
      std::function<void(float progress, const QString& status, bool& userBreak)>;

  // Constructs a thread of class T and starts it unless `createSuspended`
  // (a constructor cannot start it: the thread would run before T exists).
  template <class T, class... Args>
  static std::unique_ptr<T> Create(bool createSuspended, Args&&... args)
  {
    auto thread = std::make_unique<T>(std::forward<Args>(args)...);
    if (!createSuspended)
      thread->start();
    return thread;
  }

  explicit TThreadEx(QObject* parent = nullptr);
  // A thread still running is asked to stop, woken and waited for (see
  // WaitFor), so that no QThread is ever destroyed while it runs.
  ~TThreadEx() override;

  bool Sleeping() const { return FSleeping.load(); }
  // From the thread itself: unless it already sleeps, calls onSleep(this)
  // and sleeps up to `timeToSleep` ms; a WakeUp ends the sleep early (one
  // that came before the sleep ends it at once). Sleeping is false again
  // afterwards, also when onSleep raises. A call from within onSleep returns
  // at once.
  void SleepNow(unsigned timeToSleep, const TNotifyEvent& onSleep = TNotifyEvent());
  // From any thread: ends the current (or the next) SleepNow.
  void WakeUp();
  // Waits until the thread has ended; on the main thread it keeps handling
  // events meanwhile, so that the thread's synchronised calls get through.
  void WaitFor();

  // Run the event on the main thread (directly when called there) and return
  // when it has run; nothing happens for an empty event. An exception of the
  // handler is raised again in the calling thread. The main thread must not
  // wait for the caller without handling events, or both wait forever.
  static void SyncNotify(const TNotifyEvent& event, QObject* obj);
  static void SyncStatus(const TStatusEvent& event, const QString& status);
  static void SyncProgress(const TProgressEvent& event, float progress, const QString& status);
  // The handler's answer lands in userBreak; without a handler it is left as
  // it was.
  static void SyncProgressCancel(const TProgressCancelEvent& event, float progress,
                                 const QString& status, bool& userBreak);

private:
  std::atomic<bool> FSleeping{false};
  QMutex FWakeLock;
  QWaitCondition FWakeCondition;
  bool FWakePending = false;
};

// Sets `finished` to false and runs `proc` in a thread of its own that ends
// and frees itself; `finished` becomes true when proc has returned or raised,
// and the starting thread's event loop is woken then. Returns at once.
// `finished` must outlive the thread: wait for it (WaitForThread).
void StartThread(std::function<void()> proc, std::atomic<bool>& finished);
// Handles events, one batch at a time and sleeping while there are none,
// until `finished` is true.
void WaitForThread(const std::atomic<bool>& finished);
