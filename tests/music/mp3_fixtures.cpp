/*
 * Builds MP3 bytes from small pieces and runs test bodies in child processes. Headers become
 * frames, text contents become ID3v2 frames and then whole tags, and TaggedFiles joins tags and
 * audio into complete files. The byte builders write what they are given without checking it,
 * which lets a suite make odd input as well as ordinary input. RunInChild and MakeChildFile have
 * to agree on the user that ChildUid names. WriteTrack and RetitleThroughUpdater go through the
 * program's own reader and writer instead.
 */
#include "tests/music/mp3_fixtures.h"

#include "music/mp3_tag.h"
#include "music/mp3_tag_update.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mp3fix {

QByteArray THeader::Bytes() const
{
  QByteArray b(4, '\0');
  b[0] = '\xFF';
  // The top three bits complete the eleven-bit frame sync begun by FF. With the default fields
  // this byte is E0 | 18 | 02 | 01 = FB and the whole header is FF FB 90 00.
  b[1] = static_cast<char>(0xE0 | (version << 3) | (layer << 1) | (crc ? 0 : 1));
  b[2] = static_cast<char>((bitRateIndex << 4) | (sampleRateIndex << 2) | (padding ? 2 : 0) |
                           (privateBit ? 1 : 0));
  b[3] = static_cast<char>((mode << 6) | (modeExtension << 4) | (copyright ? 8 : 0) |
                           (original ? 4 : 0) | emphasis);
  return b;
}

QByteArray Frame(const THeader& header, int length, char fill)
{
  QByteArray frame = header.Bytes();
  // The length counts the four header bytes, so it must be at least 4.
  frame.append(QByteArray(length - 4, fill));
  return frame;
}

QByteArray Frames(const THeader& header, int length, int count, char fill)
{
  const QByteArray one = Frame(header, length, fill);
  QByteArray all;
  all.reserve(static_cast<qsizetype>(length) * count);
  for (int i = 0; i < count; ++i)
    all.append(one);
  return all;
}

QByteArray ID3v1Block(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                      const QByteArray& year, const QByteArray& comment, int track, int genre)
{
  QByteArray b(128, '\0');
  b.replace(0, 3, "TAG");
  // Each replace covers as many bytes as it writes, which keeps the block at 128 bytes while the
  // text fits. Nothing is cut: the fields hold 30, 30, 30, 4 and 30 bytes, and a longer text runs
  // into the next field.
  b.replace(3, title.size(), title);
  b.replace(33, artist.size(), artist);
  b.replace(63, album.size(), album);
  b.replace(93, year.size(), year);
  b.replace(97, comment.size(), comment);
  // Done after the comment, because version 1.1 takes the comment's last two bytes: a zero and the
  // track. That leaves 28 bytes for the comment.
  if (track > 0) {
    b[125] = '\0';
    b[126] = static_cast<char>(track);
  }
  b[127] = static_cast<char>(genre);
  return b;
}

QByteArray BigEndian(std::uint32_t value, int bytes)
{
  QByteArray b;
  // Highest byte first: 300 in 3 bytes gives 00 01 2C. More than 4 bytes would shift past the
  // width of the value.
  for (int i = bytes - 1; i >= 0; --i)
    b.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  return b;
}

QByteArray Synchsafe(std::uint32_t value)
{
  QByteArray b(4, '\0');
  // Seven bits go into each byte, so the top bit stays clear and 300 gives 00 00 02 2C. Bits above
  // the 28th are dropped.
  for (int i = 0; i < 4; ++i)
    b[3 - i] = static_cast<char>((value >> (7 * i)) & 0x7F);
  return b;
}

