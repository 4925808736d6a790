/*
 * Reads an ID3v2 tag of version 2.2, 2.3 or 2.4 into plain text fields and writes those fields
 * back as a version 2.3 tag. Reading collects raw frame contents by slot first and decodes them
 * only after the scan, so that fallback frames can fill empty fields. The setters change memory
 * alone; saving builds the whole tag image from the fields, then either overwrites the old tag
 * where it lies or rebuilds the file through a temporary sibling. Removing a tag takes the same
 * rebuild path without an image. The slot order ties the frame tables, the collected contents and
 * the written values together.
 */
#include "music/id3v2_tag.h"

#include "core/file_replace.h"
#include "core/posix_io.h"
#include "music/tag_io.h"

#include <QFile>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHeaderSize = 10;
constexpr int kSlotCount = 16;
constexpr int kWrittenSlots = 12;

// A slot's number indexes both identifier tables below, so a new slot needs an entry at the same
// place in each. The first kWrittenSlots entries are the ones saved; the fallbacks after them are
// only read, and must stay behind the written ones.
enum Slot {
  slTitle,
  slArtist,
  slAlbum,
  slTrack,
  slYear,
  slGenre,
  slComment,
  slComposer,
  slEncoder,
  slCopyright,
  slLanguage,
  slLink,
  slYearFallback,
  slArtistFallback,
  slTitleFallback,
  slAlbumFallback,
};

constexpr std::array<const char*, kSlotCount> kFrameIDs = {
  "TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM", "TENC", "TCOP",
  "TLAN", "WXXX", "TDRC", "TOPE", "TIT1", "TOAL",
};
constexpr std::array<const char*, kSlotCount> kFrameIDsV2 = {
  "TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM", "TCM", "TEN", "TCR",
  "TLA", "WXX", "TOR", "TOA", "TT1", "TOT",
};

const char* FrameID(int slot)
{
  return kFrameIDs[static_cast<std::size_t>(slot)];
}

// Used for the plain sizes in version 2.2 and 2.3 frame headers: the bytes 00 00 02 01 give 2 *
// 256 + 1 = 513. The unsigned cast keeps bytes from 0x80 up from being sign-extended.
std::uint32_t BigEndian(const char* p, int count)
{
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i)
    value = (value << 8) | static_cast<unsigned char>(p[i]);
  return value;
}

// Each byte carries seven bits, so the same bytes 00 00 02 01 give 2 * 128 + 1 = 257 here, not
// 513.
std::uint32_t Synchsafe(const char* p)
{
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value = (value << 7) | (static_cast<unsigned char>(p[i]) & 0x7F);
  return value;
}

// The inverse of Synchsafe: 257 becomes 00 00 02 01. Bits above the 28th are dropped, so the value
// must stay below 2^28.
QByteArray SynchsafeBytes(std::uint32_t value)
{
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[3 - i] = static_cast<char>((value >> (7 * i)) & 0x7F);
  return b;
}

// Total size of the tag whose header is `header`, footer included; 0 when it
// does not fit in the file.
qint64 TotalTagSize(const QByteArray& header, qint64 fileSize)
{
  if (header.size() < kHeaderSize || !header.startsWith("ID3"))
    return 0;
  // The stored size leaves out the ten header bytes, and also the footer that flag 0x10 announces.
  // A stored 257 therefore means 267 bytes in all, or 277 with a footer.
  qint64 total = static_cast<qint64>(Synchsafe(header.constData() + 6)) + kHeaderSize;
  if (static_cast<unsigned char>(header[5]) & 0x10)
    total += kHeaderSize;
  return total > fileSize ? 0 : total;
}

// The caller passes three characters for version 2.2 and four otherwise; an identifier of the
// wrong length matches nothing. The result -1 tells the reader to step over the frame.
int SlotOf(const QByteArray& id, int version)
{
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const char* name = version == 2 ? kFrameIDsV2[static_cast<std::size_t>(slot)] : FrameID(slot);
    if (id.compare(name, Qt::CaseInsensitive) == 0)
      return slot;
  }
  return -1;
}

// Text in one of the four encodings, without the encoding byte.
QString DecodeText(int encoding, const char* p, qsizetype size)
{
  switch (encoding) {
  case 0:
    return QString::fromLatin1(p, size);
  // The byte order mark decides the order and is not part of the text. Without a mark the text is
  // taken as little-endian.
  case 1:
    if (size >= 2 && static_cast<unsigned char>(p[0]) == 0xFE &&
        static_cast<unsigned char>(p[1]) == 0xFF)
      return music_io::DecodeUtf16(p + 2, size - 2, true);
    if (size >= 2 && static_cast<unsigned char>(p[0]) == 0xFF &&
        static_cast<unsigned char>(p[1]) == 0xFE)
      return music_io::DecodeUtf16(p + 2, size - 2, false);
    return music_io::DecodeUtf16(p, size, false);
  case 2:
    return music_io::DecodeUtf16(p, size, true);
  // Encoding 3, UTF-8. ReadFromDevice keeps no content whose first byte is above 3, so no other
  // value arrives here from a file.
  default:
    return QString::fromUtf8(p, size);
  }
}

