/*
 * Collects requests from the argument list and the execute channel in FCmdList and hands them to
 * callbacks. DecodeCmdLine and ExecuteMacro both add through AddCommand, which fixes the order,
 * and then call OnNewCmd; ProcessCommand later takes the queue and passes each command to Run,
 * which picks the handler. Switches must be registered and handlers set before decoding, because
 * decoding uses both. The free functions work on one shared TCommandLine kept by Instance, the
 * switch readers do not touch the queue, and ForwardCommandLine uses a throwaway queue to find the
 * path it sends.
 */
#include "core/system/command_line.h"

#include "core/files/file_helpers.h"
#include "platform/execute_channel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

// Part of the channel path on both sides: EnableDDEOpen listens there and CommandLineChannelPath
// names it for sending, so both must use the same topic to meet.
constexpr char kTopic[] = "System";

// Holds the shared queue, or null before first use and after FreeCommandLine. ProcessAllCommands
// and FreeCommandLine come here instead of calling CommandLine, so neither creates a queue just to
// look at it or free it.
std::unique_ptr<TCommandLine>& Instance()
{
  static std::unique_ptr<TCommandLine> instance;
  return instance;
}

std::vector<QByteArray>& ArgumentBytes()
{
  static std::vector<QByteArray> bytes;
  return bytes;
}

bool NamesSomething(const QString& path)
{
  return !path.isEmpty() && QFileInfo::exists(path);
}

// The text of a switch argument after its "-" or "/"; null for a path.
QString SwitchText(const QString& argument)
{
  // FindCmdSwitch tells a path from a switch by this null, not by emptiness.
  return IsSwitchArgument(argument) ? argument.mid(1) : QString();
}

QString ProgramFile()
{
  // applicationFilePath needs the application object. Without one the result is empty, and
  // EnableDDEOpen falls back to Application().
  if (QCoreApplication::instance())
    return QCoreApplication::applicationFilePath();
  return QString();
}

}  // namespace

void SetProgramArgumentBytes(int argc, const char* const* argv)
{
  std::vector<QByteArray>& bytes = ArgumentBytes();
  // A second call replaces the earlier arguments. Each QByteArray copies its bytes, so argv need
  // not outlive the call.
  bytes.clear();
  for (int i = 0; i < argc; ++i)
    bytes.emplace_back(argv[i]);
}

QStringList ProgramArguments()
{
  const std::vector<QByteArray>& bytes = ArgumentBytes();
  if (bytes.empty())
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
  QStringList arguments;
  for (const QByteArray& argument : bytes)
    arguments << (FileNameRoundTrips(argument)
                    ? QFile::decodeName(argument)
                    : kUnshowableArgumentMark + EscapedNameBytes(argument));
  return arguments;
}

// ---- TCommandLine

TCommandLine::TCommandLine() = default;

TCommandLine::~TCommandLine()
{
  // The channel's callback captures this object, so the server must go with it. The server is also
  // a child of the application object; if that deleted it first, the QPointer is null and the
  // delete does nothing.
  delete FDDESvrConv.data();
}

void TCommandLine::AddSwitch(std::int32_t tag, const QString& switchText)
{
  FSwitchList.push_back(TCmdSwitch{tag, switchText});
}

void TCommandLine::AddCommand(TCmd cmd, const QString& info, std::int32_t tag)
{
  const TCommand command{cmd, tag, info};
  // Pushing to the front reverses arrival order: with A queued and then B, both files, B runs
  // first. Switches go to the end and so keep their order behind the files.
  switch (cmd) {
  case cmd_FileOpen:
  case cmd_FolderOpen:
  case cmd_Paste:
  case cmd_QuitApp: FCmdList.push_front(command); break;
  case cmd_Switch:
  case cmd_Unknown: FCmdList.push_back(command); break;
  }
}

void TCommandLine::AddSwitchCommand(const TCmdSwitch& sw, const QString& value)
{
  AddCommand(cmd_Switch, value, sw.Tag);
}

