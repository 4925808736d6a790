#pragma once
// Termination signals (a session's end, a shutdown, a service manager, Ctrl+C
// in a terminal) delivered as events of the main thread: the handler only
// writes the signal's number into a pipe whose reading end a socket notifier
// watches, so that whatever the signal starts runs from the event loop like
// any other request. One signal is taken; a further one ends the process at
// once with exit code 128 + its number, without running anything of the
// program: whoever sends it no longer waits for the first. A signal that
// is ignored when the reader is made stays ignored: whoever started the
// program so (nohup, a shell's background job) asked for it to go on.
#include <QObject>

#include <memory>
#include <vector>

class QSocketNotifier;

class TSignalReader : public QObject {
  Q_OBJECT
public:
  // Catches the signals named but those ignored now, which it leaves
  // ignored; one reader at a time in a process. Throws
  // std::system_error when another reader lives, or when the pipe or a
  // handler cannot be set up (nothing is caught then).
  explicit TSignalReader(const std::vector<int>& signalNumbers, QObject* parent = nullptr);
  // The handlers that were there before come back.
  ~TSignalReader() override;

  TSignalReader(const TSignalReader&) = delete;
  TSignalReader& operator=(const TSignalReader&) = delete;

signals:
  // From the event loop, once, for the first signal taken.
  void Received(int signalNumber);

private:
  void ReadPipe();
  // Puts the previous handlers back and closes the pipe.
  void Release();

  struct TPrevious;
  std::vector<TPrevious> FPrevious;
  int FReadFd = -1;
  int FWriteFd = -1;
  QSocketNotifier* FNotifier = nullptr;
};
