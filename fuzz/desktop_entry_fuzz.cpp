// The reader of other programs' application entries: the entry group, its
// values, the Exec line split into a program and its arguments, and the
// starts of the entry's program with files: each start names a program.
#include "fuzz/fuzz_target.h"
#include "platform/desktop_entries.h"
#include "platform/mime_applications.h"

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  const auto entry = desktop::ReadDesktopEntry(bytes);
  if (!entry)
    return;
  const QStringList files{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c")};
  (void)desktop::SplitExec(entry->Exec, files, *entry);
  (void)desktop::SplitList(entry->Name);
  for (const QStringList& some : {files, QStringList{files.front()}, QStringList()}) {
    const auto commands = desktop::LaunchCommands(*entry, some);
    if (!commands)
      continue;
    if (commands->empty())
      std::abort();
    for (const QStringList& command : *commands)
      if (command.isEmpty() || command.front().isEmpty())
        std::abort();
  }
}
