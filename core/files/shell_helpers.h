#pragma once
// The desktop's services that both programs use: file and file-type icons,
// the special folders, shortcuts (executable ".desktop" files), opening a
// file with its program (or the desktop's text editor), and composing a
// mail in the desktop's mail program. Programs are started with argument
// lists, never through a shell.
#include <QIcon>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QWidget;

// The shell's folder identifiers that the special folders answer to.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PROGRAMS = 0x0002;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_FAVORITES = 0x0006;
inline constexpr int CSIDL_STARTUP = 0x0007;
inline constexpr int CSIDL_SENDTO = 0x0009;
inline constexpr int CSIDL_STARTMENU = 0x000B;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
inline constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
inline constexpr int CSIDL_COMMON_STARTUP = 0x0018;
inline constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_COMMON_FAVORITES = 0x001F;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;

// Show commands of ShellExecuteFile.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

// Results of ShellExecuteFile: above 32 the file was handed on.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int ERROR_BAD_FORMAT = 11;
inline constexpr int SE_ERR_NOASSOC = 31;
// Ours: the program runs in a terminal, and there is no terminal emulator.
inline constexpr int ERROR_NO_TERMINAL = 12;
inline constexpr int SE_OK = 33;

// The icon of an existing file (the open folder's for Open), at the large or
// small icon size; a null icon when the file is not there.
QIcon GetFileIcon(const QString& FileName, bool Large, bool Open);
// The icon of the name's file type (the file need not exist); Kind 0 large,
// 1 small.
QIcon GetFileTypeIcon(const QString& FileName, int Kind);

// The folder of a shell folder identifier; empty for one this system has no
// folder for.
QString GetSpecialFolderPath(int Csidl);
// The folder of a kind of the table of special folders (0 the programs, 1
// and 7 and 9 the user's menu entries, 2 the user's data, 3 the documents,
// 5 the user's autostart, 8 the desktop, 10 to 12 the system's entries,
// data and autostart); empty for the others.
QString GetSpecialFolder(int Kind);

class EShellLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A shortcut: an executable ".desktop" file named LinkName (".desktop"
// appended unless it ends so, ignoring case) in the special folder of Kind,
// that starts Target with Arguments in Target's folder and shows IconName
// (a name of the icon theme or a file; the desktop's default when empty).
// Nothing when Target is empty; EShellLinkError when the file cannot be
// written.
void CreateShellLink(int Kind, const QString& Target, const QString& Arguments,
                     const QString& Description, const QString& LinkName,
                     const QString& IconName = QString());
bool ShellLinkExists(int Kind, const QString& Name);
void DeleteShellLink(int Kind, const QString& Name);
// The file a shortcut of that name has in the folder of Kind.
QString ShellLinkPath(int Kind, const QString& LinkName);

// The desktop's opener: the command a file that is no program goes to,
// its absolute path appended, and how long its end is waited for. An exit
// 0, or still running when the time is up, is an open; an exit 2 a missing
// file; any other end a failure.
inline constexpr int kShellOpenWaitMs = 3000;
struct TShellOpener {
  QStringList Command{QStringLiteral("xdg-open")};
  int WaitMs = kShellOpenWaitMs;
};
// A test hands in an opener of its own; the default one restores xdg-open.
void SetShellOpener(TShellOpener opener);

// Whether an open waits for the desktop's opener to end. Only a caller that
// tells the user of a failure needs its end, and the wait holds the user's
// input back meanwhile; without it the file counts as opened once the
// opener has been started.
enum class TOpenerWait { ForItsEnd, None };

// Opens a file: 2 when it is not there; a program (an executable file the
// system can run) starts directly with Parameters split as a command line
// does, in Directory; any other file goes to the desktop's opener, 31 when
// its type has no default application or the opener failed. 33 when it
// was handed on. Waiting for the opener serves the event loop (user input
// held back): not for a handler that must not be entered again.
int ShellExecuteFile(QWidget* Wnd, const QString& Verb, const QString& FileName, int ShowCmd,
                     const QString& Directory, const QString& Parameters,
                     TOpenerWait Wait = TOpenerWait::ForItsEnd);
// ShellExecuteFile with "open" and the file's folder, with the messages for
// a missing file and a failure, and (OfferNotepad) the offer to open a file
// that has no program in the desktop's text editor. With Failure the
// failure's text goes there instead of a message of its own, for a caller
// that tells of the failure in its own message.
bool ShellOpenFile(QWidget* Wnd, const QString& FileName, const QString& Parameters,
                   bool OfferNotepad, TOpenerWait Wait = TOpenerWait::ForItsEnd,
                   QString* Failure = nullptr);
// The desktop's text editor (the default application of plain text) with
// the file; a result as ShellExecuteFile's. An editor whose entry asks for a
// terminal is started in the user's terminal emulator (see below); without
// one (ERROR_NO_TERMINAL), or without the editor's program, it could not be
// started.
int OpenWithTextEditor(const QString& FileName);
// The folders the terminal emulator is looked for in: the PATH when empty.
// The first found of x-terminal-emulator (the system's default terminal,
// given the program after -e) and xdg-terminal-exec (the desktop's default
// terminal, given the program alone) serves. A test hands in its own.
void SetTerminalFolders(QStringList Folders);
// The text of a result of ShellExecuteFile.
QString ShellErrorText(int code);

// mailto:<address>?subject=<subject>&body=<body>, with every character but
// the unreserved ones percent-encoded (UTF-8), and a CR LF pair as one line
// break "%0A".
QString MailToUrl(const QString& Address, const QString& Subject, const QString& Body);
// Hands the mail to the desktop's mail program (xdg-email); true when it
// was handed on.
bool SendMailTo(const QString& Address, const QString& Subject, const QString& Body);
