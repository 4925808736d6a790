#pragma once
// Small helpers shared by the suites.
#include <QByteArray>
#include <QString>

#include <ostream>

namespace testenv {

// Path of a fixture under tests/data.
QString DataPath(const QString& name);

// Writes bytes to a file, creating missing folders; fails the test on error.
void WriteFile(const QString& path, const QByteArray& bytes);

// Reads a whole file; an empty array when it cannot be read.
QByteArray ReadFile(const QString& path);

}  // namespace testenv

// For a TEST_P row struct with a `name` member: prints the row by its name, so
// test listings stay readable.
#define PICROVA_PRINT_ROW_BY_NAME(Row)                      \
  inline void PrintTo(const Row& row, std::ostream* out)    \
  {                                                         \
    *out << row.name;                                       \
  }
