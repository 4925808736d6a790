#include "app/logic/exif_date_scan.h"

#include "imaging/exif_info.h"
#include "imaging/exif_reader.h"

#include <QStringList>

TDateTime GetExifDateTime(const QString& FileName)
{
  QStringList lines;
  try {
    // A chain that ends in a fault still leaves the lines read before it.
    (void)ReadExifTags(FileName, lines);
  } catch (const EExifError&) {
    return 0;
  }
  if (lines.isEmpty())
    return 0;
  TDateTime value = 0;
  if (!TExifInfo(lines).GetTDateTime(value))
    return 0;
  return value;
}
