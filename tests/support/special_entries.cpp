/*
 * Makes odd folder entries, pairs them with ways of reading a file, and checks that no read waits
 * on them. The row builders cross ways and kinds into test rows; for a row,
 * ExpectReadAsItsRuleSays makes the entry, runs the read through RunGuarded and compares its
 * result with ReadsTheEntry. TSpecialEntries collects the pipes it makes, and RunGuarded needs
 * that list to free a reader that hangs, so the entries have to live until the read has ended.
 */
#include "tests/support/special_entries.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace testenv {

namespace {

// Far beyond what any of these calls takes on a loaded machine; reached only
// by a call that waits for good.
constexpr int kHangBoundMs = 120000;

// Reads errno, so it must be called right after the failing call, before another one changes it.
QString SystemReason(const char* what)
{
  return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool MakeFifo(const QString& path, QString* reason)
{
  if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
    return true;
  *reason = SystemReason("mkfifo");
  return false;
}

bool MakeSocket(const QString& path, QString* reason)
{
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address {};
  // A name as long as the field is refused too, which leaves room for the ending NUL that the
  // zeroed address supplies.
  if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
    *reason = QStringLiteral("the socket path is too long");
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *reason = SystemReason("socket");
    return false;
  }
  // The socket's entry stays after the socket is closed.
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Taken before close, which may change errno.
  if (!bound)
    *reason = SystemReason("bind");
  ::close(fd);
  return bound;
}

bool MakeLink(const QString& target, const QString& path, QString* reason)
{
  if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0)
    return true;
  *reason = SystemReason("symlink");
  return false;
}

}  // namespace

const char* SpecialEntryName(TSpecialEntry kind)
{
  switch (kind) {
    case TSpecialEntry::Fifo: return "fifo";
    case TSpecialEntry::Socket: return "socket";
    case TSpecialEntry::Device: return "device";
    case TSpecialEntry::LinkToFifo: return "link_to_fifo";
    case TSpecialEntry::LinkToSocket: return "link_to_socket";
    case TSpecialEntry::LinkToFile: return "link_to_file";
    case TSpecialEntry::DanglingLink: return "dangling_link";
  }
  return "unknown";
}

const std::vector<TSpecialEntry>& AllSpecialEntries()
{
  static const std::vector<TSpecialEntry> all = {
      TSpecialEntry::Fifo,         TSpecialEntry::Socket,     TSpecialEntry::Device,
      TSpecialEntry::LinkToFifo,   TSpecialEntry::LinkToSocket, TSpecialEntry::LinkToFile,
      TSpecialEntry::DanglingLink};
  return all;
}

const std::vector<TSpecialEntry>& NonRegularEntries()
{
  static const std::vector<TSpecialEntry> kinds = [] {
    std::vector<TSpecialEntry> list;
    for (const TSpecialEntry kind : AllSpecialEntries())
      if (!LeadsToARegularFile(kind))
        list.push_back(kind);
    return list;
  }();
  return kinds;
}

TSpecialEntries::TSpecialEntries() = default;

bool TSpecialEntries::Make(TSpecialEntry kind, const QString& path, const QString& regularFile,
                           QString* reason)
{
  // The number grows with every call, whether or not the kind uses a target, so no two calls on
  // one object get the same name: target1, target2 and so on.
  const QString target = FTargets.filePath(QStringLiteral("target%1").arg(++FTargetCount));
  switch (kind) {
    case TSpecialEntry::Fifo:
      if (!MakeFifo(path, reason))
        return false;
      FPipes.append(path);
      return true;
    case TSpecialEntry::Socket:
      return MakeSocket(path, reason);
    case TSpecialEntry::Device:
      // The null device's numbers: harmless should anything open it.
      if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        return true;
      *reason = SystemReason("mknod");
      return false;
    case TSpecialEntry::LinkToFifo:
      if (!MakeFifo(target, reason))
        return false;
      FPipes.append(target);
      return MakeLink(target, path, reason);
    case TSpecialEntry::LinkToSocket:
      return MakeSocket(target, reason) && MakeLink(target, path, reason);
    case TSpecialEntry::LinkToFile:
      return MakeLink(regularFile, path, reason);
    case TSpecialEntry::DanglingLink:
      // Targets are named target1 and up, so this name stays free.
      return MakeLink(FTargets.filePath(QStringLiteral("nothing")), path, reason);
  }
  *reason = QStringLiteral("unknown kind");
  return false;
}

