#pragma once
// The program's uninstall entry, a key of the local machine's root of the
// settings store, and the desktop wallpaper, set through the desktop's own
// setting and kept in the current user's "Control Panel\Desktop" as well.
#include <QString>

// Writes the entry's eight values to Uninstall\<Key>; true when the key
// could be opened. The Uninstall key itself is always there.
bool WriteUninstallEntry(const QString& Key, const QString& DisplayName,
                         const QString& DisplayVersion, const QString& ModifyPath,
                         const QString& Publisher, const QString& URLInfoAbout,
                         const QString& URLUpdateInfo, const QString& HelpLink,
                         const QString& UninstallString);
// False when there is no such entry or it cannot be removed.
bool DeleteUninstallEntry(const QString& Key);

// The key holding the entries, below the local machine's root.
inline constexpr char kUninstallKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kDesktopKey[] = "\\Control Panel\\Desktop";

// Mode 0 no wallpaper, 2 tiled, 3 stretched, any other centred. True only
// when the desktop's tool took the setting; then the values "Wallpaper",
// "TileWallpaper" and "WallpaperStyle" are kept as well. No known desktop or
// no tool: false and nothing changed.
bool SetDesktopWallpaper(const QString& FileName, int Mode);
