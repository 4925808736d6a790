/*
 * Drives TScreenSaverInhibitor against a fake screen saver service on a private bus daemon and
 * checks which calls reach it. The inhibitor and the fake use separate connections but share the
 * test's thread, so the fake's slots run only while a test pumps the event loop. The fixture
 * starts the daemon, then the client connection; the service joins only when a test calls
 * StartService, which lets one test begin with a refused call. The last test does without a daemon
 * and hands over the name of a connection that failed.
 */
#include "platform/screensaver_inhibitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kApplication = QStringLiteral("Orvane Picrova");
const QString kReason = QStringLiteral("Slide show");

// Waits on the bus guard only against a hang: a loaded machine serves at
// its own pace.
constexpr int kHangMs = 30000;

// Serves events until the condition holds or the guard has passed.
bool PumpUntil(const std::function<bool()>& done)
{
  QElapsedTimer timer;
  timer.start();
  // The condition is looked at before the clock, so one that already holds returns without serving
  // an event. After a hang the caller gets false and can fail its assertion instead of blocking
  // for good.
  while (!done() && timer.elapsed() < kHangMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// Serves events for a while, for calls that must not come.
void PumpFor(int ms)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A bus daemon of the test's own, on a socket in a private folder.
class PrivateBus {
public:
  // Each early return leaves FAddress empty, which is what Running reports as failure; the
  // constructor itself raises nothing.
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
    // The address is not known beforehand, as the daemon picks the socket's name in the folder; it
    // is told to print it on standard output. With --nofork the daemon stays the process that
    // FDaemon can kill.
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!FDaemon.waitForStarted(kHangMs))
      return;
    QElapsedTimer timer;
    timer.start();
    // Waits for a whole line, since a first chunk of output could hold only part of the address.
    while (!FDaemon.canReadLine() && timer.elapsed() < kHangMs)
      FDaemon.waitForReadyRead(100);
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
  }
  ~PrivateBus()
  {
    // The connections are closed by name while the daemon still runs, then the daemon is ended,
    // and the folder with its socket goes last, with the members.
    for (const QString& name : FNames)
      QDBusConnection::disconnectFromBus(name);
    FDaemon.kill();
    FDaemon.waitForFinished(5000);
  }
  [[nodiscard]] bool Running() const { return !FAddress.isEmpty(); }

  // A connection of its own; its name.
  QString Connect()
  {
    // QtDBus keeps connections by name for the whole process, and a name in use would give back
    // the old connection. The count is static so that names stay distinct across the fixtures of
    // all tests.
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

// The desktop's screen saver as the program sees it, recording the calls.
class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
  std::vector<std::string> calls;

public slots:
  uint Inhibit(const QString& application, const QString& reason)
  {
    calls.push_back("Inhibit " + application.toStdString() + " / " + reason.toStdString());
    return ++FLastCookie;
  }
  void UnInhibit(uint cookie) { calls.push_back("UnInhibit " + std::to_string(cookie)); }

private:
  // Raised before it is returned, so the first hold gets cookie 42 and the second 43; the tests
  // expect these numbers.
  uint FLastCookie = 41;
};

class ScreenSaverInhibitorTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fBus.Running()) << "dbus-daemon did not start";
    fClient = fBus.Connect();
    ASSERT_TRUE(QDBusConnection(fClient).isConnected());
  }

  void StartService()
  {
    QDBusConnection service(fBus.Connect());
    ASSERT_TRUE(service.isConnected());
    // The object is registered before the service name, so a caller that finds the name also finds
    // the object behind it.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fService,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
  }

  // Declared before fService and so destroyed after it: the fake is gone before its connection is
  // closed.
  PrivateBus fBus;
  QString fClient;
  FakeScreenSaver fService;
};

