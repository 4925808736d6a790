#pragma once
// TFileWindow: an open file as the readers of one MP3 file's tags and
// stream read it, all through one descriptor. They look at a few places
// only (the ID3v2 tag at the start and the first frame after it, the ID3v1
// tag and the encoder's signature at the end): each read is served from one
// of two windows of the file read with pread(2), and the size is asked once,
// so that a whole read costs a few system calls instead of a seek, a read
// and a size query each.
//
// TTagFileReader opens a file by its name for them.
#include "core/files/regular_file.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TFileWindow final : public QIODevice {
public:
  // The bytes of a window; a larger read goes to the file directly.
  static constexpr qint64 kWindowSize = 4096;

  // Over `fd`, which stays the caller's and must outlive the window; not
  // open when the descriptor's size cannot be had.
  explicit TFileWindow(int fd);
  // Over `fd` of the size its open found.
  TFileWindow(int fd, qint64 size);

  bool isSequential() const override { return false; }
  qint64 size() const override { return FSize; }

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  struct TWindow {
    qint64 Start = 0;
    QByteArray Bytes;
    quint64 Used = 0;  // the read it last served, to tell which to replace
  };

  qint64 ReadAt(qint64 offset, char* data, qint64 count) const;

  int FFd;
  qint64 FSize = 0;
  std::array<TWindow, 2> FWindows;
  quint64 FReads = 0;
};

// A file opened by name for the tag readers: only a regular file, by the
// one checked open of a user's file (TRegularFile), its bytes read through
// a window.
class TTagFileReader {
public:
  // False, with the reason in `error` when given, for anything but a
  // regular file that could be opened for reading.
  bool Open(const QString& fileName, QString* error = nullptr);
  // The open file's bytes; only after a successful Open.
  QIODevice& Device() { return *FWindow; }
  int Handle() const { return FFile.Fd.Get(); }
  // The file's status as its open found it.
  const struct stat& Status() const { return FFile.Status; }

private:
  TRegularOpen FFile;
  std::unique_ptr<TFileWindow> FWindow;
};

// Opens `fileName` as TTagFileReader does and hands its bytes to `read`,
// whose result it gives; false when the file cannot be opened.
bool ReadTagFile(const QString& fileName, const std::function<bool(QIODevice&)>& read);
