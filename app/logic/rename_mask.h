#pragma once
// The batch rename's mask: literal text with macros in square brackets for
// the file's name, its folder's name, a counter and the parts of a date.
// The split, the new name of one file and the checks over a whole batch are
// plain functions; the file system is reached through TRenameFileSystem so
// tests hand in their own.
#include "core/date_time.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

enum class TMaskPartKind { Literal, Name, Folder, Counter, Date, ShortDate };

struct TMaskPart {
  TMaskPartKind Kind = TMaskPartKind::Literal;
  QString Text;    // Literal: the text; Date: the QDateTime format
  int Digits = 0;  // Counter: the least number of digits
};

struct TRenameMask {
  std::vector<TMaskPart> Parts;
  // False when a "[" had no "]" after it: the parts before it stay.
  bool Complete = true;
};

// The characters dropped while the mask is typed.
inline constexpr QStringView kRenameMaskRefusedKeys = u"<>:\"|*?";

// Splits the mask left to right. Macro names are compared by case; unknown
// names and "[]" give no part.
[[nodiscard]] TRenameMask SplitRenameMask(const QString& AMask);

// True when the mask holds a character that no new name may hold: one of
// the refused keys (pasted text brings them in), "/" (the mask holds no
// folder) or NUL.
[[nodiscard]] bool RenameMaskHasRefusedChars(const QString& AMask);

// The folder (with its trailing "/"), the name without extension, the
// extension with its dot (from the last dot of the name) and the folder's
// own name (empty for a file in "/").
struct TRenameFileParts {
  QString Folder;
  QString Name;
  QString Extension;
  QString FolderName;
};
[[nodiscard]] TRenameFileParts SplitRenameFileName(const QString& AFileName);

// The new full name of one file: its folder + the expanded parts + its
// extension. A macro's text never brings in a "/": it becomes "-" (the short
// date of many locales holds one). Dates outside the years 1 to 9999 count
// as day 0.
[[nodiscard]] QString ExpandRenameMask(const TRenameMask& AMask, const QString& AFileName,
                                       std::int64_t ACounter, TDateTime ADate,
                                       const QLocale& ALocale);

// What BuildDestNames reads from the file system.
struct TRenameFileSystem {
  // Anything at that path, a dangling link too.
  std::function<bool(const QString& path)> Exists;
  // The file's EXIF recording time, 0 when it has none.
  std::function<TDateTime(const QString& path)> ExifDate;
  // The file's modification time, 0 when it cannot be read.
  std::function<TDateTime(const QString& path)> FileDate;
};
// The real file system (lstat, GetExifDateTime, GetFileDateTime).
[[nodiscard]] TRenameFileSystem DiskRenameFileSystem();

struct TRenameSettings {
  QString Mask;
  std::int64_t Start = 1;
  std::int64_t Inc = 1;
  bool UseExifDate = true;
};

enum class TRenameCheck {
  Ok,
  RefusedChars,  // nothing built
  FileExists,    // Clash: the first new name that exists, without folder
  NoNumber,      // two new names are equal
  Unclosed,      // the split failed; the names are built from its parts
};

struct TRenameNames {
  QStringList DestFiles;
  TRenameCheck Result = TRenameCheck::Ok;
  QString Clash;
};

// The new names of the files in order, the counter running from Start by
// Inc, and their check: a new name that exists (also the file's own present
// name, so chains and swaps within the batch are refused too) comes first,
// then equal new names (compared exactly), then an unclosed bracket.
[[nodiscard]] TRenameNames BuildDestNames(const TRenameSettings& ASettings,
                                          const QStringList& ASourceFiles,
                                          const TRenameFileSystem& AFileSystem,
                                          const QLocale& ALocale);
