/*
 * Runs a program in a temporary folder tree and judges it from outside, by its files, its output,
 * its exit code and /proc. The TSandbox constructor makes the folders and an environment that
 * points at them. SeedProfile, UseDisplay and IgnoreAtStart have to come before Start, which hands
 * the environment and the ignored signal to the new process. HandOver then runs a second process
 * in the same environment, and EndedCleanly collects the end of the first. The free functions read
 * what the program leaves: working buffers under the temporary folder, and a cache file.
 */
#include "tests/smoke/smoke_support.h"

#include "core/files/file_helpers.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "platform/registry_store.h"
#include "picrova_config.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace smoke {

namespace {

const QString kSettingsKey =
  QStringLiteral("\\Software\\Orvane Group\\") + QStringLiteral(PICROVA_TITLE);
// Written at every end of the program, and not by the seeded profile.
const QString kWrittenAtEnd = QStringLiteral("ThumbsSave");

}  // namespace

// The result is 1 so that a caller can return it straight on as a failing exit code.
int Fail(const std::string& text)
{
  std::fprintf(stderr, "picrova_smoke: %s\n", text.c_str());
  return 1;
}

bool WriteBytes(const QByteArray& path, const QByteArray& bytes)
{
  // QFile takes its name as text, and bytes that decoding changes would name another file; fopen
  // gets them untouched.
  if (!FileNameRoundTrips(path)) {
    FILE* raw = std::fopen(path.constData(), "wb");
    if (!raw)
      return false;
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), raw) ==
                    size_t(bytes.size());
    // fclose stands first so that the file is closed after a short write too; its own failure
    // counts because buffered bytes may reach the disk only there.
    return std::fclose(raw) == 0 && ok;
  }
  QFile file(QFile::decodeName(path));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Jpeg(int width, int height, int seed)
{
  QImage image(width, height, QImage::Format_RGB888);
  // Red runs across and blue depends on the seed alone. With width 100 and seed 1, x = 50 gives
  // 127 + 40 = 167; seed 3 gives blue 270 & 0xFF = 14.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 255 / width + seed * 40) & 0xFF, (y * 255 / height) & 0xFF,
                                (seed * 90) & 0xFF));
  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(85);
  jpeg.Assign(image);
  jpeg.Compress();
  return jpeg.Data();
}

int BuiltThumbnails(const QString& temporary)
{
  // The highest count of any one file, not the sum over files.
  int most = 0;
  QDirIterator files(temporary, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QByteArray bytes = file.readAll();
    int count = 0;
    // Entries follow a 256-byte header, each a 32-bit length and then its data: a first entry of
    // 1000 bytes puts the next at 256 + 4 + 1000 = 1260. A zero length or one that reaches past
    // the end stops the count, so an entry still being written is left out. The 64-bit sums keep a
    // huge length from wrapping.
    for (qint64 pos = 256; pos + 4 <= bytes.size();) {
      const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + pos);
      if (length == 0 || pos + 4 + qint64(length) > bytes.size())
        break;
      ++count;
      pos += 4 + qint64(length);
    }
    most = std::max(most, count);
  }
  return most;
}

bool WaitForThumbnails(const QProcess& program, const QString& temporary, int expected)
{
  return WaitFor(
    [&] {
      return program.state() != QProcess::Running || BuiltThumbnails(temporary) >= expected;
    },
    kSettleMs) &&
         program.state() == QProcess::Running;
}

