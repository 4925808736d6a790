#include "platform/mime_applications.h"

#include "platform/xdg_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <map>

namespace desktop {

namespace {

// Application folders hold a few hundred entries; a folder tree that is
// far larger than any desktop has is not walked to its end.
constexpr int kMaxScannedEntries = 20000;

std::optional<QByteArray> ReadBounded(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  return file.read(kMaxKeyFileBytes + 1);
}

std::optional<TKeyFile> ReadKeyFile(const QString& path)
{
  const std::optional<QByteArray> bytes = ReadBounded(path);
  if (!bytes)
    return std::nullopt;
  try {
    return TKeyFile::Parse(*bytes);
  } catch (const EKeyFileError&) {
    return std::nullopt;
  }
}

// The ids of a list value ("a.desktop;b.desktop;"), empty items dropped.
QStringList IdsOf(const TKeyFile& file, const char* group, const QString& type)
{
  const std::optional<QString> value = file.Value(group, type.toUtf8());
  if (!value)
    return {};
  QStringList ids = SplitList(*value);
  ids.removeAll(QString());
  return ids;
}

class TIdCollector {
 public:
  explicit TIdCollector(const std::function<bool(const QString&)>& isValid) : FIsValid(isValid) {}

  void Add(const QString& id, const QSet<QString>& removed)
  {
    if (removed.contains(id) || FSeen.contains(id))
      return;
    FSeen.insert(id);
    if (FIsValid(id))
      FIds << id;
  }
  bool AddDefault(const QString& id)
  {
    if (FSeen.contains(id) || !FIsValid(id))
      return false;
    FSeen.insert(id);
    FIds << id;
    return true;
  }
  [[nodiscard]] const QStringList& Ids() const { return FIds; }

 private:
  const std::function<bool(const QString&)>& FIsValid;
  QSet<QString> FSeen;
  QStringList FIds;
};

// The id of an entry below an application folder: its path there with "-"
// for each "/".
QString DesktopIdOf(const QString& folder, const QString& file)
{
  return QDir(folder).relativeFilePath(file).replace(u'/', u'-');
}

bool HasFileField(const QString& exec)
{
  // A marker no Exec line holds: when it comes out, the line took it.
  const QString marker = QStringLiteral("/\x01picrova-file");
  const std::optional<QStringList> split = SplitExec(exec, {marker});
  return split && std::any_of(split->begin(), split->end(),
                              [&marker](const QString& a) { return a.contains(marker); });
}

bool TakesFileList(const QString& exec)
{
  const QStringList markers{QStringLiteral("/\x01picrova-a"), QStringLiteral("/\x01picrova-b")};
  const std::optional<QStringList> split = SplitExec(exec, markers);
  return split && split->contains(markers[1]);
}

}  // namespace

QStringList ResolveApplicationIds(const TMimeAssociationSources& ASources, const QStringList& ATypes,
                                  const std::function<bool(const QString& id)>& AIsValid)
{
  TIdCollector ids(AIsValid);
  bool found = false;
  for (qsizetype t = 0; t < ATypes.size() && !found; ++t) {
    QSet<QString> removed;
    for (const TKeyFile& list : ASources.Lists) {
      for (const QString& id : IdsOf(list, kRemovedAssociations, ATypes[t]))
        removed.insert(id);
      for (const QString& id : IdsOf(list, kDefaultApplications, ATypes[t])) {
        if (!removed.contains(id) && ids.AddDefault(id)) {
          found = true;
          break;
        }
      }
      if (found)
        break;
    }
  }
  for (const QString& type : ATypes) {
    QSet<QString> removed;
    for (const TKeyFile& list : ASources.Lists) {
      for (const QString& id : IdsOf(list, kAddedAssociations, type))
        ids.Add(id, removed);
      for (const QString& id : IdsOf(list, kRemovedAssociations, type))
        removed.insert(id);
    }
    for (const TKeyFile& cache : ASources.Caches)
      for (const QString& id : IdsOf(cache, kMimeCacheGroup, type))
        ids.Add(id, removed);
    for (const auto& [id, types] : ASources.Entries)
      if (types.contains(type))
        ids.Add(id, removed);
  }
  return ids.Ids();
}

QStringList MimeAppsListFiles()
{
  QStringList files{MimeAppsListPath()};
  QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  if (dirs.isEmpty())
    dirs = QStringLiteral("/etc/xdg");
  for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts))
    files << QDir::cleanPath(dir) + QStringLiteral("/mimeapps.list");
  for (const QString& folder : ApplicationFolders())
    files << folder + QStringLiteral("/mimeapps.list");
  files.removeDuplicates();
  return files;
}

