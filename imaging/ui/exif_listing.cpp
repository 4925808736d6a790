#include "imaging/ui/exif_listing.h"

#include "core/file_helpers.h"
#include "core/message_dlg.h"
#include "printing/stream_idx.h"
#include "printing/text_lister_window.h"
#include "printing/text_writer_fm.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// unlink removes a link itself, never what it points to.
void RemoveLeftover(const QString& path)
{
  ::unlink(QFile::encodeName(path).constData());
}

}  // namespace

void ShowExifListing(const QString& AImageName, const QStringList& ALines)
{
  const QString folder = GetTempFolder();
  const QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(kExifListingFileName);
  TTextWriterFm writer;
  if (!path.isEmpty()) {
    RemoveLeftover(path);
    RemoveLeftover(IndexFileNameFor(path));
  }
  if (path.isEmpty() || !writer.CreateFileExclusive(path)) {
    ShowMessageDlg(QStringLiteral("The EXIF listing could not be written to the temporary folder."),
                   mtError, mbOK, 0);
    return;
  }
  writer.AddLineDelimiter(AImageName);
  for (const QString& line : ALines)
    writer.AddLine(line);
  writer.ShowModal();
  // The lister lets go of the file before it is deleted.
  writer.DestroyForm();
  writer.CloseFileDelete();
}
