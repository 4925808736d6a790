#include "app/tools/uninstall_launch.h"

#include "app/logic/uninstall_list.h"
#include "core/files/file_helpers.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

const QString kHelperName = QStringLiteral("picrova-uninstall");
const QString kListName = QStringLiteral("uninstall-list.txt");

// A new file of this name, created exclusively in our own folder.
posixio::TUniqueFd CreateNew(const QString& path, mode_t mode)
{
  posixio::TUniqueFd fd(::open(QFile::encodeName(path).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.IsValid())
    throw std::runtime_error("cannot create " + path.toStdString());
  return fd;
}

void WriteAndClose(posixio::TUniqueFd& fd, const QByteArray& bytes)
{
  // An executable still open for writing cannot be started (ETXTBSY).
  if (!posixio::WriteAll(fd.Get(), bytes.constData(), bytes.size()) || fd.Close() != 0)
    throw std::runtime_error("cannot write");
}

// posix_spawn's attribute and file action objects, destroyed on every path.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class TSpawnObject {
 public:
  TSpawnObject()
  {
    if (Init(&FObject) != 0)
      throw EUninstallerStartError("Can't execute temporary uninstaller.");
  }
  ~TSpawnObject() { Destroy(&FObject); }
  TSpawnObject(const TSpawnObject&) = delete;
  TSpawnObject& operator=(const TSpawnObject&) = delete;
  T* Get() { return &FObject; }

 private:
  T FObject;
};

using TSpawnAttributes =
    TSpawnObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;
using TSpawnActions = TSpawnObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                                   ::posix_spawn_file_actions_destroy>;

}  // namespace

TUninstallerProcess StartUninstallerProcess(const QString& Program, const QString& Parameter)
{
  const auto fail = [] { return EUninstallerStartError("Can't execute temporary uninstaller."); };
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw fail();
  posixio::TUniqueFd readEnd(ends[0]);
  posixio::TUniqueFd writeEnd(ends[1]);

  TSpawnActions actions;
  // The helper's standard input is the pipe: its end of file tells the
  // helper that this process is gone, even after a crash. Nothing else is
  // handed on; every other descriptor here is closed on exec.
  if (::posix_spawn_file_actions_adddup2(actions.Get(), readEnd.Get(), STDIN_FILENO) != 0)
    throw fail();
  TSpawnAttributes attributes;
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGHUP);
  // A session of its own: closing the terminal this program runs in must
  // not end the helper.
  if (::posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETSIGDEF) != 0 ||
      ::posix_spawnattr_setsigmask(attributes.Get(), &none) != 0 ||
      ::posix_spawnattr_setsigdefault(attributes.Get(), &defaults) != 0)
    throw fail();

  const QByteArray program = QFile::encodeName(Program);
  const QByteArray parameter = QFile::encodeName(Parameter);
  char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(parameter.constData()),
                  nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.constData(), actions.Get(), attributes.Get(), argv, environ) != 0)
    throw fail();
  return {pid, std::move(writeEnd)};
}

TUninstallerProcess RunUninstallerWith(const TUninstallLaunch& Launch, const QStringList& Files,
                                       const QStringList& Folders)
{
  // The helper's bytes sit in this library; a static library's resources
  // are registered by hand.
  static const bool registered = [] {
    Q_INIT_RESOURCE(stub_uninstall);
    return true;
  }();
  Q_UNUSED(registered);
  try {
    const QString programFolder = Launch.ProgramFolder.isEmpty()
                                      ? QCoreApplication::applicationDirPath()
                                      : Launch.ProgramFolder;
    const QStringList lines = UninstallListLines(programFolder, Files, Folders);
    // A folder of its own: the run's temporary folder goes when this
    // program ends, while the helper still needs its files.
    const QString folder = CreatePrivateTempFolder(QStringLiteral("picrova-uninstall"));
    if (folder.isEmpty())
      return {};
    const QString helper = folder + kHelperName;
    const QString list = folder + kListName;
    posixio::TUniqueFd helperFd = CreateNew(helper, 0700);
    posixio::TUniqueFd listFd = CreateNew(list, 0600);
    WriteAndClose(listFd, UninstallListText(list, lines));
    QFile resource(Launch.HelperResource);
    if (!resource.open(QIODevice::ReadOnly))
      return {};
    const QByteArray bytes = resource.readAll();
    if (bytes.isEmpty())
      return {};
    WriteAndClose(helperFd, bytes);
    return StartUninstallerProcess(helper, list);
  } catch (const std::exception&) {
    // The uninstall goes on without its files removed; nobody is told.
    return {};
  }
}

void RunUninstaller(const QStringList& Files, const QStringList& Folders)
{
  TUninstallerProcess started = RunUninstallerWith({}, Files, Folders);
  // The write end stays open until this process ends: that is the helper's
  // signal to begin.
  started.Hold.Release();
}

void RunUninstaller()
{
  const QString folder = QCoreApplication::applicationDirPath();
  RunUninstaller(ProgramUninstallFiles(folder), ProgramUninstallFolders(folder));
}
