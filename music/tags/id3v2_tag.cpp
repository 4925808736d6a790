#include "music/tags/id3v2_tag.h"

#include "music/tags/file_window.h"
#include "music/tags/id3v1_tag.h"
#include "music/tags/id3v2_convert.h"
#include "music/tags/tag_file_writer.h"
#include "music/tags/tag_io.h"

#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

constexpr int kHeaderSize = kID3v2HeaderSize;
constexpr int kSlotCount = 16;
constexpr int kWrittenSlots = 12;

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

// The frames that hold a date or a time of the year field's recording.
constexpr std::array<const char*, 4> kDateIDs = {"TDRC", "TDAT", "TIME", "TRDA"};

const char* FrameID(int slot)
{
  return kFrameIDs[static_cast<std::size_t>(slot)];
}

int SlotOf(const QByteArray& id, int version)
{
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const char* name = version == 2 ? kFrameIDsV2[static_cast<std::size_t>(slot)] : FrameID(slot);
    if (id.compare(name, Qt::CaseInsensitive) == 0)
      return slot;
  }
  return -1;
}

// The values of a text frame, each trimmed, the empty ones left out.
// Version 2.4 parts several by zero characters, which would otherwise stand
// inside the field and cut it short wherever it is shown or written again.
QStringList ValuesOf(const QByteArray& content, int version)
{
  if (content.isEmpty())
    return {};
  QStringList values =
      version == 4 ? ID3v2Values(content, content[0], 1)
                   : QStringList{DecodeID3v2Text(content[0], content.constData() + 1,
                                                 content.size() - 1)};
  for (QString& value : values)
    value = music_io::TrimControls(value);
  values.removeAll(QString());
  return values;
}

// Where the text after a description begins (comment and link frames, the
// description from `start` on); -1 when the description does not end.
qsizetype AfterDescription(const QByteArray& content, qsizetype start)
{
  if (content.isEmpty())
    return -1;
  const int encoding = content[0];
  const qsizetype end = ID3v2TerminatorAt(content, encoding, start);
  return end < 0 ? -1 : end + ID3v2TerminatorSize(encoding);
}

QString DecodeAfterDescription(const QByteArray& content, qsizetype start)
{
  const qsizetype pos = AfterDescription(content, start);
  if (pos < 0)
    return QString();
  return music_io::TrimControls(
      DecodeID3v2Text(content[0], content.constData() + pos, content.size() - pos));
}

// The URL of a link frame. The encoding byte is the description's: the URL
// itself is Latin-1 in every tag, also after a UTF-16 description. Only
// this program's own earlier writes put the URL in UTF-16 too, and they
// began it with a byte-order mark, which no URL begins with.
QString DecodeLink(const QByteArray& content)
{
  const qsizetype pos = AfterDescription(content, 1);
  if (pos < 0)
    return QString();
  const int encoding = content[0];
  const char* p = content.constData() + pos;
  const qsizetype size = content.size() - pos;
  if (encoding != 1 && encoding != 2)
    return music_io::TrimControls(DecodeID3v2Text(encoding, p, size));
  return music_io::TrimControls(ID3v2ByteOrderMarked(p, size) ? DecodeID3v2Text(1, p, size)
                                                               : QString::fromLatin1(p, size));
}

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

// The description of a comment (`offset` 4, after the language) or link
// (`offset` 1) frame's content, a byte-order mark alone giving an empty
// one; nothing when the content has none that ends.
std::optional<QString> DescriptionOf(const QByteArray& content, qsizetype offset)
{
  if (content.isEmpty() || static_cast<unsigned char>(content[0]) > 3)
    return std::nullopt;
  const int encoding = content[0];
  const qsizetype end = AfterDescription(content, offset);
  if (end < 0)
    return std::nullopt;
  return DecodeID3v2Text(encoding, content.constData() + offset,
                         end - ID3v2TerminatorSize(encoding) - offset);
}

bool EmptyDescription(const QByteArray& content, qsizetype offset)
{
  const std::optional<QString> description = DescriptionOf(content, offset);
  return description && description->isEmpty();
}

// A comment a player keeps its own data in (a loudness, the gapless
// playback's delays, a disc's identifiers): never the comment a person
// wrote.
bool IsPlayersComment(const QByteArray& content)
{
  const std::optional<QString> description = DescriptionOf(content, 4);
  return description && description->startsWith(QLatin1String("iTun"));
}

