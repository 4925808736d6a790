/*
 * Looks up each folder in its environment variable and falls back to a path below HomeDir(), or to
 * /tmp for temporary files. RuntimeDir() is the exception: it may create a folder, and it returns
 * an empty string when that folder does not pass its checks.
 */
#include "platform/xdg_paths.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace xdg {

namespace {

QString FromEnv(const char* name, const QString& fallback)
{
  const QString value = qEnvironmentVariable(name);
  // The XDG rules ignore relative paths.
  if (!value.isEmpty() && QDir::isAbsolutePath(value))
    return QDir::cleanPath(value);
  return fallback;
}

}  // namespace

QString HomeDir()
{
  return FromEnv("HOME", QDir::homePath());
}

QString ConfigHome()
{
  return FromEnv("XDG_CONFIG_HOME", HomeDir() + "/.config");
}

QString DataHome()
{
  return FromEnv("XDG_DATA_HOME", HomeDir() + "/.local/share");
}

QString CacheHome()
{
  return FromEnv("XDG_CACHE_HOME", HomeDir() + "/.cache");
}

QString StateHome()
{
  return FromEnv("XDG_STATE_HOME", HomeDir() + "/.local/state");
}

QString SystemTempDir()
{
  return FromEnv("TMPDIR", QStringLiteral("/tmp"));
}

QString RuntimeDir()
{
  const QString runtime = FromEnv("XDG_RUNTIME_DIR", QString());
  if (!runtime.isEmpty())
    return runtime;
  const QString own = SystemTempDir() + QStringLiteral("/picrova-runtime-%1").arg(getuid());
  const QByteArray path = QFile::encodeName(own);
  ::mkdir(path.constData(), 0700);
  // The result of mkdir is not looked at, since the folder may be left from an earlier run. lstat
  // does not follow a symbolic link, so a link fails S_ISDIR.
  struct stat st {};
  // Only a real folder that we own and nobody else can enter will do.
  if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
      (st.st_mode & 077) == 0)
    return own;
  return QString();
}

}  // namespace xdg
