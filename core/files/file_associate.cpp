/*
 * Records in the settings store which program opens and prints a file type, then derives the
 * matching desktop entry and the MIME defaults from it. The store is the source: a method writes
 * it first, and MirrorProgram then reads it back through ReadModel and builds the whole entry
 * anew, so mirroring before the write would publish the old state. TakeMimeDefault and
 * GiveBackMimeDefault handle the defaults and keep the former one under a store key for the type.
 * The folder verb builds its entry straight from its arguments. Nothing is rolled back: when a
 * later step fails, the earlier ones stay done.
 */
#include "core/files/file_associate.h"

#include "core/file_replace.h"
#include "platform/desktop_entries.h"
#include "platform/xdg_paths.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>

#include <exception>
#include <optional>

namespace {

const QString kFolderShell = QStringLiteral("\\Folder\\shell");
const QString kFolderType = QStringLiteral("inode/directory");
// A verb's icon, beside its menu text.
const QString kVerbIconValue = QStringLiteral("Icon");
// Where the previous default application of a MIME type is kept.
const QString kMimeBackupKey = QStringLiteral("\\MIME\\Database\\Content Type\\");

// Runs the step and turns a std::exception into a logged false. What the step wrote before the
// exception stays written, and an exception of another kind passes through.
template <class Step>
bool Guarded(Step&& step)
{
  try {
    return step();
  } catch (const std::exception& e) {
    qWarning("File association: %s", e.what());
    return false;
  }
}

QString ApplicationsFolder()
{
  return xdg::DataHome() + QStringLiteral("/applications");
}

// The value of a key of the model; none when key or value is missing.
std::optional<QString> ReadModel(const QString& key, const QString& name = QString())
{
  // A reader of its own, so a key the caller holds open in another TRegistry is not switched. A
  // value of another type than string counts as missing, while an empty string is returned as a
  // value; callers that treat the two alike add value_or.
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name) || reg.GetDataType(name) != rdString)
    return std::nullopt;
  return reg.ReadString(name);
}

// Replaces the file as a whole, creating its folder first. A link at the path is followed and
// stays a link.
bool WriteKeyFile(const QString& path, const QByteArray& bytes)
{
  QString error;
  // The program's desktop entries and the list of defaults it keeps are
  // settings, rewritten whatever their mode.
  if (!QDir().mkpath(QFileInfo(path).path()) ||
      !ReplaceFileContents(path, bytes, false, &error, true, TReplaceCheck::FolderOnly)) {
    qWarning("Desktop file %s not written: %s", qPrintable(path), qPrintable(error));
    return false;
  }
  return true;
}

// The user's list of defaults; none when it cannot be read whole (it is
// then left alone).
std::optional<desktop::TKeyFile> ReadMimeAppsList()
{
  QFile file(desktop::MimeAppsListPath());
  // A missing file is an empty list, so the first default creates it; a file that exists but does
  // not open gives none, and callers must then write nothing back.
  if (!file.exists())
    return desktop::TKeyFile();
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  // One byte past the limit is asked for so that an oversized file shows as oversized. Cut at the
  // limit exactly, it would pass for a complete list and be written back without its tail.
  const QByteArray bytes = file.read(desktop::kMaxKeyFileBytes + 1);
  try {
    return desktop::TKeyFile::Parse(bytes);
  } catch (const desktop::EKeyFileError&) {
    qWarning("%s is too large to be changed", qPrintable(desktop::MimeAppsListPath()));
    return std::nullopt;
  }
}

bool WriteMimeAppsList(const desktop::TKeyFile& list)
{
  return WriteKeyFile(desktop::MimeAppsListPath(), list.Serialize());
}

// The extensions the model gives to a program identifier.
QStringList ExtensionsOf(const QString& KeyName)
{
  // There is no index from program to extensions: the keys under the root that begin with a dot
  // are scanned and their default values compared without regard to case. The names returned keep
  // their dot.
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  QStringList extensions;
  if (!reg.OpenKeyReadOnly(QStringLiteral("\\")))
    return extensions;
  for (const QString& key : reg.GetKeyNames()) {
    if (!key.startsWith(u'.'))
      continue;
    const std::optional<QString> owner = ReadModel(u'\\' + key);
    if (owner && owner->compare(KeyName, Qt::CaseInsensitive) == 0)
      extensions << key;
  }
  return extensions;
}

