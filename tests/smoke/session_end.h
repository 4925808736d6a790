#pragma once
// The end of a session as a desktop, a shutdown or a service manager brings
// it: the program, working on a folder, is sent SIGTERM, SIGHUP or SIGINT.
#include <QString>

namespace smoke {

// Each signal while the program is idle, while it still builds thumbnails
// and (on an X server of the driver's own) while a modal dialog is open:
// each run must end with exit code 0, its settings rewritten and a
// well-formed cache file. Then a second signal during the close: exit code
// 128 + that signal, and no file half written. A program started with
// SIGHUP or SIGINT ignored goes on through that signal and ends on "[quit]"
// or another end signal, with exit code 0. The quick form takes each
// signal and each state once, and the start with SIGHUP ignored. 0 when
// all ended so.
int SessionEnds(const QString& executable, bool quick);

// The dialog runs alone; DISPLAY names the X server they run on.
int SessionEndsInDialogs(const QString& executable, bool quick);

}  // namespace smoke
