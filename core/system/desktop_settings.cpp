/*
 * Writes the uninstall entry and the wallpaper values to the settings store through TRegistry.
 * Each function does its store work inside Guarded, which turns exceptions into false, and
 * finishes with Flush, whose result it returns. SetDesktopWallpaper first asks the desktop itself
 * and touches the store only after that succeeded.
 */
#include "core/system/desktop_settings.h"

#include "platform/registry_store.h"
#include "platform/wallpaper_setter.h"

#include <exception>

namespace {

// Runs the step and makes a std::exception look like an ordinary failure: a logged warning and
// false. Exceptions of other types still pass through.
template <class Step>
bool Guarded(Step&& step)
{
  try {
    return step();
  } catch (const std::exception& e) {
    qWarning("Settings: %s", e.what());
    return false;
  }
}

QString EntryKey(const QString& Key)
{
  return QLatin1String(kUninstallKey) + u'\\' + Key;
}

}  // namespace

bool WriteUninstallEntry(const QString& Key, const QString& DisplayName,
                         const QString& DisplayVersion, const QString& ModifyPath,
                         const QString& Publisher, const QString& URLInfoAbout,
                         const QString& URLUpdateInfo, const QString& HelpLink,
                         const QString& UninstallString)
{
  return Guarded([&] {
    // With an empty key, EntryKey would give the path of the Uninstall key itself plus a
    // delimiter, not an entry below it.
    if (Key.isEmpty())
      return false;
    TRegistry reg(TRegistryRoot::HKEY_LOCAL_MACHINE);
    // The Uninstall key counts as part of the system: made when missing.
    if (!reg.OpenKey(QLatin1String(kUninstallKey), true) || !reg.OpenKey(EntryKey(Key), true))
      return false;
    reg.WriteString(QStringLiteral("DisplayName"), DisplayName);
    reg.WriteString(QStringLiteral("DisplayVersion"), DisplayVersion);
    reg.WriteString(QStringLiteral("ModifyPath"), ModifyPath);
    reg.WriteString(QStringLiteral("Publisher"), Publisher);
    reg.WriteString(QStringLiteral("URLInfoAbout"), URLInfoAbout);
    reg.WriteString(QStringLiteral("URLUpdateInfo"), URLUpdateInfo);
    reg.WriteString(QStringLiteral("HelpLink"), HelpLink);
    reg.WriteString(QStringLiteral("UninstallString"), UninstallString);
    return reg.Flush();
  });
}

bool DeleteUninstallEntry(const QString& Key)
{
  return Guarded([&] {
    if (Key.isEmpty())
      return false;
    TRegistry reg(TRegistryRoot::HKEY_LOCAL_MACHINE);
    // Flush runs only after a successful delete; a missing entry returns false without it.
    return reg.DeleteKey(EntryKey(Key)) && reg.Flush();
  });
}

bool SetDesktopWallpaper(const QString& FileName, int Mode)
{
  // These defaults are the centred case, which mode 1 and unknown modes keep: both texts "0". Mode
  // 2 changes only the tile text to "1", and mode 3 only the style text to "2".
  TWallpaperStyle style = TWallpaperStyle::wsCentered;
  QString tile = QStringLiteral("0");
  QString wallpaperStyle = QStringLiteral("0");
  switch (Mode) {
  case 0: style = TWallpaperStyle::wsNone; break;
  case 2:
    style = TWallpaperStyle::wsTiled;
    tile = QStringLiteral("1");
    break;
  case 3:
    style = TWallpaperStyle::wsStretched;
    wallpaperStyle = QStringLiteral("2");
    break;
  default: break;
  }
  // Comes first so that the stored values never describe a wallpaper the desktop refused.
  if (!ApplyWallpaper(CurrentDesktopKind(), FileName, style))
    return false;
  return Guarded([&] {
    TRegistry reg(TRegistryRoot::HKEY_CURRENT_USER);
    if (!reg.OpenKey(QLatin1String(kDesktopKey), true))
      return false;
    // Mode 0 stores an empty name even when the caller passed a file.
    reg.WriteString(QStringLiteral("Wallpaper"), Mode == 0 ? QString() : FileName);
    reg.WriteString(QStringLiteral("TileWallpaper"), tile);
    reg.WriteString(QStringLiteral("WallpaperStyle"), wallpaperStyle);
    return reg.Flush();
  });
}
