#pragma once
// Tells a program whether another instance of it runs: each instance holds
// an exclusive lock on a file named after its application title in the
// session's runtime folder ($XDG_RUNTIME_DIR). The lock ends with the process,
// however it ends, so a crashed instance never blocks the next one.
#include <QString>

class TRunChecker {
public:
  // With the application title (the application name given to Qt).
  TRunChecker();
  explicit TRunChecker(const QString& applicationTitle);
  ~TRunChecker();
  TRunChecker(const TRunChecker&) = delete;
  TRunChecker& operator=(const TRunChecker&) = delete;

  // True when another instance holds the lock; false when this one took it,
  // and also when no lock file could be made.
  bool IsAlreadyRunning() const { return FIsRunning; }

  // Only when another instance runs: asks it to restore its main window and
  // come to the front, through the local socket that instance listens on
  // under `className` in the runtime folder (the request "[restore]", one
  // line, answered "ACK"). True when it acknowledged; an instance without
  // such a socket is left alone.
  bool ShowPrevinstance(const QString& className) const;

  // The lock file of a title (the title percent-encoded, ".lock" appended).
  static QString LockFilePath(const QString& applicationTitle);

private:
  int FLockFd = -1;
  bool FIsRunning = false;
};
