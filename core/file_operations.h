#pragma once
// The shell's file operations on this system: copying, moving and renaming
// files and folders, moving them to the trash and deleting them. A copy is
// written under a temporary name in the target folder and renamed into
// place; a move or rename never overwrites by accident (an existing target
// is asked about: Yes replaces it, No skips the file, Cancel stops); a
// delete never follows a link. Errors and questions go through the
// program's message dialog. With an owner window, longer operations show
// their progress and can be cancelled there. Each function is true only
// when everything was done and nothing was cancelled.
#include <QString>
#include <QStringList>

class QWidget;

// A list of files is a list of full paths, each acted on as the name it is:
// a name holding a line break, a leading "-", quotes or blanks is never split
// or read as anything else. A path that is not absolute is refused.

// With Overwrite an existing target is replaced without a question; with
// FailIfExists (and no Overwrite) it fails the copy without one, also when
// it appears while the copy is made.
bool ShellCopyFile(QWidget* Wnd, const QString& Source, const QString& Target, bool Overwrite,
                   bool FailIfExists = false);
// Each source to the target at the same index; then every target must
// exist, else "File copy error. Target file not created: " (or "File move
// error. ...") names the first one missing.
bool ShellCopyFileList(QWidget* Wnd, const QStringList& Sources, const QStringList& Targets);
bool ShellMoveFileList(QWidget* Wnd, const QStringList& Sources, const QStringList& Targets);
// Every file (or folder) into the folder, under its own name.
bool ShellCopyFilesToFolder(QWidget* Wnd, const QStringList& Files, const QString& Folder);
bool ShellMoveFilesToFolder(QWidget* Wnd, const QStringList& Files, const QString& Folder);
bool ShellRenameFile(QWidget* Wnd, const QString& OldName, const QString& NewName);

// To the desktop's trash ($XDG_DATA_HOME/Trash, made when missing; a file of
// another volume to that volume's own trash), each entry naming the file
// itself whatever its name holds, and written before the file is moved. With Ask the user confirms first and
// errors are shown; without it nothing is shown.
bool ShellDeleteToRecycleBin(QWidget* Wnd, const QStringList& Files, bool Ask);
// A copy of the file in the desktop's trash ($XDG_DATA_HOME/Trash), with its
// info file, while the file itself stays where it is and untouched; the copy
// keeps its mode and times. False when the copy could not be made (nothing
// is left in the trash then).
bool CopyToTrash(const QString& FileName);
// Deleted for good (folders with their contents; links themselves).
bool ShellDeleteFiles(QWidget* Wnd, const QStringList& Files, bool Confirm);

// Sorts the list ignoring case and removes entries equal to the one before,
// ignoring case.
void RemoveDuplicateStrings(QStringList& List);
