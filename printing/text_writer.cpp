/*
 * Writes lines to a text file and, for each one, a record of its start, colour and byte length to
 * an index, so that both grow in step. The ways of opening meet in OpenForWriting, which closes
 * the previous file, opens text and index as a pair and undoes its own work when either fails.
 * Added lines, header and footer included, pass through WriteTextLine and then WriteStoredLine;
 * with no file open they are refused. Log messages join that path after an optional flood guard
 * and a callback. FCS is recursive because a write may flush, and the guard may write notices,
 * while holding it.
 */
#include "printing/text_writer.h"

#include "core/text/bd_timer.h"
#include "core/files/file_helpers.h"
#include "core/files/posix_io.h"
#include "core/system/version_info.h"
#include "platform/xdg_paths.h"
#include "printing/text_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kFlushIntervalMs = 1000;
constexpr std::uint32_t kFloodWindowMs = 300;
constexpr std::uint32_t kFloodMaxMessages = 100;

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool PathExists(const QString& path)
{
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void RemovePath(const QString& path)
{
  ::unlink(QFile::encodeName(path).constData());
}

QString ProgramFileName()
{
  QString path;
  if (QCoreApplication::instance())
    path = QCoreApplication::applicationFilePath();
  // Without an application object the name comes from the running executable's link; the fixed
  // name below keeps the log from being called just ".log".
  if (path.isEmpty())
    path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? QStringLiteral("picrova") : name;
}

}  // namespace

// The application is looked up on each call of the last function, not here, so a writer may be
// built before the QCoreApplication exists.
TTextWriterSources DefaultTextWriterSources()
{
  return TTextWriterSources{
      [] { return QDateTime::currentDateTime(); },
      nullptr,
      [] { return ovinfo::GetProductRelease(QString()); },
      [] { return ovinfo::GetSystemInfoText(); },
      [] { return ovinfo::GetAdditionalInfoText(); },
      [] { return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList(); },
  };
}

TColor LogMsgColor(TLogMsgType type)
{
  // There is no default case, so a compiler can warn when a new message type has no colour;
  // whatever leaves the switch is black.
  switch (type) {
  case TLogMsgType::ltSuccess:
    return textcolor::kGreen;
  case TLogMsgType::ltSystem:
    return textcolor::kNavy;
  case TLogMsgType::ltWarning:
    return textcolor::kMaroon;
  case TLogMsgType::ltError:
  case TLogMsgType::ltErrDesc:
    return textcolor::kRed;
  case TLogMsgType::ltInfo:
  case TLogMsgType::ltProgress:
  case TLogMsgType::ltDebug:
    break;
  }
  return color::clBlack;
}

// ---------------------------------------------------------------------------
// Life

TTextWriter::TTextWriter() : TTextWriter(DefaultTextWriterSources()) {}

// The timer must take its clock from FSources, as the parameter has already been moved from. This
// relies on FSources being declared before FFlushTimer in the class. Now gets a fallback because
// it is called without a null check, unlike the other sources.
TTextWriter::TTextWriter(TTextWriterSources sources)
    : FSources(std::move(sources)),
      FFlushTimer(std::make_unique<TBdTimer>(kFlushIntervalMs, FSources.Clock))
{
  if (!FSources.Now)
    FSources.Now = [] { return QDateTime::currentDateTime(); };
}

// Sets only options and the name; nothing is opened until one of the opening methods is called,
// for example RewriteFile for the default name.
TTextWriter::TTextWriter(bool AIncludeCmdLine, bool AIncludeSysInfo, TTextWriterSources sources)
    : TTextWriter(std::move(sources))
{
  FLineNumbers = true;
  FAutoFlush = TAutoFlushMode::afmTime;
  FAutoHeader = true;
  FIncludeCmdLine = AIncludeCmdLine;
  FIncludeSysInfo = AIncludeSysInfo;
  FFileName = DefaultLogFileName();
}

TTextWriter::~TTextWriter()
{
  CloseFile();
}

QString TTextWriter::DefaultLogFileName()
{
  return xdg::StateHome() + QStringLiteral("/orvane/log/") +
         ChangeFileExt(ProgramFileName(), QStringLiteral(".log"));
}

// ---------------------------------------------------------------------------
// Opening and closing

void TTextWriter::SetFileName(const QString& name)
{
  if (name != FFileName)
    FAutoDelete = false;
  FFileName = name;
}

