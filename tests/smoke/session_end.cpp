#include "tests/smoke/session_end.h"

#include "imaging/thumbs/thumb_cache_file.h"
#include "platform/execute_channel.h"
#include "tests/smoke/smoke_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

#include <signal.h>

namespace smoke {

namespace {

struct TEndSignal {
  int Number;
  const char* Name;
};

const TEndSignal kEndSignals[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGINT, "INT"}};

enum class TState { Idle, Building, Dialog };

const char* NameOf(TState state)
{
  switch (state) {
    case TState::Idle: return "idle";
    case TState::Building: return "building thumbnails";
    case TState::Dialog: return "a modal dialog open";
  }
  return "";
}

// The short form takes each signal once and each state once.
bool InShortForm(TState state, const TEndSignal& signal)
{
  switch (state) {
    case TState::Idle: return signal.Number == SIGTERM;
    case TState::Building: return signal.Number == SIGHUP;
    case TState::Dialog: return signal.Number == SIGINT;
  }
  return false;
}

// Photos enough that a signal on the first thumbnail finds the builders at
// work; idle and under a dialog, a folder of twenty.
constexpr int kIdlePhotos = 20;
constexpr int kBuildingPhotos = 600;
// The help switch opens its message box once the folder is shown.
const QString kHelpBoxTitle = QStringLiteral("^Information$");

// `count` copies of one JPEG under names of their own.
std::set<QByteArray> CopiesFolder(const QString& folder, int count)
{
  const QByteArray jpeg = Jpeg(320, 240, 5);
  std::set<QByteArray> names;
  for (int i = 0; i < count; ++i) {
    const QByteArray name = "s" + QByteArray::number(i) + ".jpg";
    if (!WriteBytes(QFile::encodeName(folder) + '/' + name, jpeg))
      throw std::runtime_error("cannot write " + name.toStdString());
    names.insert(name);
  }
  return names;
}

// The handlers are set up before the window: a signal from here on is the
// program's to take, but the one it was started with ignored, which stays
// ignored.
bool CatchesEndSignals(const QProcess& program, int ignored)
{
  return WaitFor(
    [&] {
      if (program.state() != QProcess::Running)
        return true;
      const qint64 pid = program.processId();
      for (const TEndSignal& s : kEndSignals) {
        const bool set = s.Number == ignored
                           ? IgnoresSignal(pid, s.Number) && !CatchesSignal(pid, s.Number)
                           : CatchesSignal(pid, s.Number);
        if (!set)
          return false;
      }
      return true;
    },
    kStartMs) &&
         program.state() == QProcess::Running;
}

bool WindowShown(qint64 pid, const QString& title)
{
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(pid),
                                            QStringLiteral("--name"), title});
  return xdotool.waitForFinished(kStartMs) && xdotool.exitCode() == 0 &&
         !xdotool.readAllStandardOutput().trimmed().isEmpty();
}

std::string Stopped(QProcess& program, const std::string& why)
{
  program.kill();
  program.waitForFinished(kEndMs);
  return why + ":\n" + program.readAllStandardError().toStdString();
}

struct TRun {
  TSandbox Sandbox;
  QString Photos;
  std::set<QByteArray> Names;
  QProcess Program;

  // Fills the folder and starts the program on it; `why` tells what failed.
  bool Start(const QString& executable, int photos, const QStringList& switches,
             std::string& why)
  {
    if (!Sandbox.IsValid() || !Sandbox.SeedProfile()) {
      why = "cannot make the sandbox";
      return false;
    }
    Photos = Sandbox.Folder(QStringLiteral("photos"));
    try {
      Names = CopiesFolder(Photos, photos);
    } catch (const std::exception& e) {
      why = e.what();
      return false;
    }
    if (!Sandbox.Start(Program, executable, switches + QStringList{Photos}, why))
      return false;
    if (!CatchesEndSignals(Program, Sandbox.IgnoredAtStart())) {
      why = Stopped(Program, "the program does not catch the end signals as started");
      return false;
    }
    return true;
  }
  [[nodiscard]] QString CacheFile() const
  {
    return Photos + u'/' + QLatin1String(kThumbCacheFileName);
  }
  void Send(int number) { ::kill(pid_t(Program.processId()), number); }
};

