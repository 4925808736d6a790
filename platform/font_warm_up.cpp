#include "platform/font_warm_up.h"

#include <dlfcn.h>

#include <system_error>

namespace {

using TFcInit = int (*)();

}  // namespace

TFontWarmUp::TFontWarmUp()
{
  // The toolkit's own library links fontconfig; the program does not, so
  // it is looked up in what is loaded already.
  const auto init = reinterpret_cast<TFcInit>(::dlsym(RTLD_DEFAULT, "FcInit"));
  if (!init)
    return;
  try {
    FThread = std::thread([init] { init(); });
  } catch (const std::system_error&) {
    // No thread to spare: Qt prepares the fonts itself, as it would.
  }
}

TFontWarmUp::~TFontWarmUp()
{
  if (FThread.joinable())
    FThread.join();
}
