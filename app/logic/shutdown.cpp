#include "app/logic/shutdown.h"

#include "app/logic/shell_integration.h"
#include "core/system/desktop_settings.h"
#include "core/files/file_associate.h"
#include "core/files/shell_helpers.h"
#include "core/system/user_registry.h"
#include "imaging/thumbs/folder_scan.h"
#include "platform/registry_store.h"
#include "platform/xdg_paths.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kPollMs = 10;

template <typename F>
void TryStep(F&& step) noexcept
{
  // A step that cannot be done leaves the rest to be tried: the program is
  // going away and has nobody left to tell.
  try {
    step();
  } catch (...) {
  }
}

// A key of the association model that holds nothing any more (no value
// with a text, no sub-key) goes, and its parents with it while they are
// left empty; a key that holds anything stays as it is.
void DropEmptyModelKey(const QString& key)
{
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  QString path = key;
  while (path.size() > 1) {
    if (!reg.OpenKeyReadOnly(path))
      return;
    bool empty = !reg.HasSubKeys();
    try {
      for (const QString& name : reg.GetValueNames())
        empty = empty && name.isEmpty() && reg.ReadString(name).isEmpty();
    } catch (...) {
      empty = false;  // a value of another kind is something
    }
    reg.CloseKey();
    if (!empty || !reg.DeleteKey(path))
      return;
    path.truncate(path.lastIndexOf(u'\\'));
  }
}

}  // namespace

bool MayCloseNow(const TCloseState& AState)
{
  return AState.GridCanClose && !AState.SlideShowExists && AState.QueuedLoaders == 0 &&
         AState.InProcedure == 0 && AState.LoadImageCtr == 0 && !AState.MusicBusy;
}

TProgramTraces ProgramTraces(const QString& uninstallKey)
{
  TProgramTraces traces;
  traces.Application = ApplicationTitle();
  traces.ProgramId = ShellProgramId();
  traces.FolderVerb = ShellFolderVerbText();
  traces.UninstallKey = uninstallKey;
  GetGraphicExtensions(traces.Extensions);
  traces.IconFiles = ProgramIconFiles();
  return traces;
}

void RemoveProgramTraces(const TProgramTraces& traces)
{
  TryStep([&] { DeleteAppRegKey(traces.Application); });
  TryStep([&] {
    DeleteShellLink(kDesktopLinkKind, traces.Application);
    DeleteShellLink(kProgramsLinkKind, traces.Application);
  });
  TryStep([&] {
    TRegFileAssociate associate;
    associate.UnregisterFolder(traces.FolderVerb);
    bool stillOwner = false;
    for (const QString& extension : traces.Extensions) {
      const QString dotted = u'.' + extension;
      if (associate.CheckExtensionRegistered(traces.ProgramId, dotted))
        associate.UnregisterExtension(traces.ProgramId, dotted);
      stillOwner = stillOwner || associate.CheckExtensionRegistered(traces.ProgramId, dotted);
      DropEmptyModelKey(QStringLiteral("\\") + dotted);
    }
    // The program's own entries of the model: its identifier (description,
    // commands, icon) once no type is its any more, and the folders that
    // the verb and the kept defaults leave empty.
    if (!stillOwner) {
      TRegistry classes(TRegistryRoot::HKEY_CLASSES_ROOT);
      if (classes.KeyExists(u'\\' + traces.ProgramId))
        classes.DeleteKey(u'\\' + traces.ProgramId);
    }
    DropEmptyModelKey(QStringLiteral("\\Folder\\shell"));
    DropEmptyModelKey(QStringLiteral("\\MIME\\Database\\Content Type"));
  });
  TryStep([&] {
    // Unregistering rewrites the program's entry without its types; with
    // the program gone the entry goes too.
    QFile::remove(xdg::DataHome() + QStringLiteral("/applications/") +
                  ProgramDesktopId(traces.ProgramId));
  });
  // The icon those entries named.
  TryStep([&] { RemoveProgramIcon(traces.IconFiles); });
  TryStep([&] { DeleteUninstallEntry(traces.UninstallKey); });
}

void TMainShutdown::AddWorker(TShutdownWorker worker)
{
  FWorkers.push_back(std::move(worker));
}

bool TMainShutdown::AnyWorkerRunning() const
{
  return std::any_of(FWorkers.begin(), FWorkers.end(),
                     [](const TShutdownWorker& w) { return w.Running && w.Running(); });
}

void TMainShutdown::TellRunningToStop()
{
  for (const TShutdownWorker& w : FWorkers) {
    if (w.Stop && (!w.Running || w.Running()))
      w.Stop();
  }
}

void TMainShutdown::StopAndWaitWorkers()
{
  TellRunningToStop();
  if (!AnyWorkerRunning())
    return;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!AnyWorkerRunning())
      loop.quit();
    else
      TellRunningToStop();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TMainShutdown::Destroy(bool uninstall, bool noHistory)
{
  StopAndWaitWorkers();
  if (FSaved)
    return;
  FSaved = true;
  if (uninstall) {
    if (FUninstall)
      FUninstall();
    return;
  }
  if (FSaves.SavePreferences)
    FSaves.SavePreferences();
  if (FSaves.SaveWindowPosition)
    FSaves.SaveWindowPosition();
  if (!noHistory && FSaves.SaveRecentLists)
    FSaves.SaveRecentLists();
}
