/*
 * Runs small bodies on real threads and checks starting, synchronised calls, sleeping, waking and
 * destruction. A test hands a lambda to Worker, whose run() calls it with the worker itself;
 * results come back through captured locals, declared before the worker so that they still exist
 * while its destructor waits. A synchronised handler needs the main thread to serve it, so the
 * test must keep doing that, through Finish() or the destructor, while such a worker runs. The
 * StartThread tests at the end use free functions instead, joined to the work by an atomic flag.
 */
#include "core/system/thread_ex.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <stdexcept>

namespace {

// Long enough that a sleep which is not ended early outlives the test's
// patience below by far.
constexpr unsigned kLongSleep = 600000;
constexpr int kPatienceMs = 60000;

// A worker whose body the test hands in.
class Worker : public TThreadEx {
public:
  explicit Worker(std::function<void(Worker&)> body) : FBody(std::move(body)) {}
  // The waiting has to happen here and not in the base class: once this destructor is left, FBody
  // is gone while run() might still be using it. The wake comes first, or a sleeping worker would
  // hold up WaitFor() for the rest of its sleep. A worker that was created suspended and not
  // started passes through here too.
  ~Worker() override
  {
    WakeUp();
    WaitFor();
  }

protected:
  void run() override { FBody(*this); }

private:
  std::function<void(Worker&)> FBody;
};

// Waits for the worker while serving its synchronised calls, as the main
// thread's waits do.
bool Finish(TThreadEx& worker)
{
  // Waits in slices of 5 ms and handles events in between. One long wait would deadlock: the
  // worker blocks until its handler has run on this thread, and this thread would block until the
  // worker ends. False means that the worker was still running after kPatienceMs.
  QDeadlineTimer patience(kPatienceMs);
  while (!worker.wait(QDeadlineTimer(5))) {
    QCoreApplication::processEvents();
    if (patience.hasExpired())
      return false;
  }
  return true;
}

TEST(ThreadEx, CreateStartsUnlessSuspended)
{
  std::atomic<bool> ran{false};
  auto body = [&](Worker&) { ran = true; };
  auto suspended = TThreadEx::Create<Worker>(true, body);
  // The suspended worker stays unstarted to the end of the test, so the flag checked below can
  // have been set by the second worker alone.
  EXPECT_FALSE(suspended->isRunning());
  EXPECT_FALSE(suspended->isFinished());
  EXPECT_FALSE(suspended->Sleeping());
  auto started = TThreadEx::Create<Worker>(false, body);
  ASSERT_TRUE(Finish(*started));
  EXPECT_TRUE(ran);
}

TEST(ThreadEx, SyncCallsRunOnTheMainThreadAndWaitForIt)
{
  QThread* const mainThread = QThread::currentThread();
  QThread* notifiedOn = nullptr;
  QObject* notifiedWith = nullptr;
  QString status;
  float progress = 0;
  bool seenByWorker = false;
  QObject token;
  auto worker = TThreadEx::Create<Worker>(false, [&](Worker& self) {
    TThreadEx::SyncNotify(
        [&](QObject* sender) {
          notifiedOn = QThread::currentThread();
          notifiedWith = sender;
        },
        &token);
    // The call has returned only after the handler ran.
    seenByWorker = notifiedOn == mainThread;
    TThreadEx::SyncStatus([&](const QString& s) { status = s; }, "scanning");
    TThreadEx::SyncProgress(
        [&](float p, const QString& s) {
          progress = p;
          status += "|" + s;
        },
        0.5f, "half");
    (void)self;
  });
  ASSERT_TRUE(Finish(*worker));
  EXPECT_EQ(notifiedOn, mainThread);
  EXPECT_EQ(notifiedWith, &token);
  EXPECT_TRUE(seenByWorker);
  EXPECT_EQ(status, "scanning|half");
  EXPECT_EQ(progress, 0.5f);
}

TEST(ThreadEx, ProgressCancelCarriesTheAnswerBack)
{
  bool answered = false;
  auto worker = TThreadEx::Create<Worker>(false, [&](Worker&) {
    bool userBreak = false;
    // The handler finds 0.95 above 0.9 and sets stop on the main thread. The answer must be in the
    // worker's own userBreak by the time the call returns.
    TThreadEx::SyncProgressCancel(
        [](float p, const QString&, bool& stop) { stop = p > 0.9f; }, 0.95f, "almost", userBreak);
    answered = userBreak;
  });
  ASSERT_TRUE(Finish(*worker));
  EXPECT_TRUE(answered);
}

TEST(ThreadEx, WithoutAHandlerNothingBlocksAndTheBreakFlagStays)
{
  // The two flags start with opposite values, so a call that wrote either true or false without a
  // handler would show in one of them.
  bool userBreak = true;
  bool otherFlag = false;
  auto worker = TThreadEx::Create<Worker>(false, [&](Worker&) {
    TThreadEx::SyncProgressCancel({}, 0.1f, "x", userBreak);
    TThreadEx::SyncProgressCancel({}, 0.1f, "x", otherFlag);
    TThreadEx::SyncNotify({}, nullptr);
    TThreadEx::SyncStatus({}, "x");
    TThreadEx::SyncProgress({}, 0, "x");
  });
  // The main thread handles no events here: an empty handler must not wait
  // for it.
  EXPECT_TRUE(worker->wait(QDeadlineTimer(kPatienceMs)));
  EXPECT_TRUE(userBreak);
  EXPECT_FALSE(otherFlag);
}

TEST(ThreadEx, OnTheMainThreadTheHandlerRunsDirectly)
{
  QThread* ranOn = nullptr;
  // No events are handled in this test, so a handler that was queued instead of called directly
  // would not run before the check.
  TThreadEx::SyncStatus([&](const QString&) { ranOn = QThread::currentThread(); }, "x");
  EXPECT_EQ(ranOn, QThread::currentThread());
  bool userBreak = false;
  TThreadEx::SyncProgressCancel([](float, const QString&, bool& stop) { stop = true; }, 1, "",
                                userBreak);
  EXPECT_TRUE(userBreak);
}

TEST(ThreadEx, AHandlersErrorIsRaisedInTheCallingThread)
{
  std::string caught;
  auto worker = TThreadEx::Create<Worker>(false, [&](Worker&) {
    // The throw happens on the main thread but is caught here in the worker, with its type and
    // text kept.
    try {
      TThreadEx::SyncStatus([](const QString&) { throw std::runtime_error("handler failed"); },
                            "x");
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  });
  ASSERT_TRUE(Finish(*worker));
  EXPECT_EQ(caught, "handler failed");
}

TEST(ThreadEx, AWakeEndsTheSleepEarly)
{
  std::atomic<bool> sleptInside{false};
  auto worker = TThreadEx::Create<Worker>(false, [&](Worker& self) {
    self.SleepNow(kLongSleep, [&](QObject* sender) { sleptInside = sender == &self; });
  });
  // The wake should meet a sleep that has begun. The isFinished() test keeps this loop from
  // spinning forever if the sleep returns too early.
  while (!worker->Sleeping() && !worker->isFinished())
    QThread::yieldCurrentThread();
  worker->WakeUp();
  EXPECT_TRUE(worker->wait(QDeadlineTimer(kPatienceMs)));
  EXPECT_TRUE(sleptInside);
  EXPECT_FALSE(worker->Sleeping());
}

TEST(ThreadEx, AWakeBeforeTheSleepEndsItAtOnce)
{
  // Waking itself from its own thread makes the order certain without any timing: the wake has to
  // be remembered until SleepNow() is called. A lost wake would let the wait below run out of
  // patience.
  auto worker = TThreadEx::Create<Worker>(true, [](Worker& self) {
    self.WakeUp();
    self.SleepNow(kLongSleep);
  });
  worker->start();
  EXPECT_TRUE(worker->wait(QDeadlineTimer(kPatienceMs)));
}

TEST(ThreadEx, ASleepFromOnSleepReturnsAtOnceAndARaisingOnSleepEndsSleeping)
{
  bool innerReturned = false;
  bool sleepingInside = false;
  std::string error;
  auto worker = TThreadEx::Create<Worker>(false, [&](Worker& self) {
    // The outer sleep lasts 1 ms and ends by itself; the long one inside its callback would exceed
    // the test's patience if it really slept.
    self.SleepNow(1, [&](QObject*) {
      sleepingInside = self.Sleeping();
      self.SleepNow(kLongSleep);  // re-entrant: returns at once
      innerReturned = true;
    });
    try {
      self.SleepNow(kLongSleep, [](QObject*) { throw std::runtime_error("on sleep"); });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
  });
  EXPECT_TRUE(worker->wait(QDeadlineTimer(kPatienceMs)));
  EXPECT_TRUE(sleepingInside);
  EXPECT_TRUE(innerReturned);
  EXPECT_EQ(error, "on sleep");
  EXPECT_FALSE(worker->Sleeping());
}

TEST(ThreadEx, DestroyingARunningThreadStopsAndWaitsForIt)
{
  std::atomic<bool> stopped{false};
  {
    auto worker = TThreadEx::Create<Worker>(false, [&](Worker& self) {
      while (!self.isInterruptionRequested())
        self.SleepNow(kLongSleep);
      // A last synchronised call while the main thread is in the destructor.
      TThreadEx::SyncNotify([&](QObject*) { stopped = true; }, nullptr);
    });
    // No isFinished() test is needed, because the body cannot leave its loop before the
    // interruption is requested below.
    while (!worker->Sleeping())
      QThread::yieldCurrentThread();
    // The request must precede the wake in the destructor. The other way round, the loop would
    // find no request after waking and go back to sleep for kLongSleep.
    worker->requestInterruption();
  }
  EXPECT_TRUE(stopped);
}

// --- StartThread -----------------------------------------------------------

TEST(StartThread, TheStarterKeepsHandlingEventsUntilTheWorkIsDone)
{
  // Starts as true, so the check after StartThread() proves that the call itself clears the flag.
  // The work cannot have ended by then, as it waits for a timer event that this thread handles
  // later, in WaitForThread().
  std::atomic<bool> finished{true};
  std::atomic<bool> release{false};
  QThread* ranOn = nullptr;
  bool timerFired = false;
  QTimer::singleShot(0, [&] {
    timerFired = true;
    release = true;
  });
  StartThread(
      [&] {
        ranOn = QThread::currentThread();
        // The work ends only after the starter has handled the timer event.
        while (!release)
          QThread::yieldCurrentThread();
      },
      finished);
  EXPECT_FALSE(finished);
  WaitForThread(finished);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(timerFired);
  EXPECT_NE(ranOn, QThread::currentThread());
}

TEST(StartThread, WorkThatRaisesStillEndsTheWait)
{
  std::atomic<bool> finished{false};
  // The exception must stay inside the started thread and the flag must still be set, or the wait
  // below would not end.
  StartThread([] { throw std::runtime_error("work failed"); }, finished);
  WaitForThread(finished);
  EXPECT_TRUE(finished);
}

}  // namespace
