// One main for every suite: a private HOME with its XDG folders, so that no
// test reads or writes the user's own settings, and an offscreen QApplication
// for the suites that create widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
  QTemporaryDir home(QDir::tempPath() + "/picrova-test-XXXXXX");
  if (!home.isValid())
    return 2;
  const QString root = home.path();
  const auto set = [&](const char* name, const QString& sub) {
    const QString path = sub.isEmpty() ? root : root + "/" + sub;
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
    qputenv(name, QFile::encodeName(path));
  };
  set("HOME", "");
  set("XDG_CONFIG_HOME", ".config");
  set("XDG_DATA_HOME", ".local/share");
  set("XDG_CACHE_HOME", ".cache");
  set("XDG_RUNTIME_DIR", "runtime");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Picrova");
  return RUN_ALL_TESTS();
}
