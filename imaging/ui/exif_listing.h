#pragma once
// The "More..." listing of the EXIF window, written to "~EXIF.txt" in the
// run's private temporary folder and shown modally in the text lister.
#include <QString>
#include <QStringList>

// The visible name of the listing file.
inline constexpr QLatin1String kExifListingFileName("~EXIF.txt");

// Writes the image's name, a delimiter line and the lines into a new
// "~EXIF.txt" (made exclusively, mode 0600; a leftover of this run is
// removed first, a link in its place is removed and never followed), shows
// it modally and deletes the file and its index afterwards. A file that
// cannot be made gives one error message. Fits TfmExifInfo::ShowListing.
void ShowExifListing(const QString& AImageName, const QStringList& ALines);