namespace {

// Way by way, each over all the given kinds: a way named "image" gives "image_fifo",
// "image_socket" and so on.
std::vector<TSpecialReadRow> RowsOver(const std::vector<TReadByName>& ways,
                                      const std::vector<TSpecialEntry>& kinds)
{
  std::vector<TSpecialReadRow> rows;
  for (const TReadByName& way : ways)
    for (const TSpecialEntry kind : kinds)
      rows.push_back({std::string(way.name) + "_" + SpecialEntryName(kind), way, kind});
  return rows;
}

}  // namespace

std::vector<TSpecialReadRow> NonRegularReadRows(const std::vector<TReadByName>& ways)
{
  return RowsOver(ways, NonRegularEntries());
}

void ExpectReadFailsAtOnce(const TSpecialReadRow& row, const QString& path)
{
  // None of these kinds leads to a regular file: every way fails on them.
  ExpectReadAsItsRuleSays(row, path, QString());
}

std::vector<TSpecialReadRow> SpecialReadRows(const std::vector<TReadByName>& ways)
{
  return RowsOver(ways, AllSpecialEntries());
}

bool ReadsTheEntry(const TSpecialReadRow& row)
{
  return LeadsToARegularFile(row.kind) && row.way.followsLinks;
}

void ExpectReadAsItsRuleSays(const TSpecialReadRow& row, const QString& path,
                             const QString& regularFile)
{
  TSpecialEntries entries;
  QString reason;
  // GTEST_SKIP returns from this function only; a caller with more steps goes on.
  if (!entries.Make(row.kind, path, regularFile, &reason))
    GTEST_SKIP() << reason.toStdString();
  // Starts as the wrong answer, so only a read that really ran can pass the comparison.
  bool read = !ReadsTheEntry(row);
  ASSERT_TRUE(RunGuarded([&] { read = row.way.read(path); }, entries.Pipes()))
      << "the read waited on the entry";
  EXPECT_EQ(read, ReadsTheEntry(row));
}

// Only a std::exception counts: a call that returns gives false, and any other thrown type passes
// through to the caller.
bool RaisesNaming(const std::function<void()>& call, const QString& fileName)
{
  try {
    call();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what()).contains(fileName);
  }
  return false;
}

bool RunGuarded(const std::function<void()>& work, const QStringList& pipes)
{
  QEventLoop loop;
  std::atomic<bool> done{false};
  // An exception leaving a std::thread ends the program, so the work has to catch its own.
  std::thread worker([&] {
    work();
    done = true;
    // Queued, so work that ends before exec has started still stops the loop: the call waits until
    // the loop handles events.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(kHangBoundMs);
  loop.exec();
  // Read before the pipes are opened, so a hang is reported even though the work ends later.
  const bool ended = done.load();
  // A reader waiting in open(2) on a pipe goes on once a writer comes; the
  // writer leaves at once, so that its read ends too.
  while (!done.load()) {
    for (const QString& pipe : pipes) {
      // Without blocking, this open fails at once while no reader waits; the outer loop tries
      // again until the work is done.
      const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0)
        ::close(fd);
    }
    QCoreApplication::processEvents();
    std::this_thread::yield();
  }
  // done is set before quit is posted, so the worker may still be using the loop here; the join
  // keeps it alive until then.
  worker.join();
  return ended;
}

}  // namespace testenv
