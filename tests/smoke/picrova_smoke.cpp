// Starts the real program on a small folder it makes, as a user would, and
// ends it over its execute channel with "[quit]": the program must end by
// itself within a bound, with exit code 0 and no sanitizer report.
//
//   picrova_smoke [--quick] <picrova>
//
// Without --quick the folder holds the files that once made the program
// crash or stall (a GIF without colours, a broken JPEG, a damaged
// "picrovai.dat", a name that is no valid text) beside ordinary JPEGs, and
// the cache file the program leaves is checked to be well formed.
#include "core/file_helpers.h"
#include "imaging/jpeg_image.h"
#include "imaging/thumb_cache_file.h"
#include "platform/execute_channel.h"
#include "platform/registry_store.h"
#include "picrova_config.h"
#include "tests/imaging/gif_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// How long the program may take to come up, to build its thumbnails, and to
// end.
constexpr int kStartMs = 60000;
constexpr int kSettleMs = 90000;
constexpr int kEndMs = 120000;

// The name of stray bytes; the program must leave it out.
const QByteArray kUnshowableName("bad\xFF\xFE.jpg");

int Fail(const std::string& text)
{
  std::fprintf(stderr, "picrova_smoke: %s\n", text.c_str());
  return 1;
}

bool WriteBytes(const QByteArray& path, const QByteArray& bytes)
{
  // The name that is no text goes through the C library as it is.
  if (!FileNameRoundTrips(path)) {
    FILE* raw = std::fopen(path.constData(), "wb");
    if (!raw)
      return false;
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), raw) ==
                    size_t(bytes.size());
    return std::fclose(raw) == 0 && ok;
  }
  QFile file(QFile::decodeName(path));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Jpeg(int width, int height, int seed)
{
  QImage image(width, height, QImage::Format_RGB888);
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

// The thumbnails the program has built so far: the complete data entries
// (u32 length, then the JPEG) in the data areas of the working buffers it
// keeps in its private temporary folder.
int BuiltThumbnails(const QString& temporary)
{
  int most = 0;
  QDirIterator files(temporary, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QByteArray bytes = file.readAll();
    int count = 0;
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

// Waits until the program has listed the folder and built a thumbnail for
// each file it can list, so that the end finds them all to write back.
bool WaitForThumbnails(const QProcess& program, const QString& temporary, int expected)
{
  const QDeadlineTimer deadline(kSettleMs);
  while (!deadline.hasExpired() && program.state() == QProcess::Running) {
    if (BuiltThumbnails(temporary) >= expected)
      return true;
    QThread::msleep(200);
  }
  return false;
}

// The cache file taken apart: header, a directory that inflates to exactly
// its records and ends the file, and records that name listed files and
// point at JPEG data inside the data area.
std::string CheckCacheFile(const QString& path, const std::set<QByteArray>& names)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "no cache file was left";
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 256 || std::memcmp(bytes.constData(), kThumbCacheMagic,
                                        sizeof kThumbCacheMagic - 1) != 0 ||
      qFromLittleEndian<quint16>(bytes.constData() + 32) != 258 ||
      qFromLittleEndian<quint16>(bytes.constData() + 34) != 256)
    return "the cache file's header is not ours";
  const quint32 dirPos = qFromLittleEndian<quint32>(bytes.constData() + 44);
  const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 48);
  if (dirPos < 256 || dirPos >= quint32(bytes.size()) || count == 0 || count > names.size())
    return "the cache file's directory position or count is wrong";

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
  if (code != Z_STREAM_END || produced != uLong(count) * kThumbCacheRecordSize || left != 0)
    return "the directory does not inflate to its records, or does not end the file";

  std::set<QByteArray> seen;
  for (quint32 i = 0; i < count; ++i) {
    const char* record = records.constData() + qsizetype(i) * kThumbCacheRecordSize;
    const QByteArray name(record, qsizetype(::strnlen(record, kThumbCacheNameBytes)));
    if (!names.count(name) || !seen.insert(name).second)
      return "the directory names " + name.toStdString() + ", no listed file or twice";
    const quint32 dataPos = qFromLittleEndian<quint32>(record + 1056);
    if (dataPos < 256 || quint64(dataPos) + 4 > dirPos)
      return "a record's data lies outside the data area";
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + dataPos);
    if (quint64(dataPos) + 4 + length > dirPos || length < 2 ||
        bytes.mid(dataPos + 4, 2) != QByteArray("\xFF\xD8", 2))
      return "a thumbnail's data is not a JPEG inside the data area";
  }
  std::printf("picrova_smoke: the cache file holds %u thumbnails\n", count);
  return std::string();
}

