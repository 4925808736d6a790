#include "music/tags/tag_file_writer.h"

#include "core/file_replace.h"
#include "core/files/posix_io.h"
#include "music/tags/id3v1_tag.h"
#include "music/tags/id3v2_frames.h"
#include "music/tags/tag_io.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Exactly `count` bytes at `offset`; false on a read error or an early end.
bool ReadAt(int fd, qint64 offset, qint64 count, QByteArray& out)
{
  out.resize(count);
  qint64 done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, out.data() + done, static_cast<size_t>(count - done),
                                offset + done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    done += got;
  }
  return true;
}

// Gives the file's owner the right to write it, as a tag write does to a
// read-only file, and puts the old mode back when the write then fails.
class TWritableGuard {
public:
  TWritableGuard() = default;
  TWritableGuard(const TWritableGuard&) = delete;
  TWritableGuard& operator=(const TWritableGuard&) = delete;
  ~TWritableGuard()
  {
    // Undoing our own change on a path that already fails: nothing more to
    // report when even that is refused.
    if (FChanged)
      (void)::chmod(FPath.constData(), FMode);
  }

  bool Make(const QString& fileName)
  {
    FPath = QFile::encodeName(fileName);
    struct stat info {};
    if (FPath.isEmpty() || ::stat(FPath.constData(), &info) != 0 || !S_ISREG(info.st_mode))
      return false;
    if (info.st_mode & S_IWUSR)
      return true;
    FMode = info.st_mode & 07777;
    if (::chmod(FPath.constData(), FMode | S_IWUSR) != 0)
      return false;
    FChanged = true;
    return true;
  }

  void Keep() { FChanged = false; }

private:
  QByteArray FPath;
  mode_t FMode = 0;
  bool FChanged = false;
};

}  // namespace

bool TTagFileWriter::Open(const QString& fileName)
{
  FFileName = fileName;
  FBeginsWithID3 = false;
  FID3v2.clear();
  FID3v1.clear();
  // The readers of the old tags and the stream read through the same open
  // file, which never waits on a pipe of that name.
  if (!FFile.Open(fileName))
    return false;
  const int fd = FFile.Handle();
  FStat = FFile.Status();
  const qint64 size = FStat.st_size;
  QByteArray header;
  if (size >= kID3v2HeaderSize) {
    if (!ReadAt(fd, 0, kID3v2HeaderSize, header))
      return false;
    FBeginsWithID3 = header.startsWith("ID3");
  }
  const qint64 tagSize = FBeginsWithID3 ? ID3v2TotalSize(header, size) : 0;
  if (tagSize > 0 && !ReadAt(fd, 0, tagSize, FID3v2))
    return false;
  // An ID3v1 block inside the ID3v2 tag is part of that tag.
  if (size >= TID3v1::kTagSize && size - TID3v1::kTagSize >= tagSize) {
    QByteArray block;
    if (!ReadAt(fd, size - TID3v1::kTagSize, TID3v1::kTagSize, block))
      return false;
    if (block.startsWith("TAG"))
      FID3v1 = block;
  }
  return true;
}

bool TTagFileWriter::Write(const QByteArray& head, bool headInPlace,
                           const std::optional<QByteArray>& tail, const TCheck& check)
{
  FRefused = false;
  if (FFile.Handle() < 0)
    return false;
  headInPlace = headInPlace && !FID3v2.isEmpty() && head.size() == FID3v2.size();
  const bool headChanged = !headInPlace || head != FID3v2;
  const bool tailInPlace = !tail || (!FID3v1.isEmpty() && tail->size() == FID3v1.size());
  const bool tailChanged = tail && *tail != FID3v1;
  bool written = false;
  // Two regions written one after the other can be left half done, one tag
  // new and the other old; so only a change to one region, within the
  // file's length, is written where it stands.
  if (headInPlace && tailInPlace && !(headChanged && tailChanged)) {
    if (headChanged) {
      written = WriteInPlace(0, FID3v2, head);
    } else if (tailChanged) {
      written = WriteInPlace(FStat.st_size - FID3v1.size(), FID3v1, *tail);
    } else {
      // Nothing to write; a read-only file still ends up writable, as after
      // any save.
      TWritableGuard writable;
      written = writable.Make(FFileName);
      writable.Keep();
    }
  } else {
    written = Rebuild(head, tail, check);
  }
  if (written)
    RemoveStaleSaves();
  return written;
}