QStringList MimeTypesOf(const QString& KeyName)
{
  QStringList types;
  for (const QString& extension : ExtensionsOf(KeyName)) {
    const QString type = MimeTypeOfExtension(extension);
    if (!type.isEmpty() && !types.contains(type))
      types << type;
  }
  return types;
}

// The program identifier becomes the type's default; a previous default of
// another program is kept in the store first.
bool TakeMimeDefault(const QString& type, const QString& desktopId)
{
  std::optional<desktop::TKeyFile> list = ReadMimeAppsList();
  if (!list)
    return false;
  const QByteArray group = desktop::kDefaultApplications;
  const std::optional<QString> current = list->Value(group, type.toUtf8());
  // Only the first id of the list counts as the default. When it is already ours, the kept default
  // must stay untouched, or registering again would store our own id as the one to go back to.
  if (current && desktop::SplitList(*current).value(0) == desktopId)
    return true;
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  if (!reg.OpenKey(kMimeBackupKey + type, true))
    return false;
  // The whole former value is kept, not just its first id: "a.desktop;b.desktop;" comes back as it
  // was. With no former value, a backup left from earlier is deleted, so that giving back removes
  // the entry instead of reviving an outdated default.
  if (current)
    reg.WriteString(QLatin1String(kBackupValueName), *current);
  else if (reg.ValueExists(QLatin1String(kBackupValueName)))
    reg.DeleteValue(QLatin1String(kBackupValueName));
  reg.CloseKey();
  // The backup is stored before the list changes; if writing the list fails, the old default is
  // still in force and only the backup has been added.
  list->SetValue(group, type.toUtf8(), desktopId);
  return WriteMimeAppsList(*list);
}

// The type's previous default comes back, unless someone else has made
// another program the default meanwhile.
bool GiveBackMimeDefault(const QString& type, const QString& desktopId)
{
  std::optional<desktop::TKeyFile> list = ReadMimeAppsList();
  if (!list)
    return false;
  const QByteArray group = desktop::kDefaultApplications;
  const std::optional<QString> current = list->Value(group, type.toUtf8());
  const std::optional<QString> previous =
      ReadModel(kMimeBackupKey + type, QLatin1String(kBackupValueName));
  bool written = true;
  // Only a list that still begins with our id is changed. Without a kept default the key is
  // removed, which leaves the choice to the desktop.
  if (current && desktop::SplitList(*current).value(0) == desktopId) {
    if (previous)
      list->SetValue(group, type.toUtf8(), *previous);
    else
      list->RemoveKey(group, type.toUtf8());
    written = WriteMimeAppsList(*list);
  }
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  // The backup goes once the list is written, or when another program has become the default and
  // it has no more use. After a failed write it stays, so the call can be repeated.
  if (written && reg.KeyExists(kMimeBackupKey + type))
    reg.DeleteKey(kMimeBackupKey + type);
  return written;
}

// The location part of an icon location "path,index".
QString IconFile(const QString& location)
{
  QString file = location.trimmed();
  const qsizetype comma = file.lastIndexOf(u',');
  // Only a number after the last comma is cut off: "/opt/app.ico,-3" becomes "/opt/app.ico", while
  // "/opt/a,b.png" stays whole because "b.png" is no number. A comma at the very start is left
  // too, as no path would remain.
  if (comma > 0) {
    bool number = false;
    file.mid(comma + 1).trimmed().toInt(&number);
    if (number)
      file.truncate(comma);
  }
  file = file.trimmed();
  // The quotes come off after the index, since in a location such as "/opt/my app.ico",0 they
  // enclose the path alone. The size check keeps a single quote character from counting as both
  // ends.
  if (file.size() >= 2 && file.startsWith(u'"') && file.endsWith(u'"'))
    file = file.mid(1, file.size() - 2);
  return file;
}

// Lower-case ASCII letters and digits are kept, and each run of other characters becomes one
// hyphen, with none at either end: "Browse with Orvane Picrova" gives
// "browse-with-orvane-picrova". Letters outside ASCII count as separators, so "Öffnen" gives
// "ffnen". A text that leaves nothing gives "verb", so the id never ends up without a name.
QString Slug(const QString& text)
{
  QString slug;
  for (const QChar c : text.toLower()) {
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
      slug += c;
    else if (!slug.isEmpty() && !slug.endsWith(u'-'))
      slug += u'-';
  }
  while (slug.endsWith(u'-'))
    slug.chop(1);
  return slug.isEmpty() ? QStringLiteral("verb") : slug;
}

