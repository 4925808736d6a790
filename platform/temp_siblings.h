#pragma once
// The two rules every replacement of a file shares, at the bottom of the
// stack so that the settings store (below core) keeps them too: where a
// symbolic link leads, and which hidden temporary siblings of a file are
// leftovers of a write that never finished. The replacement routine itself
// is core/file_replace.
#include <QString>

// A followed link is resolved here once, up front: the path of the file that
// `path` names, an absolute path without links when `path` is a symbolic
// link, else `path` as given (also when nothing exists there yet). A link
// that leads nowhere, into a loop or through something unreadable gives an
// empty string with the reason in `error`.
QString ResolveLinkedFile(const QString& path, QString* error = nullptr);

// The name start of the temporary siblings made beside `target`: a dot, the
// target's name and a dot; six random letters or digits follow it.
QString SiblingTempPrefix(const QString& target);
inline constexpr int kSiblingTempRandomChars = 6;
// The longest prefix, in bytes, that still leaves the whole name well inside
// NAME_MAX; a longer one is cut, and the cut prefix no longer tells this
// target's siblings from those of a name that starts alike.
inline constexpr int kSiblingTempPrefixMaxBytes = 200;

// Removes the temporary siblings of `target` that a killed or crashed write
// left behind, and nothing else: hidden regular files in the target's folder
// named exactly SiblingTempPrefix(target) plus six letters or digits, owned
// by this user and unchanged for more than a minute (a write that is still
// going on keeps changing its file). Returns how many were removed.
int RemoveStaleSiblings(const QString& target);
