/*
 * Process-level helpers: redirecting a routine by overwriting its first bytes, loading libraries
 * and looking up their routines, and keeping a folder list and the help settings.
 * LoadDelayedLibrary tries the system loader first and then the module table. The folders and the
 * help settings share one lock in Globals, while the module table has its own. Failures to patch
 * or load are thrown as exceptions.
 */
#include "core/system/startup_services.h"

#include <QFile>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace {

// The protection of the mapping that holds `address`, from the kernel's list
// of this process's mappings; -1 when no mapping holds it.
int ProtectionOf(std::uintptr_t address)
{
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps)
    return -1;
  int protection = -1;
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char perms[5] = {};
    // A line longer than the buffer arrives in pieces; a piece that does not parse as a range with
    // permissions is skipped.
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &start, &end, perms) != 3)
      continue;
    // The end address is exclusive: it already belongs to whatever follows.
    if (address >= start && address < end) {
      // For example, "r-xp" gives PROT_READ | PROT_EXEC. The fourth letter is not used.
      protection = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
                   (perms[2] == 'x' ? PROT_EXEC : 0);
      break;
    }
  }
  std::fclose(maps);
  return protection;
}

[[noreturn]] void RaiseSystemError(int err, const char* what)
{
  throw std::system_error(err, std::generic_category(), what);
}

// The program-wide tables of the start-up services, made on first use.
struct Globals {
  std::mutex lock;
  QStringList folders;
  THtmlHelpSetup help;
};

Globals& Shared()
{
  static Globals globals;
  return globals;
}

}  // namespace

// Overwrites the start of the old routine with a relative jump to the new one. The old routine
// must be at least five bytes long, and no thread may be entering it meanwhile, since the bytes
// are not written in one atomic step. The overwritten bytes are not saved.
void RedirectProcedure(void* oldAddress, void* newAddress)
{
#if defined(__x86_64__)
  constexpr std::size_t kJumpSize = 5;
  const auto from = reinterpret_cast<std::uintptr_t>(oldAddress);
  const auto to = reinterpret_cast<std::uintptr_t>(newAddress);
  const std::uintptr_t pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  // The five bytes may straddle two pages with protections of their own.
  const std::uintptr_t pages[2] = {from & ~(pageSize - 1),
                                   (from + kJumpSize - 1) & ~(pageSize - 1)};
  const int count = pages[0] == pages[1] ? 1 : 2;
  int protections[2] = {0, 0};
  // Read before anything changes, so that each page can get its own protection back. A failure
  // here leaves the routine untouched.
  for (int i = 0; i < count; ++i) {
    protections[i] = ProtectionOf(pages[i]);
    if (protections[i] < 0)
      RaiseSystemError(ENOMEM, "RedirectProcedure: no mapping holds the routine");
  }
  // The jump counts from the byte after itself: from 0x1000 to 0x1100 is 0x100 - 5 = 0xFB. Taken
  // as signed, the difference also covers a target that lies below.
  const std::int64_t distance = std::int64_t(to - from - kJumpSize);
  if (distance < INT32_MIN || distance > INT32_MAX)
    throw ERedirectError("RedirectProcedure: the new routine is beyond a 32-bit jump");

  void* first = reinterpret_cast<void*>(pages[0]);
  const std::size_t length = std::size_t(pages[count - 1] - pages[0] + pageSize);
  // PROT_EXEC stays on during the write because other code on the same pages, perhaps this
  // function, may have to run.
  if (::mprotect(first, length, PROT_READ | PROT_WRITE | PROT_EXEC) != 0)
    RaiseSystemError(errno, "RedirectProcedure: mprotect");
  unsigned char jump[kJumpSize] = {0xE9};
  const auto rel = std::uint32_t(std::int32_t(distance));
  // Stores the distance lowest byte first, as x86-64 reads it: 0xFB becomes FB 00 00 00.
  for (int i = 0; i < 4; ++i)
    jump[1 + i] = static_cast<unsigned char>(rel >> (8 * i));
  std::memcpy(oldAddress, jump, kJumpSize);
  __builtin___clear_cache(static_cast<char*>(oldAddress), static_cast<char*>(oldAddress) + kJumpSize);
  for (int i = 0; i < count; ++i) {
    if (::mprotect(reinterpret_cast<void*>(pages[i]), pageSize, protections[i]) != 0)
      RaiseSystemError(errno, "RedirectProcedure: mprotect");
  }
#else
  (void)oldAddress;
  (void)newAddress;
  throw ERedirectError("RedirectProcedure: only written for x86-64");
#endif
}

