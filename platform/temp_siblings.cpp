#include "platform/temp_siblings.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// What tells our siblings' names from the others' (see SiblingTempPrefix).
constexpr char kMarkInName[] = ".picrova-";

QString FolderPart(const QString& path)
{
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0)
    return QStringLiteral(".");
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

bool IsRandomChar(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

struct TDirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

struct TFd {
  explicit TFd(int value) : fd(value) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd()
  {
    if (fd >= 0)
      ::close(fd);
  }
  int fd;
};

bool SameFile(const struct stat& a, const struct stat& b)
{
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

QString ResolveLinkedFile(const QString& path, QString* error)
{
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
    return path;  // nothing to follow; what is there is the caller's to judge
  char resolved[PATH_MAX];
  if (::realpath(name.constData(), resolved) != nullptr)
    return QFile::decodeName(resolved);
  const int err = errno;
  if (error) {
    if (err == ELOOP)
      *error = QStringLiteral("The link \"%1\" leads into a loop").arg(path);
    else if (err == ENOENT || err == ENOTDIR)
      *error = QStringLiteral("The link \"%1\" leads to nothing").arg(path);
    else
      *error = QStringLiteral("Cannot follow the link \"%1\": %2")
                 .arg(path, QString::fromLocal8Bit(std::strerror(err)));
  }
  return QString();
}

QString SiblingTempPrefix(const QString& target)
{
  QString name = QFileInfo(target).fileName();
  const auto prefix = [&] { return QStringLiteral(".") + name + QLatin1String(kMarkInName); };
  // Cut by whole characters: a lone half of a surrogate pair would not
  // encode back to the bytes it came from.
  while (!name.isEmpty() && QFile::encodeName(prefix()).size() > kSiblingTempPrefixMaxBytes) {
    name.chop(1);
    if (!name.isEmpty() && name.back().isHighSurrogate())
      name.chop(1);
  }
  return prefix();
}

int CreateSiblingTemp(const QString& target, TSiblingMark mark, QString* path)
{
  const QByteArray targetName = QFile::encodeName(QFileInfo(target).fileName());
  if (targetName.isEmpty()) {
    errno = EINVAL;
    return -1;
  }
  QString folder = FolderPart(target);
  if (!folder.endsWith(u'/'))
    folder += u'/';
  QByteArray pattern = QFile::encodeName(folder + SiblingTempPrefix(target)) + "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    return -1;
  // The mark goes on only under the lock: a sweep that sees it and gets the
  // lock knows the writer is gone. Where either is refused, the file is
  // simply not one a sweep may take.
  if (mark == TSiblingMark::Marked && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    (void)::fsetxattr(fd, kSiblingMarkAttribute, targetName.constData(),
                      std::size_t(targetName.size()), XATTR_CREATE);
  if (path)
    *path = QFile::decodeName(pattern);
  return fd;
}

void UnmarkSiblingTemp(int fd)
{
  // Unmarked files, and file systems without the attribute, say so; a mark
  // that could not be taken off stays on a name no sweep looks at.
  (void)::fremovexattr(fd, kSiblingMarkAttribute);
}

int RemoveStaleSiblingsIn(const QString& folder,
                          const std::function<bool(const QString& targetName)>& ours)
{
  const std::unique_ptr<DIR, TDirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
  if (!dir)
    return 0;
  const int dirFd = ::dirfd(dir.get());
  const uid_t me = ::geteuid();
  const std::size_t markLength = std::strlen(kMarkInName);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const char* name = entry->d_name;
    const std::size_t length = std::strlen(name);
    const std::size_t prefixLength = length - kSiblingTempRandomChars;
    if (length < 2 + markLength + kSiblingTempRandomChars || name[0] != '.' ||
        std::memcmp(name + prefixLength - markLength, kMarkInName, markLength) != 0 ||
        !std::all_of(name + prefixLength, name + length, IsRandomChar))
      continue;
    // Judged before it is opened, so that nothing but a regular file of
    // ours is; then through the descriptor, which the name must still be.
    struct stat named {}, st {};
    if (::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != me)
      continue;
    const TFd fd(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !SameFile(st, named))
      continue;
    char value[NAME_MAX + 1];
    const ssize_t got = ::fgetxattr(fd.fd, kSiblingMarkAttribute, value, sizeof value);
    if (got <= 0)
      continue;
    // The mark names the target; the name must be the one made for it.
    const QString targetName = QFile::decodeName(QByteArray(value, got));
    if (targetName.contains(u'/') ||
        QFile::encodeName(SiblingTempPrefix(targetName)) != QByteArray(name, qsizetype(prefixLength)) ||
        !ours(targetName))
      continue;
    // A write still going on holds its file.
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
      continue;
    struct stat now {};
    if (::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st))
      continue;
    if (::unlinkat(dirFd, name, 0) == 0)
      ++removed;
  }
  return removed;
}

int RemoveStaleSiblings(const QString& target)
{
  const QString own = QFileInfo(target).fileName();
  if (own.isEmpty())
    return 0;
  return RemoveStaleSiblingsIn(FolderPart(target),
                               [&](const QString& targetName) { return targetName == own; });
}
