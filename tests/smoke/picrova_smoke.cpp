// Starts the real program as a user would, offscreen in a sandbox of its
// own, and ends it over its execute channel with "[quit]": the program must
// end by itself within a bound, with exit code 0 and no sanitizer report.
//
//   picrova_smoke [--quick] <picrova>
//
// With --quick one folder of one JPEG, started and ended, then the ends of
// a session (tests/smoke/session_end.h). Otherwise four groups of runs one
// after another:
// - a folder of the files that once made the program crash or stall (a GIF
//   without colours, a broken JPEG, a damaged "picrovai.dat", a name that is
//   no valid text) beside ordinary JPEGs; the cache file it leaves must be
//   well formed;
// - second starts that hand the running window another folder, then a file
//   of a third folder, ten times in a row: each is opened (its thumbnails
//   are built and, when it is left, written to its cache file);
// - a client that sends "[quit]" and hangs up at once while the program
//   holds a folder of 2,000 broken JPEGs, a few times: each run ends with
//   exit code 0, its settings and its cache file written;
// - the ends of a session: SIGTERM, SIGHUP and SIGINT while idle, while
//   thumbnails are built and over a modal dialog (under a private X server),
//   a start with SIGHUP or SIGINT ignored that goes on through it, and a
//   second signal during the close.
#include "tests/smoke/session_end.h"
#include "tests/smoke/smoke_support.h"

#include "core/files/file_helpers.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "platform/execute_channel.h"
#include "tests/imaging/gif_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace smoke;

// The name of stray bytes; the program must leave it out.
const QByteArray kUnshowableName("bad\xFF\xFE.jpg");

