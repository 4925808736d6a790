/*
 * Answers icon and file-type requests from hashes guarded by one mutex. On the main thread an icon
 * request first runs FollowTheme, which empties the icon hashes if the theme settings changed,
 * then fills them through OfMimeType, OfType and Named; on another thread it only reads what is
 * there. A missing icon falls back step by step: the MIME type's icon, its generic icon, the plain
 * file icon, and last the one the style draws. TFolderIconProvider sits in front of this and
 * answers files with nothing.
 */
#include "core/files/file_icon_provider.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace {

QIcon FromTheme(const QString& name)
{
  const QIcon icon = QIcon::fromTheme(name);
  // A theme icon can be non-null and yet offer no size to draw; it counts as missing, so that the
  // fallbacks get their turn.
  return icon.isNull() || icon.availableSizes().isEmpty() ? QIcon() : icon;
}

// The names the desktop's themes give the kinds that are no file type.
QString ThemeNameOf(QAbstractFileIconProvider::IconType type)
{
  switch (type) {
  case QAbstractFileIconProvider::Computer: return QStringLiteral("computer");
  case QAbstractFileIconProvider::Desktop: return QStringLiteral("user-desktop");
  case QAbstractFileIconProvider::Trashcan: return QStringLiteral("user-trash");
  case QAbstractFileIconProvider::Network: return QStringLiteral("network-workgroup");
  case QAbstractFileIconProvider::Drive: return QStringLiteral("drive-harddisk");
  case QAbstractFileIconProvider::Folder: return QStringLiteral("folder");
  case QAbstractFileIconProvider::File: return QStringLiteral("text-x-generic");
  }
  // An empty name makes Named return a null icon, which sends OfType to the style.
  return QString();
}

QMimeType MimeTypeByName(const QString& fileName)
{
  return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
}

bool IsDrive(const QFileInfo& info)
{
  return info.isRoot();
}

// Outside Shared so that the post routine can reach it too and destroy the provider ahead of the
// other statics.
std::unique_ptr<TFileIconProvider>& SharedInstance()
{
  static std::unique_ptr<TFileIconProvider> instance;
  return instance;
}

}  // namespace

TFileIconProvider::TFileIconProvider(TThemeLookup ALookup)
    : FLookup(ALookup ? std::move(ALookup) : TThemeLookup(FromTheme))
{
}

TFileIconProvider& TFileIconProvider::Shared()
{
  std::unique_ptr<TFileIconProvider>& instance = SharedInstance();
  if (!instance) {
    instance = std::make_unique<TFileIconProvider>();
    // Icons hold pixmaps, which must go before the application object.
    qAddPostRoutine([] { SharedInstance().reset(); });
  }
  return *instance;
}

