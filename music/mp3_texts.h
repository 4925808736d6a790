#pragma once
// The captions and cell texts of the music lists, and the small text helpers
// of the searches and the music tree.
#include "core/language/common_texts.h"
#include "music/mp3_tag.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <span>

// The captions of the music lists: translatable texts of the music
// explorer's unit "pnmp3", English until a language is applied.
extern QString slngMP3Title;
extern QString slngMP3Artist;
extern QString slngMP3Album;
extern QString slngMP3Genre;
extern QString slngMP3Duration;
extern QString slngMP3Track;
extern QString slngMP3Year;
extern QString slngMP3BitRate;
extern QString slngMP3SampleRate;
extern QString slngMP3PlayListCopy;

inline constexpr QStringView kMP3ExplorerUnitId = u"pnmp3";

// The captions in their registration order, the first texts of the unit.
std::span<const TTextVariable> MP3CaptionTexts();

enum class TMP3Text {
  Title,
  Artist,
  Album,
  Genre,
  Duration,
  Track,
  Year,
  BitRate,
  SampleRate,
  PlayListCopy,
};

// The one lookup of those texts.
QString MP3Text(TMP3Text id);

QString GetMP3TitleCaption();
QString GetMP3ArtistCaption();
QString GetMP3AlbumCaption();
QString GetMP3GenreCaption();
QString GetMP3DurationCaption();
QString GetMP3TrackCaption();
QString GetMP3YearCaption();
QString GetMP3BitRateCaption();
QString GetMP3SampleRateCaption();
QString GetMP3PlayListCopyCaption();

// The caption of a column; empty for rtFileName.
QString GetMP3ColumnCaption(TMP3RowType row);
// The text of a record's cell in that column.
QString GetMP3ColumnText(TMP3RowType row, const TMP3Tag& tag);

// Fills `parts` with the trimmed, non-empty parts of the text between the
// separators; the part after the last separator is kept untrimmed.
void SplitText(QChar separator, const QString& text, QStringList& parts);
QString JoinText(const QString& separator, const QStringList& parts);
// The text without its last part; empty when it has only one.
QString RemoveLastSegment(QChar separator, const QString& text);