TEST_F(ScreenSaverInhibitorTest, HoldsAndGivesBackOnceEachAsTheWishComesAndGoes)
{
  StartService();
  auto inhibitor = std::make_unique<TScreenSaverInhibitor>(kApplication, kReason, fClient);
  inhibitor->SetInhibited(true);
  // The repeated wish comes while the first call is still unanswered and must not send a second
  // Inhibit.
  inhibitor->SetInhibited(true);
  ASSERT_TRUE(PumpUntil([&] { return inhibitor->Held(); }));
  EXPECT_EQ(fService.calls, std::vector<std::string>{"Inhibit Orvane Picrova / Slide show"});

  inhibitor->SetInhibited(false);
  inhibitor->SetInhibited(false);
  // Held turns false at the release itself, before the event loop has carried UnInhibit to the
  // service.
  EXPECT_FALSE(inhibitor->Held());
  ASSERT_TRUE(PumpUntil([&] { return fService.calls.size() >= 2; }));
  // Two calls have been seen by now; the extra time would let a second UnInhibit from the repeated
  // release show up.
  PumpFor(100);
  EXPECT_EQ(fService.calls,
            (std::vector<std::string>{"Inhibit Orvane Picrova / Slide show", "UnInhibit 42"}));

  // A hold still in place when the program ends is given back.
  inhibitor->SetInhibited(true);
  ASSERT_TRUE(PumpUntil([&] { return inhibitor->Held(); }));
  inhibitor.reset();
  // Two calls from the first round, then Inhibit answered with 43 and the UnInhibit sent on
  // destruction make four.
  ASSERT_TRUE(PumpUntil([&] { return fService.calls.size() >= 4; }));
  EXPECT_EQ(fService.calls.back(), "UnInhibit 43");
}

TEST_F(ScreenSaverInhibitorTest, AReleaseBeforeTheAnswerGivesTheCookieBackWhenItComes)
{
  StartService();
  TScreenSaverInhibitor inhibitor(kApplication, kReason, fClient);
  inhibitor.SetInhibited(true);
  // No event has been served since the request, so the cookie is still unknown here and UnInhibit
  // can only follow once the answer has brought 42.
  inhibitor.SetInhibited(false);
  ASSERT_TRUE(PumpUntil([&] { return fService.calls.size() >= 2; }));
  PumpFor(100);
  EXPECT_EQ(fService.calls,
            (std::vector<std::string>{"Inhibit Orvane Picrova / Slide show", "UnInhibit 42"}));
  EXPECT_FALSE(inhibitor.Held());
  EXPECT_FALSE(inhibitor.Asking());
}

TEST_F(ScreenSaverInhibitorTest, ARefusedHoldIsAskedAgainOnlyAfterTheNextRelease)
{
  // No service on the bus yet: the call is refused.
  TScreenSaverInhibitor inhibitor(kApplication, kReason, fClient);
  inhibitor.SetInhibited(true);
  ASSERT_TRUE(PumpUntil([&] { return !inhibitor.Asking(); }));
  EXPECT_FALSE(inhibitor.Held());

  StartService();
  // The wish has stood since the refusal, so repeating it is no change and sends nothing, even
  // though the service is there now.
  inhibitor.SetInhibited(true);
  PumpFor(200);
  EXPECT_TRUE(fService.calls.empty());

  // Going through false makes the next true a new wish, and that one is asked.
  inhibitor.SetInhibited(false);
  inhibitor.SetInhibited(true);
  ASSERT_TRUE(PumpUntil([&] { return inhibitor.Held(); }));
  EXPECT_EQ(fService.calls, std::vector<std::string>{"Inhibit Orvane Picrova / Slide show"});
}

TEST(ScreenSaverInhibitorNoBus, WithoutABusNothingIsAskedAndNothingHeld)
{
  const QString none = QStringLiteral("picrova-no-bus");
  ASSERT_FALSE(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/picrova-no-bus"),
                                             none)
                   .isConnected());
  {
    TScreenSaverInhibitor inhibitor(kApplication, kReason, none);
    inhibitor.SetInhibited(true);
    // The wish is remembered even where there is no bus to ask on.
    EXPECT_TRUE(inhibitor.Wanted());
    EXPECT_FALSE(inhibitor.Asking());
    EXPECT_FALSE(inhibitor.Held());
    inhibitor.SetInhibited(false);
    EXPECT_FALSE(inhibitor.Held());
  }
  // The inhibitor's scope has ended before the connection name it was given is dropped.
  QDBusConnection::disconnectFromBus(none);
}

}  // namespace

#include "screensaver_inhibitor_test.moc"
