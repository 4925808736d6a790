#pragma once
// Everything that asks the running program to do something from outside, as
// one queue of commands: the file or folder named on the command line, the
// registered switches, and the execute requests that later starts and the
// desktop send over the execute channel. Beside the queue, readers of
// switches straight from the argument list, for the switches that are not
// queued.
#include "core/system/execute_request.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class TExecuteServer;

// One registered switch: its text without the leading "-" or "/", compared
// as a prefix (a switch that takes a value ends with ":", as "ss:").
struct TCmdSwitch {
  std::int32_t Tag = 0;
  QString Switch;
};

class TCommandLine;

// The program's arguments as the system handed them over, taken once the
// application has removed its own options (argc and argv after the
// QApplication is made); argc 0 forgets them.
void SetProgramArgumentBytes(int argc, const char* const* argv);
// The program's arguments as texts. An argument whose bytes do not survive
// the way to a text and back (FileNameRoundTrips) can name no file, and its
// text could name another one: it comes as kUnshowableArgumentMark followed
// by its bytes escaped (EscapedNameBytes). The mark is a NUL, which no
// argument can hold, so nothing takes such an argument for a path or a
// switch. Without the bytes set, QCoreApplication::arguments().
QStringList ProgramArguments();
inline constexpr QChar kUnshowableArgumentMark = QChar(0);

using TNotifyEvent = std::function<void(TCommandLine& sender)>;
using TOnFileEvent = std::function<bool(const QString& fileName)>;
using TOnCmdLineArg = std::function<bool(std::int32_t ATag, const QString& Argument)>;

class TCommandLine {
 public:
  TCommandLine();
  // Closes the execute channel it opened.
  ~TCommandLine();
  TCommandLine(const TCommandLine&) = delete;
  TCommandLine& operator=(const TCommandLine&) = delete;

  TNotifyEvent OnNewCmd;      // commands have been queued
  TOnFileEvent OnOpen;        // runs cmd_FileOpen
  TOnFileEvent OnFldOpen;     // runs cmd_FolderOpen
  TOnFileEvent OnPaste;       // runs cmd_Paste (with an empty text)
  TOnFileEvent OnQuitApp;     // runs cmd_QuitApp (with an empty text)
  TOnCmdLineArg OnCmdSwitch;  // runs cmd_Switch
  TOnFileEvent OnInvalidFile; // a path argument that names nothing

  // Appends a switch; no duplicate check.
  void AddSwitch(std::int32_t tag, const QString& switchText);
  [[nodiscard]] const std::vector<TCmdSwitch>& Switches() const { return FSwitchList; }

  // Decodes the program's arguments (the first is the program itself) into
  // the queue: switches in argument order, the first argument that names an
  // existing file or folder before them; then OnNewCmd when anything is
  // queued. With acceptNewFiles a path that names nothing yet still opens as
  // a file.
  //
  // An argument given as unshowable (see ProgramArguments) is reported to
  // OnInvalidFile with its escaped bytes when it stands where the path may
  // come, and is never taken for a path or a switch.
  void DecodeCmdLine(bool acceptNewFiles, const QStringList& arguments = ProgramArguments());

  // Opens the execute channel of topic "System" once; later calls do nothing.
  void EnableDDEOpen();
  [[nodiscard]] TExecuteServer* DDEServer() const;

  // One execute request, as the channel delivers it: a file or folder that
  // exists, a paste or a quit is queued at the front, then OnNewCmd when the
  // queue is not empty. Malformed requests are dropped.
  void ExecuteMacro(const QString& request);

  // Runs the commands queued now, in order, through their handlers, and
  // takes them out of the queue. Commands queued while they run stay queued
  // for the next call; a call made from inside a handler does nothing. The
  // result of the last handler called, false when none was.
  bool ProcessCommand();
  [[nodiscard]] bool IsProcessing() const { return FProcessing; }

  // The program's own path (the first argument).
  [[nodiscard]] QString Application() const;
  // From queue position `index` on, the first file (folder) command's path;
  // false with an empty text when there is none.
  bool GetFileName(QString& AFileName, int index) const;
  bool GetFolder(QString& AFolder, int index) const;

  [[nodiscard]] int Count() const { return static_cast<int>(FCmdList.size()); }
  [[nodiscard]] const std::deque<TCommand>& Commands() const { return FCmdList; }

  // Moves the first queued command with this tag (of any kind) to the front
  // or the end, keeping the order of the others.
  void MoveCommandToFront(std::int32_t tag);
  void MoveCommandToEnd(std::int32_t tag);

 private:
  // File, folder, paste and quit go to the front, the rest to the end.
  void AddCommand(TCmd cmd, const QString& info, std::int32_t tag);
  void AddSwitchCommand(const TCmdSwitch& sw, const QString& value);
  bool FindCommand(TCmd cmd, int index, QString& info) const;
  bool Run(const TCommand& command, bool& called);

  std::deque<TCommand> FCmdList;
  std::vector<TCmdSwitch> FSwitchList;
  QPointer<TExecuteServer> FDDESvrConv;
  QStringList FArguments;
  bool FProcessing = false;
};

// The program-wide queue, made on first use.
TCommandLine& CommandLine();
// Frees the program-wide queue (the end of the program; tests start afresh).
void FreeCommandLine();

// Sets the seven handlers, decodes the arguments without accepting new
// files, then opens the execute channel.
void SetupCommandLine(TNotifyEvent onNewCmd, TOnFileEvent onOpen, TOnFileEvent onPaste,
                      TOnFileEvent onFldOpen, TOnFileEvent onInvalidFile,
                      TOnFileEvent onQuitApp, TOnCmdLineArg onCmdSwitch,
                      const QStringList& arguments = ProgramArguments());
// Switches are registered before SetupCommandLine.
void RegisterCmdSwitch(std::int32_t tag, const QString& switchText);
void MoveCommandToFront(std::int32_t tag);
void MoveCommandToEnd(std::int32_t tag);
// ProcessCommand while commands wait, unless a walk is already under way.
void ProcessAllCommands();
void EnableCommandLineDDE();

// Whether an argument is a switch: it begins with "-", or with "/" when it is
// no path: it names no existing file or folder, and no further "/" comes
// before its value (the part after a ":"). So "/FS" and "/ss:5000" are
// switches, "/home/me/x.jpg" is a path.
bool IsSwitchArgument(const QString& argument);

// The 1-based index of the first switch argument whose text after its "-"
// or "/" begins with the switch text (ignoring case); -1 when none.
int FindCmdSwitch(const QString& switchText,
                  const QStringList& arguments = QCoreApplication::arguments());
// That argument without its first character ("dm:2" for -dm:2).
bool GetCmdSwitchArgument(const QString& switchText, QString& argument,
                          const QStringList& arguments = QCoreApplication::arguments());
bool HasCmdSwitch(const QString& switchText,
                  const QStringList& arguments = QCoreApplication::arguments());
// What follows the switch text ("DEU" for "setlng:" and -setlng:DEU).
bool GetCmdSwitchValue(const QString& switchText, QString& value,
                       const QStringList& arguments = QCoreApplication::arguments());

// A path's long form: absolute and cleaned, as named (links kept, case kept).
QString LongPathName(const QString& path);

// The execute channel of this program, topic "System".
QString CommandLineChannelPath();
// A start whose arguments name a file or folder and hold no switch hands the
// path to the running instance: true when that instance acknowledged it (the
// start then ends); false when there is nothing to hand on or nobody took it.
bool ForwardCommandLine(const QStringList& arguments = ProgramArguments());
