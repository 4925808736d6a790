/*
 * Turns POSIX calls and Qt path types into file services that take QString names and report
 * failure by their result: an empty string, -1, false or a null pointer. One TTempState, created
 * on first use and guarded by its mutex, holds the temporary folder, the names to delete and the
 * default bitmap name, and its destructor does the last clean-up. Temporary files given no folder
 * go through GetTempFolder, which makes the private folder on demand and again once it is gone. A
 * search splits its argument into folder and mask, then walks the tree through ReadFolder with one
 * set of visited folders.
 */
#include "core/files/file_helpers.h"

#include "core/files/posix_io.h"
#include "core/files/regular_file.h"
#include "core/text/text_codec.h"
#include "platform/xdg_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Marks "no file" in place of a name: ShortenPathName hands it back untouched instead of making an
// absolute path of it.
const QString kNone = QStringLiteral("<none>");

// The run's temporary state. It lives until the end of the program, when its
// destructor deletes the registered files and the private folder.
struct TTempState {
  // Guards the fields below. The clean-up methods take what they need under it and touch the disk
  // after releasing it.
  std::mutex lock;
  QString folder;        // with trailing "/", empty until made
  pid_t owner = 0;       // the process that made it; a forked child leaves it alone
  QStringList filesToDelete;
  QString defaultBitmapFileName = kNone;

  // Runs at a normal exit, when the static in TempState is destroyed. A process ended by a signal
  // or _exit never gets here, so its files stay.
  ~TTempState()
  {
    DeleteRegisteredFiles();
    RemoveFolder();
  }

  // Swapping the list out under the lock means two threads calling this never work on the same
  // batch, and a name registered meanwhile waits for the next call. A failed unlink, as for a file
  // already gone, is ignored.
  void DeleteRegisteredFiles()
  {
    QStringList files;
    {
      std::lock_guard guard(lock);
      files.swap(filesToDelete);
    }
    for (const QString& name : files) {
      // unlink(2) removes a link itself; what it points to stays.
      ::unlink(QFile::encodeName(name).constData());
    }
  }

