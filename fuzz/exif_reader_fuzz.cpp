// The EXIF reader on arbitrary bytes: once as the whole file, once as the
// TIFF data of an EXIF APP1 in a minimal JPEG, so that the directory walk
// is reached by nearly every input.
#include "fuzz/fuzz_target.h"
#include "imaging/jpeg/exif_reader.h"

#include <QBuffer>

namespace {

void ReadFrom(QByteArray file)
{
  QBuffer buffer(&file);
  buffer.open(QIODevice::ReadOnly);
  QStringList lines;
  try {
    ReadExifTags(buffer, lines);
  } catch (const EExifError&) {
    // A read past the end before the block: the reader's clear error.
  }
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  ReadFrom(bytes);
  // The segment length is not checked by the reader; any value will do.
  QByteArray wrapped("\xFF\xD8\xFF\xE1\xFF\xFF" "Exif\0\0", 12);
  wrapped += bytes;
  wrapped += QByteArray("\xFF\xD9", 2);
  ReadFrom(wrapped);
}
