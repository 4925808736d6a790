#pragma once
// Signal dispositions for tests that raise the end signals: a suite started
// from a shell's background job inherits SIGINT ignored, nohup SIGHUP, and a
// test must not depend on how its runner was started.
#include <csignal>
#include <vector>

namespace testsig {

inline const std::vector<int> kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler a signal has now.
inline void (*HandlerOf(int number))(int)
{
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current.sa_handler;
}

// Sets a handler for the guard's life and puts the old one back.
class TDispositionGuard {
public:
  TDispositionGuard(int number, void (*handler)(int)) : FNumber(number)
  {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, &FOld);
  }
  ~TDispositionGuard() { sigaction(FNumber, &FOld, nullptr); }
  TDispositionGuard(const TDispositionGuard&) = delete;
  TDispositionGuard& operator=(const TDispositionGuard&) = delete;

private:
  int FNumber;
  struct sigaction FOld {};
};

// Every end signal at its default for the guard's life, but `ignored` (0
// for none), which is ignored as a program's starter may have left it.
class TEndSignalsAtStart {
public:
  explicit TEndSignalsAtStart(int ignored = 0)
      : FTerm(SIGTERM, ignored == SIGTERM ? SIG_IGN : SIG_DFL),
        FHup(SIGHUP, ignored == SIGHUP ? SIG_IGN : SIG_DFL),
        FInt(SIGINT, ignored == SIGINT ? SIG_IGN : SIG_DFL)
  {
  }

private:
  TDispositionGuard FTerm;
  TDispositionGuard FHup;
  TDispositionGuard FInt;
};

}  // namespace testsig
