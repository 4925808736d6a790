/*
 * Turns names, folder kinds and shortcut data into what a freedesktop system offers: icons from a
 * shared provider, special folders, ".desktop" files and started programs. Opening runs in layers:
 * ShellOpenFile calls ShellExecuteFile, which starts a program itself or hands the file to the
 * desktop's opener, and after a failure it may ask the user and go on to OpenWithTextEditor.
 * Results travel as integers, above 32 for success, and ShellErrorText turns the others into text.
 * The opener and the terminal folders are process-wide settings held without a lock, so setting
 * and using them belongs on one thread.
 */
#include "core/files/shell_helpers.h"

#include "core/file_replace.h"
#include "core/files/file_icon_provider.h"
#include "core/controls/message_dlg.h"
#include "core/files/regular_file.h"
#include "platform/desktop_entries.h"
#include "platform/run_tool.h"
#include "platform/xdg_paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>

#include <array>

namespace {

const QString kDesktopSuffix = QStringLiteral(".desktop");

// Renders the icon once at the wanted size, so the result holds a single pixmap. A null icon or an
// empty rendering both come back as a null icon, which leaves callers one test to make.
QIcon AtSize(const QIcon& icon, bool large)
{
  if (icon.isNull())
    return QIcon();
  int size = large ? 32 : 16;
  // The style exists only with a QApplication; under a plain core or GUI application the fixed 32
  // or 16 pixels stay.
  if (QApplication::instance() && qobject_cast<QApplication*>(QApplication::instance()))
    size = QApplication::style()->pixelMetric(large ? QStyle::PM_LargeIconSize
                                                    : QStyle::PM_SmallIconSize);
  const QPixmap pixmap = icon.pixmap(size, size);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// A file the system runs itself: executable, and a program or a script by
// its first bytes. Pictures on a card whose file system marks every file
// executable still go to their viewer.
bool IsProgram(const QFileInfo& info)
{
  if (!info.isFile() || !info.isExecutable())
    return false;
  TRegularFile file;
  if (!file.OpenRead(info.absoluteFilePath()))
    return false;
  // Four bytes cover the ELF mark, and a shorter script still matches by its "#!". The literal is
  // split after \x7f because the E that follows would otherwise be read as a further hex digit.
  const QByteArray magic = file.read(4);
  return magic == QByteArray("\x7f" "ELF") || magic.startsWith("#!");
}

TShellOpener& Opener()
{
  // Built at the first call and handed out by reference, so that SetShellOpener can assign to it.
  static TShellOpener opener;
  return opener;
}

// The opener's end as a result of ShellExecuteFile.
int OpenerResult(const TToolResult& run)
{
  // A process still running at the end of the wait counts as success. Of the exit codes 0 gives
  // 33, 2 gives 2, and another one, say 4, gives 31, the same as a crash or a failed start.
  switch (run.State) {
  case TToolState::Running: return SE_OK;
  case TToolState::Exited:
    if (run.ExitCode == 0)
      return SE_OK;
    return run.ExitCode == 2 ? SE_ERR_FNF : SE_ERR_NOASSOC;
  case TToolState::NotStarted:
  case TToolState::Crashed: break;
  }
  return SE_ERR_NOASSOC;
}

// The started process outlives this one, and the answer tells only whether it could be started,
// not how it ended.
bool StartProgram(const QString& program, const QStringList& arguments, const QString& folder)
{
  return QProcess::startDetached(program, arguments, folder);
}

// Line breaks are unified before the encoding, so "a\r\nb" becomes "a%0Ab" and not "a%0D%0Ab".
// Characters in `keep` stay as they are. The encoded bytes are plain ASCII, which makes the
// Latin-1 conversion lossless.
QString PercentEncoded(const QString& text, const QByteArray& keep = {})
{
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return QString::fromLatin1(QUrl::toPercentEncoding(lines, keep));
}

}  // namespace

// ---- icons

QIcon GetFileIcon(const QString& FileName, bool Large, bool Open)
{
  const QFileInfo info(FileName);
  if (FileName.isEmpty() || !info.exists())
    return QIcon();
  const TFileIconProvider& icons = TFileIconProvider::Shared();
  QIcon icon = icons.icon(info);
  // Open matters for folders only, and a theme without an open folder leaves the ordinary folder
  // icon in place.
  if (Open && info.isDir()) {
    const QIcon open = icons.ThemeIcon(QStringLiteral("folder-open"));
    if (!open.isNull())
      icon = open;
  }
  return AtSize(icon, Large);
}

// Only Kind 0 asks for the large size; another value gives the small one.
QIcon GetFileTypeIcon(const QString& FileName, int Kind)
{
  return AtSize(TFileIconProvider::Shared().FileTypeIcon(FileName), Kind == 0);
}

// ---- special folders

QString GetSpecialFolderPath(int Csidl)
{
  // Several identifiers share a folder, since a desktop keeps its menu entries in one place.
  // Callers take the empty string as "no such folder" and must test for it before they append a
  // name.
  switch (Csidl) {
  case CSIDL_PROGRAM_FILES: return QStringLiteral("/usr/bin");
  case CSIDL_PROGRAMS:
  case CSIDL_STARTMENU: return xdg::DataHome() + QStringLiteral("/applications");
  case CSIDL_APPDATA: return xdg::DataHome();
  case CSIDL_PERSONAL: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  case CSIDL_STARTUP: return xdg::ConfigHome() + QStringLiteral("/autostart");
  case CSIDL_DESKTOP:
  case CSIDL_DESKTOPDIRECTORY:
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  case CSIDL_COMMON_PROGRAMS:
  case CSIDL_COMMON_STARTMENU: return QStringLiteral("/usr/share/applications");
  case CSIDL_COMMON_APPDATA: return QStringLiteral("/usr/share");
  case CSIDL_COMMON_STARTUP: return QStringLiteral("/etc/xdg/autostart");
  default: return QString();
  }
}

QString GetSpecialFolder(int Kind)
{
  // The position in this table is the kind, so entries cannot be reordered or removed without
  // changing what callers' numbers mean. Kinds 4, 6, 13 and 14 lead to identifiers that
  // GetSpecialFolderPath has no case for and so give an empty path.
  static constexpr std::array<int, 15> kFolders = {
      CSIDL_PROGRAM_FILES,  CSIDL_PROGRAMS,         CSIDL_APPDATA,         CSIDL_PERSONAL,
      CSIDL_FAVORITES,      CSIDL_STARTUP,          CSIDL_SENDTO,          CSIDL_STARTMENU,
      CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU,      CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_APPDATA,
      CSIDL_COMMON_STARTUP, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_FAVORITES};
  if (Kind < 0 || Kind >= static_cast<int>(kFolders.size()))
    return QString();
  return GetSpecialFolderPath(kFolders[static_cast<std::size_t>(Kind)]);
}

// ---- shortcuts

QString ShellLinkPath(int Kind, const QString& LinkName)
{
  const QString folder = GetSpecialFolder(Kind);
  if (folder.isEmpty())
    return QString();
  // "Editor" becomes "Editor.desktop", while "Editor.DESKTOP" is kept as it is.
  const bool named = LinkName.endsWith(kDesktopSuffix, Qt::CaseInsensitive);
  return folder + u'/' + LinkName + (named ? QString() : kDesktopSuffix);
}

void CreateShellLink(int Kind, const QString& Target, const QString& Arguments,
                     const QString& Description, const QString& LinkName,
                     const QString& IconName)
{
  if (Target.isEmpty())
    return;
  const QString path = ShellLinkPath(Kind, LinkName);
  if (path.isEmpty())
    throw EShellLinkError("no folder for this kind of shortcut");
  // The Exec line has quoting rules of its own. Arguments is therefore first split into words as a
  // command line, then each word is quoted again, so that an argument with a space stays one
  // argument.
  QStringList exec{desktop::QuoteExecArgument(Target)};
  for (const QString& argument : QProcess::splitCommand(Arguments))
    exec << desktop::QuoteExecArgument(argument);
  const QByteArray group = desktop::kDesktopEntryGroup;
  desktop::TKeyFile entry;
  entry.SetValue(group, "Type", QStringLiteral("Application"));
  // Only the last suffix is dropped: "My.App.desktop" shows as "My.App".
  const QString name = QFileInfo(path).completeBaseName();
  entry.SetValue(group, "Name", name);
  if (!Description.isEmpty())
    entry.SetValue(group, "Comment", Description);
  entry.SetValue(group, "Exec", exec.join(u' '));
  entry.SetValue(group, "Path", QFileInfo(Target).absolutePath());
  if (!IconName.isEmpty())
    entry.SetValue(group, "Icon", IconName);
  QString error;
  // The folder comes first, because a new account may not have it yet; mkpath also succeeds when
  // it is already there. The permissions follow once the contents are in place, so a failure there
  // throws with the shortcut already written.
  if (!QDir().mkpath(QFileInfo(path).path()) ||
      !ReplaceFileContents(path, entry.Serialize(), false, &error, true,
                           TReplaceCheck::FolderOnly))
    throw EShellLinkError(QStringLiteral("shortcut \"%1\" not saved: %2").arg(path, error).toStdString());
  // A desktop starts only entries that are marked executable.
  if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                       QFile::ExeOther))
    throw EShellLinkError(QStringLiteral("shortcut \"%1\" cannot be made executable").arg(path).toStdString());
}

