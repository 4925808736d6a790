#include "app/tools/rotate_wizard.h"

#include "app/tools/tool_forms.h"
#include "core/bitmap.h"
#include "core/files/same_file.h"
#include "core/controls/message_dlg.h"
#include "imaging/bitmap/bitmap_rotation.h"

#include <QDir>
#include <QFileInfo>

namespace {

TWizardFileListParams RotWizParams()
{
  RegisterRotWizStrings();
  return {QStringLiteral("fmRotWiz"),
          fmRotWiz::slngCaption,
          fmRotWiz::slngInfo,
          {slngDefFileName, fmRotWiz::slngRotation, slngDefLocation},
          QStringLiteral("ActRotate"),
          QStringLiteral("Rotate now!"),
          QStringLiteral("AutoRotateImages"),
          QStringLiteral("picrova/wizards/wiz_Rotate")};
}

}  // namespace

TfmRotWizard::TfmRotWizard(QWidget* owner) : TfmWizardFileList(owner, RotWizParams())
{
  TranslateToolForm(QStringLiteral("fmRotWiz"), this);
}

void TfmRotWizard::Prepare(TRotateList& AFileList, TBmpFileImageList* ABmpList,
                           const QString& CurrentFile)
{
  FFileList = &AFileList;
  FCurrentFile = CurrentFile;
  FModified = false;
  PrepareList(ABmpList);
}

bool TfmRotWizard::Execute(TRotateList& AFileList, TBmpFileImageList* ABmpList,
                           const QString& CurrentFile, bool& Modified)
{
  Prepare(AFileList, ABmpList, CurrentFile);
  RunModal();
  Modified = FModified;
  return true;
}

qsizetype TfmRotWizard::EntryCount() const
{
  return FFileList ? qsizetype(FFileList->size()) : 0;
}

QString TfmRotWizard::EntryFileName(qsizetype entry) const
{
  return (*FFileList)[std::size_t(entry)].FileName;
}

QStringList TfmRotWizard::EntryTexts(qsizetype entry) const
{
  const TRotateFile& file = (*FFileList)[std::size_t(entry)];
  const QFileInfo info(file.FileName);
  return {info.fileName(), RotationText(file.Orientation),
          QDir::toNativeSeparators(info.path()) + QDir::separator()};
}

bool TfmRotWizard::RunEntry(qsizetype entry)
{
  const TRotateFile& file = (*FFileList)[std::size_t(entry)];
  // A file whose turned copy is in place leaves the list either way, so
  // that a second run never turns it again; so does one that reads upright
  // (or any turn but a quarter) by now, with nothing to do.
  // Asked before the turn, which gives the file's names a new file: the
  // main window may show it under any of them.
  const bool current = SameFile(file.FileName, FCurrentFile);
  const TRotateResult result = FJob.Run(file.FileName, file.HardLinks);
  if (result == TRotateResult::NotTurnable)
    return true;
  if (result != TRotateResult::Done && result != TRotateResult::ReplacedUnsynced) {
    if (FJob.FailureToTell())
      FFailures << QStringLiteral("%1: %2").arg(file.FileName, FJob.Error());
    return false;
  }
  if (current)
    FModified = true;
  return true;
}

void TfmRotWizard::DropEntries(const std::vector<bool>& drop)
{
  DropMarkedEntries(*FFileList, drop);
}

void TfmRotWizard::RunEnded()
{
  // A file that could not be written or put in place (one the user may not
  // write, say) stays as it was and keeps its row; the user is told why, or
  // the row would look forgotten.
  if (!FFailures.isEmpty())
    ShowMessageDlg(TurnFailuresText(FFailures), mtError, mbOK, 0);
  FFailures.clear();
}

void TfmRotWizard::TurnPreview(qsizetype entry, TBitmap& bitmap)
{
  // 6 is shown turned clockwise, 8 counter-clockwise: as the file will be.
  switch ((*FFileList)[std::size_t(entry)].Orientation) {
    case 6:
      RotateBitmapThreeQuarters(bitmap);
      break;
    case 8:
      RotateBitmapQuarter(bitmap);
      break;
    default:
      break;
  }
}

bool ExecuteRotWizard(QWidget* AOwner, const QStringList& AFiles, TBmpFileImageList* ABmpList,
                      const QString& ACurrentFile)
{
  TRotateList list = RotateListOf(AFiles);
  bool done = false;
  {
    TWaitFormProgress progress(AOwner);
    done = CollectRotateFiles(list, progress);
  }
  if (!done)
    return false;
  if (list.empty()) {
    ShowMessageDlg(GetRotWizNoFilesText(), mtInformation, mbOK, 0);
    return false;
  }
  TfmRotWizard wizard(AOwner);
  bool modified = false;
  wizard.Execute(list, ABmpList, ACurrentFile, modified);
  return modified;
}
