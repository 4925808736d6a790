#pragma once
// MP3 files built byte by byte for the music suites: MPEG frame headers and
// frames, ID3v1 blocks, ID3v2 tags with their frames, Xing and VBRI headers,
// and a runner for code that must run in a child process (resource limits,
// another user).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace mp3fix {

// The four header bytes by their fields (defaults: MPEG 1 Layer III,
// 128 kbit/s, 44100 Hz, stereo, no CRC).
struct THeader {
  int version = 3;      // 0 = 2.5, 2 = MPEG 2, 3 = MPEG 1
  int layer = 1;        // 1 = III, 2 = II, 3 = I
  int bitRateIndex = 9;
  int sampleRateIndex = 0;
  bool padding = false;
  bool privateBit = false;
  int mode = 0;  // 0 stereo, 1 joint, 2 dual, 3 mono
  int modeExtension = 0;
  bool crc = false;  // the header bit is 0 when a CRC follows
  bool copyright = false;
  bool original = false;
  int emphasis = 0;

  QByteArray Bytes() const;
};

// One frame of `length` bytes: the header, then `fill` bytes.
QByteArray Frame(const THeader& header, int length, char fill = '\x55');

// `count` frames of `length` bytes each.
QByteArray Frames(const THeader& header, int length, int count, char fill = '\x55');

// A 128-byte ID3v1 block; a track above 0 makes it version 1.1.
QByteArray ID3v1Block(const QByteArray& title, const QByteArray& artist = {},
                      const QByteArray& album = {}, const QByteArray& year = {},
                      const QByteArray& comment = {}, int track = 0, int genre = 255);

// Big-endian and synchsafe numbers.
QByteArray BigEndian(std::uint32_t value, int bytes);
QByteArray Synchsafe(std::uint32_t value);

struct TFrame {
  QByteArray id;
  QByteArray content;
  QByteArray flags = QByteArray(2, '\0');
};

// An ID3v2 tag of the given major version: header, frames (version 2 with
// 3-character identifiers), then `padding` zero bytes. The header size counts
// frames and padding; `sizeOverride` >= 0 writes that size instead.
QByteArray ID3v2Tag(int version, const std::vector<TFrame>& frames, int padding = 0,
                    std::uint8_t flags = 0, qint64 sizeOverride = -1);

// A tag header of `version` and `flags` in front of `body`, laid out by the
// caller (an extended header, frames, padding), its size the body's.
QByteArray ID3v2TagAround(int version, std::uint8_t flags, const QByteArray& body);

// Frame contents: an encoding byte and the text in that encoding (1 = UTF-16
// with the little-endian mark, 2 = UTF-16 big-endian, 3 = UTF-8), with no
// terminator unless `terminate`.
QByteArray TextContent(int encoding, const QString& text, bool terminate = false);

// A text field of a frame with its terminator, without the encoding byte
// (UTF-16 with its mark for encoding 1).
QByteArray TextField(int encoding, const QString& text);

// Unsynchronised bytes: a zero after every FF.
QByteArray Unsynchronised(const QByteArray& bytes);

// The first frame of a VBR file with a Xing or VBRI header at `offset` bytes
// after the frame start.
QByteArray XingFrame(const THeader& header, int length, int offset, std::uint32_t frames,
                     std::uint32_t bytes, std::uint8_t scale, const QByteArray& vendor);
QByteArray VbriFrame(const THeader& header, int length, int offset, std::uint32_t frames,
                     std::uint32_t bytes, std::uint8_t scale);

// Runs `body` in a forked child and returns its exit code (or -1 when it did
// not exit normally). With `dropToNobody` a child running as root first
// becomes the unprivileged user 65534, so that permission checks apply.
int RunInChild(const std::function<int()>& body, bool dropToNobody = false);

// Uid of the user a child runs as with dropToNobody (the caller's own uid
// when it is not root).
unsigned ChildUid(bool dropToNobody);

// Puts `bytes` in `folder`/`name` (the folder made in `parent`) for a child
// that runs with dropToNobody: the folder is the child's own when
// `folderWritable`, else read-only and not the child's; the file is the
// child's when `fileOwned`, with mode `fileMode`. The file's path, or empty
// when a step failed.
QString MakeChildFile(const QString& parent, const QString& folder, const QString& name,
                      const QByteArray& bytes, bool folderWritable, bool fileOwned,
                      int fileMode);

// Runs `body` in a child whose file size limit is `limit` bytes.
int RunWithFileSizeLimit(qint64 limit, const std::function<int()>& body);

// Names of the files in a folder (hidden ones included).
std::vector<QString> FolderEntries(const QString& folder);

// The tag fields of a track file.
struct TTrackFields {
  QString title;
  QString artist;
  QString album;
  QString genre;
  QString year;
  QString track;
};

// A short MP3 file of `frames` frames (MPEG 1 Layer III, 128 kbit/s, 44.1
// kHz, 26 ms each) whose tags the program's own writer puts in, in folders
// made as needed; false when a step failed.
bool WriteTrack(const QString& path, const TTrackFields& fields, int frames = 20);

// MP3 files tagged in the forms other programs write: ID3v1 alone;
// ID3v2.3 with an ID3v1 tag beside it, cover art, lyrics, a genre stored as
// "(17)", a comment and a link whose description is UTF-16; ID3v2.4 in
// UTF-8 with a recording date, cover art and lyrics. `title` goes into each
// file's title, so that the files of one form can be told apart.
struct TTaggedFile {
  const char* form;
  QByteArray bytes;
};
std::vector<TTaggedFile> TaggedFiles(const QString& title = QStringLiteral("Title"));

// A title edit of a file's record through the tag updater, as the explorer
// hands it over, with an index and a play list holding the record: whether
// the file was read and written, the messages shown, and the title both
// lists hold afterwards (empty when they differ).
struct TUpdaterRun {
  bool read = false;
  bool written = false;
  QStringList messages;
  QString listedTitle;
};
TUpdaterRun RetitleThroughUpdater(const QString& path, const QString& title);

// The URL the link of the version 2.3 form holds.
inline constexpr char kTaggedLink[] = "http://example.org/list?a=1&b=2";

}  // namespace mp3fix
