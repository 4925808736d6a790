#pragma once
// TTagFileWriter: puts new tags in an MP3 file as one change, the ID3v2 tag
// in front and the ID3v1 block at the end, the audio between them as it
// was. Either the file holds every new tag afterwards or it is byte for byte
// as before. Only a change to one region that keeps its length is written in
// place; anything else rebuilds the file beside the original and puts it in
// the original's place in one step. A save also removes what saves killed
// before their end left in the folder, and nothing else (see
// RemoveStaleSiblingsIn).
#include "music/tags/file_window.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/stat.h>

class TTagFileWriter {
public:
  // A check of the rebuilt file before it takes the original's place,
  // given the new file's bytes; false keeps the original as it is.
  using TCheck = std::function<bool(QIODevice& rebuilt)>;

  // Opens the file for reading and notes its tag regions; false when it
  // cannot be opened or read.
  bool Open(const QString& fileName);

  // The open file, for readers that look at more than the tags.
  QIODevice& Device() { return FFile.Device(); }
  bool BeginsWithID3() const { return FBeginsWithID3; }
  // The old ID3v2 tag, header on; empty when the file has none that fits.
  const QByteArray& ID3v2() const { return FID3v2; }
  // The file begins with a tag header whose size does not fit in the file:
  // a tag no reader can read, which a new one must not take the place of.
  bool ID3v2Unreadable() const { return FBeginsWithID3 && FID3v2.isEmpty(); }

  // `head` takes the old ID3v2 tag's place; with `headInPlace` it has that
  // tag's length exactly. `tail`, when given, is the ID3v1 block in place of
  // the old one (added when there is none); without it the file's end stays
  // as it is. A read-only file is made writable first and stays so. A
  // rebuilt file that `check` refuses is dropped (Refused() then tells).
  bool Write(const QByteArray& head, bool headInPlace, const std::optional<QByteArray>& tail,
             const TCheck& check = {});
  // The last Write was refused by its check.
  bool Refused() const { return FRefused; }

private:
  bool WriteInPlace(qint64 offset, const QByteArray& before, const QByteArray& after);
  bool Rebuild(const QByteArray& head, const std::optional<QByteArray>& tail,
               const TCheck& check);
  bool Unchanged(int fd) const;
  void RemoveStaleSaves() const;

  QString FFileName;
  TTagFileReader FFile;
  struct stat FStat {};
  bool FBeginsWithID3 = false;
  QByteArray FID3v2;
  QByteArray FID3v1;  // the last 128 bytes when they are a tag after the ID3v2 tag
  bool FRefused = false;
};
