#pragma once
// The "More..." listing of the EXIF window, written to "~EXIF.txt" in the
// run's private temporary folder and shown modally in the text lister.
#include <QString>
#include <QStringList>

// The visible name of the listing file.
inline constexpr QLatin1String kExifListingFileName("~EXIF.txt");

// The image's name, a delimiter line and the lines as the listing
// "~EXIF.txt" (ShowTempListing). Fits TfmExifInfo::ShowListing.
void ShowExifListing(const QString& AImageName, const QStringList& ALines);
