#pragma once
// File types, their verbs and the folder verb, registered in the classes
// root of the settings store, where the model keeps the registry's shape:
// \<ext> names its program identifier (the previous one kept as
// "orvane_bup"), \<id> holds the description, the open and print verbs and
// the icon, \Folder\shell\<verb> the folder verb. Every change is mirrored
// to the desktop: an application entry "<id>.desktop" in
// $XDG_DATA_HOME/applications and the defaults of the extensions' MIME types
// in $XDG_CONFIG_HOME/mimeapps.list, the previous default kept in the store
// as "orvane_bup" too. Other programs' entries stay as they are.
#include "platform/registry_store.h"

#include <QString>
#include <QStringList>

class TRegFileAssociate : public TRegistry {
 public:
  // Root HKEY_CLASSES_ROOT.
  TRegFileAssociate();

  // Every operation answers false instead of raising.

  // Makes KeyName the extension's owner, keeping another previous owner in
  // "orvane_bup" (a kept owner is never overwritten by KeyName itself), and
  // the default application of its MIME type.
  bool RegisterExtension(const QString& KeyName, const QString& Extension);
  // Only while KeyName owns the extension: the kept owner comes back (or
  // none). The MIME type's previous default comes back when its last
  // extension of KeyName goes.
  bool UnregisterExtension(const QString& KeyName, const QString& Extension);
  [[nodiscard]] bool CheckExtensionRegistered(const QString& KeyName, const QString& Extension);

  bool RegisterDescription(const QString& KeyName, const QString& Description);
  bool RegisterCmdOpen(const QString& KeyName, const QString& OpenText, const QString& CmdOpen);
  bool RegisterCmdPrint(const QString& KeyName, const QString& PrintText,
                        const QString& CmdPrint);
  bool RegisterDefaultIcon(const QString& KeyName, const QString& DefaultIcon);
  bool RegisterDDEOpen(const QString& KeyName);

  // The folder verb: a menu entry for folders, offered beside the folder's
  // own opener (never made its default), with the icon IconName (a name of
  // the icon theme or a file; none when empty) kept as the verb's "Icon".
  bool RegisterFolder(const QString& BrowseText, const QString& CmdBrowse,
                      const QString& IconName = QString());
  bool UnregisterFolder(const QString& BrowseText);

 private:
  bool WriteDefault(const QString& key, const QString& value);
  // The desktop's picture of the model: the program identifier's entry.
  bool MirrorProgram(const QString& KeyName);
};

// The value names and texts of the model.
inline constexpr char kBackupValueName[] = "orvane_bup";
QString FileOpenDdeMacro();    // [FileOpen("%1")]
QString FolderOpenDdeMacro();  // [FolderOpen("%1")]

// The desktop entry id of a program identifier ("orvane.image.desktop") and
// of a folder verb ("orvane.folder-browse-with-orvane-picrova.desktop").
QString ProgramDesktopId(const QString& KeyName);
QString FolderVerbDesktopId(const QString& BrowseText);
// The MIME type files with the extension have; empty when none is known.
QString MimeTypeOfExtension(const QString& Extension);
// An Exec value from a command line of the model: program and arguments
// split as the command line quotes them, "%1" and "%L" as the file, every
// other argument quoted by the desktop's rules. Empty for an empty command.
QString DesktopExecOfCommand(const QString& command);