bool TFileIconProvider::OnMainThread()
{
  const QCoreApplication* app = QCoreApplication::instance();
  // The cast gives null without an application and for one that has no GUI, so the theme is left
  // alone in both cases.
  return qobject_cast<const QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

// FDescriptions stays, as its texts come from the MIME database and not from the theme.
void TFileIconProvider::FollowTheme() const
{
  const TThemeState now{QIcon::themeName(), QIcon::fallbackThemeName(), QIcon::themeSearchPaths(),
                        QIcon::fallbackSearchPaths()};
  if (now == FTheme)
    return;
  FTheme = now;
  FNamed.clear();
  FTypes.clear();
  FMimeTypes.clear();
}

// FLookup runs with FLock held, and the mutex is not recursive: a lookup that called back into
// this provider would block forever.
QIcon TFileIconProvider::Named(const QString& AName) const
{
  if (AName.isEmpty())
    return QIcon();
  const auto kept = FNamed.constFind(AName);
  if (kept != FNamed.constEnd())
    return *kept;
  // Kept also when the theme has none: asking again would cost as much.
  const QIcon icon = FLookup(AName);
  FNamed.insert(AName, icon);
  return icon;
}

QIcon TFileIconProvider::OfType(IconType AType) const
{
  const auto kept = FTypes.constFind(int(AType));
  if (kept != FTypes.constEnd())
    return *kept;
  // The fallback names the base class outright: a plain icon(AType) would reach the override here,
  // which locks FLock a second time.
  QIcon icon = Named(ThemeNameOf(AType));
  // The style draws the kinds a theme lacks.
  if (icon.isNull())
    icon = QFileIconProvider::icon(AType);
  FTypes.insert(int(AType), icon);
  return icon;
}

// Keyed by type, not by file, so "a.jpg" and "b.jpg" share one entry. The fallback result is kept
// as well, so the chain runs once per type until the hashes are emptied.
QIcon TFileIconProvider::OfMimeType(const QString& AFileName) const
{
  const QMimeType type = MimeTypeByName(AFileName);
  const auto kept = FMimeTypes.constFind(type.name());
  if (kept != FMimeTypes.constEnd())
    return *kept;
  QIcon icon = Named(type.iconName());
  if (icon.isNull())
    icon = Named(type.genericIconName());
  if (icon.isNull())
    icon = OfType(File);
  FMimeTypes.insert(type.name(), icon);
  return icon;
}

QIcon TFileIconProvider::icon(IconType AType) const
{
  const QMutexLocker lock(&FLock);
  if (!OnMainThread())
    return FTypes.value(int(AType));
  FollowTheme();
  return OfType(AType);
}

QIcon TFileIconProvider::icon(const QFileInfo& AInfo) const
{
  // The root is also a directory, so the drive test has to come first. This may touch the disk and
  // is done before the lock is taken.
  const IconType kind = IsDrive(AInfo) ? Drive : AInfo.isDir() ? Folder : File;
  const QMutexLocker lock(&FLock);
  if (!OnMainThread()) {
    if (kind != File)
      return FTypes.value(int(kind));
    // A type not met yet gets the plain file icon if that one is kept, else a null icon.
    return FMimeTypes.value(MimeTypeByName(AInfo.fileName()).name(), FTypes.value(int(File)));
  }
  FollowTheme();
  return kind == File ? OfMimeType(AInfo.fileName()) : OfType(kind);
}

QString TFileIconProvider::type(const QFileInfo& AInfo) const
{
  if (!AInfo.isFile())
    return QFileIconProvider::type(AInfo);
  const QMimeType mime = MimeTypeByName(AInfo.fileName());
  // No thread test here: neither the theme nor an icon is involved, so a worker thread may fill
  // this hash too.
  const QMutexLocker lock(&FLock);
  const auto kept = FDescriptions.constFind(mime.name());
  if (kept != FDescriptions.constEnd())
    return *kept;
  const QString comment = mime.comment();
  const QString text = comment.isEmpty() ? mime.name() : comment;
  FDescriptions.insert(mime.name(), text);
  return text;
}

QIcon TFileIconProvider::FileTypeIcon(const QString& AFileName) const
{
  const QMutexLocker lock(&FLock);
  if (!OnMainThread())
    return FMimeTypes.value(MimeTypeByName(AFileName).name(), FTypes.value(int(File)));
  FollowTheme();
  return OfMimeType(AFileName);
}

QIcon TFileIconProvider::ThemeIcon(const QString& AName) const
{
  const QMutexLocker lock(&FLock);
  if (!OnMainThread())
    return FNamed.value(AName);
  FollowTheme();
  return Named(AName);
}

// For changes FollowTheme cannot see, such as icons installed into a theme whose name and search
// paths stay the same.
void TFileIconProvider::Invalidate()
{
  const QMutexLocker lock(&FLock);
  FNamed.clear();
  FTypes.clear();
  FMimeTypes.clear();
}

// Returning before FIcons is asked spares each file the MIME lookup and the lock.
QIcon TFolderIconProvider::icon(const QFileInfo& AInfo) const
{
  if (AInfo.isFile())
    return QIcon();
  return FIcons.icon(AInfo);
}

QString TFolderIconProvider::type(const QFileInfo& AInfo) const
{
  if (AInfo.isFile())
    return QString();
  return FIcons.type(AInfo);
}
