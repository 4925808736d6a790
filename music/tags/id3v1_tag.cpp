/*
 * Reads, writes and removes the 128-byte ID3v1 tag that ends an MP3 file. Reading starts from
 * cleared fields, fetches the last 128 bytes and fills the fields only when the block begins with
 * "TAG". The setters cut each text to its field width, which BuildTag relies on when it lays the
 * fields out at fixed offsets. SaveToFile writes that block over an existing tag or after the last
 * byte, and RemoveFromFile shortens the file by the tag's size.
 */
#include "music/tags/id3v1_tag.h"

#include "core/files/posix_io.h"
#include "music/tags/file_window.h"
#include "music/tags/tag_io.h"

#include <QFile>

#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The published list (0-79) with the later extensions (80-147); rows 92 and
// 144 keep the program's own spellings.
constexpr std::array<const char*, kID3v1GenreCount> kGenres = {
  "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
  "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock",
  "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack",
  "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance",
  "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
  "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
  "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic",
  "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
  "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret",
  "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
  "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
  // 80
  "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin",
  "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock",
  "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
  "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music",
  "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
  "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul",
  "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall",
  "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop",
  "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
  "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue",
  "Salsa", "Trash Metal", "Anime", "JPop", "Synthpop",
};

// Each offset is the previous one plus its field's width: 3 + 30 = 33, 33 + 30 = 63, 63 + 30 = 93,
// 93 + 4 = 97. The comment ends at 97 + 30 = 127, the genre byte.
constexpr int kTitleOffset = 3;
constexpr int kArtistOffset = 33;
constexpr int kAlbumOffset = 63;
constexpr int kYearOffset = 93;
constexpr int kCommentOffset = 97;
constexpr int kTextLength = 30;
constexpr int kYearLength = 4;

// Cuts before trimming, so blanks that the cut leaves at the end go too. The limit counts bytes,
// not characters.
QByteArray CutAndTrim(const QByteArray& value, int maxLength)
{
  return music_io::TrimRightBytes(value.left(maxLength));
}

bool IsTagBlock(const QByteArray& block)
{
  return block.size() == TID3v1::kTagSize && block.startsWith("TAG");
}

// The last 128 bytes of an open file and its size.
bool ReadLastBlock(int fd, qint64& fileSize, QByteArray& block)
{
  // Works on the descriptor alone, so the size and the bytes come from the same open file. A file
  // under 128 bytes gives false, as a read error does.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  fileSize = info.st_size;
  if (fileSize < TID3v1::kTagSize)
    return false;
  block.resize(TID3v1::kTagSize);
  qint64 done = 0;
  while (done < TID3v1::kTagSize) {
    // pread may return fewer bytes than asked, so each round continues after those already read.
    // With a 1000-byte file the first read starts at 872; if it yields 100 bytes, the next asks
    // for 28 at 972.
    const ssize_t got = ::pread(fd, block.data() + done, TID3v1::kTagSize - done,
                                fileSize - TID3v1::kTagSize + done);
    // Zero means the file became shorter after fstat; without this exit the loop would never end.
    if (got <= 0)
      return false;
    done += got;
  }
  return true;
}

}  // namespace

QString ID3v1GenreName(int genreID)
{
  // Keeps the index inside the table; 255, the value ResetData sets, therefore has no name.
  if (genreID < 0 || genreID >= kID3v1GenreCount)
    return QString();
  return QString::fromLatin1(kGenres[static_cast<std::size_t>(genreID)]);
}

TID3v1::TID3v1()
{
  ResetData();
}

void TID3v1::ResetData()
{
  FExists = false;
  FVersionID = 1;
  FTitle.clear();
  FArtist.clear();
  FAlbum.clear();
  FYear.clear();
  FComment.clear();
  FTrack = 0;
  FTrackAsString.clear();
  FGenreID = 255;
}

bool TID3v1::ReadFromFile(const QString& fileName)
{
  ResetData();
  return ReadTagFile(fileName, [this](QIODevice& device) { return ReadFromDevice(device); });
}

