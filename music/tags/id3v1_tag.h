#pragma once
// TID3v1: the 128-byte tag at the end of an MP3 file (versions 1.0 and 1.1)
// and the names of its genre byte. Texts are raw bytes in the ANSI code page;
// the caller converts them.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

// Number of names in the genre list; genre bytes from here on have no name.
constexpr int kID3v1GenreCount = 148;

// Name of a genre byte, empty for 148 and above.
QString ID3v1GenreName(int genreID);

class TID3v1 {
public:
  static constexpr int kTagSize = 128;

  TID3v1();

  void ResetData();

  // True when the last 128 bytes could be read, tag or not; false at once
  // for anything but a regular file.
  bool ReadFromFile(const QString& fileName);
  bool ReadFromDevice(QIODevice& device);
  bool RemoveFromFile(const QString& fileName);
  bool SaveToFile(const QString& fileName);

  bool Exists() const { return FExists; }
  std::uint8_t VersionID() const { return FVersionID; }
  const QByteArray& Title() const { return FTitle; }
  const QByteArray& Artist() const { return FArtist; }
  const QByteArray& Album() const { return FAlbum; }
  const QByteArray& Year() const { return FYear; }
  const QByteArray& Comment() const { return FComment; }
  std::uint8_t Track() const { return FTrack; }
  const QString& TrackAsString() const { return FTrackAsString; }
  std::uint8_t GenreID() const { return FGenreID; }
  QString Genre() const { return ID3v1GenreName(FGenreID); }

  void SetTitle(const QByteArray& value);
  void SetArtist(const QByteArray& value);
  void SetAlbum(const QByteArray& value);
  void SetYear(const QByteArray& value);
  void SetComment(const QByteArray& value);
  void SetTrack(std::uint8_t value);
  void SetGenreID(std::uint8_t value);

  // The tag block the fields would be written as.
  QByteArray BuildTag() const;

private:
  bool FExists = false;
  std::uint8_t FVersionID = 1;
  QByteArray FTitle;
  QByteArray FArtist;
  QByteArray FAlbum;
  QByteArray FYear;
  QByteArray FComment;
  std::uint8_t FTrack = 0;
  QString FTrackAsString;
  std::uint8_t FGenreID = 255;
};
