#pragma once
// Small POSIX building blocks shared by the file object, the file helpers and
// the file replacement: an owning descriptor, exclusive creation of unique
// files, folder flushes and the texts of system errors.
#include <QString>

#include <sys/types.h>

namespace posixio {

// Closes its descriptor when it goes out of scope.
class TUniqueFd {
public:
  TUniqueFd() = default;
  explicit TUniqueFd(int fd) : fFd(fd) {}
  ~TUniqueFd() { Reset(); }
  TUniqueFd(TUniqueFd&& other) noexcept : fFd(other.Release()) {}
  TUniqueFd& operator=(TUniqueFd&& other) noexcept
  {
    if (this != &other)
      Reset(other.Release());
    return *this;
  }
  TUniqueFd(const TUniqueFd&) = delete;
  TUniqueFd& operator=(const TUniqueFd&) = delete;

  [[nodiscard]] int Get() const { return fFd; }
  [[nodiscard]] bool IsValid() const { return fFd >= 0; }
  int Release()
  {
    const int fd = fFd;
    fFd = -1;
    return fd;
  }
  void Reset(int fd = -1);
  // Closes now and reports the error close(2) gives (0 when none).
  int Close();

private:
  int fFd = -1;
};

// Opens an existing regular file (links followed) with `flags` (O_RDONLY or
// O_RDWR, plus O_CLOEXEC), as TRegularFile::Open does: a folder, a pipe or a
// device is refused with errno EISDIR or ENXIO, never opened. -1 on failure.
int OpenRegularFile(const QString& path, int flags);

// The system's text for an errno value.
QString ErrnoText(int err);

// Writes all bytes, going on after interruptions; false with errno set.
bool WriteAll(int fd, const char* data, qsizetype size);
// Appends the bytes of the file `source` (opened as OpenRegularFile does) to
// an open descriptor; false with errno set.
bool CopyFileInto(const QString& source, int targetFd);
// The same from an open descriptor's position to its end.
bool CopyFileInto(int sourceFd, int targetFd);

// Creates a new file named prefix + 6 random characters + suffix in `folder`
// with O_EXCL and mode 0600, opened read-write; never follows a link. Returns
// the descriptor and the path, or -1 with errno set.
int CreateExclusiveFile(const QString& folder, const QString& prefix, const QString& suffix,
                        QString* path);

// fsync(2) of a folder, so that a rename or a new name in it is on disk.
// Returns 0 or the errno value (file systems that cannot flush folders count
// as success).
int FsyncFolder(const QString& folder);

// The mode a newly created file gets: 0666 less the process's umask.
mode_t DefaultNewFileMode();

// The folder part of a path as written (no links resolved), "." for a bare
// name.
QString FolderOf(const QString& path);

}  // namespace posixio
