#include "app/tools/tool_actions.h"

#include "app/logic/mainstate.h"
#include "app/tools/exif_date_wizard.h"

void ActImgAutoDateExifExecute(QWidget* AOwner, const QStringList& AFiles,
                               TBmpFileImageList* ABmpList, const QString& ACurrentFile,
                               bool& FileOperation, const std::function<void()>& FilesChanged)
{
  {
    const TFlagGuard running(FileOperation);
    ExecuteExifDateWizard(AOwner, AFiles, ABmpList, ACurrentFile);
  }
  if (FilesChanged)
    FilesChanged();
}
