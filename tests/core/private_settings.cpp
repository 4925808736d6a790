/*
 * Reads values and keys back from the settings store below the application key, and can block that
 * store with a plain file.
 */
#include "tests/core/private_settings.h"

#include "tests/support/test_env.h"

namespace {

const QString kAppKey = QStringLiteral("\\Software\\Orvane Group\\Picrova\\");

}  // namespace

void TPrivateSettings::MakeUnwritable() const
{
  // This has to come before the folder exists, as a file cannot replace a folder of the same name.
  testenv::WriteFile(FDir.path() + QStringLiteral("/Orvane Group"), "x");
}

QMap<QString, QString> TPrivateSettings::Values(const QString& key)
{
  QMap<QString, QString> values;
  TRegistry reg;
  reg.SetAccess(KEY_READ);
  if (!reg.OpenKeyReadOnly(kAppKey + key))
    return values;
  // Integers become decimal text so that one map holds both kinds; other types go through
  // ReadString.
  for (const QString& name : reg.GetValueNames())
    values.insert(name, reg.GetDataType(name) == rdInteger ? QString::number(reg.ReadInteger(name))
                                                           : reg.ReadString(name));
  return values;
}

bool TPrivateSettings::KeyExists(const QString& key)
{
  TRegistry reg;
  return reg.KeyExists(kAppKey + key);
}
