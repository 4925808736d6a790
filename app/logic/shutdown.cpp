#include "app/logic/shutdown.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kPollMs = 10;

}  // namespace

bool MayCloseNow(const TCloseState& AState)
{
  return AState.GridCanClose && !AState.SlideShowExists && AState.QueuedLoaders == 0 &&
         AState.InProcedure == 0 && AState.LoadImageCtr == 0 && !AState.MusicBusy;
}

void TMainShutdown::AddWorker(TShutdownWorker worker)
{
  FWorkers.push_back(std::move(worker));
}

bool TMainShutdown::AnyWorkerRunning() const
{
  return std::any_of(FWorkers.begin(), FWorkers.end(),
                     [](const TShutdownWorker& w) { return w.Running && w.Running(); });
}

void TMainShutdown::TellRunningToStop()
{
  for (const TShutdownWorker& w : FWorkers) {
    if (w.Stop && (!w.Running || w.Running()))
      w.Stop();
  }
}

void TMainShutdown::StopAndWaitWorkers()
{
  TellRunningToStop();
  if (!AnyWorkerRunning())
    return;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!AnyWorkerRunning())
      loop.quit();
    else
      TellRunningToStop();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TMainShutdown::Destroy(bool uninstall, bool noHistory)
{
  StopAndWaitWorkers();
  if (FSaved)
    return;
  FSaved = true;
  if (uninstall)
    return;
  if (FSaves.SavePreferences)
    FSaves.SavePreferences();
  if (FSaves.SaveWindowPosition)
    FSaves.SaveWindowPosition();
  if (!noHistory && FSaves.SaveRecentLists)
    FSaves.SaveRecentLists();
}
