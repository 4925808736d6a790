#pragma once
// The language options: which languages are valid (from the options file in
// the language-editing mode, else from the program's built-in options), the
// language-editing mode itself (language files beside the program instead
// of the built-in units) and its resource fallback. Program-wide, set once
// at start-up.
#include <QString>
#include <QStringList>
#include <QStringView>

inline constexpr QStringView kLanguageOptionsResource = u":/LANGEDIT_LNGOPT";
// "2.00": major and minor version of the options this program writes.
inline constexpr int kLanguageOptionsVersion = 0x0200;

// Switches the language-editing mode on and sets the resource fallback. An
// options file that exists (AOptionsFile, or the program's path with
// ".langedit" when empty) becomes the options file; its version must not be
// newer than 2.00 (with AVersionCheck a newer one is shown as an error).
// True when the version is acceptable.
bool EnableLanguageEditing(const QString& AOptionsFile, bool AVersionCheck,
                           bool AResourceFallback);
// Reads the valid languages (comma-separated) and hands a non-empty list to
// the language manager; from now on the language system is on. ADefault
// serves when there is no source. The list read is returned.
QStringList ReadLanguageOptions(const QString& ADefault = QString());
// Editing mode only: writes the edit list (the manager's valid languages
// when empty), the run list when given, and the version 2.00.
bool WriteLanguageOptions(const QStringList& AEditList = QStringList(),
                          const QStringList& ARunList = QStringList());
// One list of the options file: "ValidLanguagesRun" or
// "ValidLanguagesEdit".
QStringList ReadLanguageOptionsList(bool ARunList);
// True once the options were read: the language system is on.
bool LanguageOptionsLoaded();

[[nodiscard]] bool LanguageEditingMode();
[[nodiscard]] bool LanguageResourceFallback();
[[nodiscard]] QString LanguageOptionsFile();
// Where the language-editing mode finds "<ID>.lng": the program's folder
// unless set.
[[nodiscard]] QString LanguageFilesFolder();
void SetLanguageFilesFolder(const QString& AFolder);
// Back to the start-up state: editing off, no options read.
void ResetLanguageOptions();
