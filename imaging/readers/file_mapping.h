#pragma once
// TFileMapping: a read-only view of a whole file for the image readers. The
// bytes are read into memory rather than mapped: a mapping of a file that
// another process truncates faults (SIGBUS) on this platform.
#include <QByteArray>
#include <QString>

#include <cstdint>

class QFileDevice;
class QIODevice;

class TFileMapping {
public:
  // Opens the file for reading and takes all of it. A file that cannot be
  // opened or read, or an empty one, raises EGraphicFileError.
  explicit TFileMapping(const QString& fileName);
  // The same through the handle of an open file; its position stays.
  explicit TFileMapping(QFileDevice& file);

  const QString& FileName() const { return FFileName; }
  std::int64_t Size() const { return FData.size(); }
  const std::uint8_t* Memory() const
  {
    return reinterpret_cast<const std::uint8_t*>(FData.constData());
  }
  const QByteArray& Bytes() const { return FData; }

private:
  void ReadAll(QFileDevice& file);

  QString FFileName;
  QByteArray FData;
};

// The whole data of a stream from its beginning, whatever its position: a
// buffer's own bytes, a disk file through TFileMapping (so an empty file
// raises the file error), or a copy of any other device. The position of a
// device that can seek is where the copy left it.
QByteArray WholeStreamData(QIODevice& stream);
