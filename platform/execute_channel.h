#pragma once
// The channel that carries execute requests to the running program: a local
// socket in the session's runtime folder, named after the program file and a
// topic ("picrova-System"), open only to the user's own processes. A request
// is one line of UTF-8 text ended by LF, at most 64 KiB; each is answered by
// one line, "ACK" when it was read whole, "NAK" when its data cannot be read
// (too long, not UTF-8). The request "[restore]" raises the running window
// and goes no further; every other request goes to the execute handler.
// Handlers run from the event loop after the request was read and answered,
// never inside the socket's own signals, whenever the client hangs up.
#include <QObject>
#include <QPointer>
#include <QString>

#include <sys/types.h>

#include <functional>

class QLocalServer;
class QLocalSocket;

inline constexpr qsizetype kMaxExecuteRequestBytes = qsizetype(64) * 1024;

// The socket path of a program and topic: the runtime folder, then the
// program file's name cut at its first ".", "-" and the topic.
QString ExecuteChannelPath(const QString& programPath, const QString& topic);

class TExecuteServer : public QObject {
  Q_OBJECT
 public:
  using TRequestHandler = std::function<void(const QString& request)>;

  // A server at `path` that serves only peers running as `expectedUid`.
  explicit TExecuteServer(QString path, uid_t expectedUid, QObject* parent = nullptr);
  explicit TExecuteServer(QString path, QObject* parent = nullptr);
  ~TExecuteServer() override;

  // Starts listening. False when the folder is not the user's own private
  // folder, when another live server answers at the path (a running
  // instance keeps its socket), or when the socket cannot be made.
  bool Listen();
  [[nodiscard]] bool IsListening() const;
  [[nodiscard]] const QString& Path() const { return FPath; }

  void SetOnExecute(TRequestHandler handler) { FOnExecute = std::move(handler); }
  void SetOnRestore(std::function<void()> handler) { FOnRestore = std::move(handler); }

 private:
  void Accept();
  void ReadRequests(QLocalSocket* socket);
  void Answer(QLocalSocket* socket, const QByteArray& answers);
  // Carries a request out by a queued call, after the socket's handlers.
  void Post(const QString& request);
  void Carry(const QString& request);

  QString FPath;
  uid_t FExpectedUid;
  QPointer<QLocalServer> FServer;
  TRequestHandler FOnExecute;
  std::function<void()> FOnRestore;
};

// Sends one request to the server at `path` and waits for its answer; true
// when it answered "ACK". False at once when nobody listens there.
bool SendExecuteRequest(const QString& path, const QString& request, int timeoutMs = 3000);
