/*
 * Finds, reads, writes and deletes per-user settings, kept as values below Software, a company key
 * and an application key. A TUserRegistry holds the two names and walks down to the key on
 * request, so an Open call has to succeed before the DefRead methods have the right key to read.
 * The one-call functions build such an object for a single value: reads go through
 * TryReadAppValue, which checks the data type first, and writes through WriteAppValue, which ends
 * by saving the store. Both helpers turn a registry exception into a false result.
 */
#include "core/system/user_registry.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

const QString kCompany = QStringLiteral("Orvane Group");
const QString kGeneralSettings = QStringLiteral("General Settings");

QString GeneralSubKeyName(TUserRegistry::TGeneralSubKey subKey)
{
  return subKey == TUserRegistry::kAcq ? QStringLiteral("Acquisition Settings")
                                       : QStringLiteral("Print Settings");
}

// Runs `read` on the application key of `app` when `name` exists there with
// `type`; a value that cannot be read counts as missing.
template <class ReadFn>
bool TryReadAppValue(const QString& app, const QString& name, TRegDataType type, ReadFn&& read)
{
  TUserRegistry reg(app);
  // Opened without creating, so asking for a setting leaves no empty key behind.
  if (!reg.OpenApplicationKey(false) || reg.GetDataType(name) != type)
    return false;
  try {
    read(reg);
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

// Single precision as the hardware narrows: too large a double becomes an
// infinity (a plain cast would be undefined for a value from a hand-edited
// file).
float NarrowToSingle(double value)
{
  // 1e39 is above the largest float, about 3.4e38, and becomes +infinity; -1e39 becomes -infinity.
  // NaN and infinities fail isfinite and pass through the plain cast, which keeps them.
  if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
    return std::copysign(std::numeric_limits<float>::infinity(), float(value > 0 ? 1 : -1));
  return float(value);
}

// Opens the application key of `app`, creating it if needed, and runs `write` on it. A registry
// exception is logged and answered with false, so callers have just the result to check.
template <class WriteFn>
bool WriteAppValue(const QString& app, WriteFn&& write)
{
  TUserRegistry reg(app);
  if (!reg.OpenApplicationKey(true))
    return false;
  try {
    write(reg);
  } catch (const ERegistryException& e) {
    qWarning("Settings of %s: %s", qPrintable(app), e.what());
    return false;
  }
  return reg.Flush();
}

}  // namespace

QString ApplicationTitle()
{
  // Asked at each call, but a TUserRegistry keeps the answer it got when it was built. The program
  // has to set its name before it creates such objects.
  return QCoreApplication::applicationName();
}

TUserRegistry::TUserRegistry(const QString& application)
    : TRegistry(TRegistryRoot::HKEY_CURRENT_USER),
      FCompany(kCompany),
      FApplication(application.isEmpty() ? ApplicationTitle() : application)
{
}

TUserRegistry TUserRegistry::CreateEx(const QString& application)
{
  return TUserRegistry(application);
}

TUserRegistry TUserRegistry::CreateApp()
{
  return TUserRegistry(ApplicationTitle());
}

TUserRegistry TUserRegistry::CreateGeneral(const QString& subKey, bool write)
{
  // Declaring the move constructor removes the copy constructor, so this object is moved out or
  // built in place.
  TUserRegistry reg(kGeneralSettings);
  if (!subKey.isEmpty())
    reg.OpenApplicationSubKey(subKey, write);
  return reg;
}

bool TUserRegistry::OpenApplicationKey(bool write)
{
  // The access is chosen before the opens that are to run with it. The chain then starts from the
  // root again and stops at the first level that fails, so no key is opened or created below a
  // wrong parent.
  SetAccess(write ? (KEY_READ | KEY_WRITE) : KEY_READ);
  CloseKey();
  return OpenKey(QStringLiteral("\\Software"), write) && OpenKey(FCompany, write) &&
         OpenKey(FApplication, write);
}

bool TUserRegistry::OpenApplicationSubKey(const QString& subKey, bool write)
{
  return OpenApplicationKey(write) && OpenKey(subKey, write);
}

bool TUserRegistry::OpenApplicationSubKey(TGeneralSubKey subKey, bool write)
{
  return OpenApplicationSubKey(GeneralSubKeyName(subKey), write);
}

// The result holds a backslash, so as an application name it leads one level deeper, to a sub-key
// of the shared key.
QString TUserRegistry::GeneralSubKey(TGeneralSubKey subKey)
{
  return kGeneralSettings + u'\\' + GeneralSubKeyName(subKey);
}

bool TUserRegistry::DeleteApplicationKey()
{
  CloseKey();
  const QString company = QStringLiteral("\\Software\\") + FCompany;
  // For a name such as "General Settings\Print Settings" this removes the inner key; the shared
  // key above it remains, and so the company key still has a sub-key and stays.
  bool ok = DeleteKey(company + u'\\' + FApplication);
  if (ok && OpenKey(company, false)) {
    // Noted while the company key is open, because the key is closed before it is deleted.
    const bool empty = !HasSubKeys();
    CloseKey();
    if (empty)
      ok = DeleteKey(company);
  }
  // Flush stands first so that it runs even when a deletion failed; what was removed until then is
  // still saved.
  return Flush() && ok;
}

// Raises for a value of another type, where ReadAppRegInteger would give the default.
std::int32_t TUserRegistry::DefReadInteger(const QString& name, std::int32_t def) const
{
  return ValueExists(name) ? ReadInteger(name) : def;
}

double TUserRegistry::DefReadFloat(const QString& name, double def) const
{
  return ValueExists(name) ? ReadFloat(name) : def;
}

bool TUserRegistry::DefReadBool(const QString& name, bool def) const
{
  return ValueExists(name) ? ReadBool(name) : def;
}

QString TUserRegistry::DefReadString(const QString& name, const QString& def) const
{
  return ValueExists(name) ? ReadString(name) : def;
}

bool TryReadAppRegString(const QString& app, const QString& name, QString& value)
{
  value.clear();
  return TryReadAppValue(app, name, rdString,
                         [&](const TUserRegistry& reg) { value = reg.ReadString(name); });
}

QString ReadAppRegString(const QString& app, const QString& name, const QString& def)
{
  QString value;
  return TryReadAppRegString(app, name, value) ? value : def;
}

bool WriteAppRegString(const QString& app, const QString& name, const QString& value)
{
  return WriteAppValue(app, [&](TUserRegistry& reg) { reg.WriteString(name, value); });
}

bool TryReadAppRegBool(const QString& app, const QString& name, bool& value)
{
  // Cleared before the lookup, so a failed read leaves false. The type asked for is rdInteger
  // because booleans are stored as integers.
  value = false;
  return TryReadAppValue(app, name, rdInteger,
                         [&](const TUserRegistry& reg) { value = reg.ReadBool(name); });
}

bool ReadAppRegBool(const QString& app, const QString& name, bool def)
{
  bool value = false;
  return TryReadAppRegBool(app, name, value) ? value : def;
}

bool WriteAppRegBool(const QString& app, const QString& name, bool value)
{
  return WriteAppValue(app, [&](TUserRegistry& reg) { reg.WriteBool(name, value); });
}

bool TryReadAppRegInteger(const QString& app, const QString& name, std::int32_t& value)
{
  value = 0;
  return TryReadAppValue(app, name, rdInteger,
                         [&](const TUserRegistry& reg) { value = reg.ReadInteger(name); });
}

std::int32_t ReadAppRegInteger(const QString& app, const QString& name, std::int32_t def)
{
  std::int32_t value = 0;
  return TryReadAppRegInteger(app, name, value) ? value : def;
}

bool WriteAppRegInteger(const QString& app, const QString& name, std::int32_t value)
{
  return WriteAppValue(app, [&](TUserRegistry& reg) { reg.WriteInteger(name, value); });
}

bool TryReadAppRegFloat(const QString& app, const QString& name, float& value)
{
  value = 0;
  // Binary data of another length than a double raises and counts as missing.
  return TryReadAppValue(app, name, rdBinary, [&](const TUserRegistry& reg) {
    value = NarrowToSingle(reg.ReadFloat(name));
  });
}

float ReadAppRegFloat(const QString& app, const QString& name, float def)
{
  float value = 0;
  return TryReadAppRegFloat(app, name, value) ? value : def;
}

bool WriteAppRegFloat(const QString& app, const QString& name, float value)
{
  // Widening a float to a double is exact, so NarrowToSingle gives the same number back on
  // reading.
  return WriteAppValue(app, [&](TUserRegistry& reg) { reg.WriteFloat(name, double(value)); });
}

bool DeleteAppRegKey(const QString& app)
{
  return TUserRegistry(app).DeleteApplicationKey();
}

QString ReadAppRegLanguage(const QString& app)
{
  // With an empty default, a missing language and a stored empty one look the same to the caller.
  return ReadAppRegString(app, QStringLiteral("Language"), QString());
}