bool EditAddedAssociation(const QString& type, const QString& desktopId, bool add)
{
  std::optional<desktop::TKeyFile> list = ReadMimeAppsList();
  if (!list)
    return false;
  const QByteArray group = desktop::kAddedAssociations;
  QStringList ids = desktop::SplitList(list->Value(group, type.toUtf8()).value_or(QString()));
  // True when the list is already as wanted, either listed and to be added or absent and to be
  // removed; the file is then not rewritten.
  if (ids.contains(desktopId) == add)
    return true;
  if (add)
    ids << desktopId;
  else
    ids.removeAll(desktopId);
  // Removing the last id removes the key as well, rather than leaving an empty association behind.
  if (ids.isEmpty())
    list->RemoveKey(group, type.toUtf8());
  else
    list->SetValue(group, type.toUtf8(), desktop::JoinList(ids));
  return WriteMimeAppsList(*list);
}

}  // namespace

// The %1 is part of the stored text and is not filled in here.
QString FileOpenDdeMacro()
{
  return QStringLiteral("[FileOpen(\"%1\")]");
}

QString FolderOpenDdeMacro()
{
  return QStringLiteral("[FolderOpen(\"%1\")]");
}

QString ProgramDesktopId(const QString& KeyName)
{
  return KeyName + QStringLiteral(".desktop");
}

// The id depends on the menu text alone, so UnregisterFolder finds the entry only when given the
// text RegisterFolder was given.
QString FolderVerbDesktopId(const QString& BrowseText)
{
  return QStringLiteral("orvane.folder-") + Slug(BrowseText) + QStringLiteral(".desktop");
}

QString MimeTypeOfExtension(const QString& Extension)
{
  if (Extension.isEmpty())
    return QString();
  // The extension comes with its dot: ".png" is looked up as "file.png". Matching goes by name
  // only, so no such file needs to exist. The database answers an unknown name with its default
  // type, which is treated here as no type; otherwise unknown extensions would all claim that one.
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + Extension, QMimeDatabase::MatchExtension);
  return type.isValid() && !type.isDefault() ? type.name() : QString();
}

QString DesktopExecOfCommand(const QString& command)
{
  QStringList exec;
  // Splitting removes the command line's own quotes, and each argument is then quoted anew:
  // "/opt/my app/view" "%1" yields the quoted program path followed by a bare %f. Only an argument
  // that is wholly %1 or %L (in either case) becomes %f; one such as --file=%1 is quoted like
  // ordinary text.
  for (const QString& argument : QProcess::splitCommand(command)) {
    if (argument == QLatin1String("%1") || argument.compare(QLatin1String("%L"), Qt::CaseInsensitive) == 0)
      exec << QStringLiteral("%f");
    else
      exec << desktop::QuoteExecArgument(argument);
  }
  return exec.join(u' ');
}

// ---- TRegFileAssociate

TRegFileAssociate::TRegFileAssociate() : TRegistry(TRegistryRoot::HKEY_CLASSES_ROOT) {}

// Creates the key when needed and sets its unnamed default value. The key is closed again before
// returning true, so callers can chain several calls with &&.
bool TRegFileAssociate::WriteDefault(const QString& key, const QString& value)
{
  if (!OpenKey(key, true))
    return false;
  WriteString(QString(), value);
  CloseKey();
  return true;
}

// Starts from an empty entry and takes in whatever the store holds now, so it can run after any
// single registration, in any order. Parts not registered yet are left out, and parts gone from
// the store vanish from the file.
bool TRegFileAssociate::MirrorProgram(const QString& KeyName)
{
  const QString key = u'\\' + KeyName;
  const QByteArray group = desktop::kDesktopEntryGroup;
  desktop::TKeyFile entry;
  entry.SetValue(group, "Type", QStringLiteral("Application"));
  const QString description = ReadModel(key).value_or(QString());
  entry.SetValue(group, "Name", description.isEmpty() ? KeyName : description);
  const QString open = DesktopExecOfCommand(ReadModel(key + QStringLiteral("\\shell\\open\\command")).value_or(QString()));
  if (!open.isEmpty())
    entry.SetValue(group, "Exec", open);
  const QString icon = IconFile(ReadModel(key + QStringLiteral("\\DefaultIcon")).value_or(QString()));
  if (!icon.isEmpty())
    entry.SetValue(group, "Icon", icon);
  const QStringList types = MimeTypesOf(KeyName);
  if (!types.isEmpty())
    entry.SetValue(group, "MimeType", desktop::JoinList(types));
  // A handler of file types, not a program of the menu.
  entry.SetValue(group, "NoDisplay", QStringLiteral("true"));
  const QString print = DesktopExecOfCommand(ReadModel(key + QStringLiteral("\\shell\\print\\command")).value_or(QString()));
  if (!print.isEmpty()) {
    // The action's name here and the "Desktop Action print" group must match, as the desktop finds
    // the group through this list.
    entry.SetValue(group, "Actions", QStringLiteral("print;"));
    const QString printText = ReadModel(key + QStringLiteral("\\shell\\print")).value_or(QString());
    entry.SetValue("Desktop Action print", "Name",
                   printText.isEmpty() ? QStringLiteral("Print") : printText);
    entry.SetValue("Desktop Action print", "Exec", print);
  }
  return WriteKeyFile(ApplicationsFolder() + u'/' + ProgramDesktopId(KeyName), entry.Serialize());
}

