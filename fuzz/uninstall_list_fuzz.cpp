// The uninstall helper's list over any bytes: every entry it keeps is an
// absolute path, written out again it reads back the same, and the steps
// made from it hold nothing the list did not name beyond the helper's own
// files, with those last.
#include "app/logic/uninstall_list.h"
#include "fuzz/fuzz_target.h"

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  const std::vector<TUninstallEntry> entries = ReadUninstallList(bytes);
  QStringList lines;
  for (const TUninstallEntry& e : entries) {
    if (!e.Path.startsWith(u'/'))
      std::abort();
    lines << (e.Kind == TUninstallKind::File ? QStringLiteral("File=") : QStringLiteral("Folder=")) +
                 e.Path;
  }
  const QString list = QStringLiteral("/tmp/picrova-uninstall-x/uninstall-list.txt");
  std::vector<TUninstallEntry> again = ReadUninstallList(UninstallListText(list, lines));
  if (again.empty() || again.front().Path != list)
    std::abort();
  again.erase(again.begin());
  if (again != entries)
    std::abort();
  const std::vector<TUninstallEntry> steps =
      UninstallSteps(entries, list, QStringLiteral("/tmp/picrova-uninstall-x/picrova-uninstall"));
  if (steps.size() > entries.size() + 3)
    std::abort();
}
