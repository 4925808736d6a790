#pragma once
// Writes listings and logs as UTF-8 lines, each with its record in the
// ".lox" index beside the file, so that a lister can jump to any line, show
// it in its colour and follow a file that is still being written.
#include "core/controls/color.h"
#include "printing/stream_idx.h"

#include <QDate>
#include <QDateTime>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QFile;
class TBdTimer;
class TTickClock;

enum class TAutoFlushMode { afmNone, afmTime, afmLine };

enum class TLogMsgType { ltInfo, ltProgress, ltDebug, ltSuccess, ltSystem, ltWarning, ltError, ltErrDesc };

using TLogMessageProc = std::function<void(TLogMsgType MsgType, const QString& AMsg)>;

// What the writer reads from the world; tests hand in fixed ones.
struct TTextWriterSources {
  std::function<QDateTime()> Now;             // local time of the line prefixes and blocks
  const TTickClock* Clock = nullptr;          // flood guard and flush timer; null: the default
  std::function<QString()> ProductRelease;    // product name and release text
  std::function<QString()> SystemInfo;        // the system report, several lines
  std::function<QString()> AdditionalInfo;    // empty when none is registered
  std::function<QStringList()> Arguments;     // the command line, program path first
};

TTextWriterSources DefaultTextWriterSources();

namespace textcolor {
constexpr TColor kRed = color::RGB(255, 0, 0);
constexpr TColor kGreen = color::RGB(0, 128, 0);
constexpr TColor kNavy = color::RGB(0, 0, 128);
constexpr TColor kMaroon = color::RGB(128, 0, 0);
}  // namespace textcolor

// The colour a log message of this type is written in.
TColor LogMsgColor(TLogMsgType type);

class TTextWriter {
public:
  TTextWriter();
  explicit TTextWriter(TTextWriterSources sources);
  // As a log: line numbers, flushing once a second, the header with the
  // command line and the system report as asked, the default log file name.
  TTextWriter(bool AIncludeCmdLine, bool AIncludeSysInfo,
              TTextWriterSources sources = DefaultTextWriterSources());
  virtual ~TTextWriter();
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  // Opening; each closes the previous file first. False leaves no file
  // behind that the open made.
  bool CreateFile(const QString& AFileName);
  // As CreateFile, but the file and its index must not exist yet: both are
  // made with O_EXCL|O_NOFOLLOW and mode 0600 (for listings in the private
  // temporary folder).
  bool CreateFileExclusive(const QString& AFileName);
  bool AppendFile(const QString& AFileName);
  bool AppendFileEx(const QString& AFileName, bool ClearWhenInvalidIndex);
  bool RewriteFile();
  // A new "olog….log" in the run's private temporary folder, deleted with
  // its index when closed.
  bool CreateTempFile();

  bool IsFileOpen() const;
  bool NoFileYet() const { return FFileName.isEmpty(); }
  bool IsEmpty() const { return LineCount() == 0; }
  // The footer (with AutoHeader), a flush, and the deletion of the file and
  // its index when asked for.
  void CloseFile();
  void CloseFileDelete();
  // Makes the written lines visible to readers and syncs file and index.
  bool Flush();

  // $XDG_STATE_HOME/orvane/log/<program>.log (~/.local/state when unset).
  static QString DefaultLogFileName();

  bool AddLine(const QString& ALine);
  bool AddLineTime(const QString& ALine);
  bool AddError(const QString& ALine);
  bool AddSuccess(const QString& ALine);
  // Trimmed, wrapped with AutoBreak, split at its line breaks.
  bool AddColorLine(TColor AColor, const QString& ALine);
  // With date and time; split at its line breaks when it holds a CR.
  bool AddColorLineTime(TColor AColor, const QString& ALine);
  bool AddDelimiter();
  bool AddLineDelimiter(const QString& ALine);
  bool AddDelimiterLine(const QString& ALine);
  void AddHeader();
  void AddFooter();
  void AddCommandLineInfo();
  void AddSystemInfo();