bool TTagFileWriter::Unchanged(int fd) const
{
  struct stat now {};
  return ::fstat(fd, &now) == 0 && now.st_dev == FStat.st_dev && now.st_ino == FStat.st_ino &&
         now.st_size == FStat.st_size && now.st_mtim.tv_sec == FStat.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == FStat.st_mtim.tv_nsec;
}

bool TTagFileWriter::WriteInPlace(qint64 offset, const QByteArray& before,
                                  const QByteArray& after)
{
  TWritableGuard writable;
  if (!writable.Make(FFileName))
    return false;
  posixio::TUniqueFd fd(posixio::OpenRegularFile(FFileName, O_RDWR | O_CLOEXEC));
  QByteArray now;
  // The new bytes were made from what Open read: they go only over those.
  if (!fd.IsValid() || !Unchanged(fd.Get()) || !ReadAt(fd.Get(), offset, before.size(), now) ||
      now != before)
    return false;
  if (!music_io::WriteAllAt(fd.Get(), after.constData(), after.size(), offset) ||
      ::fsync(fd.Get()) != 0) {
    // Put back what stood there; the failure is what gets reported.
    if (music_io::WriteAllAt(fd.Get(), before.constData(), before.size(), offset))
      (void)::fsync(fd.Get());
    return false;
  }
  writable.Keep();
  // The bytes are on disk; an error of close(2) cannot take them back.
  (void)fd.Close();
  return true;
}

bool TTagFileWriter::Rebuild(const QByteArray& head, const std::optional<QByteArray>& tail,
                             const TCheck& check)
{
  const qint64 audioStart = FID3v2.size();
  const qint64 audioEnd = tail && !FID3v1.isEmpty() ? FStat.st_size - FID3v1.size()
                                                    : static_cast<qint64>(FStat.st_size);
  // Writable first, so that the new file, which takes the original's mode,
  // is writable too.
  TWritableGuard writable;
  if (!writable.Make(FFileName))
    return false;
  // The new file is written through the descriptor that made it, and
  // dropped when anything fails before it takes the original's place.
  TSiblingFile temp = TSiblingFile::Create(FFileName);
  if (!temp.IsOpen() || !temp.Write(head))
    return false;
  constexpr qint64 kChunk = 1 << 20;
  std::vector<char> buffer(kChunk);
  for (qint64 in = audioStart; in < audioEnd;) {
    const ssize_t got = ::pread(FFile.Handle(), buffer.data(),
                                static_cast<size_t>(std::min(kChunk, audioEnd - in)), in);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0 || !temp.Write(buffer.data(), got))
      return false;
    in += got;
  }
  if (tail && !temp.Write(*tail))
    return false;
  if (check) {
    TFileWindow rebuilt(temp.Handle());
    if (!rebuilt.isOpen() || !check(rebuilt)) {
      FRefused = true;
      return false;
    }
  }
  // A file written to while we copied would lose that write.
  if (!Unchanged(FFile.Handle()))
    return false;
  // The folder is flushed after the rename: when only that failed, the new
  // file already stands in the old one's place.
  if (!temp.Commit(false).Replaced())
    return false;
  writable.Keep();
  return true;
}

void TTagFileWriter::RemoveStaleSaves() const
{
  // The folder of the file written, beside which its saves made their
  // files: where a followed link leads. What a killed save of any song
  // there left goes; each proves itself a save's own (RemoveStaleSiblingsIn).
  const QString written = ResolveLinkedFile(FFileName);
  if (written.isEmpty())
    return;
  const QString own = QFileInfo(written).fileName();
  RemoveStaleSiblingsIn(posixio::FolderOf(written), [&](const QString& name) {
    return name == own || name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
  });
}