bool IsDigits(QStringView text)
{
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The genre an ID3v1 genre number stands for; empty for a number the list
// has no name for.
QString ListedGenre(QStringView digits)
{
  // Past three digits no number has a name, and none may overflow.
  return digits.size() > 3 ? QString() : ID3v1GenreName(digits.toInt());
}

// The two references of version 2.3 that are no number.
QString NamedReference(QStringView code)
{
  if (code == u"RX")
    return QStringLiteral("Remix");
  if (code == u"CR")
    return QStringLiteral("Cover");
  return QString();
}

// The genres one TCON text names, as the other taggers read it: a number of
// the ID3v1 list or RX or CR alone; else references in parentheses at its
// start, "(17)" or "(17)(RX)", and after them a text of its own unless that
// only repeats a name they gave ("(17)Rock"); "((" begins a text that
// starts with "(". Any other text is the genre as it stands, parentheses
// and all ("Rock (live)").
QStringList GenresOf(const QString& text)
{
  // A number the list has no name for is shown as it stands.
  if (IsDigits(text)) {
    const QString listed = ListedGenre(text);
    return {listed.isEmpty() ? text : listed};
  }
  if (const QString named = NamedReference(text); !named.isEmpty())
    return {named};
  QStringList genres;
  qsizetype pos = 0;
  while (pos < text.size() && text[pos] == u'(') {
    if (pos + 1 < text.size() && text[pos + 1] == u'(') {
      ++pos;
      break;
    }
    const qsizetype close = text.indexOf(u')', pos);
    if (close < 0)
      break;
    const QStringView inner = QStringView(text).mid(pos + 1, close - pos - 1);
    QString genre = IsDigits(inner) ? ListedGenre(inner) : NamedReference(inner);
    if (genre.isEmpty() && !IsDigits(inner))
      break;
    if (!genre.isEmpty())
      genres.append(genre);
    pos = close + 1;
  }
  const QString rest = text.mid(pos);
  if (!rest.isEmpty() && !genres.contains(rest))
    genres.append(rest);
  genres.removeAll(QString());
  return genres;
}

// The genre a TCON frame's values show, the genres of each parted by "/".
QString ShownGenre(const QStringList& values)
{
  QStringList genres;
  for (const QString& value : values)
    genres += GenresOf(music_io::TrimControls(value));
  return genres.join(u'/');
}

// The same for a frame in its version 2.3 form, whose group byte comes
// first; a compressed or encrypted one cannot tell.
bool EmptyDescription(const TID3v2Frame& frame, qsizetype offset)
{
  if (frame.FormatFlags & 0xC0)
    return false;
  return EmptyDescription(frame.FormatFlags & 0x20 ? frame.Content.mid(1) : frame.Content,
                          offset);
}

}  // namespace

TID3v2::TID3v2()
{
  ResetData();
}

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
  FFieldsRead = false;
  FReadFields.fill(QString());
  FReadComment.clear();
  FReadLink.clear();
}

