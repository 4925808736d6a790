#pragma once
// TMP3Tag: the one view the program has of an MP3 file, its tag texts and
// stream data, read from both tags and the MPEG header (ReadMP3Tag) and
// written back to both tags (WriteMP3Tag).
#include "music/tags/id3v2_tag.h"

#include <QString>

#include <cstdint>
#include <functional>

class QObject;

struct TMP3Tag {
  QString FileName;  // full path
  QString Title;     // the file name without folder when the file has no tag
  QString Artist;
  QString Album;
  QString Genre;
  QString Year;
  QString TrackString;
  QString Comment;
  QString Composer;
  QString Encoder;
  QString Copyright;
  QString Language;
  QString Link;
  std::int32_t Duration = 0;  // ms
  std::uint16_t BitRate = 0;  // kbit/s
  std::uint16_t SampleRate = 0;
  std::uint16_t Track = 0;
  bool Filled = false;  // filled by ReadMP3Tag
  bool Valid = false;   // a tag was found in a valid MPEG file
};
using PMP3Tag = TMP3Tag*;

using TMP3TagEvent = std::function<void(QObject* sender, PMP3Tag tag)>;

// The columns of the music lists.
enum TMP3RowType {
  rtTitle,
  rtArtist,
  rtAlbum,
  rtGenre,
  rtDuration,
  rtTrack,
  rtYear,
  rtBitRate,
  rtSampleRate,
  rtFileName,
};

// False only when the file does not exist; otherwise whether the file could
// be read (a file without valid MPEG data keeps only its name and title).
bool ReadMP3Tag(const QString& fileName, TMP3Tag& tag);

// Writes both tags of a valid MPEG file from the record in one change of the
// file; true only when the file holds both new tags, and on false the file
// is as it was. With `before` (the record as it was read) only the fields
// in which the record differs from it are written: every other field keeps
// what the file holds, and the ID3v2 tag gets each text the record took
// from the ID3v1 tag that it has none of. Without it every
// field is written from the record.
// An edit that would lose part of the old tags is refused (false, and
// `refused` set when given): a tag that cannot be read to its end, a frame
// the new tag would not hold, a rebuilt file whose stream would not read
// as before.
bool WriteMP3Tag(const QString& fileName, const TMP3Tag& tag, TUnicodeOption option,
                 const TMP3Tag* before = nullptr, bool* refused = nullptr);

// The ID3v1 genre byte of a genre text, 255 when none fits.
std::uint8_t GetMP3GenreIndex(const QString& genre);
