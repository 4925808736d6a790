#pragma once
// Runs one of the desktop's command-line tools with an argument list (never
// through a shell) and waits for it, within a time limit.
#include <QString>
#include <QStringList>

// True when the tool ran and exited with code 0; `output` gets what it
// printed on its standard output.
bool RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr);

// How a tool run ended, as far as the wait saw.
enum class TToolState {
  NotStarted,  // the program could not be started
  Exited,      // it ended by itself; ExitCode holds its code
  Crashed,     // it ended by a signal
  Running,     // it still runs after the wait, and is left running
};

struct TToolResult {
  TToolState State = TToolState::NotStarted;
  int ExitCode = -1;
};

// Starts the tool and waits at most `waitMs` for its end. A tool that runs
// longer is never stopped: it may be holding a window the user works in
// (a mail program's compose window), and goes on after this program ends.
// Its output goes where this program's goes.
TToolResult RunToolUnattended(const QString& program, const QStringList& arguments, int waitMs);

// As RunToolUnattended, started in `folder` (when given), but the wait
// serves the event loop: windows repaint, timers and queued calls run,
// while the user's input is held back until it ends. A caller must allow
// that re-entry: never from inside a socket's or a timer's handler that
// cannot be entered again, and with nothing it holds freed meanwhile.
TToolResult RunToolServingEvents(const QString& program, const QStringList& arguments,
                                 int waitMs, const QString& folder = QString());
