/*
 * Wraps POSIX calls for descriptors, copying, unique files and folder flushes. Functions that
 * return a descriptor or a bool leave the reason of a failure in errno, whereas TUniqueFd::Close
 * and FsyncFolder return the errno value itself. Existing files are opened by name through
 * TRegularFile::Open, and a descriptor returned as a plain int belongs to the caller.
 */
#include "core/files/posix_io.h"

#include "core/files/regular_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace posixio {

// An error from close is dropped here; Close() reports it. Must not be given the descriptor
// already held, which would be closed and then kept.
void TUniqueFd::Reset(int fd)
{
  if (fFd >= 0)
    ::close(fFd);
  fFd = fd;
}

int TUniqueFd::Close()
{
  if (fFd < 0)
    return 0;
  const int rc = ::close(fFd);
  // Given up even when close fails: Linux has released the number by then, and a second close
  // could hit another file.
  fFd = -1;
  return rc == 0 ? 0 : errno;
}

int OpenRegularFile(const QString& path, int flags)
{
  TRegularOpen file = TRegularFile::Open(path, flags);
  if (!file.IsOpen()) {
    errno = file.Error;
    return -1;
  }
  return file.Fd.Release();
}

QString ErrnoText(int err)
{
  return qt_error_string(err);
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
  while (size > 0) {
    // write may take only part: if 4 of 10 bytes go out, the next round starts 4 further on with 6
    // left.
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

bool CopyFileInto(const QString& source, int targetFd)
{
  const TRegularOpen in = TRegularFile::Open(source, O_RDONLY);
  if (!in.IsOpen()) {
    errno = in.Error;
    return false;
  }
  return CopyFileInto(in.Fd.Get(), targetFd);
}

bool CopyFileInto(int sourceFd, int targetFd)
{
  // The kernel copies without the bytes passing through this process (and
  // may share blocks); where it cannot, the bytes are read and written.
  for (;;) {
    // Null offsets make the call use and advance both descriptors' own positions, so the fallback
    // below goes on where the kernel stopped.
    const ssize_t n = ::copy_file_range(sourceFd, nullptr, targetFd, nullptr, std::size_t(1) << 30, 0);
    if (n == 0)
      return true;
    if (n > 0)
      continue;
    if (errno == EINTR)
      continue;
    // These errors mean the kernel cannot copy between this pair; EBADF is also its answer to a
    // target opened with O_APPEND, which plain writes accept. Others, such as ENOSPC, are final.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
        errno != EBADF && errno != EPERM)
      return false;
    break;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(sourceFd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (n == 0)
      return true;
    if (!WriteAll(targetFd, buffer.data(), n))
      return false;
  }
}

int CreateExclusiveFile(const QString& folder, const QString& prefix, const QString& suffix,
                        QString* path)
{
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString base = folder;
  if (!base.isEmpty() && !base.endsWith(u'/'))
    base += u'/';
  // A long prefix would push the name past NAME_MAX and every attempt would
  // fail the same way; keep the name well inside it.
  QString usedPrefix = prefix;
  // Measured in encoded bytes, since one character may take several. The six random characters
  // come on top, giving 206 at most.
  while (QFile::encodeName(usedPrefix + suffix).size() > 200)
    usedPrefix.chop(1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString name = usedPrefix;
    // The - 1 leaves out the terminating zero, so one of 62 characters is drawn.
    for (int i = 0; i < 6; ++i)
      name += QLatin1Char(kChars[QRandomGenerator::system()->bounded(int(sizeof(kChars) - 1))]);
    name += suffix;
    const QString full = base + name;
    // O_EXCL makes the test and the creation one step: a taken name gives EEXIST and another is
    // tried.
    const int fd = ::open(QFile::encodeName(full).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (path)
        *path = full;
      return fd;
    }
    if (errno != EEXIST)
      return -1;
  }
  errno = EEXIST;
  return -1;
}

int FsyncFolder(const QString& folder)
{
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  int err = 0;
  // Saved before the close below, which may change errno.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
    err = errno;
  ::close(fd);
  return err;
}

mode_t DefaultNewFileMode()
{
  // umask(2) can only be read by changing it, which races with other
  // threads creating files; the kernel shows it in /proc instead.
  mode_t mask = 022;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned value = 0;
      // Matches only the line with the mask, read as octal; without one the 022 above stands and
      // the result is 0644.
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value & 0777);
        break;
      }
    }
    std::fclose(f);
  }
  return 0666 & ~mask;
}

QString FolderOf(const QString& path)
{
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0)
    return QStringLiteral(".");
  // Cutting at the slash would leave an empty string for "/x", so the root is given by itself;
  // "a/b" gives "a".
  if (slash == 0)
    return QStringLiteral("/");
  return path.left(slash);
}

}  // namespace posixio
