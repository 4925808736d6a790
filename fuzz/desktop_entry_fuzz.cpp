// The reader of other programs' application entries: the entry group, its
// values and the Exec line split into a program and its arguments.
#include "fuzz/fuzz_target.h"
#include "platform/desktop_entries.h"

PICROVA_FUZZ_TARGET(bytes)
{
  const auto entry = desktop::ReadDesktopEntry(bytes);
  if (!entry)
    return;
  (void)desktop::SplitExec(entry->Exec, {QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c")},
                           *entry);
  (void)desktop::SplitList(entry->Name);
}
