/*
 * Reads a whole file, or all that another device gives, into one byte array. Both constructors end
 * in ReadAll, which takes the size from fstat and then fills the buffer straight from the
 * descriptor. WholeStreamData chooses the way by the kind of device: a buffer's own array, a
 * TFileMapping for a regular file, or a copy in chunks.
 */
#include "imaging/readers/file_mapping.h"

#include "core/files/regular_file.h"
#include "imaging/graphic.h"

#include <QBuffer>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

[[noreturn]] void MappingError(const QString& fileName, const QString& reason)
{
  // Both texts go into one arg call, so a %2 inside the file name is not taken for a place marker.
  throw EGraphicFileError(QStringLiteral("Cannot map file \"%1\". %2").arg(fileName, reason));
}

QString SystemReason(int error)
{
  return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

TFileMapping::TFileMapping(const QString& fileName) : FFileName(fileName)
{
  TRegularFile file;
  QString reason;
  if (!file.OpenRead(fileName, &reason, QIODevice::Unbuffered))
    throw EGraphicFileError::CannotOpen(fileName, reason);
  ReadAll(file);
}

TFileMapping::TFileMapping(QFileDevice& file) : FFileName(file.fileName())
{
  ReadAll(file);
}

void TFileMapping::ReadAll(QFileDevice& file)
{
  const int fd = file.handle();
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0)
    MappingError(FFileName, fd < 0 ? QStringLiteral("The file is not open.") : SystemReason(errno));
  if (!S_ISREG(info.st_mode))
    MappingError(FFileName, QStringLiteral("It is not a regular file."));
  if (info.st_size <= 0)
    MappingError(FFileName, QStringLiteral("The file is empty."));
  if (file.isWritable())
    file.flush();
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  try {
    FData.resize(static_cast<qsizetype>(info.st_size));
  } catch (const std::bad_alloc&) {
    MappingError(FFileName, QStringLiteral("Not enough memory."));
  }
  // pread keeps the device's position; a file that shrinks meanwhile gives
  // fewer bytes, never a fault.
  qsizetype done = 0;
  while (done < FData.size()) {
    // One pread may return less than asked: Linux moves at most 2,147,479,552 bytes a call, so a 3
    // GiB file takes at least two rounds, each starting at done.
    const ssize_t n = ::pread(fd, FData.data() + done, std::size_t(FData.size() - done), done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      MappingError(FFileName, SystemReason(errno));
    if (n == 0)
      break;
    done += n;
  }
  FData.truncate(done);
  if (FData.isEmpty())
    MappingError(FFileName, QStringLiteral("The file is empty."));
}

QByteArray WholeStreamData(QIODevice& stream)
{
  if (const auto* buffer = qobject_cast<QBuffer*>(&stream))
    return buffer->data();
  if (auto* file = qobject_cast<QFileDevice*>(&stream); file && file->handle() >= 0) {
    struct stat info {};
    // A pipe or character device opened as a file has no size to read by; it goes on to the
    // chunked copy below instead of raising an error in ReadAll.
    if (::fstat(file->handle(), &info) == 0 && S_ISREG(info.st_mode))
      return TFileMapping(*file).Bytes();
  }
  // Any other device: copied from its beginning where it can go back there.
  if (!stream.isSequential())
    stream.seek(0);
  QByteArray data;
  constexpr qint64 kChunk = 1 << 20;
  for (;;) {
    const QByteArray chunk = stream.read(kChunk);
    if (chunk.isEmpty())
      break;
    data.append(chunk);
  }
  return data;
}
