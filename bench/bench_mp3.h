/*
 * Generates a fixed set of tagged MP3 files and hands out their paths. Mp3File derives everything
 * about a file from its index alone, so the bytes are the same in each run; the frame helpers
 * encode its tag in the form the ID3 version needs. The first call of Folder() writes the whole
 * set, and later calls return the same list.
 */
#pragma once
// The MP3 files of the music benchmarks: 1,000 files that the benchmark
// writes itself (ID3v2.3 and 2.4, some with an ID3v1 tag, a few with a large
// picture frame, constant-bit-rate frames), once per run, into the work
// folder where the comparison scripts read the same files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace benchmp3 {

inline constexpr int kFileCount = 1000;
// 144 * 128000 / 44100 is 417.96, cut to 417 for a frame without padding.
inline constexpr int kFrameLength = 417;  // MPEG 1 Layer III, 128 kbit/s, 44100 Hz
// At 1152 samples a frame, 120 frames last about 3.1 seconds and take 50,040 bytes.
inline constexpr int kFramesPerFile = 120;

inline QByteArray BigEndian(quint32 v)
{
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return b;
}

// Seven bits a byte with the top bit clear, so a size never looks like an MPEG sync: 257 becomes
// 00 00 02 01. Values must stay below 2^28.
inline QByteArray Synchsafe(quint32 v)
{
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[3 - i] = static_cast<char>((v >> (7 * i)) & 0x7F);
  return b;
}

inline QByteArray TextFrame(int version, const char* id, const QString& text, int encoding)
{
  QByteArray content(1, static_cast<char>(encoding));
  if (encoding == 0) {
    content += text.toLatin1();
  } else if (encoding == 1) {
    content += "\xFF\xFE";
    for (QChar c : text) {
      content += static_cast<char>(c.unicode() & 0xFF);
      content += static_cast<char>(c.unicode() >> 8);
    }
  } else {
    content += text.toUtf8();
  }
  // The size covers the encoding byte and the text, not the 10-byte frame header. ID3v2.4 stores
  // it synchsafe, 2.3 as a plain big-endian number.
  const auto size = static_cast<quint32>(content.size());
  return QByteArray(id) + (version == 4 ? Synchsafe(size) : BigEndian(size)) +
         QByteArray(2, '\0') + content;
}

inline QByteArray PictureFrame(int version, int bytes)
{
  // Encoding byte, MIME type with its NUL, picture type and an empty description make 14 bytes;
  // the size is given because of the NULs.
  QByteArray content("\0image/jpeg\0\x03\0", 14);
  content += QByteArray(bytes, '\x7A');
  const auto size = static_cast<quint32>(content.size());
  return QByteArray("APIC") + (version == 4 ? Synchsafe(size) : BigEndian(size)) +
         QByteArray(2, '\0') + content;
}

inline QByteArray Mp3File(int i)
{
  const int version = i % 2 == 0 ? 3 : 4;
  const bool withV1 = i % 3 == 0;
  const bool withPicture = i % 50 == 7;
  // Even files are version 3 in Latin-1; odd ones are version 4, in turn UTF-16 and UTF-8. File 57
  // has version 4, UTF-16, a picture and an ID3v1 tag.
  const int encoding = i % 4 == 1 ? 1 : (version == 4 && i % 4 == 3 ? 3 : 0);
  // The accented letter fits Latin-1, the Greek ones do not, so the text follows the encoding.
  const QString title = QStringLiteral("Title %1 %2").arg(i, 4, 10, QChar(u'0'))
                            .arg(encoding == 0 ? QStringLiteral("caf\u00E9") : QStringLiteral("\u03B1\u03B2"));
  const QString artist = QStringLiteral("Artist %1").arg(i % 37);
  const QString album = QStringLiteral("Album %1").arg(i % 91);

  QByteArray frames = TextFrame(version, "TIT2", title, encoding) +
                      TextFrame(version, "TPE1", artist, encoding) +
                      TextFrame(version, "TALB", album, 0) +
                      TextFrame(version, "TRCK", QString::number(i % 20 + 1), 0);
  if (withPicture)
    frames += PictureFrame(version, 512 * 1024);
  frames += QByteArray(256, '\0');
  QByteArray file("ID3");
  file += static_cast<char>(version);
  file += QByteArray(2, '\0');
  // The tag's size is synchsafe in both versions and includes the 256 bytes of padding, but not
  // the 10-byte header.
  file += Synchsafe(static_cast<quint32>(frames.size()));
  file += frames;

  QByteArray frame("\xFF\xFB\x90\x64", 4);  // joint stereo, original
  // The filler has no 0xFF byte, so no false frame sync appears inside a frame.
  frame += QByteArray(kFrameLength - 4, '\x55');
  for (int f = 0; f < kFramesPerFile; ++f)
    file += frame;
  if (withV1) {
    QByteArray v1(128, '\0');
    v1.replace(0, 3, "TAG");
    v1.replace(3, 9, "v1 title!");
    v1[127] = 17;
    file += v1;
  }
  return file;
}

struct TFolder {
  // Keeps the temporary folder alive until the program ends; null when the work folder is used,
  // whose files stay.
  std::unique_ptr<QTemporaryDir> temp;
  QString path;
  QStringList files;
};

// The files, written once per run into the benchmark's work folder (where
// the comparison scripts find them) or a temporary folder.
inline const TFolder& Folder()
{
  static const TFolder folder = [] {
    TFolder f;
    const QByteArray work = qgetenv("PICROVA_BENCH_WORK");
    if (work.isEmpty()) {
      f.temp = std::make_unique<QTemporaryDir>();
      f.path = f.temp->path();
    } else {
      f.path = QFile::decodeName(work) + "/mp3-index";
      // Whatever an earlier run left in mp3-index is deleted, so that only this set is there.
      QDir(f.path).removeRecursively();
      QDir().mkpath(f.path);
    }
    for (int i = 0; i < kFileCount; ++i) {
      const QString name = f.path + QStringLiteral("/song%1.mp3").arg(i, 4, 10, QChar(u'0'));
      QFile out(name);
      if (!out.open(QIODevice::WriteOnly) || out.write(Mp3File(i)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        std::exit(1);
      }
      f.files.append(name);
    }
    return f;
  }();
  return folder;
}

}  // namespace benchmp3
