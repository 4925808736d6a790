#include "platform/execute_channel.h"

#include "platform/xdg_paths.h"
#include "tests/platform/second_process.h"
#include "tests/platform/signal_dispositions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QTest>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

namespace {

// Waits on the server guard only against a hang: a loaded machine serves
// at its own pace.
constexpr int kHangMs = 30000;

// A private folder of the test's own for the sockets.
class SocketFolder {
 public:
  SocketFolder() : FDir(xdg::RuntimeDir() + "/execute-XXXXXX")
  {
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
  }
  QString Path(const QString& name = "picrova-System") const { return FDir.path() + "/" + name; }
  QString Root() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
};

// A client on the test's own event loop, so that the server can answer it.
struct Exchange {
  QList<QByteArray> answers;
  bool closedByServer = false;
};

Exchange Talk(const QString& path, const QByteArray& bytes, int answersWanted)
{
  Exchange result;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kHangMs))
    return result;
  socket.write(bytes);
  socket.flush();
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < kHangMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (socket.canReadLine())
      result.answers << socket.readLine().trimmed();
    if (socket.state() == QLocalSocket::UnconnectedState) {
      result.closedByServer = true;
      break;
    }
    if (result.answers.size() >= answersWanted && answersWanted > 0)
      break;
  }
  return result;
}

class ExecuteServer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    server = std::make_unique<TExecuteServer>(folder.Path());
    server->SetOnExecute([this](const QString& request) { requests << request; });
    server->SetOnRestore([this] { ++restores; });
    ASSERT_TRUE(server->Listen());
  }

  SocketFolder folder;
  std::unique_ptr<TExecuteServer> server;
  QStringList requests;
  int restores = 0;
};

TEST_F(ExecuteServer, AnswersEachRequestOfAConnection)
{
  const Exchange got =
      Talk(folder.Path(), "[FileOpen(\"/tmp/ä b.jpg\")]\n[quit]\r\n\n", 3);
  EXPECT_EQ(got.answers, (QList<QByteArray>{"ACK", "ACK", "ACK"}));
  EXPECT_EQ(requests, (QStringList{"[FileOpen(\"/tmp/ä b.jpg\")]", "[quit]", ""}));
}

TEST_F(ExecuteServer, RestoreIsAnsweredAndGoesNoFurther)
{
  const Exchange got = Talk(folder.Path(), " [Restore]\n", 1);
  EXPECT_EQ(got.answers, (QList<QByteArray>{"ACK"}));
  EXPECT_EQ(restores, 1);
  EXPECT_TRUE(requests.isEmpty());
}

TEST_F(ExecuteServer, TextThatIsNotUtf8IsRefusedTheNextLineServed)
{
  const Exchange got = Talk(folder.Path(), "[FileOpen(\xff\xfe)]\n[quit]\n", 2);
  EXPECT_EQ(got.answers, (QList<QByteArray>{"NAK", "ACK"}));
  EXPECT_EQ(requests, QStringList{"[quit]"});
}

TEST_F(ExecuteServer, LongestRequestServedOneMoreByteRefusedAndClosed)
{
  const QByteArray longest = "[quit]" + QByteArray(kMaxExecuteRequestBytes - 6, ' ');
  Exchange got = Talk(folder.Path(), longest + "\n", 1);
  EXPECT_EQ(got.answers, (QList<QByteArray>{"ACK"}));
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests.front().size(), kMaxExecuteRequestBytes);

  got = Talk(folder.Path(), longest + " \n[quit]\n", 2);
  EXPECT_EQ(got.answers, (QList<QByteArray>{"NAK"}));
  EXPECT_TRUE(got.closedByServer);
  EXPECT_EQ(requests.size(), 1);

  // Without any line end at all; two answers asked for, so that the talk
  // waits for the close that follows the one refusal.
  got = Talk(folder.Path(), QByteArray(kMaxExecuteRequestBytes * 2, 'x'), 2);
  EXPECT_EQ(got.answers, (QList<QByteArray>{"NAK"}));
  EXPECT_TRUE(got.closedByServer);
  EXPECT_EQ(requests.size(), 1);
}

// A client that sends and hangs up at once, without waiting for answers.
bool SendAndHangUp(const QString& path, const QByteArray& bytes)
{
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kHangMs))
    return false;
  socket.write(bytes);
  socket.flush();
  socket.disconnectFromServer();
  return true;
}

TEST_F(ExecuteServer, ACutRequestIsDropped)
{
  ASSERT_TRUE(SendAndHangUp(folder.Path(), "[quit]"));
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(requests.isEmpty());
}

// Handlers open folders, load files and quit, all of which serve events;
// the connection they came by may end meanwhile.
TEST_F(ExecuteServer, AHandlerServingEventsOutlivesTheConnectionItCameBy)
{
  QLocalSocket client;
  bool connectionGone = false;
  server->SetOnExecute([&](const QString& request) {
    requests << request;
    const QList<QLocalSocket*> served = server->findChildren<QLocalSocket*>();
    ASSERT_EQ(served.size(), 1);
    const QPointer<QLocalSocket> connection(served.front());
    client.disconnectFromServer();
    connectionGone = QTest::qWaitFor([&] { return connection.isNull(); }, kHangMs);
  });
  client.connectToServer(folder.Path());
  ASSERT_TRUE(client.waitForConnected(kHangMs));
  // Taken in before the request comes: it arrives as the socket's news.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server->findChildren<QLocalSocket*>().isEmpty(); },
                              kHangMs));
  client.write("[FolderOpen(\"/tmp\")]\n");
  client.flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !requests.isEmpty(); }, kHangMs));
  EXPECT_TRUE(connectionGone);
  EXPECT_EQ(requests, QStringList{"[FolderOpen(\"/tmp\")]"});
}

