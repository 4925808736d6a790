// The per-file step of both wizards' scans on arbitrary bytes as a JPEG
// file: the recording time of the time stamp wizard and the orientation of
// the rotation wizard, each read from the file by name, as the scans do.
#include "app/logic/exif_date_scan.h"
#include "app/logic/rotate_scan.h"
#include "fuzz/fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

PICROVA_FUZZ_TARGET(bytes)
{
  static QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/photo.jpg");
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
    return;
  out.close();
  const TDateTime taken = GetExifDateTime(file);
  if (!std::isfinite(taken))
    __builtin_trap();
  // Any number the tag holds; the scan only keeps 6 and 8.
  (void)ReadExifOrientation(file);
}
