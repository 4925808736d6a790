#include "platform/signal_reader.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

struct TSignalReader::TPrevious {
  int Number;
  struct sigaction Action;
};

namespace {

// What the handler touches: plain lock-free atomics, nothing else.
std::atomic<int> gWriteFd{-1};
std::atomic<int> gTaken{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int number)
{
  const int savedErrno = errno;
  if (gTaken.fetch_add(1) > 0)
    ::_exit(128 + number);
  const auto byte = static_cast<unsigned char>(number);
  const int fd = gWriteFd.load();
  if (fd >= 0) {
    ssize_t written = 0;
    do {
      written = ::write(fd, &byte, 1);
    } while (written < 0 && errno == EINTR);
  }
  errno = savedErrno;
}

[[noreturn]] void ThrowErrno(const char* what)
{
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

TSignalReader::TSignalReader(const std::vector<int>& signalNumbers, QObject* parent)
    : QObject(parent)
{
  // The handler knows one pipe: a second reader would take the first one's.
  if (gWriteFd.load() >= 0)
    throw std::system_error(EBUSY, std::generic_category(), "signal reader");
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    ThrowErrno("signal pipe");
  FReadFd = fds[0];
  FWriteFd = fds[1];
  gWriteFd.store(FWriteFd);
  gTaken.store(0);

  struct sigaction action {};
  action.sa_handler = OnSignal;
  // While one handler runs the others wait: the second signal then always
  // finds the first one counted.
  sigemptyset(&action.sa_mask);
  for (const int number : signalNumbers)
    sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  const auto fail = [this] {
    const int error = errno;
    Release();
    errno = error;
    ThrowErrno("signal handler");
  };
  FPrevious.reserve(signalNumbers.size());
  for (const int number : signalNumbers) {
    TPrevious previous{number, {}};
    if (::sigaction(number, nullptr, &previous.Action) != 0)
      fail();
    // Ignored by whoever started the program: it is to go on through it.
    if (!(previous.Action.sa_flags & SA_SIGINFO) && previous.Action.sa_handler == SIG_IGN)
      continue;
    if (::sigaction(number, &action, nullptr) != 0)
      fail();
    FPrevious.push_back(previous);
  }

  FNotifier = new QSocketNotifier(FReadFd, QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TSignalReader::ReadPipe);
}

TSignalReader::~TSignalReader()
{
  Release();
}

void TSignalReader::Release()
{
  for (const TPrevious& previous : FPrevious)
    ::sigaction(previous.Number, &previous.Action, nullptr);
  FPrevious.clear();
  gWriteFd.store(-1);
  delete FNotifier;
  FNotifier = nullptr;
  for (int* fd : {&FReadFd, &FWriteFd}) {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
}

void TSignalReader::ReadPipe()
{
  // The handler writes one byte in a reader's life; the pipe is emptied
  // before anything runs, so that a slot serving events finds nothing left.
  unsigned char byte = 0;
  bool taken = false;
  for (;;) {
    unsigned char chunk[16];
    const ssize_t got = ::read(FReadFd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    if (!taken) {
      byte = chunk[0];
      taken = true;
    }
  }
  if (taken)
    emit Received(int(byte));
}
