#pragma once
// TFontWarmUp: loads the font configuration (fontconfig's files and caches)
// on a thread of its own while the application starts, so that the first
// text the window lays out does not wait for it on the main thread. Qt finds
// the configuration made and uses it. Without fontconfig in the process it
// does nothing. The thread ends before the object does.
#include <thread>

class TFontWarmUp {
public:
  TFontWarmUp();
  ~TFontWarmUp();
  TFontWarmUp(const TFontWarmUp&) = delete;
  TFontWarmUp& operator=(const TFontWarmUp&) = delete;

  // Whether fontconfig was found in the process and is being prepared.
  bool Started() const { return FThread.joinable(); }

private:
  std::thread FThread;
};
