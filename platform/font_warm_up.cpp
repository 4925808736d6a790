#include "platform/font_warm_up.h"

#include <dlfcn.h>

namespace {

using TFcInit = int (*)();

// The toolkit's own library links fontconfig; the program does not, so it
// is looked up in what is loaded already.
TWarmUpThread FontConfigThread()
{
  const auto init = reinterpret_cast<TFcInit>(::dlsym(RTLD_DEFAULT, "FcInit"));
  if (!init)
    return {};
  return TWarmUpThread([init] { init(); });
}

}  // namespace

TFontWarmUp::TFontWarmUp() : FThread(FontConfigThread()) {}