QString DecodeContent(const QByteArray& content)
{
  if (content.isEmpty())
    return QString();
  return music_io::TrimControls(
      DecodeText(content[0], content.constData() + 1, content.size() - 1));
}

// The text after a description (comment and link frames): the description
// ends with a zero byte, or a zero 16-bit unit in the UTF-16 encodings.
QString DecodeAfterDescription(const QByteArray& content, qsizetype start)
{
  if (content.isEmpty() || start > content.size())
    return QString();
  const int encoding = content[0];
  const char* p = content.constData();
  const qsizetype size = content.size();
  qsizetype pos = start;
  if (encoding == 1 || encoding == 2) {
    // The description may start with its own byte order mark, which is stepped over before the
    // search for the end.
    if (encoding == 1 && pos + 1 < size &&
        ((static_cast<unsigned char>(p[pos]) == 0xFF && static_cast<unsigned char>(p[pos + 1]) == 0xFE) ||
         (static_cast<unsigned char>(p[pos]) == 0xFE && static_cast<unsigned char>(p[pos + 1]) == 0xFF)))
      pos += 2;
    // Stepping by whole 16-bit units matters: "A" with its terminator is 41 00 00 00 in
    // little-endian, and a search byte by byte would find the zero pair one byte too early.
    while (pos + 1 < size && !(p[pos] == 0 && p[pos + 1] == 0))
      pos += 2;
    // A description without a terminator leaves no place where the text could start, so the result
    // is empty.
    if (pos + 1 >= size)
      return QString();
    pos += 2;
  } else {
    const qsizetype zero = content.indexOf('\0', pos);
    if (zero < 0)
      return QString();
    pos = zero + 1;
  }
  return music_io::TrimControls(DecodeText(encoding, p + pos, size - pos));
}

// Reads the part before a slash: "5/12" gives 5. Text that is no number, a negative number or one
// above 65535 gives 0.
std::uint16_t TrackNumber(const QString& text)
{
  const qsizetype slash = text.indexOf(u'/');
  bool ok = false;
  const int number = (slash < 0 ? text : text.left(slash)).toInt(&ok);
  return ok && number >= 0 && number <= 0xFFFF ? static_cast<std::uint16_t>(number) : 0;
}

// A frame's content for writing; empty for an empty value (no frame).
QByteArray BuildContent(const QString& value, bool withDescription, const QByteArray& language,
                        TUnicodeOption option)
{
  if (value.isEmpty())
    return QByteArray();
  // Comment and link frames get an empty description, which is just its terminator in front of the
  // value.
  const QString prefix = withDescription ? QString(QChar(u'\0')) : QString();
  const QString text = prefix + value;
  QStringEncoder latin1(QStringConverter::Latin1);
  const QByteArray narrow = latin1.encode(text);
  bool unicode = false;
  switch (option) {
  case uoNever:
    break;
  case uoWhenNoTranslation:
  case uoExactRequired:
    // Latin-1 encoding puts a substitute in place of a character it lacks, so decoding the bytes
    // again and comparing shows whether anything was lost. With uoNever that loss is accepted.
    unicode = QString::fromLatin1(narrow) != text;
    break;
  case uoAlways:
    unicode = true;
    break;
  }
  QByteArray content;
  if (!unicode) {
    content.append('\0');
    content.append(language);
    content.append(narrow);
    content.append('\0');
    return content;
  }
  // Appended as little-endian, the mark becomes the bytes FF FE. Description and value each need
  // their own, as DecodeAfterDescription looks for a mark before both. The title "Abc" takes 1 + 2
  // + 6 + 2 = 11 bytes this way, against 5 in Latin-1.
  const QChar mark(u'\xFEFF');
  content.append('\1');
  content.append(language);
  QString wide(mark);
  if (!prefix.isEmpty())
    wide += prefix + mark;
  wide += value;
  music_io::AppendUtf16LE(content, wide);
  content.append(QByteArray(2, '\0'));
  return content;
}