  void LogMessage(TLogMsgType MsgType, const QString& AMsg);
  // AMsg with its "%1", "%2"... replaced by the parameters.
  template <class... Args>
  void LogMessageFmt(TLogMsgType MsgType, const QString& AMsg, Args&&... Params)
  {
    LogMessage(MsgType, AMsg.arg(std::forward<Args>(Params)...));
  }
  QString GetLastLogMsg(TLogMsgType MsgType) const;

  // Every line goes through here: the prefix, UTF-8, CR LF and the index
  // record, under the lock. A line whose stored form would pass 65,535
  // bytes is written as several lines, cut between characters. A subclass
  // that overrides it closes the file in its own destructor, so that the
  // footer still goes through its override.
  virtual bool WriteTextLine(TColor AColor, const QString& ALine, bool WithTime);

  const QString& FileName() const { return FFileName; }
  // Another name also ends the deletion on close that a temporary file set.
  void SetFileName(const QString& name);
  TStreamIdx* StreamIdx() const { return FStreamIdxW.get(); }
  int LineCount() const;
  int LineLength() const { return FLineLength; }

  bool AutoLineNumbers() const { return FLineNumbers; }
  void SetAutoLineNumbers(bool on) { FLineNumbers = on; }
  bool AutoHeader() const { return FAutoHeader; }
  void SetAutoHeader(bool on) { FAutoHeader = on; }
  bool AutoBreak() const { return FAutoBreak; }
  void SetAutoBreak(bool on) { FAutoBreak = on; }
  bool IncludeDate() const { return FIncludeDate; }
  void SetIncludeDate(bool on) { FIncludeDate = on; }
  TAutoFlushMode AutoFlush() const { return FAutoFlush; }
  void SetAutoFlush(TAutoFlushMode mode) { FAutoFlush = mode; }
  bool AvoidLogCongestion() const { return FAvoidLogCongestion; }
  void SetAvoidLogCongestion(bool on) { FAvoidLogCongestion = on; }
  const TLogMessageProc& OnLogMsg() const { return FOnLogMsg; }
  void SetOnLogMsg(TLogMessageProc proc) { FOnLogMsg = std::move(proc); }

private:
  // The opening shared by every open; `adoptedFd` is a text file just made
  // exclusively by the caller.
  bool OpenForWriting(const QString& AFileName, bool append, bool clearWhenInvalidIndex,
                      bool exclusive, int adoptedFd = -1);
  bool WriteStoredLine(TColor AColor, const QByteArray& bytes);
  bool AddLines(const QStringList& lines);
  // Writes a message without consulting the flood guard (the guard's own
  // notices go this way and leave the last messages as they were).
  void WriteLogMessage(TLogMsgType MsgType, const QString& AMsg);
  // Whether a guarded message may pass; writes the guard's own messages.
  bool FloodGuardPasses();

  TTextWriterSources FSources;
  std::unique_ptr<QFile> FTextOut;
  std::unique_ptr<TStreamIdx> FStreamIdxW;
  QString FFileName;
  int FCount = 0;
  bool FLineNumbers = false;
  bool FAutoHeader = true;
  bool FIncludeCmdLine = false;
  bool FIncludeSysInfo = false;
  bool FAutoBreak = false;
  bool FIncludeDate = false;
  TAutoFlushMode FAutoFlush = TAutoFlushMode::afmNone;
  bool FFlushData = false;
  std::unique_ptr<TBdTimer> FFlushTimer;
  int FLineLength = 70;
  bool FAutoDelete = false;
  QDate FLastDate;  // the day of the last date written; none after opening
  mutable QRecursiveMutex FCS;
  std::array<QString, 8> FLastMsg;
  TLogMessageProc FOnLogMsg;
  std::uint32_t FMsgNextCheck = 0;
  std::uint32_t FMsgCnt = 0;
  bool FMsgCongestion = false;
  bool FAvoidLogCongestion = false;
};

// The writer used as a log; the lister's writer derives from it.
class TLogWriter : public TTextWriter {
public:
  using TTextWriter::TTextWriter;
};
