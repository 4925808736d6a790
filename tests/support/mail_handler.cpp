/*
 * Stands in for the desktop's mail program: the constructor writes a shell script, its desktop
 * entry and a mimeapps.list into a temporary folder, then points the XDG variables there. Each
 * start of the script appends its arguments to a calls file and then writes one byte to a named
 * pipe. The waits count those bytes, read the calls file and parse the recorded address. The
 * destructor puts the variables back, so the object must outlive the starts it is to record.
 */
#include "tests/support/mail_handler.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testmail {

namespace {

bool Write(const QString& path, const QByteArray& bytes, bool executable = false)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return false;
  file.close();
  return !executable ||
         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner);
}

// The percent codes stand for UTF-8 bytes, so "%C3%A9" becomes one letter; a "+" stays a "+".
QString Decoded(const QString& value)
{
  return QUrl::fromPercentEncoding(value.toLatin1());
}

}  // namespace

TMailto ParseMailto(const QString& address)
{
  TMailto mail;
  QString rest = address;
  if (!rest.startsWith(QLatin1String("mailto:")))
    return mail;
  rest = rest.mid(7);
  const qsizetype question = rest.indexOf(u'?');
  mail.To = Decoded(rest.left(question));
  if (question < 0)
    return mail;
  // Split before decoding, so an encoded separator stays in its value: "subject=a%26b" gives
  // "a&b".
  for (const QString& field : rest.mid(question + 1).split(u'&', Qt::SkipEmptyParts)) {
    const QString key = field.section(u'=', 0, 0);
    // Everything after the first "=", later ones included. A repeated subject or body keeps the
    // last value, attach collects them all.
    const QString value = Decoded(field.section(u'=', 1));
    if (key == QLatin1String("subject"))
      mail.Subject = value;
    else if (key == QLatin1String("body"))
      mail.Body = value;
    else if (key == QLatin1String("attach"))
      mail.Attachments << value;
  }
  return mail;
}

TRecordingMailHandler::TRecordingMailHandler()
{
  if (!FDir.isValid())
    return;
  const QString root = FDir.path();
  // Opens a single quote that the script's lines close after the file name, so blanks in the
  // folder's path stay part of one word.
  const QByteArray quoted = "'" + QFile::encodeName(root);
  const QString done = root + "/done";
  if (::mkfifo(QFile::encodeName(done).constData(), 0600) != 0)
    return;
  // Held open for the object's life, so that the handler's write never
  // waits for a reader.
  FDone = ::open(QFile::encodeName(done).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A writer of our own as well: without one the pipe reads as ended
  // between two starts, and a wait would not wait.
  FKeep = ::open(QFile::encodeName(done).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // The read end has to come first: a non-blocking open for writing fails while the pipe has no
  // reader.
  if (FDone < 0 || FKeep < 0)
    return;
  // Each start: its arguments, each ended by a NUL, then a \001.
  const QByteArray script = "#!/bin/sh\n"
                            "printf '%s\\0' \"$@\" >> " + quoted + "/calls'\n"
                            "printf '\\001' >> " + quoted + "/calls'\n"
                            "printf x > " + quoted + "/done'\n"
                            "exit 0\n";
  FValid = QDir().mkpath(root + "/config") && QDir().mkpath(root + "/data/applications") &&
           QDir().mkpath(root + "/config-dirs") && Write(root + "/record-mail", script, true) &&
           Write(root + "/data/applications/picrova-test-mail.desktop",
                 "[Desktop Entry]\nType=Application\nName=Recording Mail\nExec=" +
                     QFile::encodeName(root) + "/record-mail %u\n"
                     "MimeType=x-scheme-handler/mailto;\n") &&
           Write(root + "/config/mimeapps.list",
                 "[Default Applications]\nx-scheme-handler/mailto=picrova-test-mail.desktop\n");
  // Remembers the old value, or that there was none, before changing it; the destructor depends on
  // that difference.
  const auto set = [&](const char* name, const std::optional<QByteArray>& value) {
    FSaved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                  ? std::optional<QByteArray>(qgetenv(name))
                                  : std::nullopt);
    if (value)
      qputenv(name, *value);
    else
      qunsetenv(name);
  };
  set("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
  set("XDG_CONFIG_DIRS", QFile::encodeName(root + "/config-dirs"));
  set("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
  // xdg-email's generic way, which starts the default mailto handler.
  set("XDG_CURRENT_DESKTOP", QByteArray("X-Generic"));
  // That way is taken only where a display is named.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    set("DISPLAY", QByteArray(":0"));
  set("MAILER", std::nullopt);
  set("XDG_UTILS_DEBUG_LEVEL", std::nullopt);
}

TRecordingMailHandler::~TRecordingMailHandler()
{
  for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
    if (it->second)
      qputenv(it->first.constData(), *it->second);
    else
      qunsetenv(it->first.constData());
  }
  for (const int fd : {FDone, FKeep}) {
    if (fd >= 0)
      ::close(fd);
  }
}

QList<QStringList> TRecordingMailHandler::Calls() const
{
  QFile file(FDir.filePath("calls"));
  QList<QStringList> calls;
  if (!file.open(QIODevice::ReadOnly))
    return calls;
  for (const QByteArray& call : file.readAll().split('\001')) {
    // The split leaves an empty piece after the last \001.
    if (call.isEmpty())
      continue;
    QStringList arguments;
    for (const QByteArray& argument : call.split('\0'))
      arguments << QFile::decodeName(argument);
    arguments.removeLast();  // after the last NUL
    calls << arguments;
  }
  return calls;
}

QList<QStringList> TRecordingMailHandler::WaitForCalls(int count, int timeoutMs)
{
  // FSeen lasts as long as the object, since read bytes are gone from the pipe: after a wait for
  // 1, a wait for 2 needs one more start.
  while (FSeen < count && FDone >= 0) {
    pollfd ready{FDone, POLLIN, 0};
    const int got = ::poll(&ready, 1, timeoutMs);
    if (got < 0 && errno == EINTR)
      continue;
    // A timeout or an error ends the wait; the calls recorded so far are still returned.
    if (got <= 0)
      break;
    // One byte per start, written after its record, so a counted start is already complete in the
    // calls file. Several may arrive in one read.
    char marks[16];
    const ssize_t n = ::read(FDone, marks, sizeof marks);
    if (n > 0)
      FSeen += int(n);
  }
  return Calls();
}

std::optional<TMailto> TRecordingMailHandler::WaitForMail(int timeoutMs)
{
  const QList<QStringList> calls = WaitForCalls(1, timeoutMs);
  if (calls.size() != 1 || calls.front().size() != 1 ||
      !calls.front().front().startsWith(QLatin1String("mailto:")))
    return std::nullopt;
  return ParseMailto(calls.front().front());
}

}  // namespace testmail
