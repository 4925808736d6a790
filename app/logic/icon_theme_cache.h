#pragma once
// The cache file "icon-theme.cache" of an icon theme folder: which icon
// names each of its folders holds, in the binary form the desktop's icon
// loaders read. Without one, a loader that looks a name up tests every
// folder the theme's index names (some 650 for "hicolor") in each place
// the theme is installed, for every name the theme lacks; with a valid one
// it tests only the folders the cache lists for that name. The cache is
// valid while it is not older than the theme folder and any folder it
// lists.
#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// The kinds of file an icon name has in one folder, as the cache flags them.
enum TIconFileFlag : unsigned {
  iffXpm = 1,
  iffSvg = 2,
  iffPng = 4,
  iffIconData = 8,  // a ".icon" file beside the picture
};

// A theme folder as the cache describes it: its folders (relative paths,
// bytes as the file system has them), and per icon name the flags of its
// files in each of those folders by index.
struct TIconThemeContent {
  std::vector<QByteArray> Folders;
  std::map<QByteArray, std::map<int, unsigned>> Icons;
  [[nodiscard]] bool HasIcons() const { return !Icons.empty(); }
};

inline constexpr char kIconThemeCacheName[] = "icon-theme.cache";

// The folders below AThemeFolder and the icons in them. A link to a folder
// is followed as the loaders follow it (dotfile managers link whole size
// folders), except into a folder it lies in. Every folder is listed, an
// empty one too, so that an icon put into any of them later makes the
// cache outdated.
TIconThemeContent ScanIconTheme(const QString& AThemeFolder);
// The cache file's bytes for the content; empty when the content is too
// large for the format (more than 65535 folders, or over 4 GiB).
QByteArray IconThemeCacheBytes(const TIconThemeContent& AContent);
// The folders and names a cache file lists (the flags of each name's files
// as it states them); none when the bytes are no cache of the loaders'
// version, or point outside themselves.
std::optional<TIconThemeContent> ReadIconThemeCache(const QByteArray& ABytes);
// Whether the loaders trust the theme folder's cache: it is of their
// version and not older than the folder nor than any folder it lists.
bool IsIconThemeCacheCurrent(const QString& AThemeFolder);
// Dates AFolder as AFile was last changed, so that a cache put into a
// folder is not older than the folder it is in.
bool DateFolderAs(const QString& AFolder, const QString& AFile, QString* AError = nullptr);
// Writes the theme folder's cache anew for what it holds, replacing the
// file whole, and dates the theme folder as the cache so that the cache
// counts as current. False with the reason in AError.
bool UpdateIconThemeCache(const QString& AThemeFolder, QString* AError = nullptr);
// A cache that is there already (the user's, made by the desktop's tool)
// made anew for what the folder holds now, as that tool makes it: by the
// tool itself where it is installed, otherwise by UpdateIconThemeCache.
bool RebuildIconThemeCache(const QString& AThemeFolder, QString* AError = nullptr);