bool ShellLinkExists(int Kind, const QString& Name)
{
  const QString folder = GetSpecialFolder(Kind);
  // Without the test for an empty folder the name would be looked for in the root folder, as
  // "/Name.desktop".
  return !folder.isEmpty() && QFileInfo(folder + u'/' + Name + kDesktopSuffix).isFile();
}

void DeleteShellLink(int Kind, const QString& Name)
{
  const QString folder = GetSpecialFolder(Kind);
  if (folder.isEmpty())
    return;
  // Reached only with a real folder, for the same reason as in ShellLinkExists; a shortcut that is
  // not there is passed over silently.
  const QString path = folder + u'/' + Name + kDesktopSuffix;
  if (QFileInfo(path).isFile())
    QFile::remove(path);
}

// ---- opening

void SetShellOpener(TShellOpener opener)
{
  // An open that is already waiting goes on with the copy it took in ShellExecuteFile; the new
  // opener serves the opens after it.
  Opener() = std::move(opener);
}

QString ShellErrorText(int code)
{
  switch (code) {
  case SE_ERR_FNF: return QStringLiteral("The system cannot find the file specified.");
  case 3: return QStringLiteral("The system cannot find the path specified.");
  case SE_ERR_ACCESSDENIED: return QStringLiteral("Access is denied.");
  case 8: return QStringLiteral("Not enough memory is available.");
  case ERROR_BAD_FORMAT: return QStringLiteral("The program could not be started.");
  case SE_ERR_NOASSOC: return QStringLiteral("No application is set up to open this kind of file.");
  case ERROR_NO_TERMINAL:
    return QStringLiteral("The text editor runs in a terminal, and no terminal emulator is "
                          "installed (x-terminal-emulator or xdg-terminal-exec).");
  default: return QStringLiteral("Error %1.").arg(code);
  }
}

