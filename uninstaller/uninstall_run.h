#pragma once
// The uninstall helper's work: wait until the program that started it has
// ended, then remove what its list names. Files are unlinked (a link
// itself, never what it points to; never a folder) and folders removed only
// when empty, so that files of the user's own in a listed folder stay.
#include "app/logic/uninstall_list.h"

#include <QString>
#include <QStringList>

#include <vector>

// Blocks until the other end of the pipe `fd` is closed: the program holds
// it until it ends. Returns at once when `fd` is not a pipe (the helper
// started by hand).
void WaitForProgramEnd(int fd);

// One step. True when the entry is gone or was never there; otherwise
// `reason` tells why it stays.
bool RemoveUninstallEntry(const TUninstallEntry& entry, QString* reason);

// Every step in order, each whatever the others gave; one line for each
// entry that stays.
QStringList RunUninstallSteps(const std::vector<TUninstallEntry>& steps);

// The helper's whole run with its command line: the list file's path as
// its only argument. 0 when the list was read (entries that stay are
// reported on standard error), 1 when it could not be, 2 for a wrong
// command line.
int UninstallMain(int argc, char** argv);