// Adds the owner's write permission; false when that is not allowed.
bool MakeWritable(const QString& fileName)
{
  const QByteArray path = QFile::encodeName(fileName);
  struct stat info {};
  if (path.isEmpty() || ::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  if (info.st_mode & S_IWUSR)
    return true;
  // The mask 07777 drops the file type bits and keeps the other permissions. The added write
  // permission is not taken back afterwards.
  return ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

// Reads with pread, which leaves the descriptor's file position alone. A file shorter than ten
// bytes gives false, with the header cut to the bytes that were there.
bool ReadHeaderAt0(int fd, QByteArray& header, qint64& fileSize)
{
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return false;
  fileSize = info.st_size;
  header.resize(kHeaderSize);
  qint64 done = 0;
  while (done < kHeaderSize) {
    const ssize_t got = ::pread(fd, header.data() + done, kHeaderSize - done, done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      header.resize(done);
      return false;
    }
    done += got;
  }
  return true;
}

// The file without its old tag, with `image` (when given) in front, written
// beside the original and put in its place in one step. On any failure the
// original stays as it was and the new file is removed.
bool RebuildFile(const QString& fileName, const std::optional<QByteArray>& image)
{
  if (!MakeWritable(fileName))
    return false;
  posixio::TUniqueFd source(posixio::OpenRegularFile(fileName, O_RDONLY | O_CLOEXEC));
  if (!source.IsValid())
    return false;
  QByteArray header;
  qint64 fileSize = 0;
  if (!ReadHeaderAt0(source.Get(), header, fileSize))
    return false;
  const bool hasTag = header.startsWith("ID3");
  // Removing a tag from a file that has none counts as failure, and no temporary file is made for
  // it.
  if (!image && !hasTag)
    return false;
  const qint64 skip = hasTag ? TotalTagSize(header, fileSize) : 0;

  const QString tempPath = CreateSiblingTempFile(fileName);
  if (tempPath.isEmpty())
    return false;
  // Every failure from here on must leave through this, or the temporary file stays beside the
  // original.
  const auto fail = [&] {
    QFile::remove(tempPath);
    return false;
  };
  posixio::TUniqueFd temp(posixio::OpenRegularFile(tempPath, O_WRONLY | O_CLOEXEC));
  if (!temp.IsValid())
    return fail();
  qint64 out = 0;
  if (image) {
    if (!music_io::WriteAllAt(temp.Get(), image->constData(), image->size(), 0))
      return fail();
    out = image->size();
  }
  constexpr qint64 kChunk = 1 << 20;
  std::vector<char> buffer(kChunk);
  // Reading and writing keep separate offsets, because the old tag skipped and the new image
  // written seldom have the same length.
  for (qint64 in = skip;;) {
    const ssize_t got = ::pread(source.Get(), buffer.data(), kChunk, in);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return fail();
    if (got == 0)
      break;
    if (!music_io::WriteAllAt(temp.Get(), buffer.data(), got, out))
      return fail();
    in += got;
    out += got;
  }
  // A write error may be reported only on closing, so the result is checked before the original is
  // replaced.
  if (temp.Close() != 0)
    return fail();
  source.Close();
  if (!ReplaceFileWithTemp(tempPath, fileName, false))
    return fail();
  return true;
}

// Overwrites the start of the file directly, with no temporary copy. The image must be exactly as
// long as the old tag: a longer one would run into the audio data, a shorter one would leave old
// tag bytes behind.
bool WriteInPlace(const QString& fileName, const QByteArray& image)
{
  posixio::TUniqueFd fd(posixio::OpenRegularFile(fileName, O_RDWR | O_CLOEXEC));
  if (!fd.IsValid())
    return false;
  if (!music_io::WriteAllAt(fd.Get(), image.constData(), image.size(), 0))
    return false;
  if (::fsync(fd.Get()) != 0)
    return false;
  return fd.Close() == 0;
}

}  // namespace

TID3v2::TID3v2()
{
  ResetData();
}

// Clears what was read or set but leaves FUnicodeOption alone, so the chosen encoding rule
// survives reading another file.
void TID3v2::ResetData()
{
  FExists = false;
  FVersionID = 0;
  FSize = 0;
  FTitle.clear();
  FArtist.clear();
  FAlbum.clear();
  FTrack = 0;
  FTrackAsString.clear();
  FYear.clear();
  FGenre.clear();
  FComment.clear();
  FComposer.clear();
  FEncoder.clear();
  FCopyright.clear();
  FLanguage.clear();
  FLink.clear();
}

bool TID3v2::ReadFromFile(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    // Values of a file read earlier must not remain when this one cannot be opened.
    ResetData();
    return false;
  }
  return ReadFromDevice(file);
}

