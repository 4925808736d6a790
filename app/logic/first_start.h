#pragma once
// The first-run rule of the main window's construction: whether the setup
// sequence runs and whether the uninstall entry is written.
#include <QString>

struct TFirstStart {
  bool FSwSetup = false;       // the setup sequence runs
  bool FSwFirstStart = false;  // because this is the first start
  // Only a start with the switch "setup" that is not the first.
  [[nodiscard]] bool WriteUninstallEntry() const { return FSwSetup && !FSwFirstStart; }
};

// Reads "FirstStart" of the application key (an empty name means the
// application title). No installer sets it here, so a key that does not
// exist yet reads as a first start. On a first start the value is written
// back as 0.
TFirstStart ApplyFirstStartRule(const QString& application, bool setupSwitch);

// The uninstall command of the program at `programPath`: the path in double
// quotes, then " -ui -q".
QString UninstallCommand(const QString& programPath);