void* LoadDelayedLibrary(const QString& name)
{
  // RTLD_NOW resolves the library's functions here, so an unresolved one fails at loading and not
  // at a later call.
  if (void* module = ::dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL))
    return module;
  // Read at once, because dlerror reports only the latest error and clears it.
  const char* reason = ::dlerror();
  const QString why = reason ? QString::fromLocal8Bit(reason) : QString();
  // The fallback looks for exactly the name given, so a module must have been added under that
  // same text.
  if (void* known = GetDllModuleTable().Find(name))
    return known;
  throw EDelayLoadError(QStringLiteral("Cannot load %1: %2").arg(name, why).toStdString());
}

void* GetDelayedProc(void* module, const char* routine)
{
  ::dlerror();
  void* address = ::dlsym(module, routine);
  // A null address counts as failure, so callers can use the result without testing it.
  if (!address)
    throw EDelayLoadError(std::string("Error loading ") + routine);
  return address;
}

void AddDllSearchFolder(const QString& folder)
{
  if (folder.isEmpty())
    return;
  QString entry = folder;
  // The delimiter is added before the duplicate test, so "/opt/x" and "/opt/x/" count as one
  // folder. "C:\lib" gets a backslash; a name without any delimiter gets "/".
  if (!entry.endsWith(u'/') && !entry.endsWith(u'\\'))
    // A folder written the Windows way keeps its own delimiter.
    entry += entry.contains(u'\\') && !entry.contains(u'/') ? u'\\' : u'/';
  Globals& g = Shared();
  std::lock_guard<std::mutex> locker(g.lock);
  // Case is ignored, and the spelling added first stays.
  if (!g.folders.contains(entry, Qt::CaseInsensitive))
    g.folders.append(entry);
}

QStringList GetDllSearchFolders()
{
  Globals& g = Shared();
  std::lock_guard<std::mutex> locker(g.lock);
  // Returns a copy made under the lock, so the caller can walk it while others add folders.
  return g.folders;
}

void AddDefaultDllSearchFolder()
{
  AddDllSearchFolder(QString::fromLatin1(kDefaultDllFolder));
}

void TDllModuleTable::Add(const QString& name, void* module)
{
  std::lock_guard<std::mutex> locker(FLock);
  // Adding a known name again replaces its module.
  FModules[name] = module;
}

void* TDllModuleTable::Find(const QString& name) const
{
  std::lock_guard<std::mutex> locker(FLock);
  const auto it = FModules.find(name);
  // Null means an unknown name, which LoadDelayedLibrary turns into its exception.
  return it == FModules.end() ? nullptr : it->second;
}

void TDllModuleTable::Clear()
{
  std::lock_guard<std::mutex> locker(FLock);
  // Only the entries go; dlclose is not called here.
  FModules.clear();
}

TDllModuleTable& GetDllModuleTable()
{
  static TDllModuleTable table;
  return table;
}

void SetupHtmlHelp()
{
  Globals& g = Shared();
  std::lock_guard<std::mutex> locker(g.lock);
  THtmlHelpSetup& setup = g.help;
  // Only the first call sets the values; later calls leave them alone. The test and the change
  // happen under one lock, so two threads cannot both do it.
  if (setup.done)
    return;
  setup.done = true;
  setup.fileName = QStringLiteral(" ");
  setup.keyword = QString();
  setup.singleThread = false;
}

THtmlHelpSetup GetHtmlHelpSetup()
{
  Globals& g = Shared();
  std::lock_guard<std::mutex> locker(g.lock);
  // Copied under the lock, so a caller never sees half-written settings.
  return g.help;
}
