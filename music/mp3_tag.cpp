#include "music/mp3_tag.h"

#include "core/text/text_codec.h"
#include "music/tags/file_window.h"
#include "music/tags/mpeg_audio.h"
#include "music/tags/tag_file_writer.h"
#include "music/tags/tag_io.h"

#include <QFileInfo>

#include <cmath>

namespace {

QString Either(const QString& fromV2, const QByteArray& fromV1)
{
  return fromV2.isEmpty() ? AnsiToString(fromV1) : fromV2;
}

}  // namespace

bool ReadMP3Tag(const QString& fileName, TMP3Tag& tag)
{
  // One open serves every reader of the file; only when it fails is the
  // name asked whether something is there at all.
  TTagFileReader file;
  const bool opened = file.Open(fileName);
  if (!opened) {
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
      return false;
  }
  tag = TMP3Tag{};
  tag.FileName = fileName;
  tag.Title = QFileInfo(fileName).fileName();
  tag.Filled = true;
  if (!opened)
    return false;

  TMPEGaudio mpeg;
  const bool ok = mpeg.ReadFromDevice(file.Device());
  if (!ok || !mpeg.Valid())
    return ok;
  const TID3v1& v1 = mpeg.ID3v1();
  const TID3v2& v2 = mpeg.ID3v2();
  tag.Valid = v1.Exists() || v2.Exists();
  if (tag.Valid) {
    tag.Title = Either(v2.Title(), v1.Title());
    tag.Artist = Either(v2.Artist(), v1.Artist());
    tag.Album = Either(v2.Album(), v1.Album());
    tag.Comment = Either(v2.Comment(), v1.Comment());
    tag.Year = Either(v2.Year(), v1.Year());
    tag.Genre = v2.Genre().isEmpty() ? v1.Genre() : v2.Genre();
    tag.Composer = v2.Composer();
    tag.Encoder = v2.Encoder();
    tag.Copyright = v2.Copyright();
    tag.Language = v2.Language();
    tag.Link = v2.Link();
    if (!v2.TrackAsString().isEmpty()) {
      tag.Track = v2.Track();
      tag.TrackString = v2.TrackAsString();
    } else {
      tag.Track = v1.Track();
      tag.TrackString = v1.TrackAsString();
    }
  }
  const double ms = std::nearbyint(mpeg.Duration() * 1000);
  tag.Duration = ms > 0 && ms < 2147483647.0 ? static_cast<std::int32_t>(ms) : 0;
  tag.BitRate = static_cast<std::uint16_t>(mpeg.BitRate());
  tag.SampleRate = static_cast<std::uint16_t>(mpeg.SampleRate());
  return ok;
}

