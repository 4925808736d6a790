#pragma once
// File names that a list joined by line breaks, a shell or a trim would
// take for other names, and a folder that holds those other names too, so a
// test sees at once when an action reaches a file nobody chose.
#include <QByteArray>
#include <QMap>
#include <QString>

#include <ostream>
#include <string>
#include <vector>

namespace testenv {

struct TOddName {
  const char* name;  // the row's name in test listings
  QString file;      // the file name itself
};
inline void PrintTo(const TOddName& row, std::ostream* out) { *out << row.name; }

// CR, LF, CR LF, a leading "-", quotes and blanks.
const std::vector<TOddName>& OddNames();

// The bystanders: the names that a split at line breaks, a trim or an
// option reading of an odd name gives, each with bytes of its own.
QStringList BystanderNames();

// Every regular file below the folder (hidden ones too), by its path
// relative to the folder, with its bytes.
QMap<QString, QByteArray> FolderContents(const QString& AFolder);

// The odd file and every bystander written into the folder, each with
// bytes of its own; the odd file's bytes are returned.
QByteArray WriteOddFolder(const QString& AFolder, const QString& AOddName);

}  // namespace testenv