int EndInState(const QString& executable, TState state, const TEndSignal& signal)
{
  const std::string run = std::string("SIG") + signal.Name + ", " + NameOf(state) + ": ";
  TRun r;
  if (state == TState::Dialog)
    r.Sandbox.UseDisplay();
  std::string why;
  const int photos = state == TState::Building ? kBuildingPhotos : kIdlePhotos;
  const QStringList switches =
    state == TState::Dialog ? QStringList{QStringLiteral("-help")} : QStringList();
  if (!r.Start(executable, photos, switches, why))
    return Fail(run + why);
  const int all = int(r.Names.size());
  const QString& temporary = r.Sandbox.Temporary();
  switch (state) {
    case TState::Idle:
      if (!WaitForThumbnails(r.Program, temporary, all))
        return Fail(run + Stopped(r.Program, "the folder's thumbnails were not built"));
      break;
    case TState::Building:
      if (!WaitForThumbnails(r.Program, temporary, 1))
        return Fail(run + Stopped(r.Program, "no thumbnail was built"));
      break;
    case TState::Dialog:
      if (!WaitForThumbnails(r.Program, temporary, all) ||
          !WaitFor([&] { return WindowShown(r.Program.processId(), kHelpBoxTitle); }, kStartMs))
        return Fail(run + Stopped(r.Program, "the help box did not come up over the folder"));
      break;
  }
  r.Send(signal.Number);
  if (!r.Sandbox.EndedCleanly(r.Program, why))
    return Fail(run + why);
  if (!r.Sandbox.SettingsWritten())
    return Fail(run + "the settings were not written at the end");
  const std::string fault =
    CheckCacheFile(r.CacheFile(), r.Names, state == TState::Building ? -1 : all);
  if (!fault.empty())
    return Fail(run + fault);
  if (state == TState::Building && CheckCacheFile(r.CacheFile(), r.Names, all).empty())
    std::printf("picrova_smoke: %sthe builders had ended before the signal came\n", run.c_str());
  return 0;
}

// After an abrupt end each file is whole: as before the run, or as the
// program finished writing it.
std::string WholeFiles(const TRun& r)
{
  if (!r.Sandbox.SettingsReadable())
    return "the settings file does not read whole";
  if (QFile::exists(r.CacheFile()))
    return CheckCacheFile(r.CacheFile(), r.Names);
  return std::string();
}

std::string EndedBy(QProcess& program, std::initializer_list<int> codes)
{
  if (!program.waitForFinished(kEndMs))
    return Stopped(program, "the program did not end");
  const QByteArray output = program.readAllStandardError();
  if (program.exitStatus() != QProcess::NormalExit)
    return "the program was killed:\n" + output.toStdString();
  for (const int code : codes)
    if (program.exitCode() == code)
      return HasSanitizerReport(output) ? "a sanitizer reported:\n" + output.toStdString()
                                        : std::string();
  return "the program ended with exit code " + std::to_string(program.exitCode()) + ":\n" +
         output.toStdString();
}

// Both signals wait while the program is stopped; once it goes on, the
// first one taken starts the close and the other ends the program at once.
int SecondSignalAtOnce(const QString& executable, const TEndSignal& first,
                       const TEndSignal& second)
{
  const std::string run = std::string("SIG") + first.Name + " and SIG" + second.Name + ": ";
  TRun r;
  std::string why;
  if (!r.Start(executable, kIdlePhotos, {}, why))
    return Fail(run + why);
  if (!WaitForThumbnails(r.Program, r.Sandbox.Temporary(), int(r.Names.size())))
    return Fail(run + Stopped(r.Program, "the folder's thumbnails were not built"));
  const qint64 pid = r.Program.processId();
  r.Send(SIGSTOP);
  if (!WaitFor([&] { return ProcessStopped(pid); }, kStartMs))
    return Fail(run + Stopped(r.Program, "the program did not stop"));
  r.Send(first.Number);
  r.Send(second.Number);
  if (!WaitFor([&] { return SignalPending(pid, first.Number) && SignalPending(pid, second.Number); },
               kStartMs))
    return Fail(run + Stopped(r.Program, "the signals did not reach the program"));
  r.Send(SIGCONT);
  why = EndedBy(r.Program, {128 + first.Number, 128 + second.Number});
  if (why.empty())
    why = WholeFiles(r);
  return why.empty() ? 0 : Fail(run + why);
}

// The second signal as soon as the first was delivered, while the close
// has hundreds of thumbnails to write: wherever it lands, the program ends
// at once (or has just ended by itself) and leaves every file whole.
int SecondSignalDuringTheClose(const QString& executable, const TEndSignal& first,
                               const TEndSignal& second)
{
  constexpr int kPhotos = kBuildingPhotos;
  const std::string run = std::string("SIG") + first.Name + ", then SIG" + second.Name + ": ";
  TRun r;
  std::string why;
  if (!r.Start(executable, kPhotos, {}, why))
    return Fail(run + why);
  if (!WaitForThumbnails(r.Program, r.Sandbox.Temporary(), kPhotos))
    return Fail(run + Stopped(r.Program, "the folder's thumbnails were not built"));
  const qint64 pid = r.Program.processId();
  r.Send(first.Number);
  WaitFor([&] { return !SignalPending(pid, first.Number); }, kStartMs, 1);
  r.Send(second.Number);
  why = EndedBy(r.Program, {0, 128 + second.Number});
  if (why.empty() && r.Program.exitCode() == 0 && !r.Sandbox.SettingsWritten())
    why = "the program ended by itself without writing its settings";
  if (why.empty())
    why = WholeFiles(r);
  if (why.empty() && r.Program.exitCode() == 0)
    std::printf("picrova_smoke: %sthe close had ended before the second signal came\n",
                run.c_str());
  return why.empty() ? 0 : Fail(run + why);
}

