#pragma once
// TRegularFile: the one open of a user's file by its name, for every reader
// of the program. Only a regular file is opened: a named pipe, a socket or a
// device of that name would block the open or the reads, or do something on
// its own, so it is refused like a folder, without being opened. A link is
// followed for the files the user chose; the files the program opens on its
// own in folders others may write are opened without following one.
//
// One open serves every reader of the file: the QFile itself is handed on,
// or the bare descriptor (Open), each with the file's status as the open
// found it, so that no reader has to ask the system again.
#include "core/files/posix_io.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

enum class TLinkRule {
  Follow,    // a link counts as what it leads to
  NoFollow,  // a link is refused, whatever it leads to
};

// What an open by name gave: the descriptor, or why there is none.
struct TRegularOpen {
  posixio::TUniqueFd Fd;
  // Of the open descriptor; of what the name showed when it was refused.
  struct stat Status {};
  // 0 when open; else the errno value: that of the system for a name that
  // cannot be examined or opened, EISDIR for a folder, ELOOP for a link not
  // followed, ENXIO for any other entry that is no regular file.
  int Error = 0;
  // Something was found under the name (a folder or a pipe included).
  bool Found = false;

  [[nodiscard]] bool IsOpen() const { return Fd.IsValid(); }
  // The reason of a refusal, for messages.
  [[nodiscard]] QString Reason() const;
};

class TRegularFile : public QFile {
public:
  TRegularFile() = default;
  ~TRegularFile() override;

  // The descriptor form: opens an existing regular file with `flags`
  // (O_RDONLY or O_RDWR; O_CLOEXEC is always added). The name is examined
  // first (stat, or lstat when links are not followed), then opened without
  // waiting, and what was opened is checked again (fstat) in case the name
  // was given to something else meanwhile; the descriptor blocks again, as
  // every reader expects of a file.
  [[nodiscard]] static TRegularOpen Open(const QString& fileName, int flags,
                                         TLinkRule links = TLinkRule::Follow);

  // Opens the file for reading; `mode` may add Unbuffered or Text. False
  // with the reason in `error` (when given), and the file closed.
  bool OpenRead(const QString& fileName, QString* error = nullptr,
                OpenMode mode = QIODevice::ReadOnly);
  bool OpenRead(const QString& fileName, TLinkRule links, QString* error = nullptr,
                OpenMode mode = QIODevice::ReadOnly);

  // The status of the open file as its open found it (its size, times and
  // mode); all zero when closed.
  [[nodiscard]] const struct stat& Status() const { return FStatus; }

  void close() override;
  // The name it was opened by (a QFile opened on a descriptor has none).
  QString fileName() const override;

private:
  QString FName;
  struct stat FStatus {};
};
