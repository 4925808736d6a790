#pragma once
// The rules every replacement of a file shares, at the bottom of the stack
// so that the settings store (below core) keeps them too: where a symbolic
// link leads, how the hidden temporary sibling of a file is made, and which
// such siblings are leftovers of a write that never finished. The
// replacement routine itself is core/file_replace.
//
// A leftover is removed only when it proves itself ours: a name of our own
// shape (SiblingTempPrefix), and a mark that only our writer puts on the
// file, the extended attribute kSiblingMarkAttribute naming the target,
// set while the writer holds an exclusive lock on the file and taken off
// before the file takes the target's name. A writer that is killed, at any
// point of its write, leaves the mark and loses the lock; a writer still
// going on holds the lock. A file of the user's or of another program,
// whatever its name, has no such mark and is never removed. Where the file
// system keeps no extended attributes nothing is marked, and nothing swept.
#include <QString>

#include <functional>

// A followed link is resolved here once, up front: the path of the file that
// `path` names, an absolute path without links when `path` is a symbolic
// link, else `path` as given (also when nothing exists there yet). A link
// that leads nowhere, into a loop or through something unreadable gives an
// empty string with the reason in `error`.
QString ResolveLinkedFile(const QString& path, QString* error = nullptr);

// The name start of the temporary siblings made beside `target`: a dot, the
// target's name and ".picrova-"; six random letters or digits follow it. The
// target's name is cut where the whole would come near NAME_MAX (the mark
// still tells whose sibling it is).
QString SiblingTempPrefix(const QString& target);
inline constexpr int kSiblingTempRandomChars = 6;
// The longest prefix, in bytes.
inline constexpr int kSiblingTempPrefixMaxBytes = 200;
// The mark of a sibling being written; its value is the target's file name.
inline constexpr char kSiblingMarkAttribute[] = "user.picrova.temporary-of";

enum class TSiblingMark {
  // Held open by its writer until it takes the target's place or is
  // dropped: locked and marked, so that it is swept should the writer die.
  Marked,
  // Closed and written again by name: never marked, since nothing holds it.
  Unmarked,
};

// A new empty file named SiblingTempPrefix(target) plus six random letters
// or digits in the target's folder (no link is followed here), made
// exclusively with mode 0600 and open for reading and writing; -1 with
// errno set when it cannot be made. The path goes to `path`.
int CreateSiblingTemp(const QString& target, TSiblingMark mark, QString* path);

// Takes the mark off a sibling about to take its target's place, so that
// the target never carries it. Nothing to do for an unmarked file.
void UnmarkSiblingTemp(int fd);

// Removes from `folder` the leftovers of killed writes (see above) whose
// targets' file names `ours` accepts; never a link, a folder, another
// user's file or a file still being written. Returns how many went.
int RemoveStaleSiblingsIn(const QString& folder,
                          const std::function<bool(const QString& targetName)>& ours);

// The same for the leftovers of one target.
int RemoveStaleSiblings(const QString& target);
