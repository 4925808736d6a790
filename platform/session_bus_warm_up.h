#pragma once
// TSessionBusWarmUp: connects to the session bus on a thread of its own
// while the window is built. The toolkit's menu bar asks the bus at its
// construction whether the desktop shows menus itself; the connection (and,
// in a session without a bus, the failed start of one) then no longer holds
// up the main thread. Made after the application object, which the bus
// connection needs; the thread ends before the object does.
#include "platform/warm_up_thread.h"

class TSessionBusWarmUp {
public:
  TSessionBusWarmUp();

  // Whether the thread was started.
  bool Started() const { return FThread.Started(); }

private:
  TWarmUpThread FThread;
};
