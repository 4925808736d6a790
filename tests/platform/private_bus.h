#pragma once
// A bus daemon of a test's own, for the suites that talk to the session bus.
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Waits on the daemon only against a hang: a loaded machine starts it at
// its own pace.
inline constexpr int kBusHangMs = 30000;

// A bus daemon of the test's own, on a socket in a private folder.
class PrivateBus {
public:
  PrivateBus()
  {
    const QString config = FDir.filePath("bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
      return;
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                   "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                   "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(FDir.path())
                   .toUtf8());
    file.close();
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!FDaemon.waitForStarted(kBusHangMs))
      return;
    QElapsedTimer timer;
    timer.start();
    while (!FDaemon.canReadLine() && timer.elapsed() < kBusHangMs)
      FDaemon.waitForReadyRead(100);
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
  }
  ~PrivateBus()
  {
    for (const QString& name : FNames)
      QDBusConnection::disconnectFromBus(name);
    FDaemon.kill();
    FDaemon.waitForFinished(5000);
  }
  [[nodiscard]] bool Running() const { return !FAddress.isEmpty(); }
  [[nodiscard]] const QString& Address() const { return FAddress; }

  // A connection of its own; its name.
  QString Connect()
  {
    static int count = 0;
    const QString name = QStringLiteral("picrova-test-bus-%1").arg(++count);
    FNames.append(name);
    QDBusConnection::connectToBus(FAddress, name);
    return name;
  }

private:
  QTemporaryDir FDir;
  QProcess FDaemon;
  QString FAddress;
  QStringList FNames;
};
