#pragma once
// A settings store of its own for one test: XDG_CONFIG_HOME points into a
// temporary folder while the object lives.
#include "platform/registry_store.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

class TPrivateSettings {
public:
  TPrivateSettings() : FSaved(qgetenv("XDG_CONFIG_HOME"))
  {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.path()));
  }
  ~TPrivateSettings() { qputenv("XDG_CONFIG_HOME", FSaved); }
  TPrivateSettings(const TPrivateSettings&) = delete;
  TPrivateSettings& operator=(const TPrivateSettings&) = delete;

  [[nodiscard]] QString Folder() const { return FDir.path(); }
  // Makes the store impossible to write, even for root: a file stands where
  // its folder would be made.
  void MakeUnwritable() const;
  // Every value of a key below the application key, as text ("7" for an
  // integer), by name; empty when the key does not exist.
  static QMap<QString, QString> Values(const QString& key);
  static bool KeyExists(const QString& key);

private:
  QTemporaryDir FDir;
  QByteArray FSaved;
};
