#include "platform/run_checker.h"

#include "platform/execute_channel.h"
#include "platform/xdg_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kAnswerMs = 3000;

}  // namespace

TRunChecker::TRunChecker() : TRunChecker(QCoreApplication::applicationName()) {}

TRunChecker::TRunChecker(const QString& applicationTitle)
{
  const QString path = LockFilePath(applicationTitle);
  if (path.isEmpty())
    return;
  // Never through a link: the runtime folder is ours, a link in it is not.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    qWarning("Instance lock %s cannot be opened: %s", qPrintable(path), strerror(errno));
    return;
  }
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    FLockFd = fd;
    return;
  }
  FIsRunning = errno == EWOULDBLOCK;
  ::close(fd);
}

TRunChecker::~TRunChecker()
{
  // Closing the file ends the lock; the file itself stays, so that a new
  // instance never locks a file another one is about to replace.
  if (FLockFd >= 0)
    ::close(FLockFd);
}

QString TRunChecker::LockFilePath(const QString& applicationTitle)
{
  const QString folder = xdg::RuntimeDir();
  if (folder.isEmpty())
    return QString();
  return folder + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(applicationTitle)) +
         QStringLiteral(".lock");
}

bool TRunChecker::ShowPrevinstance(const QString& className) const
{
  if (!FIsRunning || className.isEmpty() || className.contains(u'/'))
    return false;
  const QString folder = xdg::RuntimeDir();
  if (folder.isEmpty())
    return false;
  return SendExecuteRequest(folder + u'/' + className, QStringLiteral("[restore]"), kAnswerMs);
}
