/*
 * Takes one listing through its whole life: clears what an earlier one left, has the writer create
 * the file, lets the caller fill it, shows it and deletes it as the function returns.
 */
#include "printing/temp_listing.h"

#include "core/files/file_helpers.h"
#include "core/controls/message_dlg.h"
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

bool ShowTempListing(const QString& AListingName, const std::function<void(TTextWriterFm&)>& AFill)
{
  const QString folder = GetTempFolder();
  const QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(AListingName);
  TTextWriterFm writer;
  if (!path.isEmpty()) {
    RemoveLeftover(path);
    RemoveLeftover(IndexFileNameFor(path));
  }
  // An empty path means there is no temporary folder; the test comes first, so that no file is
  // then created.
  if (path.isEmpty() || !writer.CreateFileExclusive(path)) {
    ShowMessageDlg(QStringLiteral("The listing \"%1\" could not be written to the temporary folder.")
                       .arg(AListingName),
                   mtError, mbOK, 0);
    return false;
  }
  // Declared after `writer` and so destroyed before it, while the writer can still be used; an
  // exception unwinding from AFill or ShowModal passes through here too.
  struct TDeleteAfterwards {
    TTextWriterFm& Writer;
    ~TDeleteAfterwards()
    {
      // The lister lets go of the file before it is deleted.
      Writer.DestroyForm();
      Writer.CloseFileDelete();
    }
  } deleteAfterwards{writer};
  if (AFill)
    AFill(writer);
  writer.ShowModal();
  return true;
}
