#pragma once
// Folder entries that are no regular files (a named pipe, a socket, a
// device, links to them and to nothing) for the suites that list folders and
// read files by name, and a guard that runs a call which must not wait on
// any of them.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testenv {

enum class TSpecialEntry { Fifo, Socket, Device, LinkToFifo, LinkToSocket, LinkToFile, DanglingLink };

// The kind's name in test listings.
const char* SpecialEntryName(TSpecialEntry kind);
inline void PrintTo(TSpecialEntry kind, std::ostream* out) { *out << SpecialEntryName(kind); }
// Names tests of a table over the kinds by the kind.
inline std::string SpecialEntryTestName(const ::testing::TestParamInfo<TSpecialEntry>& info)
{
  return SpecialEntryName(info.param);
}

// Every kind, for the tables of the suites.
const std::vector<TSpecialEntry>& AllSpecialEntries();
// Every kind but the link to a file: none of them leads to a regular file.
const std::vector<TSpecialEntry>& NonRegularEntries();
// Only a link to a file leads to a regular one.
inline bool LeadsToARegularFile(TSpecialEntry kind) { return kind == TSpecialEntry::LinkToFile; }

class TSpecialEntries {
public:
  TSpecialEntries();
  TSpecialEntries(const TSpecialEntries&) = delete;
  TSpecialEntries& operator=(const TSpecialEntries&) = delete;

  // Makes `path` an entry of that kind. The pipes and sockets that links
  // lead to live in a folder of their own, outside every searched one; a
  // link to a file leads to `regularFile`. False, with the reason, when the
  // system does not let us make it (a device needs the right to make one).
  bool Make(TSpecialEntry kind, const QString& path, const QString& regularFile,
            QString* reason);
  // Every pipe made, also those that links lead to.
  const QStringList& Pipes() const { return FPipes; }

private:
  QTemporaryDir FTargets;
  int FTargetCount = 0;
  QStringList FPipes;
};

// One way of reading a file by its name: true when it read the file, false
// when it failed. A way that does not follow links refuses every link.
struct TReadByName {
  const char* name;
  std::function<bool(const QString& fileName)> read;
  bool followsLinks = true;
};
// A way of reading over a kind of entry, named "<way>_<kind>".
struct TSpecialReadRow {
  std::string name;
  TReadByName way;
  TSpecialEntry kind;
};
inline void PrintTo(const TSpecialReadRow& row, std::ostream* out) { *out << row.name; }
inline std::string SpecialReadTestName(const ::testing::TestParamInfo<TSpecialReadRow>& info)
{
  return info.param.name;
}
// Every way over every kind that is no regular file.
std::vector<TSpecialReadRow> NonRegularReadRows(const std::vector<TReadByName>& ways);
// Makes the row's entry at `path` and reads it by the row's way: the test
// fails when the read waited or succeeded, and is skipped when the entry
// cannot be made.
void ExpectReadFailsAtOnce(const TSpecialReadRow& row, const QString& path);
// Every way over every kind, the link to a file included.
std::vector<TSpecialReadRow> SpecialReadRows(const std::vector<TReadByName>& ways);
// Whether the row's way reads its entry: only a link to a regular file, and
// only by a way that follows links.
bool ReadsTheEntry(const TSpecialReadRow& row);
// Makes the row's entry at `path` (a link to a file leads to `regularFile`)
// and reads it by the row's way: the test fails when the read waited or
// when its result is not as the way's link rule says, and is skipped when
// the entry cannot be made.
void ExpectReadAsItsRuleSays(const TSpecialReadRow& row, const QString& path,
                             const QString& regularFile);
// For a way whose reader raises: true when `call` raised an exception that
// names the file, as a clear error does.
bool RaisesNaming(const std::function<void()>& call, const QString& fileName);

// Runs `work` on a thread of its own while the calling thread handles its
// events (so that work waiting on the main thread gets through). True when
// it ended within a bound far beyond any real run. On a hang the pipes are
// opened for writing, which lets an open waiting on one of them go on, until
// the work has ended; the result is then false.
bool RunGuarded(const std::function<void()>& work, const QStringList& pipes);

}  // namespace testenv
