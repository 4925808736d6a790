#pragma once
// Putting new bytes in a file's place in one step, and renaming without ever
// overwriting. Every module that rewrites a file (rotations, tags, settings,
// caches) goes through these, so that a crash or a full disk at any moment
// leaves either the old file or the new one, never a mix and never nothing.
//
// Links: with `followLink` (the user's own files: photos, songs, settings)
// a symbolic link at the target is resolved once, up front, and the file it
// leads to is replaced, with the temporary file made beside that file; the
// link itself stays as it was, and a link that leads nowhere or into a loop
// is an error. Without it (files the program writes on its own into folders
// others may write, such as the thumbnail cache) a link at the target is
// replaced as a name, never written through.
//
// Write permission: a rename needs only the folder's, so a file the user may
// not write (a read-only file, another user's file in one's own folder)
// would be swapped for a new one all the same. The user's files are
// therefore replaced only where the user may write them, and refused as a
// write in place would be otherwise; see TReplaceCheck.
#include "platform/temp_siblings.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// What a commit came to. A failure after the rename is not a failure to
// replace: the file holds the new bytes then, only the folder flush, the
// date or the close did not succeed, and a caller that would do the work
// again on a failure (a turn, say) must not.
struct TCommitResult {
  enum TOutcome {
    crNotReplaced,       // the original is as it was
    crReplacedUnsynced,  // the new bytes are in place, not flushed or dated
    crDone,
  };
  TOutcome Outcome = crNotReplaced;
  // Done; the two failures read as false, as they always did.
  explicit operator bool() const { return Outcome == crDone; }
  [[nodiscard]] bool Replaced() const { return Outcome != crNotReplaced; }
};

// Whether the file whose place is taken must be one the user may write.
enum class TReplaceCheck {
  // The user's own file (a photo, a song, a saved picture, a play list):
  // refused with the system's reason (access(2) with W_OK) when the user
  // may not write it.
  WritableFile,
  // A file the program keeps for itself (its settings, shortcuts and
  // desktop entries), or one the user has agreed to have replaced: the
  // folder decides, as for a new file.
  FolderOnly,
};

// The folder flush after a rename (posixio::FsyncFolder, an errno value or
// 0); a test hands in one that fails. An empty one restores the real flush.
using TFolderFlush = std::function<int(const QString& folder)>;
void SetFolderFlush(TFolderFlush flush);
// The flush in use: the one handed in, else the real one.
int FlushFolder(const QString& folder);

// A new temporary file beside the file it will replace, open for writing
// through the descriptor that created it. Made exclusively under a unique
// hidden name (SiblingTempPrefix), marked while it is written as a sibling
// a sweep may take once its writer is gone (RemoveStaleSiblings), with the
// original's permission bits (the owner's reading and writing kept until
// the commit) and, where allowed, its owner. Commit puts it in the original's place; Drop, or
// destroying the handle uncommitted, removes it and leaves the original as
// it was. With TReplaceCheck::WritableFile an original the user may not
// write is refused by Create and, should that have changed meanwhile, by
// Commit.
class TSiblingFile {
public:
  TSiblingFile() = default;
  ~TSiblingFile();
  TSiblingFile(TSiblingFile&& other) noexcept;
  TSiblingFile& operator=(TSiblingFile&& other) noexcept;
  TSiblingFile(const TSiblingFile&) = delete;
  TSiblingFile& operator=(const TSiblingFile&) = delete;

  // A closed handle with the reason in `error` when the link cannot be
  // followed, the target is no regular file, the user may not write it or
  // the folder takes no new file.
  [[nodiscard]] static TSiblingFile Create(const QString& target, bool followLink = true,
                                           QString* error = nullptr,
                                           TReplaceCheck check = TReplaceCheck::WritableFile);

  [[nodiscard]] bool IsOpen() const { return FFd >= 0; }
  // The temporary file, for a check that reads the new bytes by name before
  // they take the original's place.
  [[nodiscard]] const QString& Path() const { return FPath; }
  // The file Commit replaces: the file a followed link leads to.
  [[nodiscard]] const QString& Target() const { return FTarget; }
  // The open descriptor (read-write), for writers that take one; it stays
  // the handle's.
  [[nodiscard]] int Handle() const { return FFd; }

  // Appends bytes; false with the reason when they could not all be written.
  bool Write(const char* data, qsizetype size, QString* error = nullptr);
  bool Write(const QByteArray& data, QString* error = nullptr)
  {
    return Write(data.constData(), data.size(), error);
  }

  // Flushes the file to disk, renames it over the target and flushes the
  // folder; then, with `keepDate`, the target's access and modification
  // times are carried over. On failure before the rename the temporary file
  // is removed and the target is as it was. The handle is closed afterwards
  // either way. The result tells a failure before the rename from one after.
  TCommitResult Commit(bool keepDate, QString* error = nullptr);
  // Removes the temporary file; the target is not touched.
  void Drop();

private:
  int FFd = -1;
  QString FPath;
  QString FTarget;
  mode_t FMode = 0;
  TReplaceCheck FCheck = TReplaceCheck::WritableFile;
  // False for a caller's file handed to ReplaceFileWithTemp: a failure
  // leaves that name to the caller.
  bool FOwnsName = true;

  friend bool ReplaceFileWithTemp(const QString&, const QString&, bool, QString*, bool,
                                  TReplaceCheck);
};

// Writes `data` to a new file beside `target` and renames it over `target`
// (through TSiblingFile). A missing target is created.
bool ReplaceFileContents(const QString& target, const QByteArray& data, bool keepDate,
                         QString* error = nullptr, bool followLink = true,
                         TReplaceCheck check = TReplaceCheck::WritableFile);

// Puts the finished file `tempPath` in the place of `target`: the temporary
// file gets the target's permission bits (and owner where allowed), with
// `keepDate` its access and modification times, is flushed to disk and
// renamed over the target; then the folder is flushed. The original is never
// deleted or moved first. A temporary file on another file system is first
// copied beside the target. On success `tempPath` is gone; on failure the
// target is as it was, `tempPath` is left to the caller and false is
// returned with the reason in `error`. New code writes through a
// TSiblingFile instead, which never opens a name twice.
bool ReplaceFileWithTemp(const QString& tempPath, const QString& target, bool keepDate,
                         QString* error = nullptr, bool followLink = true,
                         TReplaceCheck check = TReplaceCheck::WritableFile);

// Creates a new empty file (exclusively, mode 0600) beside `target` (beside
// the file a followed link leads to), with a hidden name derived from the
// target's, and returns its path; empty with the reason in `error` when that
// fails. Nothing holds it open, so it is not marked: a write killed while
// it fills it leaves it for good.
QString CreateSiblingTempFile(const QString& target, QString* error = nullptr,
                              bool followLink = true);

// Renames `from` to `to` only when nothing exists at `to`; a clash is
// reported as an error and changes nothing. A link is renamed as a name: it
// keeps leading where it led.
bool RenameNoReplace(const QString& from, const QString& to, QString* error = nullptr);
