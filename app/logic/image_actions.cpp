#include "app/logic/image_actions.h"

#include "app/logic/mainstate.h"

void ActImgRotAutoExecute(TMainState& State, const TImageActionsSeam& Seam)
{
  if (!Seam.RunRotWizard)
    return;
  bool modified = false;
  {
    const TFlagGuard running(State.FFileOperation);
    modified = Seam.RunRotWizard();
  }
  State.FForceUpdateFiles = true;
  if (Seam.FilesChanged)
    Seam.FilesChanged();
  if (modified && Seam.ReloadImage)
    Seam.ReloadImage();
}