bool HasSanitizerReport(const QByteArray& output)
{
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"})
    if (output.contains(mark))
      return true;
  return false;
}

int Run(const QString& program, bool quick)
{
  QTemporaryDir work(QDir::tempPath() + QStringLiteral("/picrova-smoke-XXXXXX"));
  if (!work.isValid())
    return Fail("cannot make a work folder");
  const QString root = work.path();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const auto folder = [&](const char* variable, const QString& sub) {
    const QString path = root + u'/' + sub;
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
    if (variable)
      environment.insert(QString::fromLatin1(variable), path);
    return path;
  };
  folder("HOME", QStringLiteral("home"));
  folder("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
  folder("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
  folder("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
  const QString runtime = folder("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
  const QString temporary = folder("TMPDIR", QStringLiteral("tmp"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const QString photos = folder(nullptr, QStringLiteral("photos"));
  // A user who has started the program before: the first start's setup
  // wizard would wait for an answer before the folder is shown.
  {
    RegistryStore store(root + QStringLiteral("/home/.config/Orvane Group/current-user.settings"));
    TRegistry settings(store);
    if (!settings.OpenKey(QStringLiteral("\\Software\\Orvane Group\\") +
                              QStringLiteral(PICROVA_TITLE),
                          true))
      return Fail("cannot write the settings file");
    settings.WriteInteger(QStringLiteral("FirstStart"), 0);
  }
  // Qt's removal of the work folder cannot name the file that is no text.
  struct TRemoveUnshowable {
    QByteArray path;
    ~TRemoveUnshowable() { ::unlink(path.constData()); }
  } removeUnshowable{QFile::encodeName(photos) + '/' + kUnshowableName};

  std::set<QByteArray> names;
  try {
    names = MakeFolder(photos, quick);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }

  QProcess picrova;
  picrova.setProcessEnvironment(environment);
  picrova.setProcessChannelMode(QProcess::SeparateChannels);
  picrova.start(program, {photos});
  if (!picrova.waitForStarted(kStartMs))
    return Fail("the program did not start");

  const QString channel = runtime + QStringLiteral("/picrova-System");
  const QDeadlineTimer started(kStartMs);
  while (!QFile::exists(channel) && !started.hasExpired() &&
         picrova.state() == QProcess::Running)
    QThread::msleep(100);
  if (!QFile::exists(channel)) {
    picrova.kill();
    picrova.waitForFinished(kEndMs);
    return Fail("the program opened no execute channel:\n" +
                picrova.readAllStandardError().toStdString());
  }
  if (!WaitForThumbnails(picrova, temporary, int(names.size())))
    std::fprintf(stderr, "picrova_smoke: not every thumbnail was built in time\n");
  if (!SendExecuteRequest(channel, QStringLiteral("[quit]"), 30000)) {
    picrova.kill();
    picrova.waitForFinished(kEndMs);
    return Fail("the program did not take [quit]:\n" +
                picrova.readAllStandardError().toStdString());
  }
  if (!picrova.waitForFinished(kEndMs)) {
    picrova.kill();
    picrova.waitForFinished(kEndMs);
    return Fail("the program did not end after [quit]");
  }
  const QByteArray output = picrova.readAllStandardOutput() + picrova.readAllStandardError();
  if (picrova.exitStatus() != QProcess::NormalExit || picrova.exitCode() != 0)
    return Fail("the program ended with exit code " + std::to_string(picrova.exitCode()) +
                ":\n" + output.toStdString());
  if (HasSanitizerReport(output))
    return Fail("a sanitizer reported:\n" + output.toStdString());
  if (!quick) {
    const std::string fault = CheckCacheFile(photos + u'/' + QLatin1String(kThumbCacheFileName),
                                             names);
    if (!fault.empty())
      return Fail(fault);
  }
  std::printf("picrova_smoke: the program started, worked on the folder and ended cleanly\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  const bool quick = arguments.removeAll(QStringLiteral("--quick")) > 0;
  if (arguments.size() != 1)
    return Fail("usage: picrova_smoke [--quick] <picrova>");
  return Run(arguments.front(), quick);
}
