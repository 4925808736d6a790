#pragma once
// The one pair of path comparisons the main window uses. Paths keep their
// case on this system, so names are compared exactly; a folder's trailing
// "/" is the only difference that does not count.
#include <QString>

// The same file name, character for character.
bool SameFileName(const QString& a, const QString& b);
// The same folder, with or without a trailing "/" on either side. The root
// "/" stays itself.
bool SameFolder(const QString& a, const QString& b);