bool WriteMP3Tag(const QString& fileName, const TMP3Tag& tag, TUnicodeOption option,
                 const TMP3Tag* before, bool* refused)
{
  if (refused)
    *refused = false;
  const auto refuse = [refused] {
    if (refused)
      *refused = true;
    return false;
  };
  // One open file serves the reading and the writing, so that the tags are
  // built from the very bytes they replace.
  TTagFileWriter file;
  if (!file.Open(fileName))
    return false;
  // A tag no reader can read is not replaced by one that holds none of it.
  if (file.ID3v2Unreadable())
    return refuse();
  TMPEGaudio mpeg;
  mpeg.ID3v2().SetUnicodeOption(option);
  if (!mpeg.ReadFromDevice(file.Device()))
    return false;
  // Nothing is written to a file without valid MPEG data, and that is a
  // failure to the caller, not a success.
  if (!mpeg.Valid())
    return false;

  // After an edit only what differs from the record as it was read is
  // written; every other field stays in both tags as the file holds it,
  // also where the record shows it otherwise (a genre number, a text cut
  // to 30 bytes). Without the record as read, the record is the whole tag.
  const auto differs = [&](const QString TMP3Tag::*field) {
    return !before || tag.*field != before->*field;
  };
  TID3v1& v1 = mpeg.ID3v1();
  TID3v2& v2 = mpeg.ID3v2();
  // A file without an ID3v1 tag gets one of all the record's texts, as the
  // file's own tag showed them.
  const bool newV1 = !v1.Exists();
  // The ID3v2 tag gets every text the record took from the ID3v1 tag where
  // it has none of its own, so that the readers that look at that tag only
  // still show it. (The title a file without tags shows is its name: that
  // goes into a new ID3v1 tag only.)
  const bool fromV1 = !newV1;
  const auto text = [&](const QString TMP3Tag::*field, void (TID3v1::*setV1)(const QByteArray&),
                        const QString& (TID3v2::*getV2)() const,
                        void (TID3v2::*setV2)(const QString&)) {
    const bool changed = differs(field);
    if (setV1 && (changed || newV1))
      (v1.*setV1)(StringToAnsi(tag.*field));
    if (changed || (fromV1 && (v2.*getV2)().isEmpty()))
      (v2.*setV2)(tag.*field);
  };
  text(&TMP3Tag::Title, &TID3v1::SetTitle, &TID3v2::Title, &TID3v2::SetTitle);
  text(&TMP3Tag::Artist, &TID3v1::SetArtist, &TID3v2::Artist, &TID3v2::SetArtist);
  text(&TMP3Tag::Album, &TID3v1::SetAlbum, &TID3v2::Album, &TID3v2::SetAlbum);
  text(&TMP3Tag::Comment, &TID3v1::SetComment, &TID3v2::Comment, &TID3v2::SetComment);
  text(&TMP3Tag::Year, &TID3v1::SetYear, &TID3v2::Year, &TID3v2::SetYear);
  text(&TMP3Tag::Composer, nullptr, &TID3v2::Composer, &TID3v2::SetComposer);
  text(&TMP3Tag::Encoder, nullptr, &TID3v2::Encoder, &TID3v2::SetEncoder);
  text(&TMP3Tag::Copyright, nullptr, &TID3v2::Copyright, &TID3v2::SetCopyright);
  text(&TMP3Tag::Language, nullptr, &TID3v2::Language, &TID3v2::SetLanguage);
  text(&TMP3Tag::Link, nullptr, &TID3v2::Link, &TID3v2::SetLink);
  const bool genreChanged = differs(&TMP3Tag::Genre);
  if (genreChanged || newV1)
    v1.SetGenreID(GetMP3GenreIndex(tag.Genre));
  if (genreChanged || (fromV1 && v2.Genre().isEmpty()))
    v2.SetGenre(tag.Genre);
  const bool trackChanged = differs(&TMP3Tag::TrackString);
  if (trackChanged || newV1)
    v1.SetTrack(static_cast<std::uint8_t>(tag.Track & 0xFF));
  if (trackChanged || (fromV1 && v2.TrackAsString().isEmpty()))
    v2.SetTrackAsString(tag.TrackString);

  // Both tags in one change of the file: saved one after the other, a
  // failure of the second would leave the first written.
  const TID3v2Image image = v2.BuildTag(file.ID3v2());
  if (image.Refused)
    return refuse();
  if (image.Bytes.isEmpty())
    return false;
  // A rebuilt file must read as this one did: the stream found where the
  // audio is, with the same length and rate.
  const auto sameStream = [&](QIODevice& rebuilt) {
    TMPEGaudio again;
    return again.ReadFromDevice(rebuilt) && again.Valid() && again.Frames() == mpeg.Frames() &&
           again.BitRate() == mpeg.BitRate() && again.SampleRate() == mpeg.SampleRate() &&
           std::nearbyint(again.Duration() * 1000) == std::nearbyint(mpeg.Duration() * 1000);
  };
  if (file.Write(image.Bytes, image.InPlace, v1.BuildTag(), sameStream))
    return true;
  return file.Refused() ? refuse() : false;
}

std::uint8_t GetMP3GenreIndex(const QString& genre)
{
  const QString trimmed = music_io::TrimControls(genre);
  for (int i = 0; i < kID3v1GenreCount; ++i) {
    if (ID3v1GenreName(i).compare(trimmed, Qt::CaseInsensitive) == 0)
      return static_cast<std::uint8_t>(i);
  }
  int best = -1;
  qsizetype bestLength = 0;
  for (int i = 0; i < kID3v1GenreCount; ++i) {
    const QString name = ID3v1GenreName(i);
    if (genre.startsWith(name, Qt::CaseInsensitive) && name.size() > bestLength) {
      best = i;
      bestLength = name.size();
    }
  }
  return best >= 0 ? static_cast<std::uint8_t>(best) : 255;
}
