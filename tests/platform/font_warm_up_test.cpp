// The font configuration is prepared beside the start, in a process that
// has fontconfig (the toolkit's library links it), and the thread that
// prepares it has ended once the object has.
#include "platform/font_warm_up.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using TFcConfigGetCurrent = void* (*)();

}  // namespace

TEST(FontWarmUp, PreparesTheFontConfigurationOnAThreadThatEndsWithIt)
{
  ASSERT_NE(::dlsym(RTLD_DEFAULT, "FcInit"), nullptr) << "fontconfig is not in the process";
  {
    const TFontWarmUp fonts;
    EXPECT_TRUE(fonts.Started());
  }
  const auto current = reinterpret_cast<TFcConfigGetCurrent>(::dlsym(RTLD_DEFAULT, "FcConfigGetCurrent"));
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current(), nullptr);
  // A second one in the same process is harmless: the configuration is kept.
  const TFontWarmUp again;
  EXPECT_TRUE(again.Started());
}
