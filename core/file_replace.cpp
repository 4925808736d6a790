#include "core/file_replace.h"

#include "core/files/posix_io.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

using posixio::ErrnoText;
using posixio::TUniqueFd;

namespace {

bool Fail(QString* error, const QString& text)
{
  if (error)
    *error = text;
  return false;
}

bool FailErrno(QString* error, const QString& what, const QString& path, int err)
{
  return Fail(error, QStringLiteral("%1 \"%2\": %3").arg(what, path, ErrnoText(err)));
}

// What the file at the target's name is now, seen without following a link.
struct TTargetState {
  bool exists = false;
  bool regular = false;
  struct stat st {};
};

bool ReadTargetState(const QString& target, TTargetState* state, QString* error)
{
  *state = TTargetState();
  if (::lstat(QFile::encodeName(target).constData(), &state->st) == 0) {
    state->exists = true;
    state->regular = S_ISREG(state->st.st_mode);
    // A link still here was not to be followed and is replaced as a name; a
    // folder or a device is no file we may put bytes in place of.
    if (!state->regular && !S_ISLNK(state->st.st_mode))
      return Fail(error, QStringLiteral("\"%1\" is not a regular file").arg(target));
    return true;
  }
  if (errno != ENOENT)
    return FailErrno(error, QStringLiteral("Cannot examine"), target, errno);
  return true;
}

// A regular file the user may not write is not replaced, whatever the
// folder allows. A link that stays is replaced as a name, not written
// through, so only a regular file is asked about.
bool MayReplace(const QString& target, const TTargetState& state, TReplaceCheck check,
                QString* error)
{
  if (check == TReplaceCheck::FolderOnly || !state.regular ||
      ::access(QFile::encodeName(target).constData(), W_OK) == 0)
    return true;
  return FailErrno(error, QStringLiteral("Cannot replace"), target, errno);
}

// The name a replacement puts its file at: the target itself, or the file a
// followed link leads to, resolved once here.
QString ReplacedName(const QString& target, bool followLink, QString* error)
{
  if (target.isEmpty()) {
    Fail(error, QStringLiteral("No file name given"));
    return QString();
  }
  return followLink ? ResolveLinkedFile(target, error) : target;
}

// Gives the new file the original's owner and permission bits (a new file
// the usual mode); returns the mode given.
bool DressLikeTarget(int fd, const QString& tempPath, const TTargetState& state, mode_t* mode,
                     QString* error)
{
  if (state.regular) {
    if (state.st.st_uid != ::geteuid() || state.st.st_gid != ::getegid()) {
      // Only root may give a file away; a user may still keep the group.
      if (::fchown(fd, state.st.st_uid, state.st.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), state.st.st_gid);
    }
    *mode = state.st.st_mode & 07777;
  } else {
    *mode = posixio::DefaultNewFileMode();
  }
  // The owner keeps reading and writing it until the commit gives the
  // exact mode: the mark comes off then, which needs the right to write.
  if (::fchmod(fd, *mode | S_IRUSR | S_IWUSR) != 0)
    return FailErrno(error, QStringLiteral("Cannot set the mode of"), tempPath, errno);
  return true;
}

// A new empty file (mode 0600) under the hidden sibling pattern in the
// folder of `real`; its descriptor, or -1 with the reason.
int CreateSiblingOf(const QString& real, TSiblingMark mark, QString* path, QString* error)
{
  const int fd = CreateSiblingTemp(real, mark, path);
  if (fd < 0)
    FailErrno(error, QStringLiteral("Cannot create a temporary file in"), posixio::FolderOf(real),
              errno);
  return fd;
}

bool SameFileSystem(const QString& a, const QString& folderOfB)
{
  struct stat sa {}, sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
      ::stat(QFile::encodeName(folderOfB).constData(), &sb) != 0)
    return true;  // let rename(2) tell
  return sa.st_dev == sb.st_dev;
}

TFolderFlush& FolderFlushSeam()
{
  static TFolderFlush flush;
  return flush;
}

}  // namespace

// ---------------------------------------------------------------- TSiblingFile

TSiblingFile::~TSiblingFile()
{
  Drop();
}

TSiblingFile::TSiblingFile(TSiblingFile&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)),
      FPath(std::move(other.FPath)),
      FTarget(std::move(other.FTarget)),
      FMode(other.FMode),
      FCheck(other.FCheck),
      FOwnsName(other.FOwnsName)
{
  other.FPath.clear();
}

