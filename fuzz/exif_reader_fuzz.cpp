// The EXIF reader on arbitrary bytes: once as the whole file, once as the
// TIFF data of an EXIF APP1 in a minimal JPEG, so that the directory walk
// is reached by nearly every input. Each is read as the program reads a
// file, by its name (one open, only the blocks it needs), and as it reads a
// loaded picture's bytes in memory and a device; the three must agree, line
// for line and in their error.
#include "fuzz/fuzz_target.h"
#include "imaging/jpeg/exif_reader.h"

#include <QBuffer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

struct TOutcome {
  bool ok = false;
  std::string error;
  QStringList lines;

  bool operator==(const TOutcome&) const = default;
};

template <class Read>
TOutcome Outcome(Read read)
{
  TOutcome outcome;
  try {
    outcome.ok = read(outcome.lines);
  } catch (const EExifError& error) {
    // A read past the end before the block: the reader's clear error.
    outcome.error = error.what();
  }
  return outcome;
}

// The scratch file the inputs are written to, in a private folder made once.
class TScratchFile {
public:
  TScratchFile()
  {
    const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray folder = base + "/exif-fuzz-XXXXXX";
    if (!::mkdtemp(folder.data()))
      std::abort();
    FPath = QFile::decodeName(folder) + QStringLiteral("/photo.jpg");
    FFd = ::open(QFile::encodeName(FPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (FFd < 0)
      std::abort();
  }
  ~TScratchFile()
  {
    ::close(FFd);
    ::unlink(QFile::encodeName(FPath).constData());
    ::rmdir(QFile::encodeName(FPath.left(FPath.lastIndexOf(u'/'))).constData());
  }
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;
  const QString& Hold(const QByteArray& bytes)
  {
    if (::ftruncate(FFd, 0) != 0 ||
        ::pwrite(FFd, bytes.constData(), std::size_t(bytes.size()), 0) != bytes.size())
      std::abort();
    return FPath;
  }

private:
  QString FPath;
  int FFd = -1;
};

void ReadFrom(QByteArray file)
{
  static TScratchFile scratch;
  const QString& path = scratch.Hold(file);
  const TOutcome named = Outcome([&](QStringList& lines) { return ReadExifTags(path, lines); });
  const TOutcome memory =
    Outcome([&](QStringList& lines) { return ReadExifTags(QByteArrayView(file), lines); });
  const TOutcome device = Outcome([&](QStringList& lines) {
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    return ReadExifTags(buffer, lines);
  });
  if (!(named == memory) || !(named == device)) {
    std::fprintf(stderr, "the reads by name, from memory and over a device differ\n");
    std::abort();
  }
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  ReadFrom(bytes);
  // The segment length only tells how much to read at once; any value will
  // do.
  QByteArray wrapped("\xFF\xD8\xFF\xE1\xFF\xFF" "Exif\0\0", 12);
  wrapped += bytes;
  wrapped += QByteArray("\xFF\xD9", 2);
  ReadFrom(wrapped);
}
