#include "platform/run_tool.h"

#include <QProcess>

namespace {

constexpr int kStartMs = 5000;
constexpr int kFinishMs = 15000;

}  // namespace

bool RunTool(const QString& program, const QStringList& arguments, QString* output)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, arguments, QIODevice::ReadOnly);
  if (!process.waitForStarted(kStartMs))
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
