#pragma once
// TID3v2: the ID3v2 tag at the start of an MP3 file. Reads major versions 2,
// 3 and 4 in all four text encodings; writes version 2.3.0 with a fixed set
// of twelve text frames, in place when the old tag has room, else by
// rebuilding the file beside the original and replacing it in one step.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

// How text is encoded when a tag is written.
enum TUnicodeOption {
  uoNever,
  uoWhenNoTranslation,
  uoExactRequired,
  uoAlways,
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
  TUnicodeOption FUnicodeOption = uoExactRequired;
};