TSiblingFile& TSiblingFile::operator=(TSiblingFile&& other) noexcept
{
  if (this != &other) {
    Drop();
    FFd = std::exchange(other.FFd, -1);
    FPath = std::move(other.FPath);
    FTarget = std::move(other.FTarget);
    FMode = other.FMode;
    FCheck = other.FCheck;
    FOwnsName = other.FOwnsName;
    other.FPath.clear();
  }
  return *this;
}

TSiblingFile TSiblingFile::Create(const QString& target, bool followLink, QString* error,
                                  TReplaceCheck check)
{
  TSiblingFile file;
  const QString real = ReplacedName(target, followLink, error);
  if (real.isEmpty())
    return file;
  TTargetState state;
  if (!ReadTargetState(real, &state, error) || !MayReplace(real, state, check, error))
    return file;
  QString path;
  // Locked and marked while this handle holds it: a sweep takes it only
  // once its writer is gone.
  const int fd = CreateSiblingOf(real, TSiblingMark::Marked, &path, error);
  if (fd < 0)
    return file;
  file.FFd = fd;
  file.FPath = path;
  file.FTarget = real;
  file.FCheck = check;
  if (!DressLikeTarget(fd, path, state, &file.FMode, error))
    file.Drop();
  return file;
}

bool TSiblingFile::Write(const char* data, qsizetype size, QString* error)
{
  if (!IsOpen())
    return Fail(error, QStringLiteral("No temporary file is open"));
  if (!posixio::WriteAll(FFd, data, size))
    return FailErrno(error, QStringLiteral("Cannot write"), FPath, errno);
  return true;
}

TCommitResult TSiblingFile::Commit(bool keepDate, QString* error)
{
  const TCommitResult notReplaced{TCommitResult::crNotReplaced};
  if (!IsOpen()) {
    Fail(error, QStringLiteral("No temporary file is open"));
    return notReplaced;
  }
  TTargetState state;
  if (!ReadTargetState(FTarget, &state, error) || !MayReplace(FTarget, state, FCheck, error)) {
    Drop();
    return notReplaced;
  }
  // Under the target's name the file is the user's, no leftover of ours.
  UnmarkSiblingTemp(FFd);
  // Writes by a process without CAP_FSETID clear the set-user and set-group
  // bits; the mode is given once more now that the bytes are in.
  if (::fchmod(FFd, FMode) != 0) {
    FailErrno(error, QStringLiteral("Cannot set the mode of"), FPath, errno);
    Drop();
    return notReplaced;
  }
  if (::fsync(FFd) != 0) {
    FailErrno(error, QStringLiteral("Cannot flush"), FPath, errno);
    Drop();
    return notReplaced;
  }
  if (::rename(QFile::encodeName(FPath).constData(), QFile::encodeName(FTarget).constData()) !=
      0) {
    FailErrno(error, QStringLiteral("Cannot replace"), FTarget, errno);
    Drop();
    return notReplaced;
  }
  // From here on the new file is the target: nothing may remove it. The
  // date comes last, through the descriptor, once the bytes and the name
  // are on disk (a temporary file with an old date would look like a
  // leftover); the kernel writes it back with the next metadata flush.
  TUniqueFd fd(std::exchange(FFd, -1));
  FPath.clear();
  bool ok = true;
  if (const int err = FlushFolder(posixio::FolderOf(FTarget)); err != 0)
    ok = FailErrno(error, QStringLiteral("Replaced, but cannot flush the folder of"), FTarget, err);
  if (keepDate && state.regular) {
    const struct timespec times[2] = {state.st.st_atim, state.st.st_mtim};
    if (::futimens(fd.Get(), times) != 0 && ok)
      ok = FailErrno(error, QStringLiteral("Replaced, but cannot keep the date of"), FTarget, errno);
  }
  if (const int err = fd.Close(); ok && err != 0)
    ok = FailErrno(error, QStringLiteral("Replaced, but cannot close"), FTarget, err);
  return {ok ? TCommitResult::crDone : TCommitResult::crReplacedUnsynced};
}