QByteArray ID3v2Tag(int version, const std::vector<TFrame>& frames, int padding,
                    std::uint8_t flags, qint64 sizeOverride)
{
  QByteArray body;
  for (const TFrame& f : frames) {
    body.append(f.id);
    // Version 2 frames have a three-byte size and no flags. Versions 3 and 4 both have four bytes
    // and flags, but only version 4 makes the size synchsafe; the two forms differ from 128 bytes
    // up.
    if (version == 2) {
      body.append(BigEndian(static_cast<std::uint32_t>(f.content.size()), 3));
    } else {
      const auto size = static_cast<std::uint32_t>(f.content.size());
      body.append(version == 4 ? Synchsafe(size) : BigEndian(size, 4));
      body.append(f.flags);
    }
    body.append(f.content);
  }
  body.append(QByteArray(padding, '\0'));
  QByteArray tag = ID3v2TagAround(version, flags, body);
  // The size sits behind "ID3", two version bytes and the flags, hence offset 6. Only these four
  // bytes change; the body keeps its real length.
  if (sizeOverride >= 0)
    tag.replace(6, 4, Synchsafe(static_cast<std::uint32_t>(sizeOverride)));
  return tag;
}

QByteArray ID3v2TagAround(int version, std::uint8_t flags, const QByteArray& body)
{
  QByteArray tag("ID3");
  tag.append(static_cast<char>(version));
  tag.append('\0');
  tag.append(static_cast<char>(flags));
  // The size leaves out the ten header bytes. The flags are written as given and do not change the
  // body, so a caller that sets the unsynchronisation flag passes bytes already treated.
  tag.append(Synchsafe(static_cast<std::uint32_t>(body.size())));
  tag.append(body);
  return tag;
}

QByteArray TextContent(int encoding, const QString& text, bool terminate)
{
  QByteArray c(1, static_cast<char>(encoding));
  switch (encoding) {
  case 0:
    c.append(text.toLatin1());
    if (terminate)
      c.append('\0');
    break;
  case 1:
  case 2: {
    if (encoding == 1)
      c.append("\xFF\xFE", 2);
    // Goes by UTF-16 units, so a character beyond U+FFFF comes out as its two surrogates, each in
    // the chosen byte order.
    for (QChar ch : text) {
      const auto u = ch.unicode();
      const char lo = static_cast<char>(u & 0xFF);
      const char hi = static_cast<char>(u >> 8);
      if (encoding == 1) {
        c.append(lo);
        c.append(hi);
      } else {
        c.append(hi);
        c.append(lo);
      }
    }
    if (terminate)
      c.append(QByteArray(2, '\0'));
    break;
  }
  default:
    c.append(text.toUtf8());
    if (terminate)
      c.append('\0');
  }
  return c;
}

QByteArray TextField(int encoding, const QString& text)
{
  return TextContent(encoding, text, true).mid(1);
}

QByteArray Unsynchronised(const QByteArray& bytes)
{
  QByteArray out;
  // Stuffs after every FF, whatever follows: FF E0 becomes FF 00 E0, and FF 00 becomes FF 00 00.
  for (char c : bytes) {
    out.append(c);
    if (static_cast<unsigned char>(c) == 0xFF)
      out.append('\0');
  }
  return out;
}

namespace {

QByteArray VbrFrame(const THeader& header, int length, int offset, const QByteArray& vbr)
{
  QByteArray frame = header.Bytes();
  frame.append(QByteArray(length - 4, '\0'));
  // The offset counts from the frame's first byte, header included. Offset plus block must stay
  // within the length, or the frame grows.
  frame.replace(offset, vbr.size(), vbr);
  return frame;
}

}  // namespace

QByteArray XingFrame(const THeader& header, int length, int offset, std::uint32_t frames,
                     std::uint32_t bytes, std::uint8_t scale, const QByteArray& vendor)
{
  QByteArray x("Xing");
  // The four low flag bits announce frame count, byte count, seek table and quality scale, so all
  // four must follow.
  x.append(BigEndian(0x0F, 4));
  x.append(BigEndian(frames, 4));
  x.append(BigEndian(bytes, 4));
  // 16 bytes are written so far. The 103 zeros are the 100-byte seek table and the three high
  // bytes of the scale, whose low byte then lands at 119 and the vendor at 120.
  x.append(QByteArray(119 - x.size(), '\0'));
  x.append(static_cast<char>(scale));
  x.append(vendor.left(8).leftJustified(8, '\0'));
  return VbrFrame(header, length, offset, x);
}

