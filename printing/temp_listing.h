#pragma once
// A listing that the program writes into its private temporary folder under
// a fixed visible name ("~EXIF.txt", "~Rename.txt"), shows modally in the
// text lister and deletes afterwards.
#include <QString>

#include <functional>

class TTextWriterFm;

// Makes the listing file exclusively (mode 0600; a leftover of this run and
// its index are removed first, a link in their place removed and never
// followed), lets AFill write its lines, shows it modally and deletes the
// file and its index afterwards, in every case. A file that cannot be made
// gives one error message and nothing is shown; false then.
bool ShowTempListing(const QString& AListingName, const std::function<void(TTextWriterFm&)>& AFill);
