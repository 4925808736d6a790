#pragma once
// Names that reach one same file: a symbolic link beside what it leads to,
// hard links, two links to one file. A tool that changes files or weighs
// them against each other takes each file once, through one name, however
// many names of a folder reach it.
#include "core/file_replace.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

#include <sys/types.h>

struct TFileId {
  dev_t Device = 0;
  ino_t Inode = 0;
  friend bool operator==(const TFileId&, const TFileId&) = default;
};

// The file a name reaches, links followed; none when it cannot be looked at.
[[nodiscard]] std::optional<TFileId> FileIdOf(const QString& name);

// Whether two names reach one same file (or are one name).
[[nodiscard]] bool SameFile(const QString& a, const QString& b);

// For each name, the index of the name that stands for its file: of the
// names of one file the first that is no symbolic link, else the first of
// them (a link to a file outside the list). A name that cannot be looked at
// stands for itself.
[[nodiscard]] std::vector<std::size_t> FileKeepers(const QStringList& names);

// One flag per name: true where another name stands for its file.
[[nodiscard]] std::vector<bool> RepeatedFileNames(const QStringList& names);

// One file of a list and its further names there.
struct TFileNames {
  QString Name;  // the name that stands for it
  // The other names that are no symbolic links: hard links, each its own
  // name of the same bytes.
  QStringList HardLinks;
  // Symbolic links that lead to it.
  QStringList SymLinks;
  // Every name of the file in the list, Name first.
  [[nodiscard]] QStringList AllNames() const { return QStringList{Name} + HardLinks + SymLinks; }
};

// The files of a list, each once, in the order of the names standing for
// them.
[[nodiscard]] std::vector<TFileNames> DistinctFiles(const QStringList& names);

// After `file` was replaced by new bytes under its name (a new file renamed
// over it, which leaves its hard links holding the old one), each name of
// `hardLinks` that still reaches the former file `was` becomes a further
// name of the new one, in one step (a new link beside it renamed over it),
// so that all the names keep reaching one same file. A name that reaches
// something else by now is left alone; the caller keeps the former file
// open meanwhile, so that its number stays its own. False with the names and reasons in
// `error` when a name could not be changed: it keeps the former file.
bool RelinkHardLinks(const QString& file, const TFileId& was, const QStringList& hardLinks,
                     QString* error = nullptr);

// Commits the new file (with `keepDate`) and then gives it to the further
// hard links of the file it replaces (RelinkHardLinks). A name that could
// not be given it counts as a step after the rename that failed, as a
// failed folder flush does; the reasons of every step in `error`.
TCommitResult CommitToAllNames(TSiblingFile& sibling, bool keepDate, const QStringList& hardLinks,
                               QString* error = nullptr);
