/*
 * Makes a worksheet name by trying numbered candidates in rising order until one differs from
 * every existing name, ignoring case.
 */
#include "app/logic/sheet_names.h"

namespace {

bool IsTaken(const QStringList& names, const QString& candidate)
{
  return names.contains(candidate, Qt::CaseInsensitive);
}

}  // namespace

QString CreateUniqueSheetName(const QStringList& SheetNames, const QString& APrefix,
                              bool TryThisName)
{
  if (TryThisName && !IsTaken(SheetNames, APrefix))
    return APrefix;
  // One more candidate than there are names is always free.
  for (qsizetype n = TryThisName ? 2 : 1;; ++n) {
    // With "List" and "list (2)" taken, prefix "List" gives "List (3)" under TryThisName, and
    // "List 1" without it.
    const QString candidate = TryThisName ? QStringLiteral("%1 (%2)").arg(APrefix).arg(n)
                                          : QStringLiteral("%1 %2").arg(APrefix).arg(n);
    if (!IsTaken(SheetNames, candidate))
      return candidate;
  }
}
