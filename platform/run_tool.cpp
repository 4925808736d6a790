#include "platform/run_tool.h"

#include <QEventLoop>
#include <QMutex>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kStartMs = 5000;
constexpr int kFinishMs = 15000;

bool Start(QProcess& process, const QString& program, const QStringList& arguments)
{
  process.start(program, arguments, QIODevice::ReadOnly);
  return process.waitForStarted(kStartMs);
}

// Destroying a QProcess kills its child, so a tool left running keeps its
// object until it ends (freed then through the event loop); one still
// running when this program exits is simply never destroyed.
void KeepUntilFinished(std::unique_ptr<QProcess> process)
{
  static QMutex lock;
  static auto* running = new std::vector<QProcess*>;
  QProcess* kept = process.release();
  {
    QMutexLocker guard(&lock);
    running->push_back(kept);
  }
  QObject::connect(kept, &QProcess::finished, kept, [kept] {
    {
      QMutexLocker guard(&lock);
      running->erase(std::remove(running->begin(), running->end(), kept), running->end());
    }
    kept->deleteLater();
  });
}

std::unique_ptr<QProcess> UnattendedProcess()
{
  auto process = std::make_unique<QProcess>();
  // No pipes to this program: a tool that outlives it must not die writing
  // to a closed one.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  return process;
}

// The result of a tool that was waited for; one still running is kept.
TToolResult Outcome(std::unique_ptr<QProcess> process)
{
  TToolResult result;
  if (process->state() != QProcess::NotRunning) {
    result.State = TToolState::Running;
    KeepUntilFinished(std::move(process));
  } else if (process->exitStatus() == QProcess::NormalExit) {
    result.State = TToolState::Exited;
    result.ExitCode = process->exitCode();
  } else {
    result.State = TToolState::Crashed;
  }
  return result;
}

}  // namespace

bool RunTool(const QString& program, const QStringList& arguments, QString* output)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  if (!Start(process, program, arguments))
    return false;
  if (!process.waitForFinished(kFinishMs)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  if (output)
    *output = QString::fromLocal8Bit(process.readAllStandardOutput());
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TToolResult RunToolUnattended(const QString& program, const QStringList& arguments, int waitMs)
{
  std::unique_ptr<QProcess> process = UnattendedProcess();
  if (!Start(*process, program, arguments))
    return {};
  process->waitForFinished(waitMs);
  return Outcome(std::move(process));
}

TToolResult RunToolServingEvents(const QString& program, const QStringList& arguments,
                                 int waitMs, const QString& folder)
{
  std::unique_ptr<QProcess> process = UnattendedProcess();
  if (!folder.isEmpty())
    process->setWorkingDirectory(folder);
  if (!Start(*process, program, arguments))
    return {};
  if (process->state() != QProcess::NotRunning) {
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(waitMs);
    // An application that quits meanwhile ends the wait early as well:
    // the tool then counts as still running.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  return Outcome(std::move(process));
}
