#pragma once
// A folder of its own for one test: an environment variable points into a
// temporary folder while the object lives, so the test starts empty and
// leaves nothing behind for the tests after it in the same process.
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