bool TTextWriter::IsFileOpen() const
{
  return FTextOut != nullptr;
}

// The index position after the last record serves as the line count; a closed writer has 0 lines.
int TTextWriter::LineCount() const
{
  QMutexLocker lock(&FCS);
  return FStreamIdxW && FStreamIdxW->IsOpen() ? FStreamIdxW->SetIndex() : 0;
}

bool TTextWriter::CreateFile(const QString& AFileName)
{
  return OpenForWriting(AFileName, false, false, false);
}

bool TTextWriter::CreateFileExclusive(const QString& AFileName)
{
  return OpenForWriting(AFileName, false, false, true);
}

bool TTextWriter::AppendFile(const QString& AFileName)
{
  return OpenForWriting(AFileName, true, true, false);
}

// With ClearWhenInvalidIndex false, a text whose index opens without records is kept: new lines go
// behind it and are numbered from 1.
bool TTextWriter::AppendFileEx(const QString& AFileName, bool ClearWhenInvalidIndex)
{
  return OpenForWriting(AFileName, true, ClearWhenInvalidIndex, false);
}

// Passes FFileName by reference to code that assigns FFileName. That works because OpenForWriting
// expands the argument into its own string first and does not read it afterwards.
bool TTextWriter::RewriteFile()
{
  return CreateFile(FFileName);
}

bool TTextWriter::CreateTempFile()
{
  CloseFile();
  const QString folder = GetTempFolder();
  if (folder.isEmpty())
    return false;
  // One exclusive create under a fresh name in a folder only we can enter:
  // nobody can plant a file or a link there first.
  QString path;
  const int fd = posixio::CreateExclusiveFile(folder, QStringLiteral("olog"),
                                              QStringLiteral(".log"), &path);
  if (fd < 0)
    return false;
  if (!OpenForWriting(path, false, false, true, fd))
    return false;
  // Set only after the open, which clears the flag when the name changes.
  FAutoDelete = true;
  return true;
}

