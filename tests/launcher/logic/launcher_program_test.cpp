// The built launcher, copied into a folder of its own and run: one instance
// at a time, a second start handing over to the first.
#include "launcher/logic/launcher_form.h"
#include "platform/execute_channel.h"
#include "platform/run_checker.h"
#include "platform/xdg_paths.h"
#include "tests/launcher/logic/launcher_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using launcherfix::TLauncherFolder;

QString ChannelPath()
{
  return xdg::RuntimeDir() + u'/' + QString::fromLatin1(kLauncherChannel);
}

class LauncherProgram : public testing::Test {
 protected:
  void SetUp() override
  {
    FProgram = FFolder.In(QStringLiteral("tollwick"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PICROVA_TOLLWICK_PROGRAM), FProgram));
    ASSERT_TRUE(QFile::setPermissions(FProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner));
  }

  void TearDown() override
  {
    for (QProcess* process : {&FFirst, &FSecond}) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(10000);
      }
    }
  }

  // Serves this process's events while the launcher runs, so that a server
  // of the test can answer it; false when it has not ended in time.
  static bool WaitServing(QProcess& process, int timeoutMs = 30000)
  {
    QElapsedTimer timer;
    timer.start();
    while (!process.waitForFinished(10)) {
      if (process.state() == QProcess::NotRunning)
        return true;
      if (timer.elapsed() > timeoutMs)
        return false;
      QTest::qWait(10);
    }
    return true;
  }

  // Whether the running launcher answers a restore request before it ends
  // or the time is up.
  static bool AnswersRestore(const QProcess& process)
  {
    QElapsedTimer timer;
    timer.start();
    while (process.state() == QProcess::Running && timer.elapsed() < 30000) {
      if (SendExecuteRequest(ChannelPath(), QStringLiteral("[restore]"), 1000))
        return true;
      QTest::qWait(50);
    }
    return false;
  }

  TLauncherFolder FFolder;
  QString FProgram;
  QProcess FFirst;
  QProcess FSecond;
};

TEST_F(LauncherProgram, ASecondStartBringsTheFirstForwardAndEndsWithoutAWindow)
{
  // The test is the first instance: it holds the lock and listens.
  const TRunChecker lock(QString::fromLatin1(kLauncherTitle));
  ASSERT_FALSE(lock.IsAlreadyRunning());
  int restores = 0;
  TExecuteServer server(ChannelPath());
  server.SetOnRestore([&restores] { ++restores; });
  ASSERT_TRUE(server.Listen());

  // No ini and no picture beside it: a window would stop at its message.
  FSecond.start(FProgram, {});
  ASSERT_TRUE(FSecond.waitForStarted());
  ASSERT_TRUE(WaitServing(FSecond)) << "the second start made a window of its own";
  EXPECT_EQ(FSecond.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FSecond.exitCode(), 0);
  EXPECT_EQ(restores, 1);
}

TEST_F(LauncherProgram, WhileItsFirstMessageIsOpenItAnswersASecondStart)
{
  // Without an ini the first start stops at its message, before its window.
  FFolder.WriteTitlePicture();
  FFirst.start(FProgram, {});
  ASSERT_TRUE(FFirst.waitForStarted());
  ASSERT_TRUE(AnswersRestore(FFirst)) << FFirst.readAllStandardError().toStdString();
  EXPECT_EQ(FFirst.state(), QProcess::Running);

  FSecond.start(FProgram, {});
  ASSERT_TRUE(FSecond.waitForStarted());
  ASSERT_TRUE(FSecond.waitForFinished(30000));
  EXPECT_EQ(FSecond.exitCode(), 0);
  EXPECT_EQ(FFirst.state(), QProcess::Running);
}

TEST_F(LauncherProgram, RunsItsWindowAsTheOneInstanceAndAnswersTheRestore)
{
  FFolder.WriteTitlePicture();
  FFolder.WriteIni("[tollwick]\nPicrova_Path=picrova\n");
  FFolder.WriteFakePicrova(QStringLiteral("picrova"));
  // Started from elsewhere, it works in its own folder.
  const QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  FFirst.setWorkingDirectory(elsewhere.path());
  FFirst.start(FProgram, {});
  ASSERT_TRUE(FFirst.waitForStarted());

  // It listens once it runs.
  ASSERT_TRUE(AnswersRestore(FFirst)) << FFirst.readAllStandardError().toStdString();
  EXPECT_TRUE(TRunChecker(QString::fromLatin1(kLauncherTitle)).IsAlreadyRunning());
  const QString workingFolder =
      QFileInfo(QStringLiteral("/proc/%1/cwd").arg(FFirst.processId())).canonicalFilePath();
  EXPECT_EQ(workingFolder.toStdString(), FFolder.Canonical().toStdString());
  // It takes nothing else: a request is answered and changes nothing (it
  // still runs below, when the second start hands over to it).
  EXPECT_TRUE(SendExecuteRequest(ChannelPath(), QStringLiteral("[quit]")));

  // A second start of the same program hands over to it and ends.
  FSecond.start(FProgram, {});
  ASSERT_TRUE(FSecond.waitForStarted());
  ASSERT_TRUE(FSecond.waitForFinished(30000));
  EXPECT_EQ(FSecond.exitCode(), 0);
  EXPECT_EQ(FFirst.state(), QProcess::Running);
  EXPECT_FALSE(QFileInfo::exists(FFolder.StartRecord()));
}

}  // namespace