  void RemoveFolder()
  {
    QString path;
    {
      std::lock_guard guard(lock);
      if (folder.isEmpty() || owner != ::getpid())
        return;
      path = folder;
      // Cleared before the deletion starts, so that a GetTempFolder call in another thread makes a
      // new folder instead of handing out the one being emptied.
      folder.clear();
    }
    // FTW_DEPTH matters here: remove() deletes a directory only when it is empty, so the contents
    // must be visited before their folder. The 16 limits the descriptors nftw holds open, not the
    // depth it reaches.
    const auto remove = [](const char* name, const struct stat*, int, struct FTW*) {
      ::remove(name);
      // Zero tells nftw to go on, so one entry that cannot be removed does not keep the others.
      return 0;
    };
    // Depth first, never following a link, never leaving the file system.
    ::nftw(QFile::encodeName(path).constData(), remove, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  }
};

TTempState& TempState()
{
  static TTempState state;
  return state;
}

// Keeps only lower-case ASCII letters, digits, "_" and "-", so that no "/" or blank from the
// application name gets into the path: "My App 2" gives "myapp2". A name with nothing left gets
// the fixed prefix.
QString ProgramTempPrefix()
{
  QString name = QCoreApplication::applicationName().toLower();
  QString prefix;
  for (const QChar c : name)
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-')
      prefix += c;
  return prefix.isEmpty() ? QStringLiteral("picrova") : prefix;
}

// lstat looks at the entry itself, so a link put in the folder's place fails the directory test.
// The mask 077 picks the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and
// fails.
bool IsOwnPrivateFolder(const QString& folder)
{
  struct stat st {};
  return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Also right before 1970, because tv_nsec counts forward from tv_sec: -1 s with 500,000,000 ns
// gives -1000 + 500 = -500 ms.
std::int64_t MTimeMs(const struct stat& st)
{
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// The offset in force now, not at some file's date, as a fraction of a day to add to a TDateTime:
// two hours east is 7200 / 86400, about 0.083.
double CurrentOffsetDays()
{
  return QDateTime::currentDateTime().offsetFromUtc() / 86400.0;
}

// Windows-style masks: "*" and "?", compared ignoring case; a trailing ".*"
// also matches a name without any extension.
bool WildcardMatch(QStringView name, QStringView mask)
{
  // n and m walk the name and the mask. starM is the last "*" met and starN the place in the name
  // where the text after that star is being tried.
  qsizetype n = 0, m = 0, starM = -1, starN = 0;
  while (n < name.size()) {
    // The test against "*" keeps a star in the mask a wildcard even where the name itself holds a
    // "*".
    if (m < mask.size() && (mask[m] == u'?' || (mask[m] != u'*' && mask[m].toCaseFolded() ==
                                                                      name[n].toCaseFolded()))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (starM >= 0) {
      // On a mismatch the last star swallows one more character and the rest of the mask is tried
      // again. For "aab" and "*ab", the first try fails at the second "a" against "b"; the retry
      // from there matches "ab". Earlier stars need no retry, as the last one can take up the same
      // characters.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  // The name is used up: stars left over match nothing, but any other character left in the mask
  // means no match.
  while (m < mask.size() && mask[m] == u'*')
    ++m;
  return m == mask.size();
}

bool MatchesMask(QStringView name, QStringView mask)
{
  if (WildcardMatch(name, mask))
    return true;
  // "*.*" fails on "README" for want of a dot, then matches as "*"; likewise "photo.*" matches
  // "photo".
  return mask.endsWith(u".*") && WildcardMatch(name, mask.chopped(2));
}

std::pair<QString, QString> SplitPathAndMask(const QString& pathWithMask)
{
  const qsizetype slash = pathWithMask.lastIndexOf(u'/');
  if (slash < 0)
    return {QStringLiteral("./"), pathWithMask};
  return {pathWithMask.left(slash + 1), pathWithMask.mid(slash + 1)};
}

enum class TEntryKind { File, Folder, Skip };

struct TDirEntry {
  QString name;
  TEntryKind kind;
};

using TVisited = std::set<std::pair<dev_t, ino_t>>;

// What a folder entry is to a search: only a regular file is listed, a pipe,
// socket or device never (opening one can wait forever, or do something), and
// a link counts as what it leads to. A link to a folder is left out, so it is
// neither listed nor entered.
TEntryKind EntryKind(int folderFd, const char* name, unsigned char type)
{
  if (type == DT_REG)
    return TEntryKind::File;
  if (type == DT_DIR)
    return TEntryKind::Folder;
  struct stat st {};
  // Some file systems do not report the type in the directory entry, so it has to be asked for,
  // without following a link at first.
  if (type == DT_UNKNOWN) {
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      return TEntryKind::Skip;
    if (S_ISREG(st.st_mode))
      return TEntryKind::File;
    if (S_ISDIR(st.st_mode))
      return TEntryKind::Folder;
    if (!S_ISLNK(st.st_mode))
      return TEntryKind::Skip;
  } else if (type != DT_LNK) {
    return TEntryKind::Skip;
  }
  // Only links get here. This call follows them, so a dangling link fails and is skipped like one
  // that leads to a folder.
  return ::fstatat(folderFd, name, &st, 0) == 0 && S_ISREG(st.st_mode) ? TEntryKind::File
                                                                       : TEntryKind::Skip;
}

// Reads one folder. A folder reached through a link or seen before in this
// search yields nothing.
std::vector<TDirEntry> ReadFolder(const QString& folder, bool followFolderLink, TVisited& visited)
{
  std::vector<TDirEntry> entries;
  // The base folder the caller named may itself be a link; a subfolder may not, even if it was
  // replaced by one after its parent was read.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followFolderLink ? 0 : O_NOFOLLOW);
  const int fd = ::open(QFile::encodeName(folder).constData(), flags);
  if (fd < 0)
    return entries;
  struct stat st {};
  // Identity is taken from the open descriptor, not from the path, so it belongs to the very
  // folder that is read next. An insert that adds nothing means the folder was already visited
  // under some path.
  if (::fstat(fd, &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) {
    ::close(fd);
    return entries;
  }
  // From here the stream owns fd and closedir closes it; only when fdopendir fails must it be
  // closed by hand. Each folder is read to its end before its subfolders are opened, so a deep
  // tree does not pile up descriptors.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return entries;
  }
  while (const struct dirent* e = ::readdir(dir)) {
    const char* raw = e->d_name;
    if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
      continue;
    const TEntryKind kind = EntryKind(fd, raw, e->d_type);
    if (kind != TEntryKind::Skip)
      entries.push_back({QFile::decodeName(raw), kind});
  }
  ::closedir(dir);
  return entries;
}

// The mask filters folders as well as files: with "*.jpg" only a subfolder whose own name ends in
// ".jpg" is entered. Names beginning with "." are still listed when they are files.
void SearchRecursive(const QString& folder, const QString& mask, QStringList& list,
                     const TFolderNotify& onFolder, TVisited& visited, bool isBase)
{
  if (onFolder)
    onFolder(folder, static_cast<int>(list.size()));
  std::vector<QString> subFolders;
  for (const TDirEntry& e : ReadFolder(folder, isBase, visited)) {
    if (!MatchesMask(e.name, mask))
      continue;
    if (e.kind == TEntryKind::Folder) {
      if (!e.name.startsWith(u'.'))
        subFolders.push_back(folder + e.name + u'/');
    } else {
      list.append(folder + e.name);
    }
  }
  for (const QString& sub : subFolders)
    SearchRecursive(sub, mask, list, onFolder, visited, false);
}

// Unlike SearchRecursive, this applies the mask to files only. `folder` is the path to open and
// `relative` the same place seen from the base; they grow together. From base "/a/", file "c.jpg"
// in "b" is listed as "/a/b/c.jpg" or "b/c.jpg".
void SearchFolders(const QString& folder, const QString& relative, const QString& mask,
                   QStringList& list, bool recurse, const TFolderNotify& onFolder,
                   bool fullPaths, TVisited& visited, bool isBase)
{
  // The count includes names the list held before the search, since the list is only appended to.
  if (onFolder)
    onFolder(folder, static_cast<int>(list.size()));
  std::vector<QString> subFolders;
  for (const TDirEntry& e : ReadFolder(folder, isBase, visited)) {
    if (e.kind == TEntryKind::Folder) {
      if (recurse && !e.name.startsWith(u'.'))
        subFolders.push_back(e.name);
    } else if (MatchesMask(e.name, mask)) {
      list.append(fullPaths ? folder + e.name : relative + e.name);
    }
  }
  for (const QString& sub : subFolders)
    SearchFolders(folder + sub + u'/', relative + sub + u'/', mask, list, recurse, onFolder,
                  fullPaths, visited, false);
}

}  // namespace

QString GetTempFolder()
{
  TTempState& state = TempState();
  std::lock_guard guard(state.lock);
  // A forked child inherits the parent's folder name but fails the owner test and gets its own. A
  // folder deleted or opened up to others is replaced too. The lock stays held while the new one
  // is made, so two threads cannot each make one; CreatePrivateTempFolder must therefore not take
  // it.
  if (!state.folder.isEmpty() && state.owner == ::getpid() && IsOwnPrivateFolder(state.folder))
    return state.folder;
  const QString folder = CreatePrivateTempFolder(ProgramTempPrefix());
  if (folder.isEmpty())
    return QString();
  state.folder = folder;
  state.owner = ::getpid();
  return state.folder;
}

QString CreatePrivateTempFolder(const QString& prefix)
{
  // A predictable name in a shared folder could be taken or linked by
  // another user first; mkdtemp makes a fresh folder only we can enter.
  QByteArray templ =
      QFile::encodeName(xdg::SystemTempDir() + u'/' + prefix + QStringLiteral("-XXXXXX"));
  // mkdtemp writes the chosen characters over the X's in this buffer, so the name is read back
  // from it.
  if (!::mkdtemp(templ.data()))
    return QString();
  return QFile::decodeName(templ) + u'/';
}

QString GetProgramTempFolder()
{
  return GetTempFolder();
}

void RemoveTempFolder()
{
  TempState().RemoveFolder();
}

QString GetWindowsFolder()
{
  const QString folder = xdg::DataHome() + QStringLiteral("/Orvane Group/");
  if (!QFileInfo(folder).isDir()) {
    // mkpath makes the parents with default permissions; the last level is left to mkdir so that
    // it gets mode 0700. The path is returned even if neither succeeds.
    QDir().mkpath(xdg::DataHome());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
  }
  return folder;
}

QString CreateTempFileName(const QString& folder, const QString& prefix)
{
  const QString where = folder.isEmpty() ? GetTempFolder() : folder;
  if (where.isEmpty())
    return QString();
  QString path;
  const int fd = posixio::CreateExclusiveFile(where, prefix.left(3), QStringLiteral(".tmp"), &path);
  if (fd < 0)
    return QString();
  ::close(fd);
  // The closed file stays on disk and is not registered for deletion. In the private folder it
  // goes with that folder; elsewhere the caller has to remove it or pass it to
  // AddTempFileToDelete.
  return path;
}

int CreateTempFileHandle(const QString& folder, const QString& prefix, QString& fileName)
{
  fileName.clear();
  const QString where = folder.isEmpty() ? GetTempFolder() : folder;
  if (where.isEmpty())
    return -1;
  const int fd = posixio::CreateExclusiveFile(where, prefix.left(3), QStringLiteral(".tmp"),
                                              &fileName);
  // The open descriptor keeps the data alive after the name is gone, so fileName can no longer be
  // used to open it.
  if (fd >= 0)
    ::unlink(QFile::encodeName(fileName).constData());
  return fd;
}

int OpenFileHandleRead(const QString& fileName)
{
  return posixio::OpenRegularFile(fileName, O_RDONLY);
}

int OpenFileHandleReadWrite(const QString& fileName, int mode)
{
  TRegularOpen file = TRegularFile::Open(fileName, O_RDWR);
  // Only a missing name leads to creation; a refused permission, for example, is reported as it
  // is. O_NONBLOCK keeps the open below from waiting should a pipe have taken the name, and the
  // second TRegularFile::Open decides whether the result is acceptable.
  if (mode == 1 && !file.IsOpen() && file.Error == ENOENT) {
    // Nothing of that name yet: it is made, then opened as any file is, in
    // case something else took the name meanwhile. An entry that is there
    // but no regular file was never touched.
    const int made = ::open(QFile::encodeName(fileName).constData(),
                            O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (made < 0)
      return -1;
    ::close(made);
    file = TRegularFile::Open(fileName, O_RDWR);
  }
  if (!file.IsOpen()) {
    // Puts the stored reason back into errno for the caller.
    errno = file.Error;
    return -1;
  }
  return file.Fd.Release();
}

std::unique_ptr<QFile> OpenFileStream(const QString& fileName, bool ownsHandle)
{
  const int fd = OpenFileHandleReadWrite(fileName, 1);
  if (fd < 0)
    return nullptr;
  auto file = std::make_unique<QFile>();
  // With DontCloseHandle the caller has to close the descriptor, which QFile::handle() gives, once
  // the stream is done with it.
  if (!file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                  ownsHandle ? QFileDevice::AutoCloseHandle : QFileDevice::DontCloseHandle)) {
    ::close(fd);
    return nullptr;
  }
  return file;
}

bool GetDiskSpace(const QString& path, std::int64_t& totalBytes, std::int64_t& freeBytes)
{
  struct statvfs vfs {};
  if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &vfs) != 0)
    return false;
  // statvfs counts blocks in units of f_frsize, not f_bsize. f_bavail leaves out the blocks
  // reserved for privileged users, so the second figure can be less than what is unused.
  totalBytes = static_cast<std::int64_t>(vfs.f_blocks) * static_cast<std::int64_t>(vfs.f_frsize);
  freeBytes = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
  return true;
}

bool IsDiskReady(const QString& path)
{
  std::int64_t total = 0, free = 0;
  return GetDiskSpace(path, total, free);
}

bool CanWriteToFolder(const QString& fileName)
{
  QString name;
  // Really making a file also catches what permission bits do not show, such as a read-only mount
  // or a full disk.
  const int fd = CreateTempFileHandle(posixio::FolderOf(fileName), QStringLiteral("~o"), name);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

std::int64_t GetFileSize64(const QString& fileName)
{
  struct stat st {};
  if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0)
    return -1;
  return S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
}

QString FormatByteSize(double value)
{
  return FormatByteSize(value, QLocale());
}

QString FormatByteSize(double value, const QLocale& locale)
{
  static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
  static const int kDecimals[] = {0, 0, 1, 2, 2};
  int step = 0;
  // 1,500,000 becomes 1464.8, then 1.43, and prints as "1.4 MB"; 1000 becomes 0.98 and prints as
  // "1 KB". The step limit stops at TB, whatever the size. A negative value never enters the loop
  // and stays in bytes.
  while (value >= 1000 && step < 4) {
    value /= 1024;
    ++step;
  }
  return locale.toString(value, 'f', kDecimals[step]) + u' ' + QLatin1String(kUnits[step]);
}

bool GetFileDateTime(const QString& fileName, TDateTime& dateTime)
{
  return GetFileDateTimeEx(fileName, dateTime, false);
}

bool GetFileDateTimeEx(const QString& fileName, TDateTime& dateTime, bool useTimeZone)
{
  struct stat st {};
  if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0 ||
      S_ISDIR(st.st_mode))
    return false;
  const std::int64_t ms = MTimeMs(st);
  // The two ways differ across a clock change: a file written at 12:00 in winter at UTC+1 and read
  // in summer at UTC+2 shows 12:00 with the flag, 13:00 without.
  dateTime = useTimeZone ? datetime::LocalFromEpochMs(ms)
                         : datetime::UtcFromEpochMs(ms) + CurrentOffsetDays();
  return true;
}

bool SetFileDateTime(const QString& fileName, TDateTime dateTime)
{
  return SetFileDateTimeEx(fileName, false, dateTime);
}

bool SetFileDateTimeEx(const QString& fileName, bool useTimeZone, TDateTime dateTime)
{
  // NaN and infinity have no millisecond count to convert to.
  if (!std::isfinite(dateTime))
    return false;
  // Mode 0, so a missing file is a failure and is not created.
  posixio::TUniqueFd fd(OpenFileHandleReadWrite(fileName, 0));
  if (!fd.IsValid())
    return false;
  const std::int64_t ms = useTimeZone
                              ? datetime::EpochMsFromLocal(dateTime)
                              : datetime::EpochMsFromUtc(dateTime - CurrentOffsetDays());
  std::int64_t sec = ms / 1000;
  std::int64_t rest = ms % 1000;
  // Division rounds toward zero, but tv_nsec must lie in 0 to 999,999,999. For -1500 ms, -1 s and
  // -500 ms become -2 s and +500 ms.
  if (rest < 0) {
    --sec;
    rest += 1000;
  }
  // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the
  // last-write time.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(sec), static_cast<long>(rest * 1000000)}};
  return ::futimens(fd.Get(), times) == 0;
}

QString ShortenPathName(const QString& fileName, int maxLen)
{
  if (fileName == kNone)
    return kNone;
  const QString full = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
  if (full.size() <= maxLen)
    return full;
  const qsizetype slash = full.lastIndexOf(u'/');
  QString folder = full.left(slash + 1);
  const QString name = full.mid(slash + 1);
  // Negative when the name alone is longer than maxLen; every folder that may be cut is then cut.
  const qsizetype room = maxLen - name.size();

  // Folders nearest the file go first; the name behind each delimiter, up to
  // the delimiter cut last, becomes "..". The leading delimiter of the root
  // is never cut.
  qsizetype lastCut = folder.size() - 1;
  for (qsizetype i = folder.size() - 2; folder.size() > room && i > 0; --i) {
    if (folder[i] == u'/' && folder[i - 1] != u'/') {
      // With maxLen 20, "/home/user/photos/a.jpg" has room for 15: cutting "photos" leaves
      // "/home/user/../", 14 long, and the loop ends. Only text behind i changes, so the positions
      // still to be visited stay valid.
      folder.replace(i + 1, lastCut - i - 1, QStringLiteral(".."));
      lastCut = i;
    }
  }
  if (folder.size() > room) {
    static const QString kRun = QStringLiteral("/../..");
    static const QString kOne = QStringLiteral("/..");
    const qsizetype firstRun = folder.indexOf(kRun);
    bool removed = false;
    // Still too long with all cuts made: runs of ".." shrink to one "...". For the path above and
    // maxLen 12, "/home/../../" becomes "/home/.../".
    for (qsizetype k; (k = folder.indexOf(kRun)) >= 0; removed = true)
      folder.remove(k, kRun.size());
    // An odd number of cuts leaves a single "/.." after the pairs are gone; the "..." inserted at
    // the run's old place stands for it too.
    if (removed)
      for (qsizetype k; (k = folder.indexOf(kOne)) >= 0;)
        folder.remove(k, kOne.size());
    if (firstRun >= 0)
      folder.insert(firstRun, QStringLiteral("/..."));
  }
  return folder + name;
}

QString GetLongFileName(const QString& path)
{
  return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

void FindFilesRecursive(const QString& pathWithMask, QStringList& list,
                        const TFolderNotify& onFolder)
{
  const auto [folder, mask] = SplitPathAndMask(pathWithMask);
  TVisited visited;
  SearchRecursive(folder, mask, list, onFolder, visited, true);
}

void FindFiles(const QString& pathWithMask, QStringList& list, bool recurse,
               const TFolderNotify& onFolder, bool fullPaths)
{
  const auto [folder, mask] = SplitPathAndMask(pathWithMask);
  TVisited visited;
  SearchFolders(folder, QString(), mask, list, recurse, onFolder, fullPaths, visited, true);
}

void FindFilesFlat(const QString& pathWithMask, QStringList& list)
{
  FindFiles(pathWithMask, list, false, {}, true);
}

void AddTempFileToDelete(const QString& fileName)
{
  // A name added twice is simply kept twice; the second unlink finds nothing.
  if (fileName.isEmpty())
    return;
  TTempState& state = TempState();
  std::lock_guard guard(state.lock);
  state.filesToDelete.append(fileName);
}

void DeleteTempFiles()
{
  TempState().DeleteRegisteredFiles();
}

void SetDefaultBitmapFileName(const QString& name)
{
  TTempState& state = TempState();
  std::lock_guard guard(state.lock);
  state.defaultBitmapFileName = name;
}

QString GetDefaultBitmapFileName()
{
  TTempState& state = TempState();
  std::lock_guard guard(state.lock);
  return state.defaultBitmapFileName;
}

bool FileNameRoundTrips(QByteArrayView name)
{
  // Plain ASCII comes back from every encoding a locale can have; only the
  // rest is worth the trip (folders of many files list mostly ASCII names).
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; }))
    return true;
  const QByteArray bytes = name.toByteArray();
  // Invalid bytes decode to a replacement character: in UTF-8 a lone E9 comes back as EF BF BD,
  // which differs.
  return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString EscapedNameBytes(const QByteArray& name)
{
  QString text;
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.constData());
  for (qsizetype i = 0; i < name.size();) {
    const int length = Utf8SequenceLength(bytes + i, name.size() - i);
    // Going on by one byte after a bad one lets the next valid character be found: 61 E9 0A gives
    // "a\xE9\x0A". A backslash in the name is not escaped, so the text cannot be turned back into
    // bytes reliably.
    if (length == 0 || bytes[i] < 0x20 || bytes[i] == 0x7F) {
      text += QStringLiteral("\\x") + QString::number(bytes[i], 16).rightJustified(2, u'0').toUpper();
      ++i;
      continue;
    }
    text += QString::fromUtf8(name.constData() + i, length);
    i += length;
  }
  return text;
}
