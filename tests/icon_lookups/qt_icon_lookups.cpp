// qt_icon_lookups [--through-view] NAME...: what a Qt program of the user's
// finds by icon name in the desktop's theme, one line a name: the name and
// the sizes found ("-" for none). The search paths are those a desktop
// session gives Qt's generic theme (the user's ~/.icons, then "icons" in
// each of the XDG data folders; "pixmaps" for unthemed icons), the theme
// "hicolor". With --through-view the lookups go through the program's own
// view of the folders, as the program makes it at its start.
#include "app/logic/icon_folder_view.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  QStringList paths;
  if (QFileInfo(QDir::homePath() + QStringLiteral("/.icons")).isDir())
    paths << QDir::homePath() + QStringLiteral("/.icons");
  paths << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                     QStandardPaths::LocateDirectory);
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackSearchPaths(QStandardPaths::locateAll(
      QStandardPaths::GenericDataLocation, QStringLiteral("pixmaps"), QStandardPaths::LocateDirectory));
  QIcon::setThemeName(QStringLiteral("hicolor"));
  QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
  QStringList names = app.arguments().mid(1);
  if (!names.isEmpty() && names.front() == QLatin1String("--through-view")) {
    names.removeFirst();
    LookUpIconsThroughCaches();
  }
  for (const QString& name : names) {
    QList<QSize> sizes = QIcon::fromTheme(name).availableSizes();
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    QString line = name + u':';
    for (const QSize& size : sizes)
      line += QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
    if (sizes.isEmpty())
      line += QStringLiteral(" -");
    std::printf("%s\n", qPrintable(line));
  }
  return 0;
}
