#pragma once
// The per-user settings of the maker's programs: TUserRegistry opens the key
// Software\Orvane Group\<application> of the current user's store and reads
// values with a default; the one-call functions read or write one value of
// such a key. A missing key or value is never an error: it reads as its
// default.
#include "platform/registry_store.h"

#include <QString>

#include <cstdint>

class TUserRegistry : public TRegistry {
public:
  enum TGeneralSubKey { kPrint, kAcq };

  // CreateEx: the key of `application`, or of the application title (the
  // program's name) when it is empty. Opens nothing.
  explicit TUserRegistry(const QString& application);
  TUserRegistry(TUserRegistry&&) noexcept = default;

  static TUserRegistry CreateEx(const QString& application);
  static TUserRegistry CreateApp();
  // The shared "General Settings" key; opens `subKey` below it unless empty.
  static TUserRegistry CreateGeneral(const QString& subKey, bool write);

  const QString& Company() const { return FCompany; }
  const QString& Application() const { return FApplication; }

  // Opens Software, the company key and the application key one below the
  // other, creating them when `write` is true (read and write access, which
  // fails when the settings cannot be saved) and only opening them otherwise
  // (read access). True when the application key is the current key.
  bool OpenApplicationKey(bool write);
  bool OpenApplicationSubKey(const QString& subKey, bool write);
  bool OpenApplicationSubKey(TGeneralSubKey subKey, bool write);
  // "General Settings\Print Settings" or "...\Acquisition Settings", to be
  // used as an application name.
  static QString GeneralSubKey(TGeneralSubKey subKey);

  // Deletes the application key with its sub-keys, and the company key when
  // that leaves it without sub-keys. True when all of that was done.
  bool DeleteApplicationKey();

  // The value of the current key, or `def` when it does not exist. A value of
  // another data type raises ERegistryException.
  std::int32_t DefReadInteger(const QString& name, std::int32_t def) const;
  double DefReadFloat(const QString& name, double def) const;
  bool DefReadBool(const QString& name, bool def) const;
  QString DefReadString(const QString& name, const QString& def) const;

private:
  QString FCompany;
  QString FApplication;
};

// The application title the settings fall back to: the application name the
// program block gives Qt.
QString ApplicationTitle();

// One value of an application key, read or written with a registry object
// of its own. The reads never fail: a missing key, a missing value or a value
// of another data type reads as missing (Try... false and a cleared value,
// Read... the default). The writes return true when the key could be opened
// (created) and the value saved.
bool TryReadAppRegString(const QString& app, const QString& name, QString& value);
QString ReadAppRegString(const QString& app, const QString& name, const QString& def);
bool WriteAppRegString(const QString& app, const QString& name, const QString& value);

// Booleans are the integers 0 and 1; any non-zero integer reads as true.
bool TryReadAppRegBool(const QString& app, const QString& name, bool& value);
bool ReadAppRegBool(const QString& app, const QString& name, bool def);
bool WriteAppRegBool(const QString& app, const QString& name, bool value);

bool TryReadAppRegInteger(const QString& app, const QString& name, std::int32_t& value);
std::int32_t ReadAppRegInteger(const QString& app, const QString& name, std::int32_t def);
bool WriteAppRegInteger(const QString& app, const QString& name, std::int32_t value);

// Stored as a double in 8 bytes of binary data, narrowed on reading.
bool TryReadAppRegFloat(const QString& app, const QString& name, float& value);
float ReadAppRegFloat(const QString& app, const QString& name, float def);
bool WriteAppRegFloat(const QString& app, const QString& name, float value);

bool DeleteAppRegKey(const QString& app);
// The language chosen last ("Language", empty when none).
QString ReadAppRegLanguage(const QString& app);
