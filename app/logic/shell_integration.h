#pragma once
// The program's verbs in the shell: open, open through a running program,
// print and icon of the program identifier, and the folder verb. The setup
// writes them after registering file types, the preferences dialog too.
#include <QString>

// The special-folder kinds of the program's two shortcuts (the desktop, the
// user's menu of programs), as CreateShellLink takes them.
inline constexpr int kDesktopLinkKind = 8;
inline constexpr int kProgramsLinkKind = 1;

// "orvane.image": the owner of the program's file types.
[[nodiscard]] QString ShellProgramId();
// "Browse with <application title>": the folder verb's menu text. The
// uninstall removes the verb by this text.
[[nodiscard]] QString ShellFolderVerbText();

// With E the program's full file name: open "\"E\" \"%1\"", the open
// request to a running program, print "\"E\" -p \"%1\"", icon "\"E\",1" and
// the folder verb "\"E\" \"%L\"". Each verb is written whatever the others
// gave; true when all were.
bool RegisterShellIntegration();
