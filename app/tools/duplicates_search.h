#pragma once
// The search for byte-identical files among a folder's entries, and the
// main window's duplicates action around it: the wait window, the errors,
// the summary and the dialog, again as long as the dialog asks for it.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;
class TBmpFileList;
class TBmpFileImageList;

struct TDuplicateEntry {
  QString FileName;  // full path
  std::int64_t Size = 0;
};

// A CompareFiles result for two full names.
using TDuplicateCompare = std::function<int(const QString& AFileName1, const QString& AFileName2)>;
// Before each comparison: the share of the work done (0..100) and the two
// files; the caller paces what it shows.
using TDuplicateProgress =
    std::function<void(int APercent, const QString& AFileName1, const QString& AFileName2)>;
// Asked between comparisons; true ends the search with what it found.
using TDuplicateCancel = std::function<bool()>;

// Whether AFileName1 is the first file of its pair: the shorter folder
// path, else the shorter file name, else the file name that sorts first
// ignoring case, else the full name that does, else the exact full name.
[[nodiscard]] bool DuplicatePairFirst(const QString& AFileName1, const QString& AFileName2);
// The two full names in pair order, joined by a NUL character: the one
// character no path can hold, so a name with a line break stays whole.
inline constexpr QChar kDuplicatePairSeparator = QChar(0);
[[nodiscard]] QString DuplicatePair(const QString& AFileName1, const QString& AFileName2);
// The left and right file of a pair entry.
[[nodiscard]] QString DuplicatePairLeft(const QString& APair);
[[nodiscard]] QString DuplicatePairRight(const QString& APair);

// The pairs of identical files among the entries, sorted: each group of n
// identical files gives n - 1 pairs, every other file of it paired with
// its first in pair order (DuplicatePairFirst). Only files of equal size
// are compared, and within a size group every pair is decided, also for
// files that do not stand side by side in the size order: a file is
// compared with one file of each group of identical files found so far, so
// files identical to one same file need no reads against each other. A
// file that cannot be opened or read (results 2 to 5) takes no further
// part in the search and is in no pair. The progress runs over the bytes
// of the pairs decided and ends at 100. Names of one same file (the same
// device and inode: a link and its target, hard links) count as one file,
// never a pair.
[[nodiscard]] QStringList FindDuplicatePairs(std::vector<TDuplicateEntry> AEntries,
                                             const TDuplicateCompare& ACompare,
                                             const TDuplicateProgress& AProgress = {},
                                             const TDuplicateCancel& ACancel = {},
                                             bool* ACancelled = nullptr);

// The entries of a file list, with the sizes it holds.
[[nodiscard]] std::vector<TDuplicateEntry> DuplicateEntriesOf(const TBmpFileList& AList);

// "%0.0n identical file pairs have been found out of a %0.0n files."
[[nodiscard]] QString DuplicatesSummary(qsizetype APairs, qsizetype AFiles);

// The duplicates dialog over one pass's pairs; true when it ran.
using TDuplicatesDialogRun = std::function<bool(const QString& AHeader, const QStringList& APairs,
                                                bool& ARedo, bool& AChanged)>;

// What the main window's duplicates action hands in.
struct TDuplicatesSearchHost {
  QWidget* Owner = nullptr;
  // The folder's entries as listed now (asked again before each pass).
  std::function<std::vector<TDuplicateEntry>()> Entries;
  // The grid's file list for the dialog's previews and tips; may be none.
  TBmpFileImageList* GridList = nullptr;
  // The folder relisted (no folder, no file), after deletions or before a
  // new pass.
  std::function<void()> RefreshFolder;
  // Empty: TfmDuplicates.
  TDuplicatesDialogRun RunDialog;
};

// One pass: the search under the wait window "File compare" with
// CompareFiles, its open and read errors shown as error messages while it
// goes on. ACancelled tells whether the wait window's Cancel ended it.
[[nodiscard]] QStringList SearchDuplicates(QWidget* AOwner, const std::vector<TDuplicateEntry>& AEntries,
                                           bool* ACancelled = nullptr);

// The action's body: nothing with fewer than two entries; else passes of
// the search, each ending in the summary (an information message when no
// pair was found) or the dialog, repeated while the dialog asks to compare
// again.
void ExecuteDuplicatesSearch(const TDuplicatesSearchHost& AHost);
