#pragma once
// The uninstall's last step: the helper program this executable carries
// (the resource ":/stub_uninstall") is copied into a private folder of its
// own beside the list of what it is to remove, and started. It waits until
// this program has ended, then removes the listed files and the folders
// left empty, and last its list, its own copy and its folder.
#include "core/files/posix_io.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

#include <sys/types.h>

class EUninstallerStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A started helper: its process id, and the write end of the pipe on its
// standard input. The helper begins once that end is closed, which happens
// at the latest when this process ends, however it ends.
struct TUninstallerProcess {
  pid_t Pid = -1;
  posixio::TUniqueFd Hold;
};

// The pieces of a launch; the defaults are the running program's.
struct TUninstallLaunch {
  QString ProgramFolder;  // empty: the folder of the running executable
  QString HelperResource = QStringLiteral(":/stub_uninstall");
};

// Starts Program with Parameter as its one argument (no shell), in a
// session of its own, with this process's environment and current folder.
// EUninstallerStartError "Can't execute temporary uninstaller." when it
// cannot be started.
TUninstallerProcess StartUninstallerProcess(const QString& Program, const QString& Parameter);

// Writes the list (names relative to the program's folder) and the helper
// into a new private folder and starts the helper with the list's path. A
// missing resource, a full disk, a folder that cannot be made or a helper
// that does not start end it quietly: the result's Pid is then -1, and
// what was already written stays.
TUninstallerProcess RunUninstallerWith(const TUninstallLaunch& Launch, const QStringList& Files,
                                       const QStringList& Folders);

// The program's own uninstall: RunUninstallerWith for the running program,
// and the helper is let go; it begins when this process has ended.
void RunUninstaller(const QStringList& Files, const QStringList& Folders);
// The same with the names of the files and folders this build installs
// beside the program (its help pages among them).
void RunUninstaller();
