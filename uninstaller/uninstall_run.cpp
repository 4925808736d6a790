/*
 * Reads the whole list into memory, blocks on standard input, then carries out the steps one by
 * one and reports what stayed. Reading comes first, so an unreadable or malformed list ends the
 * run before anything is removed. A failed removal becomes a line of text and neither stops later
 * steps nor changes the exit code.
 */
#include "uninstaller/uninstall_run.h"

#include "core/files/posix_io.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString OwnExecutable()
{
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0)
    return QString();
  // readlink writes no terminating zero, so the length has to come from n.
  return QFile::decodeName(QByteArray(buffer, qsizetype(n)));
}

}  // namespace

void WaitForProgramEnd(int fd)
{
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
    return;
  char buffer[256];
  for (;;) {
    // The bytes are thrown away; only end of file matters, and the kernel brings it about even
    // when the starter crashes.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0)
      return;
    if (n < 0 && errno != EINTR)
      return;
  }
}

bool RemoveUninstallEntry(const TUninstallEntry& entry, QString* reason)
{
  QString path = entry.Path;
  // With a trailing slash lstat would follow a link to a folder; "/a/b//" becomes "/a/b", so the
  // link itself is seen and refused below. A lone "/" stays.
  if (entry.Kind == TUninstallKind::Folder)
    while (path.size() > 1 && path.endsWith(u'/'))
      path.chop(1);
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) {
    if (errno == ENOENT)
      return true;
    *reason = posixio::ErrnoText(errno);
    return false;
  }
  if (entry.Kind == TUninstallKind::File) {
    if (S_ISDIR(st.st_mode)) {
      *reason = QStringLiteral("a folder, not a file");
      return false;
    }
    if (::unlink(name.constData()) == 0 || errno == ENOENT)
      return true;
  } else {
    if (!S_ISDIR(st.st_mode)) {
      *reason = QStringLiteral("not a folder");
      return false;
    }
    // rmdir itself refuses a folder that still has entries, so no separate check for emptiness is
    // needed.
    if (::rmdir(name.constData()) == 0 || errno == ENOENT)
      return true;
  }
  *reason = posixio::ErrnoText(errno);
  return false;
}

QStringList RunUninstallSteps(const std::vector<TUninstallEntry>& steps)
{
  QStringList kept;
  for (const TUninstallEntry& step : steps) {
    QString reason;
    if (!RemoveUninstallEntry(step, &reason))
      kept << step.Path + QStringLiteral(": ") + reason;
  }
  return kept;
}

int UninstallMain(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: picrova-uninstall LIST-FILE\n");
    return 2;
  }
  const QString listFile = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
  std::vector<TUninstallEntry> entries;
  try {
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "picrova-uninstall: cannot read %s\n", argv[1]);
      return 1;
    }
    // The one extra byte lets an oversized list show as longer than the limit while memory stays
    // bounded.
    entries = ReadUninstallList(file.read(kMaxUninstallListBytes + 1));
  } catch (const EUninstallListError& error) {
    std::fprintf(stderr, "picrova-uninstall: %s\n", error.what());
    return 1;
  }
  WaitForProgramEnd(STDIN_FILENO);
  // The helper's own path is resolved before the first removal, as Linux appends " (deleted)" to
  // /proc/self/exe once the file is unlinked.
  for (const QString& line : RunUninstallSteps(UninstallSteps(entries, listFile, OwnExecutable())))
    std::fprintf(stderr, "picrova-uninstall: kept %s\n", QFile::encodeName(line).constData());
  return 0;
}
