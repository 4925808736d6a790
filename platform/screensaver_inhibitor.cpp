#include "platform/screensaver_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusConnection Bus(const QString& name)
{
  return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

}  // namespace

TScreenSaverInhibitor::TScreenSaverInhibitor(const QString& AApplication, const QString& AReason,
                                             const QString& ABusName, QObject* AParent)
    : QObject(AParent), FApplication(AApplication), FReason(AReason), FBusName(ABusName)
{
}

TScreenSaverInhibitor::~TScreenSaverInhibitor()
{
  // An answer still on its way is lost with this object; the service lets
  // that hold go when the program leaves the bus.
  if (FCookie)
    SendUnInhibit(*FCookie);
}

void TScreenSaverInhibitor::SetInhibited(bool AOn)
{
  if (AOn == FWanted)
    return;
  FWanted = AOn;
  FFailed = false;
  Sync();
}

void TScreenSaverInhibitor::Sync()
{
  if (FPending)
    return;
  if (!FWanted && FCookie) {
    const std::uint32_t cookie = *FCookie;
    FCookie.reset();
    SendUnInhibit(cookie);
    return;
  }
  QDBusConnection bus = Bus(FBusName);
  if (!FWanted || FCookie || FFailed || !bus.isConnected())
    return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("Inhibit"));
  call << FApplication << FReason;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  FPending = true;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<std::uint32_t> reply = *w;
    w->deleteLater();
    InhibitAnswered(reply.isValid() && !reply.isError(), reply.isValid() ? reply.value() : 0);
  });
}

void TScreenSaverInhibitor::InhibitAnswered(bool AOk, std::uint32_t ACookie)
{
  FPending = false;
  if (AOk)
    FCookie = ACookie;
  else
    // No service, or it refused: asked again only after the next release,
    // not in a loop of refusals.
    FFailed = FWanted;
  // The hold may have been given up while the call was on its way.
  Sync();
}

void TScreenSaverInhibitor::SendUnInhibit(std::uint32_t ACookie)
{
  QDBusConnection bus = Bus(FBusName);
  if (!bus.isConnected())
    return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("UnInhibit"));
  call << ACookie;
  // No answer is waited for: there is nothing left to do with it.
  call.setAutoStartService(false);
  bus.send(call);
}
