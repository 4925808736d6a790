#include "music/tags/file_window.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

TFileWindow::TFileWindow(int fd) : FFd(fd)
{
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0)
    return;
  FSize = info.st_size;
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TFileWindow::TFileWindow(int fd, qint64 size) : FFd(fd), FSize(size)
{
  if (fd >= 0 && size >= 0)
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 TFileWindow::ReadAt(qint64 offset, char* data, qint64 count) const
{
  qint64 done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(FFd, data + done, static_cast<size_t>(count - done), offset + done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return done > 0 ? done : -1;
    if (got == 0)
      break;  // the file is shorter now than it was
    done += got;
  }
  return done;
}

qint64 TFileWindow::readData(char* data, qint64 maxSize)
{
  const qint64 at = pos();
  if (at >= FSize || maxSize <= 0)
    return 0;
  const qint64 count = std::min(maxSize, FSize - at);
  if (count > kWindowSize)
    return ReadAt(at, data, count);
  auto window = std::find_if(FWindows.begin(), FWindows.end(), [&](const TWindow& w) {
    return at >= w.Start && at + count <= w.Start + w.Bytes.size();
  });
  if (window == FWindows.end()) {
    window = std::min_element(FWindows.begin(), FWindows.end(),
                              [](const TWindow& a, const TWindow& b) { return a.Used < b.Used; });
    // Near the end a window ends with the file, so that the blocks read
    // there from the back (the ID3v1 tag, then the encoder's signature
    // before it) come with one read.
    window->Start = std::max<qint64>(0, std::min(at, FSize - kWindowSize));
    window->Bytes.resize(std::min(kWindowSize, FSize - window->Start));
    const qint64 got = ReadAt(window->Start, window->Bytes.data(), window->Bytes.size());
    window->Bytes.resize(std::max<qint64>(0, got));
    if (got < 0)
      return -1;
  }
  window->Used = ++FReads;
  const qint64 from = at - window->Start;
  const qint64 n = std::clamp<qint64>(window->Bytes.size() - from, 0, count);
  std::memcpy(data, window->Bytes.constData() + from, static_cast<size_t>(n));
  return n;
}

bool TTagFileReader::Open(const QString& fileName, QString* error)
{
  FWindow.reset();
  // The window reads the descriptor itself, and its size is the one the
  // open found.
  FFile = TRegularFile::Open(fileName, O_RDONLY);
  if (!FFile.IsOpen()) {
    if (error)
      *error = FFile.Reason();
    return false;
  }
  FWindow = std::make_unique<TFileWindow>(FFile.Fd.Get(), FFile.Status.st_size);
  return true;
}

bool ReadTagFile(const QString& fileName, const std::function<bool(QIODevice&)>& read)
{
  TTagFileReader file;
  return file.Open(fileName) && read(file.Device());
}
