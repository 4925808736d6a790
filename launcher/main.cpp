// The launcher's program block: one instance at a time (a second start
// brings the first one forward and ends), then the window.
#include "launcher/logic/launcher_form.h"
#include "launcher/logic/launcher_messages.h"
#include "platform/execute_channel.h"
#include "platform/run_checker.h"
#include "platform/xdg_paths.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kLauncherTitle));

  const TRunChecker checker;
  if (checker.IsAlreadyRunning()) {
    if (!checker.ShowPrevinstance(QString::fromLatin1(kLauncherChannel)))
      qWarning("The running launcher did not answer");
    return 0;
  }

  // Messages in front of the window that stays on top.
  TLauncherMessageSink messages;
  const TScopedMessageSink messagesInUse(&messages);

  // Listening before the window is made: making it may show a message, and
  // a second start meanwhile brings that message forward. Only the user's
  // own processes reach the socket; it takes nothing but the restore, as no
  // execute handler is set. The restore runs after the request's handler.
  QPointer<TMainFormTollw> shown;
  TExecuteServer server(xdg::RuntimeDir() + u'/' + QString::fromLatin1(kLauncherChannel));
  server.SetOnRestore([&app, &shown] {
    QTimer::singleShot(0, &app, [&shown] { BringLauncherForward(shown.data()); });
  });
  if (!server.Listen())
    qWarning("A second start cannot bring this launcher forward: %s", qPrintable(server.Path()));

  // The launcher works in the folder it was shipped in (a medium's top
  // folder, say); the window is handed that folder rather than reading the
  // current one, so that it can be made on any folder.
  const QString folder = QCoreApplication::applicationDirPath();
  if (!QDir::setCurrent(folder))
    qWarning("Cannot change to the launcher's folder %s", qPrintable(folder));

  TMainFormTollw form(folder);
  messages.SetWindow(&form);
  if (!form.TitleImageLoaded())
    return 1;
  form.show();
  shown = &form;
  return app.exec();
}
