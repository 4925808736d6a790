#pragma once
// Small helpers shared by the suites.
#include <QByteArray>
#include <QString>

#include <ostream>
#include <string>

namespace testenv {

// Path of a fixture under tests/data.
QString DataPath(const QString& name);

// Writes bytes to a file, creating missing folders; fails the test on error.
void WriteFile(const QString& path, const QByteArray& bytes);

// Reads a whole file; an empty array when it cannot be read.
QByteArray ReadFile(const QString& path);

// A file made under a name of raw bytes (which may be no valid text, so Qt
// could neither make nor remove it), with the given bytes; removed again
// with the object. Fails the test when it cannot be made.
class TRawNamedFile {
public:
  TRawNamedFile(QByteArray path, const QByteArray& bytes = QByteArray());
  ~TRawNamedFile();
  TRawNamedFile(const TRawNamedFile&) = delete;
  TRawNamedFile& operator=(const TRawNamedFile&) = delete;
  const QByteArray& Path() const { return FPath; }

private:
  QByteArray FPath;
};

// Sets the zone of the C library (and so of local time) for the guard's
// lifetime; the zone before comes back with it, or none when none was set.
class TScopedTimeZone {
public:
  explicit TScopedTimeZone(const char* zone);
  ~TScopedTimeZone();
  TScopedTimeZone(const TScopedTimeZone&) = delete;
  TScopedTimeZone& operator=(const TScopedTimeZone&) = delete;

private:
  std::string FOld;
  bool FHadOld = false;
};

}  // namespace testenv

// For a TEST_P row struct with a `name` member: prints the row by its name, so
// test listings stay readable.
#define PICROVA_PRINT_ROW_BY_NAME(Row)                      \
  inline void PrintTo(const Row& row, std::ostream* out)    \
  {                                                         \
    *out << row.name;                                       \
  }