TEST_F(ExecuteServer, RequestsOfAClientThatHangsUpAtOnceAreCarriedOutInOrder)
{
  ASSERT_TRUE(SendAndHangUp(folder.Path(), "[FolderOpen(/tmp)]\n[quit]\n"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() == 2; }, kHangMs));
  EXPECT_EQ(requests, (QStringList{"[FolderOpen(/tmp)]", "[quit]"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return server->findChildren<QLocalSocket*>().isEmpty(); },
                              kHangMs));
}

// A client that takes no answer any more, and has not hung up, so that the
// server still sees it connected (as one that hangs up while its answer is
// written): the write fails, and the broken pipe it signals does not end
// the program, even with the signal's default action back (as a scan
// leaves it); the request is still carried out.
TEST_F(ExecuteServer, AnAnswerToAClientAlreadyGoneEndsNothing)
{
  // Qt ignores the signal at its first socket write, once: that comes first.
  ASSERT_EQ(Talk(folder.Path(), "[restore]\n", 1).answers, QList<QByteArray>{"ACK"});
  const testsig::TDispositionGuard pipeDefault(SIGPIPE, SIG_DFL);
  const QByteArray path = QFile::encodeName(folder.Path());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const QByteArray request = "[quit]\n";
  EXPECT_EQ(::send(fd, request.constData(), size_t(request.size()), 0), request.size());
  ASSERT_EQ(::shutdown(fd, SHUT_RD), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() == 1; }, kHangMs));
  EXPECT_EQ(requests, QStringList{"[quit]"});
  ::close(fd);
}

TEST_F(ExecuteServer, ASecondServerDoesNotTakeALiveSocket)
{
  TExecuteServer second(folder.Path());
  EXPECT_FALSE(second.Listen());
  const Exchange got = Talk(folder.Path(), "[quit]\n", 1);
  EXPECT_EQ(got.answers, (QList<QByteArray>{"ACK"}));
  EXPECT_EQ(requests, QStringList{"[quit]"});
}

TEST(ExecuteServerPeers, AForeignUserIsNotServed)
{
  SocketFolder folder;
  TExecuteServer server(folder.Path(), ::getuid() + 1);
  QStringList requests;
  server.SetOnExecute([&](const QString& request) { requests << request; });
  ASSERT_TRUE(server.Listen());
  const Exchange got = Talk(folder.Path(), "[quit]\n", 1);
  EXPECT_TRUE(got.answers.isEmpty());
  EXPECT_TRUE(got.closedByServer);
  EXPECT_TRUE(requests.isEmpty());
}

TEST(ExecuteServerPeers, AStaleSocketFileIsReplaced)
{
  SocketFolder folder;
  const QByteArray path = QFile::encodeName(folder.Path());
  // A socket file that nobody listens on any more, as a crash leaves it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(folder.Path()));

  TExecuteServer server(folder.Path());
  EXPECT_TRUE(server.Listen());
  const Exchange got = Talk(folder.Path(), "[quit]\n", 1);
  EXPECT_EQ(got.answers, (QList<QByteArray>{"ACK"}));
}

TEST(ExecuteServerPeers, AFolderOthersCanEnterIsRefused)
{
  SocketFolder folder;
  ASSERT_EQ(::chmod(QFile::encodeName(folder.Root()).constData(), 0755), 0);
  TExecuteServer server(folder.Path());
  EXPECT_FALSE(server.Listen());
  EXPECT_FALSE(QFile::exists(folder.Path()));
}

TEST(ExecuteChannel, PathIsTheProgramNameCutAtItsFirstDot)
{
  EXPECT_EQ(ExecuteChannelPath("/usr/lib/picrova.bin.x", "System"),
            xdg::RuntimeDir() + "/picrova-System");
  EXPECT_EQ(ExecuteChannelPath("/opt/Picrova", "System"), xdg::RuntimeDir() + "/Picrova-System");
}

TEST(ExecuteChannel, NobodyListening)
{
  SocketFolder folder;
  // Refused at once rather than after the wait for an answer: a minute's
  // wait leaves no doubt which of the two happened, however busy the machine.
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(SendExecuteRequest(folder.Path(), "[quit]", 60000));
  EXPECT_LT(timer.elapsed(), 30000);
  EXPECT_FALSE(SendExecuteRequest(folder.Path(), "[quit]\n[paste]"));
}

// ---- a second process on the socket

const char kChildPath[] = "PICROVA_EXECUTE_PATH";
const char kChildRequest[] = "PICROVA_EXECUTE_REQUEST";
const char kMarker[] = "execute: ";

TEST(ExecuteChild, DISABLED_Send)
{
  const bool acknowledged = SendExecuteRequest(QString::fromUtf8(qgetenv(kChildPath)),
                                               QString::fromUtf8(qgetenv(kChildRequest)));
  std::cout << kMarker << (acknowledged ? "ACK" : "none") << std::endl;
}

std::string SendFromAnotherProcess(const QString& path, const QString& request)
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildPath, path);
  env.insert(kChildRequest, request);
  return testproc::RunHiddenTest("ExecuteChild.DISABLED_Send", env, kMarker);
}

TEST_F(ExecuteServer, TwoProcesses)
{
  EXPECT_EQ(SendFromAnotherProcess(folder.Path(), "[FolderOpen(\"/srv/Fotos\")]"), "ACK");
  EXPECT_EQ(SendFromAnotherProcess(folder.Path(), "[quit]"), "ACK");
  EXPECT_EQ(requests, (QStringList{"[FolderOpen(\"/srv/Fotos\")]", "[quit]"}));
  server.reset();
  EXPECT_EQ(SendFromAnotherProcess(folder.Path(), "[quit]"), "none");
}

}  // namespace
