#pragma once
// Folders of its own for one test: an environment variable points into a
// temporary folder while the object lives, so every test starts empty and
// leaves nothing behind. TPrivateStore is the settings store
// (XDG_CONFIG_HOME), TPrivateData the desktop's data folder
// (XDG_DATA_HOME), TPrivateHome the home folder with its desktop.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class TPrivateFolder {
 public:
  explicit TPrivateFolder(const char* variable) : FVariable(variable), FSaved(qgetenv(variable))
  {
    qputenv(FVariable, QFile::encodeName(FDir.path()));
  }
  ~TPrivateFolder() { qputenv(FVariable, FSaved); }
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  [[nodiscard]] QString Folder() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
  const char* FVariable;
  QByteArray FSaved;
};

class TPrivateStore : public TPrivateFolder {
 public:
  TPrivateStore() : TPrivateFolder("XDG_CONFIG_HOME") {}
};

class TPrivateData : public TPrivateFolder {
 public:
  TPrivateData() : TPrivateFolder("XDG_DATA_HOME") {}
};

class TPrivateHome : public TPrivateFolder {
 public:
  TPrivateHome() : TPrivateFolder("HOME") {}
};

inline constexpr char kTestApp[] = "Picrova Test";
