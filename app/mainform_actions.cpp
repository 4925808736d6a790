// The main window's wizard actions: the rotation wizard through the image
// actions' seam, the time stamp wizard through the tool actions.
#include "mainform.h"

#include "app/logic/image_actions.h"
#include "app/tools/rotate_wizard.h"
#include "app/tools/tool_actions.h"
#include "imaging/ui/thumb_grid.h"

#include <QMenu>
#include <QMenuBar>

void TMainForm::BuildWizardActions()
{
  QMenu* image = menuBar()->addMenu(QStringLiteral("&Image"));
  QAction* rotate = image->addAction(QStringLiteral("Image Rotation Wizard..."));
  rotate->setObjectName(QStringLiteral("ActImgRotAuto"));
  connect(rotate, &QAction::triggered, this, [this] { ActImgRotAutoExecute(); });
  QAction* date = image->addAction(QStringLiteral("EXIF Time Stamp Wizard..."));
  date->setObjectName(QStringLiteral("ActImgAutoDateExif"));
  connect(date, &QAction::triggered, this, [this] { ActImgAutoDateExifExecute(); });
}

void TMainForm::ActImgRotAutoExecute()
{
  if (FState.FFileOperation || FState.FClosing)
    return;
  StopSlideShow();
  TImageActionsSeam seam;
  seam.RunRotWizard = [this] {
    QStringList files;
    FState.FFileList.GetFileNames(files);
    return ExecuteRotWizard(this, files, &FThumbNails->FileList(), FState.FFileName);
  };
  seam.FilesChanged = [this] { FilesChanged(); };
  seam.ReloadImage = [this] {
    if (!FState.FFileName.isEmpty())
      LoadImage(FState.FFileName, 0);
  };
  ::ActImgRotAutoExecute(FState, seam);
}

void TMainForm::ActImgAutoDateExifExecute()
{
  if (FState.FFileOperation || FState.FClosing)
    return;
  StopSlideShow();
  QStringList files;
  FState.FFileList.GetFileNames(files);
  ::ActImgAutoDateExifExecute(this, files, &FThumbNails->FileList(), FState.FFileName,
                              FState.FFileOperation, [this] { FilesChanged(); });
}
