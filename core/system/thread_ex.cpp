#include "core/system/thread_ex.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QPointer>

#include <exception>
#include <thread>

namespace {

bool OnMainThread()
{
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// Runs `fn` on the main thread between two of its events and waits for it.
// The handler's exception is carried back and raised in the caller, never
// let loose in the main thread's event loop.
void RunOnMainThread(const std::function<void()>& fn)
{
  if (OnMainThread()) {
    fn();
    return;
  }
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        try {
          fn();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error)
    std::rethrow_exception(error);
}

}  // namespace

TThreadEx::TThreadEx(QObject* parent) : QThread(parent) {}

TThreadEx::~TThreadEx()
{
  if (isRunning()) {
    requestInterruption();
    WakeUp();
    WaitFor();
  }
}

void TThreadEx::SleepNow(unsigned timeToSleep, const TNotifyEvent& onSleep)
{
  if (FSleeping.exchange(true))
    return;
  struct Awake {
    std::atomic<bool>& sleeping;
    ~Awake() { sleeping = false; }
  } awake{FSleeping};
  if (onSleep)
    onSleep(this);
  QMutexLocker locker(&FWakeLock);
  const QDeadlineTimer deadline(timeToSleep);
  while (!FWakePending && FWakeCondition.wait(&FWakeLock, deadline)) {
  }
  FWakePending = false;
}

void TThreadEx::WakeUp()
{
  QMutexLocker locker(&FWakeLock);
  FWakePending = true;
  FWakeCondition.wakeAll();
}

void TThreadEx::WaitFor()
{
  if (QThread::currentThread() == this)
    return;
  if (!OnMainThread()) {
    wait();
    return;
  }
  // Only the synchronised calls are served meanwhile, as they are what the
  // thread may be blocked on; other events wait for the event loop.
  while (!wait(QDeadlineTimer(10)))
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

void TThreadEx::SyncNotify(const TNotifyEvent& event, QObject* obj)
{
  if (event)
    RunOnMainThread([&] { event(obj); });
}

void TThreadEx::SyncStatus(const TStatusEvent& event, const QString& status)
{
  if (event)
    RunOnMainThread([&] { event(status); });
}

void TThreadEx::SyncProgress(const TProgressEvent& event, float progress, const QString& status)
{
  if (event)
    RunOnMainThread([&] { event(progress, status); });
}

void TThreadEx::SyncProgressCancel(const TProgressCancelEvent& event, float progress,
                                   const QString& status, bool& userBreak)
{
  if (event)
    RunOnMainThread([&] { event(progress, status, userBreak); });
}

void StartThread(std::function<void()> proc, std::atomic<bool>& finished)
{
  finished = false;
  // The starter's event loop, woken when the work is done so that a wait in
  // it ends then and not at some later, unrelated event.
  QPointer<QAbstractEventDispatcher> starter = QAbstractEventDispatcher::instance();
  // A detached thread frees itself when the work returns; nothing has to
  // be deleted later by an event loop.
  std::thread([proc = std::move(proc), &finished, starter] {
    try {
      proc();
    } catch (const std::exception& e) {
      qWarning("StartThread: the work ended with an error: %s", e.what());
    } catch (...) {
      qWarning("StartThread: the work ended with an unknown error");
    }
    finished = true;
    if (starter)
      starter->wakeUp();
  }).detach();
}

void WaitForThread(const std::atomic<bool>& finished)
{
  while (!finished) {
    if (QAbstractEventDispatcher::instance())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    else
      QThread::yieldCurrentThread();
  }
}
