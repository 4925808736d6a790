#include "platform/execute_channel.h"

#include "platform/strict_utf8.h"
#include "platform/xdg_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <optional>

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kProbeMs = 500;
constexpr char kRefused[] = "picrova-refused";

// The uid of the process at the other end of a connected local socket, or
// -1 when the system does not tell.
long PeerUid(QLocalSocket* socket)
{
  ucred credentials{};
  socklen_t length = sizeof credentials;
  const int fd = static_cast<int>(socket->socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials)
    return -1;
  return static_cast<long>(credentials.uid);
}

// The socket lives in a folder that only the user can enter; anything else
// would let another user replace it with a server of their own.
bool IsPrivateFolder(const QString& folder)
{
  struct stat st{};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
    return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString ExecuteChannelPath(const QString& programPath, const QString& topic)
{
  const QString folder = xdg::RuntimeDir();
  if (folder.isEmpty())
    return QString();
  QString service = QFileInfo(programPath).fileName();
  const qsizetype dot = service.indexOf(u'.');
  if (dot >= 0)
    service.truncate(dot);
  return folder + u'/' + service + u'-' + topic;
}

TExecuteServer::TExecuteServer(QString path, uid_t expectedUid, QObject* parent)
    : QObject(parent), FPath(std::move(path)), FExpectedUid(expectedUid)
{
}

TExecuteServer::TExecuteServer(QString path, QObject* parent)
    : TExecuteServer(std::move(path), ::getuid(), parent)
{
}

TExecuteServer::~TExecuteServer()
{
  if (FServer)
    FServer->close();
}

bool TExecuteServer::Listen()
{
  if (IsListening())
    return true;
  if (FPath.isEmpty() || !IsPrivateFolder(QFileInfo(FPath).path()))
    return false;
  // removeServer deletes whatever socket file is there, a live one too: only
  // a socket that nobody answers on may go.
  {
    QLocalSocket probe;
    probe.connectToServer(FPath);
    if (probe.waitForConnected(kProbeMs))
      return false;
  }
  QLocalServer::removeServer(FPath);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(FPath)) {
    qWarning("Execute channel %s: %s", qPrintable(FPath), qPrintable(server->errorString()));
    delete server;
    return false;
  }
  connect(server, &QLocalServer::newConnection, this, &TExecuteServer::Accept);
  FServer = server;
  return true;
}

bool TExecuteServer::IsListening() const
{
  return FServer && FServer->isListening();
}

void TExecuteServer::Accept()
{
  while (FServer && FServer->hasPendingConnections()) {
    QLocalSocket* socket = FServer->nextPendingConnection();
    if (!socket)
      return;
    if (PeerUid(socket) != static_cast<long>(FExpectedUid)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequests(socket); });
    // A client may send and hang up at once: what it sent is still served.
    // Released here and never touched again; the requests read from it are
    // carried out later, with no reference to it.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      ReadRequests(socket);
      socket->deleteLater();
    });
    ReadRequests(socket);
  }
}

void TExecuteServer::Answer(QLocalSocket* socket, const QByteArray& answers)
{
  // A client that has hung up hears nothing; its requests still count.
  if (answers.isEmpty() || socket->state() != QLocalSocket::ConnectedState)
    return;
  // The client may still hang up before the write: it then fails with a
  // broken pipe, whose signal ends the program unless it is ignored. Qt
  // ignores it at its first socket write, but other libraries put it back
  // (SANE's backends do after each scan), so it is held back on this
  // thread for the write and taken away unseen.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  socket->write(answers);
  socket->flush();
  const timespec none{};
  while (!wasPending && sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void TExecuteServer::Post(const QString& request)
{
  // Opening a folder, loading a file or quitting processes events, and
  // among them this connection's own: carried out inside the socket's
  // signal, that work could end the connection under the signal's feet.
  // The queued call runs from the event loop, after the handlers returned.
  QMetaObject::invokeMethod(
      this, [this, request] { Carry(request); }, Qt::QueuedConnection);
}

void TExecuteServer::Carry(const QString& request)
{
  if (request.trimmed().compare(QLatin1String("[restore]"), Qt::CaseInsensitive) == 0) {
    if (FOnRestore)
      FOnRestore();
  } else if (FOnExecute) {
    FOnExecute(request);
  }
}

void TExecuteServer::ReadRequests(QLocalSocket* socket)
{
  QByteArray answers;
  bool refuse = false;
  // Whatever follows a refused request belongs to it as far as anyone can
  // tell: nothing more is read from that connection.
  while (!socket->property(kRefused).toBool()) {
    if (!socket->canReadLine()) {
      // No line end within the limit: the request cannot be told from what
      // follows it, so the connection ends here.
      refuse = socket->bytesAvailable() > kMaxExecuteRequestBytes;
      break;
    }
    QByteArray line = socket->readLine(kMaxExecuteRequestBytes + 2);
    if (!line.endsWith('\n')) {
      refuse = true;
      break;
    }
    line.chop(1);
    if (line.endsWith('\r'))
      line.chop(1);
    const std::optional<QString> request = DecodeStrictUtf8(line);
    if (request)
      Post(*request);
    answers += request ? "ACK\n" : "NAK\n";
  }
  if (socket->property(kRefused).toBool())
    socket->readAll();
  if (refuse)
    answers += "NAK\n";
  // Answered once all that came is read: writing to a client that has hung
  // up ends the connection, and what it still held would be lost.
  Answer(socket, answers);
  if (refuse) {
    socket->setProperty(kRefused, true);
    socket->disconnectFromServer();
  }
}

bool SendExecuteRequest(const QString& path, const QString& request, int timeoutMs)
{
  if (path.isEmpty() || request.contains(u'\n') || request.contains(u'\r'))
    return false;
  const QByteArray bytes = request.toUtf8();
  if (bytes.size() > kMaxExecuteRequestBytes)
    return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(timeoutMs))
    return false;
  socket.write(bytes + '\n');
  if (!socket.waitForBytesWritten(timeoutMs))
    return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(timeoutMs))
      return false;
  }
  return socket.readLine(16).trimmed() == "ACK";
}