bool TRegFileAssociate::RegisterExtension(const QString& KeyName, const QString& Extension)
{
  return Guarded([&] {
    if (!OpenKey(u'\\' + Extension, true))
      return false;
    // The former owner must be read before the next line overwrites it. It is kept only when it is
    // another program, so registering twice does not replace the kept owner with KeyName.
    const QString owner = ReadString(QString());
    WriteString(QString(), KeyName);
    if (!owner.isEmpty() && owner.compare(KeyName, Qt::CaseInsensitive) != 0)
      WriteString(QLatin1String(kBackupValueName), owner);
    CloseKey();
    const QString type = MimeTypeOfExtension(Extension);
    // Runs after the extension's owner is written, because the entry's MIME types are found by
    // scanning the extensions KeyName owns.
    bool mirrored = MirrorProgram(KeyName);
    // The call stands before "&& mirrored" so that the default is taken even when the entry was
    // not written; the result is still false then.
    if (!type.isEmpty())
      mirrored = TakeMimeDefault(type, ProgramDesktopId(KeyName)) && mirrored;
    return mirrored;
  });
}

bool TRegFileAssociate::UnregisterExtension(const QString& KeyName, const QString& Extension)
{
  return Guarded([&] {
    // The key is opened without creating it. An extension that has meanwhile gone to another
    // program is left alone, its kept owner included.
    if (!CheckExtensionRegistered(KeyName, Extension) || !OpenKey(u'\\' + Extension, false))
      return false;
    const QString backup = QLatin1String(kBackupValueName);
    if (ValueExists(backup)) {
      WriteString(QString(), ReadString(backup));
      DeleteValue(backup);
    } else {
      // Without a kept owner the extension's key remains, with an empty default value that matches
      // no program identifier.
      WriteString(QString(), QString());
    }
    CloseKey();
    // KeyName no longer owns the extension at this point, so the rebuilt entry drops its type
    // unless another extension still brings it in.
    bool mirrored = MirrorProgram(KeyName);
    const QString type = MimeTypeOfExtension(Extension);
    // ".jpg", ".jpe" and ".jpeg" share one type: it stays ours while one of
    // them does.
    if (!type.isEmpty() && !MimeTypesOf(KeyName).contains(type))
      mirrored = GiveBackMimeDefault(type, ProgramDesktopId(KeyName)) && mirrored;
    return mirrored;
  });
}

// A missing key, another owner and an error in the store all read as false.
bool TRegFileAssociate::CheckExtensionRegistered(const QString& KeyName, const QString& Extension)
{
  return Guarded([&] {
    const std::optional<QString> owner = ReadModel(u'\\' + Extension);
    return owner && owner->compare(KeyName, Qt::CaseInsensitive) == 0;
  });
}

bool TRegFileAssociate::RegisterDescription(const QString& KeyName, const QString& Description)
{
  // The description becomes the Name of the desktop entry; while it is empty the program
  // identifier stands in for it.
  return Guarded([&] { return WriteDefault(u'\\' + KeyName, Description) && MirrorProgram(KeyName); });
}

bool TRegFileAssociate::RegisterCmdOpen(const QString& KeyName, const QString& OpenText,
                                        const QString& CmdOpen)
{
  return Guarded([&] {
    const QString verb = u'\\' + KeyName + QStringLiteral("\\shell\\open");
    // The verb's text and its command are separate default values, the command one level below. Of
    // the two only the command reaches the desktop entry.
    return WriteDefault(verb, OpenText) && WriteDefault(verb + QStringLiteral("\\command"), CmdOpen) &&
           MirrorProgram(KeyName);
  });
}