TMimeAssociationSources ReadMimeAssociationSources()
{
  TMimeAssociationSources sources;
  for (const QString& path : MimeAppsListFiles())
    if (std::optional<TKeyFile> list = ReadKeyFile(path))
      sources.Lists.push_back(std::move(*list));
  QSet<QString> seen;
  int scanned = 0;
  for (const QString& folder : ApplicationFolders()) {
    if (std::optional<TKeyFile> cache = ReadKeyFile(folder + QStringLiteral("/mimeinfo.cache")))
      sources.Caches.push_back(std::move(*cache));
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && scanned < kMaxScannedEntries) {
      const QString file = it.next();
      ++scanned;
      const QString id = DesktopIdOf(folder, file);
      // An earlier folder's entry of the id hides this one, also when it
      // is hidden itself.
      if (seen.contains(id))
        continue;
      seen.insert(id);
      const std::optional<QByteArray> bytes = ReadBounded(file);
      const std::optional<TDesktopEntry> entry = bytes ? ReadDesktopEntry(*bytes) : std::nullopt;
      if (entry && !entry->MimeType.isEmpty())
        sources.Entries.emplace_back(id, entry->MimeType);
    }
  }
  return sources;
}

std::optional<TMimeApplication> LoadApplication(const QString& ADesktopId)
{
  const QString file = FindDesktopFile(ADesktopId);
  if (file.isEmpty())
    return std::nullopt;
  const std::optional<QByteArray> bytes = ReadBounded(file);
  std::optional<TDesktopEntry> entry = bytes ? ReadDesktopEntry(*bytes) : std::nullopt;
  if (!entry || entry->Type != QLatin1String("Application") || entry->Hidden || entry->Terminal ||
      !SplitExec(entry->Exec, {}, *entry))
    return std::nullopt;
  if (!entry->TryExec.isEmpty()) {
    const QFileInfo tryExec(entry->TryExec);
    const bool found = tryExec.isAbsolute()
                           ? tryExec.isFile() && tryExec.isExecutable()
                           : !QStandardPaths::findExecutable(entry->TryExec).isEmpty();
    if (!found)
      return std::nullopt;
  }
  return TMimeApplication{ADesktopId, file, std::move(*entry)};
}

QStringList MimeLookupTypes(const QString& AFileName)
{
  const QMimeDatabase database;
  const QMimeType type = database.mimeTypeForFile(AFileName);
  if (!type.isValid())
    return {};
  QStringList types{type.name()};
  types += type.aliases();
  types += type.allAncestors();
  types.removeDuplicates();
  return types;
}

std::vector<TMimeApplication> MimeApplications(const TMimeAssociationSources& ASources,
                                               const QStringList& ATypes)
{
  std::map<QString, std::optional<TMimeApplication>> loaded;
  const auto load = [&loaded](const QString& id) -> const std::optional<TMimeApplication>& {
    auto it = loaded.find(id);
    if (it == loaded.end())
      it = loaded.emplace(id, LoadApplication(id)).first;
    return it->second;
  };
  std::vector<TMimeApplication> applications;
  for (const QString& id : ResolveApplicationIds(ASources, ATypes,
                                                 [&](const QString& i) { return load(i).has_value(); }))
    applications.push_back(*load(id));
  return applications;
}

std::vector<TMimeApplication> ApplicationsForFiles(const QStringList& AFiles)
{
  if (AFiles.isEmpty())
    return {};
  const TMimeAssociationSources sources = ReadMimeAssociationSources();
  // Files of one type ask once.
  std::map<QString, QStringList> idsOfType;
  std::vector<TMimeApplication> common;
  for (qsizetype i = 0; i < AFiles.size(); ++i) {
    const QStringList types = MimeLookupTypes(AFiles[i]);
    const QString key = types.value(0);
    if (idsOfType.count(key))
      continue;
    std::vector<TMimeApplication> applications = MimeApplications(sources, types);
    QStringList ids;
    for (const TMimeApplication& application : applications)
      ids << application.DesktopId;
    idsOfType.emplace(key, ids);
    if (i == 0) {
      common = std::move(applications);
      continue;
    }
    std::erase_if(common, [&ids](const TMimeApplication& a) { return !ids.contains(a.DesktopId); });
  }
  return common;
}

std::optional<std::vector<QStringList>> LaunchCommands(const TDesktopEntry& AEntry,
                                                       const QStringList& AFiles)
{
  std::vector<QStringList> commands;
  if (AFiles.isEmpty() || TakesFileList(AEntry.Exec)) {
    std::optional<QStringList> command = SplitExec(AEntry.Exec, AFiles, AEntry);
    if (!command)
      return std::nullopt;
    commands.push_back(std::move(*command));
    return commands;
  }
  const bool hasField = HasFileField(AEntry.Exec);
  for (const QString& file : AFiles) {
    std::optional<QStringList> command = SplitExec(AEntry.Exec, {file}, AEntry);
    if (!command)
      return std::nullopt;
    if (!hasField)
      command->append(file);
    commands.push_back(std::move(*command));
  }
  return commands;
}

bool StartApplication(const TMimeApplication& AApplication, const QStringList& AFiles)
{
  QStringList files;
  for (const QString& file : AFiles)
    files << QFileInfo(file).absoluteFilePath();
  const std::optional<std::vector<QStringList>> commands = LaunchCommands(AApplication.Entry, files);
  if (!commands)
    return false;
  const QString folder =
      AApplication.Entry.Path.isEmpty() ? QString() : QDir::cleanPath(AApplication.Entry.Path);
  bool started = true;
  for (const QStringList& command : *commands)
    started = QProcess::startDetached(command.front(), command.mid(1), folder) && started;
  return started;
}

}  // namespace desktop
