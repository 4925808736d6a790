#pragma once
// Small services both programs set up around their start: the code patch
// that sends every call of a routine to another one, the error of a routine
// missing from a library loaded at run time with the tables of extra library
// folders and of modules loaded already, and the help set-up.
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <stdexcept>

// A redirection that cannot be written on this machine (a distance beyond
// 32 bits, another processor). Failures of the memory protection itself are
// raised as std::system_error with the system's error.
class ERedirectError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Makes the first bytes of the routine at oldAddress writable, writes a
// five-byte relative jump to newAddress there (E9 and the little-endian
// distance newAddress - oldAddress - 5) and restores the pages' protection.
// From then on every call of the old routine runs the new one; the
// overwritten bytes are not kept. Run it before any other thread can run the
// old routine. x86-64 only.
void RedirectProcedure(void* oldAddress, void* newAddress);

// A library or routine that could not be loaded at run time.
class EDelayLoadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// dlopen of `name` (now, locally); when that fails, the module registered
// under that name in the module table; else EDelayLoadError with the loader's
// reason.
void* LoadDelayedLibrary(const QString& name);
// dlsym of `routine`; EDelayLoadError "Error loading <routine>" when the
// library has no such routine.
void* GetDelayedProc(void* module, const char* routine);

// The extra library folders: each kept with a trailing delimiter, compared
// ignoring case, a second spelling of one ignored. Only kept: nothing is
// loaded from them.
void AddDllSearchFolder(const QString& folder);
QStringList GetDllSearchFolders();
inline constexpr char kDefaultDllFolder[] = "c:\\orvane\\bin";
// The start-up step that adds kDefaultDllFolder.
void AddDefaultDllSearchFolder();

// Library names and the modules loaded for them already.
class TDllModuleTable {
public:
  void Add(const QString& name, void* module);
  void* Find(const QString& name) const;
  void Clear();

private:
  mutable std::mutex FLock;
  std::map<QString, void*> FModules;
};
TDllModuleTable& GetDllModuleTable();

// What the help set-up asked of the help system: one early help request with
// an empty keyword for the file named by a single space, and its single-thread
// mode off. Help pages open in the desktop's browser, which needs no viewer
// loaded early, so the set-up is recorded rather than carried out.
struct THtmlHelpSetup {
  bool done = false;
  QString fileName;
  QString keyword;
  bool singleThread = true;
};
void SetupHtmlHelp();
THtmlHelpSetup GetHtmlHelpSetup();
