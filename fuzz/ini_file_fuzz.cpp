// The INI reader: any bytes read, written back and read again must give the
// same file, and a value written must read back as written.
#include "core/ini_file.h"
#include "fuzz/fuzz_target.h"

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  TIniFile ini;
  ini.LoadFromBytes(bytes);
  const QByteArray once = ini.ToBytes();
  TIniFile again;
  again.LoadFromBytes(once);
  if (again.ToBytes() != once)
    std::abort();
  const QString section = QStringLiteral("Options");
  const QString key = QStringLiteral("Version");
  (void)ini.ReadString(section, key, QString());
  again.WriteString(section, key, QStringLiteral("2.00"));
  TIniFile written;
  written.LoadFromBytes(again.ToBytes());
  if (written.ReadString(section, key, QString()) != QStringLiteral("2.00"))
    std::abort();
}
