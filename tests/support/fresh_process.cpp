#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace testenv {

namespace {

// Names the one test the new process is started for.
constexpr char kFreshProcessTest[] = "PICROVA_FRESH_PROCESS_TEST";

}  // namespace

bool RanInFreshProcess()
{
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString test = QString::fromUtf8(info->test_suite_name()) + u'.' +
                       QString::fromUtf8(info->name());
  if (qEnvironmentVariable(kFreshProcessTest) == test)
    return false;

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kFreshProcessTest), test);
  // The run's own report file is the run's, not the child's to rewrite.
  env.remove(QStringLiteral("GTEST_OUTPUT"));
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The child's main makes a HOME of its own, as this one's did.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=" + test, QStringLiteral("--gtest_color=no")});
  if (!child.waitForStarted(-1)) {
    ADD_FAILURE() << "The test's own process did not start: " << child.errorString().toStdString();
    return true;
  }
  child.waitForFinished(-1);
  const QString output = QString::fromLocal8Bit(child.readAll());
  // A filter that matched nothing passes too: the test must have run.
  const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                      output.contains(QStringLiteral("[  PASSED  ] 1 test."));
  EXPECT_TRUE(passed) << "In a process of its own (exit " << child.exitCode() << "):\n"
                      << output.toStdString();
  return true;
}

}  // namespace testenv
