#include "core/files/regular_file.h"

#include <cerrno>
#include <fcntl.h>

namespace {

// The errno value that stands for an entry of this kind that is no regular
// file.
int KindError(mode_t mode)
{
  if (S_ISDIR(mode))
    return EISDIR;
  if (S_ISLNK(mode))
    return ELOOP;
  return ENXIO;
}

}  // namespace

QString TRegularOpen::Reason() const
{
  if (Found && S_ISLNK(Status.st_mode))
    return QStringLiteral("It is a symbolic link.");
  if (Error == EISDIR || Error == ENXIO)
    return QStringLiteral("It is not a regular file.");
  return posixio::ErrnoText(Error);
}

TRegularOpen TRegularFile::Open(const QString& fileName, int flags, TLinkRule links)
{
  TRegularOpen result;
  if (fileName.isEmpty()) {
    result.Error = ENOENT;
    return result;
  }
  const QByteArray name = QFile::encodeName(fileName);
  const bool follow = links == TLinkRule::Follow;
  // Judged before the open, so that a device is never opened at all.
  if ((follow ? ::stat(name.constData(), &result.Status)
              : ::lstat(name.constData(), &result.Status)) != 0) {
    result.Error = errno;
    return result;
  }
  result.Found = true;
  if (!S_ISREG(result.Status.st_mode)) {
    result.Error = KindError(result.Status.st_mode);
    return result;
  }
  // The open never waits, and what it got is checked again: the name may
  // have been given to a pipe or a link meanwhile.
  const int openFlags = flags | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  result.Fd.Reset(::open(name.constData(), openFlags));
  if (!result.Fd.IsValid()) {
    result.Error = errno;
    return result;
  }
  if (::fstat(result.Fd.Get(), &result.Status) != 0) {
    result.Error = errno;
    result.Fd.Reset();
    return result;
  }
  if (!S_ISREG(result.Status.st_mode)) {
    result.Error = KindError(result.Status.st_mode);
    result.Fd.Reset();
    return result;
  }
  // Only the status flags count here (the access mode and the others are
  // ignored): the ones asked for, without O_NONBLOCK.
  ::fcntl(result.Fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  return result;
}

TRegularFile::~TRegularFile() = default;

bool TRegularFile::OpenRead(const QString& fileName, QString* error, OpenMode mode)
{
  return OpenRead(fileName, TLinkRule::Follow, error, mode);
}

bool TRegularFile::OpenRead(const QString& fileName, TLinkRule links, QString* error,
                            OpenMode mode)
{
  close();
  FName = fileName;
  const auto fail = [error](const QString& reason) {
    if (error)
      *error = reason;
    return false;
  };
  TRegularOpen opened = Open(fileName, O_RDONLY, links);
  if (!opened.IsOpen())
    return fail(opened.Reason());
  if (!open(opened.Fd.Get(), mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return fail(errorString());
  opened.Fd.Release();
  FStatus = opened.Status;
  return true;
}

void TRegularFile::close()
{
  QFile::close();
  FStatus = {};
}

QString TRegularFile::fileName() const
{
  return FName;
}
