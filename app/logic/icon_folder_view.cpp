#include "app/logic/icon_folder_view.h"

#include "app/logic/icon_theme_cache.h"
#include "core/files/file_helpers.h"
#include "core/files/posix_io.h"
#include "platform/desktop_entries.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <functional>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TDirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// An index.theme larger than this is no theme's.
constexpr qint64 kMaxThemeIndexBytes = 4 << 20;

QByteArray Name(const QString& path)
{
  return QFile::encodeName(path);
}

// The names in a folder, links as names.
QList<QByteArray> Entries(const QString& folder)
{
  QList<QByteArray> names;
  const std::unique_ptr<DIR, TDirCloser> dir(opendir(Name(folder).constData()));
  if (!dir)
    return names;
  while (const dirent* entry = readdir(dir.get())) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..")
      names << name;
  }
  return names;
}

// A view's folder holds links and a cache file of ours, no folder.
void RemoveView(const QString& view)
{
  for (const QByteArray& entry : Entries(view))
    ::unlink((Name(view) + '/' + entry).constData());
  ::rmdir(Name(view).constData());
}

bool NeedsView(const QString& theme)
{
  return QFileInfo(theme).isDir() && !IsIconThemeCacheCurrent(theme);
}

// A view of one theme folder: a link to each of its entries and a cache of
// what they hold, dated a moment before the folders were read, so that a
// change during the reading still makes the cache outdated.
bool MakeThemeView(const QString& theme, const QString& view)
{
  if (::mkdir(Name(view).constData(), 0700) != 0)
    return false;
  struct stat made {};
  if (::stat(Name(view).constData(), &made) != 0)
    return false;
  struct timespec before = made.st_mtim;
  before.tv_nsec -= 1000000;
  if (before.tv_nsec < 0) {
    before.tv_nsec += 1000000000;
    --before.tv_sec;
  }
  for (const QByteArray& entry : Entries(theme)) {
    if (entry == kIconThemeCacheName)
      continue;
    if (::symlink((Name(theme) + '/' + entry).constData(), (Name(view) + '/' + entry).constData()) != 0)
      return false;
  }
  const QByteArray bytes = IconThemeCacheBytes(ScanIconTheme(theme));
  if (bytes.isEmpty())
    return false;
  const QByteArray cache = Name(view) + '/' + kIconThemeCacheName;
  posixio::TUniqueFd fd(::open(cache.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.IsValid() || !posixio::WriteAll(fd.Get(), bytes.constData(), bytes.size()))
    return false;
  const struct timespec times[2] = {{0, UTIME_OMIT}, before};
  return ::futimens(fd.Get(), times) == 0 && fd.Close() == 0 &&
         ::utimensat(AT_FDCWD, Name(view).constData(), times, 0) == 0;
}

// A view of one search path; empty when it is not needed or cannot be made.
QString MakePathView(const QString& path, const QStringList& themes,
                     const std::function<QString()>& folder, int number)
{
  bool needed = false;
  for (const QString& theme : themes)
    needed = needed || NeedsView(path + u'/' + theme);
  if (!needed)
    return QString();
  const QString views = folder();
  if (views.isEmpty())
    return QString();
  ::mkdir(Name(views).constData(), 0700);
  const QString view = views + QStringLiteral("/%1").arg(number);
  if (::mkdir(Name(view).constData(), 0700) != 0)
    return QString();
  for (const QByteArray& entry : Entries(path)) {
    const QString name = QFile::decodeName(entry);
    const QString inPath = path + u'/' + name;
    const QString inView = view + u'/' + name;
    if (themes.contains(name) && NeedsView(inPath) && MakeThemeView(inPath, inView))
      continue;
    // A theme whose view failed half-way is looked at where it is.
    RemoveView(inView);
    if (::symlink(Name(inPath).constData(), Name(inView).constData()) != 0)
      return QString();
  }
  return view;
}

// The themes named in a theme's index as those it inherits from.
QStringList InheritedThemes(const QString& theme)
{
  for (const QString& path : QIcon::themeSearchPaths()) {
    QFile index(path + u'/' + theme + QStringLiteral("/index.theme"));
    if (!index.open(QIODevice::ReadOnly))
      continue;
    try {
      const auto file = desktop::TKeyFile::Parse(index.read(kMaxThemeIndexBytes));
      return desktop::SplitList(file.Value("Icon Theme", "Inherits").value_or(QString()).replace(u',', u';'));
    } catch (const std::exception&) {
      return {};
    }
  }
  return {};
}

}  // namespace

QStringList IconSearchPathsThroughCaches(const QStringList& APaths, const QStringList& AThemes,
                                         const std::function<QString()>& AViewFolder)
{
  QStringList paths;
  for (qsizetype i = 0; i < APaths.size(); ++i) {
    // Qt's resources hold no user's folder.
    const QString view =
        APaths[i].startsWith(u':') ? QString() : MakePathView(APaths[i], AThemes, AViewFolder, int(i));
    paths << (view.isEmpty() ? APaths[i] : view);
  }
  return paths;
}

QStringList IconLookupThemes()
{
  QStringList themes;
  QStringList pending{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
  while (!pending.isEmpty()) {
    const QString theme = pending.takeFirst().trimmed();
    if (theme.isEmpty() || themes.contains(theme) || theme.contains(u'/'))
      continue;
    themes << theme;
    // The fallback of every theme inherits from nothing.
    if (theme != QLatin1String("hicolor"))
      pending << InheritedThemes(theme);
  }
  return themes;
}

void LookUpIconsThroughCaches()
{
  const QStringList paths = QIcon::themeSearchPaths();
  const QStringList viewed = IconSearchPathsThroughCaches(paths, IconLookupThemes(), [] {
    const QString temp = GetTempFolder();
    return temp.isEmpty() ? temp : temp + QStringLiteral("icon-folders");
  });
  if (viewed != paths)
    QIcon::setThemeSearchPaths(viewed);
}