int ShellExecuteFile(QWidget* /*Wnd*/, const QString& Verb, const QString& FileName,
                     int /*ShowCmd*/, const QString& Directory, const QString& Parameters,
                     TOpenerWait Wait)
{
  // Of the verbs only "open", in any case, or an empty one is served. Others such as "print" are
  // refused before the file is looked at.
  if (!Verb.isEmpty() && Verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
    return SE_ERR_NOASSOC;
  QString file = FileName;
  // A bare program name is looked for on the PATH, as the shell does.
  if (!file.isEmpty() && !file.contains(u'/') && !QFileInfo::exists(file)) {
    // An existing file of that name in the current folder goes before the PATH, because the search
    // runs only when nothing is found there.
    const QString found = QStandardPaths::findExecutable(file);
    if (!found.isEmpty())
      file = found;
  }
  const QFileInfo info(file);
  if (file.isEmpty() || !info.exists())
    return SE_ERR_FNF;
  // The working folder of whatever is started: the file's own unless the caller names one.
  // Parameters reach only a program, not the opener.
  const QString folder = Directory.isEmpty() ? info.absolutePath() : Directory;
  if (IsProgram(info))
    return StartProgram(info.absoluteFilePath(), QProcess::splitCommand(Parameters), folder)
               ? SE_OK
               : ERROR_BAD_FORMAT;
  // Whether a handler exists is asked first: without one, xdg-open tries
  // other ways, a web browser among them, rather than fail.
  const QString type = QMimeDatabase().mimeTypeForFile(info).name();
  // Receives the desktop entry name that xdg-mime prints. It may print nothing and still succeed,
  // so blank output counts as "no handler" just as a failed run does.
  QString handler;
  if (!RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type},
               &handler) ||
      handler.trimmed().isEmpty())
    return SE_ERR_NOASSOC;
  // The opener may run the handler in the foreground: its end is waited
  // for only briefly, and one still running has opened the file.
  // A copy: the wait runs the event loop, which may hand in another.
  const TShellOpener opener = Opener();
  if (opener.Command.isEmpty())
    return SE_ERR_NOASSOC;
  // The first word of the command is the program, and any further words go before the file. A
  // command {"viewer", "--new"} for /tmp/a.png runs viewer with "--new" and "/tmp/a.png".
  const QStringList arguments = opener.Command.mid(1) << info.absoluteFilePath();
  if (Wait == TOpenerWait::None)
    return StartProgram(opener.Command.front(), arguments, folder) ? SE_OK : SE_ERR_NOASSOC;
  return OpenerResult(
      RunToolServingEvents(opener.Command.front(), arguments, opener.WaitMs, folder));
}

