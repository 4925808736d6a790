#include "platform/temp_siblings.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr time_t kStaleSeconds = 60;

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
  return QStringLiteral(".") + QFileInfo(target).fileName() + u'.';
}

int RemoveStaleSiblings(const QString& target)
{
  const QByteArray prefix = QFile::encodeName(SiblingTempPrefix(target));
  if (prefix.size() <= 2 || prefix.size() > kSiblingTempPrefixMaxBytes)
    return 0;
  const std::unique_ptr<DIR, TDirCloser> dir(
    ::opendir(QFile::encodeName(FolderPart(target)).constData()));
  if (!dir)
    return 0;
  const int dirFd = ::dirfd(dir.get());
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const uid_t me = ::geteuid();
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const char* name = entry->d_name;
    const std::size_t length = std::strlen(name);
    if (length != std::size_t(prefix.size()) + kSiblingTempRandomChars ||
        std::memcmp(name, prefix.constData(), std::size_t(prefix.size())) != 0)
      continue;
    bool pattern = true;
    for (std::size_t i = std::size_t(prefix.size()); i < length; ++i)
      pattern = pattern && IsRandomChar(name[i]);
    if (!pattern)
      continue;
    struct stat st {};
    // Never a link, a folder or another user's file, and never one that
    // changed within the last minute.
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != me || now.tv_sec - st.st_mtim.tv_sec <= kStaleSeconds)
      continue;
    if (::unlinkat(dirFd, name, 0) == 0)
      ++removed;
  }
  return removed;
}
