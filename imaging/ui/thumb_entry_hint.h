#pragma once
// The hint of a grid entry: name, size, date and folder, then the MP3 tag of
// a sound file or an EXIF summary of an image. Lines are separated by "\r";
// the widget turns them into line breaks.
#include "imaging/thumbs/bmp_file_list.h"

#include <QString>
#include <QStringList>

struct TMP3Tag;

// The hint from what the readers gave: Tag is the MP3 tag read for the
// entry (nullptr when none was read), ExifLines the EXIF lines of an image
// (empty when none).
QString GetThumbEntryHint(const TBmpFileEntry& Entry, const TMP3Tag* Tag,
                          const QStringList& ExifLines);

// Reads the tag of an MP3 file or the EXIF lines of an existing image and
// gives its hint; a read error leaves that part out.
QString ReadThumbEntryHint(const TBmpFileEntry& Entry);
