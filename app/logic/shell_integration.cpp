#include "app/logic/shell_integration.h"

#include "app/logic/icon_theme_cache.h"

#include "core/bitmap.h"
#include "core/controls/draw_helpers.h"
#include "core/file_replace.h"
#include "core/files/file_associate.h"
#include "core/system/user_registry.h"
#include "platform/xdg_paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <exception>

namespace {

// The application icon is drawn at 32 pixels; the sizes about it that
// menus, launchers and file managers ask for are rendered from it.
constexpr int kProgramIconSizes[] = {16, 24, 32, 48};

bool HasIconCache(const QString& theme)
{
  const QFileInfo cache(theme + u'/' + QLatin1String(kIconThemeCacheName));
  return cache.exists() || cache.isSymLink();
}

bool RefreshUsersIconCache(const QString& theme)
{
  QString error;
  if (RebuildIconThemeCache(theme, &error))
    return true;
  qWarning("Icon cache of %s not written: %s", qPrintable(theme), qPrintable(error));
  return false;
}

}  // namespace

QString ShellProgramId()
{
  return QStringLiteral("orvane.image");
}

QString ShellFolderVerbText()
{
  return QStringLiteral("Browse with %1").arg(ApplicationTitle());
}

QString ProgramIconName()
{
  return QStringLiteral("picrova");
}

QString ProgramIconTheme()
{
  return xdg::DataHome() + QStringLiteral("/icons/hicolor");
}

QStringList ProgramIconFiles()
{
  const QString theme = ProgramIconTheme();
  QStringList files;
  for (const int size : kProgramIconSizes)
    files << theme + QStringLiteral("/%1x%1/apps/").arg(size) + ProgramIconName() +
                 QStringLiteral(".png");
  return files;
}

bool InstallProgramIcon()
{
  QImage icon;
  try {
    TBitmap bitmap;
    LoadBitmapResource(QStringLiteral("MAINICON"), bitmap, false);
    icon = bitmap.Image();
  } catch (const std::exception& e) {
    qWarning("Program icon: %s", e.what());
    return false;
  }
  const bool hadCache = HasIconCache(ProgramIconTheme());
  const QStringList files = ProgramIconFiles();
  bool complete = true;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const int size = kProgramIconSizes[i];
    const QImage image = icon.size() == QSize(size, size)
                             ? icon
                             : icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    QString error;
    // The icon is ours as a whole: a link in its place is replaced, never
    // written through, as the uninstall removes the name itself; and an
    // earlier icon that is read-only does not keep a new one out.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
        !QDir().mkpath(QFileInfo(files[i]).path()) ||
        !ReplaceFileContents(files[i], png, false, &error, false, TReplaceCheck::FolderOnly)) {
      qWarning("Program icon %s not written: %s", qPrintable(files[i]), qPrintable(error));
      complete = false;
    }
  }
  // A cache of the user's own (the desktop's tool made it) would hide the
  // icon; it is made anew for all the folder holds. Where the user has none,
  // none is made: the loaders then see every icon any program puts there.
  if (hadCache && !RefreshUsersIconCache(ProgramIconTheme()))
    complete = false;
  return complete;
}

bool RemoveProgramIcon(const QStringList& AFiles)
{
  const QString theme = ProgramIconTheme();
  const bool hadCache = HasIconCache(theme);
  bool complete = true;
  for (const QString& file : AFiles) {
    if (!QFile::remove(file) && (QFileInfo(file).isSymLink() || QFileInfo::exists(file))) {
      qWarning("Program icon %s not removed", qPrintable(file));
      complete = false;
    }
    // The size folders go when the icon was all they held.
    const QDir apps = QFileInfo(file).dir();
    if (QDir().rmdir(apps.path()))
      QDir().rmdir(QFileInfo(apps.path()).path());
  }
  // The user's cache lists what is left, as before the set-up; a folder
  // with nothing left in it goes.
  if (hadCache)
    return RefreshUsersIconCache(theme) && complete;
  QDir().rmdir(theme);
  return complete;
}

bool RegisterShellIntegration()
{
  const QString program = u'"' + QCoreApplication::applicationFilePath() + u'"';
  const QString id = ShellProgramId();
  TRegFileAssociate associate;
  // The name the desktop's "Open With" shows for the program's file types.
  bool complete = associate.RegisterDescription(id, ApplicationTitle());
  // An empty menu text leaves the desktop its own word for the verb.
  complete = associate.RegisterCmdOpen(id, QString(), program + QStringLiteral(" \"%1\"")) && complete;
  complete = associate.RegisterDDEOpen(id) && complete;
  complete = associate.RegisterCmdPrint(id, QString(), program + QStringLiteral(" -p \"%1\"")) && complete;
  // The desktop finds a program's icon by its name in the icon theme, not
  // inside the program's file: the entries name the icon installed here.
  complete = InstallProgramIcon() && complete;
  complete = associate.RegisterDefaultIcon(id, ProgramIconName()) && complete;
  complete = associate.RegisterFolder(ShellFolderVerbText(), program + QStringLiteral(" \"%L\""),
                                      ProgramIconName()) &&
             complete;
  return complete;
}
