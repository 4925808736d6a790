#include "core/files/regular_file.h"

#include "core/files/file_helpers.h"
#include "core/files/posix_io.h"

#include <cerrno>
#include <sys/stat.h>

TRegularFile::~TRegularFile() = default;

bool TRegularFile::OpenRead(const QString& fileName, QString* error, OpenMode mode)
{
  close();
  FName = fileName;
  const auto fail = [error](const QString& reason) {
    if (error)
      *error = reason;
    return false;
  };
  const QString notRegular = QStringLiteral("It is not a regular file.");
  if (fileName.isEmpty())
    return fail(posixio::ErrnoText(ENOENT));
  // Judged before the open, so that a device is never opened at all; the
  // open never waits and checks again what it got, in case the name was
  // given to something else meanwhile.
  struct stat st {};
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
    return fail(posixio::ErrnoText(errno));
  if (!S_ISREG(st.st_mode))
    return fail(notRegular);
  posixio::TUniqueFd fd(OpenFileHandleRead(fileName));
  if (!fd.IsValid())
    return fail(errno == ENXIO || errno == EISDIR ? notRegular : posixio::ErrnoText(errno));
  if (!open(fd.Get(), mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return fail(errorString());
  fd.Release();
  return true;
}

QString TRegularFile::fileName() const
{
  return FName;
}