// A true result does not mean that a tag was found: a readable file without one gives true with
// FExists false. An unsupported version, or a tag larger than the file, gives true with FExists
// set and the text fields empty.
bool TID3v2::ReadFromDevice(QIODevice& device)
{
  ResetData();
  QByteArray header;
  if (!device.seek(0) || !music_io::ReadExact(device, kHeaderSize, header))
    return false;
  if (!header.startsWith("ID3"))
    return true;
  FExists = true;
  FVersionID = static_cast<std::uint8_t>(header[3]);
  const qint64 total = TotalTagSize(header, device.size());
  FSize = static_cast<std::int32_t>(total);
  const int version = FVersionID;
  if ((version < 2 || version > 4) || total == 0)
    return true;

  std::array<QByteArray, kSlotCount> frames;
  // Version 2.2 frame headers hold a three-character identifier and a three-byte size; later ones
  // hold four of each and two flag bytes.
  const int frameHeaderSize = version == 2 ? 6 : 10;
  const int idLength = version == 2 ? 3 : 4;
  qint64 pos = kHeaderSize;
  QByteArray frameHeader;
  while (pos < total) {
    if (!music_io::ReadExact(device, frameHeaderSize, frameHeader))
      break;
    pos += frameHeaderSize;
    const char first = frameHeader[0];
    // Padding is made of zero bytes, so a first byte that is no capital letter ends the frames.
    if (first < 'A' || first > 'Z')
      break;
    const char* p = frameHeader.constData();
    const qint64 size = version == 2   ? BigEndian(p + 3, 3)
                        : version == 3 ? BigEndian(p + 4, 4)
                                       : Synchsafe(p + 4);
    // A size from the file never reaches past the tag: a crafted frame must
    // not make us allocate or read what is not there.
    if (size > total - pos)
      break;
    // The version is tested first because a version 2.2 frame header has only six bytes and no
    // index 9.
    const bool compressed =
        version != 2 && (static_cast<unsigned char>(frameHeader[9]) & 0x80) != 0;
    const int slot = SlotOf(frameHeader.left(idLength), version);
    if (slot >= 0 && !compressed && size > 0) {
      QByteArray content;
      if (!music_io::ReadExact(device, size, content))
        break;
      // The first byte names the text encoding; contents with an unknown one are dropped. When a
      // frame occurs more than once, the last usable one wins.
      if (static_cast<unsigned char>(content[0]) <= 3)
        frames[static_cast<std::size_t>(slot)] = content;
    } else if (!device.seek(pos + size)) {
      break;
    }
    // At the top of the loop pos must equal the device's position, whether the content was read or
    // skipped.
    pos += size;
  }

  const auto text = [&](int slot) { return DecodeContent(frames[static_cast<std::size_t>(slot)]); };
  // The fallback is used when the main frame is missing and also when it decodes to empty text.
  const auto either = [&](int slot, int fallback) {
    const QString value = text(slot);
    return value.isEmpty() ? text(fallback) : value;
  };
  FTitle = either(slTitle, slTitleFallback);
  FArtist = either(slArtist, slArtistFallback);
  FAlbum = either(slAlbum, slAlbumFallback);
  FTrackAsString = text(slTrack);
  FTrack = TrackNumber(FTrackAsString);
  FYear = text(slYear);
  // The fallback may hold a whole timestamp, of which only the year is kept: "2004-05-12" gives
  // "2004".
  if (FYear.isEmpty())
    FYear = text(slYearFallback).left(4);
  FGenre = text(slGenre);
  // Drops a genre reference in parentheses: "(17)Rock" becomes "Rock", while "(17)" alone leaves
  // the genre empty.
  const qsizetype paren = FGenre.lastIndexOf(u')');
  if (paren >= 0)
    FGenre = FGenre.mid(paren + 1);
  // The description starts at index 4, after the encoding byte and three language bytes. A link
  // has no language, so its description starts at index 1.
  FComment = DecodeAfterDescription(frames[slComment], 4);
  FComposer = text(slComposer);
  FEncoder = text(slEncoder);
  FCopyright = text(slCopyright);
  FLanguage = text(slLanguage);
  FLink = DecodeAfterDescription(frames[slLink], 1);
  return true;
}

