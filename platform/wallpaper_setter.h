#pragma once
// Sets the desktop's wallpaper through the desktop's own setting tool:
// gsettings on GNOME and its relatives, xfconf-query on Xfce,
// plasma-apply-wallpaperimage on KDE Plasma. Which desktop runs is told by
// $XDG_CURRENT_DESKTOP. The tools are started with argument lists and waited
// for; success is what the tool reports.
#include <QString>
#include <QStringList>

enum class TDesktopKind { dkNone, dkGnome, dkXfce, dkKde };

// The desktop named by an $XDG_CURRENT_DESKTOP value (a ":"-separated list,
// the first known name counts).
TDesktopKind DesktopKindOf(const QString& currentDesktop);
TDesktopKind CurrentDesktopKind();

enum class TWallpaperStyle { wsNone, wsCentered, wsTiled, wsStretched };

// Shows `fileName` in the style (wsNone: no picture; the file is then not
// used). False, with nothing changed that the tool did not change, when the
// desktop is not known, its tool is missing or a call fails.
bool ApplyWallpaper(TDesktopKind desktop, const QString& fileName, TWallpaperStyle style);
