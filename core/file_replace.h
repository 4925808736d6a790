#pragma once
// Putting new bytes in a file's place in one step, and renaming without ever
// overwriting. Every module that rewrites a file (rotations, tags, settings,
// caches) goes through these, so that a crash or a full disk at any moment
// leaves either the old file or the new one, never a mix and never nothing.
#include <QByteArray>
#include <QString>

// Writes `data` to a new file beside `target` and renames it over `target`
// (see ReplaceFileWithTemp). A missing target is created.
bool ReplaceFileContents(const QString& target, const QByteArray& data, bool keepDate,
                         QString* error = nullptr);

// Puts the finished file `tempPath` in the place of `target`: the temporary
// file gets the target's permission bits (and owner where allowed), with
// `keepDate` its access and modification times, is flushed to disk and
// renamed over the target; then the folder is flushed. The original is never
// deleted or moved first, and a planted symbolic link at `target` is replaced
// itself, never written through. A temporary file on another file system is
// first copied beside the target. On success `tempPath` is gone; on failure
// the target is as it was, `tempPath` is left to the caller and false is
// returned with the reason in `error`.
bool ReplaceFileWithTemp(const QString& tempPath, const QString& target, bool keepDate,
                         QString* error = nullptr);

// Creates a new empty file (exclusively, mode 0600) in the folder of
// `target`, with a hidden name derived from the target's, and returns its
// path; empty with the reason in `error` when that fails.
QString CreateSiblingTempFile(const QString& target, QString* error = nullptr);

// Renames `from` to `to` only when nothing exists at `to`; a clash is
// reported as an error and changes nothing.
bool RenameNoReplace(const QString& from, const QString& to, QString* error = nullptr);