void TCommandLine::DecodeCmdLine(bool acceptNewFiles, const QStringList& arguments)
{
  // Kept for Application(), which EnableDDEOpen may need for the channel path. The queue is not
  // cleared here, so decoding again adds to what is waiting.
  FArguments = arguments;
  bool havePath = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (IsSwitchArgument(argument)) {
      // Every switch is tried in turn against what the earlier ones left,
      // so one argument can carry several ("-fsmw").
      QString text = argument.mid(1);
      // Registration order matters, since each switch is tried once. With "fs" registered before
      // "mw", "-fsmw" queues "fs" with the value "mw", then "mw" with an empty value; registered
      // the other way round, only "fs" is found.
      for (const TCmdSwitch& sw : FSwitchList) {
        if (text.startsWith(sw.Switch, Qt::CaseInsensitive)) {
          text.remove(0, sw.Switch.size());
          AddSwitchCommand(sw, text);
        }
      }
      continue;
    }
    // Only the first usable path counts. Later ones are skipped without a call to OnInvalidFile,
    // but the loop goes on because switches may still follow.
    if (havePath)
      continue;
    // Tested before any file lookup, so the escaped text is never looked up as a name. The
    // reported text leaves out the mark.
    if (argument.startsWith(kUnshowableArgumentMark)) {
      if (OnInvalidFile)
        OnInvalidFile(argument.mid(1));
      continue;
    }
    const QFileInfo info(argument);
    if (!argument.isEmpty() && info.isFile()) {
      AddCommand(cmd_FileOpen, LongPathName(argument), 0);
      havePath = true;
    } else if (!argument.isEmpty() && info.isDir()) {
      AddCommand(cmd_FolderOpen, LongPathName(argument), 0);
      havePath = true;
    } else if (acceptNewFiles && !argument.isEmpty()) {
      AddCommand(cmd_FileOpen, LongPathName(argument), 0);
      havePath = true;
    } else if (OnInvalidFile) {
      // Reached by an empty argument too, since each branch above asks for a non-empty one. The
      // search for a path continues with the next argument.
      OnInvalidFile(argument);
    }
  }
  if (!FCmdList.empty() && OnNewCmd)
    OnNewCmd(*this);
}

void TCommandLine::EnableDDEOpen()
{
  // The QPointer turns null if the application deletes the server, so a later call can then open
  // the channel again.
  if (FDDESvrConv)
    return;
  auto* server = new TExecuteServer(
      ExecuteChannelPath(ProgramFile().isEmpty() ? Application() : ProgramFile(),
                         QLatin1String(kTopic)),
      QCoreApplication::instance());
  // The callback holds a bare pointer to this queue, which is valid because the destructor deletes
  // the server. It is set before Listen so that no request arrives without a receiver.
  server->SetOnExecute([this](const QString& request) { ExecuteMacro(request); });
  server->Listen();
  FDDESvrConv = server;
}

TExecuteServer* TCommandLine::DDEServer() const
{
  return FDDESvrConv.data();
}

void TCommandLine::ExecuteMacro(const QString& request)
{
  const std::optional<TCommand> command = DoExecuteMacro(request);
  if (!command)
    return;
  switch (command->Cmd) {
  case cmd_FileOpen: {
    // A relative path is resolved against this program's current folder, not the sender's.
    // ForwardCommandLine therefore sends paths that are already absolute.
    const QString path = command->Info.isEmpty() ? QString() : LongPathName(command->Info);
    if (!path.isEmpty() && QFileInfo(path).isFile())
      AddCommand(cmd_FileOpen, path, 0);
    break;
  }
  case cmd_FolderOpen: {
    const QString path = command->Info.isEmpty() ? QString() : LongPathName(command->Info);
    if (!path.isEmpty() && QFileInfo(path).isDir())
      AddCommand(cmd_FolderOpen, path, 0);
    break;
  }
  case cmd_Paste:
  case cmd_QuitApp: AddCommand(command->Cmd, command->Info, 0); break;
  case cmd_Switch:
  case cmd_Unknown: break;
  }
  // Tests the whole queue, not this request: a file that does not exist queues nothing, yet
  // OnNewCmd is still called when older commands wait.
  if (!FCmdList.empty() && OnNewCmd)
    OnNewCmd(*this);
}

// Sets called only when a handler exists, so that ProcessCommand can tell a handler that answered
// false from a command nobody handles. A command without a handler is dropped.
bool TCommandLine::Run(const TCommand& command, bool& called)
{
  const auto file = [&](const TOnFileEvent& handler, const QString& text) {
    if (!handler)
      return false;
    called = true;
    return handler(text);
  };
  switch (command.Cmd) {
  case cmd_FileOpen: return file(OnOpen, command.Info);
  case cmd_FolderOpen: return file(OnFldOpen, command.Info);
  case cmd_Paste: return file(OnPaste, QString());
  case cmd_QuitApp: return file(OnQuitApp, QString());
  case cmd_Switch:
    if (!OnCmdSwitch)
      return false;
    called = true;
    return OnCmdSwitch(command.Tag, command.Info);
  case cmd_Unknown: break;
  }
  return false;
}

