/*
 * Stores one fixed-size record per text line in an index file that is either being written, being
 * read or closed. An open call sets the mode, CreateCacheWrapper may then put a memory block over
 * the file, and records follow in sequence, with FSetIndex as the number of the next one. FStream
 * owns the device chain while FFile merely points at the file at its bottom. A temporary index
 * survives the change from writing to reading and is deleted by Close, which the destructor calls.
 */
#include "printing/stream_idx.h"

#include "core/files/file_helpers.h"
#include "core/files/posix_io.h"
#include "printing/stream_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

// Fields are written one by one at offsets 0, 8 and 12, which makes 14 bytes without struct
// padding and the same file on any byte order.
void EncodeTextLineEntry(const TTextLineEntry& entry, char* out)
{
  qToLittleEndian<qint64>(entry.FilePos, out);
  qToLittleEndian<qint32>(entry.Color, out + 8);
  qToLittleEndian<quint16>(entry.Len, out + 12);
}

TTextLineEntry DecodeTextLineEntry(const char* in)
{
  TTextLineEntry entry;
  entry.FilePos = qFromLittleEndian<qint64>(in);
  entry.Color = qFromLittleEndian<qint32>(in + 8);
  entry.Len = qFromLittleEndian<quint16>(in + 12);
  return entry;
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "logs.d/app" becomes "logs.d/app.lox". With
  // neither character both are -1 and the extension is appended.
  if (dot > slash)
    return fileName.left(dot) + extension;
  return fileName + extension;
}

QString IndexFileNameFor(const QString& textFileName)
{
  return ChangeFileExt(textFileName, QStringLiteral(".lox"));
}

QString ExpandFileName(const QString& fileName)
{
  if (fileName.isEmpty())
    return fileName;
  // An absolute path keeps later reopening and deleting by name on the same file if the working
  // directory changes.
  return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

TStreamIdx::TStreamIdx(const QString& AFileName) : FFileName(ExpandFileName(AFileName)) {}

TStreamIdx::~TStreamIdx()
{
  Close();
}

void TStreamIdx::CloseStream()
{
  FStream.reset();  // a write cache passes on what it holds first
  FFile = nullptr;
  FCached = false;
  FStreamMode = TStreamMode::smNone;
}

void TStreamIdx::RemoveTempFile()
{
  if (FTempFile && !FFileName.isEmpty())
    ::unlink(QFile::encodeName(FFileName).constData());
  FTempFile = false;
}

void TStreamIdx::Close()
{
  CloseStream();
  RemoveTempFile();
}

void TStreamIdx::Adopt(std::unique_ptr<QFile> file, TStreamMode mode, int setIndex)
{
  FFile = file.get();
  FStream = std::move(file);
  FCached = false;
  FStreamMode = mode;
  FSetIndex = setIndex;
  FLastError = 0;
}

std::unique_ptr<QFile> TStreamIdx::OpenByName(bool forWriting)
{
  auto file = std::make_unique<QFile>(FFileName);
  // Reads jump from record to record; unbuffered, each is one small read.
  const QIODevice::OpenMode mode =
      forWriting ? QIODevice::ReadWrite : (QIODevice::ReadOnly | QIODevice::Unbuffered);
  if (!file->open(mode)) {
    FLastError = errno != 0 ? errno : EIO;
    return nullptr;
  }
  return file;
}

bool TStreamIdx::OpenCreate(bool exclusive)
{
  // This also deletes a temporary index of this object and clears its flag, so a file created next
  // under the same name is kept on Close.
  Close();
  if (FFileName.isEmpty())
    return false;
  QDir().mkpath(QFileInfo(FFileName).absolutePath());
  auto file = std::make_unique<QFile>(FFileName);
  if (exclusive) {
    const int fd = ::open(QFile::encodeName(FFileName).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      FLastError = errno;
      return false;
    }
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      FLastError = EIO;
      return false;
    }
  } else if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    FLastError = errno != 0 ? errno : EIO;
    return false;
  }
  Adopt(std::move(file), TStreamMode::smWrite, 0);
  return true;
}

bool TStreamIdx::OpenAppend()
{
  // A temporary index is reopened by name before its handle goes; the file
  // stays either way on Linux, and this object still removes it at the end.
  std::unique_ptr<QFile> file = OpenByName(true);
  CloseStream();
  if (!file)
    return false;
  // The size is taken after CloseStream, since a write cache may just have added its last records.
  // An incomplete record at the end is cut off: 45 bytes hold 3 records of 14, so the file shrinks
  // to 42.
  const qint64 records = file->size() / kTextLineEntrySize;
  const qint64 aligned = records * kTextLineEntrySize;
  if (file->size() != aligned)
    file->resize(aligned);
  if (!file->seek(aligned) || records > std::numeric_limits<int>::max()) {
    FLastError = EIO;
    return false;
  }
  Adopt(std::move(file), TStreamMode::smWrite, static_cast<int>(records));
  return true;
}

