// The typed EXIF values and the "More..." listing over the lines the EXIF
// reader gives for arbitrary bytes (as the TIFF data of an EXIF APP1), and
// over the bytes taken as lines themselves.
#include "fuzz/fuzz_target.h"
#include "imaging/exif_info.h"
#include "imaging/jpeg/exif_reader.h"
#include "imaging/ui/exif_window.h"

#include <QBuffer>

namespace {

void Use(const QStringList& lines)
{
  // Building the friendly lines calls every accessor.
  const TExifInfo info(lines);
  TDateTime when = 0;
  info.GetTDateTime(when);
  ExifListingLines(lines);
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  QByteArray wrapped("\xFF\xD8\xFF\xE1\xFF\xFF" "Exif\0\0", 12);
  wrapped += bytes;
  wrapped += QByteArray("\xFF\xD9", 2);
  QBuffer buffer(&wrapped);
  buffer.open(QIODevice::ReadOnly);
  QStringList lines;
  try {
    ReadExifTags(buffer, lines);
  } catch (const EExifError&) {
    // A read past the end before the block: the reader's clear error.
  }
  Use(lines);
  Use(QString::fromUtf8(bytes).split(u'\n'));
}
