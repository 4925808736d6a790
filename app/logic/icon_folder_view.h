#pragma once
// The program's own view of the icon folders: a theme folder without a
// current icon cache costs every theme lookup of a name it lacks a test of
// each of the theme's folders (some 650 for "hicolor"), and the user's own
// icon folder, where programs put their icons, usually has none. The
// program writes no cache there (that would hide from other programs any
// icon put there later); it looks its icons up through a view of its own
// instead, made at each start in its private temporary folder: links to
// every entry of the icon folder, and for each such theme folder a folder
// of links to its entries with a cache of what they hold. The loader trusts
// that cache only while no folder it lists has changed since, so an icon
// that another program adds meanwhile is still found.
#include <QString>
#include <QStringList>

#include <functional>

// The search paths with each folder that holds one of AThemes without a
// current cache replaced by a view of it, made below the private folder
// AViewFolder gives (asked only when a view is needed); a folder whose
// view cannot be made stays as it is.
QStringList IconSearchPathsThroughCaches(const QStringList& APaths, const QStringList& AThemes,
                                         const std::function<QString()>& AViewFolder);

// The themes a lookup of the application's theme goes through: the theme,
// those it inherits from, the fallback theme and "hicolor".
QStringList IconLookupThemes();

// Points the application's icon loader at the views, once at the start,
// before the first icon is looked up.
void LookUpIconsThroughCaches();