namespace {

QStringList& TerminalFolders()
{
  // An empty list makes QStandardPaths::findExecutable search the PATH, which is the normal state.
  static QStringList folders;
  return folders;
}

// An editor that runs in a terminal: the terminal would start whether the
// editor is there or not and show only its failure, so the editor is looked
// for first.
int StartInTerminal(const QString& program, const QStringList& arguments, const QString& folder)
{
  const QFileInfo named(program);
  // A program given with a slash is checked where it lies and made absolute, since the process
  // starts in another folder and a relative path would no longer lead to it. A bare name goes
  // through the PATH.
  const QString editor = program.contains(u'/')
                             ? (named.isFile() && named.isExecutable() ? named.absoluteFilePath()
                                                                       : QString())
                             : QStandardPaths::findExecutable(program);
  if (editor.isEmpty())
    return ERROR_BAD_FORMAT;
  struct TTerminal {
    QString Program;
    QStringList Arguments;
  };
  // In order of preference. The words in Arguments stand between the terminal and the editor:
  // "x-terminal-emulator -e editor file", but "xdg-terminal-exec editor file".
  const TTerminal terminals[] = {{QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}},
                                 {QStringLiteral("xdg-terminal-exec"), {}}};
  for (const TTerminal& terminal : terminals) {
    const QString found = QStandardPaths::findExecutable(terminal.Program, TerminalFolders());
    // The first terminal found decides the result; if it fails to start, the second is not tried.
    if (!found.isEmpty())
      return StartProgram(found, terminal.Arguments + QStringList{editor} + arguments, folder)
                 ? SE_OK
                 : ERROR_BAD_FORMAT;
  }
  return ERROR_NO_TERMINAL;
}

}  // namespace

void SetTerminalFolders(QStringList Folders)
{
  TerminalFolders() = std::move(Folders);
}

