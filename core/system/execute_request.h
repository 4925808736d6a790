#pragma once
// The kinds of command of the program's command queue, and the parser of the
// execute requests that a second start or the desktop sends to the running
// program ("[FileOpen("%1")]", "[FolderOpen("%1")]", "[paste]", "[quit]").
// The parser only reads text; whether a named file exists is the queue's
// business.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

enum TCmd { cmd_Unknown, cmd_FileOpen, cmd_FolderOpen, cmd_Switch, cmd_Paste, cmd_QuitApp };

// One queued command. Tag: the registered switch's tag for cmd_Switch, else
// 0. Info: the path of a file or folder, the value of a switch, the
// request's argument for paste and quit.
struct TCommand {
  TCmd Cmd = cmd_Unknown;
  std::int32_t Tag = 0;
  QString Info;

  friend bool operator==(const TCommand&, const TCommand&) = default;
};

// Matches the text inside the brackets against a macro name: true when the
// text begins with the name, ignoring case. The argument is then the text
// between "(" right after the name and a closing ")" at the end, without
// enclosing double quotes (a doubled quote inside them stands for one), or
// the whole text when it has no such parentheses.
bool MatchMacro(QStringView inner, QStringView name, QString& argument);

// Parses one request: only its first line counts, trimmed of blanks and
// control characters; it must be enclosed in "[" and "]". The command the
// request asks for (the file or folder as written, not yet checked), or
// nothing for a request that is malformed or names no known macro.
std::optional<TCommand> DoExecuteMacro(QStringView request);

// The request that opens a file or folder, as a second start forwards it:
// [FileOpen("path")] or [FolderOpen("path")] with inner quotes doubled.
QString FileOpenRequest(const QString& path);
QString FolderOpenRequest(const QString& path);
