#include "core/file_replace.h"

#include "core/posix_io.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  if (::lstat(QFile::encodeName(target).constData(), &state->st) == 0) {
    state->exists = true;
    state->regular = S_ISREG(state->st.st_mode);
    // A planted link is replaced as a name; a folder or a device is no file
    // we may put bytes in place of.
    if (!state->regular && !S_ISLNK(state->st.st_mode))
      return Fail(error, QStringLiteral("\"%1\" is not a regular file").arg(target));
    return true;
  }
  if (errno != ENOENT)
    return FailErrno(error, QStringLiteral("Cannot examine"), target, errno);
  return true;
}

// Gives the finished file the original's owner, mode and (on request) times,
// and flushes it; all before the rename, so the new name never shows a
// half-dressed file.
bool PrepareReplacement(int fd, const QString& tempPath, const TTargetState& state, bool keepDate,
                        QString* error)
{
  if (state.regular) {
    if (state.st.st_uid != ::geteuid() || state.st.st_gid != ::getegid()) {
      // Only root may give a file away; a user may still keep the group.
      if (::fchown(fd, state.st.st_uid, state.st.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), state.st.st_gid);
    }
    if (::fchmod(fd, state.st.st_mode & 07777) != 0)
      return FailErrno(error, QStringLiteral("Cannot set the mode of"), tempPath, errno);
    if (keepDate) {
      const struct timespec times[2] = {state.st.st_atim, state.st.st_mtim};
      if (::futimens(fd, times) != 0)
        return FailErrno(error, QStringLiteral("Cannot set the date of"), tempPath, errno);
    }
  } else if (::fchmod(fd, posixio::DefaultNewFileMode()) != 0) {
    return FailErrno(error, QStringLiteral("Cannot set the mode of"), tempPath, errno);
  }
  if (::fsync(fd) != 0)
    return FailErrno(error, QStringLiteral("Cannot flush"), tempPath, errno);
  return true;
}

bool SameFileSystem(const QString& a, const QString& folderOfB)
{
  struct stat sa {}, sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
      ::stat(QFile::encodeName(folderOfB).constData(), &sb) != 0)
    return true;  // let rename(2) tell
  return sa.st_dev == sb.st_dev;
}

}  // namespace

QString CreateSiblingTempFile(const QString& target, QString* error)
{
  const QString folder = posixio::FolderOf(target);
  const QString base = QFileInfo(target).fileName();
  QString path;
  const int fd = posixio::CreateExclusiveFile(folder, QStringLiteral(".") + base + u'.',
                                              QString(), &path);
  if (fd < 0) {
    FailErrno(error, QStringLiteral("Cannot create a temporary file in"), folder, errno);
    return QString();
  }
  ::close(fd);
  return path;
}

bool ReplaceFileWithTemp(const QString& tempPath, const QString& target, bool keepDate,
                         QString* error)
{
  if (tempPath.isEmpty() || target.isEmpty())
    return Fail(error, QStringLiteral("No file name given"));
  TTargetState state;
  if (!ReadTargetState(target, &state, error))
    return false;

  // rename(2) cannot cross file systems: then the bytes are first copied to
  // a sibling, and the caller's file is removed only after the swap.
  QString source = tempPath;
  bool ownCopy = false;
  if (!SameFileSystem(tempPath, posixio::FolderOf(target))) {
    source = CreateSiblingTempFile(target, error);
    if (source.isEmpty())
      return false;
    ownCopy = true;
  }
  const auto dropOwnCopy = [&] {
    if (ownCopy)
      ::unlink(QFile::encodeName(source).constData());
  };

  TUniqueFd fd(::open(QFile::encodeName(source).constData(),
                      (ownCopy ? O_WRONLY : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.IsValid()) {
    dropOwnCopy();
    return FailErrno(error, QStringLiteral("Cannot open"), source, errno);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    dropOwnCopy();
    return Fail(error, QStringLiteral("\"%1\" is not a regular file").arg(source));
  }
  if (ownCopy) {
    if (!posixio::CopyFileInto(tempPath, fd.Get())) {
      const int err = errno;
      dropOwnCopy();
      return FailErrno(error, QStringLiteral("Cannot copy to"), source, err);
    }
  }
  if (!PrepareReplacement(fd.Get(), source, state, keepDate, error)) {
    dropOwnCopy();
    return false;
  }
  if (const int err = fd.Close(); err != 0) {
    dropOwnCopy();
    return FailErrno(error, QStringLiteral("Cannot close"), source, err);
  }
  if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
    const int err = errno;
    dropOwnCopy();
    return FailErrno(error, QStringLiteral("Cannot replace"), target, err);
  }
  if (ownCopy)
    ::unlink(QFile::encodeName(tempPath).constData());
  if (const int err = posixio::FsyncFolder(posixio::FolderOf(target)); err != 0)
    return FailErrno(error, QStringLiteral("Replaced, but cannot flush the folder of"), target,
                     err);
  return true;
}

bool ReplaceFileContents(const QString& target, const QByteArray& data, bool keepDate,
                         QString* error)
{
  if (target.isEmpty())
    return Fail(error, QStringLiteral("No file name given"));
  TTargetState state;
  if (!ReadTargetState(target, &state, error))
    return false;
  const QString temp = CreateSiblingTempFile(target, error);
  if (temp.isEmpty())
    return false;
  bool ok = false;
  {
    TUniqueFd fd(::open(QFile::encodeName(temp).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsValid())
      FailErrno(error, QStringLiteral("Cannot open"), temp, errno);
    else if (!posixio::WriteAll(fd.Get(), data.constData(), data.size()))
      FailErrno(error, QStringLiteral("Cannot write"), temp, errno);
    else if (const int err = fd.Close(); err != 0)
      FailErrno(error, QStringLiteral("Cannot write"), temp, err);
    else
      ok = true;
  }
  if (ok)
    ok = ReplaceFileWithTemp(temp, target, keepDate, error);
  if (!ok)
    ::unlink(QFile::encodeName(temp).constData());
  return ok;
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
