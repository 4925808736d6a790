#include "platform/run_checker.h"

#include "platform/xdg_paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

#include <iostream>
#include <memory>
#include <string>

namespace {

const char kTitleVar[] = "PICROVA_RUN_CHECK_TITLE";
const char kFolderVar[] = "PICROVA_RUN_CHECK_FOLDER";
const char kMarker[] = "run-check: ";  // tells the answer from the test runner's own lines

// The other instance: this test program started again with only the hidden
// test below, which checks the title in the parent's runtime folder.
class Instance {
public:
  explicit Instance(const QString& title)
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kTitleVar, title);
    env.insert(kFolderVar, xdg::RuntimeDir());
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_also_run_disabled_tests",
                    "--gtest_filter=RunCheckerChild.DISABLED_ReportAndHold"});
  }
  ~Instance()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished();
    }
  }

  // The first line the instance prints: "running" or "not running".
  std::string Report()
  {
    for (;;) {
      while (!FProcess.canReadLine()) {
        if (!FProcess.waitForReadyRead(30000))
          return "no answer";
      }
      const QByteArray line = FProcess.readLine().trimmed();
      if (line.startsWith(kMarker))
        return line.mid(sizeof kMarker - 1).toStdString();
    }
  }
  // Lets it end normally (it waits for its input to close).
  bool End()
  {
    FProcess.closeWriteChannel();
    return FProcess.waitForFinished(30000) && FProcess.exitCode() == 0;
  }
  // Ends it the hard way, as a crash would.
  void Kill()
  {
    FProcess.kill();
    FProcess.waitForFinished(30000);
  }

private:
  QProcess FProcess;
};

TEST(RunCheckerChild, DISABLED_ReportAndHold)
{
  qputenv("XDG_RUNTIME_DIR", qgetenv(kFolderVar));
  TRunChecker checker(qEnvironmentVariable(kTitleVar));
  std::cout << kMarker << (checker.IsAlreadyRunning() ? "running" : "not running") << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
}

TEST(RunChecker, ASecondProcessSeesTheFirstUntilItEnds)
{
  const QString title = "Picrova Test/1";
  {
    TRunChecker first(title);
    EXPECT_FALSE(first.IsAlreadyRunning());
    Instance second(title);
    EXPECT_EQ(second.Report(), "running");
    EXPECT_TRUE(second.End());
  }
  Instance third(title);
  EXPECT_EQ(third.Report(), "not running");
  TRunChecker fourth(title);
  EXPECT_TRUE(fourth.IsAlreadyRunning());
  EXPECT_TRUE(third.End());
}

TEST(RunChecker, AnInstanceThatDiesReleasesTheTitle)
{
  const QString title = "Picrova Test 2";
  Instance holder(title);
  ASSERT_EQ(holder.Report(), "not running");
  EXPECT_TRUE(TRunChecker(title).IsAlreadyRunning());
  holder.Kill();
  EXPECT_FALSE(TRunChecker(title).IsAlreadyRunning());
}

TEST(RunChecker, TitlesAreSeparateAndTheDefaultIsTheApplicationName)
{
  TRunChecker a("Title A");
  TRunChecker b("Title B");
  EXPECT_FALSE(a.IsAlreadyRunning());
  EXPECT_FALSE(b.IsAlreadyRunning());
  EXPECT_TRUE(TRunChecker("Title A").IsAlreadyRunning());
  EXPECT_FALSE(TRunChecker("title a").IsAlreadyRunning());  // titles keep their case
  TRunChecker app;
  EXPECT_TRUE(TRunChecker(QCoreApplication::applicationName()).IsAlreadyRunning());
  EXPECT_EQ(TRunChecker::LockFilePath("a/b c"), xdg::RuntimeDir() + "/a%2Fb%20c.lock");
}

TEST(RunChecker, WithoutARuntimeFolderNothingIsReportedRunning)
{
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", xdg::RuntimeDir().toUtf8() + "/missing/folder");
  TRunChecker first("Lonely");
  TRunChecker second("Lonely");
  qputenv("XDG_RUNTIME_DIR", saved);
  EXPECT_FALSE(first.IsAlreadyRunning());
  EXPECT_FALSE(second.IsAlreadyRunning());
}

TEST(RunChecker, ShowPrevinstanceAsksTheRunningInstanceToRestore)
{
  const QString name = "TMainFormTest";
  QByteArray request;
  // The socket's file exists from its bind on, a moment before it listens,
  // when a connection is still refused: the server says when it listens.
  QSemaphore listening;
  // The running instance's socket, served without an event loop.
  std::unique_ptr<QThread> server(QThread::create([&] {
    QLocalServer listener;
    const bool listens = listener.listen(xdg::RuntimeDir() + "/" + name);
    listening.release();
    if (!listens || !listener.waitForNewConnection(30000))
      return;
    std::unique_ptr<QLocalSocket> peer(listener.nextPendingConnection());
    while (!peer->canReadLine() && peer->waitForReadyRead(30000)) {
    }
    request = peer->readLine();
    peer->write("ACK\n");
    peer->waitForBytesWritten(30000);
    peer->waitForDisconnected(30000);
  }));
  server->start();
  // A bound against a hang only.
  ASSERT_TRUE(listening.tryAcquire(1, 120000));

  TRunChecker first("Restore Test");
  TRunChecker second("Restore Test");
  EXPECT_FALSE(first.ShowPrevinstance(name));  // not another instance: nothing happens
  ASSERT_TRUE(second.IsAlreadyRunning());
  EXPECT_FALSE(second.ShowPrevinstance("TNoSuchClass"));
  EXPECT_TRUE(second.ShowPrevinstance(name));
  server->wait();
  EXPECT_EQ(request, "[restore]\n");
}

}  // namespace
