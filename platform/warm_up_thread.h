#pragma once
// TWarmUpThread: runs one preparation on a thread of its own, beside the
// start, and waits for it at its end. Without a thread to spare nothing is
// run: what it prepares is then made by its first user, as it would be.
#include <functional>
#include <thread>

class TWarmUpThread {
public:
  TWarmUpThread() = default;
  explicit TWarmUpThread(const std::function<void()>& ATask);
  ~TWarmUpThread();
  TWarmUpThread(const TWarmUpThread&) = delete;
  TWarmUpThread& operator=(const TWarmUpThread&) = delete;

  [[nodiscard]] bool Started() const { return FThread.joinable(); }

private:
  std::thread FThread;
};