bool TStreamIdx::OpenWriteTempFile()
{
  Close();  // a previous temporary index goes for good
  const QString folder = GetTempFolder();
  if (folder.isEmpty()) {
    FLastError = ENOENT;
    return false;
  }
  QString path;
  const int fd = posixio::CreateExclusiveFile(folder, QStringLiteral("oidx"),
                                              QStringLiteral(".lox"), &path);
  if (fd < 0) {
    FLastError = errno;
    return false;
  }
  auto file = std::make_unique<QFile>(path);
  // Until FFileName and FTempFile are set, nothing else would remove the new file, so a failure
  // here has to close and unlink it itself.
  if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    ::unlink(QFile::encodeName(path).constData());
    FLastError = EIO;
    return false;
  }
  FFileName = path;
  FTempFile = true;
  Adopt(std::move(file), TStreamMode::smWrite, 0);
  return true;
}

bool TStreamIdx::OpenRead()
{
  if (!FTempFile && !QFileInfo::exists(FFileName)) {
    CloseStream();
    FLastError = ENOENT;
    return false;
  }
  // The new handle is opened first, but pending records reach the file in CloseStream, before the
  // first read. Close would delete a temporary index here.
  std::unique_ptr<QFile> file = OpenByName(false);
  CloseStream();
  if (!file)
    return false;
  Adopt(std::move(file), TStreamMode::smRead, 0);
  return true;
}

bool TStreamIdx::Read(TTextLineEntry& ATextLineEntry)
{
  if (FStreamMode != TStreamMode::smRead)
    return false;
  char record[kTextLineEntrySize];
  if (FStream->read(record, kTextLineEntrySize) != kTextLineEntrySize)
    return false;
  ATextLineEntry = DecodeTextLineEntry(record);
  ++FSetIndex;
  return true;
}

bool TStreamIdx::Write(const TTextLineEntry& ATextLineEntry)
{
  if (FStreamMode != TStreamMode::smWrite)
    return false;
  char record[kTextLineEntrySize];
  EncodeTextLineEntry(ATextLineEntry, record);
  if (FStream->write(record, kTextLineEntrySize) != kTextLineEntrySize)
    return false;
  ++FSetIndex;
  return true;
}

bool TStreamIdx::TruncateSets(int Value)
{
  // Refused under a cache, whose block and position would not notice the file shrinking beneath
  // it. Value may not exceed FSetIndex, so the file is never extended.
  if (FStreamMode != TStreamMode::smWrite || FCached || !FFile || Value < 0 || Value > FSetIndex)
    return false;
  const qint64 target = qint64(Value) * kTextLineEntrySize;
  if (!FFile->resize(target) || !FFile->seek(target))
    return false;
  FSetIndex = Value;
  return true;
}

bool TStreamIdx::SetSetIndex(int Value)
{
  if (FStreamMode != TStreamMode::smRead || Value < 0)
    return false;
  // Widened before multiplying, as a 32-bit product with 14-byte records overflows beyond record
  // 153,391,689. Numbering starts at 0: Value 3 leads to byte 42.
  const qint64 target = qint64(Value) * kTextLineEntrySize;
  if (!FStream->seek(target) || FStream->pos() != target)
    return false;
  FSetIndex = Value;
  return true;
}

int TStreamIdx::SetsOnFile() const
{
  if (!FStream)
    return -1;
  // An incomplete last record is not counted, nor are records still waiting in a write cache,
  // although FSetIndex includes those.
  return static_cast<int>(std::min<qint64>(FStream->size() / kTextLineEntrySize,
                                           std::numeric_limits<int>::max()));
}

bool TStreamIdx::Flush()
{
  if (!FStream)
    return false;
  bool ok = true;
  if (FCached) {
    if (auto* cache = dynamic_cast<TWriteCacheStream*>(FStream.get()))
      ok = cache->Flush();
  }
  if (FFile && FFile->isWritable()) {
    // The order follows the data: cache block, QFile's buffer, then disk. The call stands left of
    // && so that it runs even after an earlier failure. Syncing to disk is done just for an
    // uncached index.
    ok = FFile->flush() && ok;
    if (!FCached)
      ok = ::fdatasync(FFile->handle()) == 0 && ok;
  }
  return ok;
}

void TStreamIdx::CreateCacheWrapper()
{
  if (!FStream || FCached)
    return;
  // Ownership passes to the wrapper, and FFile stays valid as long as the wrapper lives. A write
  // wrapper continues at the file's position, but a read wrapper starts at byte 0 while FSetIndex
  // is left alone, so wrap straight after OpenRead.
  QIODevice* file = FStream.release();
  if (FStreamMode == TStreamMode::smRead)
    FStream = std::make_unique<TReadCacheStream>(file, true, kCacheSize);
  else
    FStream = std::make_unique<TWriteCacheStream>(file, true, kCacheSize);
  FCached = true;
}