// A cache file whose header claims more records than any stream could hold.
QByteArray DamagedCacheFile()
{
  QByteArray directory(64 * 1024, '\0');
  uLongf size = compressBound(uLong(directory.size()));
  QByteArray packed(qsizetype(size), '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(directory.constData()), uLong(directory.size()), 9);
  packed.truncate(qsizetype(size));
  QByteArray header(256, '\0');
  std::memcpy(header.data(), kThumbCacheMagic, sizeof kThumbCacheMagic - 1);
  qToLittleEndian<quint16>(258, header.data() + 32);
  qToLittleEndian<quint16>(256, header.data() + 34);
  qToLittleEndian<quint32>(quint32(256 + packed.size()), header.data() + 36);
  qToLittleEndian<quint32>(256, header.data() + 40);
  qToLittleEndian<quint32>(256, header.data() + 44);
  qToLittleEndian<quint32>(0x7FFFFFFF, header.data() + 48);
  return header + packed;
}

// The names the cache may hold: every file the program can list.
std::set<QByteArray> MakeFolder(const QString& folder, bool quick)
{
  const QByteArray base = QFile::encodeName(folder) + '/';
  std::set<QByteArray> names;
  const auto add = [&](const QByteArray& name, const QByteArray& bytes) {
    if (!WriteBytes(base + name, bytes))
      throw std::runtime_error("cannot write " + name.toStdString());
    names.insert(name);
  };
  add("first.jpg", Jpeg(640, 480, 1));
  if (quick)
    return names;
  add("second.jpg", Jpeg(300, 400, 2));
  add("third.jpg", Jpeg(200, 200, 3));
  add("colourless.gif",
      giffix::ColourlessGif(240, 120, [](int x, int y) { return (x / 20 + y / 20) % 4; }));
  add("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + QByteArray(200, 'x'));
  if (!WriteBytes(base + kUnshowableName, Jpeg(100, 100, 4)))
    throw std::runtime_error("cannot write the unshowable name");
  if (!WriteBytes(base + kThumbCacheFileName, DamagedCacheFile()))
    throw std::runtime_error("cannot write the damaged cache file");
  return names;
}

// Sends "[quit]"; the program must take it.
bool Quit(QProcess& program, TSandbox& sandbox, std::string& why)
{
  if (SendExecuteRequest(sandbox.Channel(), QStringLiteral("[quit]"), 30000))
    return true;
  program.kill();
  program.waitForFinished(kEndMs);
  why = "the program did not take [quit]:\n" + program.readAllStandardError().toStdString();
  return false;
}

// Fills the folder (`fill` gives the names it made, or throws) and starts
// the program on it.
template <typename Fill>
bool StartOnFolder(TSandbox& sandbox, Fill&& fill, std::set<QByteArray>& names, QProcess& program,
                   const QString& executable, const QString& folder, std::string& why)
{
  try {
    names = fill();
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return sandbox.Start(program, executable, {folder}, why);
}

int HostileFolder(const QString& executable, bool quick)
{
  TSandbox sandbox;
  if (!sandbox.IsValid() || !sandbox.SeedProfile())
    return Fail("cannot make the sandbox");
  const QString photos = sandbox.Folder(QStringLiteral("photos"));
  // Qt's removal of the work folder cannot name the file that is no text.
  struct TRemoveUnshowable {
    QByteArray path;
    ~TRemoveUnshowable() { ::unlink(path.constData()); }
  } removeUnshowable{QFile::encodeName(photos) + '/' + kUnshowableName};

  std::set<QByteArray> names;
  QProcess picrova;
  std::string why;
  if (!StartOnFolder(sandbox, [&] { return MakeFolder(photos, quick); }, names, picrova,
                     executable, photos, why))
    return Fail(why);
  if (!WaitForThumbnails(picrova, sandbox.Temporary(), int(names.size())))
    std::fprintf(stderr, "picrova_smoke: not every thumbnail was built in time\n");
  if (!Quit(picrova, sandbox, why) || !sandbox.EndedCleanly(picrova, why))
    return Fail(why);
  if (!quick) {
    const std::string fault = CheckCacheFile(photos + u'/' + QLatin1String(kThumbCacheFileName),
                                             names);
    if (!fault.empty())
      return Fail(fault);
  }
  std::printf("picrova_smoke: the program started, worked on the folder and ended cleanly\n");
  return 0;
}

// A folder of `count` small JPEGs; their names.
std::set<QByteArray> PhotoFolder(const QString& folder, int count)
{
  std::set<QByteArray> names;
  for (int i = 0; i < count; ++i) {
    const QByteArray name = "p" + QByteArray::number(i) + ".jpg";
    if (!WriteBytes(QFile::encodeName(folder) + '/' + name, Jpeg(64, 48, i)))
      throw std::runtime_error("cannot write " + name.toStdString());
    names.insert(name);
  }
  return names;
}

// Second starts hand the running window a folder, then a file of another
// folder, ten times. Each folder holds one file more than the one before,
// so that its thumbnails tell it from every earlier one: the program has
// opened it once it has built that many. Each folder's cache file, written
// when the program leaves it (or at the end for the last one), holds its
// own files: every one was opened.
int HandOver(const QString& executable)
{
  constexpr int kRounds = 10;
  TSandbox sandbox;
  if (!sandbox.IsValid() || !sandbox.SeedProfile())
    return Fail("cannot make the sandbox");
  struct TOpened {
    QString folder;
    std::set<QByteArray> names;
  };
  std::vector<TOpened> folders;
  try {
    for (int i = 0; i <= 2 * kRounds; ++i) {
      const QString folder = sandbox.Folder(QStringLiteral("photos/f%1").arg(i, 2, 10, QChar(u'0')));
      folders.push_back({folder, PhotoFolder(folder, i + 1)});
    }
  } catch (const std::exception& e) {
    return Fail(e.what());
  }

  QProcess picrova;
  std::string why;
  if (!sandbox.Start(picrova, executable, {folders[0].folder}, why))
    return Fail(why);
  if (!WaitForThumbnails(picrova, sandbox.Temporary(), 1))
    return Fail("the first folder was not opened");
  for (std::size_t i = 1; i < folders.size(); ++i) {
    // Odd steps hand over the folder, even ones a file in it.
    const QString target = i % 2 == 1 ? folders[i].folder
                                      : folders[i].folder + QStringLiteral("/p0.jpg");
    if (!sandbox.HandOver(executable, {target}, why))
      return Fail("step " + std::to_string(i) + ": " + why);
    if (!WaitForThumbnails(picrova, sandbox.Temporary(), int(folders[i].names.size()))) {
      const bool running = picrova.state() == QProcess::Running;
      picrova.kill();
      picrova.waitForFinished(kEndMs);
      return Fail("step " + std::to_string(i) + ": " + target.toStdString() +
                  " was not opened; the program " +
                  (running ? "went on without it" : "ended (exit code " +
                                                      std::to_string(picrova.exitCode()) + ")") +
                  ":\n" + picrova.readAllStandardError().toStdString());
    }
  }
  if (!Quit(picrova, sandbox, why) || !sandbox.EndedCleanly(picrova, why))
    return Fail(why);
  for (const TOpened& opened : folders) {
    const std::string fault =
      CheckCacheFile(opened.folder + u'/' + QLatin1String(kThumbCacheFileName), opened.names,
                     int(opened.names.size()));
    if (!fault.empty())
      return Fail(opened.folder.toStdString() + ": " + fault);
  }
  if (!sandbox.SettingsWritten())
    return Fail("the settings were not written at the end");
  std::printf("picrova_smoke: %d folders and files handed over, each opened\n",
              int(folders.size()) - 1);
  return 0;
}

// 5 good JPEGs, 1,000 empty files and 1,000 cut after 600 bytes.
std::set<QByteArray> BrokenFolder(const QString& folder)
{
  std::set<QByteArray> names = PhotoFolder(folder, 5);
  const QByteArray good = Jpeg(640, 480, 7);
  const QByteArray base = QFile::encodeName(folder) + '/';
  for (int i = 0; i < 1000; ++i) {
    const QByteArray empty = "empty" + QByteArray::number(i) + ".jpg";
    const QByteArray cut = "cut" + QByteArray::number(i) + ".jpg";
    if (!WriteBytes(base + empty, QByteArray()) || !WriteBytes(base + cut, good.left(600)))
      throw std::runtime_error("cannot write the broken files");
    names.insert(empty);
    names.insert(cut);
  }
  return names;
}

// "[quit]" from a client that hangs up at once, after the answer or before
// it, while the program holds a folder whose close has much to write.
int QuitAndHangUp(const QString& executable)
{
  constexpr int kRuns = 3;
  for (int run = 0; run < kRuns; ++run) {
    const bool readAnswer = run % 2 == 0;
    TSandbox sandbox;
    if (!sandbox.IsValid() || !sandbox.SeedProfile())
      return Fail("cannot make the sandbox");
    const QString photos = sandbox.Folder(QStringLiteral("photos"));
    std::set<QByteArray> names;
    QProcess picrova;
    std::string why;
    if (!StartOnFolder(sandbox, [&] { return BrokenFolder(photos); }, names, picrova, executable,
                       photos, why))
      return Fail(why);
    if (!WaitForThumbnails(picrova, sandbox.Temporary(), int(names.size())))
      return Fail("the folder's thumbnails were not built");
    {
      QLocalSocket client;
      client.connectToServer(sandbox.Channel());
      if (!client.waitForConnected(kStartMs))
        return Fail("cannot connect to the execute channel");
      client.write("[quit]\n");
      if (!client.waitForBytesWritten(kStartMs))
        return Fail("cannot send [quit]");
      if (readAnswer) {
        const QDeadlineTimer deadline(kStartMs);
        while (!client.canReadLine() && !deadline.hasExpired() &&
               client.state() == QLocalSocket::ConnectedState)
          client.waitForReadyRead(int(deadline.remainingTime()));
        if (client.readLine().trimmed() != "ACK")
          return Fail("[quit] was not acknowledged");
      }
      client.abort();
    }
    const std::string run_ = "run " + std::to_string(run + 1) + ": ";
    if (!sandbox.EndedCleanly(picrova, why))
      return Fail(run_ + why);
    if (!sandbox.SettingsWritten())
      return Fail(run_ + "the settings were not written at the end");
    const std::string fault = CheckCacheFile(
      photos + u'/' + QLatin1String(kThumbCacheFileName), names, int(names.size()));
    if (!fault.empty())
      return Fail(run_ + fault);
  }
  std::printf("picrova_smoke: %d quits from clients that hung up at once, each ended cleanly\n",
              kRuns);
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  const bool quick = arguments.removeAll(QStringLiteral("--quick")) > 0;
  const bool dialogs = arguments.removeAll(QStringLiteral("--dialogs")) > 0;
  if (arguments.size() != 1)
    return Fail("usage: picrova_smoke [--quick] <picrova>");
  const QString& program = arguments.front();
  if (dialogs)
    return SessionEndsInDialogs(program, quick) == 0 ? 0 : 1;
  if (quick)
    return HostileFolder(program, true) + SessionEnds(program, true) == 0 ? 0 : 1;
  const int failed = HostileFolder(program, false) + HandOver(program) + QuitAndHangUp(program) +
                     SessionEnds(program, false);
  return failed == 0 ? 0 : 1;
}
