/*
 * Decides from the stored FirstStart value and the setup switch whether setup runs, and builds the
 * uninstall command line.
 */
#include "app/logic/first_start.h"

#include "core/system/user_registry.h"

TFirstStart ApplyFirstStartRule(const QString& application, bool setupSwitch)
{
  const QString app = application.isEmpty() ? ApplicationTitle() : application;
  TFirstStart result;
  result.FSwSetup = setupSwitch;

  bool keyExists = false;
  {
    TUserRegistry reg(app);
    keyExists = reg.OpenApplicationKey(false);
  }
  // A missing key gives 1 and so a first start; an existing key is read with 0 as the fallback.
  const std::int32_t firstStart =
      keyExists ? ReadAppRegInteger(app, QStringLiteral("FirstStart"), 0) : 1;
  if (firstStart != 0) {
    result.FSwSetup = true;
    result.FSwFirstStart = true;
    WriteAppRegInteger(app, QStringLiteral("FirstStart"), 0);
  }
  return result;
}

QString UninstallCommand(const QString& programPath)
{
  return u'"' + programPath + QStringLiteral("\" -ui -q");
}