void TSiblingFile::Drop()
{
  if (FFd >= 0 && !FPath.isEmpty() && FOwnsName) {
    // Only the file this handle made: a name in a folder others may write
    // can have been taken over meanwhile.
    struct stat mine {}, named {};
    const QByteArray name = QFile::encodeName(FPath);
    if (::fstat(FFd, &mine) == 0 && ::lstat(name.constData(), &named) == 0 &&
        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
      ::unlink(name.constData());
  }
  if (FFd >= 0)
    ::close(FFd);
  FFd = -1;
  FPath.clear();
}

// ---------------------------------------------------------------- entry points

void SetFolderFlush(TFolderFlush flush)
{
  FolderFlushSeam() = std::move(flush);
}

int FlushFolder(const QString& folder)
{
  const TFolderFlush& flush = FolderFlushSeam();
  return flush ? flush(folder) : posixio::FsyncFolder(folder);
}

QString CreateSiblingTempFile(const QString& target, QString* error, bool followLink)
{
  const QString real = ReplacedName(target, followLink, error);
  QString path;
  // Closed at once and written by name: nothing holds it, so it is not
  // marked as one a sweep may take.
  if (real.isEmpty() ||
      !TUniqueFd(CreateSiblingOf(real, TSiblingMark::Unmarked, &path, error)).IsValid())
    return QString();
  return path;
}

bool ReplaceFileWithTemp(const QString& tempPath, const QString& target, bool keepDate,
                         QString* error, bool followLink, TReplaceCheck check)
{
  if (tempPath.isEmpty())
    return Fail(error, QStringLiteral("No file name given"));
  const QString real = ReplacedName(target, followLink, error);
  if (real.isEmpty())
    return false;
  TTargetState state;
  if (!ReadTargetState(real, &state, error) || !MayReplace(real, state, check, error))
    return false;

  // rename(2) cannot cross file systems: then the bytes are first copied to
  // a sibling, and the caller's file is removed only after the swap.
  if (!SameFileSystem(tempPath, posixio::FolderOf(real))) {
    TSiblingFile copy = TSiblingFile::Create(real, false, error, check);
    if (!copy.IsOpen())
      return false;
    if (!posixio::CopyFileInto(tempPath, copy.Handle()))
      return FailErrno(error, QStringLiteral("Cannot copy to"), copy.Path(), errno);
    if (!copy.Commit(keepDate, error))
      return false;
    ::unlink(QFile::encodeName(tempPath).constData());
    return true;
  }

  // The caller's finished file: its name is all there is to go by.
  TSiblingFile given;
  given.FOwnsName = false;
  given.FFd = ::open(QFile::encodeName(tempPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (given.FFd < 0)
    return FailErrno(error, QStringLiteral("Cannot open"), tempPath, errno);
  given.FPath = tempPath;
  given.FTarget = real;
  given.FCheck = check;
  struct stat st {};
  if (::fstat(given.FFd, &st) != 0 || !S_ISREG(st.st_mode))
    return Fail(error, QStringLiteral("\"%1\" is not a regular file").arg(tempPath));
  if (!DressLikeTarget(given.FFd, tempPath, state, &given.FMode, error))
    return false;
  return bool(given.Commit(keepDate, error));
}

bool ReplaceFileContents(const QString& target, const QByteArray& data, bool keepDate,
                         QString* error, bool followLink, TReplaceCheck check)
{
  TSiblingFile file = TSiblingFile::Create(target, followLink, error, check);
  return file.IsOpen() && file.Write(data, error) && bool(file.Commit(keepDate, error));
}

bool RenameNoReplace(const QString& from, const QString& to, QString* error)
{
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
    return true;
  int err = errno;
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
    // File systems without the flag: a hard link fails on an existing name
    // just as atomically; folders cannot be linked, so a folder takes the
    // place of an empty one that only we could have made.
    struct stat st {};
    if (::lstat(src.constData(), &st) != 0) {
      err = errno;
    } else if (!S_ISDIR(st.st_mode)) {
      if (::link(src.constData(), dst.constData()) == 0) {
        ::unlink(src.constData());
        return true;
      }
      err = errno;
    } else if (::mkdir(dst.constData(), 0700) == 0) {
      if (::rename(src.constData(), dst.constData()) == 0)
        return true;
      err = errno;
      ::rmdir(dst.constData());
    } else {
      err = errno;
    }
  }
  if (err == EEXIST || err == ENOTEMPTY)
    return Fail(error, QStringLiteral("Cannot rename \"%1\" to \"%2\": a file or folder of that "
                                      "name already exists")
                           .arg(from, to));
  return Fail(error,
              QStringLiteral("Cannot rename \"%1\" to \"%2\": %3").arg(from, to, ErrnoText(err)));
}