QByteArray VbriFrame(const THeader& header, int length, int offset, std::uint32_t frames,
                     std::uint32_t bytes, std::uint8_t scale)
{
  QByteArray v("VBRI");
  v.append(BigEndian(1, 2));  // version
  v.append(BigEndian(0, 2));  // delay
  v.append('\0');
  v.append(static_cast<char>(scale));
  // Bytes come before frames here, the reverse of the Xing order.
  v.append(BigEndian(bytes, 4));
  v.append(BigEndian(frames, 4));
  return VbrFrame(header, length, offset, v);
}

unsigned ChildUid(bool dropToNobody)
{
  return dropToNobody && ::geteuid() == 0 ? 65534u : static_cast<unsigned>(::geteuid());
}

int RunInChild(const std::function<int()>& body, bool dropToNobody)
{
  const pid_t pid = ::fork();
  if (pid < 0)
    return -1;
  if (pid == 0) {
    // The group has to go first: once the user is no longer root, setgid would be refused. Exit
    // code 99 reports a failed drop, so a body should not return it. The child leaves through
    // _exit, which skips the exit handlers and stdio buffers inherited from the test process. What
    // the body changes in memory stays in the child; only the low eight bits of its result come
    // back.
    if (dropToNobody && ::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(99);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

QString MakeChildFile(const QString& parent, const QString& folder, const QString& name,
                      const QByteArray& bytes, bool folderWritable, bool fileOwned,
                      int fileMode)
{
  const QString path = folder + u'/' + name;
  const QByteArray f = QFile::encodeName(folder);
  const QByteArray p = QFile::encodeName(path);
  QFile file(path);
  // The parent is opened up first so that another user can pass through it; it must already exist.
  // The file is written before the folder may lose its write permission.
  if (::chmod(QFile::encodeName(parent).constData(), 0755) != 0 || !QDir().mkpath(folder) ||
      !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
    return QString();
  file.close();
  const unsigned uid = ChildUid(true);
  if (::chmod(f.constData(), folderWritable ? 0755 : 0555) != 0)
    return QString();
  // Only root can give files away. For any other caller the owners stay as they are, and the modes
  // alone make the difference.
  if (::geteuid() == 0 &&
      (::chown(f.constData(), folderWritable ? uid : 0, folderWritable ? uid : 0) != 0 ||
       ::chown(p.constData(), fileOwned ? uid : 0, fileOwned ? uid : 0) != 0))
    return QString();
  if (::chmod(p.constData(), static_cast<mode_t>(fileMode)) != 0)
    return QString();
  return path;
}

int RunWithFileSizeLimit(qint64 limit, const std::function<int()>& body)
{
  return RunInChild([&] {
    // With the signal ignored, a write beyond the limit fails with an error the body can see; by
    // default the signal would end the child. Exit code 98 means the limit could not be set.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{};
    rl.rlim_cur = static_cast<rlim_t>(limit);
    rl.rlim_max = static_cast<rlim_t>(limit);
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
      return 98;
    return body();
  });
}

std::vector<QString> FolderEntries(const QString& folder)
{
  std::vector<QString> names;
  const QStringList list =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
  for (const QString& name : list)
    names.push_back(name);
  return names;
}

bool WriteTrack(const QString& path, const TTrackFields& fields, int frames)
{
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return false;
  QFile file(path);
  // 417 bytes is the unpadded frame length at these settings: 144 * 128000 / 44100, rounded down.
  if (!file.open(QIODevice::WriteOnly) || file.write(Frames(THeader(), 417, frames)) < 0)
    return false;
  file.close();
  TMP3Tag tag;
  // The file must be closed by now, so that the reader finds all the audio. The record then keeps
  // what the reader filled in besides the fields replaced below.
  if (!ReadMP3Tag(path, tag))
    return false;
  tag.Title = fields.title;
  tag.Artist = fields.artist;
  tag.Album = fields.album;
  tag.Genre = fields.genre;
  tag.Year = fields.year;
  tag.TrackString = fields.track;
  // As the reader gives it back, so that a rewrite of the same fields
  // changes neither tag.
  tag.Track = fields.track.section(u'/', 0, 0).toUShort();
  return WriteMP3Tag(path, tag, uoWhenNoTranslation);
}

std::vector<TTaggedFile> TaggedFiles(const QString& title)
{
  const QByteArray audio = Frames(THeader(), 417, 20);
  // The length is explicit because the content has zero bytes inside. It holds encoding 0, the
  // MIME type, picture type 3, an empty description and the start of a JPEG.
  const QByteArray picture = QByteArray("\0image/jpeg\0\x03\0\xFF\xD8\xFF\xE0\0\x10JFIF\0", 22);
  // Lays out encoding, language if any, terminated description, then the tail as it stands. A
  // UTF-16 tail therefore brings its own byte order mark, and a link stays plain bytes under a
  // UTF-16 description.
  const auto described = [](int encoding, const QByteArray& head, const QString& description,
                            const QByteArray& tail) {
    return QByteArray(1, static_cast<char>(encoding)) + head + TextField(encoding, description) +
           tail;
  };
  // Shares only the title, track and genre with the version 2.3 tag, so the other fields show
  // which of the two tags a value came from.
  const QByteArray v1 = ID3v1Block(title.toLatin1(), "Old Artist", "Old Album", "1987",
                                   "old comment", 4, 17);
  const QByteArray v23 = ID3v2Tag(
      3,
      {{"TIT2", TextContent(0, title)},
       {"TPE1", TextContent(1, QString::fromUtf8("Bj\xC3\xB6rk & Co"))},
       {"TALB", TextContent(0, "Debut")},
       {"TRCK", TextContent(0, "4/12")},
       {"TYER", TextContent(0, "1993")},
       {"TCON", TextContent(0, "(17)")},
       {"COMM", described(1, "eng", "Note", QByteArray("\xFF\xFE" "f\0i\0n\0e\0", 10))},
       {"TCOM", TextContent(0, "Composer")},
       {"TENC", TextContent(0, "Encoder")},
       {"TCOP", TextContent(0, "(c) 1993")},
       {"TLAN", TextContent(0, "eng")},
       {"WXXX", described(1, {}, "Home page", kTaggedLink)},
       {"APIC", picture},
       {"USLT", described(0, "eng", "", "la la la\nla")}},
      512);
  // The picture's description is empty, so changing the encoding byte is enough to reuse it here.
  const QByteArray v24 = ID3v2Tag(
      4,
      {{"TIT2", TextContent(3, title + QString::fromUtf8(" \xE6\x97\xA5\xE6\x9C\xAC"))},
       {"TPE1", TextContent(3, QString::fromUtf8("S\xC3\xA9verine"))},
       {"TALB", TextContent(3, "Album")},
       {"TRCK", TextContent(3, "7")},
       {"TDRC", TextContent(3, "2004-05-01")},
       {"TCON", TextContent(3, "Pop")},
       {"APIC", QByteArray(1, '\3') + picture.mid(1)},
       {"USLT", described(3, "deu", "", QString::fromUtf8("\xC3\xBC ber").toUtf8())}},
      256);
  // ID3v2 goes in front of the audio; ID3v1 has to be the last 128 bytes.
  return {{"v1", audio + v1}, {"v23", v23 + audio + v1}, {"v24_utf8", v24 + audio}};
}

TUpdaterRun RetitleThroughUpdater(const QString& path, const QString& title)
{
  TUpdaterRun run;
  TMP3TagList index;
  TMP3TagList playList;
  TMP3Tag tag;
  run.read = ReadMP3Tag(path, tag);
  if (!run.read)
    return run;
  index.AddTag(tag);
  playList.AddTag(tag);
  TTagUpdateServices services;
  services.ShowError = [&](const QString& message) { run.messages.append(message); };
  TTagUpdater updater(index, playList, services);
  // Both halves start from the same entry, which leaves the title as the only difference.
  TTagEdit edit{*playList.GetEntry(0), *playList.GetEntry(0)};
  edit.After.Title = title;
  run.written = updater.UpdateTag(edit);
  if (index.GetEntry(0)->Title == playList.GetEntry(0)->Title)
    run.listedTitle = index.GetEntry(0)->Title;
  return run;
}

}  // namespace mp3fix