bool TRegFileAssociate::RegisterCmdPrint(const QString& KeyName, const QString& PrintText,
                                         const QString& CmdPrint)
{
  return Guarded([&] {
    const QString verb = u'\\' + KeyName + QStringLiteral("\\shell\\print");
    // Unlike the open verb's, this text reaches the desktop as well, as the name of the entry's
    // print action.
    return WriteDefault(verb, PrintText) &&
           WriteDefault(verb + QStringLiteral("\\command"), CmdPrint) && MirrorProgram(KeyName);
  });
}

bool TRegFileAssociate::RegisterDefaultIcon(const QString& KeyName, const QString& DefaultIcon)
{
  return Guarded([&] {
    // The store keeps the location with its index, while the desktop entry gets only the file,
    // through IconFile.
    return WriteDefault(u'\\' + KeyName + QStringLiteral("\\DefaultIcon"), DefaultIcon) &&
           MirrorProgram(KeyName);
  });
}

bool TRegFileAssociate::RegisterDDEOpen(const QString& KeyName)
{
  // A second start hands its file to the running program by itself; the
  // desktop entry has nothing to add.
  return Guarded([&] {
    return WriteDefault(u'\\' + KeyName + QStringLiteral("\\shell\\open\\ddeexec"),
                        FileOpenDdeMacro());
  });
}

bool TRegFileAssociate::RegisterFolder(const QString& BrowseText, const QString& CmdBrowse,
                                       const QString& IconName)
{
  return Guarded([&] {
    // \Folder\shell is there on every system whose model this is.
    if (!OpenKey(kFolderShell, true))
      return false;
    CloseKey();
    const QString verb = kFolderShell + u'\\' + BrowseText;
    if (!WriteDefault(verb + QStringLiteral("\\command"), CmdBrowse) ||
        !WriteDefault(verb + QStringLiteral("\\ddeexec"), FolderOpenDdeMacro()))
      return false;
    // The verb's key came into being with its two subkeys above, so it is opened without asking
    // for creation.
    if (!OpenKey(verb, false))
      return false;
    // Registering again without an icon removes the one an earlier registration left, so the store
    // agrees with the entry built below.
    if (!IconName.isEmpty())
      WriteString(kVerbIconValue, IconName);
    else if (ValueExists(kVerbIconValue))
      DeleteValue(kVerbIconValue);
    CloseKey();
    const QByteArray group = desktop::kDesktopEntryGroup;
    desktop::TKeyFile entry;
    entry.SetValue(group, "Type", QStringLiteral("Application"));
    entry.SetValue(group, "Name", BrowseText);
    const QString exec = DesktopExecOfCommand(CmdBrowse);
    if (!exec.isEmpty())
      entry.SetValue(group, "Exec", exec);
    const QString icon = IconFile(IconName);
    if (!icon.isEmpty())
      entry.SetValue(group, "Icon", icon);
    entry.SetValue(group, "MimeType", desktop::JoinList({kFolderType}));
    entry.SetValue(group, "NoDisplay", QStringLiteral("true"));
    const QString id = FolderVerbDesktopId(BrowseText);
    // The entry is written before its id is listed, so the list does not name an entry that could
    // not be written. It goes among the added associations, which leaves the default folder opener
    // as it is.
    return WriteKeyFile(ApplicationsFolder() + u'/' + id, entry.Serialize()) &&
           EditAddedAssociation(kFolderType, id, true);
  });
}

bool TRegFileAssociate::UnregisterFolder(const QString& BrowseText)
{
  return Guarded([&] {
    // When the verb's key cannot be deleted, the desktop entry and its listing are left in place.
    if (!DeleteKey(kFolderShell + u'\\' + BrowseText))
      return false;
    CloseKey();
    const QString id = FolderVerbDesktopId(BrowseText);
    const QString file = ApplicationsFolder() + u'/' + id;
    // The id leaves the list before the file is removed, and the file stays if the list could not
    // be changed; the list is thus not left naming an entry that is gone. An entry file already
    // missing counts as removed.
    const bool listed = EditAddedAssociation(kFolderType, id, false);
    return listed && (!QFile::exists(file) || QFile::remove(file));
  });
}