bool TTextWriter::OpenForWriting(const QString& AFileName, bool append,
                                 bool clearWhenInvalidIndex, bool exclusive, int adoptedFd)
{
  // Takes ownership at once, so that the early return below also closes the descriptor.
  posixio::TUniqueFd adopted(adoptedFd);
  // Must come before FFileName changes: closing deletes a temporary file by that name.
  CloseFile();
  const QString expanded = ExpandFileName(AFileName);
  // Paths keep their case: another spelling is another file.
  if (expanded != FFileName)
    FAutoDelete = false;
  FFileName = expanded;
  if (FFileName.isEmpty())
    return false;

  const QString indexName = IndexFileNameFor(FFileName);
  // An adopted file is on disk already but counts as new, so a failed open removes it too.
  const bool textExisted = !adopted.IsValid() && PathExists(FFileName);
  const bool indexExisted = PathExists(indexName);
  if (!adopted.IsValid())
    QDir().mkpath(QFileInfo(FFileName).absolutePath());

  auto text = std::make_unique<QFile>(FFileName);
  bool textOpen = false;
  if (adopted.IsValid()) {
    // On success the QFile closes the descriptor, so the guard has to let go of it; on failure the
    // guard keeps it. Either way it has one owner.
    textOpen = text->open(adopted.Get(), QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
    if (textOpen)
      adopted.Release();
  } else if (exclusive) {
    posixio::TUniqueFd fd(::open(QFile::encodeName(FFileName).constData(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    textOpen = fd.IsValid() &&
               text->open(fd.Get(), QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
    if (textOpen)
      fd.Release();
  } else {
    textOpen = text->open(append ? QIODevice::ReadWrite
                                 : QIODevice::ReadWrite | QIODevice::Truncate);
  }
  const bool textCreated = textOpen && !textExisted;

  bool indexOpen = false;
  auto index = std::make_unique<TStreamIdx>(indexName);
  // A file opened for reading and writing starts at position 0; without the seek, appended lines
  // would overwrite the old ones.
  if (textOpen && text->seek(text->size())) {
    // An empty text gets a fresh index even when appending, since old records would point at lines
    // that are no longer there.
    if (append && text->size() > 0)
      indexOpen = index->OpenAppend();
    else
      indexOpen = index->OpenCreate(exclusive || adoptedFd >= 0);
  }

  // An exclusive open that finds the name taken has textOpen false, so the existing file stays. A
  // file that was truncated and then got no index is removed, even if it existed before.
  if (!textOpen || !indexOpen) {
    // Leave nothing behind that this open made or emptied; a file that is
    // only being appended to keeps what it had.
    const bool dropText = textCreated || (textOpen && !append);
    const bool dropIndex = !indexExisted && PathExists(indexName);
    // Both files are closed before their paths are removed.
    index.reset();
    text.reset();
    if (dropText)
      RemovePath(FFileName);
    if (dropIndex)
      RemovePath(indexName);
    return false;
  }

  FTextOut = std::move(text);
  FStreamIdxW = std::move(index);
  // Line numbers continue from the index: with 40 records the next line is number 41.
  FCount = FStreamIdxW->SetIndex();
  // A text without index cannot be listed: start it afresh.
  if (append && FCount == 0 && FTextOut->size() > 0 && clearWhenInvalidIndex) {
    FTextOut->resize(0);
    FTextOut->seek(0);
  }

  // With no last date, the first timed line after opening carries the date.
  FLastDate = QDate();
  FMsgCnt = 0;
  FMsgNextCheck = 0;
  FFlushData = false;
  FFlushTimer->Restart();

  // Comes last because the header is written as ordinary lines and needs the open files, FCount
  // and the cleared date.
  if (FAutoHeader)
    AddHeader();
  return true;
}

// The footer needs the file still open, and the flush must come before the files are released.
// Deletion stands outside the open check, so CloseFileDelete also removes the files of a writer
// that is already closed. FAutoDelete stays set afterwards: reopening the same name keeps it,
// another name ends it.
void TTextWriter::CloseFile()
{
  if (IsFileOpen()) {
    if (FAutoHeader)
      AddFooter();
    Flush();
    FTextOut.reset();
    FStreamIdxW.reset();
  }
  if (FAutoDelete && !FFileName.isEmpty()) {
    RemovePath(FFileName);
    RemovePath(IndexFileNameFor(FFileName));
  }
}

void TTextWriter::CloseFileDelete()
{
  FAutoDelete = true;
  CloseFile();
}

bool TTextWriter::Flush()
{
  QMutexLocker lock(&FCS);
  if (!IsFileOpen())
    return false;
  // QFile::flush hands the lines to the system, which is what readers see;
  // fdatasync then puts them on the disk.
  bool ok = FTextOut->flush();
  // The call stands before "&& ok" so that it runs even when the step before it failed; the index
  // flush does the same. Text goes first, so that synced records do not run ahead of the text they
  // point to.
  ok = ::fdatasync(FTextOut->handle()) == 0 && ok;
  ok = FStreamIdxW->Flush() && ok;
  FFlushData = false;
  FFlushTimer->Restart();
  return ok;
}

// ---------------------------------------------------------------------------
// Lines

bool TTextWriter::WriteStoredLine(TColor AColor, const QByteArray& bytes)
{
  // The caller holds FCS and passes at most 65,535 bytes, the most that the 16-bit Len can hold.
  // The position is taken before the write, as it is the start of the line.
  TTextLineEntry entry;
  entry.FilePos = FTextOut->pos();
  entry.Color = static_cast<std::int32_t>(AColor);
  entry.Len = static_cast<std::uint16_t>(bytes.size());
  if (FTextOut->write(bytes) != bytes.size())
    return false;
  ++FCount;
  FFlushData = true;
  FStreamIdxW->Write(entry);
  // The timer is only polled here, when a line is written. In afmTime mode a last line followed by
  // silence waits for the next due write, a Flush or the close.
  if (FAutoFlush == TAutoFlushMode::afmLine ||
      (FAutoFlush == TAutoFlushMode::afmTime && FFlushTimer->TimeOut()))
    Flush();
  return true;
}

bool TTextWriter::WriteTextLine(TColor AColor, const QString& ALine, bool WithTime)
{
  QMutexLocker lock(&FCS);
  if (!IsFileOpen())
    return false;
  // Empty lines get no time, though they still get a number. The time is read once, so all pieces
  // of a cut line show the same one.
  const bool timed = WithTime && !ALine.isEmpty();
  const QDateTime now = timed ? FSources.Now() : QDateTime();
  const QByteArray text = ALine.toUtf8();
  const auto byteAt = [&](std::int64_t i) { return static_cast<std::uint8_t>(text.at(qsizetype(i))); };

  // A stored line longer than Len can describe becomes several lines, each
  // with its own prefix, cut between characters so that each reads back.
  qsizetype done = 0;
  // Runs at least once, so an empty line is still stored as its prefix and CR LF.
  do {
    QString prefix;
    if (FLineNumbers)
      prefix += textlayout::LineNumberText(FCount + 1);
    if (timed) {
      // The date appears on the first timed line and when the day advances, or on each one with
      // FIncludeDate. A clock set back to an earlier day adds none.
      if (FIncludeDate || !FLastDate.isValid() || now.date() > FLastDate) {
        prefix += textlayout::DatePrefix(now);
        FLastDate = now.date();
      }
      prefix += textlayout::TimePrefix(now);
    }
    const QByteArray prefixBytes = prefix.toUtf8();
    // The 2 is for CR LF. With a limit of 65,535 and a 20-byte prefix, room is 65,513: a text of
    // 100,000 bytes gives a first piece of at most that size and a second with the rest.
    const qsizetype room = kMaxStoredLineLength - prefixBytes.size() - 2;
    qsizetype take = text.size() - done;
    if (take > room)
      take = textlayout::Utf8SafeCut(byteAt, done + room, done) - done;
    QByteArray stored;
    stored.reserve(prefixBytes.size() + take + 2);
    stored += prefixBytes;
    stored.append(text.constData() + done, take);
    stored += "\r\n";
    if (!WriteStoredLine(AColor, stored))
      return false;
    done += take;
  } while (done < text.size());
  return true;
}

// Tries every line even after a failure; the result is that of the last one, and false for an
// empty list.
bool TTextWriter::AddLines(const QStringList& lines)
{
  bool ok = false;
  for (const QString& line : lines)
    ok = AddLine(line);
  return ok;
}

bool TTextWriter::AddLine(const QString& ALine)
{
  return AddColorLine(color::clBlack, ALine);
}

bool TTextWriter::AddLineTime(const QString& ALine)
{
  return AddColorLineTime(color::clBlack, ALine);
}

bool TTextWriter::AddError(const QString& ALine)
{
  return AddColorLine(textcolor::kRed, ALine);
}

bool TTextWriter::AddSuccess(const QString& ALine)
{
  return AddColorLine(textcolor::kGreen, ALine);
}

bool TTextWriter::AddColorLine(TColor AColor, const QString& ALine)
{
  // Trims only the end of the whole text, before it is split or wrapped.
  const QString text = textlayout::TrimRight(ALine);
  const QStringList lines =
      FAutoBreak ? textlayout::WrapLines(text, FLineLength) : textlayout::SplitLines(text);
  bool ok = false;
  for (const QString& line : lines)
    ok = WriteTextLine(AColor, line, false);
  return ok;
}

bool TTextWriter::AddColorLineTime(TColor AColor, const QString& ALine)
{
  // Only a CR causes a split. A text with lone LFs stays one stored line, in keeping with the
  // reader, for which a lone LF does not end a line. After a split each line reads the clock anew.
  if (!ALine.contains(u'\r'))
    return WriteTextLine(AColor, ALine, true);
  bool ok = false;
  for (const QString& line : textlayout::SplitLines(ALine))
    ok = WriteTextLine(AColor, line, true);
  return ok;
}

bool TTextWriter::AddDelimiter()
{
  return AddLine(textlayout::DelimiterLine(FLineLength));
}

bool TTextWriter::AddLineDelimiter(const QString& ALine)
{
  // Two separate calls rather than one "&&" expression, so that the delimiter is written even when
  // the line fails.
  const bool line = AddLine(ALine);
  const bool delimiter = AddDelimiter();
  return line && delimiter;
}

bool TTextWriter::AddDelimiterLine(const QString& ALine)
{
  const bool delimiter = AddDelimiter();
  const bool line = AddLine(ALine);
  return delimiter && line;
}

// ---------------------------------------------------------------------------
// Blocks

void TTextWriter::AddHeader()
{
  textlayout::THeaderInfo info;
  info.productRelease = FSources.ProductRelease ? FSources.ProductRelease() : QString();
  info.fileName = FFileName;
  info.now = FSources.Now();
  // FCount comes from the index, so a new, emptied or unindexed file counts as a fresh start.
  info.appending = FCount > 0;
  info.includeCmdLine = FIncludeCmdLine;
  if (FIncludeCmdLine && FSources.Arguments)
    info.arguments = FSources.Arguments();
  info.includeSysInfo = FIncludeSysInfo;
  if (FIncludeSysInfo) {
    info.systemInfo = FSources.SystemInfo ? FSources.SystemInfo() : QString();
    info.additionalInfo = FSources.AdditionalInfo ? FSources.AdditionalInfo() : QString();
  }
  info.lineLength = FLineLength;
  AddLines(textlayout::HeaderLines(info));
}

void TTextWriter::AddFooter()
{
  AddLines(textlayout::FooterLines(FSources.Now(), FLineLength));
}

// Writes the block whatever FIncludeCmdLine says; that flag concerns the header only.
void TTextWriter::AddCommandLineInfo()
{
  AddLines(textlayout::CommandLineLines(FSources.Arguments ? FSources.Arguments()
                                                           : QStringList()));
}

void TTextWriter::AddSystemInfo()
{
  AddLines(textlayout::SystemInfoLines(
      FSources.SystemInfo ? FSources.SystemInfo() : QString(),
      FSources.AdditionalInfo ? FSources.AdditionalInfo() : QString()));
}

// ---------------------------------------------------------------------------
// Log messages

QString TTextWriter::GetLastLogMsg(TLogMsgType MsgType) const
{
  QMutexLocker lock(&FCS);
  return FLastMsg.at(static_cast<std::size_t>(MsgType));
}

void TTextWriter::LogMessage(TLogMsgType MsgType, const QString& AMsg)
{
  // Relies on the enum order: ltWarning, ltError and ltErrDesc come last, so a type added after
  // them would be guarded too.
  const bool guarded = FAvoidLogCongestion && MsgType >= TLogMsgType::ltWarning;
  {
    QMutexLocker lock(&FCS);
    // Stored before the guard is asked, so GetLastLogMsg also returns messages that were
    // suppressed. FLastMsg needs one slot for each type, as at() throws beyond its end.
    FLastMsg.at(static_cast<std::size_t>(MsgType)) = AMsg;
    if (guarded && !FloodGuardPasses())
      return;
  }
  // Called after the lock is released, so this call does not itself hold FCS while the callback
  // runs. The guard's own notices do reach the callback with the lock held.
  WriteLogMessage(MsgType, AMsg);
}

void TTextWriter::WriteLogMessage(TLogMsgType MsgType, const QString& AMsg)
{
  if (MsgType == TLogMsgType::ltErrDesc) {
    AddDelimiter();
    AddError(QStringLiteral("System Error Description:"));
  }
  if (FOnLogMsg)
    FOnLogMsg(MsgType, AMsg);
  // Progress goes to the callback alone and leaves no line in the file.
  if (MsgType != TLogMsgType::ltProgress)
    AddColorLineTime(LogMsgColor(MsgType), AMsg);
  if (MsgType == TLogMsgType::ltErrDesc)
    AddDelimiter();
}

// A burst lasts while guarded messages come no more than 300 ticks apart, as each one, suppressed
// or not, moves the deadline. After one at 1000, a message at 1300 still belongs to it and one at
// 1301 starts afresh. The message that starts a burst is not counted, so 101 pass; the 102nd finds
// FMsgCnt at 100, triggers the notice and is dropped.
bool TTextWriter::FloodGuardPasses()
{
  QMutexLocker lock(&FCS);
  const std::uint32_t t = (FSources.Clock ? *FSources.Clock : DefaultTickClock()).Now();
  bool passes = true;
  if (t > FMsgNextCheck) {
    FMsgCnt = 0;
    if (FMsgCongestion) {
      // The flag changes before the notice is written, here and below, so that a callback that
      // logs in response does not set off the same notice again.
      FMsgCongestion = false;
      WriteLogMessage(TLogMsgType::ltInfo, QStringLiteral("Resuming log reporting."));
    }
  } else {
    if (FMsgCnt >= kFloodMaxMessages) {
      if (!FMsgCongestion) {
        FMsgCongestion = true;
        WriteLogMessage(TLogMsgType::ltError,
                        QStringLiteral(
                            "Too many messages detected! Suppressing subsequent messages."));
      }
      passes = false;
    }
    ++FMsgCnt;
  }
  FMsgNextCheck = t + kFloodWindowMs;
  return passes;
}