// How the program was started (nohup ignores SIGHUP, a shell's background
// job SIGINT), the signal sent while it is idle, and what closes it then.
struct TStartRun {
  const char* Name;
  int IgnoredAtStart;  // 0: none
  int Sent;
  int ClosedBy;  // 0: "[quit]" over the execute channel
};

const TStartRun kStartRuns[] = {
  {"SIGHUP ignored at start", SIGHUP, SIGHUP, 0},
  {"SIGINT ignored at start", SIGINT, SIGINT, SIGTERM},
  {"neither ignored", 0, SIGHUP, 0},
};

// A signal ignored at the start is dropped as it is sent: the program goes
// on working (a folder handed over after it is opened, which a closing
// program would not do) and ends as asked afterwards. Any other end signal
// closes it. Each end is with exit code 0 and the settings written.
int StartedWithAnIgnoredSignal(const QString& executable, const TStartRun& start)
{
  const std::string run = std::string(start.Name) + ": ";
  TRun r;
  r.Sandbox.IgnoreAtStart(start.IgnoredAtStart);
  std::string why;
  if (!r.Start(executable, kIdlePhotos, {}, why))
    return Fail(run + why);
  const QString& temporary = r.Sandbox.Temporary();
  if (!WaitForThumbnails(r.Program, temporary, int(r.Names.size())))
    return Fail(run + Stopped(r.Program, "the folder's thumbnails were not built"));
  r.Send(start.Sent);
  if (start.Sent == start.IgnoredAtStart) {
    // One photo more than the first folder: its thumbnails tell it apart.
    const QString next = r.Sandbox.Folder(QStringLiteral("next"));
    std::set<QByteArray> names;
    try {
      names = CopiesFolder(next, kIdlePhotos + 1);
    } catch (const std::exception& e) {
      return Fail(run + Stopped(r.Program, e.what()));
    }
    if (!r.Sandbox.HandOver(executable, {next}, why))
      return Fail(run + Stopped(r.Program, "after the ignored signal: " + why));
    if (!WaitForThumbnails(r.Program, temporary, int(names.size())))
      return Fail(run + Stopped(r.Program, "the folder handed over after the ignored signal "
                                           "was not opened"));
    if (start.ClosedBy != 0)
      r.Send(start.ClosedBy);
    else if (!SendExecuteRequest(r.Sandbox.Channel(), QStringLiteral("[quit]"), kStartMs))
      return Fail(run + Stopped(r.Program, "the program did not take [quit]"));
  }
  if (!r.Sandbox.EndedCleanly(r.Program, why))
    return Fail(run + why);
  if (!r.Sandbox.SettingsWritten())
    return Fail(run + "the settings were not written at the end");
  return 0;
}

// The dialog runs under a private X server, where the driver sees the box.
int DialogRunsUnderX(const QString& executable, bool quick)
{
  for (const char* tool : {"xvfb-run", "xdotool"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      return Fail(std::string(tool) + " is missing (deps/debian-packages.txt)");
  QStringList arguments{QStringLiteral("-a"), QStringLiteral("-s"),
                        QStringLiteral("-screen 0 1280x1024x24 -nolisten tcp"),
                        QCoreApplication::applicationFilePath(), QStringLiteral("--dialogs")};
  if (quick)
    arguments << QStringLiteral("--quick");
  arguments << executable;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QStringLiteral("xvfb-run"), arguments);
  if (!child.waitForStarted(kStartMs))
    return Fail("xvfb-run did not start");
  if (!child.waitForFinished(3 * (kStartMs + kSettleMs + kEndMs))) {
    // xvfb-run stops its server on a plain termination, not on a kill.
    child.terminate();
    if (!child.waitForFinished(kEndMs))
      child.kill();
    return Fail("the dialog runs did not end");
  }
  return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? 0 : 1;
}

}  // namespace

int SessionEndsInDialogs(const QString& executable, bool quick)
{
  int failed = 0;
  for (const TEndSignal& signal : kEndSignals) {
    if (!quick || InShortForm(TState::Dialog, signal))
      failed += EndInState(executable, TState::Dialog, signal);
  }
  return failed;
}

int SessionEnds(const QString& executable, bool quick)
{
  int failed = 0;
  for (const TState state : {TState::Idle, TState::Building}) {
    for (const TEndSignal& signal : kEndSignals) {
      if (!quick || InShortForm(state, signal))
        failed += EndInState(executable, state, signal);
    }
  }
  for (const TStartRun& start : kStartRuns) {
    if (!quick || start.IgnoredAtStart == SIGHUP)
      failed += StartedWithAnIgnoredSignal(executable, start);
  }
  failed += DialogRunsUnderX(executable, quick);
  failed += SecondSignalAtOnce(executable, kEndSignals[0], kEndSignals[1]);
  // Ctrl+C pressed twice, as a user whose program does not end at once.
  if (!quick)
    failed += SecondSignalDuringTheClose(executable, kEndSignals[2], kEndSignals[2]);
  if (failed == 0)
    std::printf("picrova_smoke: every end signal, idle, building and over a dialog, ended the "
                "program cleanly, but one ignored at the start; a second one ended it at once\n");
  return failed;
}

}  // namespace smoke
