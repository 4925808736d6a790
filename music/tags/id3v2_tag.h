#pragma once
// TID3v2: the ID3v2 tag at the start of an MP3 file. Reads major versions 2,
// 3 and 4 in all four text encodings; writes version 2.3.0: the twelve
// frames it edits from its fields and every other frame of the old tag
// carried over, in place when the old tag has room, else by rebuilding the
// file beside the original and replacing it in one step.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>

// How text is encoded when a tag is written.
enum TUnicodeOption {
  uoNever,
  uoWhenNoTranslation,
  uoExactRequired,
  uoAlways,
};

// A new tag laid out for a file: its bytes, and whether they take the old
// tag's place exactly (the file keeps its length) or the file is rebuilt.
struct TID3v2Image {
  QByteArray Bytes;  // empty when the frames do not fit in a tag, or refused
  bool InPlace = false;
  // The old tag cannot be carried over whole: it could not be read to its
  // end, or a frame of it would not be in the new one. Nothing is to be
  // written then.
  bool Refused = false;
};

class TID3v2 {
public:
  // A rewritten file gets a tag padded to this size.
  static constexpr int kRewriteTagSize = 4096;

  TID3v2();

  void ResetData();

  // True when the first 10 bytes could be read, tag or not.
  bool ReadFromFile(const QString& fileName);
  bool ReadFromDevice(QIODevice& device);
  bool SaveToFile(const QString& fileName) const;
  bool RemoveFromFile(const QString& fileName) const;

  // The tag to write into a file whose old tag is `oldTag` (its whole bytes,
  // empty when it has none): the frames of the fields, then every frame of
  // the old tag they do not replace, in its version 2.3 form. They replace
  // the old frames of their identifiers; the comment replaces every comment
  // without a description, in any language, and keeps the described ones;
  // the link replaces the link this object read and every link without a
  // description; a year other than the one read also replaces the
  // recording date and time frames. A field that still holds what was read
  // from the tag keeps the old frames it came from as they stand, so that a
  // text this reader shows otherwise (a genre "(17)", say) is not rewritten
  // from what it showed.
  TID3v2Image BuildTag(const QByteArray& oldTag) const;

  bool Exists() const { return FExists; }
  std::uint8_t VersionID() const { return FVersionID; }
  std::int32_t Size() const { return FSize; }
  const QString& Title() const { return FTitle; }
  const QString& Artist() const { return FArtist; }
  const QString& Album() const { return FAlbum; }
  std::uint16_t Track() const { return FTrack; }
  const QString& TrackAsString() const { return FTrackAsString; }
  const QString& Year() const { return FYear; }
  const QString& Genre() const { return FGenre; }
  // The text of the last comment without a description; when every
  // comment has one, of the last comment whose description does not begin
  // with "iTun" (those hold a player's own data).
  const QString& Comment() const { return FComment; }
  const QString& Composer() const { return FComposer; }
  const QString& Encoder() const { return FEncoder; }
  const QString& Copyright() const { return FCopyright; }
  const QString& Language() const { return FLanguage; }
  const QString& Link() const { return FLink; }
  TUnicodeOption UnicodeOption() const { return FUnicodeOption; }

  void SetTitle(const QString& value);
  void SetArtist(const QString& value);
  void SetAlbum(const QString& value);
  void SetYear(const QString& value);
  void SetGenre(const QString& value);
  void SetComment(const QString& value);
  void SetComposer(const QString& value);
  void SetEncoder(const QString& value);
  void SetCopyright(const QString& value);
  void SetLanguage(const QString& value);
  void SetLink(const QString& value);
  void SetTrack(std::uint16_t value);
  void SetTrackAsString(const QString& value);
  void SetUnicodeOption(TUnicodeOption value) { FUnicodeOption = value; }

private:
  bool FExists = false;
  std::uint8_t FVersionID = 0;
  std::int32_t FSize = 0;
  QString FTitle;
  QString FArtist;
  QString FAlbum;
  std::uint16_t FTrack = 0;
  QString FTrackAsString;
  QString FYear;
  QString FGenre;
  QString FComment;
  QString FComposer;
  QString FEncoder;
  QString FCopyright;
  QString FLanguage;
  QString FLink;
  // The fields as read from a tag's frames, in the order of the written
  // frames; only while FFieldsRead.
  bool FFieldsRead = false;
  std::array<QString, 12> FReadFields;
  // The comment and link frames the fields were read from, as stored.
  QByteArray FReadComment;
  QByteArray FReadLink;
  TUnicodeOption FUnicodeOption = uoExactRequired;
};
