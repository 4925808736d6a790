/*
 * Keeps the captions of the music lists in changeable global strings and turns columns and records
 * into header and cell texts. A lookup reads the variable at the moment of the call, so a language
 * applied to the variables shows from the next call on. The split, join and shorten helpers work
 * on paths held as one string, and the tree model uses them for folder names and for its
 * remembered node path.
 */
#include "music/mp3_texts.h"

#include "core/controls/draw_helpers.h"
#include "music/tags/tag_io.h"

#include <QLocale>

QString slngMP3Title = QStringLiteral("Title");
QString slngMP3Artist = QStringLiteral("Artist");
QString slngMP3Album = QStringLiteral("Album");
QString slngMP3Genre = QStringLiteral("Genre");
QString slngMP3Duration = QStringLiteral("Duration");
QString slngMP3Track = QStringLiteral("Track");
QString slngMP3Year = QStringLiteral("Year");
QString slngMP3BitRate = QStringLiteral("Bit Rate");
QString slngMP3SampleRate = QStringLiteral("Sample Rate");
QString slngMP3PlayListCopy = QStringLiteral("Copy playlist files to...");

namespace {

// Each entry holds the address of its variable, not its text, so a write through the table reaches
// what MP3Text returns. The last member repeats the English starting text of the variable and must
// be kept equal to it.
const TTextVariable kCaptionTexts[] = {
    {u"*slngMP3Title", &slngMP3Title, u"Title"},
    {u"*slngMP3Artist", &slngMP3Artist, u"Artist"},
    {u"*slngMP3Album", &slngMP3Album, u"Album"},
    {u"*slngMP3Genre", &slngMP3Genre, u"Genre"},
    {u"*slngMP3Duration", &slngMP3Duration, u"Duration"},
    {u"*slngMP3Track", &slngMP3Track, u"Track"},
    {u"*slngMP3Year", &slngMP3Year, u"Year"},
    {u"*slngMP3BitRate", &slngMP3BitRate, u"Bit Rate"},
    {u"*slngMP3SampleRate", &slngMP3SampleRate, u"Sample Rate"},
    {u"*slngMP3PlayListCopy", &slngMP3PlayListCopy, u"Copy playlist files to..."},
};

}  // namespace

std::span<const TTextVariable> MP3CaptionTexts()
{
  return kCaptionTexts;
}

QString MP3Text(TMP3Text id)
{
  switch (id) {
  case TMP3Text::Title:
    return slngMP3Title;
  case TMP3Text::Artist:
    return slngMP3Artist;
  case TMP3Text::Album:
    return slngMP3Album;
  case TMP3Text::Genre:
    return slngMP3Genre;
  case TMP3Text::Duration:
    return slngMP3Duration;
  case TMP3Text::Track:
    return slngMP3Track;
  case TMP3Text::Year:
    return slngMP3Year;
  case TMP3Text::BitRate:
    return slngMP3BitRate;
  case TMP3Text::SampleRate:
    return slngMP3SampleRate;
  case TMP3Text::PlayListCopy:
    return slngMP3PlayListCopy;
  }
  // Reached only by a value outside the enumeration, since each named one returns above.
  return QString();
}

QString GetMP3TitleCaption() { return MP3Text(TMP3Text::Title); }
QString GetMP3ArtistCaption() { return MP3Text(TMP3Text::Artist); }
QString GetMP3AlbumCaption() { return MP3Text(TMP3Text::Album); }
QString GetMP3GenreCaption() { return MP3Text(TMP3Text::Genre); }
QString GetMP3DurationCaption() { return MP3Text(TMP3Text::Duration); }
QString GetMP3TrackCaption() { return MP3Text(TMP3Text::Track); }
QString GetMP3YearCaption() { return MP3Text(TMP3Text::Year); }
QString GetMP3BitRateCaption() { return MP3Text(TMP3Text::BitRate); }
QString GetMP3SampleRateCaption() { return MP3Text(TMP3Text::SampleRate); }
QString GetMP3PlayListCopyCaption() { return MP3Text(TMP3Text::PlayListCopy); }

QString GetMP3ColumnCaption(TMP3RowType row)
{
  switch (row) {
  case rtTitle:
    return GetMP3TitleCaption();
  case rtArtist:
    return GetMP3ArtistCaption();
  case rtAlbum:
    return GetMP3AlbumCaption();
  case rtGenre:
    return GetMP3GenreCaption();
  case rtDuration:
    return GetMP3DurationCaption();
  case rtTrack:
    return GetMP3TrackCaption();
  case rtYear:
    return GetMP3YearCaption();
  case rtBitRate:
    return GetMP3BitRateCaption();
  case rtSampleRate:
    return GetMP3SampleRateCaption();
  // The file name column has no caption here. BuildVarArray puts in the title its caller passes.
  case rtFileName:
    break;
  }
  return QString();
}

// Numbers get their unit here: a BitRate of 128 gives "128 kbps", and a SampleRate of 44100 is
// divided to 44.1 and gives "44.1 kHz", or "44,1 kHz" where the locale has a decimal comma.
QString GetMP3ColumnText(TMP3RowType row, const TMP3Tag& tag)
{
  switch (row) {
  case rtTitle:
    return tag.Title;
  case rtArtist:
    return tag.Artist;
  case rtAlbum:
    return tag.Album;
  case rtGenre:
    return tag.Genre;
  case rtDuration:
    return FormatDurationMs(tag.Duration);
  case rtTrack:
    return tag.TrackString;
  case rtYear:
    return tag.Year;
  case rtBitRate:
    return QStringLiteral("%1 kbps").arg(tag.BitRate);
  case rtSampleRate:
    // The number in the user's own format, as the other numbers on screen.
    return QLocale().toString(tag.SampleRate / 1000.0, 'f', 1) + QStringLiteral(" kHz");
  case rtFileName:
    return tag.FileName;
  }
  return QString();
}

// With '/' the text "/home/music/" gives "home" and "music": the empty part before the first
// separator is dropped, and the search ends with start at the text's size.
void SplitText(QChar separator, const QString& text, QStringList& parts)
{
  parts.clear();
  qsizetype start = 0;
  for (;;) {
    const qsizetype at = text.indexOf(separator, start);
    if (at < 0)
      break;
    const QString part = music_io::TrimControls(text.mid(start, at - start));
    if (!part.isEmpty())
      parts.append(part);
    start = at + 1;
  }
  // A text that ends in a separator, or an empty one, adds nothing here. Without a separator the
  // whole text becomes the single part.
  if (start < text.size())
    parts.append(text.mid(start));
}

QString JoinText(const QString& separator, const QStringList& parts)
{
  return parts.join(separator);
}

// "A\nB\nC" becomes "A\nB", and "A" becomes empty. The text is built anew from its parts, so
// doubled or outer separators vanish. Each call leaves fewer parts, which lets a loop over it end.
QString RemoveLastSegment(QChar separator, const QString& text)
{
  QStringList parts;
  SplitText(separator, text, parts);
  if (parts.size() <= 1)
    return QString();
  parts.removeLast();
  return JoinText(QString(separator), parts);
}
