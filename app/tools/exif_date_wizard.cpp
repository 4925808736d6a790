/*
 * Scans a list of files for their dates, then lets a wizard set each chosen file's modification
 * time to the EXIF time found for it. ExecuteExifDateWizard owns the scanned list; the wizard
 * keeps only a pointer to it, and its overrides read and shrink that same list by index. RunEntry
 * notes each success in FModified, which Execute hands back as the answer whether files changed.
 */
#include "app/tools/exif_date_wizard.h"

#include "app/tools/tool_forms.h"
#include "core/files/file_helpers.h"
#include "core/controls/message_dlg.h"
#include "imaging/exif_info.h"

#include <QFileInfo>

namespace {

TWizardFileListParams ExifDateWizParams()
{
  RegisterExifDateWizStrings();
  return {QStringLiteral("fmExifDateWiz"),
          fmExifDateWiz::slngCaption,
          fmExifDateWiz::slngInfo,
          {slngDefFileName, fmExifDateWiz::slngExifDate, fmExifDateWiz::slngFileDate},
          QStringLiteral("ActAdjustDateTime"),
          QStringLiteral("Time Stamp Now!"),
          QStringLiteral("ExifDateWizard"),
          QStringLiteral("picrova/wizards/wiz_TimeStamp")};
}

}  // namespace

TfmExifDateWizard::TfmExifDateWizard(QWidget* owner)
    : TfmWizardFileList(owner, ExifDateWizParams())
{
  TranslateToolForm(QStringLiteral("fmExifDateWiz"), this);
}

void TfmExifDateWizard::Prepare(TExifDateList& AFileList, TBmpFileImageList* ABmpList,
                                const QString& CurrentFile)
{
  // Only the address is kept, so the caller's list must outlive the wizard's use of it. EntryCount
  // gives 0 while this is null, but the other overrides dereference it unchecked, so it is set
  // before PrepareList.
  FFileList = &AFileList;
  FCurrentFile = CurrentFile;
  FModified = false;
  PrepareList(ABmpList);
}

bool TfmExifDateWizard::Execute(TExifDateList& AFileList, TBmpFileImageList* ABmpList,
                                const QString& CurrentFile, bool& Modified)
{
  Prepare(AFileList, ABmpList, CurrentFile);
  RunModal();
  Modified = FModified;
  return true;
}

qsizetype TfmExifDateWizard::EntryCount() const
{
  return FFileList ? qsizetype(FFileList->size()) : 0;
}

QString TfmExifDateWizard::EntryFileName(qsizetype entry) const
{
  return (*FFileList)[std::size_t(entry)].FileName;
}

QStringList TfmExifDateWizard::EntryTexts(qsizetype entry) const
{
  const TExifDateFile& file = (*FFileList)[std::size_t(entry)];
  return {QFileInfo(file.FileName).fileName(), FormatShortDateTime(file.ExifDate),
          FormatShortDateTime(file.FileDate)};
}

bool TfmExifDateWizard::RunEntry(qsizetype entry)
{
  const TExifDateFile& file = (*FFileList)[std::size_t(entry)];
  // A file whose time cannot be set stays listed, without a word.
  const bool set = SetFileDateTimeEx(file.FileName, true, file.ExifDate);
  // Stays true until the next Prepare: a later failure does not hide an earlier success.
  FModified = FModified || set;
  return set;
}

void TfmExifDateWizard::DropEntries(const std::vector<bool>& drop)
{
  DropMarkedEntries(*FFileList, drop);
}

bool ExecuteExifDateWizard(QWidget* AOwner, const QStringList& AFiles, TBmpFileImageList* ABmpList,
                           const QString& ACurrentFile)
{
  TExifDateList list = ExifDateListOf(AFiles);
  bool done = false;
  {
    // The inner scope destroys the wait form before the message or the wizard can open.
    TWaitFormProgress progress(AOwner);
    done = CollectExifDateFiles(list, progress);
  }
  if (!done) {
    FreeDateRecords(list);
    return false;
  }
  if (list.empty()) {
    ShowMessageDlg(GetExifDateWizNoFilesText(), mtInformation, mbOK, 0);
    return false;
  }
  TfmExifDateWizard wizard(AOwner);
  bool modified = false;
  wizard.Execute(list, ABmpList, ACurrentFile, modified);
  FreeDateRecords(list);
  return modified;
}
