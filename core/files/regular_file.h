#pragma once
// TRegularFile: a file read by its name that can never make its reader
// wait. Only a regular file (links followed) is opened; a named pipe, a
// socket or a device of that name would block the open or the reads, or do
// something on its own, so it is refused like a folder.
#include <QFile>
#include <QString>

class TRegularFile : public QFile {
public:
  TRegularFile() = default;
  ~TRegularFile() override;

  // Opens the file for reading; `mode` may add Unbuffered or Text. A device
  // is refused without being opened, and the open itself never waits. False
  // with the reason in `error` (when given), and the file closed.
  bool OpenRead(const QString& fileName, QString* error = nullptr,
                OpenMode mode = QIODevice::ReadOnly);

  // The name it was opened by (a QFile opened on a descriptor has none).
  QString fileName() const override;

private:
  QString FName;
};
