// The system files read for the system report: os-release style assignments
// and /proc/meminfo.
#include "core/system/version_info.h"
#include "fuzz/fuzz_target.h"

PICROVA_FUZZ_TARGET(bytes)
{
  (void)ovinfo::OsReleasePrettyName(bytes);
  (void)ovinfo::MemoryStatusTextFrom(bytes, QLocale::c());
  (void)ovinfo::OSVersionTextFrom(QString(), QString::fromUtf8(bytes), QString::fromUtf8(bytes));
}
