/*
 * Keeps one open file behind Boolean calls. An open finds or creates the file, takes a
 * non-blocking flock on its descriptor and hands that to Attach, which wraps it in the QFile the
 * later calls work through. Some of those use the QFile and others the raw descriptor; they agree
 * on the position because the stream is unbuffered. Only the opens set FError here, so a failed
 * read, write or seek leaves it as it was.
 */
#include "core/files/file_object.h"

#include "core/date_time.h"
#include "core/files/posix_io.h"
#include "core/files/regular_file.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Must fit an int: StreamToFile narrows each chunk length to int for Write.
constexpr std::int64_t kCopyBuffer = 1048576;

// The advisory lock that stands for the sharing mode; 0 or the errno value.
int LockFor(int fd, TFileShare share)
{
  if (::flock(fd, (share == fsNone ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
    return 0;
  if (errno == EWOULDBLOCK)
    return EBUSY;
  // File systems without flock: sharing cannot be told, the open stands.
  return 0;
}

// Whether one of our processes holds the file open (any lock on it).
bool HeldByAnother(const QString& name)
{
  // The probe has an open file description of its own, so its lock attempt conflicts even with a
  // lock taken elsewhere in this same process. A lock it does gain ends when the probe closes on
  // return.
  const TRegularOpen probe = TRegularFile::Open(name, O_RDONLY, TLinkRule::NoFollow);
  if (!probe.IsOpen())
    return false;
  return ::flock(probe.Fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace

TFile::TFile(const QString& AFileName) : FFileName(AFileName) {}

TFile::~TFile()
{
  TFile::Close();
}

int TFile::Handle() const
{
  return fStream ? fStream->handle() : -1;
}

// Owns fd from the call on: a failure closes it here, a success leaves that to the QFile.
bool TFile::Attach(int fd)
{
  auto file = std::make_unique<QFile>();
  // Unbuffered: every read and write goes straight to the descriptor, so the
  // position seen through Stream() and through this object is one.
  if (!file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    FError = EBADF;
    return false;
  }
  fStream = std::move(file);
  FError = 0;
  return true;
}

// The former file is closed first, so a failed open leaves the object closed.
bool TFile::OpenExisting(bool write, TFileShare share)
{
  Close();
  if (FFileName == u"<none>")
    return false;
  TRegularOpen file = TRegularFile::Open(FFileName, write ? O_RDWR : O_RDONLY);
  if (!file.IsOpen()) {
    // A name that names no file, or a folder, leaves the last error as it
    // was: there was nothing to open.
    if (file.Found && file.Error != EISDIR)
      FError = file.Error;
    return false;
  }
  // On a refused lock the descriptor is closed by the destructor of `file`.
  if (const int err = LockFor(file.Fd.Get(), share); err != 0) {
    FError = err;
    return false;
  }
  return Attach(file.Fd.Release());
}

bool TFile::OpenRead(TFileShare Share)
{
  return OpenExisting(false, Share);
}

bool TFile::OpenWrite(TFileShare Share)
{
  return OpenExisting(true, Share);
}

bool TFile::OpenReadShareDenyNone()
{
  return OpenRead(fsReadWrite);
}

bool TFile::OpenCreate()
{
  Close();
  const QByteArray name = QFile::encodeName(FFileName);
  struct stat st {};
  // lstat sees a link itself, not its target; a link is no regular file, so it is unlinked and the
  // target stays untouched.
  if (!FFileName.isEmpty() && ::lstat(name.constData(), &st) == 0) {
    // A file another instance has open, or one the user protected against
    // writing, is not swept away by a new name: it is opened and emptied,
    // which fails where writing it is not allowed.
    const bool keep = S_ISREG(st.st_mode) &&
                      (HeldByAnother(FFileName) || ::access(name.constData(), W_OK) != 0);
    if (keep || ::unlink(name.constData()) != 0) {
      // A folder shows why this is set beforehand: unlink fails, OpenWrite refuses a folder
      // without touching FError, and the errno of unlink remains.
      FError = keep ? EACCES : errno;  // kept unless the open itself tells more
      if (!OpenWrite(fsReadWrite))
        return false;
    }
  }
  if (!IsOpen()) {
    // The name may have been taken again since the check: O_NOFOLLOW refuses a link, and
    // O_NONBLOCK keeps the open from waiting on a special file.
    posixio::TUniqueFd fd(::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW |
                                                       O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.IsValid()) {
      FError = errno;
      return false;
    }
    struct stat created {};
    if (::fstat(fd.Get(), &created) != 0 || !S_ISREG(created.st_mode)) {
      FError = ENXIO;
      return false;
    }
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    if (const int err = LockFor(fd.Get(), fsRead); err != 0) {
      FError = err;
      return false;
    }
    if (!Attach(fd.Release()))
      return false;
  }
  // Empties an old file that was kept; a newly created one is empty already. The lock is held by
  // now.
  if (::ftruncate(Handle(), 0) != 0) {
    FError = errno;
    Close();
    return false;
  }
  return IsOpen();
}

bool TFile::Reset()
{
  if (IsOpen())
    return Seek(0, soBeginning);
  return OpenWrite(fsRead);
}

bool TFile::TruncateFile()
{
  return SetEndOfFile();
}

bool TFile::Seek(std::int64_t Position, TSeekOrigin Origin)
{
  if (!IsOpen())
    return false;
  std::int64_t base = 0;
  if (Origin == soCurrent)
    base = fStream->pos();
  else if (Origin == soEnd)
    base = fStream->size();
  // base is never negative, so only a positive Position can overflow the sum.
  if ((Position > 0 && base > INT64_MAX - Position))
    return false;
  // With a size of 100 and soEnd, Position -30 gives 70, while -130 gives -30 and is refused.
  const std::int64_t target = base + Position;
  return target >= 0 && fStream->seek(target);
}

bool TFile::Write(const void* Buffer, int Size)
{
  if (!IsOpen() || Size < 0 || (Size > 0 && !Buffer))
    return false;
  if (Size == 0)
    return true;
  return fStream->write(static_cast<const char*>(Buffer), Size) == Size;
}

bool TFile::Read(void* Buffer, int Size)
{
  if (!IsOpen() || Size < 0 || (Size > 0 && !Buffer))
    return false;
  if (Size == 0)
    return true;
  // A short read is a failure, yet its bytes are in Buffer and the position has moved: asking for
  // 16 with 10 left gives false after reading 10.
  return fStream->read(static_cast<char*>(Buffer), Size) == Size;
}

bool TFile::Close()
{
  // Destroying the QFile closes the descriptor, which also drops the lock. FError and FHdStack are
  // kept.
  fStream.reset();
  return true;
}

QString TFile::GetErrorMessage() const
{
  return posixio::ErrnoText(FError);
}

std::int64_t TFile::Size() const
{
  return IsOpen() ? fStream->size() : 0;
}

std::int64_t TFile::FilePos() const
{
  return IsOpen() ? fStream->pos() : 0;
}

std::int32_t TFile::Date() const
{
  if (!IsOpen())
    return 0;
  struct stat st {};
  if (::fstat(Handle(), &st) != 0)
    return -1;
  const std::int64_t ms =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return datetime::DateTimeToFileDate(datetime::LocalFromEpochMs(ms));
}

bool TFile::SetDate(std::int32_t Value)
{
  if (!IsOpen() || !datetime::IsValidFileDate(Value))
    return false;
  const std::int64_t ms = datetime::EpochMsFromLocal(datetime::FileDateToDateTime(Value));
  std::int64_t sec = ms / 1000, rest = ms % 1000;
  // Division rounds toward zero, but tv_nsec must not be negative: -1500 ms gives -1 and -500,
  // corrected to -2 s and 500 ms.
  if (rest < 0) {
    --sec;
    rest += 1000;
  }
  // The first entry is the access time, which UTIME_OMIT leaves alone.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(sec), static_cast<long>(rest * 1000000)}};
  return ::futimens(Handle(), times) == 0;
}

bool TFile::FlushFileBuffers()
{
  return IsOpen() && ::fsync(Handle()) == 0;
}

bool TFile::SetEndOfFile()
{
  // A position past the end lengthens the file with zero bytes instead of cutting it.
  return IsOpen() && ::ftruncate(Handle(), fStream->pos()) == 0;
}

bool TFile::GetFileInfo(struct stat& FileInfo) const
{
  return IsOpen() && ::fstat(Handle(), &FileInfo) == 0;
}

bool TFile::WriteMarkHeader(const void* Buffer, int Size)
{
  // The position is taken before Write moves it. Only the pointer to the header is stored, not its
  // bytes.
  const THeaderSaveInfo info{Buffer, Size, FilePos()};
  const bool ok = IsOpen() && Write(Buffer, Size);
  if (ok)
    FHdStack.push_back(info);
  return ok;
}

bool TFile::UpdateHeader(std::int32_t& TotalSize)
{
  if (!IsOpen() || FHdStack.empty())
    return false;
  const THeaderSaveInfo info = FHdStack.back();
  // Popped before the checks below, so a failed update uses up its entry too.
  FHdStack.pop_back();
  const std::int64_t here = FilePos();
  const std::int64_t total = here - info.FPos;
  if (total < 0 || total > INT32_MAX)
    return false;
  // Must precede the rewrite, as TotalSize may lie inside info.Buffer. A header at 100 with the
  // position now at 250 gives 150, the header's own bytes included.
  TotalSize = static_cast<std::int32_t>(total);
  const bool rewritten = Seek(info.FPos, soBeginning) && Write(info.Buffer, info.Size);
  // Tried even after a failed rewrite, so that later writes go on at the end of the data.
  const bool back = Seek(here, soBeginning);
  return rewritten && back;
}

std::int64_t TFile::StreamToFile(QIODevice* Source, std::int64_t Count)
{
  if (!IsOpen() || !Source || Count < 0)
    return 0;
  const bool whole = Count == 0;
  if (whole && !Source->seek(0))
    return 0;
  std::vector<char> buffer(static_cast<std::size_t>(kCopyBuffer));
  std::int64_t copied = 0;
  while (whole || copied < Count) {
    // A Count of 2500000 asks for 1048576 twice and then 402848, if each read is filled.
    const std::int64_t want = whole ? kCopyBuffer : std::min(kCopyBuffer, Count - copied);
    const qint64 got = Source->read(buffer.data(), want);
    // A chunk that fails to be written whole is not counted, though part of it may be in the file.
    if (got <= 0 || !Write(buffer.data(), static_cast<int>(got)))
      break;
    copied += got;
  }
  return copied;
}

std::int64_t TFile::FileToStream(QIODevice* Target, std::int64_t Count)
{
  if (!IsOpen() || !Target || Count < 0)
    return 0;
  const bool whole = Count == 0;
  if (whole && !Seek(0, soBeginning))
    return 0;
  std::vector<char> buffer(static_cast<std::size_t>(kCopyBuffer));
  std::int64_t copied = 0;
  while (whole || copied < Count) {
    const std::int64_t want = whole ? kCopyBuffer : std::min(kCopyBuffer, Count - copied);
    // Read() would report the shorter last chunk as a failure, so the stream is read directly.
    const qint64 got = fStream->read(buffer.data(), want);
    if (got <= 0 || Target->write(buffer.data(), got) != got)
      break;
    copied += got;
  }
  return copied;
}

bool TFile::WriteString(const QString& S)
{
  // The limit is in code units; twice INT_MAX / 2 still fits the int that Write takes.
  if (S.size() > INT_MAX / 2)
    return false;
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    // The units already lie in file order here, so no copy is needed: "Ab" is written as 41 00 62
    // 00.
    return Write(S.utf16(), static_cast<int>(S.size() * 2));
  } else {
    QByteArray bytes(S.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(S.utf16(), S.size(), bytes.data());
    return WriteBytes(bytes);
  }
}

bool TFile::WriteString(const QByteArray& S)
{
  return WriteBytes(S);
}

bool TFile::WriteBytes(const QByteArray& B)
{
  if (B.size() > INT_MAX)
    return false;
  return Write(B.constData(), static_cast<int>(B.size()));
}

QIODevice* TFile::Stream() const
{
  // Still owned by this object: the pointer dangles after Close or the next open, and is null
  // while closed.
  return fStream.get();
}