bool TID3v1::ReadFromDevice(QIODevice& device)
{
  // Clears again because callers can come here directly; a failed read must not leave an earlier
  // file's values.
  ResetData();
  const qint64 size = device.size();
  if (size < kTagSize || !device.seek(size - kTagSize))
    return false;
  QByteArray block;
  if (!music_io::ReadExact(device, kTagSize, block))
    return false;
  // A file without a tag is still a successful read; FExists stays false to tell the two apart.
  if (!IsTagBlock(block))
    return true;

  const auto byteAt = [&](int i) { return static_cast<unsigned char>(block[i]); };
  FExists = true;
  // Version 1.1 takes the last two comment bytes for a separator and a track number. Bytes 0 and 5
  // mean track 5, and so do 32 and 5 in a comment padded with spaces; two zeros or two spaces are
  // plain padding, so version 1.0.
  const bool v11 = (byteAt(125) == 0 && byteAt(126) != 0) ||
                   (byteAt(125) == 32 && byteAt(126) != 32);
  FVersionID = v11 ? 2 : 1;
  FTitle = music_io::TrimRightBytes(block.mid(kTitleOffset, kTextLength));
  FArtist = music_io::TrimRightBytes(block.mid(kArtistOffset, kTextLength));
  FAlbum = music_io::TrimRightBytes(block.mid(kAlbumOffset, kTextLength));
  FYear = music_io::TrimRightBytes(block.mid(kYearOffset, kYearLength));
  if (v11) {
    // Stops at 28 bytes so that the separator and the track number stay out of the text.
    FComment = music_io::TrimRightBytes(block.mid(kCommentOffset, 28));
    FTrack = byteAt(126);
    FTrackAsString = QString::number(FTrack);
  } else {
    FComment = music_io::TrimRightBytes(block.mid(kCommentOffset, kTextLength));
  }
  FGenreID = byteAt(127);
  return true;
}

bool TID3v1::RemoveFromFile(const QString& fileName)
{
  posixio::TUniqueFd fd(posixio::OpenRegularFile(fileName, O_RDWR | O_CLOEXEC));
  if (!fd.IsValid())
    return false;
  qint64 size = 0;
  QByteArray block;
  if (!ReadLastBlock(fd.Get(), size, block))
    return false;
  // Nothing to remove counts as success, and the file is left unchanged.
  if (!IsTagBlock(block))
    return fd.Close() == 0;
  const bool cut = ::ftruncate(fd.Get(), size - kTagSize) == 0;
  // Close comes first in the condition so that it runs even when the cut failed.
  return fd.Close() == 0 && cut;
}

QByteArray TID3v1::BuildTag() const
{
  QByteArray block(kTagSize, '\0');
  const auto put = [&](int offset, const QByteArray& value) {
    // Replaces as many bytes as it inserts, so the block stays 128 bytes long as long as every
    // value fits its field.
    block.replace(offset, value.size(), value);
  };
  put(0, "TAG");
  put(kTitleOffset, FTitle);
  put(kArtistOffset, FArtist);
  put(kAlbumOffset, FAlbum);
  put(kYearOffset, FYear);
  put(kCommentOffset, FComment);
  // Must follow the comment: a track number overwrites bytes 29 and 30 of a full-length comment.
  // Track 0 means none and leaves them to the text.
  if (FTrack != 0) {
    block[125] = '\0';
    block[126] = static_cast<char>(FTrack);
  }
  block[127] = static_cast<char>(FGenreID);
  return block;
}

bool TID3v1::SaveToFile(const QString& fileName)
{
  const QByteArray tag = BuildTag();
  posixio::TUniqueFd fd(posixio::OpenRegularFile(fileName, O_RDWR | O_CLOEXEC));
  if (!fd.IsValid())
    return false;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  const qint64 size = info.st_size;
  qint64 tagSize = 0;
  QByteArray block;
  const bool hasTag = size >= kTagSize && ReadLastBlock(fd.Get(), tagSize, block) &&
                      IsTagBlock(block);
  // The old tag is overwritten where it stands rather than cut off first, so
  // a failed write never leaves the file without one; an append that fails
  // half way is cut back to the old length.
  const qint64 offset = hasTag ? size - kTagSize : size;
  // In a 1000-byte file an existing tag is overwritten from 872 and the size stays; without one
  // the block goes to 1000 and the file grows to 1128.
  if (!music_io::WriteAllAt(fd.Get(), tag.constData(), tag.size(), offset)) {
    if (!hasTag) {
      [[maybe_unused]] const int cut = ::ftruncate(fd.Get(), size);
    }
    return false;
  }
  // Closing can still report a write error, so its result decides success.
  return fd.Close() == 0;
}

void TID3v1::SetTitle(const QByteArray& value)
{
  FTitle = CutAndTrim(value, kTextLength);
}

void TID3v1::SetArtist(const QByteArray& value)
{
  FArtist = CutAndTrim(value, kTextLength);
}

void TID3v1::SetAlbum(const QByteArray& value)
{
  FAlbum = CutAndTrim(value, kTextLength);
}

void TID3v1::SetYear(const QByteArray& value)
{
  FYear = CutAndTrim(value, kYearLength);
}

void TID3v1::SetComment(const QByteArray& value)
{
  FComment = CutAndTrim(value, kTextLength);
}

void TID3v1::SetTrack(std::uint8_t value)
{
  // The number and its text form must change together, since readers can ask for either.
  FTrack = value;
  FTrackAsString = QString::number(value);
}

void TID3v1::SetGenreID(std::uint8_t value)
{
  FGenreID = value;
}