int OpenWithTextEditor(const QString& FileName)
{
  QString answer;
  if (!RunTool(QStringLiteral("xdg-mime"),
               {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")},
               &answer))
    return SE_ERR_NOASSOC;
  // Only the first line of the answer is used, trimmed, because the lookup needs the bare entry
  // name.
  const QString path = desktop::FindDesktopFile(answer.section(u'\n', 0, 0).trimmed());
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
    return SE_ERR_NOASSOC;
  // One byte more than the limit is read, so that an oversized entry differs in length from one
  // exactly at the limit.
  const std::optional<desktop::TDesktopEntry> entry =
      desktop::ReadDesktopEntry(file.read(desktop::kMaxKeyFileBytes + 1));
  // Absolute, because the editor starts in the file's folder. The same string is looked for in the
  // arguments below, so both places have to use this one form.
  const QString target = QFileInfo(FileName).absoluteFilePath();
  std::optional<QStringList> arguments;
  if (entry)
    arguments = desktop::SplitExec(entry->Exec, {target}, *entry);
  if (!arguments)
    return SE_ERR_NOASSOC;
  // An editor whose line names no file still gets the one to open.
  if (!arguments->contains(target))
    arguments->append(target);
  // Taken off only after the file has been added, which leaves in the list exactly what the
  // program is to receive.
  const QString program = arguments->takeFirst();
  const QString folder = QFileInfo(target).absolutePath();
  // Started without the terminal it asks for, such an editor shows nothing.
  if (entry->Terminal)
    return StartInTerminal(program, *arguments, folder);
  return StartProgram(program, *arguments, folder) ? SE_OK : ERROR_BAD_FORMAT;
}

bool ShellOpenFile(QWidget* Wnd, const QString& FileName, const QString& Parameters,
                   bool OfferNotepad, TOpenerWait Wait, QString* Failure)
{
  // Reports through one channel, the caller's string or a message box, and returns false so that a
  // failing path can end with "return fail(...)".
  const auto fail = [&](const QString& text) {
    if (Failure)
      *Failure = text;
    else
      ShowMessageDlg(text, mtError, mbOK, 0);
    return false;
  };
  const int code = ShellExecuteFile(Wnd, QStringLiteral("open"), FileName, SW_SHOWNORMAL,
                                    QFileInfo(FileName).absolutePath(), Parameters, Wait);
  // Success is 33; the failures ShellExecuteFile returns, 2, 11 and 31, all lie below the limit.
  if (code > 32)
    return true;
  if (code == SE_ERR_FNF)
    return fail(QStringLiteral("File \"%1\" not found.").arg(FileName));
  QString errorText = ShellErrorText(code);
  const QString suffix = QFileInfo(FileName).suffix();
  // The text editor is considered only for a name with a suffix other than "exe" and without
  // parameters, which an editor could not use. "notes.txt" may come to the question; "README" goes
  // straight to the error message.
  if (!suffix.isEmpty() && suffix.compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0 &&
      Parameters.isEmpty()) {
    if (code == SE_ERR_NOASSOC) {
      errorText = QStringLiteral("Generic failure");
      if (!OfferNotepad)
        return false;
    }
    TMessageRequest question;
    question.msg = QStringLiteral(
                       "The system seems not to configured to open this file properly.\n"
                       "The system reported error: ") +
                   errorText +
                   QStringLiteral("\n\nDo you want to open this file with the desktop's text editor?");
    question.dlgType = mtConfirmation;
    question.buttons = mbYes | mbNo;
    question.mode = TMessageDlgMode::Platform;
    // An answer other than Yes ends the open without a second message, since the question has
    // already shown the error.
    if (CurrentMessageSink().ShowMessage(question) != mrYes)
      return false;
    const int editor = OpenWithTextEditor(FileName);
    if (editor > 32)
      return true;
    // From here the editor's failure is the one reported, in place of the first: a result of 12
    // tells of the missing terminal.
    errorText = ShellErrorText(editor);
  }
  return fail(QStringLiteral("ShellExecute Error: ") + errorText);
}

// ---- mail

QString MailToUrl(const QString& Address, const QString& Subject, const QString& Body)
{
  // Every reserved character is encoded: a "#", "?" or "&" in the texts
  // would otherwise end them or add fields of their own.
  return QStringLiteral("mailto:") + PercentEncoded(Address, "@") + QStringLiteral("?subject=") +
         PercentEncoded(Subject) + QStringLiteral("&body=") + PercentEncoded(Body);
}

bool SendMailTo(const QString& Address, const QString& Subject, const QString& Body)
{
  // The whole mail travels as one argument, so its text needs no quoting beyond the
  // percent-encoding. The result covers the start of xdg-email, not the sending.
  return QProcess::startDetached(QStringLiteral("xdg-email"), {MailToUrl(Address, Subject, Body)});
}
