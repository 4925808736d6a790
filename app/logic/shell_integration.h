#pragma once
// The program's verbs in the shell: open, open through a running program,
// print and icon of the program identifier, and the folder verb. The setup
// writes them after registering file types, the preferences dialog too.
#include <QString>
#include <QStringList>

// The special-folder kinds of the program's two shortcuts (the desktop, the
// user's menu of programs), as CreateShellLink takes them.
inline constexpr int kDesktopLinkKind = 8;
inline constexpr int kProgramsLinkKind = 1;

// "orvane.image": the owner of the program's file types.
[[nodiscard]] QString ShellProgramId();
// "Browse with <application title>": the folder verb's menu text. The
// uninstall removes the verb by this text.
[[nodiscard]] QString ShellFolderVerbText();

// The program's icon as the desktop finds it: named "picrova" in the user's
// icon theme folder, a PNG of the program's application icon at 16, 24, 32
// and 48 pixels under $XDG_DATA_HOME/icons/hicolor/<n>x<n>/apps/. The
// program's desktop entries (its file types' handler, the folder verb, the
// shortcuts) name it.
[[nodiscard]] QString ProgramIconName();
// $XDG_DATA_HOME/icons/hicolor
[[nodiscard]] QString ProgramIconTheme();
[[nodiscard]] QStringList ProgramIconFiles();
// Writes the icon's files, each replaced whole; a cache the theme folder
// already had is made anew for all it holds, and none is made where there
// was none. True when all were written. The uninstall removes them
// (TProgramTraces).
bool InstallProgramIcon();
// Removes the icon's files and the size folders they alone were in; then a
// cache of the folder's is made anew for what is left, and a folder with
// nothing left goes. True when the files are gone and a cache is current.
bool RemoveProgramIcon(const QStringList& AFiles);

// With E the program's full file name: open "\"E\" \"%1\"", the open
// request to a running program, print "\"E\" -p \"%1\"", the program's icon
// (installed first, and named as the icon location) and the folder verb
// "\"E\" \"%L\"" with that icon. Each verb is written whatever the others
// gave; true when all were.
bool RegisterShellIntegration();
