/*
 * A thread that cannot be started leaves FThread unjoinable, so the destructor skips the join.
 */
#include "platform/warm_up_thread.h"

#include <system_error>

TWarmUpThread::TWarmUpThread(const std::function<void()>& ATask)
{
  try {
    FThread = std::thread(ATask);
  } catch (const std::system_error&) {
  }
}

TWarmUpThread::~TWarmUpThread()
{
  if (FThread.joinable())
    FThread.join();
}
