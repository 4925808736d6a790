#pragma once
// The icons of files, folders and drives for every view of the program that
// shows them (the folder trees, the recent lists, the menus): each kind (a
// file type, a folder, a drive) is looked up in the desktop's icon theme
// once and kept until the theme changes, so that neither the listing of a
// folder nor a paint asks the theme again. A lookup of a name the theme
// lacks tests every folder of the theme in every place it is installed, and
// the theme keeps no memory of that; asked per file, it is what made lists
// slow.
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

class TFileIconProvider : public QFileIconProvider {
public:
  // Looks an icon up in the desktop's theme by name; null when the theme
  // has none of that name.
  using TThemeLookup = std::function<QIcon(const QString& AName)>;

  // Without a lookup the desktop's theme is asked.
  explicit TFileIconProvider(TThemeLookup ALookup = {});
  TFileIconProvider(const TFileIconProvider&) = delete;
  TFileIconProvider& operator=(const TFileIconProvider&) = delete;

  // The program's one provider; it lives until the application object ends.
  static TFileIconProvider& Shared();

  // The theme is asked on the main thread only. A model that lists folders
  // on a thread of its own gets the icons kept already there, and for a
  // kind not met yet a null icon, for which the model asks the plain file
  // or folder icon when it paints.
  QIcon icon(IconType AType) const override;
  QIcon icon(const QFileInfo& AInfo) const override;
  // The file type's description by its name alone: the file is not opened.
  QString type(const QFileInfo& AInfo) const override;

  // The icon of the name's file type by its name; the file need not exist.
  [[nodiscard]] QIcon FileTypeIcon(const QString& AFileName) const;
  // An icon of the theme by name (an application's, "folder-open"); null
  // when the theme has none.
  [[nodiscard]] QIcon ThemeIcon(const QString& AName) const;
  // Forgets every icon kept; the next request asks the theme again.
  void Invalidate();

private:
  struct TThemeState {
    QString Name;
    QString FallbackName;
    QStringList SearchPaths;
    QStringList FallbackPaths;
    bool operator==(const TThemeState&) const = default;
  };
  [[nodiscard]] static bool OnMainThread();
  // Drops what was kept for another theme. Main thread, lock held.
  void FollowTheme() const;
  // Main thread, lock held.
  QIcon Named(const QString& AName) const;
  QIcon OfType(IconType AType) const;
  QIcon OfMimeType(const QString& AFileName) const;

  TThemeLookup FLookup;
  mutable QMutex FLock;
  mutable TThemeState FTheme;
  mutable QHash<QString, QIcon> FNamed;
  mutable QHash<int, QIcon> FTypes;
  mutable QHash<QString, QIcon> FMimeTypes;
  mutable QHash<QString, QString> FDescriptions;
};

// The icons of a model that shows folders only (a folder tree). Such a model
// still reads every entry of a folder it opens and asks, on the main thread,
// for the icon and the type of each file among them: looked up by name,
// that cost a folder of 10,000 photos about 0.1 s each time it was opened.
// A file is never shown there, so it gets none; folders and drives get the
// program's icons.
class TFolderIconProvider : public QAbstractFileIconProvider {
public:
  explicit TFolderIconProvider(const TFileIconProvider& AIcons = TFileIconProvider::Shared())
      : FIcons(AIcons)
  {
  }

  QIcon icon(IconType AType) const override { return FIcons.icon(AType); }
  QIcon icon(const QFileInfo& AInfo) const override;
  QString type(const QFileInfo& AInfo) const override;

private:
  const TFileIconProvider& FIcons;
};