bool TCommandLine::ProcessCommand()
{
  // A handler that runs a message loop can get back here; the flag keeps the walks from nesting.
  if (FProcessing)
    return false;
  // The walk runs on the commands queued now. A handler may wait in a
  // message loop, where new requests arrive and go to the front of the
  // queue; walking the live queue would run one command twice and lose
  // another.
  std::deque<TCommand> walk;
  walk.swap(FCmdList);
  FProcessing = true;
  bool result = false;
  // Declared outside the try block because the catch block needs it to find the commands not yet
  // run.
  std::size_t next = 0;
  try {
    while (next < walk.size()) {
      bool called = false;
      // The position moves on before the handler runs, so a command whose handler throws is not
      // queued again.
      const bool answer = Run(walk[next++], called);
      if (called)
        result = answer;
    }
  } catch (...) {
    FProcessing = false;
    // The commands not yet run go back ahead of those that arrived during the walk. If the second
    // of three throws, only the third returns.
    FCmdList.insert(FCmdList.begin(), walk.begin() + static_cast<std::ptrdiff_t>(next),
                    walk.end());
    throw;
  }
  FProcessing = false;
  return result;
}

QString TCommandLine::Application() const
{
  if (!FArguments.isEmpty())
    return FArguments.first();
  return QCoreApplication::instance() ? QCoreApplication::arguments().value(0) : QString();
}

bool TCommandLine::FindCommand(TCmd cmd, int index, QString& info) const
{
  info.clear();
  if (index < 0)
    return false;
  // The index is a position in the whole queue, not a count of matching commands. With a switch at
  // 0 and a file at 1, index 0 and index 1 both find that file, and index 2 finds nothing.
  for (std::size_t i = static_cast<std::size_t>(index); i < FCmdList.size(); ++i) {
    if (FCmdList[i].Cmd == cmd) {
      info = FCmdList[i].Info;
      return true;
    }
  }
  return false;
}

bool TCommandLine::GetFileName(QString& AFileName, int index) const
{
  return FindCommand(cmd_FileOpen, index, AFileName);
}

bool TCommandLine::GetFolder(QString& AFolder, int index) const
{
  return FindCommand(cmd_FolderOpen, index, AFolder);
}

void TCommandLine::MoveCommandToFront(std::int32_t tag)
{
  // File, folder, paste and quit commands all carry tag 0, so tag 0 finds the first of these
  // unless a switch was registered with 0. An unknown tag changes nothing.
  const auto it = std::find_if(FCmdList.begin(), FCmdList.end(),
                               [tag](const TCommand& c) { return c.Tag == tag; });
  // Rotating moves one element and shifts the others by one: A, B, C with C found becomes C, A, B.
  if (it != FCmdList.end())
    std::rotate(FCmdList.begin(), it, it + 1);
}

void TCommandLine::MoveCommandToEnd(std::int32_t tag)
{
  const auto it = std::find_if(FCmdList.begin(), FCmdList.end(),
                               [tag](const TCommand& c) { return c.Tag == tag; });
  // The mirror case: A, B, C with A found becomes B, C, A.
  if (it != FCmdList.end())
    std::rotate(it, it + 1, FCmdList.end());
}

// ---- the program-wide queue

TCommandLine& CommandLine()
{
  std::unique_ptr<TCommandLine>& instance = Instance();
  // After FreeCommandLine the next call makes a new queue with no handlers and no switches, so
  // references to the old one must not be kept.
  if (!instance)
    instance = std::make_unique<TCommandLine>();
  return *instance;
}

void FreeCommandLine()
{
  Instance().reset();
}

void SetupCommandLine(TNotifyEvent onNewCmd, TOnFileEvent onOpen, TOnFileEvent onPaste,
                      TOnFileEvent onFldOpen, TOnFileEvent onInvalidFile,
                      TOnFileEvent onQuitApp, TOnCmdLineArg onCmdSwitch,
                      const QStringList& arguments)
{
  TCommandLine& line = CommandLine();
  // All handlers are set before decoding, because DecodeCmdLine may call OnInvalidFile and
  // OnNewCmd at once.
  line.OnNewCmd = std::move(onNewCmd);
  line.OnOpen = std::move(onOpen);
  line.OnPaste = std::move(onPaste);
  line.OnFldOpen = std::move(onFldOpen);
  line.OnInvalidFile = std::move(onInvalidFile);
  line.OnQuitApp = std::move(onQuitApp);
  line.OnCmdSwitch = std::move(onCmdSwitch);
  // Matches only switches registered so far; one registered later is not found in these arguments.
  line.DecodeCmdLine(false, arguments);
  line.EnableDDEOpen();
}

