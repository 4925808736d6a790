/*
 * Turns a wallpaper request into runs of the desktop's own command-line tool. ApplyWallpaper picks
 * a helper by desktop kind, which CurrentDesktopKind derives from the environment, and the helper
 * puts the style into its tool's terms. The GNOME and Xfce helpers make several runs and stop at
 * the first that fails; what earlier runs wrote stays, so false can mean a partly applied change.
 */
#include "platform/wallpaper_setter.h"

#include "platform/run_tool.h"

#include <QUrl>

namespace {

const QString kGnomeSchema = QStringLiteral("org.gnome.desktop.background");

// A text as a GVariant string literal, the form gsettings reads values in.
QString GVariantString(const QString& text)
{
  QString out = QStringLiteral("'");
  for (const QChar c : text) {
    // Quote and backslash get a backslash in front, so the text cannot end the literal early: it's
    // becomes 'it\'s'.
    if (c == u'\\' || c == u'\'')
      out += u'\\';
    out += c;
  }
  return out + u'\'';
}

bool GSettingsSet(const QString& key, const QString& value)
{
  return RunTool(QStringLiteral("gsettings"),
                 {QStringLiteral("set"), kGnomeSchema, key, GVariantString(value)});
}

bool ApplyGnome(const QString& fileName, TWallpaperStyle style)
{
  QString options;
  switch (style) {
  // Only the option changes here: the stored picture addresses stay, and fileName is not looked
  // at.
  case TWallpaperStyle::wsNone: return GSettingsSet(QStringLiteral("picture-options"), QStringLiteral("none"));
  case TWallpaperStyle::wsTiled: options = QStringLiteral("wallpaper"); break;
  case TWallpaperStyle::wsStretched: options = QStringLiteral("stretched"); break;
  case TWallpaperStyle::wsCentered: options = QStringLiteral("centered"); break;
  }
  const QString uri = QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded);
  // The dark style has a picture of its own; both show the file.
  return GSettingsSet(QStringLiteral("picture-uri"), uri) &&
         GSettingsSet(QStringLiteral("picture-uri-dark"), uri) &&
         GSettingsSet(QStringLiteral("picture-options"), options);
}

// Xfce keeps one backdrop per monitor and workspace; each gets the picture.
bool ApplyXfce(const QString& fileName, TWallpaperStyle style)
{
  const QString channel = QStringLiteral("xfce4-desktop");
  QString listing;
  if (!RunTool(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-l")},
               &listing))
    return false;
  int styleNumber = 1;
  switch (style) {
  case TWallpaperStyle::wsNone: styleNumber = 0; break;
  case TWallpaperStyle::wsCentered: styleNumber = 1; break;
  case TWallpaperStyle::wsTiled: styleNumber = 2; break;
  case TWallpaperStyle::wsStretched: styleNumber = 3; break;
  }
  const QString imageSuffix = QStringLiteral("/last-image");
  int backdrops = 0;
  for (const QString& line : listing.split(u'\n')) {
    const QString property = line.trimmed();
    // The listing holds the channel's other properties too; only names such as
    // /backdrop/screen0/monitor0/workspace0/last-image pass.
    if (!property.startsWith(QLatin1String("/backdrop/")) || !property.endsWith(imageSuffix))
      continue;
    ++backdrops;
    if (style != TWallpaperStyle::wsNone &&
        !RunTool(QStringLiteral("xfconf-query"),
                 {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"),
                  fileName}))
      return false;
    // The style sits beside the picture: .../workspace0/last-image gives
    // .../workspace0/image-style. Unlike last-image, which was just listed, it may not exist yet,
    // so -n with a type lets the tool create it.
    const QString styleProperty = property.chopped(imageSuffix.size()) + QStringLiteral("/image-style");
    if (!RunTool(QStringLiteral("xfconf-query"),
                 {QStringLiteral("-c"), channel, QStringLiteral("-p"), styleProperty,
                  QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"),
                  QStringLiteral("-s"), QString::number(styleNumber)}))
      return false;
  }
  // With no backdrop listed nothing was set, which counts as failure.
  return backdrops > 0;
}

bool ApplyKde(const QString& fileName, TWallpaperStyle style)
{
  // Plasma's tool shows a picture; it has no way to show none.
  if (style == TWallpaperStyle::wsNone)
    return false;
  return RunTool(QStringLiteral("plasma-apply-wallpaperimage"), {fileName});
}

}  // namespace

TDesktopKind DesktopKindOf(const QString& currentDesktop)
{
  // Unknown names are passed over, in any letter case: "ubuntu:GNOME" skips the first entry and
  // gives dkGnome.
  for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
    const QString desktop = name.trimmed().toUpper();
    if (desktop == QLatin1String("GNOME") || desktop == QLatin1String("GNOME-CLASSIC") ||
        desktop == QLatin1String("GNOME-FLASHBACK") || desktop == QLatin1String("UNITY") ||
        desktop == QLatin1String("BUDGIE") || desktop == QLatin1String("PANTHEON"))
      return TDesktopKind::dkGnome;
    if (desktop == QLatin1String("XFCE"))
      return TDesktopKind::dkXfce;
    if (desktop == QLatin1String("KDE"))
      return TDesktopKind::dkKde;
  }
  return TDesktopKind::dkNone;
}

TDesktopKind CurrentDesktopKind()
{
  // An unset variable reads as an empty string, which has no entries and so gives dkNone.
  return DesktopKindOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

bool ApplyWallpaper(TDesktopKind desktop, const QString& fileName, TWallpaperStyle style)
{
  // Checked before any tool runs; wsNone may come with an empty name.
  if (style != TWallpaperStyle::wsNone && fileName.isEmpty())
    return false;
  switch (desktop) {
  case TDesktopKind::dkGnome: return ApplyGnome(fileName, style);
  case TDesktopKind::dkXfce: return ApplyXfce(fileName, style);
  case TDesktopKind::dkKde: return ApplyKde(fileName, style);
  case TDesktopKind::dkNone: break;
  }
  return false;
}
