// The session bus connection is made on the warm-up's thread, has been made
// once the object has ended, and is the one every later caller gets.
#include "platform/session_bus_warm_up.h"

#include "tests/platform/private_bus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>

#include <algorithm>

namespace {

// The unique names on the bus: one per connection.
qsizetype ConnectionsOn(const QDBusConnection& AClient)
{
  const QStringList names = AClient.interface()->registeredServiceNames().value();
  return std::count_if(names.begin(), names.end(),
                       [](const QString& name) { return name.startsWith(u':'); });
}

}  // namespace

// Its own suite, so that its process has made no session bus connection
// before.
TEST(SessionBusWarmUp, ConnectsOnAThreadThatHasEndedWithTheObject)
{
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
  const QDBusConnection client(bus.Connect());
  ASSERT_TRUE(client.isConnected());
  const qsizetype before = ConnectionsOn(client);
  {
    const TSessionBusWarmUp warmUp;
    EXPECT_TRUE(warmUp.Started());
  }
  EXPECT_EQ(ConnectionsOn(client), before + 1);
  EXPECT_TRUE(QDBusConnection::sessionBus().isConnected());
  EXPECT_EQ(ConnectionsOn(client), before + 1) << "a second session connection was made";
  if (previous.isNull())
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  else
    qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
}
