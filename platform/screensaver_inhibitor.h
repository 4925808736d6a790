#pragma once
// Holds the desktop's screen saver and monitor power-off back while the
// program asks for it, through the session bus's org.freedesktop.ScreenSaver
// service: Inhibit with the application's name and a reason, and the cookie
// it answers kept for UnInhibit. Without a session bus or without the
// service nothing is held and nothing is reported: the desktop then follows
// its own settings.
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class TScreenSaverInhibitor : public QObject {
  Q_OBJECT
public:
  // On the bus connection of that name (QDBusConnection's), the session
  // bus when none is given.
  TScreenSaverInhibitor(const QString& AApplication, const QString& AReason,
                        const QString& ABusName = QString(), QObject* AParent = nullptr);
  // A hold still in place is given up.
  ~TScreenSaverInhibitor() override;

  // Asks for the hold (true) or gives it up (false); asking again for the
  // state already asked for does nothing. The calls do not wait for the
  // service: its answer comes through the event loop.
  void SetInhibited(bool AOn);
  [[nodiscard]] bool Wanted() const { return FWanted; }
  // The service has answered an Inhibit with a cookie not yet given back.
  [[nodiscard]] bool Held() const { return FCookie.has_value(); }
  // An Inhibit is on its way and not yet answered.
  [[nodiscard]] bool Asking() const { return FPending; }

private:
  // Brings the service in line with FWanted, one call at a time.
  void Sync();
  void InhibitAnswered(bool AOk, std::uint32_t ACookie);
  void SendUnInhibit(std::uint32_t ACookie);

  QString FApplication;
  QString FReason;
  QString FBusName;
  bool FWanted = false;
  bool FPending = false;
  // The last Inhibit was refused; tried again once the hold is asked anew.
  bool FFailed = false;
  std::optional<std::uint32_t> FCookie;
};
