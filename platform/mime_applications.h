#pragma once
// The applications the desktop offers for a file type, in the desktop's own
// order: the user's default first, then the added associations, then every
// application whose entry or whose folder's cache names the type; an
// association a list removes is left out. The lists (mimeapps.list), the
// caches (mimeinfo.cache) and the entries are read with the key-file reader
// of desktop_entries; an application starts with its Exec line expanded
// into an argument list, never through a shell.
#include "platform/desktop_entries.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace desktop {

inline constexpr char kRemovedAssociations[] = "Removed Associations";
inline constexpr char kMimeCacheGroup[] = "MIME Cache";

struct TMimeApplication {
  QString DesktopId;
  QString FileName;  // the entry's file
  TDesktopEntry Entry;
};

// Everything the lookup reads, parsed. A file that cannot be read is left
// out.
struct TMimeAssociationSources {
  // The lists, the one that counts most first.
  std::vector<TKeyFile> Lists;
  // The caches of the application folders, in the folders' order.
  std::vector<TKeyFile> Caches;
  // Each application entry found in the folders with the types it names,
  // the first folder's entry of an id only.
  std::vector<std::pair<QString, QStringList>> Entries;
};

// The desktop ids offered for a file type, in order and without repeats.
// ATypes is the type itself first, then the names that stand for it too
// (aliases, parent types): the default is the first valid default of the
// first type with one in the lists that no list counting as much or more
// removes; then for each name the added
// associations list by list, each unless a list that counts more removes
// it, then the caches' and the entries' ids, unless any list removes them.
// AIsValid says whether an id names an installed application that can be
// started.
QStringList ResolveApplicationIds(const TMimeAssociationSources& ASources, const QStringList& ATypes,
                                  const std::function<bool(const QString& id)>& AIsValid);

// The lists as the desktop reads them: $XDG_CONFIG_HOME/mimeapps.list, the
// one of each $XDG_CONFIG_DIRS folder (or /etc/xdg), then the one of each
// application folder.
QStringList MimeAppsListFiles();
// The sources from the files of the user's desktop.
TMimeAssociationSources ReadMimeAssociationSources();

// The installed application of a desktop id: its entry found, of the type
// "Application", not hidden, with a program to start (TryExec, when given,
// found), and not meant to run in a terminal, which a menu cannot give it.
std::optional<TMimeApplication> LoadApplication(const QString& ADesktopId);

// The type of a file, then its aliases and parent types, by the desktop's
// type database (its name and its content).
QStringList MimeLookupTypes(const QString& AFileName);

// The applications of one file type.
std::vector<TMimeApplication> MimeApplications(const TMimeAssociationSources& ASources,
                                               const QStringList& ATypes);
// The applications that take every one of the files, in the order the
// first file's type has them; none without files.
std::vector<TMimeApplication> ApplicationsForFiles(const QStringList& AFiles);

// The program starts the Exec line asks for with the files: one for all of
// them when the line takes a list (%F, %U), else one per file; a line
// without a file field gets the file appended. None when the line breaks
// the quoting rules.
std::optional<std::vector<QStringList>> LaunchCommands(const TDesktopEntry& AEntry,
                                                       const QStringList& AFiles);
// Starts the application with the files (absolute paths, each one whole
// argument) in the entry's working folder; false when a start failed.
bool StartApplication(const TMimeApplication& AApplication, const QStringList& AFiles);

}  // namespace desktop