std::string CheckCacheFile(const QString& path, const std::set<QByteArray>& names, int exactly)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "no cache file was left in " + path.toStdString();
  const QByteArray bytes = file.readAll();
  // The size test has to come first: the fixed offsets read here and below all lie within those
  // 256 bytes.
  if (bytes.size() < 256 || std::memcmp(bytes.constData(), kThumbCacheMagic,
                                        sizeof kThumbCacheMagic - 1) != 0 ||
      qFromLittleEndian<quint16>(bytes.constData() + 32) != 258 ||
      qFromLittleEndian<quint16>(bytes.constData() + 34) != 256)
    return "the cache file's header is not ours";
  const quint32 dirPos = qFromLittleEndian<quint32>(bytes.constData() + 44);
  const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 48);
  // A name may occur only once, so more records than names must be wrong. This also bounds the
  // count before it sizes the buffer below.
  if (dirPos < 256 || dirPos >= quint32(bytes.size()) || count == 0 || count > names.size())
    return "the cache file's directory position or count is wrong";
  if (exactly >= 0 && count != quint32(exactly))
    return "the cache file holds " + std::to_string(count) + " thumbnails, not " +
           std::to_string(exactly);

  // The spare byte lets an overlong directory show itself: one byte too many still inflates, but
  // then total_out differs from count times the record size.
  QByteArray records(qsizetype(count) * kThumbCacheRecordSize + 1, '\0');
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    return "zlib failed";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + dirPos));
  z.avail_in = uInt(bytes.size() - dirPos);
  z.next_out = reinterpret_cast<Bytef*>(records.data());
  z.avail_out = uInt(records.size());
  const int code = inflate(&z, Z_FINISH);
  const uLong produced = z.total_out;
  const uInt left = z.avail_in;
  inflateEnd(&z);
  // Z_STREAM_END means that the stream is complete and its checksum matched; input left over means
  // that something follows the directory.
  if (code != Z_STREAM_END || produced != uLong(count) * kThumbCacheRecordSize || left != 0)
    return "the directory does not inflate to its records, or does not end the file";

  std::set<QByteArray> seen;
  for (quint32 i = 0; i < count; ++i) {
    const char* record = records.constData() + qsizetype(i) * kThumbCacheRecordSize;
    // A name that fills its field has no terminating zero, hence the bounded length.
    const QByteArray name(record, qsizetype(::strnlen(record, kThumbCacheNameBytes)));
    if (!names.count(name) || !seen.insert(name).second)
      return "the directory names " + name.toStdString() + ", no listed file or twice";
    const quint32 dataPos = qFromLittleEndian<quint32>(record + 1056);
    // Widened to 64 bits, so a position near the 32-bit limit cannot wrap past the test. It must
    // hold before the length is read at that position.
    if (dataPos < 256 || quint64(dataPos) + 4 > dirPos)
      return "a record's data lies outside the data area";
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + dataPos);
    // Data at 256 with length 1000 ends at 1260, so the directory may start at 1260 at the
    // earliest. FF D8 is the marker that opens every JPEG.
    if (quint64(dataPos) + 4 + length > dirPos || length < 2 ||
        bytes.mid(dataPos + 4, 2) != QByteArray("\xFF\xD8", 2))
      return "a thumbnail's data is not a JPEG inside the data area";
  }
  return std::string();
}

// Needed beside the exit code: UndefinedBehaviorSanitizer by default prints its "runtime error:"
// and lets the program go on.
bool HasSanitizerReport(const QByteArray& output)
{
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"})
    if (output.contains(mark))
      return true;
  return false;
}

namespace {

// The hexadecimal mask of a line of /proc/<pid>/status, such as "SigCgt:".
quint64 StatusMask(qint64 pid, const QByteArray& field)
{
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  // A process that is gone gives an empty mask, as does a missing field, so each test built on it
  // answers false.
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field))
      return line.mid(field.size()).trimmed().toULongLong(nullptr, 16);
  }
  return 0;
}

quint64 SignalBit(int number)
{
  // Signal 1 is bit 0 of the masks: SIGTERM, number 15, is 1 << 14 = 0x4000.
  return quint64(1) << (number - 1);
}

}  // namespace

bool CatchesSignal(qint64 pid, int number)
{
  // A signal at its default action is in neither the caught nor the ignored mask, so false here
  // does not mean ignored.
  return (StatusMask(pid, "SigCgt:") & SignalBit(number)) != 0;
}

bool IgnoresSignal(qint64 pid, int number)
{
  return (StatusMask(pid, "SigIgn:") & SignalBit(number)) != 0;
}

bool SignalPending(qint64 pid, int number)
{
  // A signal sent to the process as a whole waits in ShdPnd, one sent to its main thread in
  // SigPnd.
  return ((StatusMask(pid, "ShdPnd:") | StatusMask(pid, "SigPnd:")) & SignalBit(number)) != 0;
}

bool ProcessStopped(qint64 pid)
{
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly))
    return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("State:"))
      return line.mid(6).trimmed().startsWith('T');
  }
  return false;
}

