#pragma once
// What the smoke runs of the real program share: a sandbox of its own (home,
// settings, runtime and temporary folders, a profile that has run before),
// the program started there and ended over its execute channel, and looks
// at what it leaves behind (the thumbnails it has built, the cache files,
// the settings). Every wait is on a condition, within a bound.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <set>
#include <string>

namespace smoke {

// How long the program may take to come up, to build its thumbnails, and to
// end.
inline constexpr int kStartMs = 60000;
inline constexpr int kSettleMs = 90000;
inline constexpr int kEndMs = 120000;

int Fail(const std::string& text);

// Writes a file; a name that is no text goes through the C library as it is.
bool WriteBytes(const QByteArray& path, const QByteArray& bytes);
// A JPEG of a gradient, its colours from `seed`.
QByteArray Jpeg(int width, int height, int seed);

// The thumbnails the program has built so far: the most complete data
// entries in any working buffer it keeps in its private temporary folder.
int BuiltThumbnails(const QString& temporary);

// Waits until the program has listed a folder and built at least
// `expected` thumbnails for it, so that leaving it finds them to write back.
bool WaitForThumbnails(const QProcess& program, const QString& temporary, int expected);

// The cache file taken apart: header, a directory that inflates to exactly
// its records and ends the file, and records that name listed files, each
// once, and point at JPEG data inside the data area. With `exactly` >= 0 it
// must hold that many. Empty when it is well formed, else what is wrong.
std::string CheckCacheFile(const QString& path, const std::set<QByteArray>& names,
                           int exactly = -1);

bool HasSanitizerReport(const QByteArray& output);

// Polls `done` every `pollMs` until it holds or `ms` have passed; false
// then. The program runs in another process: there is no signal to wait on,
// only its traces.
template <typename Done>
bool WaitFor(Done&& done, int ms, int pollMs = 50)
{
  const QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QThread::msleep(pollMs);
  }
  return true;
}

// What /proc tells of a process's signals: whether it catches `number`,
// whether it ignores it, whether `number` waits to be delivered to it,
// whether it is stopped.
// False for all when the process is gone.
bool CatchesSignal(qint64 pid, int number);
bool IgnoresSignal(qint64 pid, int number);
bool SignalPending(qint64 pid, int number);
bool ProcessStopped(qint64 pid);

class TSandbox {
public:
  TSandbox();
  [[nodiscard]] bool IsValid() const { return FWork.isValid(); }
  [[nodiscard]] const QString& Root() const { return FRoot; }
  [[nodiscard]] const QString& Temporary() const { return FTemporary; }
  [[nodiscard]] QString Channel() const;
  // A folder of the sandbox's own (made, private).
  QString Folder(const QString& sub);
  // A profile that has started the program before: the first start's setup
  // wizard would wait for an answer before the folder is shown.
  bool SeedProfile();
  // The program wrote its settings at its end (the value the profile was
  // seeded without).
  [[nodiscard]] bool SettingsWritten() const;
  // The settings file reads whole, as seeded or as rewritten.
  [[nodiscard]] bool SettingsReadable() const;
  // The program runs on the X server of DISPLAY instead of offscreen.
  void UseDisplay();
  // The program starts with SIGTERM, SIGHUP and SIGINT at their default,
  // whatever the driver was started with, but `number` ignored (as nohup
  // or a shell's background job starts it); 0 for none.
  void IgnoreAtStart(int number) { FIgnoredAtStart = number; }
  [[nodiscard]] int IgnoredAtStart() const { return FIgnoredAtStart; }

  // The program started on `arguments`, its channel open; false (and the
  // reason in `why`) when it did not come up.
  bool Start(QProcess& program, const QString& executable, const QStringList& arguments,
             std::string& why);
  // A second start that must hand its arguments over and end by itself.
  bool HandOver(const QString& executable, const QStringList& arguments, std::string& why);
  // Waits for the end after "[quit]" or a signal was sent: exit code 0 and
  // no sanitizer report, else the reason in `why`.
  bool EndedCleanly(QProcess& program, std::string& why);

private:
  QTemporaryDir FWork;
  QString FRoot;
  QString FTemporary;
  QProcessEnvironment FEnvironment;
  int FIgnoredAtStart = 0;
};

}  // namespace smoke
