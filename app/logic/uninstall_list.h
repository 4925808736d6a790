#pragma once
// The list of what the uninstall helper removes once the program has ended:
// lines "File=<path>" and "Folder=<path>", UTF-8, each ended by CR LF; the
// list file itself first, the program's folder (with its trailing "/")
// last. The program writes it; the helper reads it and works out its steps.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class EUninstallListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TUninstallKind { File, Folder };

struct TUninstallEntry {
  TUninstallKind Kind = TUninstallKind::File;
  QString Path;
  bool operator==(const TUninstallEntry&) const = default;
};

// A list file larger than this is refused unread.
inline constexpr qsizetype kMaxUninstallListBytes = 1 << 20;

// The files this build places beside the program in `programFolder`,
// relative to it, in removal order: the program and its sound module, the
// files of a CD beside it, the launcher's files, the sample images, and the
// pages of the program's help topics found below "help" (a link as itself);
// other files there are the user's and stay.
QStringList ProgramUninstallFiles(const QString& programFolder);
// Its folders, in removal order: "cd_start", "images", and the folders of
// those help pages, deepest first, then "help" (each removed only when
// empty).
QStringList ProgramUninstallFolders(const QString& programFolder);

// The list's lines without its own first line: "File=" for each file name,
// "Folder=" for each folder name (both relative to the program's folder,
// which may hold sub-folders), and "Folder=" with the program's folder and
// a trailing "/" last.
QStringList UninstallListLines(const QString& programFolder, const QStringList& files,
                               const QStringList& folders);
// The file's bytes: "File=" with the list file first, then the lines.
QByteArray UninstallListText(const QString& listFile, const QStringList& lines);

// The entries of a list file, in order. Lines of another key, empty values,
// values that are not absolute paths or not valid UTF-8 are skipped; CR LF
// and LF both end a line. EUninstallListError for a file over the limit.
std::vector<TUninstallEntry> ReadUninstallList(const QByteArray& bytes);

// The helper's steps, in order: the listed files, then the listed folders
// (the program's folder is the list's last line), then the list file when
// it names itself; then, when the helper's own file sits in the list's
// folder, that file and the folder. The list and the helper's own file are
// never removed before the end, wherever the list names them.
std::vector<TUninstallEntry> UninstallSteps(const std::vector<TUninstallEntry>& entries,
                                            const QString& listFile, const QString& helperFile);
