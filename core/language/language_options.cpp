/*
 * Decides where the list of valid languages comes from, an ini file or a built-in resource, and
 * hands it to the language host. One static state record ties the functions together:
 * EnableLanguageEditing fills it, and the others consult it for the source and the file name. It
 * therefore has to run before ReadLanguageOptions, which otherwise looks in the resource.
 */
#include "core/language/language_options.h"

#include "core/language/common_texts.h"
#include "core/ini_file.h"
#include "core/language/language_unit.h"
#include "core/controls/message_dlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Options");
const QString kVersionKey = QStringLiteral("Version");
const QString kEditKey = QStringLiteral("ValidLanguagesEdit");
const QString kRunKey = QStringLiteral("ValidLanguagesRun");

struct TLanguageOptionsState {
  bool Editing = false;
  bool ResourceFallback = false;
  QString OptionsFile;
  QString FilesFolder;
};

TLanguageOptionsState& State()
{
  static TLanguageOptionsState state;
  return state;
}

QString DefaultOptionsFile()
{
  // completeBaseName cuts only the last extension, so "app.v2.exe" gives "app.v2.langedit" in the
  // same folder.
  const QFileInfo program(QCoreApplication::applicationFilePath());
  return program.path() + u'/' + program.completeBaseName() + QStringLiteral(".langedit");
}

QString OptionsFileName()
{
  return State().OptionsFile.isEmpty() ? DefaultOptionsFile() : State().OptionsFile;
}

// "%x.%.2x": hexadecimal major and minor; a missing or unreadable text
// counts as 1.00.
int ParseOptionsVersion(const QString& text)
{
  // Without a dot, left(-1) returns the whole text and the minor part is 0, so "2" reads as
  // 0x0200. "2.1f" gives 0x021F. A part above 0xFF would not fit its byte and also yields 0x0100.
  const qsizetype dot = text.indexOf(u'.');
  bool okMajor = false;
  bool okMinor = false;
  const uint major = text.left(dot).trimmed().toUInt(&okMajor, 16);
  const uint minor = dot < 0 ? 0 : text.mid(dot + 1).trimmed().toUInt(&okMinor, 16);
  if (!okMajor || (dot >= 0 && !okMinor) || major > 0xFF || minor > 0xFF)
    return 0x0100;
  return static_cast<int>((major << 8) | minor);
}

QString VersionText(int version)
{
  // 0x0205 becomes "2.05", which ParseOptionsVersion turns back into the same number.
  return QStringLiteral("%1.%2")
      .arg(version >> 8, 0, 16)
      .arg(version & 0xFF, 2, 16, QLatin1Char('0'));
}

QStringList SplitLanguages(const QString& text)
{
  QStringList list;
  for (const QString& part : text.split(u',')) {
    // Blank parts and repeats in another case are dropped, and the first spelling stays: "en,
    // DE,,EN" gives en and DE.
    const QString id = part.trimmed();
    if (!id.isEmpty() && !list.contains(id, Qt::CaseInsensitive))
      list.append(id);
  }
  return list;
}

}  // namespace

bool EnableLanguageEditing(const QString& AOptionsFile, bool AVersionCheck,
                           bool AResourceFallback)
{
  // Editing is switched on before the file is looked at, so it stays on even when false is
  // returned for a version that is too new.
  TLanguageOptionsState& state = State();
  state.Editing = true;
  state.ResourceFallback = AResourceFallback;
  const QString file = AOptionsFile.isEmpty() ? DefaultOptionsFile() : AOptionsFile;
  if (!QFileInfo(file).isFile())
    return true;
  // Reached only for an existing file; otherwise OptionsFile keeps its former value, and
  // OptionsFileName uses the default while that is empty.
  state.OptionsFile = file;
  const TIniFile options(file);
  const int version = ParseOptionsVersion(options.ReadString(kSection, kVersionKey, QString()));
  if (version <= kLanguageOptionsVersion)
    return true;
  if (AVersionCheck)
    ShowMessageDlg(QStringLiteral("Version mismatch error in language configuration file %1:\n"
                                  "Expected version %2, found version %3")
                       .arg(file, VersionText(kLanguageOptionsVersion), VersionText(version)),
                   mtError, mbOK, 0);
  return false;
}

QStringList ReadLanguageOptions(const QString& ADefault)
{
  SetLanguageSupportEnabled(true);
  // ADefault survives only when the source is missing: a file or resource without the key yields
  // an empty list instead.
  QString text = ADefault;
  if (State().Editing) {
    const QString file = OptionsFileName();
    if (QFileInfo(file).isFile())
      text = TIniFile(file).ReadString(kSection, kEditKey, QString());
  } else {
    QFile resource(kLanguageOptionsResource.toString());
    if (resource.open(QIODevice::ReadOnly)) {
      TIniFile options;
      options.LoadFromBytes(resource.readAll());
      text = options.ReadString(kSection, kRunKey, QString());
    } else if (ADefault.isEmpty()) {
      ShowMessageDlg(QStringLiteral("Language options resource not found!"), mtWarning, mbOK, 0);
    }
  }
  const QStringList languages = SplitLanguages(text);
  if (!languages.isEmpty())
    LanguageHost().SetValidLanguages(languages);
  return languages;
}

bool WriteLanguageOptions(const QStringList& AEditList, const QStringList& ARunList)
{
  if (!State().Editing)
    return false;
  TIniFile options(OptionsFileName());
  const QStringList edit = AEditList.isEmpty() ? LanguageHost().ValidLanguages() : AEditList;
  options.WriteString(kSection, kEditKey, edit.join(u','));
  if (!ARunList.isEmpty())
    options.WriteString(kSection, kRunKey, ARunList.join(u','));
  options.WriteString(kSection, kVersionKey, VersionText(kLanguageOptionsVersion));
  return options.UpdateFile();
}

QStringList ReadLanguageOptionsList(bool ARunList)
{
  // Works outside the editing mode too, on the default path as long as no file was remembered.
  const TIniFile options(OptionsFileName());
  return SplitLanguages(options.ReadString(kSection, ARunList ? kRunKey : kEditKey, QString()));
}

bool LanguageOptionsLoaded()
{
  return LanguageSupportEnabled();
}

bool LanguageEditingMode()
{
  return State().Editing;
}

bool LanguageResourceFallback()
{
  return State().ResourceFallback;
}

QString LanguageOptionsFile()
{
  return OptionsFileName();
}

QString LanguageFilesFolder()
{
  return State().FilesFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                       : State().FilesFolder;
}

void SetLanguageFilesFolder(const QString& AFolder)
{
  State().FilesFolder = AFolder;
}

void ResetLanguageOptions()
{
  // The whole record is replaced, so the remembered options file and the files folder are
  // forgotten too; languages already handed to the host are not taken back.
  State() = TLanguageOptionsState();
  SetLanguageSupportEnabled(false);
}
