/*
 * Writes the image name, a delimiter and the given lines, in order, through the writer that
 * ShowTempListing passes in.
 */
#include "imaging/ui/exif_listing.h"

#include "printing/temp_listing.h"
#include "printing/text_lister_window.h"
#include "printing/text_writer_fm.h"

void ShowExifListing(const QString& AImageName, const QStringList& ALines)
{
  ShowTempListing(kExifListingFileName, [&](TTextWriterFm& writer) {
    writer.AddLineDelimiter(AImageName);
    for (const QString& line : ALines)
      writer.AddLine(line);
  });
}