bool TID3v2::ReadFromFile(const QString& fileName)
{
  ResetData();
  return ReadTagFile(fileName, [this](QIODevice& device) { return ReadFromDevice(device); });
}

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
  const qint64 total = ID3v2TotalSize(header, device.size());
  FSize = static_cast<std::int32_t>(total);
  const int version = FVersionID;
  if ((version < 2 || version > 4) || total == 0)
    return true;

  // A read that fails leaves the frames that came.
  const TID3v2StoredTag stored = ReadID3v2StoredTag(
      device, total, [version](const QByteArray& id) { return SlotOf(id, version) >= 0; });
  std::array<const TID3v2StoredFrame*, kSlotCount> taken{};
  // Every frame of a text kind counts, as the other readers take several:
  // the values of all of them.
  std::array<QStringList, kSlotCount> values;
  // The comment shown is the last one without a description: players write
  // their own data into described ones after it (a loudness, say). Of the
  // described ones, those that only ever hold a player's data are never
  // shown.
  const TID3v2StoredFrame* plainComment = nullptr;
  for (const TID3v2StoredFrame& frame : stored.Frames) {
    if (!frame.Complete || frame.Compressed || frame.Encrypted)
      continue;
    const int slot = SlotOf(frame.ID, version);
    if (slot < 0 || frame.Data.isEmpty() || static_cast<unsigned char>(frame.Data[0]) > 3)
      continue;
    if (slot == slComment && IsPlayersComment(frame.Data))
      continue;
    taken[static_cast<std::size_t>(slot)] = &frame;
    if (slot != slComment && slot != slLink)
      values[static_cast<std::size_t>(slot)] += ValuesOf(frame.Data, version);
    if (slot == slComment && EmptyDescription(frame.Data, 4))
      plainComment = &frame;
  }
  if (plainComment)
    taken[slComment] = plainComment;
  const auto data = [&](int slot) {
    const TID3v2StoredFrame* frame = taken[static_cast<std::size_t>(slot)];
    return frame ? frame->Data : QByteArray();
  };
  const auto storedOf = [&](int slot) {
    const TID3v2StoredFrame* frame = taken[static_cast<std::size_t>(slot)];
    return frame ? frame->Stored : QByteArray();
  };

  // Several values shown as version 2.3 holds them, parted by "/".
  const auto text = [&](int slot) { return values[static_cast<std::size_t>(slot)].join(u'/'); };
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
  if (FYear.isEmpty())
    FYear = text(slYearFallback).left(4);
  FGenre = ShownGenre(values[slGenre]);
  FComment = DecodeAfterDescription(data(slComment), 4);
  FComposer = text(slComposer);
  FEncoder = text(slEncoder);
  FCopyright = text(slCopyright);
  FLanguage = text(slLanguage);
  FLink = DecodeLink(data(slLink));
  FFieldsRead = true;
  FReadFields = {FTitle,    FArtist,  FAlbum,     FTrackAsString, FYear,     FGenre,
                 FComment,  FComposer, FEncoder,  FCopyright,     FLanguage, FLink};
  FReadComment = storedOf(slComment);
  FReadLink = storedOf(slLink);
  return true;
}

