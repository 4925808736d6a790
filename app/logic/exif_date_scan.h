#pragma once
// The EXIF recording time of a file, shared by the time stamp wizard and the
// batch rename.
#include "core/date_time.h"

#include <QString>

// The recording time from the file's EXIF lines; 0 when it has none or no
// usable date.
[[nodiscard]] TDateTime GetExifDateTime(const QString& FileName);