void RegisterCmdSwitch(std::int32_t tag, const QString& switchText)
{
  CommandLine().AddSwitch(tag, switchText);
}

void MoveCommandToFront(std::int32_t tag)
{
  CommandLine().MoveCommandToFront(tag);
}

void MoveCommandToEnd(std::int32_t tag)
{
  CommandLine().MoveCommandToEnd(tag);
}

void ProcessAllCommands()
{
  // Looked up on every round: a handler may end the program's queue.
  while (Instance() && Instance()->Count() > 0 && !Instance()->IsProcessing())
    Instance()->ProcessCommand();
}

void EnableCommandLineDDE()
{
  CommandLine().EnableDDEOpen();
}

// ---- switch readers

bool IsSwitchArgument(const QString& argument)
{
  // A leading "-" decides at once, even when a file of that name exists. Only "/" needs the path
  // tests below.
  if (argument.startsWith(u'-'))
    return true;
  if (!argument.startsWith(u'/'))
    return false;
  // On this system "/" also begins every absolute path.
  const qsizetype colon = argument.indexOf(u':');
  // Only the part before the colon is searched for a further "/". "/ss:5000" leaves "/ss" and is a
  // switch unless such a file exists; a "/" inside the value does no harm.
  const QStringView name = QStringView(argument).first(colon < 0 ? argument.size() : colon);
  return !name.sliced(1).contains(u'/') && !NamesSomething(argument);
}

int FindCmdSwitch(const QString& switchText, const QStringList& arguments)
{
  // Starts at 1 to pass over the program's own name, so a found index is never 0.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString text = SwitchText(arguments[i]);
    if (!text.isNull() && text.startsWith(switchText, Qt::CaseInsensitive))
      return static_cast<int>(i);
  }
  return -1;
}

bool GetCmdSwitchArgument(const QString& switchText, QString& argument,
                          const QStringList& arguments)
{
  const int index = FindCmdSwitch(switchText, arguments);
  if (index < 0) {
    argument.clear();
    return false;
  }
  argument = arguments[index].mid(1);
  return true;
}

bool HasCmdSwitch(const QString& switchText, const QStringList& arguments)
{
  QString argument;
  return GetCmdSwitchArgument(switchText, argument, arguments);
}

bool GetCmdSwitchValue(const QString& switchText, QString& value, const QStringList& arguments)
{
  if (!GetCmdSwitchArgument(switchText, value, arguments)) {
    value.clear();
    return false;
  }
  // The match was a prefix match, so cutting its length leaves the value: "setlng:DEU" without the
  // 7 characters of "setlng:" is "DEU".
  value.remove(0, switchText.size());
  return true;
}

QString LongPathName(const QString& path)
{
  if (path.isEmpty())
    return QString();
  // absoluteFilePath uses the current folder for a relative path, and cleanPath removes "." and
  // ".." from the text alone, so the path need not exist.
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// ---- forwarding a second start

QString CommandLineChannelPath()
{
  return ExecuteChannelPath(ProgramFile(), QLatin1String(kTopic));
}

bool ForwardCommandLine(const QStringList& arguments)
{
  if (arguments.size() < 2)
    return false;
  // One switch anywhere stops the forwarding, because a request can carry only a path.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (IsSwitchArgument(arguments[i]))
      return false;
  }
  // A local queue without handlers or registered switches: decoding calls nobody and can queue at
  // most one command, a file or a folder. That is why the choice below has just two cases.
  TCommandLine decoder;
  decoder.DecodeCmdLine(false, arguments);
  if (decoder.Count() == 0)
    return false;
  const TCommand& command = decoder.Commands().front();
  // A request is one line: a name with a line break in it cannot travel.
  if (command.Info.contains(u'\n') || command.Info.contains(u'\r'))
    return false;
  const QString request = command.Cmd == cmd_FileOpen ? FileOpenRequest(command.Info)
                                                      : FolderOpenRequest(command.Info);
  return SendExecuteRequest(CommandLineChannelPath(), request);
}
