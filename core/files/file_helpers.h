#pragma once
// Program-wide file helpers: the private temporary folder and exclusive
// temporary files, write and disk checks, sizes and their texts, file dates
// with and without time-zone rules, path shortening for display, file
// searches, the list of temporary files removed at the end of the run, and
// the default bitmap file name.
#include "core/date_time.h"

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QFile;

// The program's private temporary folder, with a trailing "/": one folder
// per run, made with mkdtemp (mode 0700) as "<program>-XXXXXX" under $TMPDIR
// or /tmp, and removed with everything in it at the end of the run. Empty
// when it cannot be made.
QString GetTempFolder();
// A new private folder "<prefix>-XXXXXX" under $TMPDIR or /tmp, made as the
// run's is (mkdtemp, mode 0700) but left to its user: nothing removes it at
// the end of the run. With a trailing "/"; empty when it cannot be made.
QString CreatePrivateTempFolder(const QString& prefix);
// The program's own temporary folder; the private folder above already is.
QString GetProgramTempFolder();
// Removes the private folder and its contents now (links are removed, never
// followed); the next GetTempFolder makes a new one. Runs at the end of the
// program by itself.
void RemoveTempFolder();

// The stand-in for the system folder of per-user program files: the user's
// data folder for this company, "$XDG_DATA_HOME/Orvane Group/", with a
// trailing "/" (made, mode 0700, when missing).
QString GetWindowsFolder();

// A new, empty, unique file in `folder` (the private temporary folder when
// empty), created exclusively with mode 0600 and named with the first three
// characters of `prefix`, six random characters and ".tmp". Empty when it
// cannot be made.
QString CreateTempFileName(const QString& folder, const QString& prefix);

// A new temporary file opened read-write whose name is already gone, so that
// it disappears when the descriptor is closed (the POSIX way of
// delete-on-close); `fileName` receives the name it was made under. -1 when
// it cannot be made.
int CreateTempFileHandle(const QString& folder, const QString& prefix, QString& fileName);

// Raw descriptors: an existing file for reading; for reading and writing an
// existing file (mode 0) or a file opened or created (mode 1). -1 on failure.
int OpenFileHandleRead(const QString& fileName);
int OpenFileHandleReadWrite(const QString& fileName, int mode);
// OpenFileHandleReadWrite with mode 1 wrapped in a QFile that closes the
// descriptor when it goes (ownsHandle) or leaves it open; none on failure.
std::unique_ptr<QFile> OpenFileStream(const QString& fileName, bool ownsHandle);

// Total and available bytes of the file system holding `path` (statvfs).
bool GetDiskSpace(const QString& path, std::int64_t& totalBytes, std::int64_t& freeBytes);
bool IsDiskReady(const QString& path);

// Whether a file can be made in the folder of `fileName`; leaves nothing.
bool CanWriteToFolder(const QString& fileName);

// Size of the file of exactly this name (links followed), 0 for a folder, -1
// when nothing is there.
std::int64_t GetFileSize64(const QString& fileName);

// 999 B, 1 KB, 1.4 MB, 2.00 GB, 5,120.00 TB: thresholds of 1000, steps of
// 1024, in the given locale's number format (the default locale when none).
QString FormatByteSize(double value);
QString FormatByteSize(double value, const QLocale& locale);

// The last-write time of a file (links followed) in local time. Without the
// time-zone flag the current offset from UTC is applied, with it the rules
// that were in force at that date. False for a folder or a file that cannot
// be examined.
bool GetFileDateTime(const QString& fileName, TDateTime& dateTime);
bool GetFileDateTimeEx(const QString& fileName, TDateTime& dateTime, bool useTimeZone);
// Sets only the last-write time from a local time, converted back the same
// way; the file must be open for writing. True when the time was set.
bool SetFileDateTime(const QString& fileName, TDateTime dateTime);
bool SetFileDateTimeEx(const QString& fileName, bool useTimeZone, TDateTime dateTime);

// A path shortened for menus and labels by replacing the folders nearest the
// file with "..", and a run of them with "...". The file name is never cut,
// so the result may stay longer than maxLen.
QString ShortenPathName(const QString& fileName, int maxLen);

// Whether a file name's bytes come back unchanged from the text made of them
// (QFile::decodeName, then QFile::encodeName). A name that does not (bytes
// that are not valid in the locale's encoding) cannot be shown, and the path
// made of its text names nothing, or another file: such a name is never
// turned into a path.
bool FileNameRoundTrips(QByteArrayView name);
// A name's bytes for a message: valid UTF-8 as its characters, every other
// byte (and every control byte) as \xHH.
QString EscapedNameBytes(const QByteArray& name);

// The canonical form of a path (links and "." and ".." resolved); empty when
// it does not exist.
QString GetLongFileName(const QString& path);

// Called once per folder before it is searched, with the folder (trailing
// "/") and the number of names found so far.
using TFolderNotify = std::function<void(const QString& folder, int count)>;

// File searches. `pathWithMask` is a folder followed by a mask of "*" and
// "?" matched ignoring case ("*.*" matches every name). Folders are never
// entered through a symbolic link, nor twice, so a link loop cannot make a
// search endless. Only regular files are listed (a link as what it leads
// to): pipes, sockets and devices are passed over, since reading one can wait
// forever. Entries come in the order the directory gives them.
//
// FindFilesRecursive: files matching the mask, then the subfolders whose
// names match the mask and do not begin with ".", in the order found.
void FindFilesRecursive(const QString& pathWithMask, QStringList& list,
                        const TFolderNotify& onFolder = {});
// FindFiles: the base folder, then (recurse) every subfolder not beginning
// with ".", depth first; every matching file as a full path or as
// a path relative to the base folder.
void FindFiles(const QString& pathWithMask, QStringList& list, bool recurse,
               const TFolderNotify& onFolder, bool fullPaths);
void FindFilesFlat(const QString& pathWithMask, QStringList& list);

// Files deleted at the end of the run at the latest. A link of that name is
// removed itself, never followed.
void AddTempFileToDelete(const QString& fileName);
void DeleteTempFiles();

// The program-wide default file name for saving bitmaps; "<none>" until set.
void SetDefaultBitmapFileName(const QString& name);
QString GetDefaultBitmapFileName();
