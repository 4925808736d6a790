#include "app/logic/shell_integration.h"

#include "core/files/file_associate.h"
#include "core/system/user_registry.h"

#include <QCoreApplication>

QString ShellProgramId()
{
  return QStringLiteral("orvane.image");
}

QString ShellFolderVerbText()
{
  return QStringLiteral("Browse with %1").arg(ApplicationTitle());
}

bool RegisterShellIntegration()
{
  const QString program = u'"' + QCoreApplication::applicationFilePath() + u'"';
  const QString id = ShellProgramId();
  TRegFileAssociate associate;
  // The name the desktop's "Open With" shows for the program's file types.
  bool complete = associate.RegisterDescription(id, ApplicationTitle());
  // An empty menu text leaves the desktop its own word for the verb.
  complete = associate.RegisterCmdOpen(id, QString(), program + QStringLiteral(" \"%1\"")) && complete;
  complete = associate.RegisterDDEOpen(id) && complete;
  complete = associate.RegisterCmdPrint(id, QString(), program + QStringLiteral(" -p \"%1\"")) && complete;
  complete = associate.RegisterDefaultIcon(id, program + QStringLiteral(",1")) && complete;
  complete = associate.RegisterFolder(ShellFolderVerbText(), program + QStringLiteral(" \"%L\"")) && complete;
  return complete;
}