TSandbox::TSandbox()
    : FWork(QDir::tempPath() + QStringLiteral("/picrova-smoke-XXXXXX")),
      FEnvironment(QProcessEnvironment::systemEnvironment())
{
  // FRoot stays empty then, and Folder would build its paths directly under "/": IsValid has to be
  // asked before anything else is used.
  if (!FWork.isValid())
    return;
  FRoot = FWork.path();
  const auto place = [&](const char* variable, const QString& sub) {
    const QString path = Folder(sub);
    FEnvironment.insert(QString::fromLatin1(variable), path);
    return path;
  };
  place("HOME", QStringLiteral("home"));
  place("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
  place("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
  place("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
  place("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
  FTemporary = place("TMPDIR", QStringLiteral("tmp"));
  FEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

QString TSandbox::Channel() const
{
  return FRoot + QStringLiteral("/runtime/picrova-System");
}

QString TSandbox::Folder(const QString& sub)
{
  const QString path = FRoot + u'/' + sub;
  QDir().mkpath(path);
  // Only the last folder of the path gets these owner-only rights; the XDG rules demand them of
  // the runtime folder.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner);
  return path;
}

bool TSandbox::SeedProfile()
{
  // The path must stay in step with the XDG_CONFIG_HOME set in the constructor.
  RegistryStore store(FRoot + QStringLiteral("/home/.config/Orvane Group/current-user.settings"));
  TRegistry settings(store);
  if (!settings.OpenKey(kSettingsKey, true))
    return false;
  settings.WriteInteger(QStringLiteral("FirstStart"), 0);
  return settings.Flush();
}

bool TSandbox::SettingsWritten() const
{
  RegistryStore store(FRoot + QStringLiteral("/home/.config/Orvane Group/current-user.settings"));
  TRegistry settings(store);
  return settings.OpenKeyReadOnly(kSettingsKey) && settings.ValueExists(kWrittenAtEnd);
}

bool TSandbox::SettingsReadable() const
{
  RegistryStore store(FRoot + QStringLiteral("/home/.config/Orvane Group/current-user.settings"));
  if (store.FileState() != RegistryStore::TFileState::fsRead)
    return false;
  TRegistry settings(store);
  return settings.OpenKeyReadOnly(kSettingsKey) && settings.ValueExists(QStringLiteral("FirstStart"));
}

void TSandbox::UseDisplay()
{
  FEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // The keyboard library of Qt's X11 platform reads past a string's end with
  // strndup in a way AddressSanitizer's strict string checks report.
  QString asan = FEnvironment.value(QStringLiteral("ASAN_OPTIONS"));
  // Changes the option only where it is already set to 1; all other options pass through as they
  // were.
  asan.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
  FEnvironment.insert(QStringLiteral("ASAN_OPTIONS"), asan);
}

bool TSandbox::Start(QProcess& program, const QString& executable, const QStringList& arguments,
                     std::string& why)
{
  program.setProcessEnvironment(FEnvironment);
  program.setProcessChannelMode(QProcess::SeparateChannels);
  // Between fork and exec: sigaction only, which is safe there.
  const int ignored = FIgnoredAtStart;
  program.setChildProcessModifier([ignored] {
    // An ignored signal stays ignored across exec, so without this reset a driver run under nohup
    // would pass on its ignored SIGHUP. With 0 no number matches and all three get the default.
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
      struct sigaction action {};
      action.sa_handler = number == ignored ? SIG_IGN : SIG_DFL;
      sigemptyset(&action.sa_mask);
      ::sigaction(number, &action, nullptr);
    }
  });
  program.start(executable, arguments);
  if (!program.waitForStarted(kStartMs)) {
    why = "the program did not start";
    return false;
  }
  // A started process is not yet a ready one; the channel's file is the sign. The wait can end on
  // either condition, so the file is looked for again before success is reported.
  if (WaitFor([&] { return QFile::exists(Channel()) || program.state() != QProcess::Running; },
              kStartMs) &&
      QFile::exists(Channel()))
    return true;
  program.kill();
  // Waiting after the kill also collects the last of the error output for the message.
  program.waitForFinished(kEndMs);
  why = "the program opened no execute channel:\n" + program.readAllStandardError().toStdString();
  return false;
}

bool TSandbox::HandOver(const QString& executable, const QStringList& arguments, std::string& why)
{
  QProcess second;
  second.setProcessEnvironment(FEnvironment);
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(executable, arguments);
  // A second start that stayed open as a program of its own would run into this bound.
  if (!second.waitForFinished(kStartMs)) {
    second.kill();
    second.waitForFinished(kEndMs);
    why = "the second start did not end: it did not hand over";
    return false;
  }
  const QByteArray output = second.readAll();
  if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0 ||
      HasSanitizerReport(output)) {
    why = "the second start ended with exit code " + std::to_string(second.exitCode()) + ":\n" +
          output.toStdString();
    return false;
  }
  return true;
}

bool TSandbox::EndedCleanly(QProcess& program, std::string& why)
{
  if (!program.waitForFinished(kEndMs)) {
    program.kill();
    program.waitForFinished(kEndMs);
    why = "the program did not end by itself";
    return false;
  }
  const QByteArray output = program.readAllStandardOutput() + program.readAllStandardError();
  // The exit status is tested first because an exit code means nothing after a crash.
  if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
    why = "the program ended with exit code " + std::to_string(program.exitCode()) +
          (program.exitStatus() == QProcess::CrashExit ? " (crashed)" : "") + ":\n" +
          output.toStdString();
    return false;
  }
  if (HasSanitizerReport(output)) {
    why = "a sanitizer reported:\n" + output.toStdString();
    return false;
  }
  return true;
}

}  // namespace smoke
