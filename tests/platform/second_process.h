#pragma once
// A second process for tests that need one: this test program started again
// with one hidden (DISABLED_) test, while the calling test keeps its event
// loop running so that its servers can answer. The hidden test prints one
// line that begins with a marker; that line, without the marker, is the
// outcome.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <string>

namespace testproc {

inline std::string RunHiddenTest(const QString& testName, const QProcessEnvironment& env,
                                 const QByteArray& marker)
{
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=" + testName});
  QElapsedTimer timer;
  timer.start();
  while (child.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    child.waitForFinished(10);
  }
  if (child.state() != QProcess::NotRunning) {
    child.kill();
    child.waitForFinished();
  }
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    if (line.startsWith(marker))
      return line.mid(marker.size()).trimmed().toStdString();
  }
  return "no answer";
}

}  // namespace testproc