TID3v2Image TID3v2::BuildTag(const QByteArray& oldTag) const
{
  const std::array<QString, kWrittenSlots> values = {
    FTitle, FArtist, FAlbum, FTrackAsString, FYear, FGenre, FComment,
    FComposer, FEncoder, FCopyright, FLanguage, FLink,
  };
  // Every frame of the old tag goes into the new one, those the fields
  // replace aside: a tag that cannot be read to its end, or that holds a
  // frame there is no version 2.3 form of, is not rewritten at all.
  TID3v2Image refused;
  refused.Refused = true;
  TID3v2Carry carry;
  if (oldTag.isEmpty())
    carry.Complete = true;
  else
    carry = CarryID3v2Frames(oldTag);
  if (!carry.Complete || carry.Lost > 0)
    return refused;
  std::vector<TID3v2Frame> frames = std::move(carry.Frames);
  // A field as it was read keeps the old frames it came from. Without such
  // a frame in the new tag's version (a year read from a version 2.4 date,
  // a title from its fallback frame) the value is written as a frame of
  // its own, so that it is not lost.
  std::array<bool, kWrittenSlots> keep{};
  for (int slot = 0; FFieldsRead && slot < kWrittenSlots; ++slot) {
    const QString& value = values[static_cast<std::size_t>(slot)];
    if (value != FReadFields[static_cast<std::size_t>(slot)])
      continue;
    const QByteArray& read = slot == slComment ? FReadComment : FReadLink;
    const bool described = slot == slComment || slot == slLink;
    keep[static_cast<std::size_t>(slot)] =
        value.isEmpty() ||
        std::any_of(frames.begin(), frames.end(), [&](const TID3v2Frame& frame) {
          return frame.ID == FrameID(slot) && (!described || frame.Stored == read);
        });
  }
  const auto keeps = [&](int slot) { return keep[static_cast<std::size_t>(slot)]; };
  // A new year makes the old date and time of day wrong: no frame may go on
  // telling the old year beside it. An unchanged one keeps them, the full
  // recording time beside the year frame written from it.
  const bool yearChanged = !FFieldsRead || FYear != FReadFields[slYear];
  const auto replaced = [&](const TID3v2Frame& frame) {
    if (yearChanged && std::any_of(kDateIDs.begin(), kDateIDs.end(),
                                   [&](const char* id) { return frame.ID == id; }))
      return true;
    const int slot = SlotOf(frame.ID, 3);
    if (slot < 0 || slot >= kWrittenSlots || keeps(slot))
      return false;
    // The comment a field holds is every comment without a description,
    // in any language: one left behind would go on showing the old text in
    // other players. Described ones are other data and stay.
    if (slot == slComment)
      return EmptyDescription(frame, 4);
    if (slot == slLink)
      return (!FReadLink.isEmpty() && frame.Stored == FReadLink) || EmptyDescription(frame, 1);
    return true;
  };

  std::vector<TID3v2Frame> kept;
  for (TID3v2Frame& frame : frames) {
    if (!replaced(frame))
      kept.push_back(std::move(frame));
  }

  QByteArray body;
  for (int slot = 0; slot < kWrittenSlots; ++slot) {
    const bool described = slot == slComment || slot == slLink;
    const QByteArray language = slot == slComment ? QByteArray("XXX") : QByteArray();
    TID3v2Frame frame;
    frame.ID = FrameID(slot);
    if (!keeps(slot))
      frame.Content = BuildContent(values[static_cast<std::size_t>(slot)], described, language,
                                   FUnicodeOption);
    // The old frames a field keeps stand where its own would, so that an
    // unchanged tag is written as it was. Other comments and links go
    // before the program's own, which the reader then takes as the last of
    // their kind; when the field is empty, an empty frame keeps the reader
    // from showing one of those instead.
    bool others = false;
    for (const TID3v2Frame& old : kept) {
      if (old.ID == frame.ID) {
        AppendID3v2Frame(body, old);
        others = true;
      }
    }
    if (described && others && frame.Content.isEmpty() && !keeps(slot))
      frame.Content = QByteArray(1, '\0') + language + '\0';
    if (!frame.Content.isEmpty())
      AppendID3v2Frame(body, frame);
  }
  for (const TID3v2Frame& frame : kept) {
    const int slot = SlotOf(frame.ID, 3);
    if (slot < 0 || slot >= kWrittenSlots)
      AppendID3v2Frame(body, frame);
  }

  qint64 newSize = kHeaderSize + body.size();
  const qint64 oldSize = ID3v2TotalSize(oldTag.left(kHeaderSize), oldTag.size());
  const bool needRewrite = oldSize == 0 || oldSize < newSize || oldSize > kRewriteTagSize;
  const qint64 padding = needRewrite ? kRewriteTagSize - newSize : oldSize - newSize;
  if (padding > 0)
    newSize += padding;
  if (newSize - kHeaderSize > kID3v2MaxBodySize)
    return {};

  TID3v2Image image;
  image.InPlace = !needRewrite;
  image.Bytes = QByteArray("ID3\x03\x00\x00", 6);
  image.Bytes.append(music_io::SynchsafeBytes(static_cast<quint32>(newSize - kHeaderSize)));
  image.Bytes.append(body);
  if (padding > 0)
    image.Bytes.append(QByteArray(padding, '\0'));

  // The frames to be written against the frames read: the new tag, read as
  // any reader reads it, holds each kept frame as it was carried.
  TID3v2Carry written = CarryID3v2Frames(image.Bytes);
  if (!written.Complete || written.Lost > 0)
    return refused;
  for (const TID3v2Frame& frame : kept) {
    const auto found =
        std::find_if(written.Frames.begin(), written.Frames.end(), [&](const TID3v2Frame& w) {
          return w.ID == frame.ID && w.StatusFlags == frame.StatusFlags &&
                 w.FormatFlags == frame.FormatFlags && w.Content == frame.Content;
        });
    if (found == written.Frames.end())
      return refused;
    written.Frames.erase(found);
  }
  return image;
}

bool TID3v2::SaveToFile(const QString& fileName) const
{
  TTagFileWriter file;
  if (!file.Open(fileName) || file.ID3v2Unreadable())
    return false;
  const TID3v2Image image = BuildTag(file.ID3v2());
  return !image.Bytes.isEmpty() && file.Write(image.Bytes, image.InPlace, std::nullopt);
}

bool TID3v2::RemoveFromFile(const QString& fileName) const
{
  TTagFileWriter file;
  return file.Open(fileName) && file.BeginsWithID3() &&
         file.Write(QByteArray(), false, std::nullopt);
}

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

void TID3v2::SetTrack(std::uint16_t value)
{
  FTrack = value;
  FTrackAsString = QString::number(value);
}

void TID3v2::SetTrackAsString(const QString& value)
{
  FTrackAsString = value;
  FTrack = TrackNumber(value);
}
