#include "core/system/startup_services.h"

#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <dlfcn.h>
#include <sys/mman.h>

#include <functional>
#include <string>
#include <system_error>

// The routines patched below must stay real calls: no inlining, no copies
// specialised for known arguments, no result known in advance.
#if defined(__clang__)
#define PICROVA_TEST_PATCHABLE __attribute__((noinline, optnone))
#else
#define PICROVA_TEST_PATCHABLE __attribute__((noipa))
#endif

namespace {

volatile int gBias = 3;

PICROVA_TEST_PATCHABLE int OldRoutine(int x)
{
  return x * gBias + 1;
}

PICROVA_TEST_PATCHABLE int NewRoutine(int x)
{
  return x + 1000;
}

PICROVA_TEST_PATCHABLE int UntouchedRoutine(int x)
{
  return x * gBias + 2;
}

// The permission letters of the mapping that holds `address` ("r-xp"...).
std::string PermissionsOf(const void* address)
{
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  std::string result;
  char line[512];
  while (maps && std::fgets(line, sizeof line, maps)) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char perms[5] = {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &start, &end, perms) == 3 &&
        at >= start && at < end) {
      result = perms;
      break;
    }
  }
  if (maps)
    std::fclose(maps);
  return result;
}

#if defined(__x86_64__)

// In a process of its own: the routine stays redirected for the rest of
// the process.
TEST(RedirectProcedure, EveryCallOfTheOldRoutineRunsTheNewOne)
{
  if (testenv::RanInFreshProcess())
    return;
  int (*volatile pointer)(int) = &OldRoutine;
  const std::function<int(int)> wrapped = OldRoutine;
  ASSERT_EQ(OldRoutine(2), 7);
  ASSERT_EQ(pointer(2), 7);

  RedirectProcedure(reinterpret_cast<void*>(&OldRoutine), reinterpret_cast<void*>(&NewRoutine));

  EXPECT_EQ(OldRoutine(2), 1002);
  EXPECT_EQ(pointer(5), 1005);
  EXPECT_EQ(wrapped(7), 1007);
  EXPECT_EQ(NewRoutine(1), 1001);
  const auto* code = reinterpret_cast<const unsigned char*>(&OldRoutine);
  EXPECT_EQ(code[0], 0xE9);
  // The code is read-only again.
  EXPECT_EQ(PermissionsOf(code).substr(0, 3), "r-x");
  EXPECT_EQ(UntouchedRoutine(1), 5);
}

TEST(RedirectProcedure, AJumpBeyond32BitsIsRefusedAndChangesNothing)
{
  // Anonymous mappings lie far above the program's own code.
  void* far = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(far, MAP_FAILED);
  const auto distance = reinterpret_cast<std::intptr_t>(far) -
                        reinterpret_cast<std::intptr_t>(&UntouchedRoutine);
  if (distance > INT32_MIN && distance < INT32_MAX)
    GTEST_SKIP() << "the mapping landed near the code";
  EXPECT_THROW(RedirectProcedure(reinterpret_cast<void*>(&UntouchedRoutine), far),
               ERedirectError);
  EXPECT_EQ(UntouchedRoutine(1), 5);
  ::munmap(far, 4096);
}

TEST(RedirectProcedure, MemoryThatIsNotMappedRaisesTheSystemError)
{
  // Past the 47 bits of addresses that mappings keep to unless asked for
  // more: a page just unmapped could be taken meanwhile by another thread
  // of the process, and the jump would land in that thread's memory.
  void* page = reinterpret_cast<void*>(std::uintptr_t(1) << 47);
  try {
    RedirectProcedure(page, static_cast<char*>(page) + 64);
    FAIL() << "no error raised";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOMEM);
  }
}

#endif

TEST(DelayLoad, AMissingRoutineGivesTheErrorLoadingText)
{
  void* libz = LoadDelayedLibrary("libz.so.1");
  ASSERT_NE(libz, nullptr);
  EXPECT_NE(GetDelayedProc(libz, "zlibVersion"), nullptr);
  try {
    GetDelayedProc(libz, "NoSuchRoutine");
    FAIL() << "no error raised";
  } catch (const EDelayLoadError& e) {
    EXPECT_STREQ(e.what(), "Error loading NoSuchRoutine");
  }
  ::dlclose(libz);
}

TEST(DelayLoad, AMissingLibraryFallsBackToTheModuleTable)
{
  EXPECT_THROW(LoadDelayedLibrary("libpicrova-none.so.9"), EDelayLoadError);
  int stand_in = 0;
  GetDllModuleTable().Add("libpicrova-none.so.9", &stand_in);
  EXPECT_EQ(LoadDelayedLibrary("libpicrova-none.so.9"), &stand_in);
  EXPECT_EQ(GetDllModuleTable().Find("LIBPICROVA-NONE.so.9"), nullptr);  // names keep their case
  GetDllModuleTable().Clear();
  EXPECT_EQ(GetDllModuleTable().Find("libpicrova-none.so.9"), nullptr);
}

TEST(DllSearchFolders, OneEntryPerFolderWhateverItsCaseOrDelimiter)
{
  AddDefaultDllSearchFolder();
  AddDllSearchFolder("C:\\Orvane\\Bin\\");
  AddDllSearchFolder("/opt/orvane/lib");
  AddDllSearchFolder("/opt/Orvane/lib/");
  AddDllSearchFolder(QString());
  EXPECT_EQ(GetDllSearchFolders(), (QStringList{"c:\\orvane\\bin\\", "/opt/orvane/lib/"}));
}

TEST(HtmlHelp, TheSetUpIsRecordedOnce)
{
  SetupHtmlHelp();
  SetupHtmlHelp();
  const THtmlHelpSetup setup = GetHtmlHelpSetup();
  EXPECT_TRUE(setup.done);
  EXPECT_EQ(setup.fileName, " ");
  EXPECT_TRUE(setup.keyword.isEmpty());
  EXPECT_FALSE(setup.singleThread);
}

}  // namespace
