#pragma once
// A settings store of its own for one test: XDG_CONFIG_HOME points into a
// temporary folder while the object lives, so every test starts from an
// empty store and leaves nothing behind.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class TPrivateStore {
 public:
  TPrivateStore() : FSaved(qgetenv("XDG_CONFIG_HOME"))
  {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.path()));
  }
  ~TPrivateStore() { qputenv("XDG_CONFIG_HOME", FSaved); }
  TPrivateStore(const TPrivateStore&) = delete;
  TPrivateStore& operator=(const TPrivateStore&) = delete;

  [[nodiscard]] QString Folder() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
  QByteArray FSaved;
};

inline constexpr char kTestApp[] = "Picrova Test";
