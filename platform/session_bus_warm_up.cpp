#include "platform/session_bus_warm_up.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace {

// Qt keeps the connection for the process: every later sessionBus() finds
// it made. Before the application it would warn of a connection made too
// early.
TWarmUpThread SessionBusThread()
{
  if (!QCoreApplication::instance())
    return {};
  return TWarmUpThread([] { (void)QDBusConnection::sessionBus().isConnected(); });
}

}  // namespace

TSessionBusWarmUp::TSessionBusWarmUp() : FThread(SessionBusThread()) {}