bool TID3v2::SaveToFile(const QString& fileName) const
{
  // Listed in slot order, since the loops below use one index for value, content and frame
  // identifier. The track goes out as text, so a total such as the 12 in "5/12" is kept.
  const std::array<QString, kWrittenSlots> values = {
    FTitle, FArtist, FAlbum, FTrackAsString, FYear, FGenre, FComment,
    FComposer, FEncoder, FCopyright, FLanguage, FLink,
  };
  std::array<QByteArray, kWrittenSlots> contents;
  qint64 newSize = kHeaderSize;
  for (int slot = 0; slot < kWrittenSlots; ++slot) {
    const bool described = slot == slComment || slot == slLink;
    const QByteArray language = slot == slComment ? QByteArray("XXX") : QByteArray();
    QByteArray& content = contents[static_cast<std::size_t>(slot)];
    content = BuildContent(values[static_cast<std::size_t>(slot)], described, language,
                           FUnicodeOption);
    if (!content.isEmpty())
      newSize += content.size() + kHeaderSize;
  }

  QByteArray header;
  qint64 fileSize = 0;
  {
    posixio::TUniqueFd fd(posixio::OpenRegularFile(fileName, O_RDONLY | O_CLOEXEC));
    if (fd.IsValid())
      ReadHeaderAt0(fd.Get(), header, fileSize);
  }
  const bool hasTag = header.size() == kHeaderSize && header.startsWith("ID3");
  const qint64 oldSize = hasTag ? TotalTagSize(header, fileSize) : 0;
  // The old tag's space is reused only if the new tag fits and the old one is not larger than
  // kRewriteTagSize. With 500 old and 300 new bytes and no rewrite, 200 bytes of padding bring the
  // image back to 500. A rewrite pads up to kRewriteTagSize; a tag already beyond that gets no
  // padding.
  const bool needRewrite = !hasTag || oldSize < newSize || oldSize > kRewriteTagSize;
  const qint64 padding = needRewrite ? kRewriteTagSize - newSize : oldSize - newSize;
  if (padding > 0)
    newSize += padding;

  // The length is given because the zero bytes would otherwise end the string. The bytes are the
  // mark, version 3, revision 0 and no flags.
  QByteArray image("ID3\x03\x00\x00", 6);
  image.append(SynchsafeBytes(static_cast<std::uint32_t>(newSize - kHeaderSize)));
  for (int slot = 0; slot < kWrittenSlots; ++slot) {
    const QByteArray& content = contents[static_cast<std::size_t>(slot)];
    if (content.isEmpty())
      continue;
    image.append(FrameID(slot));
    const auto size = static_cast<std::uint32_t>(content.size());
    // Version 2.3 frame sizes are plain big-endian numbers, unlike the synchsafe size in the tag
    // header.
    for (int shift = 24; shift >= 0; shift -= 8)
      image.append(static_cast<char>((size >> shift) & 0xFF));
    image.append(QByteArray(2, '\0'));
    image.append(content);
  }
  if (padding > 0)
    image.append(QByteArray(padding, '\0'));

  if (!MakeWritable(fileName))
    return false;
  return needRewrite ? RebuildFile(fileName, image) : WriteInPlace(fileName, image);
}

bool TID3v2::RemoveFromFile(const QString& fileName) const
{
  return RebuildFile(fileName, std::nullopt);
}

// As with the other text setters, an empty value means that the next save writes no frame for the
// field.
void TID3v2::SetTitle(const QString& value)
{
  FTitle = music_io::TrimControls(value);
}

void TID3v2::SetArtist(const QString& value)
{
  FArtist = music_io::TrimControls(value);
}

void TID3v2::SetAlbum(const QString& value)
{
  FAlbum = music_io::TrimControls(value);
}

void TID3v2::SetYear(const QString& value)
{
  FYear = music_io::TrimControls(value);
}

void TID3v2::SetGenre(const QString& value)
{
  FGenre = music_io::TrimControls(value);
}

void TID3v2::SetComment(const QString& value)
{
  FComment = music_io::TrimControls(value);
}

void TID3v2::SetComposer(const QString& value)
{
  FComposer = music_io::TrimControls(value);
}

void TID3v2::SetEncoder(const QString& value)
{
  FEncoder = music_io::TrimControls(value);
}

void TID3v2::SetCopyright(const QString& value)
{
  FCopyright = music_io::TrimControls(value);
}

void TID3v2::SetLanguage(const QString& value)
{
  FLanguage = music_io::TrimControls(value);
}

void TID3v2::SetLink(const QString& value)
{
  FLink = music_io::TrimControls(value);
}

// Number and text are set together, because SaveToFile writes only the text. Zero becomes "0",
// which is not empty and so is still written.
void TID3v2::SetTrack(std::uint16_t value)
{
  FTrack = value;
  FTrackAsString = QString::number(value);
}

// The text is kept as given and the number derived from it: "3/12" sets FTrack to 3.
void TID3v2::SetTrackAsString(const QString& value)
{
  FTrackAsString = value;
  FTrack = TrackNumber(value);
}
